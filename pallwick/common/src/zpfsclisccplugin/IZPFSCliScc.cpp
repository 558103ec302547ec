// Source-control tool descriptions: record readers and the operations on a description.
#include "pallwick/common/src/zpfsclisccplugin/IZPFSCliScc.h"

#include "Zub/zublib/text/ZubMbcsTool.h"
#include "Zub/zublib/text/ZubSystemEncoding.h"
#include "pallwick/common/src/config/ZPXmlDictionary.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/common/src/remote/NQUri.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"

wxIMPLEMENT_ABSTRACT_CLASS(IZPFSCliScc, wxObject);

using ZPXmlItem::chain;
using ZPXmlItem::utf8;

namespace
{
using Element = XmlSerializer::Element;
constexpr int bad_unsigned_code = 1024;

// Steps reading one attribute of the element e.
struct Reader
{
    // Each method below returns a step and reads nothing until that step is called. The steps hold
    // the reader's address and a reference to the field, so both must still exist when the chain
    // runs them; the loaders therefore keep the reader as a local beside the chain.
    XmlSerializer& s;
    Element e;

    auto text(const char* key, ZubDescStr& field) const
    {
        return [this, key, &field] { return s.ReadString(e, utf8(key), field); };
    }
    auto flag(const char* key, bool& field) const
    {
        return [this, key, &field] { return s.ReadBool(e, utf8(key), field); };
    }
    auto flag_or(const char* key, bool& field) const
    {
        return [this, key, &field]
        {
            // The field's present value is handed over as the default for an absent attribute, so
            // a value preset by the record survives. It is copied first because the same field
            // also receives the result.
            const bool keep = field;
            return s.ReadBool(e, utf8(key), field, &keep);
        };
    }
    auto sint(const char* key, std::int32_t& field) const
    {
        return [this, key, &field] { return s.ReadInt(e, utf8(key), field); };
    }
    auto sint_or(const char* key, std::int32_t& field) const
    {
        return [this, key, &field]
        {
            // The same use of the present value as default as in `flag_or`, for signed numbers.
            const std::int32_t keep = field;
            return s.ReadInt(e, utf8(key), field, &keep);
        };
    }
    // Unsigned numbers that do not read fail with 1024.
    auto uint(const char* key, std::uint32_t& field) const
    {
        return [this, key, &field]
        {
            // Only the code for an unrecognized value is turned into 1024, with an error built
            // around the key so that it names the attribute; every other code is passed on
            // unchanged.
            const int code = s.ReadUInt(e, utf8(key), field);
            if (code != ZPXmlItem::unrecognized_code)
                return code;
            return ZubError(bad_unsigned_code, utf8(key)).code();
        };
    }
    // Any failure leaves the member as it was.
    auto lenient_text(const char* key, ZubDescStr& field) const
    {
        return [this, key, &field]
        {
            // Reading into a local keeps a failed read away from the member. Any code but 0 counts
            // as failure here, and its description is cleared because the step itself reports
            // success.
            ZubDescStr value;
            if (s.ReadString(e, utf8(key), value) == 0)
                field = value;
            else
                ZubError::clear_thread_description();
            return 0;
        };
    }
    template <class T>
    auto record(const char* key, T& field) const
    {
        // The reader's element becomes the parent in which the nested record looks for its own
        // element.
        return [this, key, &field] { return field.load_from_xml(s, utf8(key), e); };
    }
};

// Fills the list from the `item` children of the named element. The list is emptied first, so
// loading replaces and never adds, and an absent element is a success with an empty list. Items
// are read in place in a new tail, so one that fails is already in the list and the caller has to
// go by the returned code, not by the contents.
template <class T>
int load_list(XmlSerializer& s, Element parent, const ZubDescStr& name, CZUBList<T>& list)
{
    list.Empty();
    Element element = nullptr;
    const int code = s.GetElement(parent, name, element);
    if (code == ZPXmlItem::absent_code)
    {
        // Absence is accepted here, so the description it left on the thread must not be taken for
        // a later error.
        ZubError::clear_thread_description();
        return 0;
    }
    if (code >= 1000)
        return code;
    const ZubDescStr none;
    // The child is passed with an empty name because it is the item's own element, whereas other
    // loaders pass a parent and the name to look for in it.
    return ZPXmlItem::for_each_child(s, element, utf8("item"),
                                     [&](Element child)
                                     { return list.NewEmptyTail()->value.load_from_xml(s, none, child); });
}

template <class V>
int load_dictionary(XmlSerializer& s, Element parent, const char* name,
                    IZPFSCliScc::Dictionary<V>& dictionary)
{
    return LoadDictionaryFromXML(s, parent, utf8(name), dictionary, utf8("value"), utf8("key"),
                                 true);
}

// The entry of a find-only lookup; `absent` for a missing key or one that is no UTF-8 text.
template <class V>
const V& find_entry(const IZPFSCliScc::Dictionary<V>& dictionary, const ZubDescStr& text,
                    const V& absent)
{
    try
    {
        const auto it = dictionary.Find(IZPFSCliScc::Key(text));
        // The result refers either into the dictionary or to the caller's `absent`, so it is valid
        // only as long as that object lives and the dictionary is not reloaded; a temporary must
        // not be given as `absent` if the result is kept.
        return it == dictionary.End() ? absent : *it;
    }
    catch (const ZubError&)
    {
        ZubError::clear_thread_description();
        return absent;
    }
}

// A null list means no restriction, while an empty one allows no tool at all.
bool listed(const IZPFSCliScc::ToolIds* allowed, const ZubDescStr& tool_id)
{
    if (!allowed)
        return true;
    for (auto it = allowed->Begin(); it != allowed->End(); ++it)
        if (it->compare(tool_id) == 0)
            return true;
    return false;
}

template <class T>
bool contains(const CZUBList<T>& list, const T& entry)
{
    for (auto it = list.Begin(); it != list.End(); ++it)
        if (*it == entry)
            return true;
    return false;
}

// Each entry is checked against the growing list, so repeats within `other` are added once: a list
// of A merged with B, B, A becomes A, B. Entries already present stay as they are and keep their
// place at the front.
template <class T>
void append_missing(CZUBList<T>& list, const CZUBList<T>& other)
{
    for (auto it = other.Begin(); it != other.End(); ++it)
        if (!contains(list, *it))
            list.AddTail(*it);
}
} // namespace

