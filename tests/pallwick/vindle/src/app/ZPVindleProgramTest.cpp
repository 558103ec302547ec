// The built program on the command line: banner, usage, parse errors, the console host that
// never starts the GUI toolkit, loads no GUI library and starts no program, and settings that
// runs which change nothing never write. Each run gets a fresh HOME and XDG folders, DISPLAY
// ":987" (no such display) and no WAYLAND_DISPLAY.
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace
{
struct SRun
{
    int status = -1;
    std::string out;
    std::string err;
};

std::string read_file(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The isolated environment of a run whose home is `home`: fresh HOME and XDG folders,
// DISPLAY ":987" (no such display) and no WAYLAND_DISPLAY; the `--sip` runs go without DISPLAY.
std::string isolated_environment(const std::string& home, const std::string& args)
{
    const std::string display =
        args.find("--sip") != std::string::npos ? "-u DISPLAY" : "DISPLAY=:987";
    return "env -u WAYLAND_DISPLAY " + display + " HOME=" + home + " XDG_CONFIG_HOME=" + home
           + "/config XDG_DATA_HOME=" + home + "/data XDG_CACHE_HOME=" + home + "/cache ";
}

// Runs `program args` in `home` (see isolated_environment); `env` goes before the program
// (e.g. "G_DEBUG=fatal-criticals"), `wrapper` around it (e.g. strace).
SRun run_program_in(const std::string& home, const std::string& program, const std::string& args,
                    const std::string& env = "", const std::string& wrapper = "")
{
    const std::string out = home + "/stdout", err = home + "/stderr";
    const std::string command = isolated_environment(home, args) + env + " " + wrapper + " "
                                + program + " " + args + " >" + out + " 2>" + err + " </dev/null";
    SRun run;
    vindle_test::run_command(command, &run.status);
    run.status = WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
    run.out = read_file(out);
    run.err = read_file(err);
    return run;
}

// The same in a fresh home of its own.
SRun run_program(const std::string& program, const std::string& args, const std::string& env = "",
                 const std::string& wrapper = "")
{
    vindle_test::TempDir home;
    return run_program_in(home.path, program, args, env, wrapper);
}

const std::string kBanner = "***********************************************\n"
                            "*            Nordtafel Merge            *\n"
                            "*               v 2.5 build 205                *\n"
                            "***********************************************\n";

bool has_toolkit_message(const std::string& err)
{
    return err.find("Gtk") != std::string::npos || err.find("GLib") != std::string::npos
           || err.find("GTK") != std::string::npos || err.find("DISPLAY") != std::string::npos;
}

TEST(ZPVindleProgramTest, VersionBanner)
{
    for (const char* args : {"--version", "--version -q a b"}) {
        const SRun run = run_program(VINDLE_PATH, args);
        EXPECT_EQ(0, run.status) << args;
        EXPECT_EQ("", run.out) << args;
        EXPECT_EQ(kBanner, run.err) << args;
    }
    const SRun refused = run_program(VINDLE_PATH, "--version --bogus");
    EXPECT_EQ(255, refused.status);
    EXPECT_EQ(std::string::npos, refused.err.find("Nordtafel"));
}

TEST(ZPVindleProgramTest, UsageAndParseErrors)
{
    const SRun help = run_program(VINDLE_PATH, "-H");
    EXPECT_EQ(0, help.status);
    EXPECT_EQ("", help.out);
    // The descriptions in table order.
    const char* descriptions[] = {"Display usage info", "Display version info",
                                  "Ignore end of line marker",
                                  "Do not save application settings file when closing the application."};
    std::size_t at = 0;
    for (const char* d : descriptions) {
        const std::size_t found = help.err.find(d, at);
        ASSERT_NE(std::string::npos, found) << d;
        at = found;
    }

    struct Row
    {
        const char* args;
        const char* message;
    };
    const Row refused[] = {{"--bogus", "bogus"},
                           {"-h", "h"},
                           {"--threads x", "threads"},
                           {"--cli-", "cli"}};
    for (const Row& r : refused) {
        const SRun run = run_program(VINDLE_PATH, r.args);
        EXPECT_EQ(255, run.status) << r.args;
        EXPECT_NE(std::string::npos, run.err.find(r.message)) << r.args;
        EXPECT_FALSE(has_toolkit_message(run.err)) << r.args << run.err;
    }
    for (const char* args : {"--cli -R-", "--cli --ignore-eol-", "--cli -C3", "--cli --context=3",
                             "--cli --threads 4", "--cli -F --reorder --reorder2"}) {
        // Accepted by the parser; without files the command-line run has no start mode.
        const SRun run = run_program(VINDLE_PATH, args);
        EXPECT_EQ(255, run.status) << args << run.err;
        EXPECT_EQ("invalid start mode type.\n", run.err) << args;
    }
}

// Before the program: no display at all, and the guard that aborts at GTK's start functions.
const std::string kGuarded = std::string("env -u DISPLAY G_DEBUG=fatal-criticals ")
                             + "ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD="
                             + VINDLE_NO_GTK_INIT_PATH;

TEST(ZPVindleProgramTest, ConsoleHostNeverStartsTheGuiToolkit)
{
    for (const char* args : {"--cli", "--version", "-q", "--bogus", "--sip a b"}) {
        const SRun hooked = run_program(VINDLE_TEST_HOOKS_PATH, args);
        EXPECT_NE(std::string::npos, hooked.err.find("vindle-test-hook: IsGUI=0")) << args;
        EXPECT_FALSE(has_toolkit_message(hooked.err)) << args << hooked.err;

        const SRun plain = run_program(VINDLE_PATH, args);
        const SRun critical = run_program(VINDLE_PATH, args, "G_DEBUG=fatal-criticals");
        EXPECT_EQ(plain.status, critical.status) << args;
        EXPECT_EQ(plain.err, critical.err) << args;

        const SRun traced = run_program(VINDLE_PATH, args, "",
                                        "strace -f -qq -e trace=connect -o /dev/stdout");
        EXPECT_EQ(std::string::npos, traced.out.find("X11-unix")) << args << traced.out;
        EXPECT_EQ(std::string::npos, traced.out.find("wayland")) << args << traced.out;
        EXPECT_EQ(plain.status, traced.status) << args;

        const SRun guarded = run_program(VINDLE_TEST_HOOKS_PATH, args, kGuarded);
        EXPECT_EQ(hooked.status, guarded.status) << args << guarded.err;
        EXPECT_EQ(std::string::npos, guarded.err.find("GTK initialisation")) << args << guarded.err;
    }
}

TEST(ZPVindleProgramTest, TheGuardAbortsTheGuiHostsStart)
{
    const SRun run = run_program(VINDLE_TEST_HOOKS_PATH, "a.txt b.txt", kGuarded);
    EXPECT_NE(0, run.status);
    EXPECT_NE(std::string::npos, run.err.find("GTK initialisation: gtk_init_check")) << run.err;
    EXPECT_EQ(std::string::npos, run.err.find("GUI OnInit"));
}

TEST(ZPVindleProgramTest, GuiHostWithoutDisplayEndsWithTheToolkitError)
{
    const SRun run = run_program(VINDLE_TEST_HOOKS_PATH, "a.txt b.txt");
    EXPECT_EQ(255, run.status);
    EXPECT_NE(std::string::npos, run.err.find("vindle-test-hook: IsGUI=1"));
    EXPECT_NE(std::string::npos, run.err.find("Unable to initialize GTK+"));
    EXPECT_EQ(std::string::npos, run.err.find("GUI OnInit"));
}

TEST(ZPVindleProgramTest, GuiHostUnderXvfbReachesOnInit)
{
    // Files that exist: a comparison of missing files would stop at its error box.
    vindle_test::TempDir files;
    std::ofstream(files.file("a.txt")) << "a\n";
    std::ofstream(files.file("b.txt")) << "b\n";
    const SRun run = run_program(VINDLE_WITH_XVFB " " VINDLE_TEST_HOOKS_PATH,
                                 files.file("a.txt") + " " + files.file("b.txt"));
    EXPECT_NE(std::string::npos, run.err.find("vindle-test-hook: GUI OnInit")) << run.err;
}

TEST(ZPVindleProgramTest, GuiHostRunsTheStartWithWindowsUntilTheMainWindowCloses)
{
    vindle_test::TempDir files;
    std::ofstream(files.file("a.txt")) << "a\n";
    std::ofstream(files.file("b.txt")) << "b\n";
    // The fake main window asks to quit through the exit command once the loop runs; the
    // first start shows the first tip (the tip dialog is answered by the test build) after
    // the main window.
    const SRun run = run_program("timeout 120 " VINDLE_WITH_XVFB " " VINDLE_TEST_HOOKS_PATH,
                                 files.file("a.txt") + " " + files.file("b.txt"),
                                 "VINDLE_TEST_FAKE_MAIN_FRAME=1");
    const std::string expected = "vindle-test-hook: GUI OnInit\n"
                                 "vindle-test-hook: open 1 documents, one selected\n"
                                 "vindle-test-hook: main frame shown\n"
                                 "vindle-test-hook: dialog Tip of the Day|Did you know...|Compare two "
                                 "files by giving both on the command line: corvalen left.txt "
                                 "right.txt\n"
                                 "vindle-test-hook: close\n"
                                 "vindle-test-hook: main frame gone\n";
    EXPECT_NE(std::string::npos, run.err.find(expected)) << run.err;
    // A comparison of two files that may be changed ends with 1 when its window closes.
    EXPECT_EQ(1, run.status) << run.err;
}
} // namespace

namespace
{
// The libraries a run loaded, as the dynamic loader reports them (LD_DEBUG=files), and its
// program starts, as strace reports them: a console run that runs no stylesheet, converter
// or image comparison loads no GUI library and starts no program.
struct STracedRun
{
    SRun run;
    std::string loaded;             // the loader's report
    std::vector<std::string> execs; // strace's execve lines
};

// The dynamic loader's reports (LD_DEBUG_OUTPUT=<home>/ld) of the runs in `home`.
std::string loader_report(const std::string& home)
{
    std::string report;
    for (const auto& entry : std::filesystem::directory_iterator(home))
        if (entry.path().filename().string().rfind("ld.", 0) == 0)
            report += read_file(entry.path().string());
    return report;
}

STracedRun run_traced(const std::string& home, const std::string& args)
{
    STracedRun traced;
    const std::string trace = home + "/strace";
    traced.run = run_program_in(home, VINDLE_PATH, args, "LD_DEBUG=files LD_DEBUG_OUTPUT=" + home + "/ld",
                                "strace -f -qq -e trace=execve -o " + trace);
    traced.loaded = loader_report(home);
    std::istringstream lines(read_file(trace));
    for (std::string line; std::getline(lines, line);)
        if (line.find("execve(") != std::string::npos)
            traced.execs.push_back(line);
    return traced;
}
} // namespace

TEST(ZPVindleProgramTest, ConsoleRunsLoadNoGuiLibraryAndStartNoProgram)
{
    vindle_test::TempDir files;
    std::ofstream(files.file("a")) << "one\ntwo\n";
    std::ofstream(files.file("b")) << "one\nthree\n";
    std::ofstream(files.file("l")) << "one\nfour\n";
    struct Row
    {
        std::string args;
        int status;
    };
    const Row rows[] = {
        {"--cli -u " + files.file("a") + " " + files.file("b"), 0},
        {"-q --mode merge3 " + files.file("a") + " " + files.file("b") + " " + files.file("l")
             + " -o " + files.file("out"),
         1},
        {"-H", 0},
        {"--version", 0},
    };
    const char* gui_libraries[] = {"libgtk",  "libgdk",   "libpango", "libX11", "libxcb",
                                   "libwayland", "libcairo", "libatk", "libepoxy", "libwx_gtk",
                                   "vindle-gui"};
    // Nor the libraries start-up does without: ICU, loaded at the first Unicode
    // normalisation, Boost's shared Regex (linked in) with the ICU libraries it needs, and
    // the transfer library, which the remote module brings to the first remote job.
    const char* deferred_libraries[] = {"libicu", "libboost_regex", "vindle-remote", "libcurl",
                                        "libssl", "libgnutls"};
    for (const Row& row : rows) {
        vindle_test::TempDir home;
        const STracedRun traced = run_traced(home.path, row.args);
        EXPECT_EQ(row.status, traced.run.status) << row.args << traced.run.err;
        // The report is there: the program's own libraries are in it.
        EXPECT_NE(std::string::npos, traced.loaded.find("libwx_baseu-")) << row.args;
        for (const char* library : gui_libraries)
            EXPECT_EQ(std::string::npos, traced.loaded.find(library)) << row.args << ": " << library;
        for (const char* library : deferred_libraries)
            EXPECT_EQ(std::string::npos, traced.loaded.find(library)) << row.args << ": " << library;
        // One execve: the program's own.
        ASSERT_EQ(1u, traced.execs.size()) << row.args << "\n" << traced.execs.back();
        EXPECT_NE(std::string::npos, traced.execs[0].find(VINDLE_PATH)) << traced.execs[0];
    }
    // The unified patch is right, so the run above did its work.
    const SRun patch = run_program(VINDLE_PATH, rows[0].args);
    EXPECT_NE(std::string::npos, patch.out.find("@@ -1,2 +1,2 @@\n one\n-two\n+three\n")) << patch.out;
}

TEST(ZPVindleProgramTest, RunWithWindowsLoadsTheGuiModule)
{
    vindle_test::TempDir files;
    std::ofstream(files.file("a.txt")) << "a\n";
    std::ofstream(files.file("b.txt")) << "b\n";
    vindle_test::TempDir home;
    // The loader's report of the program alone, not of the X server.
    const SRun run = run_program_in(home.path,
                                    "timeout 120 " VINDLE_WITH_XVFB " env LD_DEBUG=files LD_DEBUG_OUTPUT="
                                        + home.path + "/ld " VINDLE_TEST_HOOKS_PATH,
                                    files.file("a.txt") + " " + files.file("b.txt"),
                                    "VINDLE_TEST_FAKE_MAIN_FRAME=1");
    EXPECT_NE(std::string::npos, run.err.find("vindle-test-hook: main frame gone")) << run.err;
    const std::string loaded = loader_report(home.path);
    EXPECT_NE(std::string::npos, loaded.find("vindle-gui-test-hooks.so"));
    EXPECT_NE(std::string::npos, loaded.find("libgtk-3"));
}

namespace
{
struct SFileIdentity
{
    ino_t inode = 0;
    std::int64_t mtime_ns = -1;
    bool operator==(const SFileIdentity&) const = default;
};

SFileIdentity identity_of(const std::string& path)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0)
        return {};
    return {status.st_ino, std::int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

std::size_t entries_in(const std::string& folder)
{
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++count;
    }
    return count;
}
} // namespace

