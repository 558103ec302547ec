// Tool description documents for the tests, built from attribute lists that a case may
// change or strip, and an application whose resources folder and log the test controls.
#pragma once

#include "pallwick/common/src/services/ZPApp.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"

#include <string>
#include <utility>
#include <vector>

namespace vindle_test
{
using Attributes = std::vector<std::pair<std::string, std::string>>;
// The value of an override that removes the attribute.
inline const std::string removed = "\x01";

// The attributes with each override applied: a new value, or removal with `removed`.
inline std::string attributes(Attributes base, const Attributes& overrides = {})
{
    // Overrides apply in order to the list as it stands, so of two for the same name the later
    // wins. path_item counts on this when it puts the caller's URL attributes behind its own.
    for (const auto& [key, value] : overrides)
    {
        bool found = false;
        for (auto it = base.begin(); it != base.end(); ++it)
            if (it->first == key)
            {
                found = true;
                if (value == removed)
                    base.erase(it);
                else
                    it->second = value;
                // Leaving at once is required: after the erase `it` is invalid and must not be
                // advanced. It also means that one override changes the first attribute of that
                // name and no other.
                break;
            }
        // An unknown name becomes a new attribute at the end. Removing one that is not there does
        // nothing, so the marker itself does not reach the document as a new attribute.
        if (!found && value != removed)
            base.emplace_back(key, value);
    }
    std::string out;
    // Values are written as they are, so a caller with quotes, "<" or "&" in a value must pass it
    // through xml_escaped first. The blank in front lets the text follow an element name directly.
    // An empty value still gives name="", which is not the same document as one with the attribute
    // removed.
    for (const auto& [key, value] : base)
        out += " " + key + "=\"" + value + "\"";
    return out;
}

// A command element `name` whose attributes are all given, with `inner` as its content.
inline std::string command_element(const std::string& name, const Attributes& overrides = {},
                                   const std::string& inner = "")
{
    // The defaults describe one complete command, so a case names just what differs. An override
    // must spell the name exactly as here, "identation_char" included; any other spelling adds a
    // second attribute and leaves the default in force.
    const Attributes base = {{"construction", "$(apppath) ls $(path)"},
                             {"use_stdout", "yes"},
                             {"use_stdin", "no"},
                             {"need_temp_dir", ""},
                             {"temp_file_name", ""},
                             {"use_return_code", "yes"},
                             {"success_return_code", "0"},
                             {"accepted_lines", ".*"},
                             {"specific_lines", ""},
                             {"specific_lines_are_folders", "yes"},
                             {"folder_change_lines", ""},
                             {"folder_change_rooted", "no"},
                             {"folder_change_database_rooted", "no"},
                             {"ignore_before_folder_change", "no"},
                             {"folder_each_line", "no"},
                             {"folder_side_effect", "no"},
                             {"folders_by_indentation", "no"},
                             {"identation_char", "9"},
                             {"min_indentation_level", "0"},
                             {"decode_names", "1"},
                             {"field_order_name", "1"},
                             {"field_order_date", "-1"},
                             {"field_order_size", "-1"},
                             {"date_format", ""},
                             {"is_dir_matches", ""},
                             {"is_dir_success", "no"},
                             {"is_dir_matches_folder", "yes"}};
    // `inner` goes in as raw XML and must be well-formed by itself. `name` makes both tags, which
    // lets the same defaults serve as "item" in a command list and as "command" in a
    // "pre_command".
    return "<" + name + attributes(base, overrides) + ">" + inner + "</" + name + ">";
}

// A "commands" item: one operation running one command.
inline std::string operation_item(const std::string& key, const Attributes& command = {},
                                  const Attributes& operation = {},
                                  const std::string& command_inner = "")
{
    // The two override lists go to different elements: `operation` changes the "value" element,
    // `command` the single "item" inside "commands". Neither is escaped here.
    return "<item key=\"" + key + "\"><value" +
           attributes({{"sequence", "no"}, {"available_action_fields", "1"}}, operation) +
           "><commands>" + command_element("item", command, command_inner) +
           "</commands></value></item>";
}

// The text as an XML attribute value.
inline std::string xml_escaped(const std::string& text)
{
    // One pass over the characters keeps the "&" of an inserted entity from being escaped again:
    // a<b&c becomes a&lt;b&amp;c.
    std::string out;
    for (const char c : text)
    {
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        // An XML parser turns a literal tab in an attribute value into a blank; the character
        // reference keeps it a tab.
        case '\t':
            out += "&#9;";
            break;
        // Bytes above 127 pass unchanged, so UTF-8 text stays valid under the encoding that
        // document() declares. The `removed` marker passes unchanged too, which path_construction
        // needs.
        default:
            out += c;
        }
    }
    return out;
}

