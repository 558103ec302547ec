// The folder content of comparison status and template files: the options set, then the
// saved state of every item that carries something its parent does not give it, streamed in
// depth-first pre-order; and the reading that sets a new document up from such a file and
// rebuilds its item records by path before any listing attaches them.
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"

#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/config/SZPVindleFolderOptionsXml.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentOpening.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"

#include "Zub/zublib/dynamic/E3WayDifferentiationRole.h"

#include <string_view>

using Element = XmlSerializer::Element;
using Set = SZPVindleRulesSet;

namespace
{
ZubDescStr utf8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

// Longer paths exist on no system the comparison lists (PATH_MAX); the bound also keeps the
// level-by-level look-up of a read path linear in the file's size.
constexpr std::uint64_t max_saved_path_bytes = 4096;

// A path relative to the compared folders: not absolute, no empty, "." or ".." step and no
// zero byte, so that a record read from a file never names anything outside them.
bool is_safe_relative_path(const ZubDescStr& path)
{
    // The limit counts UTF-8 bytes, so 4096 pass and 4097 do not. For "a/b" the steps are bytes 0
    // to 1 and 2 to 3, and the end at size 3 returns true. For "a/" the second step starts at 2,
    // the size, and is empty, so a trailing slash is refused just like a leading or doubled one.
    const ZubDescStr text = path.converted(ZubEnc::utf8, true);
    const std::string_view bytes(reinterpret_cast<const char*>(text.get_data()),
                                 text.get_byte_length());
    if (bytes.empty() || bytes.size() > max_saved_path_bytes ||
        bytes.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t end = std::min(bytes.find('/', start), bytes.size());
        const std::string_view step = bytes.substr(start, end - start);
        if (step.empty() || step == "." || step == "..")
            return false;
        if (end == bytes.size())
            return true;
        start = end + 1;
    }
}

// The first failure of 1000 or more among the steps, run in order.
template <typename... Steps>
int first_failure(Steps&&... steps)
{
    // The fold over && stops at the first step that gives 1000 or more, so later steps may rely on
    // what earlier ones have set. Lower codes count as success and come back as 0: steps giving 0,
    // 5 and 1090 return 1090, and 0 and 5 return 0.
    int code = 0;
    (void)((code = steps(), code < 1000) && ...);
    return code < 1000 ? 0 : code;
}
} // namespace

// ---- One item ---------------------------------------------------------------------------------

SZPVindleRulesSet::SRule SFolderItemDiffStatus::saved_prescribed_action() const
{
    // A class outside 0 to rule_count - 1 has no rule of its own and takes the one for
    // situation_unknown. Saving and loading both use this function, which is what allows a
    // resolution equal to it to be left out of the file.
    const bool situation = item_class >= 0 && item_class < Set::rule_count;
    return rules.get_rule(situation ? item_class : Set::situation_unknown);
}

int SFolderItemDiffStatus::save_to_xml(bool with_results, const SFolderItemDiffStatus& parent_state,
                                       XmlSerializer& s, const ZubDescStr& name,
                                       Element parent) const
{
    const bool own_resolution = !(resolution_action == saved_prescribed_action());
    // An item is written only if it differs from its direct parent or carries something of its
    // own. If folder a has rules R and a/b has the same R and nothing else, only a is written. A
    // result action is a reason only when results are saved at all.
    const bool worth = marked || own_resolution ||
                       (with_results && result_action.action != Set::action_none) ||
                       ignored_by_user != parent_state.ignored_by_user ||
                       !rules.rules_equal(parent_state.rules);
    if (!worth)
        return 0;
    Element e = nullptr;
    if (const int code = s.AddElement(parent, name, e); code >= 1000)
        return code;
    // The attributes first: a streamed element's start tag goes out before its children.
    Element error = nullptr;
    const int code = first_failure(
        [&] { return s.WriteBool(e, utf8("marked"), marked, 0); },
        [&] { return s.WriteBool(e, utf8("ignored"), ignored_by_user, 0); },
        [&] { return s.WriteString(e, utf8("path"), ZubDescStr(path), 0); },
        [&] { return s.WriteString(e, utf8("item-class"), Set::situation_name(item_class), 0); },
        [&] { return s.WriteBool(e, utf8("folder"), is_folder(), 0); },
        [&]
        {
            // From here on the start tag is out, so a new attribute of the item has to be written
            // in a step above this one.
            s.WriteElementStart(e);
            return s.AddElement(e, utf8("error-state"), error);
        },
        [&]
        {
            const int written = s.WriteInt(error, utf8("code"), error_code, 0);
            // The child is closed before the code is returned, so a failed write does not leave it
            // open within the item.
            s.CloseElement(error);
            return written;
        },
        [&]
        {
            return with_results
                       ? Set::save_rule_to_xml(s, utf8("result-action"), e, result_action, 0)
                       : 0;
        },
        [&]
        {
            return own_resolution
                       ? Set::save_rule_to_xml(s, utf8("resolution-action"), e, resolution_action, 0)
                       : 0;
        },
        [&] { return rules.save_to_xml(s, utf8("rules"), e, 0); },
        [&]
        {
            if (!with_results)
                return 0;
            Element sides = nullptr;
            int written = s.AddElement(e, utf8("metadata"), sides);
            for (int role = 0; role < 4 && written < 1000; ++role)
                if (!metadata[role].is_deleted())
                    written = metadata[role].save_to_xml(
                        s, sides, fnE3WayDifferentiationRole_to_name(role), 0, false);
            // A failure in the loop still comes through here. Only a failed AddElement, which
            // leaves sides null, has nothing to close.
            if (sides)
                s.CloseElement(sides);
            return written;
        });
    // The item is closed whether or not a step failed, and the caller gets the code of the first
    // failure.
    s.CloseElement(e);
    return code;
}