TEST(ZPVindleProgramTest, ConsoleRunsThatChangeNothingWriteNoSettings)
{
    vindle_test::TempDir files;
    std::ofstream(files.file("a")) << "one\ntwo\n";
    std::ofstream(files.file("b")) << "one\nthree\n";
    vindle_test::TempDir home;
    const std::string diff = "--cli -u " + files.file("a") + " " + files.file("b");
    // The first run writes the configuration it starts with.
    ASSERT_EQ(0, run_program_in(home.path, VINDLE_PATH, diff).status);
    const std::string folder = home.path + "/config/Nordtafel/Pallwick";
    const std::string config = folder + "/vindleconfig.9.xml";
    const SFileIdentity first = identity_of(config);
    ASSERT_NE(0u, first.inode);
    const std::string content = read_file(config);
    const std::size_t entries = entries_in(folder);
    for (const std::string& args :
         {diff, "--cli " + files.file("a") + " " + files.file("b"),
          "-q --mode merge3 " + files.file("a") + " " + files.file("a") + " " + files.file("b")
              + " -o " + files.file("out"),
          std::string("--version"), std::string("-H"), std::string("--bogus")}) {
        (void)run_program_in(home.path, VINDLE_PATH, args);
        EXPECT_EQ(first, identity_of(config)) << args;
        EXPECT_EQ(content, read_file(config)) << args;
        EXPECT_EQ(entries, entries_in(folder)) << args;
    }
}