// A path construction for a scheme: its command path, URL part and defaults.
inline std::string path_construction(const std::string& scheme, const Attributes& command_path = {},
                                     const Attributes& construction = {},
                                     const Attributes& defaults = {},
                                     const std::string& defaults_uri = "",
                                     const Attributes& url = {})
{
    // The command path is the one group escaped here; the other groups must arrive ready for XML.
    // A `removed` value survives the escaping and still strips its attribute.
    Attributes escaped;
    for (const auto& [name, value] : command_path)
        escaped.emplace_back(name, xml_escaped(value));
    // `scheme` is both the key of the item and the scheme of the default URI. `defaults_uri` is
    // raw attribute text placed right behind that scheme, so it has to start with a blank.
    return "<item key=\"" + scheme + "\"><value" +
           attributes({{"available_fields", "16385"},
                       {"available_scc_actions", "3"},
                       {"fs_capabilities", "7"}},
                      construction) +
           "><command_path" +
           attributes({{"build_as_url", "no"},
                       {"use_user_info", "no"},
                       {"scheme", ""},
                       {"encrypted_scheme", ""},
                       {"path_format", ""}},
                      escaped) +
           "/><url" +
           attributes({{"use_database", "yes"},
                       {"use_database_type", "yes"},
                       {"db_without_lead_path_sep", "no"},
                       {"protected_path_steps", "2"}},
                      url) +
           "/><defaults" +
           attributes({{"tool_id", "svn"},
                       {"max_connections", "3"},
                       {"try_recursive", "yes"},
                       {"encrypt", "no"},
                       {"compress", "no"},
                       {"database", ""},
                       {"revision", "HEAD"},
                       {"label", ""},
                       {"branch", ""},
                       {"version_date", "FFFFFFFFFFFFFFFF"}},
                      defaults) +
           "><uri scheme=\"" + scheme + "\"" + defaults_uri + "/></defaults></value></item>";
}

// A "path_constructions" item whose command path is the URL of `command_scheme`.
inline std::string path_item(const std::string& scheme, const std::string& command_scheme,
                             const Attributes& url = {}, const Attributes& defaults = {},
                             const Attributes& construction = {})
{
    // These presets are themselves overrides for path_construction. The caller's entries follow
    // them and therefore win: {"use_database", "yes"} ends as "yes" although "no" comes first.
    Attributes url_part = {
        {"use_database", "no"}, {"use_database_type", "no"}, {"db_without_lead_path_sep", "yes"}};
    url_part.insert(url_part.end(), url.begin(), url.end());
    // The parameters of path_construction come in another order than the ones of this function,
    // and they share one type, so a swapped pair would still compile. With `command_scheme` "svn"
    // the encrypted scheme is "svn+ssh".
    return path_construction(scheme,
                             {{"build_as_url", "yes"},
                              {"scheme", command_scheme},
                              {"encrypted_scheme", command_scheme + "+ssh"},
                              {"path_format", "$(path)"}},
                             construction, defaults, "", url_part);
}