int SFolderItemDiffStatus::load_from_xml(XmlSerializer& s, Element e, bool& folder)
{
    folder = false;
    Element error = nullptr;
    ZubDescStr text;
    // The order matters: error-state is found before its code is read, text holds the path until
    // it is copied and is then reused for the class, and the class and rules are in place before
    // the resolution that may be derived from them. Code 1116 is accepted where a value may be
    // absent. A failure midway leaves the record partly filled, so the caller must not use it.
    int code = first_failure(
        [&] { return s.ReadBool(e, utf8("marked"), marked); },
        [&]
        {
            const int read = s.ReadBool(e, utf8("ignored"), ignored_by_user);
            return read == 1116 ? 0 : read;
        },
        [&] { return s.GetElement(e, utf8("error-state"), error); },
        [&] { return s.ReadInt(error, utf8("code"), error_code); },
        [&] { return s.ReadString(e, utf8("path"), text); },
        [&]
        {
            // The path is checked before it is stored, since the record is later looked up, and if
            // need be added, under it.
            if (!is_safe_relative_path(text))
                return ZubError(1090, "unsafe item path in the status file").code();
            path = text;
            return s.ReadString(e, utf8("item-class"), text);
        },
        [&]
        {
            std::int32_t situation = Set::situation_unknown;
            // Group names (none, different, orphans) are never an item's situation.
            if (!Set::situation_from_name(text, situation) ||
                (situation >= Set::situation_none && situation < Set::situation_unknown))
                return ZubError(1090, "unknown item class in the status file").code();
            item_class = situation;
            return 0;
        },
        [&]
        {
            const int read = Set::load_rule_from_xml(s, utf8("result-action"), e, result_action);
            return read == 1116 ? 0 : read;
        },
        [&] { return rules.load_from_xml(s, utf8("rules"), e); },
        [&]
        {
            const int read =
                Set::load_rule_from_xml(s, utf8("resolution-action"), e, resolution_action);
            // save_to_xml leaves the resolution out when it equals the prescribed one, so its
            // absence means exactly that value. It is worked out again from the class and rules
            // read above.
            if (read == 1116)
                resolution_action = saved_prescribed_action();
            return read == 1116 ? 0 : read;
        },
        [&]
        {
            Element sides = nullptr;
            // Metadata is written only along with results, so a missing element is normal and the
            // sides keep their initial state.
            if (s.GetElement(e, utf8("metadata"), sides) != 0)
                return 0;
            int read = 0;
            for (int role = 0; role < 4 && read < 1000; ++role)
                read = metadata[role].load_from_xml(s, sides,
                                                    fnE3WayDifferentiationRole_to_name(role));
            return read;
        },
        [&]
        {
            const int read = s.ReadBool(e, utf8("folder"), folder);
            // Without the attribute the record is asked itself, which is why this step comes after
            // the metadata.
            if (read == 1116)
                folder = is_folder();
            return read == 1116 ? 0 : read;
        });
    // Tolerated absences may have left an error text on the thread, which must not outlive a
    // successful read. On failure it is kept for the caller.
    if (code < 1000)
        ZubError::clear_thread_description();
    return code;
}

// ---- The document's content -------------------------------------------------------------------

int ZPVindleFoldersDocument::save_to_xml_inner(std::int32_t format, XmlSerializer& serializer,
                                               Element root, NQUserInterface*)
{
    try
    {
        if (const SZPVindleAllDocumentsOptions* set = get_document_alldocs_options_ro())
            if (const int code = set->save_to_xml(serializer, utf8("session-options"), root, 0);
                code >= 1000)
                return code;
        Element items = nullptr;
        if (const int code = serializer.AddElement(root, utf8("items-tree"), items); code >= 1000)
            return code;
        serializer.WriteElementStart(items);
        const bool with_results = format == merge_format_status;
        const ZubDescStr name = utf8("item");
        ItemPosition p = m_items.root();
        // The walk starts at the root and is bounded by it. DepthMove steps on before the first
        // save, so the root itself is not written and each saved item has a parent to be compared
        // with.
        const ItemPosition limit = p;
        int code = 0;
        while (code < 1000 && p.DepthMove(true, &limit))
            code = p->save_to_xml(with_results, *m_items.tree().FatherIterator(p), serializer, name,
                                  items);
        serializer.CloseElement(items);
        return code < 1000 ? 0 : code;
    }
    catch (const ZubError& error)
    {
        return error.code();
    }
}

