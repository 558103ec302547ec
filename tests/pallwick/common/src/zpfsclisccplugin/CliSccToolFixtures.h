// Tool description documents for the command-line and output tests: one tool per document
// part, each part given as the XML the description reads, with a site over the in-memory
// test file system and a family loaded from a resources folder the test owns.
#pragma once

#include "pallwick/common/src/vfs/ZPFSCache.h"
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

// Parses one standard output of a listing of `url` on `site` into `cache`.
inline ZubError parse_listing(ZPFSCliSccRegExParser& parser, ZPFSCliSccRemoteSiteOptions& site,
                              const ZPUrlPtr& url, ZPFSCache& cache, const std::string& output)
{
    IZPFSCliScc::SActionInfo action;
    action.command_kind = 1;
    action.site_options = &site;
    action.url = url;
    action.listing_cache = &cache;
    IZPFSCliScc::ProcessHolders holders;
    ZubSmartPtr<IZPFSCliScc::ProcessHolder> holder(new IZPFSCliScc::ProcessHolder());
    holder->output_stream.write(0, output.data(), output.size());
    holders.AddTail(holder);
    return parser.parse_output(action, holders);
}
// Tools "svn" (scheme "svn": a database with its leading "/", one protected step, actions
// "checkin" with a comment and "upadate" without) and "git" (scheme "git+file": a database
// without leading "/", no protected step). `svn_capabilities` are the svn scheme's
// file-system capabilities.
inline std::string site_document(const std::string& svn_capabilities = "7")
{
    ToolBehaviour svn;
    svn.tool_id = "svn";
    svn.operations = operation("list-dir", {{}}) + operation("is-dir", {{}}) +
                     operation("get", {{}}) + operation("checkin", {{}}, false, "1") +
                     operation("upadate", {{}}, false, "0");
    svn.paths = path_construction("svn", {}, {{"fs_capabilities", svn_capabilities}}, {}, "",
                                  {{"protected_path_steps", "1"}, {"db_without_lead_path_sep", "no"}});
    ToolBehaviour git;
    git.tool_id = "git";
    git.operations = operation("list-dir", {{}});
    git.paths = path_construction("git+file", {}, {{"fs_capabilities", "3"}},
                                  {{"tool_id", "git"}, {"revision", ""}}, "",
                                  {{"protected_path_steps", "0"}, {"db_without_lead_path_sep", "yes"}});
    return document(scheme_item("svn", "Subversion", "svn") + scheme_item("git+file", "Git", "git"),
                    tool_item("svn", "Subversion", "5") + tool_item("git", "Git", "5"),
                    svn.xml() + git.xml());
}

} // namespace vindle_test