// Picks the encoding in a fixed order. A `use_utf_if` that expands to any text wins and gives
// UTF-8, even when `system_encoding` is 2; then 1 selects the locale's encoding and 2 the ANSI
// one; any other number leaves the encoding loaded by name.
EEncoding IZPFSCliScc::SStreamEncoding::resolve(const ZPCliSccMacroVariables& variables) const
{
    if (!use_utf_if.is_empty())
    {
        ZubDescStr expanded;
        if (fnExpandCliSccMacros(variables, use_utf_if, expanded).code() < 1000 &&
            !expanded.is_empty())
            return ZubEnc::utf8;
        // An expansion that fails is treated like one that gives no text: the choice goes on
        // below, without a leftover error description.
        ZubError::clear_thread_description();
    }
    if (system_encoding == 1)
        return ZubSystemEncoding::get_locale_encoding();
    if (system_encoding == 2)
        return ZubSystemEncoding::get_ansi_encoding();
    return encoding;
}

int IZPFSCliScc::SStreamEncoding::load_from_xml(XmlSerializer& s, const ZubDescStr& name,
                                                Element parent)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            // With the attribute absent, `system_encoding` becomes 0, which makes `resolve` fall
            // through to the named encoding.
            const std::int32_t when_absent = 0;
            const ZubDescStr empty;
            return chain(
                [&] { return s.ReadInt(e, utf8("system_encoding"), system_encoding, &when_absent); },
                [&]
                {
                    ZubDescStr encoding_name;
                    const int code = s.ReadString(e, utf8("encoding"), encoding_name, &empty);
                    if (code >= 1000)
                        return code;
                    // An absent or empty name is stored as 0xFFFF without asking for an encoding
                    // by name.
                    encoding = encoding_name.is_empty()
                                   ? EEncoding(0xFFFF)
                                   : ZubMbcsTool::get_encoding_from_name(encoding_name);
                    // Codes below 1000 are not failures, so they are dropped and the step counts
                    // as done.
                    return 0;
                },
                [&] { return s.ReadString(e, utf8("use_utf_if"), use_utf_if, &empty); });
        });
}

