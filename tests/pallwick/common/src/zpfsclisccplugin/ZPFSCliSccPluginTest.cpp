// The source-control plug-in: which texts it takes, local files in mapped folders, its
// open-URL entry, its configuration (saved, loaded through an apply_options job) and the
// auto-detection of tools by their scripts in a real scripting environment.
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "pallwick/common/src/services/NQCmdLineUserInterface.h"
#include "tests/pallwick/common/src/zpfsclisccplugin/CliSccSiteFixtures.h"

#include <gtest/gtest.h>

using namespace vindle_test;
using Plugin = ZPFSCliSccFileSystemPlugin;
using Options = ZPFSCliSccGlobalOptions;

namespace
{
// The key under which a mapping is stored is chosen by the caller. A null repository is allowed
// and makes a mapping that leads nowhere.
ZubSmartPtr<Options::SMapping> mapping(const std::string& local, const ZPUrlPtr& repository, bool active = true)
{
    ZubSmartPtr<Options::SMapping> made(new Options::SMapping());
    made->local_path = u8(local);
    made->repository_url = repository;
    made->active = active;
    return made;
}

// The application with a scripting environment of its own and the titles of its log.
struct ScriptingApp : FakeApp
{
    std::unique_ptr<SZubThreadScripting> scripting = std::make_unique<SZubThreadScripting>();
    // Runs parallel to the lists of the base class: titles[i] belongs to logged[i] and shown[i].
    std::vector<std::string> titles;

    // The detection scripts use built-in objects such as Error, so these are installed before any
    // script runs.
    ScriptingApp() { scripting->environment.install_builtins(); }
    // A script that throws can leave its exception pending. It is cleared while the environment
    // still exists, before the member is destroyed.
    ~ScriptingApp() override { scripting->environment.stack.clear_pending_exception(); }
    SZubJavaScriptEnvironment* get_scripting_environment() override { return &scripting->environment; }
    void log_message(const ZubDescriptiveError& error, bool show, const wxString& context) override
    {
        // The base class records the error and the show flag first; one title is then added per
        // call, which keeps the indexes equal.
        FakeApp::log_message(error, show, context);
        titles.push_back(context.utf8_string());
    }
};

// The script is escaped because it becomes an XML attribute and may contain quotes or angle
// brackets.
std::string detected_tool(const std::string& id, const std::string& script)
{
    return "<item tool_id=\"" + id + "\" label=\"" + id + "\" priority=\"5\" auto_detection_script=\"" +
           xml_escaped(script) + "\"/>";
}
} // namespace

