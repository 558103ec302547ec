// XML of the environment commands, the favourite languages and the application options.
#include "pallwick/vindle/src/config/SZPVindleAppOptions.h"

#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/vindle/src/config/ZPXmlMembers.h"

namespace
{
using Element = XmlSerializer::Element;
using ZPXmlItem::chain;
using ZPXmlItem::optional;
using ZPXmlItem::required;
using ZPXmlItem::utf8;

// Named constants because the readers and writers take a default by address. The save and the load
// of an attribute must name the same one: a value left out as equal to its default comes back as
// the default the load passes.
const bool yes = true;
const bool no = false;
const std::int32_t zero = 0;
const std::int32_t default_icon_size = 24;
const ZubDescStr empty_text;

// A member stored only when its attribute is present and numeric.
int read_kept_int(XmlSerializer& s, Element e, const char* name, std::int32_t& member)
{
    // Starts from the current value and passes no default, so a missing attribute shows up as
    // absent_code instead of being filled in.
    std::int32_t value = member;
    const int code = s.ReadInt(e, utf8(name), value);
    // Tested before the range check, so an absent attribute never reaches the assignment, whatever
    // number absent_code has.
    if (code == ZPXmlItem::absent_code)
        return optional(code);
    // Codes from 1000 up are failures. With a member of 2 and an unreadable attribute, 2 stays and
    // the failure code goes back to the caller.
    if (code < 1000)
        member = value;
    return code;
}

// The commands but the terminal's are omitted in storage mode when empty.
constexpr auto environment_members = [](auto& io, auto& o)
{
    // One list serves both directions: io is the writer in a save and the reader in a load, so the
    // attribute names and defaults cannot drift apart. A new command needs one entry here.
    return chain([&] { return io.text("gui_terminal_command", o.gui_terminal_command); },
                 [&] { return io.text("xsltproc_command", o.xsltproc_command, empty_text); },
                 [&] { return io.text("htmlbrowser_command", o.htmlbrowser_command, empty_text); },
                 [&]
                 { return io.text("localbrowser_command", o.localbrowser_command, empty_text); });
};
} // namespace

// By shell rules the double quotes keep the expansion of $0 a single word, so a command such as ls
// -l reaches sh -c whole. Without them sh would take ls as the script and -l as a separate
// argument.
SZPEnvironmentOptions::SZPEnvironmentOptions() : gui_terminal_command(utf8("xterm -e sh -c \"$0\""))
{
}

// Fills only an empty list, so a second call changes nothing and a list with a single language
// stays as it is, without the missing defaults being added.
void SZPVindleLanguagesOptions::complete_with_defaults()
{
    if (!favourite_languages.is_empty())
        return;
    // AddTail keeps the order written here, so the list starts with "C / C++" and ends with "XML".
    for (const char* label : {"C / C++", "Java", "Text", "XML"})
        favourite_languages.AddTail(ZubDescStr(label, ZUB_STR_END, ZubEnc::us_ascii));
}

int SaveEnvironmentOptionsToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                const SZPEnvironmentOptions& o, int mode)
{
    return ZPXmlMembers::save(s, parent, name, o, mode, environment_members);
}

int LoadEnvironmentOptionsFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                  SZPEnvironmentOptions& o)
{
    return ZPXmlMembers::load(s, parent, name, o, environment_members);
}

// An empty list is written as it is, but the load turns it into the four default languages, so
// empty does not survive a round trip.
int SaveLanguagesOptionsToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                              const SZPVindleLanguagesOptions& o, int mode)
{
    return ZPXmlItem::save_record(s, parent, name,
                                  [&](Element e)
                                  {
                                      // The element name and the "item" name of its entries must
                                      // match those in LoadLanguagesOptionsFromXML.
                                      return SaveToXMLObject(s, e, utf8("favourite_languages"),
                                                             o.favourite_languages, mode,
                                                             utf8("item"));
                                  });
}

int LoadLanguagesOptionsFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                SZPVindleLanguagesOptions& o)
{
    return ZPXmlItem::load_record(s, parent, name,
                                  [&](Element e)
                                  {
                                      const int code =
                                          LoadFromXMLObject(s, e, utf8("favourite_languages"),
                                                            o.favourite_languages, utf8("item"));
                                      // A failure leaves before the defaults are added, so a list
                                      // that could not be read is not passed off as the standard
                                      // one.
                                      if (code >= 1000)
                                          return code;
                                      o.complete_with_defaults();
                                      // Every code below 1000 ends as 0, so the caller sees either
                                      // a failure or plain success.
                                      return 0;
                                  });
}