int IZPFSCliScc::SFlagConstruction::load_from_xml(XmlSerializer& s, const ZubDescStr& name,
                                                  Element parent)
{
    return ZPXmlItem::load_record(s, parent, name,
                                  [&](Element e)
                                  {
                                      const Reader r{s, e};
                                      return chain(r.text("url_format", url_format),
                                                   r.text("command_format", command_format),
                                                   r.sint("presence", presence),
                                                   r.text("presence_tested_on", presence_tested_on),
                                                   [&] {
                                                       // `fallback_on` may be left out, since `load_list`
                                                       // turns an absent element into an empty list; the
                                                       // four attributes above are read without such a
                                                       // default.
                                                       return load_list(s, e, utf8("fallback_on"),
                                                                        fallback_on);
                                                   });
                                  });
}

int IZPFSCliScc::SKeyedFlagConstruction::load_from_xml(XmlSerializer& s, const ZubDescStr& name,
                                                       Element parent)
{
    return ZPXmlItem::load_record(s, parent, name,
                                  [&](Element e)
                                  {
                                      const Reader r{s, e};
                                      return chain(r.text("key", key), r.record("value", value));
                                  });
}

// Reads one command's description into the record. Only the two stream elements and `decode_names`
// fall back on what the record held before; the other attributes are read without a default, and
// their codes go to the chain as they come.
int IZPFSCliScc::SCommandDescription::load_from_xml(XmlSerializer& s, const ZubDescStr& name,
                                                    Element parent)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            const Reader r{s, e};
            // An absent stream element keeps the command's defaults.
            const auto stream = [&](const char* key, SStreamEncoding& field)
            { return [&s, e, key, &field] { return ZPXmlItem::optional(field.load_from_xml(s, utf8(key), e)); }; };
            // The character goes through unsigned char so that a byte above 127 is not
            // sign-extended: 0xE9 becomes 233, not 0xFFFFFFE9.
            std::uint32_t indentation = static_cast<unsigned char>(identation_char);
            return chain(
                r.text("construction", construction), r.flag("use_stdout", use_stdout),
                r.flag("use_stdin", use_stdin), stream("stdin_encoding", stdin_encoding),
                stream("stdout_encoding", stdout_encoding), r.text("need_temp_dir", need_temp_dir),
                r.text("temp_file_name", temp_file_name), r.flag("use_return_code", use_return_code),
                r.sint("success_return_code", success_return_code),
                r.text("accepted_lines", accepted_lines), r.text("specific_lines", specific_lines),
                r.flag("specific_lines_are_folders", specific_lines_are_folders),
                r.text("folder_change_lines", folder_change_lines),
                r.flag("folder_change_rooted", folder_change_rooted),
                r.flag("folder_change_database_rooted", folder_change_database_rooted),
                r.flag("ignore_before_folder_change", ignore_before_folder_change),
                r.flag("folder_each_line", folder_each_line),
                r.flag("folder_side_effect", folder_side_effect),
                r.flag("folders_by_indentation", folders_by_indentation),
                [&]
                {
                    // The step is called at once rather than handed to the chain, because the
                    // number must be narrowed into the character right after reading. Only the low
                    // byte is kept, so 9 gives a tab and 265 would give the same.
                    const int code = r.uint("identation_char", indentation)();
                    if (code < 1000)
                        identation_char = static_cast<char>(indentation & 0xFF);
                    return code;
                },
                r.sint("min_indentation_level", min_indentation_level),
                r.sint_or("decode_names", decode_names), r.sint("field_order_name", field_order_name),
                r.sint("field_order_date", field_order_date),
                r.sint("field_order_size", field_order_size), r.text("date_format", date_format),
                r.text("is_dir_matches", is_dir_matches), r.flag("is_dir_success", is_dir_success),
                r.flag("is_dir_matches_folder", is_dir_matches_folder));
        });
}

