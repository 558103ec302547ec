// The clisorbane program as a shell runs it: exit status, messages on standard error,
// nothing on standard output, the crash report and the libraries it links.
#include "tests/extractor/ExtractorTestSupport.h"

#include <gtest/gtest.h>
#include <string>

using namespace extractor_test;
using vindle_test::shell_quoted;

namespace
{
// Starts the built program through a shell in a scratch folder and checks the exit status and the
// captured streams held in SRun. An optional last argument to run_program changes the environment,
// for example to remove a variable or move HOME. The ordinary build serves most tests, while the
// crash report needs the variant with test hooks. Both paths are fixed when the tests are built
// and are quoted before they enter a command line.
const std::string k_program = CLISORBANE_PATH;
const std::string k_test_hooks_program = CLISORBANE_TEST_HOOKS_PATH;

bool starts_with(const std::string& text, const std::string& prefix)
{
    // A text shorter than the prefix compares as unequal instead of throwing, since position 0 is
    // valid even in an empty string.
    return text.compare(0, prefix.size(), prefix) == 0;
}

TEST(ClisorbaneProgram, StatusAndMessages)
{
    // The rows also fix the order of the checks. "in.xyz" alone reports the missing destination
    // with 255, not the unknown format with 1, so the destination is checked first. --version wins
    // over a bad -f value. -q silences the unrecognized format message but not the one about the
    // destination.
    const struct
    {
        // Pasted into the shell command unquoted, so the shell splits the words itself and turns
        // '' into an empty argument.
        const char* arguments;
        int status;
        // Standard error exactly, or (with `prefix`) its beginning.
        const char* message;
        // Set where the usage text follows, so that only its beginning is pinned and the list of
        // options can change without touching these rows.
        bool prefix;
    } cases[] = {
        {"--version", 0, "1.2 build 10\n", false},
        {"--version doc.doc -f bogus", 0, "1.2 build 10\n", false},
        {"", 255, "", false},
        {"a.txt b.txt -o o", 255, "Unexpected parameter 'b.txt'\nUsage: clisorbane", true},
        {"-h", 255, "Unknown option 'h'\nUsage: clisorbane", true},
        {"-H", 255, "Usage: clisorbane", true},
        {"--help", 255, "Usage: clisorbane", true},
        {"-f TEXT in.doc -o out.txt", 255, "invalid format TEXT\n", false},
        {"-f Xml in.doc -o out.txt", 255, "invalid format Xml\n", false},
        {"in.xyz -o out.txt", 1, "in.xyz not in a recognized format\n", false},
        {"-q in.xyz -o out.txt", 1, "", false},
        {"notes -o out.txt", 1, "notes not in a recognized format\n", false},
        {"in.xyz -o out.txt -f folder", 1, "in.xyz not in a recognized format\n", false},
        {"in.xyz", 255, "missing destination (option to)\n", false},
        {"in.xyz -o ''", 255, "missing destination (option to)\n", false},
        {"-q in.xyz", 255, "missing destination (option to)\n", false},
        {"-o", 255, "Option 'o' requires a value.\nUsage: clisorbane", true},
    };
    // All rows share one folder, which lets the single check after the loop cover every run. None
    // of the named input files is created in it.
    ScratchFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        const SRun run = run_program(shell_quoted(k_program) + " " + c.arguments, folder.path);
        EXPECT_EQ(c.status, run.status);
        EXPECT_EQ("", run.out);
        if (c.prefix)
            EXPECT_TRUE(starts_with(run.err, c.message)) << run.err;
        else
            EXPECT_EQ(c.message, run.err);
    }
    // Nothing was written anywhere.
    EXPECT_FALSE(std::filesystem::exists(folder / "out.txt"));
}

TEST(ClisorbaneProgram, EveryFormatNameIsAccepted)
{
    ScratchFolder folder;
    for (const char* format : {"xml", "text", "html", "binary", "folder"})
    {
        SCOPED_TRACE(format);
        const SRun run = run_program(shell_quoted(k_program) + " in.xyz -o out -f " + format,
                                     folder.path);
        // Status 1 with this message shows that the format name was accepted: a bad name ends with
        // 255 and "invalid format" before the input is judged.
        EXPECT_EQ(1, run.status);
        EXPECT_EQ("in.xyz not in a recognized format\n", run.err);
    }
}

