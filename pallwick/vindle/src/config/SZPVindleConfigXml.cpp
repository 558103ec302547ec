// The configuration's members in the root element of the configuration file.
#include "pallwick/common/src/config/ZPXmlDictionary.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/vindle/src/config/SZPVindleConfig.h"

namespace
{
using Element = XmlSerializer::Element;
using ZPXmlItem::chain;
using ZPXmlItem::optional;
using ZPXmlItem::utf8;

// Writes the configuration as one element and reads it back member by member. Both directions hand
// chain a list of small steps, each returning a code, with 1000 and above meaning failure. Element
// names, the list entry name and the XML defaults must agree on the two sides, because a value
// omitted as default when saving is filled in from the loader's default. Parts that work on an
// element given to them go through save_into_child and load_from_child; the others are addressed
// by name in the root element. The version below is such a default, so a stored file without the
// attribute reads as version 1.
const std::int32_t stored_default_version = 1;

// Returned by reference to a static, because both saving and loading pass its address as the
// default and need it to stay valid after this call.
const ZubDescStr& empty_scripts_settings()
{
    static const ZubDescStr braces = utf8("{}");
    return braces;
}

// Name of the single entries in the lists. Saving and loading share it, so changing it makes lists
// in existing files unreadable.
ZubDescStr item()
{
    return utf8("item");
}

// The empty name, which tells a save or load function to work on the element it is given instead
// of a child of it.
ZubDescStr here()
{
    return ZubDescStr(ZubEnc::utf8);
}

// Key order passed to SaveDictionaryToXML for the perspectives: the sign of compare orders two
// document types, 0 means the same key.
int compare_keys(const ZubDescStr& a, const ZubDescStr& b)
{
    return a.compare(b);
}

// Creates the child `name` of e and lets save fill it with an empty name (it closes it).
template <class Save>
int save_into_child(XmlSerializer& s, Element e, const char* name, Save&& save)
{
    Element child = nullptr;
    const int code = s.CreateElement(e, utf8(name), child);
    // A child that could not be created is not handed to save; its failure code goes straight to
    // the caller.
    return code >= 1000 ? code : save(child);
}

// Finds the child `name` of e and lets load read it with an empty name; absent: 0.
template <class Load>
int load_from_child(XmlSerializer& s, Element e, const char* name, Load&& load)
{
    Element child = nullptr;
    const int code = s.GetElement(e, utf8(name), child);
    // Only the search for the child passes through optional. A failure inside load comes back
    // unchanged, so a damaged child is not mistaken for an absent one.
    if (code >= 1000)
        return optional(code);
    return load(child);
}
} // namespace

int SaveVindleConfigToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                          const SZPVindleConfig& c, int mode)
{
    Element e = nullptr;
    int code = s.CreateElement(parent, name, e);
    if (code >= 1000)
        return code;
    // Without def the text has no XML default, so it is handed over with a null default pointer.
    auto write_text = [&](const char* key, const ZubDescStr& value, const ZubDescStr* def = nullptr)
    { return s.WriteString(e, utf8(key), value, mode, def); };
    auto write_list = [&](const char* key, const auto& list)
    { return SaveToXMLObject(s, e, utf8(key), list, mode, item()); };
    code = chain(
        [&] { return s.WriteInt(e, utf8("version"), c.version, mode, &stored_default_version); },
        [&] { return write_text("default_session_name", c.default_session_name); },
        [&]
        {
            return SaveEnvironmentOptionsToXML(s, e, utf8("environment_options"),
                                               c.environment_options, mode);
        },
        [&]
        {
            // The child is created here and the language options are written straight into it, so
            // they get no second element of the same name around them.
            return save_into_child(
                s, e, "languages_options",
                [&](Element child)
                { return SaveLanguagesOptionsToXML(s, child, here(), c.languages_options, mode); });
        },
        [&]
        {
            return save_into_child(
                s, e, "app_options",
                [&](Element child)
                { return SaveAppOptionsToXML(s, child, here(), c.app_options, mode); });
        },
        [&] {
            return SaveOptionsHandlingToXML(s, e, utf8("options_handling"), c.options_handling,
                                            mode);
        },
        [&] {
            return c.shared_documents_options.save_to_xml(s, utf8("shared_documents_options"), e,
                                                          mode);
        },
        [&] { return write_list("patch_import_mru", c.patch_import_mru); },
        [&] {
            return SaveOpenMergeDialogLUToXML(s, e, utf8("open_merge_dlg_lu"), c.open_merge_dlg_lu,
                                              mode);
        },
        [&] { return write_list("crv_mru", c.crv_mru); },
        [&] { return write_text("file_types_last_dir", c.file_types_last_dir); },
        [&] { return write_text("converters_last_dir", c.converters_last_dir); },
        [&] { return write_text("guid", c.guid); },
        [&] {
            return write_list("ignore_line_changes_matching_mru",
                              c.ignore_line_changes_matching_mru);
        },
        [&] {
            return write_list("ignore_line_changes_covered_mru", c.ignore_line_changes_covered_mru);
        },
        [&] { return write_list("filter_lines_mru", c.filter_lines_mru); },
        [&] { return write_list("ignore_columns_mru", c.ignore_columns_mru); },
        [&]
        {
            return save_into_child(
                s, e, "layout",
                [&](Element layout)
                {
                    // The dictionary goes first because saving the window layout with the empty
                    // name also closes the layout element, after which nothing more may be added
                    // to it.
                    return chain(
                        [&]
                        {
                            return SaveDictionaryToXML(s, layout, utf8("per_doc_type_perspectives"),
                                                       c.layout.per_doc_type_perspectives, mode,
                                                       compare_keys, utf8("perspective"),
                                                       utf8("doc-type"));
                        },
                        [&]
                        { return SaveAppLayoutWindowToXML(s, layout, here(), c.layout, mode); });
                });
        },
        [&]
        { return write_text("scripts_settings", c.scripts_settings, &empty_scripts_settings()); });
    if (code >= 1000)
        return code;
    // Reached only after all members were written; a failing step returns above with its code.
    s.CloseCreatedElement(parent, e);
    return 0;
}