int IZPFSCliScc::SPreCommandBehaviour::load_from_xml(XmlSerializer& s, const ZubDescStr& name,
                                                     Element parent)
{
    return ZPXmlItem::load_record(s, parent, name,
                                  [&](Element e)
                                  {
                                      const Reader r{s, e};
                                      return chain(r.text("validity_for", validity_for),
                                                   r.record("command", command));
                                  });
}

int IZPFSCliScc::SCommandBehaviour::load_from_xml(XmlSerializer& s, const ZubDescStr& name,
                                                  Element parent)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            const Reader r{s, e};
            return chain([&] { return load_list(s, e, utf8("commands"), commands); },
                         r.flag("sequence", sequence),
                         [&]
                         {
                             // Absent or unreadable: 0.
                             if (s.ReadUInt(e, utf8("available_action_fields"),
                                            available_action_fields) != 0)
                             {
                                 // The field is reset whatever the failure was, so no value from
                                 // an earlier load remains. This is more lenient than `uint`,
                                 // whose codes would reach the chain.
                                 available_action_fields = 0;
                                 ZubError::clear_thread_description();
                             }
                             return 0;
                         });
        });
}

int IZPFSCliScc::SCommandPathConstruction::load_from_xml(XmlSerializer& s, const ZubDescStr& name,
                                                         Element parent)
{
    return ZPXmlItem::load_record(s, parent, name,
                                  [&](Element e)
                                  {
                                      const Reader r{s, e};
                                      return chain(r.flag("build_as_url", build_as_url),
                                                   r.flag("use_user_info", use_user_info),
                                                   r.text("scheme", scheme),
                                                   r.text("encrypted_scheme", encrypted_scheme),
                                                   r.text("path_format", path_format));
                                  });
}

int IZPFSCliScc::SUrlConstruction::load_from_xml(XmlSerializer& s, const ZubDescStr& name,
                                                 Element parent)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            const Reader r{s, e};
            // The first two flags have no default, while `db_without_lead_path_sep` and
            // `protected_path_steps` keep the record's present values when their attributes are
            // absent.
            return chain(r.flag("use_database", use_database),
                         r.flag("use_database_type", use_database_type),
                         r.flag_or("db_without_lead_path_sep", db_without_lead_path_sep),
                         r.sint_or("protected_path_steps", protected_path_steps));
        });
}

int IZPFSCliScc::SPathConstruction::load_from_xml(XmlSerializer& s, const ZubDescStr& name,
                                                  Element parent)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            const Reader r{s, e};
            // The codes of these nested records are returned as they are, unlike those of a
            // command's stream elements, which pass through `optional`. The three numbers after
            // them fail with 1024 when they are not readable as unsigned.
            return chain(r.record("command_path", command_path), r.record("url", url),
                         r.uint("available_fields", available_fields),
                         r.uint("available_scc_actions", available_scc_actions),
                         r.uint("fs_capabilities", fs_capabilities),
                         [&] { return defaults.load_from_xml(s, utf8("defaults"), e); });
        });
}

// An unknown name yields the caller's own `absent` object, so a miss can be told by comparing
// addresses, and the caller decides which behaviour stands in for it.
const IZPFSCliScc::SCommandBehaviour&
IZPFSCliScc::SToolBehaviour::find_command(const ZubDescStr& name,
                                          const SCommandBehaviour& absent) const
{
    return find_entry(commands, name, absent);
}