TEST(ZPVindleProgramTest, ConcurrentRunsKeepEachOthersChanges)
{
    vindle_test::TempDir files;
    std::ofstream(files.file("b")) << "one\nthree\n";
    vindle_test::TempDir home;
    const std::string folder = home.path + "/config/Nordtafel/Pallwick";
    const std::string config = folder + "/vindleconfig.9.xml";
    ASSERT_EQ(0, run_program_in(home.path, VINDLE_PATH, "--cli -u " + files.file("b") + " " + files.file("b")).status);
    const std::string original = read_file(config);
    ASSERT_NE(std::string::npos, original.find("open_limit=\"16\""));

    // A run whose first file is a FIFO waits in its open with the configuration loaded (it
    // then refuses the FIFO, but saves its settings at its end all the same); meanwhile
    // another run saves a change (scratch file renamed over the target). The waiting run,
    // which changed nothing, leaves that change in place.
    std::string changed = original;
    changed.replace(changed.find("open_limit=\"16\""), 15, "open_limit=\"7\"");
    std::ofstream(home.file("changed.xml")) << changed;
    const std::string script =
        "set -e; cd " + home.path + "; mkfifo in; "
        + isolated_environment(home.path, "") + VINDLE_PATH + " --cli -u in " + files.file("b")
        + " >stdout 2>stderr & pid=$!; "
          // Blocked opening the FIFO until a writer comes.
          "for i in $(seq 600); do "
          "  [ \"$(cat /proc/$pid/wchan 2>/dev/null)\" = wait_for_partner ] && break; sleep 0.05; done; "
          "cp changed.xml " + folder + "/scratch; mv " + folder + "/scratch " + config + "; "
          // A writer that writes nothing: the run's open returns, and it reads an empty file.
          "exec 3>in; exec 3>&-; wait $pid || true";
    int status = -1;
    const std::string output = vindle_test::run_command("bash -c " + vindle_test::shell_quoted(script), &status);
    EXPECT_EQ(0, status) << output;
    EXPECT_EQ(changed, read_file(config)) << read_file(home.file("stderr"));

    // Many runs at once: none rewrites the file, none leaves a scratch file behind.
    const SFileIdentity before = identity_of(config);
    std::string parallel = "cd " + home.path + "; ";
    for (int i = 0; i < 8; ++i)
        parallel += isolated_environment(home.path, "") + VINDLE_PATH + " --cli -u " + files.file("b")
                    + " " + files.file("b") + " >/dev/null 2>&1 & ";
    parallel += "wait";
    vindle_test::run_command("bash -c " + vindle_test::shell_quoted(parallel), &status);
    EXPECT_EQ(before, identity_of(config));
    EXPECT_EQ(changed, read_file(config));
    EXPECT_EQ(1u, entries_in(folder));
}