// Writes the application options in a fixed order. The last argument of the write helpers is the
// member's default, and a null pointer means it has none; each choice has to agree with how
// LoadAppOptionsFromXML treats a missing attribute.
int SaveAppOptionsToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                        const SZPVindleAppOptions& o, int mode)
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            auto write_bool = [&](const char* key, bool value, const bool* def)
            { return s.WriteBool(e, utf8(key), value, mode, def); };
            auto write_int = [&](const char* key, std::int32_t value, const std::int32_t* def)
            { return s.WriteInt(e, utf8(key), value, mode, def); };
            // Each write is wrapped in a lambda so that chain decides when it runs; plain calls as
            // arguments would all be carried out before chain was entered.
            return chain(
                [&] { return write_bool("maximize_at_startup", o.maximize_at_startup, nullptr); },
                [&]
                { return s.WriteString(e, utf8("ui_language"), o.ui_language, mode, &empty_text); },
                [&] { return write_int("icon_size", o.icon_size, &default_icon_size); },
                [&] { return write_int("comparison_threads", o.comparison_threads, &zero); },
                [&] { return s.WriteString(e, utf8("default_view_id"), o.default_view_id, mode); },
                [&] { return write_bool("default_view_as_diff", o.default_view_as_diff, nullptr); },
                [&] {
                    // The default is true here, so false is the value that has to be stored to
                    // survive a load.
                    return write_bool("start_comparisons_as_merge", o.start_comparisons_as_merge,
                                      &yes);
                },
                [&] {
                    return SaveSoftwareUpdateCheckingToXML(s, e, utf8("software_update"),
                                                           o.software_update, mode);
                },
                [&] { return write_int("open_diff_on_drag", o.open_diff_on_drag, nullptr); },
                [&] {
                    // No default, as with open_diff_on_drag and open_limit: the load keeps the
                    // member's current value when the attribute is missing, so there is no fixed
                    // value that an omission could stand for.
                    return write_int("continue_above_open_limit", o.continue_above_open_limit,
                                     nullptr);
                },
                [&] { return write_int("open_limit", o.open_limit, nullptr); },
                [&] { return write_bool("show_tip", o.show_tip, &yes); },
                [&] {
                    return write_bool("dont_show_open_box_presentation",
                                      o.dont_show_open_box_presentation, &no);
                },
                [&] {
                    return write_bool("dont_show_open_box_wizard", o.dont_show_open_box_wizard,
                                      &no);
                },
                [&] { return write_int("last_tip", o.last_tip, &zero); },
                [&] {
                    return SaveToXMLObject(s, e, utf8("shortcuts"), o.shortcuts, mode,
                                           utf8("item"));
                },
                [&] { return write_bool("show_logs", o.show_logs, &no); },
                [&] {
                    // Written without a default although the load falls back to 0 when the
                    // attribute is missing.
                    return write_int("default_workspace_content", o.default_workspace_content,
                                     nullptr);
                },
                [&]
                { return write_bool("auto_run_folders_actions", o.auto_run_folders_actions, &no); },
                [&]
                {
                    return write_bool("auto_close_log_progress_if_no_error_warning",
                                      o.auto_close_log_progress_if_no_error_warning, &no);
                },
                [&]
                { return write_bool("enable_shell_extensions", o.enable_shell_extensions, &yes); },
                [&]
                {
                    return SaveToXMLObject(s, e, utf8("enabled_shell_extensions"),
                                           o.enabled_shell_extensions, mode, utf8("item"));
                },
                [&]
                { return write_bool("want_home_dir_corvalen", o.want_home_dir_corvalen, &yes); });
        });
}