// A "behaviours" item.
inline std::string behaviour_item(const std::string& tool_id, const std::string& commands,
                                  const std::string& paths, const std::string& common = "svn")
{
    // The flag "rev", the environment and the pre-command are the same for every tool built here;
    // the id, the common command, the operations and the paths vary. `commands` and `paths` are
    // raw lists of items.
    return "<item key=\"" + tool_id + "\"><value command_common=\"" + common +
           "\"><flags><item key=\"rev\"><value url_format=\"r=$(revision)\" "
           "command_format=\"-r $(revision)\" presence=\"1\" presence_tested_on=\"revision\">"
           "<fallback_on><item url_format=\"\" command_format=\"-r HEAD\" presence=\"0\" "
           "presence_tested_on=\"\"/></fallback_on></value></item></flags>"
           "<environment reset=\"no\"><patched_variables><item>LC_ALL=C</item>"
           "</patched_variables></environment><pre_command validity_for=\"always\">" +
           command_element("command") + "</pre_command><commands>" + commands +
           "</commands><path_constructions>" + paths + "</path_constructions></value></item>";
}

// An item of "schemes" that ties a scheme to a tool. The same scheme may be listed again for
// another tool. `extra` is raw attribute text and needs a leading blank.
inline std::string scheme_item(const std::string& scheme, const std::string& label,
                               const std::string& tool_id, const std::string& extra = "")
{
    return "<item scheme=\"" + scheme + "\" label=\"" + label + "\" tool_id=\"" + tool_id + "\"" +
           extra + "/>";
}

// An item of "tools". The priority is text, so a case can write whatever it wants into the
// attribute. The detection script is the same for every tool id.
inline std::string tool_item(const std::string& tool_id, const std::string& label,
                             const std::string& priority)
{
    return "<item tool_id=\"" + tool_id + "\" label=\"" + label + "\" priority=\"" + priority +
           "\" auto_detection_script=\"return 'svn';\"/>";
}

// A whole document; no "behaviours" element when `behaviours` is empty.
inline std::string document(const std::string& schemes, const std::string& tools,
                            const std::string& behaviours)
{
    // The parts are inserted as they are. Empty schemes or tools still leave their empty elements
    // behind, unlike empty behaviours.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<scc><description><schemes>" + schemes +
           "</schemes><tools>" + tools + "</tools></description>" +
           (behaviours.empty() ? "" : "<behaviours>" + behaviours + "</behaviours>") + "</scc>\n";
}

// One tool "svn" with the scheme "svn", one operation and one path construction, each of
// the three parts changed by the overrides.
inline std::string svn_document(const Attributes& command = {}, const Attributes& operation = {},
                                const Attributes& url = {}, const Attributes& defaults = {},
                                const std::string& command_inner = "",
                                const std::string& priority = "5")
{
    // The scheme's tool id, the tool item and the key of the behaviour must all be "svn", since
    // the id is what links the three lists.
    return document(
        scheme_item("svn", "Subversion", "svn"), tool_item("svn", "Subversion", priority),
        behaviour_item("svn", operation_item("list-dir", command, operation, command_inner),
                       path_item("svn", "svn", url, defaults)));
}

// The application as the description loader sees it.
struct FakeApp : ZPApp
{
    // Returned by get_resources_dir at the time of the call, so it may be set after construction
    // but must be set before a description is loaded.
    std::string resources;
    std::vector<ZubDescriptiveError> logged;
    // Runs parallel to `logged`: shown[i] is the flag that came with logged[i].
    std::vector<bool> shown;

    // The object makes itself the application for the plug-ins, so it has to outlive whatever asks
    // for the resources folder or logs.
    FakeApp() { IZPDCFileSystemPlugin::set_application(nullptr, this); }
    // Sets no application at all; one that was registered earlier is not put back.
    ~FakeApp() override { IZPDCFileSystemPlugin::set_application(nullptr, nullptr); }
    // The registration holds the address of this object, and the destructor of a copy would
    // withdraw it while the original is still in use.
    FakeApp(const FakeApp&) = delete;
    FakeApp& operator=(const FakeApp&) = delete;

    void log_message(const ZubDescriptiveError& error, bool show, const wxString&) override
    {
        logged.push_back(error);
        shown.push_back(show);
    }
    wxString get_resources_dir() const override { return wxString::FromUTF8(resources); }
};
} // namespace vindle_test
