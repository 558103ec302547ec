// Activity texts.
#include "pallwick/vindle/src/document/SMergeDocumentActivity.h"

#include "Zub/zublib/core/CZUBList.h"

#include <iterator>
#include <vector>

namespace
{
// Turns an activity into a short text and back. The writer joins the kind's name, a format name
// for export and import, and the sub-document flag; the parser splits such a text at its
// separators, checks its shape from the end and then looks the words up. Both directions share the
// name table, whose index is the kind's number, so its order must follow EKind.
const char* const kind_names[] = {"view", "merge", "export", "import"};

ZubDescStr borrowed(const char* text)
{
    ZubDescStr out(ZubEnc::utf8);
    out.set_static(text, ZUB_STR_END, ZubEnc::utf8);
    return out;
}

bool is(const ZubDescStr& text, const char* literal)
{
    return text.compare(borrowed(literal), 0) == 0;
}

bool takes_format(std::int32_t kind)
{
    return kind == SMergeDocumentActivity::kind_export ||
           kind == SMergeDocumentActivity::kind_import;
}
} // namespace

ZubDescStr fnActivityKindName(std::int32_t kind)
{
    // fnActivityToString passes on whatever number the activity holds, so the range is tested
    // before the table is indexed.
    if (kind < 0 || kind >= std::int32_t(std::size(kind_names)))
        return borrowed("unknown");
    return borrowed(kind_names[kind]);
}

std::int32_t fnFindActivityKind(const ZubDescStr& name)
{
    for (std::int32_t kind = 0; kind < std::int32_t(std::size(kind_names)); ++kind)
        if (is(name, kind_names[kind]))
            return kind;
    return SMergeDocumentActivity::kind_unknown;
}

ZubDescStr fnActivityToString(const SMergeDocumentActivity& activity)
{
    ZubDescStr text(ZubEnc::utf8);
    text.concatc(fnActivityKindName(activity.kind));
    if (takes_format(activity.kind))
    {
        text.concatc(borrowed(":"));
        text.concatc(fnActivityFormatName(activity.format));
    }
    if (activity.as_sub_doc)
        text.concatc(borrowed(";as-sub-doc:yes"));
    return text;
}

bool fnParseActivity(const ZubDescStr& text, SMergeDocumentActivity& activity)
{
    static const std::uint32_t separators_set[] = {';', ':'};
    CZUBList<ZubDescStr> part_list, separator_list;
    text.split_on_chars(part_list, separators_set, std::size(separators_set), &separator_list);
    std::vector<ZubDescStr> parts, separators; // separators[i] stands before parts[i + 1]
    for (auto it = part_list.Begin(); it != part_list.End(); ++it)
        parts.push_back(*it);
    for (auto it = separator_list.Begin(); it != separator_list.End(); ++it)
        separators.push_back(*it);
    const std::size_t count = parts.size();
    if (count < 1 || count > 4 || separators.size() + 1 != count)
        return false;
    // Counted from the end, so the flag is found with or without a format: "view;as-sub-doc:yes"
    // has it at parts[1], "export:xml;as-sub-doc:yes" at parts[2]. The size test above keeps these
    // indexes in range.
    if (count >= 3 && !(is(separators[count - 2], ":") && is(parts[count - 2], "as-sub-doc") &&
                        is(separators[count - 3], ";")))
        return false;
    activity.kind = fnFindActivityKind(parts[0]);
    // Reset first, so that a reused activity read as view or merge keeps no old format, which
    // operator== would compare.
    activity.format = merge_format_none;
    if (takes_format(activity.kind) &&
        (count < 2 || !fnFindActivityFormat(parts[1], activity.format)))
        return false;
    // Another word than "yes" reads as false.
    if (count >= 3)
        activity.as_sub_doc = is(parts[count - 1], "yes");
    return true;
}
