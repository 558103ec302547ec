// Source display names and comparison titles.
#include "pallwick/vindle/src/document/ZPVindleComparisonTitle.h"

#include "Zub/zublib/core/CZUBFileName.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"

#include <algorithm>
#include <vector>

namespace
{
ZubDescStr utf8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

ZubDescStr joined(const std::vector<CZUBFileName>& parts)
{
    CZUBList<ZubDescStr> list;
    for (const CZUBFileName& part : parts)
        list.AddTail(part);
    return ZubDescStr::join(list, utf8(" # "));
}

// The component count of the first `length` code units of `path`.
std::uint64_t leading_components(const CZUBFileName& path, std::uint64_t length)
{
    CZUBFileName part;
    part.assign_left(path, length);
    return part.GetComponentCount();
}

// Turns a path round so that `CommonPart`, which measures from the start, can measure the shared
// end. A path that cannot be reversed throws 1024.
CZUBFileName reversed(const ZubDescStr& path)
{
    CZUBFileName copy(path);
    if (!copy.reverse())
        throw ZubError(1024);
    return copy;
}
} // namespace

ZubDescStr fnShortPathName(const ZubDescStr& path)
{
    const CZUBFileName file(path);
    ZubDescStr name = file.GetName(true);
    std::uint64_t semicolon = 0;
    // The name is copied first because it is both source and target of the cut: "a.txt;1" becomes
    // "a.txt".
    if (name.find_char(';', semicolon))
        name.assign_left(ZubDescStr(name), semicolon);
    if (!name.is_empty())
        return name;
    const CZUBFileName folder = file.WithoutTrailingSeparator(0);
    if (folder.get_length() < file.get_length())
    {
        ZubDescStr folder_name = folder.GetName(true);
        if (!folder_name.is_empty())
        {
            // Gives back the separators cut off above, as the length difference tells how many
            // code units they took.
            folder_name.concatc_range(file, folder.get_length(),
                                      file.get_length() - folder.get_length());
            return folder_name;
        }
    }
    return path;
}

ZubDescStr fnGetSourceDisplayName(const ZPVindleDocument::SOptions& options, std::int32_t role,
                                  bool prefer_title)
{
    if (role < 0 || role >= kRoleCount)
        return ZubDescStr();
    const SSourceDescription& source = options.get_source(role);
    if (!source.title.is_empty() || prefer_title || !source.url)
        return fnShortPathName(source.title);
    return fnShortPathName(source.url->get_editable_path());
}

ZubDescStr fnMakeComparisonTitle(std::uint32_t count, const ZubDescStr* paths, bool full)
{
    count = std::min<std::uint32_t>(count, 3);
    if (count == 0)
        return ZubDescStr();
    if (count == 1)
        return full ? paths[0] : fnShortPathName(paths[0]);
    std::vector<CZUBFileName> all(paths, paths + count);
    if (full)
        return joined(all);

    // The shortest prefix shared with any other path counts, so each path has it. Measured in code
    // units, it is then turned into whole components: "/x/a/f.txt" and "/x/b/f.txt" share "/x/".
    const CZUBFileName& first = all[0];
    std::uint64_t prefix = first.get_length();
    for (std::uint32_t i = 1; i < count; ++i)
        prefix = std::min(prefix, first.CommonPart(all[i]));
    std::uint64_t skip = leading_components(first, prefix);

    const CZUBFileName first_reversed = reversed(first);
    const std::uint64_t suffix = first_reversed.CommonPart(reversed(all[count - 1]));
    std::uint64_t take = leading_components(first_reversed, suffix);

    // `skip` and `take` are the components dropped at the start and at the end. When both cover
    // the whole first path there is no difference left to show.
    const std::uint64_t components = first.GetComponentCount();
    if (take == skip && skip == components)
    {
        // All paths alike: show the parent folder's name.
        take = 1;
        skip = components >= 2 ? components - 2 : 0;
    }
    else
        for (const CZUBFileName& path : all)
            if (path.GetComponents(skip, take).is_empty())
            {
                // A path lying wholly inside the shared start and end would show as nothing, so
                // one component is given back, from the end if possible. This happens once, for
                // the first such path.
                if (take > 0)
                    --take;
                else if (skip > 0)
                    --skip;
                break;
            }

    std::vector<CZUBFileName> parts;
    for (const CZUBFileName& path : all)
        parts.push_back(path.GetComponents(skip, take));
    ZubDescStr title = joined(parts);
    // With nothing dropped at the end, each part already holds its file name.
    if (take == 0)
        return title;
    // The dropped end is shared, so the first path's name stands for the others.
    return utf8("$0 - $1").parameterize(2, title, first.GetName(true));
}
