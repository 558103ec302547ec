// The settings folder, the configuration file's generations, saving with its hooks, applying
// an edited configuration, and the user-interface language. Every case has its own HOME,
// XDG_CONFIG_HOME and resources folder in a fresh temporary folder.
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/app/ZPVindleInertProgressView.h"
#include "pallwick/vindle/src/app/ZPVindlePlaceholderPlugin.h"
#include "pallwick/vindle/src/app/ZPVindleUtilities.h"
#include "tests/pallwick/vindle/src/app/AppTestShell.h"
#include "tests/support/DocumentTypeDefinition.h"
#include "Zub/zublib/text/ZubMimeSignatureExtensionRecognizer.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"
#include "pallwick/vindle/src/config/SZPVindleFileTypesOptions.h"
#include "pallwick/vindle/src/config/ZPConfigurationObjectFile.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using vindle_test::run_command;
using vindle_test::shell_quoted;

namespace
{
using Shell = vindle_test::AppTestShell;

std::string utf8_of(const ZubDescStr& text)
{
    return std::string(text.to_wx().utf8_str());
}

ZubDescStr text(const std::string& s)
{
    return ZubDescStr(wxString::FromUTF8(s));
}

void write_file(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string mode_of(const std::string& path)
{
    return run_command("stat -c %a " + shell_quoted(path)).substr(0, 3);
}

bool xml_well_formed(const std::string& path)
{
    int status = -1;
    run_command("xmllint --noout " + shell_quoted(path) + " 2>&1", &status);
    return status == 0;
}

class SettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(tmp.path.empty());
        home = tmp.file("home");
        res = tmp.file("res");
        fs::create_directories(home);
        fs::create_directories(res);
        if (const char* h = std::getenv("HOME"))
            saved_home = h;
        setenv("HOME", home.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        fnSetResourcesDirOverride(wxString::FromUTF8(res));
        make_core(true);
    }
    void TearDown() override
    {
        app.reset();
        IZPDCFileSystemPlugin::uninstall_all();
        ZPVindleApp::hooks() = ZPVindleApp::SHooks();
        ZPVindleApp::plugin_factories() = ZPVindleApp::SPluginFactories();
        ZPVindleApp::clear_ui_languages();
        fnSetResourcesDirOverride(wxString());
        setenv("HOME", saved_home.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        setenv("LC_ALL", "C.UTF-8", 1);
    }
    // An empty temporary tree again, with HOME and the resources folder, XDG_CONFIG_HOME unset.
    void fresh()
    {
        for (const auto& entry : fs::directory_iterator(tmp.path))
            fs::remove_all(entry.path());
        fs::create_directories(home);
        fs::create_directories(res);
        unsetenv("XDG_CONFIG_HOME");
    }
    // A core of the console shell (`headless`) or one whose run goes on with windows.
    void make_core(bool headless)
    {
        app.reset();
        IZPDCFileSystemPlugin::uninstall_all();
        app = std::make_unique<ZPVindleApp>(shell, headless,
                                            std::make_unique<ZPVindleInertProgressView>());
        app->command_line_only = headless;
        app->output_format = headless ? 9 : 0;
    }
    // Every item below the temporary folder with its kind, sorted.
    std::string listing() const
    {
        std::set<std::string> items;
        for (const auto& entry : fs::recursive_directory_iterator(tmp.path))
            items.insert(entry.path().string() + (entry.is_directory() ? "/" : ""));
        std::string out;
        for (const auto& item : items)
            out += item + "\n";
        return out;
    }
    std::string settings() { return utf8_of(app->get_settings_folder()); }
    // A configuration file whose "ui_language" tells which one was read.
    void write_config(const std::string& path, const std::string& marker)
    {
        ZPClientConfiguration c;
        c.app_options.ui_language = text(marker);
        ASSERT_EQ(c.save(text(path)).code(), 0);
    }
    std::string language_read() { return utf8_of(app->config->app_options.ui_language); }

    vindle_test::TempDir tmp;
    std::string home;
    std::string res;
    std::string saved_home;
    Shell shell;
    std::unique_ptr<ZPVindleApp> app;
};

TEST_F(SettingsTest, SettingsFolderTable)
{
    struct Case
    {
        const char* name;
        // Set up below the temporary folder (its path given), returns the expected folder.
        std::function<std::string(const std::string&)> prepare;
        std::function<void(const std::string&)> check;
    };
    const Case cases[] = {
        {"portable folder wins; nothing under HOME, legacy stays",
         [&](const std::string& t) {
             fs::create_directories(res + "/portable-settings");
             fs::create_directories(home + "/.settings/Nordtafel");
             setenv("XDG_CONFIG_HOME", (t + "/xdg").c_str(), 1);
             return res + "/portable-settings";
         },
         [&](const std::string& t) {
             EXPECT_FALSE(fs::exists(t + "/xdg"));
             EXPECT_FALSE(fs::exists(home + "/.config"));
             EXPECT_TRUE(fs::is_directory(home + "/.settings/Nordtafel"));
         }},
        {"a plain file portable-settings is ignored",
         [&](const std::string&) {
             write_file(res + "/portable-settings", "x");
             return home + "/.config/Nordtafel/Pallwick";
         },
         [&](const std::string&) { EXPECT_EQ(mode_of(home + "/.config"), "700"); }},
        {"missing XDG_CONFIG_HOME folder is created",
         [&](const std::string& t) {
             setenv("XDG_CONFIG_HOME", (t + "/a/b").c_str(), 1);
             return t + "/a/b/Nordtafel/Pallwick";
         },
         [&](const std::string& t) {
             EXPECT_EQ(mode_of(t + "/a"), "700");
             EXPECT_EQ(mode_of(t + "/a/b"), "700");
             EXPECT_FALSE(fs::exists(t + "/a/b/Nordtafel"));
         }},
        {"empty XDG_CONFIG_HOME is unset",
         [&](const std::string&) {
             setenv("XDG_CONFIG_HOME", "", 1);
             return home + "/.config/Nordtafel/Pallwick";
         },
         [&](const std::string&) { EXPECT_TRUE(fs::is_directory(home + "/.config")); }},
        {"legacy folder moves",
         [&](const std::string&) {
             write_file(home + "/.settings/Nordtafel/Pallwick/keep.txt", "legacy");
             return home + "/.config/Nordtafel/Pallwick";
         },
         [&](const std::string&) {
             EXPECT_EQ(read_file(home + "/.config/Nordtafel/Pallwick/keep.txt"), "legacy");
             EXPECT_FALSE(fs::exists(home + "/.settings/Nordtafel"));
         }},
        {"legacy folder stays when an (empty) destination exists",
         [&](const std::string&) {
             write_file(home + "/.settings/Nordtafel/Pallwick/keep.txt", "legacy");
             fs::create_directories(home + "/.config/Nordtafel");
             return home + "/.config/Nordtafel/Pallwick";
         },
         [&](const std::string&) {
             EXPECT_EQ(read_file(home + "/.settings/Nordtafel/Pallwick/keep.txt"), "legacy");
             EXPECT_TRUE(fs::is_empty(home + "/.config/Nordtafel"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        const std::string expected = c.prepare(tmp.path);
        const std::string before = listing();
        EXPECT_EQ(settings(), expected);
        c.check(tmp.path);
        if (std::string(c.name).rfind("portable", 0) == 0) {
            EXPECT_EQ(listing(), before);
        }
    }
}

TEST_F(SettingsTest, GenerationsAreReadNewestFirstAndWrittenAsNine)
{
    const std::string folder = home + "/.config/Nordtafel/Pallwick";
    EXPECT_EQ(utf8_of(app->get_configuration_file()), folder + "/vindleconfig.9.xml");

    // Only the unsuffixed file: it is read, and the save leaves it byte-identical.
    write_config(folder + "/vindleconfig.xml", "plain");
    const std::string original = read_file(folder + "/vindleconfig.xml");
    EXPECT_EQ(app->load_configuration(ZubDescStr()).code(), 0);
    EXPECT_EQ(language_read(), "plain");
    EXPECT_EQ(app->save_configuration().code(), 0);
    EXPECT_EQ(read_file(folder + "/vindleconfig.xml"), original);
    EXPECT_TRUE(xml_well_formed(folder + "/vindleconfig.9.xml"));
    EXPECT_EQ(mode_of(folder + "/vindleconfig.9.xml"), "600");

    struct Case
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files; // suffix, marker ("" folder)
        const char* expected;
    };
    const Case cases[] = {
        {".9 before .5", {{".5", "five"}, {".9", "nine"}}, "nine"},
        {"a folder .9 is skipped", {{".9", ""}, {".8", "eight"}, {".3", "three"}}, "eight"},
        {"suffixes .2 and .1 do not exist", {{".2", "two"}, {".1", "one"}, {"", "plain"}}, "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        for (const auto& [suffix, marker] : c.files) {
            const std::string path = folder + "/vindleconfig" + suffix + ".xml";
            if (marker.empty())
                fs::create_directories(path);
            else
                write_config(path, marker);
        }
        make_core(true);
        EXPECT_EQ(app->load_configuration(ZubDescStr()).code(), 0);
        EXPECT_EQ(language_read(), c.expected);
        EXPECT_EQ(utf8_of(app->get_workspaces_sessions().get_configuration_folder()), folder);
    }
}

TEST_F(SettingsTest, FirstRunOnEmptyHomeCreatesPrivateFolders)
{
    const std::string before = listing();
    EXPECT_GE(app->load_configuration(ZubDescStr()).code(), 1000);
    EXPECT_TRUE(app->configuration_writable);
    EXPECT_EQ(utf8_of(app->get_workspaces_sessions().get_configuration_folder()), "");
    EXPECT_EQ(utf8_of(app->config->scripts_settings), "{}"); // completed with the defaults
    EXPECT_FALSE(fs::exists(home + "/.config/Nordtafel")); // only the base exists so far
    EXPECT_EQ(app->save_configuration().code(), 0);
    const std::string file = home + "/.config/Nordtafel/Pallwick/vindleconfig.9.xml";
    ASSERT_TRUE(fs::is_regular_file(file));
    EXPECT_TRUE(xml_well_formed(file));
    for (const char* folder : {"/.config", "/.config/Nordtafel", "/.config/Nordtafel/Pallwick"})
        EXPECT_EQ(mode_of(home + folder), "700") << folder;
    EXPECT_EQ(mode_of(file), "600");
    EXPECT_FALSE(fs::exists(home + "/.config/Nordtafel/Pallwick/sessions"));
    EXPECT_EQ(utf8_of(app->get_workspaces_sessions().get_configuration_folder()),
              home + "/.config/Nordtafel/Pallwick");
    EXPECT_NE(listing(), before);
}

TEST_F(SettingsTest, FirstRunImportsTheFactoryFileTypes)
{
    // Real ".crvft" files, written by the export path into "<resources>/factory-file-types".
    const std::string folder = res + "/factory-file-types";
    fs::create_directories(folder);
    std::string target;
    ZPConfigurationObjectFile::set_selector(
        [&target](wxWindow*, bool, const ZubDescStr&, const ZubDescStr&)
        { return ZPUrlPtr(new IZPFileSystemDCUrl(text(target))); });
    struct Reset
    {
        ~Reset() { ZPConfigurationObjectFile::set_selector(nullptr); }
    } reset;
    const std::pair<const char*, const char*> types[] = {{"b-sheets.crvft", "Sheets"},
                                                         {"a-logs.CRVFT", "Logs"}};
    for (const auto& [name, label] : types) {
        SZPVindleFileTypesOptions type;
        type.active = true;
        type.label = text(label);
        type.patterns = text(std::string("*.") + name);
        type.document_type_id = text("texts");
        target = folder + "/" + name;
        ASSERT_TRUE(save_configuration_object(nullptr, type,
                                              ZPConfigurationObjectFile::file_type_version,
                                              text(ZPConfigurationObjectFile::file_type_filter),
                                              ZubDescStr()));
        ASSERT_TRUE(xml_well_formed(target));
    }
    write_file(folder + "/notes.txt", "not a file type");

    EXPECT_GE(app->load_configuration(ZubDescStr()).code(), 1000); // nothing to read
    const auto& file_types = app->config->shared_documents_options.file_types_options;
    ASSERT_EQ(file_types.count(), 2);
    std::vector<std::string> labels; // in name order, under the keys "0" and "1"
    for (const char* key : {"0", "1"}) {
        auto member = file_types.get_member(text(key), false);
        const auto* type = dynamic_cast<const SZPVindleFileTypesOptions*>(member.pointer());
        ASSERT_NE(type, nullptr) << key;
        labels.push_back(utf8_of(type->label));
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Logs", "Sheets"}));

    // They are part of the configuration that the first save writes.
    ASSERT_EQ(app->save_configuration().code(), 0);
    const std::string saved = read_file(home + "/.config/Nordtafel/Pallwick/vindleconfig.9.xml");
    EXPECT_NE(saved.find("Logs"), std::string::npos);
    EXPECT_NE(saved.find("Sheets"), std::string::npos);
}

TEST_F(SettingsTest, OverrideFileIsTheOnlyOneReadAndWritten)
{
    make_core(false);
    int checks = 0;
    ZPVindleApp::hooks().check_shell_extensions = [&](NQUserInterface*, bool) {
        ++checks;
        return false;
    };
    const std::string folder = home + "/.config/Nordtafel/Pallwick";
    write_config(folder + "/vindleconfig.9.xml", "generation");
    fs::create_directories(folder + "/sessions");
    const std::string generation = read_file(folder + "/vindleconfig.9.xml");
    const std::string mine = tmp.file("cfg/my.xml");
    write_config(mine, "mine");
    EXPECT_EQ(app->load_configuration(text(mine)).code(), 0);
    EXPECT_EQ(language_read(), "mine");
    (void)app->get_workspaces_sessions(); // loaded in this run, so it is written
    app->config->app_options.ui_language = text("changed");
    EXPECT_EQ(app->save_configuration().code(), 0);
    EXPECT_NE(read_file(mine).find("changed"), std::string::npos);
    EXPECT_EQ(read_file(folder + "/vindleconfig.9.xml"), generation);
    EXPECT_TRUE(fs::is_directory(folder + "/sessions"));
    EXPECT_TRUE(xml_well_formed(tmp.file("cfg/mergeworkspacesnsessions.xml")));
    EXPECT_EQ(checks, 0);
    EXPECT_EQ(utf8_of(app->get_user_syntax_colouring_file()), folder + "/syntaxcolouring.xml");
}

TEST_F(SettingsTest, SaveFailingPartWayKeepsThePreviousFile)
{
    const std::string file = home + "/.config/Nordtafel/Pallwick/vindleconfig.9.xml";
    write_config(file, "previous");
    const std::string kept = tmp.file("kept.xml");
    fs::copy_file(file, kept);
    EXPECT_EQ(app->load_configuration(ZubDescStr()).code(), 0);
    app->config->scripts_settings = text(std::string(4096, 'x'));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{512, 512};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(app->save_configuration().code() >= 1000 ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    int same = -1;
    run_command("cmp " + shell_quoted(file) + " " + shell_quoted(kept), &same);
    EXPECT_EQ(same, 0);
}

TEST_F(SettingsTest, ReadOnlyWritesNothingAtAll)
{
    const std::string folder = home + "/.config/Nordtafel/Pallwick";
    write_config(folder + "/vindleconfig.xml", "plain");
    EXPECT_EQ(app->load_configuration(ZubDescStr()).code(), 0);
    (void)app->get_workspaces_sessions();
    app->configuration_writable = false;
    const std::string before = listing();
    EXPECT_EQ(app->save_configuration().code(), 0);
    EXPECT_EQ(listing(), before);
}

TEST_F(SettingsTest, PortableFolderCreatedWhileRunningTakesTheSessions)
{
    const std::string folder = home + "/.config/Nordtafel/Pallwick";
    write_config(folder + "/vindleconfig.9.xml", "old");
    write_file(folder + "/sessions/A.crvt", "a");
    EXPECT_EQ(app->load_configuration(ZubDescStr()).code(), 0);
    const std::string portable = res + "/portable-settings";
    write_file(portable + "/sessions/B.crvt", "b");
    EXPECT_EQ(app->save_configuration().code(), 0);
    EXPECT_TRUE(xml_well_formed(portable + "/vindleconfig.9.xml"));
    EXPECT_EQ(read_file(portable + "/sessions/A.crvt"), "a");
    EXPECT_FALSE(fs::exists(portable + "/sessions/B.crvt"));
    EXPECT_FALSE(fs::exists(folder + "/sessions"));
    EXPECT_EQ(std::distance(fs::directory_iterator(portable), fs::directory_iterator()), 2);
    EXPECT_EQ(utf8_of(app->get_workspaces_sessions().get_configuration_folder()), portable);
}

TEST_F(SettingsTest, SaveHooksFollowTheRunKind)
{
    struct Case
    {
        const char* name;
        bool headless;
        bool fail_write;
        int scripts;
        int checks;
        int installs;
    };
    const Case cases[] = {
        {"console shell", true, false, 0, 0, 0},
        {"run with windows", false, false, 1, 1, 1},
        {"failed main write", false, true, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home + "/.config");
        make_core(c.headless);
        int scripts = 0, checks = 0, installs = 0;
        ZPVindleApp::hooks().store_script_settings = [&](ZPVindleApp&) { ++scripts; };
        ZPVindleApp::hooks().check_shell_extensions = [&](NQUserInterface*, bool enabled) {
            EXPECT_TRUE(enabled);
            ++checks;
            return false;
        };
        ZPVindleApp::hooks().install_shell_extensions = [&](NQUserInterface*, bool) {
            ++installs;
            return true;
        };
        const std::string folder = home + "/.config/Nordtafel/Pallwick";
        write_config(folder + "/vindleconfig.8.xml", "old");
        write_file(folder + "/sessions/A.crvt", "a");
        EXPECT_EQ(app->load_configuration(ZubDescStr()).code(), 0);
        (void)app->get_workspaces_sessions();
        if (c.fail_write) {
            // The settings folder's place is taken by a file: the main write fails.
            setenv("XDG_CONFIG_HOME", tmp.file("other").c_str(), 1);
            write_file(tmp.file("other/Nordtafel/Pallwick"), "in the way");
            EXPECT_GE(app->save_configuration().code(), 1000);
            EXPECT_TRUE(fs::is_directory(folder + "/sessions"));
            EXPECT_FALSE(fs::exists(folder + "/mergeworkspacesnsessions.xml"));
            unsetenv("XDG_CONFIG_HOME");
        } else {
            EXPECT_EQ(app->save_configuration().code(), 0);
            EXPECT_TRUE(xml_well_formed(folder + "/mergeworkspacesnsessions.xml"));
        }
        EXPECT_EQ(scripts, c.scripts);
        EXPECT_EQ(checks, c.checks);
        EXPECT_EQ(installs, c.installs);
        ZPVindleApp::hooks() = ZPVindleApp::SHooks();
    }
}

// Counts the saves of its settings into the configuration.
class SavingPlugin : public ZPVindlePlaceholderPlugin
{
public:
    void save_configuration(ZPConfig&) const override { ++saves(); }
    static int& saves()
    {
        static int n = 0;
        return n;
    }
    static IZPDCFileSystemPlugin* make(ZPVindleApp*)
    {
        inst() = new SavingPlugin();
        inst()->add_ref();
        return inst();
    }
    static void destroy()
    {
        if (inst())
            inst()->release();
        inst() = nullptr;
    }
    static IZPDCFileSystemPlugin*& inst()
    {
        static IZPDCFileSystemPlugin* p = nullptr;
        return p;
    }
};

TEST_F(SettingsTest, PluginsStoreTheirSettingsOnlyOnceLoaded)
{
    ZPVindleApp::plugin_factories().factory[0] = &SavingPlugin::make;
    ZPVindleApp::plugin_factories().destroy[0] = &SavingPlugin::destroy;
    make_core(true);
    SavingPlugin::saves() = 0;
    (void)app->load_configuration(ZubDescStr());
    EXPECT_EQ(app->save_configuration().code(), 0);
    EXPECT_EQ(SavingPlugin::saves(), 0);
    app->load_plugins_configuration();
    EXPECT_EQ(app->save_configuration().code(), 0);
    EXPECT_EQ(SavingPlugin::saves(), 1);
    app.reset();
    IZPDCFileSystemPlugin::uninstall_all();
    ZPVindleApp::plugin_factories() = ZPVindleApp::SPluginFactories();
}

TEST_F(SettingsTest, ApplyKeepsTheRunningRecentListsAndSavesOnlyWhenAsked)
{
    EXPECT_GE(app->load_configuration(ZubDescStr()).code(), 1000);
    SZPVindleConfig edited(*app->config);
    edited.app_options.ui_language = text("de");
    edited.file_types_last_dir = text("older");
    app->config->file_types_last_dir = text("running");
    const std::string before = listing();
    app->apply_configuration(edited, false);
    EXPECT_EQ(language_read(), "de");
    EXPECT_EQ(utf8_of(app->config->file_types_last_dir), "running");
    EXPECT_EQ(listing(), before);
    app->apply_configuration(edited, true);
    EXPECT_TRUE(fs::is_regular_file(home + "/.config/Nordtafel/Pallwick/vindleconfig.9.xml"));
}

TEST_F(SettingsTest, ResourcePaths)
{
    const std::string folder = settings();
    const std::pair<std::string, std::string> cases[] = {
        {utf8_of(app->get_user_syntax_colouring_file()), folder + "/syntaxcolouring.xml"},
        {utf8_of(app->get_factory_syntax_colouring_file()), res + "/syntaxcolouring.xml"},
        {utf8_of(app->get_factory_file_types_folder()), res + "/factory-file-types"},
        {std::string(app->get_ui_resources_location().utf8_str()), res + "/ui.zip#zip:"},
    };
    for (const auto& [got, expected] : cases)
        EXPECT_EQ(got, expected);
}

// ---- Languages ------------------------------------------------------------------------

void write_language(const std::string& folder, const std::string& code, const std::string& label)
{
    write_file(folder + "/lg.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<language><code>" +
                                       code + "</code><label>" + label + "</label></language>\n");
}

class LanguageTest : public SettingsTest
{
protected:
    void system_language(const char* lang)
    {
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        setenv("LANG", lang, 1);
    }
    void five_languages()
    {
        for (const char* code : {"de", "en", "es", "fr", "it"})
            write_language(res + "/" + code, code, std::string("Label ") + code);
    }
};

TEST_F(LanguageTest, CodeInUseTable)
{
    struct Case
    {
        const char* name;
        const char* lang;
        bool languages;
        const char* french_code; // the code of the "fr" folder, null for none
        const char* expected;
    };
    const Case cases[] = {
        {"French system", "fr_FR.UTF-8", true, "fr", "fr"},
        {"Portuguese system", "pt_BR.UTF-8", true, "fr", "en"},
        {"fr_FR in the list", "fr_FR.UTF-8", true, "fr_FR", "fr_FR"},
        {"no language folder", "fr_FR.UTF-8", false, nullptr, "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(res);
        fs::create_directories(res);
        ZPVindleApp::clear_ui_languages();
        if (c.languages)
            five_languages();
        if (c.french_code != nullptr)
            write_language(res + "/fr", c.french_code, "Français");
        system_language(c.lang);
        make_core(true);
        EXPECT_EQ(utf8_of(app->get_ui_language_code()), c.expected);
    }
}

TEST_F(LanguageTest, ScanKeepsOnlyWellFormedLanguageFolders)
{
    five_languages();
    fs::create_directories(res + "/nolg");
    write_file(res + "/broken/lg.xml", "<language><code>xx</code><label>X</lable></language>");
    write_file(res + "/nolabel/lg.xml", "<language><code>yy</code></language>");
    write_file(res + "/wrongroot/lg.xml", "<lang><code>zz</code><label>Z</label></lang>");
    write_language(res, "top", "Top");
    CZUBList<ZPVindleApp::SUiLanguageItem> list;
    list.AddTail({text("stale"), text("stale")});
    app->get_ui_languages(list);
    std::set<std::string> codes;
    for (auto it = list.Begin(); it != list.End(); ++it)
        codes.insert(utf8_of(it->code) + "=" + utf8_of(it->label));
    EXPECT_EQ(codes, (std::set<std::string>{"de=Label de", "en=Label en", "es=Label es",
                                            "fr=Label fr", "it=Label it"}));
    EXPECT_EQ(app->find_ui_language(text("FR")).code(), 0);
    EXPECT_EQ(app->find_ui_language(text("pt")).code(), 1064);

    ZubDescStr code = text("kept");
    ZubDescStr label = text("kept");
    EXPECT_GE(ZPVindleApp::read_ui_language_file(text(res + "/nolabel/lg.xml"), code, label).code(),
              1000);
    EXPECT_GE(ZPVindleApp::read_ui_language_file(text(res + "/none/lg.xml"), code, label).code(),
              1000);
    EXPECT_EQ(utf8_of(code), "kept");
}

TEST_F(LanguageTest, EmptyScanIsRepeated)
{
    EXPECT_EQ(app->find_ui_language(text("de")).code(), 1064);
    write_language(res + "/de", "de", "Deutsch");
    EXPECT_EQ(app->find_ui_language(text("de")).code(), 0);
}

TEST_F(LanguageTest, CataloguesOfTheResourcesFolderTranslate)
{
    const std::pair<const char*, const char*> domains[] = {
        {"nordtafel-zub", "zub message"},
        {"nordtafel-pallwick-common", "common message"},
        {"nordtafel-pallwick-vindle", "nothing to do"},
    };
    fs::create_directories(res + "/fr");
    for (const auto& [domain, id] : domains) {
        const std::string po = tmp.file(std::string(domain) + ".po");
        write_file(po, std::string("msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                                   "msgid \"") + id + "\"\nmsgstr \"fr: " + id + "\"\n");
        int status = -1;
        run_command("msgfmt -o " + shell_quoted(res + "/fr/" + domain + ".mo") + " " +
                        shell_quoted(po) + " 2>&1",
                    &status);
        ASSERT_EQ(status, 0);
    }
    write_language(res + "/fr", "fr", "Français");
    system_language("fr_FR.UTF-8");
    // An unknown code falls back to the system language.
    app->set_ui_language(text("qq-unknown"));
    EXPECT_EQ(utf8_of(app->get_ui_language_code()), "fr");
    for (const auto& [domain, id] : domains)
        EXPECT_EQ(utf8_of(zub_translate(id, domain)), std::string("fr: ") + id) << domain;
    system_language("de_DE.UTF-8");
    app->set_ui_language(ZubDescStr());
    EXPECT_EQ(utf8_of(zub_translate("nothing to do", "nordtafel-pallwick-vindle")), "nothing to do");
}
TEST_F(LanguageTest, CataloguesAreSearchedFromTheLastAdded)
{
    // Each message is in two catalogues with different texts. The toolkit searches the
    // catalogue added last first, so the winners pin the order zub, common, vindle.
    struct Entry
    {
        const char* domain;
        const char* ids[2];
    };
    const Entry entries[] = {
        {"nordtafel-zub", {"order zub+common", "order zub+vindle"}},
        {"nordtafel-pallwick-common", {"order zub+common", "order common+vindle"}},
        {"nordtafel-pallwick-vindle", {"order zub+vindle", "order common+vindle"}},
    };
    fs::create_directories(res + "/fr");
    for (const Entry& entry : entries) {
        std::string po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n";
        for (const char* id : entry.ids)
            po += std::string("\nmsgid \"") + id + "\"\nmsgstr \"" + entry.domain + "\"\n";
        const std::string po_file = tmp.file(std::string(entry.domain) + ".po");
        write_file(po_file, po);
        int status = -1;
        run_command("msgfmt -o " + shell_quoted(res + "/fr/" + entry.domain + ".mo") + " " +
                        shell_quoted(po_file) + " 2>&1",
                    &status);
        ASSERT_EQ(status, 0);
    }
    write_language(res + "/fr", "fr", "Français");
    system_language("fr_FR.UTF-8");
    app->set_ui_language(text("fr"));
    const std::pair<const char*, const char*> winners[] = {
        {"order zub+common", "nordtafel-pallwick-common"},
        {"order zub+vindle", "nordtafel-pallwick-vindle"},
        {"order common+vindle", "nordtafel-pallwick-vindle"},
    };
    for (const auto& [id, domain] : winners)
        EXPECT_EQ(utf8_of(zub_translate(id)), domain) << id;
    // Asked by domain, each catalogue still answers with its own text.
    for (const Entry& entry : entries)
        for (const char* id : entry.ids)
            EXPECT_EQ(utf8_of(zub_translate(id, entry.domain)), entry.domain) << id;
}

TEST_F(LanguageTest, NewLanguageDropsTheInterfacesCachedTranslations)
{
    // The interface of a run with windows keeps its translated default work title.
    fs::create_directories(res + "/fr");
    const std::string po = tmp.file("common.po");
    write_file(po, "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                   "msgid \"Working...\"\nmsgstr \"Au travail...\"\n");
    int status = -1;
    run_command("msgfmt -o " + shell_quoted(res + "/fr/nordtafel-pallwick-common.mo") + " " +
                    shell_quoted(po) + " 2>&1",
                &status);
    ASSERT_EQ(status, 0);
    write_language(res + "/fr", "fr", "Français");
    system_language("C.UTF-8");
    make_core(false);
    auto* ui = dynamic_cast<NQProgressUserInterface*>(app->get_user_interface());
    ASSERT_NE(ui, nullptr);
    app->set_ui_language(text("en"));
    const auto title_of_a_zone = [ui] {
        ui->enter_progress_zone(0);
        const std::string title = utf8_of(ui->get_work_title());
        ui->leave_progress_zone();
        return title;
    };
    EXPECT_EQ(title_of_a_zone(), "Working...");
    app->set_ui_language(text("fr"));
    EXPECT_EQ(title_of_a_zone(), "Au travail...");
    app->set_ui_language(text("en"));
    EXPECT_EQ(title_of_a_zone(), "Working...");
}

TEST_F(SettingsTest, StartUpStoresTheSyntaxColouringPaths)
{
    ASSERT_TRUE(app->OnInit());
    const ZPSyntaxColouringOptions& colouring = app->config->get_syntax_colouring();
    EXPECT_EQ(utf8_of(colouring.get_user_path()), settings() + "/syntaxcolouring.xml");
    EXPECT_EQ(utf8_of(colouring.get_factory_path()), res + "/syntaxcolouring.xml");
}

TEST_F(SettingsTest, DefaultOptionsFollowTheApplicationOptions)
{
    SZPVindleAppOptions& options = app->config->app_options;
    options.default_view_id = text("texts-under-test");
    ZPVindleApp::SDefaultOptions made;
    {
        // Registered for this block only.
        ZPVindleDocumentType texts(
            vindle_test::document_type_definition("texts-under-test", "", nullptr, nullptr, false));
        options.default_view_as_diff = false;
        options.start_comparisons_as_merge = true;
        made = app->make_default_options();
        EXPECT_EQ(made.document_type, &texts);
        EXPECT_FALSE(made.view_as_diff);
        EXPECT_TRUE(made.as_merge);
        EXPECT_TRUE(made.allow_three_way);
    }
    options.default_view_as_diff = true;
    options.start_comparisons_as_merge = false;
    made = app->make_default_options();
    EXPECT_EQ(made.document_type, nullptr);
    EXPECT_EQ(utf8_of(made.document_type_name), "texts-under-test");
    EXPECT_TRUE(made.view_as_diff);
    EXPECT_FALSE(made.as_merge);
}

TEST_F(SettingsTest, MimeTypeAsksTheDocumentTypesFirst)
{
    ZPVindleApp::hooks().document_type_recognizers = [](ZubMime::Chain& chain) {
        auto* recognizer = new ZubMime::SignatureExtensionRecognizer();
        recognizer->add_association({text("vtest"), text("application/x-vindle-test")});
        chain.AddTail(ZubSmartPtr<ZubMime::Recognizer>(recognizer));
    };
    const std::string known = tmp.file("a.vtest");
    write_file(known, "anything");
    ZubDescStr mime = text("stale");
    EXPECT_EQ(int(app->get_mime_type(text(known), mime)), 0);
    EXPECT_EQ(utf8_of(mime), "application/x-vindle-test");

    ZPVindleApp::hooks().document_type_recognizers = nullptr;
    const std::string unknown = tmp.file("noext");
    write_file(unknown, std::string("\x00\x01\x02\xff\xfe", 5));
    mime = text("stale");
    EXPECT_EQ(int(app->get_mime_type(text(unknown), mime)), 1111);
    EXPECT_TRUE(mime.is_empty());
}

namespace
{
// A stream that keeps what is written and notes breaker changes.
class RecordingStream : public IZPDCFileStream
{
public:
    explicit RecordingStream(std::string& sink, int& breaker_sets) : m_sink(sink), m_sets(breaker_sets) {}
    ZubError set_breaker(Breaker* breaker) override
    {
        ++m_sets;
        m_breaker = breaker;
        return 0;
    }
    Breaker* get_breaker() const override { return m_breaker; }
    ZubError Write(const void* buffer, std::uint64_t count, std::uint64_t* written) override
    {
        m_sink.append(static_cast<const char*>(buffer), count);
        if (written)
            *written = count;
        return 0;
    }

private:
    std::string& m_sink;
    int& m_sets;
    Breaker* m_breaker = nullptr;
};
} // namespace

TEST_F(SettingsTest, LogStreamReceivesTheInterfaceLog)
{
    app->attach_log_stream(); // without stream: nothing
    std::string written;
    int breaker_sets = 0;
    app->log_stream = ZubSmartPtr<IZPDCFileStream>(new RecordingStream(written, breaker_sets));
    app->attach_log_stream();
    EXPECT_EQ(breaker_sets, 1);
    // The log keeps the stream alive after the member lets go.
    app->log_stream = ZubSmartPtr<IZPDCFileStream>();
    app->log_message(ZubError(1999), false, wxString("ctx"));
    EXPECT_NE(written.find("(1999)"), std::string::npos) << written;
    EXPECT_EQ(written.rfind("\xEF\xBB\xBF", 0), 0u);
}

TEST_F(SettingsTest, RecordSessionOnlyWhenTheConfigurationMayBeWritten)
{
    ZPVindleWorkspacesSessions& store = app->get_workspaces_sessions();
    store.add_workspace(text("w"));
    store.current_workspace = text("w");
    app->configuration_writable = false;
    EXPECT_FALSE(app->record_session({}));
    app->configuration_writable = true;
    EXPECT_TRUE(app->record_session({}));
    EXPECT_EQ(utf8_of(store.last_saved_workspace), "w");
}

TEST_F(SettingsTest, DocumentsComeFromTheRegistryHook)
{
    std::vector<ZPVDDocument*> documents;
    app->get_documents(documents);
    EXPECT_TRUE(documents.empty());
    int depth = 0;
    ZPVindleApp::hooks().open_documents = [&](std::vector<ZPVDDocument*>& list) {
        if (++depth == 1) {
            std::vector<ZPVDDocument*> again;
            app->get_documents(again); // the lock is recursive
        }
        list.push_back(nullptr);
    };
    app->get_documents(documents);
    EXPECT_EQ(documents.size(), 1u);
}

TEST_F(SettingsTest, FileTypeItemsAndHeaderLength)
{
    EXPECT_EQ(app->get_binary_header_maximal_length(), 0u);
    std::vector<SFileTypeInOptionsSetDesc> entries(2);
    entries[0].label = text("one");
    entries[1].label = text("two");
    std::vector<std::pair<wxString, wxUIntPtr>> items;
    ZPVindleApp::fill_file_type_items(entries, items);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].first, "two");
    EXPECT_EQ(reinterpret_cast<SFileTypeInOptionsSetDesc*>(items[1].second), &entries[1]);
}
} // namespace
