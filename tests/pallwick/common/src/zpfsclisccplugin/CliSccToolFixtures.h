// Tool description documents for the command-line and output tests: one tool per document
// part, each part given as the XML the description reads, with a site over the in-memory
// test file system and a family loaded from a resources folder the test owns.
#pragma once

#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccRegExParser.h"
#include "tests/pallwick/common/src/zpfsclisccplugin/CliSccDescriptionFixtures.h"
#include "tests/support/TempFile.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace vindle_test
{
// The text as an XML attribute value.
inline std::string xml_escaped(const std::string& text)
{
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
        case '\t':
            out += "&#9;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// One flag construction with its fallbacks (each a whole "item" element).
inline std::string flag_construction(const std::string& element, const std::string& command_format,
                                     int presence, const std::string& tested,
                                     const std::vector<std::string>& fallbacks = {})
{
    std::string out = "<" + element + " url_format=\"\" command_format=\"" +
                      xml_escaped(command_format) + "\" presence=\"" + std::to_string(presence) +
                      "\" presence_tested_on=\"" + xml_escaped(tested) + "\">";
    if (!fallbacks.empty())
    {
        out += "<fallback_on>";
        for (const std::string& fallback : fallbacks)
            out += fallback;
        out += "</fallback_on>";
    }
    return out + "</" + element + ">";
}

// A keyed flag of the "flags" list.
inline std::string keyed_flag(const std::string& key, const std::string& command_format,
                              int presence, const std::string& tested,
                              const std::vector<std::string>& fallbacks = {})
{
    return "<item key=\"" + key + "\">" +
           flag_construction("value", command_format, presence, tested, fallbacks) + "</item>";
}

// A fallback of a flag.
inline std::string fallback(const std::string& command_format, int presence,
                            const std::string& tested,
                            const std::vector<std::string>& fallbacks = {})
{
    return flag_construction("item", command_format, presence, tested, fallbacks);
}

// An operation with its commands (each a list of overrides of command_element).
inline std::string operation(const std::string& key, const std::vector<Attributes>& commands,
                             bool sequence = false, const std::string& action_fields = "1",
                             const std::string& command_inner = "")
{
    std::string out = "<item key=\"" + key + "\"><value sequence=\"" +
                      std::string(sequence ? "yes" : "no") + "\" available_action_fields=\"" +
                      action_fields + "\"><commands>";
    for (const Attributes& command : commands)
    {
        Attributes escaped;
        for (const auto& [name, value] : command)
            escaped.emplace_back(name, value == removed ? value : xml_escaped(value));
        out += command_element("item", escaped, command_inner);
    }
    return out + "</commands></value></item>";
}

// A path construction for a scheme: its command path, URL part and defaults.
inline std::string path_construction(const std::string& scheme, const Attributes& command_path = {},
                                     const Attributes& construction = {},
                                     const Attributes& defaults = {},
                                     const std::string& defaults_uri = "")
{
    Attributes escaped;
    for (const auto& [name, value] : command_path)
        escaped.emplace_back(name, xml_escaped(value));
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
           "/><url use_database=\"yes\" use_database_type=\"yes\" db_without_lead_path_sep=\"no\" "
           "protected_path_steps=\"2\"/><defaults" +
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

// One tool's behaviour.
struct ToolBehaviour
{
    std::string tool_id = "svn";
    std::string common = "$(apppath) $(specific)";
    std::string flags;
    bool reset_environment = false;
    std::vector<std::string> environment;
    std::string operations;
    std::string paths;

    std::string xml() const
    {
        std::string out = "<item key=\"" + tool_id + "\"><value command_common=\"" +
                          xml_escaped(common) + "\"><flags>" + flags +
                          "</flags><environment reset=\"" + (reset_environment ? "yes" : "no") +
                          "\">";
        if (!environment.empty())
        {
            out += "<patched_variables>";
            for (const std::string& entry : environment)
                out += "<item>" + xml_escaped(entry) + "</item>";
            out += "</patched_variables>";
        }
        return out + "</environment><pre_command validity_for=\"always\">" +
               command_element("command") + "</pre_command><commands>" + operations +
               "</commands><path_constructions>" + paths + "</path_constructions></value></item>";
    }
};

// A family loaded from one description file in a resources folder of its own.
struct LoadedFamily
{
    TempDir resources;
    FakeApp app;
    std::unique_ptr<ZPFSCliSccRegExParser> parser;

    explicit LoadedFamily(const std::string& document_text)
    {
        std::filesystem::create_directories(resources.file("scc"));
        std::ofstream(resources.file("scc/tools.xml")) << document_text;
        app.resources = resources.path;
        parser = std::make_unique<ZPFSCliSccRegExParser>();
    }
};
} // namespace vindle_test
