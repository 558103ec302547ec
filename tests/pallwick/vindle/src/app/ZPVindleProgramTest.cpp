// The built program on the command line: banner, usage, parse errors, and the console host
// that never starts the GUI toolkit. Each run gets a fresh HOME and XDG folders, DISPLAY
// ":987" (no such display) and no WAYLAND_DISPLAY.
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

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

// Runs `program args` with the isolated environment; `env` goes before the program
// (e.g. "G_DEBUG=fatal-criticals"), `wrapper` around it (e.g. strace). The `--sip` runs
// also go without DISPLAY.
SRun run_program(const std::string& program, const std::string& args, const std::string& env = "",
                 const std::string& wrapper = "")
{
    const std::string display =
        args.find("--sip") != std::string::npos ? "-u DISPLAY" : "DISPLAY=:987";
    vindle_test::TempDir home;
    const std::string out = home.path + "/stdout", err = home.path + "/stderr";
    const std::string command = "env -u WAYLAND_DISPLAY " + display + " HOME=" + home.path
                                + " XDG_CONFIG_HOME=" + home.path + "/config XDG_DATA_HOME="
                                + home.path + "/data XDG_CACHE_HOME=" + home.path + "/cache "
                                + env + " " + wrapper + " " + program + " " + args + " >" + out
                                + " 2>" + err + " </dev/null";
    SRun run;
    vindle_test::run_command(command, &run.status);
    run.status = WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
    run.out = read_file(out);
    run.err = read_file(err);
    return run;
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
    }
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
    const SRun run = run_program("xvfb-run -a " VINDLE_TEST_HOOKS_PATH,
                                 files.file("a.txt") + " " + files.file("b.txt"));
    EXPECT_NE(std::string::npos, run.err.find("vindle-test-hook: GUI OnInit")) << run.err;
}

TEST(ZPVindleProgramTest, GuiHostRunsTheStartWithWindowsUntilTheMainWindowCloses)
{
    vindle_test::TempDir files;
    std::ofstream(files.file("a.txt")) << "a\n";
    std::ofstream(files.file("b.txt")) << "b\n";
    // The fake main window asks to quit through the exit command once the loop runs.
    const SRun run = run_program("timeout 120 xvfb-run -a " VINDLE_TEST_HOOKS_PATH,
                                 files.file("a.txt") + " " + files.file("b.txt"),
                                 "VINDLE_TEST_FAKE_MAIN_FRAME=1");
    const std::string expected = "vindle-test-hook: GUI OnInit\n"
                                 "vindle-test-hook: open 1 documents, one selected\n"
                                 "vindle-test-hook: main frame shown\n"
                                 "vindle-test-hook: close\n"
                                 "vindle-test-hook: main frame gone\n";
    EXPECT_NE(std::string::npos, run.err.find(expected)) << run.err;
    // A comparison of two files that may be changed ends with 1 when its window closes.
    EXPECT_EQ(1, run.status) << run.err;
}
} // namespace