// Has the same contract as `find_command`, with the scheme as the key; the returned reference ends
// with the next load of the dictionary.
const IZPFSCliScc::SPathConstruction&
IZPFSCliScc::SToolBehaviour::find_path_construction(const ZubDescStr& scheme,
                                                    const SPathConstruction& absent) const
{
    return find_entry(path_constructions, scheme, absent);
}

int IZPFSCliScc::SToolBehaviour::load_from_xml(XmlSerializer& s, const ZubDescStr& name,
                                               Element parent)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            const Reader r{s, e};
            // Flags may be absent and then load as an empty list. The environment options are read
            // by the process module from the same element, and the two dictionaries come last.
            return chain([&] { return load_list(s, e, utf8("flags"), flags); },
                         r.text("command_common", command_common),
                         [&] {
                             return ZPProcesses::LoadEnvironmentOptionsFromXML(
                                 environment, s, e, utf8("environment"));
                         },
                         r.record("pre_command", pre_command),
                         [&] { return load_dictionary(s, e, "commands", commands); },
                         [&]
                         { return load_dictionary(s, e, "path_constructions", path_constructions); });
        });
}

// Decides what `merge` takes for the same tool. Two entries with one `tool_id` but priorities 5
// and 7 are different, so both are kept, and `find_tool` then returns the one that came first.
bool IZPFSCliScc::SToolDescription::operator==(const SToolDescription& other) const
{
    return tool_id.compare(other.tool_id) == 0 && label.compare(other.label) == 0 &&
           priority == other.priority &&
           auto_detection_script.compare(other.auto_detection_script) == 0;
}

int IZPFSCliScc::SToolDescription::load_from_xml(XmlSerializer& s, const ZubDescStr& name,
                                                 Element parent)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            const Reader r{s, e};
            const ZubDescStr empty;
            return chain(r.text("tool_id", tool_id), r.text("label", label),
                         r.uint("priority", priority),
                         [&] {
                             // An absent script is stored as empty text and replaces what the
                             // record held before, whereas an unreadable `priority` makes the load
                             // fail.
                             return s.ReadString(e, utf8("auto_detection_script"),
                                                 auto_detection_script, &empty);
                         });
        });
}

// The three leniently read fields are left out, so in `merge` two entries that differ only in
// `command_scheme`, for example, are the same and the one already present wins. A field added to
// the record must be added here if it should tell entries apart.
bool IZPFSCliScc::SSchemeDescription::operator==(const SSchemeDescription& other) const
{
    return scheme.compare(other.scheme) == 0 && label.compare(other.label) == 0 &&
           tool_id.compare(other.tool_id) == 0;
}

int IZPFSCliScc::SSchemeDescription::load_from_xml(XmlSerializer& s, const ZubDescStr& name,
                                                   Element parent)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            const Reader r{s, e};
            // The three lenient fields keep their present values when absent or unreadable, so an
            // entry with only scheme, label and `tool_id` still loads.
            return chain(r.text("scheme", scheme), r.text("label", label),
                         r.text("tool_id", tool_id),
                         r.lenient_text("handled_as_scheme", handled_as_scheme),
                         r.lenient_text("command_scheme", command_scheme),
                         r.lenient_text("command_encrypted_scheme", command_encrypted_scheme));
        });
}

// New entries go behind the present ones. That order carries meaning: `find_tool` returns the
// first match, and `best_tool_for_scheme` settles equal priorities in favour of the earlier scheme
// entry.
void IZPFSCliScc::SDescription::merge(const SDescription& other)
{
    append_missing(schemes, other.schemes);
    append_missing(tools, other.tools);
}

// The pointer leads into the `tools` list, so it must not be kept across a load, which empties
// that list. With several entries of one id the first is returned, and null when there is none.
const IZPFSCliScc::SToolDescription*
IZPFSCliScc::SDescription::find_tool(const ZubDescStr& tool_id) const
{
    for (auto it = tools.Begin(); it != tools.End(); ++it)
        if (it->tool_id.compare(tool_id) == 0)
            return &*it;
    return nullptr;
}