// The failure message is converted to the console's encoding; what it cannot show is
// substituted, and the run still fails with 1.
TEST(ClisorbaneProgram, MessageInTheConsoleEncoding)
{
    ScratchFolder folder;
    const SRun utf8 = run_program(shell_quoted(k_program) + " \xC3\xA9.xyz -o out", folder.path);
    EXPECT_EQ(1, utf8.status);
    EXPECT_EQ("\xC3\xA9.xyz not in a recognized format\n", utf8.err);

    const SRun ascii =
        run_program(shell_quoted(k_program) + " \xC3\xA9.xyz -o out", folder.path, "LC_ALL=C");
    EXPECT_EQ(1, ascii.status);
    const std::string tail = ".xyz not in a recognized format\n";
    // Guards the subtraction in the next check, which would wrap around if the message were
    // shorter than the tail. What stands in for é is left open; it only has to be ASCII.
    ASSERT_GT(ascii.err.size(), tail.size());
    EXPECT_EQ(tail, ascii.err.substr(ascii.err.size() - tail.size()));
    for (char c : ascii.err)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80) << ascii.err;

    // A name that is not UTF-8 at all is shown too, never a crash.
    const SRun raw = run_program("bash -c " + shell_quoted(shell_quoted(k_program) +
                                                           " $'\\xff\\xfe.xyz' -o out"),
                                 folder.path);
    // The $'...' form that produces the raw bytes FF and FE belongs to bash, so bash is started
    // explicitly and the whole command is quoted a second time for the outer shell. Each of the
    // two bytes is shown as one question mark.
    EXPECT_EQ(1, raw.status);
    EXPECT_EQ("??.xyz not in a recognized format\n", raw.err);
}

TEST(ClisorbaneProgram, RunsWithoutDisplayAndLinksNoGui)
{
    ScratchFolder folder;
    // The -u switches remove both display variables from the child's environment only.
    const SRun run =
        run_program(shell_quoted(k_program) + " --version", folder.path, "-u DISPLAY -u WAYLAND_DISPLAY");
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("1.2 build 10\n", run.err);
    int status = -1;
    // The script's exit status decides the result, and its output is shown only when the check
    // fails.
    const std::string out = vindle_test::run_command(
        shell_quoted(std::string(VINDLE_SOURCE_DIR) + "/tests/support/check-no-gui.sh") + " " +
            shell_quoted(k_program),
        &status);
    EXPECT_EQ(0, status) << out;
}

// A forced crash writes a zip report into the desktop folder xdg-user-dir names, else the
// home folder, and says where.
TEST(ClisorbaneProgram, CrashReport)
{
    ScratchFolder home;
    std::filesystem::create_directories(home.path / ".config");
    std::filesystem::create_directories(home.path / "Schreibtisch");
    // $HOME is written literally into the file; xdg-user-dir expands it when it reads the setting.
    write_file(home / ".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    // XDG_CONFIG_HOME has to go, because it would take precedence over the .config folder prepared
    // under the scratch home.
    const std::string env = "-u XDG_CONFIG_HOME HOME=" + shell_quoted(home.path.string()) +
                             " LC_ALL=C.UTF-8";
    const std::string desktop =
        vindle_test::run("env " + env + " xdg-user-dir DESKTOP");
    // Confirms the prepared setting before any crash, so a later failure points at the program and
    // not at the setup.
    ASSERT_EQ(home / "Schreibtisch", desktop);

    // The second run finds report 1 in place and has to choose number 2.
    for (int n = 1; n <= 2; ++n)
    {
        const SRun run = run_program(shell_quoted(k_test_hooks_program) +
                                         " --crash-test secret-input.doc -o out.txt",
                                     home.path, env);
        const std::string report = desktop + "/clisorbane-crash-report-" + std::to_string(n) + ".zip";
        // The shell adds its own line on the killed program.
        EXPECT_TRUE(starts_with(run.err, "Report generated in \"" + report + "\".\n")) << run.err;
        EXPECT_NE(0, run.status);
        int status = -1;
        const std::string listing =
            vindle_test::run_command("unzip -t " + shell_quoted(report), &status);
        // `unzip -t` checks the archive's integrity, so a report cut off by the crash would fail
        // here.
        EXPECT_EQ(0, status) << listing;
        const std::string content = vindle_test::run("unzip -p " + shell_quoted(report));
        // Signal 11 is SIGSEGV on Linux.
        EXPECT_TRUE(starts_with(content, "1.2 build 10\nSignal: 11")) << content;
        // The input name was on the command line of the crashed run and must not appear in the
        // report.
        EXPECT_EQ(std::string::npos, content.find("secret-input")) << content;
    }

    // No desktop folder: the home folder.
    ScratchFolder bare;
    // This home has neither a user-dirs file nor a Desktop folder, so the report lands in the home
    // folder itself, and numbering starts at 1 again.
    const SRun run = run_program(shell_quoted(k_test_hooks_program) + " --crash-test x -o y",
                                 bare.path,
                                 "-u XDG_CONFIG_HOME HOME=" + shell_quoted(bare.path.string()));
    EXPECT_TRUE(starts_with(
        run.err, "Report generated in \"" + (bare / "clisorbane-crash-report-1.zip") + "\".\n"))
        << run.err;
    EXPECT_TRUE(std::filesystem::exists(bare / "clisorbane-crash-report-1.zip"));
}

// The switch exists only in the test variant.
TEST(ClisorbaneProgram, CrashSwitchIsNotInTheProgram)
{
    ScratchFolder folder;
    const SRun run =
        run_program(shell_quoted(k_program) + " --crash-test x -o y", folder.path);
    // 255 is the status of a usage error, so the ordinary build rejects the switch while reading
    // its arguments and never reaches a crash.
    EXPECT_EQ(255, run.status);
    EXPECT_TRUE(starts_with(run.err, "Unknown long option 'crash-test'")) << run.err;
}
} // namespace