// The program without its GUI module beside it: console runs work, a run with windows ends
// with 255 and says what it could not load.
TEST(ZPVindleProgramTest, WithoutItsGuiModuleOnlyConsoleRunsWork)
{
    vindle_test::TempDir place;
    std::filesystem::create_directories(place.file("bin"));
    std::filesystem::copy_file(VINDLE_PATH, place.file("bin/vindle"));
    std::ofstream(place.file("a")) << "one\n";
    std::ofstream(place.file("b")) << "two\n";
    const SRun version = run_program(place.file("bin/vindle"), "--version");
    EXPECT_EQ(0, version.status);
    EXPECT_EQ(kBanner, version.err);
    const SRun patch = run_program(place.file("bin/vindle"), "--cli -u " + place.file("a") + " " + place.file("b"));
    EXPECT_NE(std::string::npos, patch.out.find("-one\n+two\n")) << patch.err;
    const SRun windows = run_program(place.file("bin/vindle"), place.file("a") + " " + place.file("b"));
    EXPECT_EQ(255, windows.status);
    EXPECT_NE(std::string::npos, windows.err.find("vindle: cannot load the GUI module: ")) << windows.err;
    EXPECT_NE(std::string::npos, windows.err.find("lib/vindle/vindle-gui.so")) << windows.err;
}