int ZPVindleFoldersDocument::load_from_xml_inner(ZPVindleApp* application, std::int32_t format,
                                                 XmlSerializer& serializer, Element parent,
                                                 SZPVindleDocumentCreation& record,
                                                 NQUserInterface* ui)
{
    // Refused before the document is touched.
    if (format != merge_format_status && format != merge_format_template)
        return ZubError(1091, "format not supported in ZPVindleFoldersDocument::load_from_xml_inner")
            .code();
    try
    {
        ZubSmartPtr<SZPVindleAllDocumentsOptions> set(new SZPVindleAllDocumentsOptions());
        int code = set->load_from_xml(serializer, utf8("session-options"), parent);
        if (code == 1116)
        {
            // Older files: a whole options set, or only the folder comparison criteria.
            const ZubDescStr legacy = utf8("folder-differentiation-options");
            // The older element is tried only when session-options is absent. If it cannot be read
            // as a whole set (1090), a fresh set replaces the one that may be partly filled, takes
            // the application's defaults if there are any, and has just its comparison criteria
            // read from the file.
            code = set->load_from_xml(serializer, legacy, parent);
            if (code == 1090)
            {
                set = new SZPVindleAllDocumentsOptions();
                if (const SZPVindleAllDocumentsOptions* defaults =
                        application ? application->get_default_options_set(0) : nullptr)
                    set->assign_all(*defaults);
                ZPVDFoldersDiffOptions* folders = fnGetFoldersDiffOptions(*set);
                code = folders ? LoadFoldersDiffOptionsFromXML(serializer, parent, legacy,
                                                               folders->comparison)
                               : ZubError(1024).code();
            }
        }
        // A 1116 still standing here means the file has no options under either name, and loading
        // goes on with the set as it is.
        if (code >= 1000 && code != 1116)
            return code;
        ZubError::clear_thread_description();
        fnSanitizeReceivedOptions(*set, application);

        // The name filters in force follow the mode the file is opened in.
        if (ZPVDFoldersDiffOptions* folders = fnGetFoldersDiffOptions(*set))
        {
            SZPVindleFoldersFiltersOptions& filters = folders->comparison.filters_options;
            const std::int32_t gui = record.options.gui_type;
            const bool three_way = gui == gui_type_diff3 || gui == gui_type_merge3;
            const ZubDescStr& include =
                three_way ? filters.legacy_three_way_include : filters.legacy_two_way_include;
            const ZubDescStr& exclude =
                three_way ? filters.legacy_three_way_exclude : filters.legacy_two_way_exclude;
            // One non-empty filter is enough to replace both. With an include of "*.c" and an
            // empty exclude, names_exclude becomes empty too, so the pair in force always comes
            // from one source.
            if (!include.is_empty() || !exclude.is_empty())
            {
                filters.names_include = include;
                filters.names_exclude = exclude;
            }
        }

        // The options have to be final by now because the document is set up from them, and the
        // item records are added only after this call has succeeded.
        if (const ZubError set_up = setup_document(application, record.options, &record.caches,
                                                   set.pointer(), record.activity, false, ui);
            set_up.code() >= 1000)
            return set_up.code();

        Element items = nullptr;
        if (serializer.GetElement(parent, utf8("items-tree"), items) != 0)
        {
            ZubError::clear_thread_description();
            return 0;
        }
        const ZubDescStr name = utf8("item");
        XmlSerializer::Cursor cursor = nullptr;
        for (;;)
        {
            Element element = nullptr;
            // The cursor carries the position from one call to the next. Running out of elements
            // is the normal end, so the error text it may leave is cleared and 0 is returned.
            if (serializer.FindElement(items, name, element, &cursor) != 0 || !element)
            {
                ZubError::clear_thread_description();
                return 0;
            }
            // A new record for each element, so that a value absent from one item does not carry
            // over from the item before it.
            SFolderItemDiffStatus read;
            bool folder = false;
            if ((code = read.load_from_xml(serializer, element, folder)) >= 1000)
                return code;
            // The record is placed by its path, so the file need not list the folders above it. A
            // failure here or in the read ends the load, with the items handled so far already in
            // the document.
            const ItemPosition p = m_items.find_or_add_item_by_path(read.path, folder, false, true);
            if (p.IsEnd())
                return ZubError(1003, "no item record for a saved item").code();
            *p = read;
            // Set after the assignment, which would otherwise overwrite both fields with those of
            // the temporary record. Serials rise in file order: if document_serial is 7, the first
            // item gets 8 and the next 9.
            p->serial = ++document_serial;
            p->restored_written_state = p->result_action.action != Set::action_none;
        }
    }
    catch (const ZubError& error)
    {
        return error.code();
    }
}