// Scheme and tool must match in the same entry; having the scheme for one tool and the tool under
// another scheme is not enough.
bool IZPFSCliScc::SDescription::has_scheme_for_tool(const ZubDescStr& tool_id,
                                                    const ZubDescStr& scheme) const
{
    for (auto it = schemes.Begin(); it != schemes.End(); ++it)
        if (it->scheme.compare(scheme) == 0 && it->tool_id.compare(tool_id) == 0)
            return true;
    return false;
}

// Goes through the scheme entries, since one scheme may be listed for several tools, and returns
// the allowed tool with the highest priority, or empty text when none qualifies.
ZubDescStr IZPFSCliScc::SDescription::best_tool_for_scheme(const ZubDescStr& scheme,
                                                           const ToolIds* allowed) const
{
    ZubDescStr best;
    std::uint32_t best_priority = 0;
    for (auto it = schemes.Begin(); it != schemes.End(); ++it)
    {
        if (it->scheme.compare(scheme) != 0 || !listed(allowed, it->tool_id))
            continue;
        const SToolDescription* tool = find_tool(it->tool_id);
        // An entry whose tool has no description is passed over. The comparison is strict and
        // starts at 0, so a tool with priority 0 is never chosen and a tie stays with the earlier
        // entry: priorities 3, 5, 5 give the second.
        if (tool && tool->priority > best_priority)
        {
            best_priority = tool->priority;
            best = tool->tool_id;
        }
    }
    return best;
}

ZubDescStr IZPFSCliScc::SDescription::best_tool_for_url(const ZubDescStr& url,
                                                        const ToolIds* allowed) const
{
    // Only the scheme of the URL takes part in the choice; host and path have no influence.
    return best_tool_for_scheme(NQUri(url).scheme(), allowed);
}

int IZPFSCliScc::SDescription::load_from_xml(XmlSerializer& s, const ZubDescStr& name,
                                             Element parent)
{
    return ZPXmlItem::load_record(s, parent, name,
                                  [&](Element e)
                                  {
                                      // Either list may be absent and is then empty, so a load
                                      // replaces both lists completely, while `merge` adds to
                                      // them.
                                      return chain(
                                          [&] { return load_list(s, e, utf8("schemes"), schemes); },
                                          [&] { return load_list(s, e, utf8("tools"), tools); });
                                  });
}

// True means only that an allowed scheme entry matches. `best_tool_for_scheme` asks for more, a
// described tool with a priority above 0, so it can still return empty text for a scheme handled
// here.
bool IZPFSCliScc::handles_scheme(const ZubDescStr& scheme, const ToolIds* allowed) const
{
    const SDescription& description = get_description();
    for (auto it = description.schemes.Begin(); it != description.schemes.End(); ++it)
    {
        // The try lies inside the loop so that one entry whose comparison throws is skipped and
        // the entries after it are still looked at.
        try
        {
            if (it->scheme.compare(scheme, 1) == 0 && listed(allowed, it->tool_id))
                return true;
        }
        catch (const ZubError&)
        {
            ZubError::clear_thread_description();
        }
    }
    return false;
}

// Prefers the keyword of the file operation and turns to the one of the source-control action when
// the first is empty or its lookup throws. If the second lookup throws a ZubError as well, the
// name is empty, so callers need to check for empty text rather than catch that error.
ZubDescStr IZPFSCliScc::get_operation_name(int file_operation, int scc_action)
{
    try
    {
        const ZubDescStr operation = IZPDCFileSystem::get_scc_operation_keyword(file_operation);
        if (!operation.is_empty())
            return operation;
    }
    catch (const ZubError&)
    {
        // The failure is only a reason to try the action, so its description is cleared before the
        // second lookup.
        ZubError::clear_thread_description();
    }
    try
    {
        return IZPDCFileSystem::get_scc_action_keyword(scc_action);
    }
    catch (const ZubError&)
    {
        ZubError::clear_thread_description();
        return ZubDescStr();
    }
}