namespace
{
// A copy of the built test program with its GUI module and resources (bin, lib, share), to
// be changed by a test.
struct SBuiltTree
{
    SBuiltTree()
    {
        namespace fs = std::filesystem;
        const fs::path built = fs::path(VINDLE_TEST_HOOKS_PATH).parent_path().parent_path();
        fs::create_directories(place.file("bin"));
        fs::create_directories(place.file("lib/vindle"));
        fs::create_directories(share);
        fs::copy_file(VINDLE_TEST_HOOKS_PATH, program);
        fs::copy_file(built / "lib/vindle/vindle-gui-test-hooks.so",
                      place.file("lib/vindle/vindle-gui-test-hooks.so"));
        fs::copy(built / "share/vindle", share, fs::copy_options::recursive);
        std::ofstream(place.file("a.txt")) << "a\n";
        std::ofstream(place.file("b.txt")) << "b\n";
    }
    // A start with windows over the fake main window, in `home`; `env` goes before it.
    SRun start_with_windows(const std::string& home, const std::string& env = "") const
    {
        return run_program_in(home, "timeout 120 " VINDLE_WITH_XVFB " " + program,
                              place.file("a.txt") + " " + place.file("b.txt"),
                              "VINDLE_TEST_FAKE_MAIN_FRAME=1 " + env);
    }
    vindle_test::TempDir place;
    const std::string program = place.file("bin/vindle_test_hooks");
    const std::string share = place.file("share/vindle");
};

// The value of the attribute `name` in the saved configuration of `home` (empty when absent).
std::string saved_attribute(const std::string& home, const std::string& name)
{
    const std::string config = read_file(home + "/config/Nordtafel/Pallwick/vindleconfig.9.xml");
    const std::string key = " " + name + "=\"";
    const std::size_t at = config.find(key);
    if (at == std::string::npos)
        return std::string();
    const std::size_t start = at + key.size();
    return config.substr(start, config.find('"', start) - start);
}
} // namespace