TEST(CliSccPlugin, TakesTheDescribedSchemes)
{
    SccSites sites;
    Plugin& plugin = SccSites::plugin();
    ZubError error;
    const IZPDCVFSUrl::SFlags plain;
    // The scheme is compared without regard to case and as a whole, so "svnx" is not taken for
    // "svn". A closing slash is dropped unless the path is only "/". In the git row, everything up
    // to "type=db" is left out of the path, which leaves "/".
    const struct
    {
        const char* text;
        bool taken;
        const char* path;
    } cases[] = {
        {"SVN://h/x", true, "/x"},      {"svn://h/x/", true, "/x"}, {"svn://h/", true, "/"},
        {"git+file://h/db;type=db/", true, "/"}, {"svnx://h", false, ""}, {"svn", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases)
    {
        // A new pointer for every text, so that a URL from an earlier row can't pass for a result.
        ZPUrlPtr out;
        EXPECT_EQ(c.taken, plugin.handles_url(u8(c.text), plain, error, &out, nullptr)) << c.text;
        EXPECT_EQ(c.taken, bool(out)) << c.text;
        if (out)
        {
            // The cast to a reference throws if the URL is of another class, so this line checks
            // the type as well as the path.
            EXPECT_EQ(c.path, str(dynamic_cast<ZPFSCliSccUrl&>(*out).path_text())) << c.text;
        }
    }
    ZPUrlPtr out;
    // The same kind of text is accepted with plain flags above. Here the auto_delete flag alone
    // causes the refusal, and no URL is handed out.
    EXPECT_FALSE(plugin.handles_url(u8("svn://h/x"), IZPDCVFSUrl::SFlags(IZPDCVFSUrl::auto_delete), error, &out, nullptr));
    EXPECT_FALSE(out);
    EXPECT_EQ("cliscc", str(plugin.get_plugin_config_key()));
}

TEST(CliSccPlugin, MapsLocalFilesToTheDeepestActiveMapping)
{
    SccSites sites;
    Plugin& plugin = SccSites::plugin();
    const ZPUrlPtr a(SccSites::url("svn://h/a").pointer());
    const ZPUrlPtr b(SccSites::url("svn://h/b").pointer());
    Options options;
    // Has the same local path as mapping "2" and is stored before it. If inactive mappings were
    // not skipped, /w/sub could lead to this one.
    options.mappings.set_member(u8("0"), mapping("/w/sub", ZPUrlPtr(SccSites::url("svn://h/inactive").pointer()), false).pointer(), ZubGuid());
    options.mappings.set_member(u8("1"), mapping("/w", a).pointer(), ZubGuid());
    options.mappings.set_member(u8("2"), mapping("/w/sub", b).pointer(), ZubGuid());
    // Without a repository there is nothing to map to, so /v/f counts as unmapped even though the
    // folder matches.
    options.mappings.set_member(u8("3"), mapping("/v", ZPUrlPtr()).pointer(), ZubGuid());
    plugin.apply_options(options);

    const struct
    {
        const char* local;
        const char* mapped; // empty: not mapped
    } cases[] = {
        {"/w/sub/x/y.c", "svn://h/b/x/y.c"}, {"/w/sub", "svn://h/b"}, {"/w/other.c", "svn://h/a/other.c"},
        {"/w", "svn://h/a"}, {"/wx/f", ""}, {"/v/f", ""}, {"/elsewhere", ""},
    };
    for (const auto& c : cases)
    {
        ZPUrlPtr out;
        const bool mapped = plugin.handles_scc_mapped_operation(scc_update, CZUBFileName(u8(c.local)), out);
        EXPECT_EQ(*c.mapped != 0, mapped) << c.local;
        if (mapped)
        {
            EXPECT_EQ(c.mapped, str(out->get_long_path())) << c.local;
        }
    }
    ZPUrlPtr out;
    ASSERT_TRUE(plugin.handles_scc_mapped_operation(scc_update, CZUBFileName(u8("/w/sub")), out));
    // For the mapped folder itself, the mapping's own URL object is returned, not an equal copy.
    EXPECT_EQ(b.pointer(), out.pointer());
}

TEST(CliSccPlugin, OffersOneOpenUrlEntry)
{
    SccSites sites;
    Plugin& plugin = SccSites::plugin();
    // The label follows what the caller can accept: folders, files or both. If other items are
    // wanted as well, no entry is offered.
    const struct
    {
        bool files, folders, other;
        const char* label; // empty: no entry
    } cases[] = {
        {false, true, false, "Select directory (SCC)..."},
        {true, true, false, "Select file or directory (SCC)..."},
        {true, false, false, "Select file (SCC)..."},
        {true, true, true, ""},
    };
    for (const auto& c : cases)
    {
        // A new list for each case, because the count is compared with exactly one or none.
        CZUBList<IZPDCFileSystemPlugin::SMenuItemInfo> items;
        plugin.get_open_url_menu_item_info({c.files, c.folders, c.other}, items);
        ASSERT_EQ(*c.label ? 1 : 0, items.Count()) << c.label;
        if (items.is_empty())
            continue;
        EXPECT_EQ(c.label, items.Begin()->text.utf8_string());
        EXPECT_EQ("scc-16", items.Begin()->icon_name.utf8_string());
        EXPECT_EQ(0, items.Begin()->kind);
    }
}

TEST(CliSccPlugin, ConfigurationIsSavedAndLoadedThroughAnApplyOptionsJob)
{
    SccSites sites;
    Plugin& plugin = SccSites::plugin();
    StoppingUserInterface ui;
    // Equal options queue nothing.
    ZPConfig configuration;
    // Saving into an empty configuration creates the entry, which is then read back and compared
    // by value with the options in use.
    plugin.save_configuration(configuration);
    Options::Ptr saved = Options::get(configuration);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(*saved == *plugin.options_copy());
    plugin.load_configuration(configuration, &ui);
    EXPECT_TRUE(SccSites::jobs().empty());

    // Different ones are handed to the working thread, and waited for.
    saved->get_tool(u8("git"))->app_path = u8("/usr/bin/git");
    // The changed copy differs from the options in use by one path only, and that is enough to
    // queue a job.
    plugin.load_configuration(configuration, &ui);
    ASSERT_EQ(1u, SccSites::jobs().size());
    EXPECT_EQ(Plugin::job_apply_options, SccSites::jobs()[0]->command_kind);
    // The job holds the very object from the configuration, so a later change to saved would also
    // reach the waiting job.
    EXPECT_EQ(saved.pointer(), SccSites::jobs()[0]->options.pointer());
    // The queued job is discarded without being applied, so the options are still the old ones
    // when the next load begins.
    SccSites::plugin().clear_pending_jobs();
    Plugin::set_keep_jobs_pending(false);
    // With no working thread they apply at once, and none is started.
    NQCmdLineUserInterface cli;
    plugin.load_configuration(configuration, &cli);
    EXPECT_TRUE(*plugin.options_copy() == *saved);
    // The git tool, which was just given a program path, is the one active tool after the options
    // are applied.
    EXPECT_EQ(1, plugin.active_tools().Count());
    EXPECT_FALSE(plugin.has_working_thread());

    // Another class under "cliscc": nothing is saved or loaded.
    ZPConfig other;
    // The entry has the expected key but holds a tool instead of the options, so its class has to
    // be checked before it is used.
    other.set_member(u8("cliscc"), new Options::STool(), ZubGuid());
    plugin.save_configuration(other);
    plugin.load_configuration(other, &cli);
    EXPECT_TRUE(*plugin.options_copy() == *saved);
}

TEST(CliSccPlugin, AutoDetectionRunsEachToolsScript)
{
    ToolBehaviour svn;
    svn.paths = path_construction("svn");
    // Four tools in a fixed order: a script that can't be parsed, one that throws, one that sets
    // values and one without work to do. The failing ones come first, to show that the later tools
    // are still examined.
    SccSites sites(document(scheme_item("svn", "Subversion", "svn"),
                            detected_tool("broken", "plugin_settings.app_path = ;") +
                                detected_tool("throwing", "throw new Error('no tool here');") +
                                detected_tool("found", "plugin_settings.app_path = '/opt/found/bin/found'; "
                                                       "plugin_settings.active = plugin_settings.tool_id != 'found';") +
                                detected_tool("plain", ""),
                            svn.xml()));
    ScriptingApp app;
    // The new application needs the resources of the one made by the sites fixture, since it
    // stands in for it during detection.
    app.resources = sites.app.resources;
    StoppingUserInterface ui;
    ZPConfig configuration;
    // The result is true even though two scripts fail; their errors go to the log and don't end
    // the detection.
    EXPECT_TRUE(SccSites::plugin().run_auto_detection(configuration, &ui));
    Options::Ptr options = Options::get(configuration);
    ASSERT_TRUE(options);
    ASSERT_TRUE(options->get_tool(u8("found")));
    EXPECT_EQ("/opt/found/bin/found", str(options->get_tool(u8("found"))->app_path));
    // The script sets active to tool_id != 'found', which is false for this tool. So the script
    // could read its tool's id as well as write its settings.
    EXPECT_FALSE(options->get_tool(u8("found"))->active);
    ASSERT_TRUE(options->get_tool(u8("plain")));
    EXPECT_TRUE(options->get_tool(u8("plain"))->app_path.is_empty());
    EXPECT_TRUE(options->get_tool(u8("broken"))->app_path.is_empty());
    // One entry for each failing script, in the order of the tools: index 0 is the syntax error,
    // index 1 the thrown one.
    ASSERT_EQ(2u, app.logged.size());
    for (std::size_t i = 0; i < app.logged.size(); ++i)
    {
        EXPECT_LE(1000, app.logged[i].code());
        // The errors are logged without being shown to the user.
        EXPECT_FALSE(app.shown[i]);
        EXPECT_EQ("CLISCC Plugin Auto-detection", app.titles[i]);
    }
    // The text thrown by the script has to reach the full error text, or the log wouldn't tell why
    // the detection failed.
    EXPECT_NE(std::string::npos, str(app.logged[1].get_full_text()).find("no tool here"))
        << str(app.logged[1].get_full_text());

    // Another class under "cliscc": nothing detected, still true.
    ZPConfig other;
    other.set_member(u8("cliscc"), new Options::STool(), ZubGuid());
    EXPECT_TRUE(SccSites::plugin().run_auto_detection(other, &ui));
    // The count is still two, so no script ran into an error this time and the foreign entry was
    // not reported either.
    EXPECT_EQ(2u, app.logged.size());
}