// Most members are read straight into the caller's object, so a failure in a later step does not
// undo the ones already read. A caller that needs all or nothing must load into a copy.
int LoadAppOptionsFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                          SZPVindleAppOptions& o)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            // With a default given, a missing attribute sets the member to that default instead of
            // keeping its old value. Members that should keep it go through optional or
            // read_kept_int.
            auto read_bool = [&](const char* key, bool& value, const bool& def)
            { return s.ReadBool(e, utf8(key), value, &def); };
            auto read_int = [&](const char* key, std::int32_t& value, const std::int32_t& def)
            { return s.ReadInt(e, utf8(key), value, &def); };
            return chain(
                [&] {
                    // The one member read through required; the save passes no default for it.
                    return required(
                        s.ReadBool(e, utf8("maximize_at_startup"), o.maximize_at_startup));
                },
                [&] { return s.ReadString(e, utf8("ui_language"), o.ui_language, &empty_text); },
                [&] { return read_int("icon_size", o.icon_size, default_icon_size); },
                [&] { return read_int("comparison_threads", o.comparison_threads, zero); },
                [&]
                { return optional(s.ReadString(e, utf8("default_view_id"), o.default_view_id)); },
                [&] {
                    // Read without a default, so absence is left to optional and not replaced by
                    // true or false.
                    return optional(
                        s.ReadBool(e, utf8("default_view_as_diff"), o.default_view_as_diff));
                },
                [&] {
                    // A missing attribute turns this on, even if the member was false before the
                    // load.
                    return read_bool("start_comparisons_as_merge", o.start_comparisons_as_merge,
                                     yes);
                },
                [&]
                {
                    // Through a copy: a failure inside leaves the update settings as they were.
                    SNQSoftwareUpdateChecking checking = o.software_update;
                    const int code =
                        LoadSoftwareUpdateCheckingFromXML(s, e, utf8("software_update"), checking);
                    // The copy is taken over only for codes below 1000, while the original code
                    // still goes to optional afterwards.
                    if (code < 1000)
                        o.software_update = checking;
                    return optional(code);
                },
                [&] { return read_kept_int(s, e, "open_diff_on_drag", o.open_diff_on_drag); },
                [&] {
                    // Absence and failure both keep the current limit behaviour; only a successful
                    // read replaces it.
                    return read_kept_int(s, e, "continue_above_open_limit",
                                         o.continue_above_open_limit);
                },
                [&] { return optional(s.ReadInt(e, utf8("open_limit"), o.open_limit)); },
                [&] { return read_bool("show_tip", o.show_tip, yes); },
                [&] {
                    return read_bool("dont_show_open_box_presentation",
                                     o.dont_show_open_box_presentation, no);
                },
                [&]
                { return read_bool("dont_show_open_box_wizard", o.dont_show_open_box_wizard, no); },
                [&] { return read_int("last_tip", o.last_tip, zero); },
                [&]
                { return LoadFromXMLObject(s, e, utf8("shortcuts"), o.shortcuts, utf8("item")); },
                [&] { return read_bool("show_logs", o.show_logs, no); },
                [&]
                {
                    // A local takes the value so that a failed read cannot touch the member.
                    // Unlike read_kept_int, absence does not keep the old value: with a member of
                    // 2, a missing attribute gives 0, while a code of 1000 or more leaves 2.
                    std::int32_t content = 0;
                    const int code =
                        s.ReadInt(e, utf8("default_workspace_content"), content, &zero);
                    if (code < 1000)
                        o.default_workspace_content = content;
                    return code;
                },
                [&]
                { return read_bool("auto_run_folders_actions", o.auto_run_folders_actions, no); },
                [&]
                {
                    return read_bool("auto_close_log_progress_if_no_error_warning",
                                     o.auto_close_log_progress_if_no_error_warning, no);
                },
                [&]
                { return read_bool("enable_shell_extensions", o.enable_shell_extensions, yes); },
                [&]
                {
                    // The code goes to chain as it is, without optional, the same as for the
                    // shortcuts.
                    return LoadFromXMLObject(s, e, utf8("enabled_shell_extensions"),
                                             o.enabled_shell_extensions, utf8("item"));
                },
                [&] { return read_bool("want_home_dir_corvalen", o.want_home_dir_corvalen, yes); });
        });
}

// The interface takes the name before the parent and the free function the parent before the name,
// so the two are swapped here.
int SZPVindleAppOptions::save_to_xml(XmlSerializer& s, const ZubDescStr& name, Element parent,
                                     int mode) const
{
    return SaveAppOptionsToXML(s, parent, name, *this, mode);
}

int SZPVindleAppOptions::load_from_xml(XmlSerializer& s, const ZubDescStr& name, Element parent)
{
    const int code = LoadAppOptionsFromXML(s, parent, name, *this);
    // Reduces the result to failure or 0: 1000 is returned unchanged, 999 becomes 0.
    return code >= 1000 ? code : 0;
}