TEST(ZPVindleProgramTest, RunWithWindowsEndsAtOnceWhenItsResourcesDoNotLoad)
{
    SBuiltTree tree;
    vindle_test::TempDir home;
    const SRun shown = tree.start_with_windows(home.path);
    EXPECT_EQ(1, shown.status) << shown.err;
    EXPECT_NE(std::string::npos, shown.err.find("vindle-test-hook: main frame shown")) << shown.err;

    // The shipped archive with a corrupt third file: no frame, no dialog, 255.
    vindle_test::write_file(tree.place.file("nqscc_common.xrc"), "<?xml version=\"1.0\"?>\n<resource><object");
    vindle_test::run("cd " + vindle_test::shell_quoted(tree.place.path) + " && zip -q " + tree.share
                     + "/ui.zip nqscc_common.xrc");
    vindle_test::TempDir fresh;
    const SRun failed = tree.start_with_windows(fresh.path);
    EXPECT_EQ(255, failed.status) << failed.err;
    EXPECT_NE(std::string::npos, failed.err.find("vindle-test-hook: GUI OnInit")) << failed.err;
    EXPECT_EQ(std::string::npos, failed.err.find("main frame")) << failed.err;
    EXPECT_EQ(std::string::npos, failed.err.find("dialog")) << failed.err;
}

// Start-up scripts in the GUI shell: the windows-only members take their arguments, the
// script settings are an object that every save stores and the next start reads back.
TEST(ZPVindleProgramTest, StartUpScriptsInTheGuiShellKeepTheScriptSettings)
{
    SBuiltTree tree;
    vindle_test::TempDir home;
    const std::string script = home.path + "/s.js";
    vindle_test::write_file(script, "var r = [];\n"
                                    "try { popup_menu(1); } catch (e) { r.push(e.name + ': ' + e.message); }\n"
                                    "r.push(typeof scripts_settings);\n"
                                    "scripts_settings.kept = 'five';\n"
                                    "alert(r.join('|'));\n"
                                    "exit(3);\n");
    const std::string program = std::string("timeout 120 " VINDLE_WITH_XVFB " ") + tree.program;
    const SRun first = run_program_in(home.path, program, "--script " + script,
                                      "VINDLE_TEST_FAKE_MAIN_FRAME=1");
    EXPECT_EQ(3, first.status) << first.err;
    EXPECT_NE(std::string::npos,
              first.err.find("dialog Script Message|TypeError: parameter 0 should be an object|object"))
        << first.err;
    const SRun second = run_program_in(home.path, program,
                                       "--script-text \"alert('kept ' + scripts_settings.kept);"
                                       " exit(4)\"",
                                       "VINDLE_TEST_FAKE_MAIN_FRAME=1");
    EXPECT_EQ(4, second.status) << second.err;
    EXPECT_NE(std::string::npos, second.err.find("dialog Script Message|kept five")) << second.err;
}