// An absent root element is reported to the caller, unlike absent parts below it, most of which
// are tolerated. Members are read directly into c, so a failure halfway leaves the earlier ones
// changed.
int LoadVindleConfigFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                            SZPVindleConfig& c)
{
    Element e = nullptr;
    const int found = s.GetElement(parent, name, e);
    if (found >= 1000)
        return found;
    // An absent text is no failure, so files lacking the entry still load.
    auto read_kept = [&](const char* key, ZubDescStr& value)
    { return optional(s.ReadString(e, utf8(key), value)); };
    auto read_list = [&](const char* key, auto& list)
    { return LoadFromXMLObject(s, e, utf8(key), list, item()); };
    return chain(
        [&] { return s.ReadInt(e, utf8("version"), c.version, &stored_default_version); },
        [&] { return read_kept("default_session_name", c.default_session_name); },
        [&]
        {
            // Here optional covers the whole call, in contrast to load_from_child, where it covers
            // just finding the element.
            return optional(LoadEnvironmentOptionsFromXML(s, e, utf8("environment_options"),
                                                          c.environment_options));
        },
        [&]
        {
            return load_from_child(
                s, e, "languages_options",
                [&](Element child)
                { return LoadLanguagesOptionsFromXML(s, child, here(), c.languages_options); });
        },
        [&] { return optional(LoadAppOptionsFromXML(s, e, utf8("app_options"), c.app_options)); },
        [&]
        {
            return optional(
                LoadOptionsHandlingFromXML(s, e, utf8("options_handling"), c.options_handling));
        },
        [&]
        {
            return optional(
                c.shared_documents_options.load_from_xml(s, utf8("shared_documents_options"), e));
        },
        [&] { return read_list("patch_import_mru", c.patch_import_mru); },
        [&]
        {
            return optional(
                LoadOpenMergeDialogLUFromXML(s, e, utf8("open_merge_dlg_lu"), c.open_merge_dlg_lu));
        },
        [&] { return read_list("crv_mru", c.crv_mru); },
        [&] { return read_kept("file_types_last_dir", c.file_types_last_dir); },
        [&] { return read_kept("converters_last_dir", c.converters_last_dir); },
        [&] { return read_kept("guid", c.guid); },
        [&] {
            return read_list("ignore_line_changes_matching_mru",
                             c.ignore_line_changes_matching_mru);
        },
        [&]
        { return read_list("ignore_line_changes_covered_mru", c.ignore_line_changes_covered_mru); },
        [&] { return read_list("filter_lines_mru", c.filter_lines_mru); },
        [&] { return read_list("ignore_columns_mru", c.ignore_columns_mru); },
        [&]
        {
            return load_from_child(
                s, e, "layout",
                [&](Element layout)
                {
                    // Perspectives held before the load are dropped so that they do not mix with
                    // the stored ones. This happens only when the layout element exists; without
                    // it the dictionary stays as it was.
                    c.layout.per_doc_type_perspectives.Empty();
                    return chain(
                        [&]
                        {
                            return LoadDictionaryFromXML(
                                s, layout, utf8("per_doc_type_perspectives"),
                                c.layout.per_doc_type_perspectives, utf8("perspective"),
                                utf8("doc-type"), true);
                        },
                        [&] { return LoadAppLayoutWindowFromXML(s, layout, here(), c.layout); });
                });
        },
        [&]
        {
            // The same default as in saving: an absent entry stands for the two braces, not for an
            // empty text.
            return s.ReadString(e, utf8("scripts_settings"), c.scripts_settings,
                                &empty_scripts_settings());
        });
}