TEST(ZPVindleProgramTest, TipsFollowTheMainWindowAndRememberWhereTheyStopped)
{
    SBuiltTree tree;
    vindle_test::TempDir home;
    // The first tip is on the shipped file's second line: the next start shows the third.
    struct Row
    {
        const char* env;
        const char* tip;
        const char* next;
        const char* show;
    };
    const Row rows[] = {
        {"", "Compare two files by giving both on the command line", "2", ""},
        {"", "A three-way merge takes the common ancestor first", "3", ""},
        {"VINDLE_TEST_UNTICK=1", "With --cli the comparison runs without windows", "4", "no"},
        {"", nullptr, "4", "no"},
    };
    for (const Row& row : rows) {
        const SRun run = tree.start_with_windows(home.path, row.env);
        EXPECT_EQ(1, run.status) << run.err;
        const std::size_t frame = run.err.find("vindle-test-hook: main frame shown");
        const std::size_t dialog = run.err.find("vindle-test-hook: dialog Tip of the Day");
        ASSERT_NE(std::string::npos, frame) << run.err;
        if (row.tip != nullptr) {
            EXPECT_LT(frame, dialog) << run.err;
            EXPECT_NE(std::string::npos, run.err.find(row.tip, dialog)) << row.tip << "\n" << run.err;
        } else {
            EXPECT_EQ(std::string::npos, dialog) << run.err;
        }
        EXPECT_EQ(row.next, saved_attribute(home.path, "last_tip")) << run.err;
        EXPECT_EQ(row.show, saved_attribute(home.path, "show_tip")) << run.err;
    }

    // Without the tips file the dialog shows the provider's notice.
    std::filesystem::remove(tree.share + "/tips.txt");
    vindle_test::TempDir fresh;
    const SRun missing = tree.start_with_windows(fresh.path);
    EXPECT_NE(std::string::npos,
              missing.err.find("vindle-test-hook: dialog Tip of the Day|Did you know...|Tips not available"))
        << missing.err;
}

TEST(ZPVindleProgramTest, HelpSettingsRoundTripThroughRunsWithAndWithoutWindows)
{
    SBuiltTree tree;
    vindle_test::TempDir home;
    ASSERT_EQ(1, tree.start_with_windows(home.path).status);
    const std::string folder = home.path + "/config/Nordtafel/Pallwick";
    std::string config = read_file(folder + "/vindleconfig.9.xml");
    const std::string empty = "help_settings=\"\"";
    ASSERT_NE(std::string::npos, config.find(empty)) << config;

    // A command-line run that writes its settings (it read an older generation) keeps the
    // text as it was, byte for byte.
    const std::string odd = "hcW=612 [x] &amp; &quot;q&quot; \xc3\xbc\t%";
    config.replace(config.find(empty), empty.size(), "help_settings=\"" + odd + "\"");
    std::filesystem::remove(folder + "/vindleconfig.9.xml");
    vindle_test::write_file(folder + "/vindleconfig.xml", config);
    const SRun cli = run_program_in(home.path, VINDLE_PATH,
                                    "--cli -u " + tree.place.file("a.txt") + " " + tree.place.file("b.txt"));
    ASSERT_EQ(0, cli.status) << cli.err;
    ASSERT_TRUE(std::filesystem::exists(folder + "/vindleconfig.9.xml"));
    EXPECT_EQ(odd, saved_attribute(home.path, "help_settings"));

    // A run with windows restores the help window's store and writes it back.
    const SRun gui = tree.start_with_windows(home.path);
    EXPECT_EQ(1, gui.status) << gui.err;
    EXPECT_EQ("hcW=612 [x] &amp; &quot;q&quot; \xc3\xbc\t%\n", saved_attribute(home.path, "help_settings"));
}

// A remote argument is a remote URL; the query a comparison asks its sources first finds no
// server on the loopback interface's discard port (nothing listens there, nothing is sent)
// and the run ends with 255 without waiting.
TEST(ZPVindleProgramTest, RemoteArgumentsFailAtOnceWithoutTransfers)
{
    vindle_test::TempDir files;
    vindle_test::TempDir home;
    std::ofstream(files.file("b.txt")) << "one\n";
    const SRun run = run_program_in(home.path, "timeout 60 " VINDLE_PATH,
                                    "--cli -u ftp://127.0.0.1:9/a.txt " + files.file("b.txt"),
                                    "LD_DEBUG=files LD_DEBUG_OUTPUT=" + home.path + "/ld");
    EXPECT_EQ(255, run.status) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("(ftp://127.0.0.1:9/a.txt)")) << run.err;
    // The job set the transfer library up first: the remote module and libcurl are loaded.
    const std::string loaded = loader_report(home.path);
    EXPECT_NE(std::string::npos, loaded.find("vindle-remote.so")) << loaded;
    EXPECT_NE(std::string::npos, loaded.find("libcurl.so")) << loaded;
}
