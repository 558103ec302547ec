// The file-manager extension installer and "shellext.ini". The cases run in a copy of this
// program placed in a temporary tree's bin/, so that "$(APP_DIR)/../lib/vindle" is a stub
// tree of that temporary tree, with HOME and XDG_DATA_HOME pointing into it.
#include "pallwick/vindle/src/desktop/ZPVindleShellExtensions.h"
#include "tests/pallwick/common/src/services/NQUserInterfaceFakes.h"

#include "Zub/zublib/core/ZubError.h"

#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using vindle_test::read_file;
using vindle_test::write_file;

// Names the environment variable that carries the temporary tree's root to the copied program. The
// driver cases skip when it is set and the SuiteInTree cases skip when it is not, so one binary
// plays both parts.
const char* const kChild = "VINDLE_SHELLEXT_TREE";

std::string run(const std::string& command)
{
    return vindle_test::run_command(command);
}

std::string self_path()
{
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink does not terminate the buffer, so the string is built from the returned length; a
    // failed call gives an empty path.
    return n > 0 ? std::string(buffer, std::size_t(n)) : std::string();
}

class LoggingInterface : public vindle_test::FakeUserInterface
{
public:
    // Keeps each call as "level|message|origin" and drops the date, which would differ from run to
    // run and defeat exact comparisons.
    void log_with_date(int level, const wxString& message, const wxString& origin,
                       const wxDateTime&) override
    {
        entries.push_back(std::to_string(level) + "|" + std::string(message.utf8_str()) + "|"
                          + std::string(origin.utf8_str()));
    }
    std::vector<std::string> entries;
};

// Fixture for the cases that run in the copy. Its paths are derived from the root in the
// environment, and each case begins with no installation and no stored settings.
struct SuiteInTree : ::testing::Test
{
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so an ordinary run
        // of the whole program never reaches the installer with the user's real HOME.
        if (std::getenv(kChild) == nullptr)
            GTEST_SKIP() << "runs inside the temporary tree";
        root = std::getenv(kChild);
        scripts = root + "/data/nautilus/scripts/Corvalen";
        desktop = root + "/data/applications/corvalen-ext-send.desktop";
        // Expected below HOME/.config although run_cases_in_tree points XDG_CONFIG_HOME at
        // "elsewhere"; a lookup that followed that variable would miss this path.
        ini = root + "/home/.config/Nordtafel/Pallwick/shellext.ini";
        run("rm -rf '" + root + "/data' '" + root + "/home/.config'; mkdir -p '" + root + "/home'");
    }
    std::string stubs() const { return root + "/lib/vindle"; }
    std::string root, scripts, desktop, ini;
};
} // namespace

// The drivers: each builds a temporary tree, lets `fill` put the helpers into its lib/vindle,
// and runs the cases matching `filter` in a copy of this program in its bin/.
void run_cases_in_tree(const std::function<void(const std::string& lib)>& fill, const std::string& filter)
{
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/vindle-shellext-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    const std::string lib = root + "/lib/vindle";
    run("mkdir -p '" + root + "/bin' '" + lib + "' '" + root + "/home'");
    fill(lib);
    const std::string copy = root + "/bin/app_tests";
    run("cp '" + self_path() + "' '" + copy + "'");
    const std::string env = std::string(kChild) + "='" + root + "' HOME='" + root + "/home' XDG_DATA_HOME='" + root
                            + "/data' XDG_CONFIG_HOME='" + root + "/elsewhere' ";
    // The exit status is echoed into the captured text behind the merged output and error streams,
    // so one string holds both the verdict and what to print on failure.
    const std::string out = run(env + "'" + copy + "' --gtest_filter='" + filter + "' 2>&1; echo rc=$?");
    run("rm -rf '" + root + "'");
    // A zero status alone proves little: googletest also ends with 0 when cases were skipped or
    // the filter matched none. The two checks after this one rule those out, so a renamed suite
    // cannot pass unnoticed.
    EXPECT_NE(out.find("rc=0"), std::string::npos) << out;
    EXPECT_EQ(out.find("SKIPPED ]"), std::string::npos) << out;
    EXPECT_EQ(out.find("[  PASSED  ] 0 tests"), std::string::npos) << out;
}

// Stub helpers.
TEST(ShellExtensions, RunInTemporaryTree)
{
    // The filters passed by the drivers already leave this suite out; the guard stops a copy
    // started with a wider filter from building trees within trees.
    if (std::getenv(kChild) != nullptr)
        GTEST_SKIP();
    run_cases_in_tree(
        [](const std::string& lib) {
            run("mkdir -p '" + lib + "/corvalen-filemanager-scripts/sub'");
            write_file(lib + "/corvalen-filemanager-scripts/Compare", "#!/bin/sh\nexit 0\n");
            // The mode matters later: InstallerFollowsTheOption compares the installed script's
            // mode and date with this stub's.
            chmod((lib + "/corvalen-filemanager-scripts/Compare").c_str(), 0755);
            write_file(lib + "/corvalen-filemanager-scripts/sub/Merge", "#!/bin/sh\n");
            write_file(lib + "/corvalen-ext-send.desktop", "[Desktop Entry]\nName=Send\n");
            // An old, fixed date makes a preserved modification time distinguishable from that of
            // a freshly written copy.
            run("touch -d '2020-01-02 03:04:05' '" + lib + "/corvalen-ext-send.desktop'");
        },
        "ShellExtIni*:SuiteInTree*");
}

// The build tree's real file-manager scripts as the shipped helpers: installed into
// XDG_DATA_HOME, the "Compare with Corvalen" entry runs the front, which starts the program
// that "shellext.ini" names.
TEST(ShellExtensions, InstalledActionsInTemporaryTree)
{
    if (std::getenv(kChild) != nullptr)
        GTEST_SKIP();
    run_cases_in_tree(
        [](const std::string& lib) {
            run("cp -a '" CORVALEN_SCRIPTS_DIR "' '" + lib + "/'");
            write_file(lib + "/corvalen-ext-send.desktop", "[Desktop Entry]\nName=Send\n");
        },
        "InstalledActions*");
}

using ShellExtIni = SuiteInTree;
using InstalledActions = SuiteInTree;

TEST_F(InstalledActions, CompareWithCorvalenStartsTheNamedProgram)
{
    LoggingInterface ui;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(fnInstallShellExtensions(&ui, true));
    (void)testing::internal::GetCapturedStderr();
    const std::string action = scripts + "/Compare with Corvalen";
    ASSERT_EQ(access(action.c_str(), X_OK), 0) << action;
    EXPECT_EQ(read_file(ini), "[vindleshellext]\nleft=\nancestor=\ncorvalen=" + root + "/bin/app_tests\n");

    // The test's stub stands for the program: the "corvalen=" line is rewritten after the
    // installation so that the entry's start can be seen without starting a real instance.
    const std::string stub = root + "/bin/program stub";
    // Writes one argument per line, so argument borders stay visible in "argv". The blank in the
    // stub's own name checks that the path from the ini file is not split into words on its way to
    // the start.
    write_file(stub, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + root + "/argv'\n");
    chmod(stub.c_str(), 0755);
    write_file(ini, "[vindleshellext]\nleft=\nancestor=\ncorvalen=" + stub + "\n");

    const std::string work = root + "/work";
    run("mkdir -p '" + work + "'");
    write_file(work + "/one", "1\n");
    write_file(work + "/two", "2\n");
    int status = -1;
    // "-f" follows child processes, and "-s 4096" keeps strace from shortening the argument
    // strings that are matched below. The trace goes to its own file, apart from the entry's
    // output.
    vindle_test::run_command("cd '" + work + "' && strace -f -qq -s 4096 -e trace=execve -o '" + root
                                 + "/trace' '" + action + "' one two >/dev/null 2>&1",
                             &status);
    EXPECT_EQ(status, 0);
    // The entry may return before the named program has written its file, so this polls for up to
    // 200 × 20 ms, about 4 seconds.
    for (int i = 0; i < 200 && access((root + "/argv").c_str(), F_OK) != 0; ++i)
        usleep(20000);
    // The relative names "one two" arrive as absolute paths in reverse order, followed by
    // "--reorder".
    EXPECT_EQ(read_file(root + "/argv"), work + "/two\n" + work + "/one\n--reorder\n");

    // The entry (a shell script) execs the front by its absolute path; the front execs the
    // named program directly, with no shell in between.
    std::vector<std::string> execs;
    {
        const std::string trace = read_file(root + "/trace");
        std::size_t at = 0;
        for (std::size_t end; (end = trace.find('\n', at)) != std::string::npos; at = end + 1) {
            const std::string line = trace.substr(at, end - at);
            // Keeps successful starts only; failed attempts, such as those of a PATH search, end
            // in -1 and would shift the indexes used below. The text is searched for anywhere in
            // the line because "-f" can put a process id in front.
            if (line.find("execve(") != std::string::npos && line.find(" = 0") != std::string::npos)
                execs.push_back(line);
        }
    }
    // Entry 0 is strace's start of the action itself, 1 the front and 2 the named program; the
    // assertion guards the indexing.
    ASSERT_GE(execs.size(), 3u);
    EXPECT_NE(execs[1].find("execve(\"" CORVALEN_EXT_PATH "\", "), std::string::npos)
        << execs[1];
    EXPECT_NE(execs[1].find("\"--run\", \"4\", \"--\", \"one\", \"two\"]"), std::string::npos) << execs[1];
    EXPECT_NE(execs[2].find("execve(\"" + stub + "\", [\"" + stub + "\", \"" + work + "/two\", \"" + work
                            + "/one\", \"--reorder\"]"),
              std::string::npos)
        << execs[2];
}

TEST_F(ShellExtIni, ReadAndWriteByteForByte)
{
    const std::string exe = root + "/bin/app_tests";
    EXPECT_EQ(fnGetShellExtIniPath(), ini);
    // Values come back in the order left, ancestor, corvalen, whatever the order of lines in the
    // file. In the third row "corvalen=/x" lacks its final line break and so counts as not found.
    struct SCase
    {
        const char* stored; // null: no file
        const char* values[3];
        const char* diagnostics;
    } cases[] = {
        {nullptr, {"", "", ""}, ""},
        {"[vindleshellext]\nancestor=A\ncorvalen=/x\nleft=L\n", {"L", "A", "/x"}, ""},
        {"[vindleshellext]\nleft=L\nancestor=\ncorvalen=/x", {"L", "", ""}, "did not find \ncorvalen=\n"},
        {"[vindleshellext]\n", {"", "", ""},
         "did not find \nleft=\ndid not find \nancestor=\ndid not find \ncorvalen=\n"
         ".ini file content was: [vindleshellext]\n\n"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.stored != nullptr ? c.stored : "(none)");
        // Without the folder, the first row also shows that the update can create the file when
        // its parent folders are absent.
        run("rm -rf '" + root + "/home/.config'");
        if (c.stored != nullptr) {
            run("mkdir -p '" + root + "/home/.config/Nordtafel/Pallwick'");
            write_file(ini, c.stored);
        }
        std::string values[3];
        testing::internal::CaptureStderr();
        fnReadShellExtIni(values);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.diagnostics);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(values[i], c.values[i]);
        testing::internal::CaptureStderr();
        fnUpdateShellExtIni();
        (void)testing::internal::GetCapturedStderr();
        // The update keeps left and ancestor as they were read but replaces the program: the
        // second row's "/x" becomes this copy's path.
        EXPECT_EQ(read_file(ini), std::string("[vindleshellext]\nleft=") + c.values[0] + "\nancestor="
                                      + c.values[1] + "\ncorvalen=" + exe + "\n");
        EXPECT_EQ(run("stat -c %a '" + ini + "'"), "600\n");
    }
    // A value with a line break is written empty and reported.
    LoggingInterface ui;
    // Written as it is, the first value would add a second "corvalen=" line to the file. The empty
    // third value is not reported, hence two entries, and the file still names this program.
    std::string values[3] = {"/a\ncorvalen=/bin/evil", "/b\r", ""};
    EXPECT_EQ(fnWriteShellExtIni(values, &ui), 0);
    EXPECT_EQ(read_file(ini), "[vindleshellext]\nleft=\nancestor=\ncorvalen=" + exe + "\n");
    EXPECT_EQ(ui.entries.size(), 2u);
}

TEST_F(SuiteInTree, ParseAndCurrentItems)
{
    // Items are separated by "|" and their fields by ";". "dir=yes" marks a folder, while a bare
    // "dir" is accepted and leaves the item a plain file.
    struct SCase
    {
        const char* text;
        std::vector<std::string> expected; // destination|source|folder
    } cases[] = {
        {"a=b;dir=yes|c=d", {"a|b|1", "c|d|0"}},
        {"a=b;dir", {"a|b|0"}},
        {"", {}},
    };
    for (const SCase& c : cases) {
        CZUBList<SFileInstallation> parsed;
        fnParseFileInstallations(ZubDescStr(c.text), parsed);
        std::vector<std::string> got;
        for (auto it = parsed.Begin(); it != parsed.End(); ++it)
            got.push_back(std::string(it->destination.to_wx().utf8_str()) + "|"
                          + std::string(it->source.to_wx().utf8_str()) + "|"
                          + (it->is_folder_installation() ? "1" : "0"));
        EXPECT_EQ(got, c.expected) << c.text;
    }
    CZUBList<SFileInstallation> parsed;
    try {
        // An unknown key is an error, unlike the bare "dir" above.
        fnParseFileInstallations(ZubDescStr("a=b;x=1"), parsed);
        ADD_FAILURE() << "no error";
    } catch (const ZubError& error) {
        EXPECT_EQ(int(error), 1003);
    }
    // Both folders are made on every parse.
    EXPECT_EQ(run("stat -c %F '" + root + "/data/nautilus/scripts' '" + root + "/data/applications'"),
              "directory\ndirectory\n");

    const std::string source = root + "/src.txt", copy = root + "/copy.txt";
    write_file(source, "12345");
    // A copy one second newer still counts as current, one three seconds newer does not. The last
    // row has equal dates but 4 bytes against 5, so the size decides.
    struct SDate
    {
        const char* copy_date;
        const char* content;
        bool current;
    } dates[] = {{"2020-01-01 00:00:01", "12345", true},
                 {"2020-01-01 00:00:03", "12345", false},
                 {"2020-01-01 00:00:00", "1234", false}};
    for (const SDate& d : dates) {
        write_file(copy, d.content);
        // The dates are set after the content is written, since writing would renew them.
        run("touch -d '2020-01-01 00:00:00' '" + source + "'; touch -d '" + d.copy_date + "' '" + copy + "'");
        EXPECT_EQ(fnIsInstalledItemCurrent(ZubDescStr(source), ZubDescStr(copy)), d.current) << d.copy_date;
    }
    // A folder in place of the copy is merely not current, whereas a missing source throws.
    EXPECT_FALSE(fnIsInstalledItemCurrent(ZubDescStr(source), ZubDescStr(root + "/data")));
    EXPECT_THROW(fnIsInstalledItemCurrent(ZubDescStr(root + "/missing"), ZubDescStr(copy)), ZubError);
}

TEST_F(SuiteInTree, InstallerFollowsTheOption)
{
    const std::string exe = root + "/bin/app_tests";
    const char* note = "5|You generally need to log off before installation or uninstallation of the "
                       "plugin(s) is in effect|Note";
    // Installs or removes only when the check finds the state differing from the option. The
    // returned log is empty when there was nothing to do.
    auto sync = [&](bool wanted) {
        LoggingInterface ui;
        testing::internal::CaptureStderr();
        if (!fnCheckShellExtensions(&ui, wanted))
            (void)fnInstallShellExtensions(&ui, wanted);
        (void)testing::internal::GetCapturedStderr();
        return ui.entries;
    };
    // "diff -r" also lists files present on one side only, so a leftover in the installed folder
    // prevents the exact answer "same".
    auto same = [&] {
        return run("diff -r '" + stubs() + "/corvalen-filemanager-scripts' '" + scripts + "' && cmp '" + stubs()
                   + "/corvalen-ext-send.desktop' '" + desktop + "' && echo same");
    };
    auto dates = [&] { return run("stat -c '%Y %a' '" + scripts + "/Compare' '" + desktop + "' 2>&1"); };

    // Set, missing: installed with dates and modes, the file names this program, the note.
    EXPECT_EQ(sync(true), std::vector<std::string>{note});
    EXPECT_EQ(same(), "same\n");
    EXPECT_EQ(dates(), run("stat -c '%Y %a' '" + stubs() + "/corvalen-filemanager-scripts/Compare' '" + stubs()
                           + "/corvalen-ext-send.desktop'"));
    EXPECT_EQ(read_file(ini), "[vindleshellext]\nleft=\nancestor=\ncorvalen=" + exe + "\n");
    // "%y" adds the fractions of a second, so even a rewrite within the same second would show.
    const std::string before = run("stat -c %Y.%y '" + scripts + "/Compare' '" + desktop + "'");
    EXPECT_TRUE(sync(true).empty());
    EXPECT_EQ(run("stat -c %Y.%y '" + scripts + "/Compare' '" + desktop + "'"), before);

    // Set, current, but the file names another program: installed again, file rewritten.
    write_file(ini, "[vindleshellext]\nleft=/kept\nancestor=\ncorvalen=/other\n");
    // The stray file must vanish, which shows that the installed folder is replaced and not merged
    // into.
    write_file(scripts + "/stray", "x");
    EXPECT_EQ(sync(true), std::vector<std::string>{note});
    EXPECT_EQ(same(), "same\n");
    EXPECT_EQ(read_file(ini), "[vindleshellext]\nleft=/kept\nancestor=\ncorvalen=" + exe + "\n");

    // Cleared, present but naming another program: not active, nothing happens.
    write_file(ini, "[vindleshellext]\nleft=\nancestor=\ncorvalen=/other\n");
    EXPECT_TRUE(sync(false).empty());
    EXPECT_EQ(same(), "same\n");

    // Cleared, present: removed, rewritten, the note; then nothing more.
    fnUpdateShellExtIni();
    EXPECT_EQ(sync(false), std::vector<std::string>{note});
    // "-mindepth 1" leaves out the two folders themselves, which stay behind empty.
    EXPECT_EQ(run("find '" + root + "/data/nautilus/scripts' '" + root + "/data/applications' -mindepth 1"), "");
    EXPECT_TRUE(sync(false).empty());

    // Set, source tree missing: both failures logged, the file rewritten, no note.
    run("mv '" + stubs() + "' '" + root + "/lib/away'");
    run("rm -f '" + ini + "'");
    const std::vector<std::string> failed = sync(true);
    // The tree is moved back before the assertion, which would leave the case on failure.
    run("mv '" + root + "/lib/away' '" + stubs() + "'");
    ASSERT_EQ(failed.size(), 2u);
    // rfind with position 0 tests for a prefix, as the error's own text follows.
    EXPECT_EQ(failed[0].rfind("1|Installation check of file manager extension failed because of error ", 0), 0u)
        << failed[0];
    EXPECT_EQ(failed[1].rfind("1|Installation of file manager extension failed because of error ", 0), 0u)
        << failed[1];
    // The file was deleted before the attempt, so its presence shows that it is written even when
    // the installation fails.
    EXPECT_EQ(read_file(ini), "[vindleshellext]\nleft=\nancestor=\ncorvalen=" + exe + "\n");

    // A folder variable resolving to nothing (its folder cannot be made): both failures,
    // nothing touched.
    write_file(root + "/plain", "");
    // "plain" is a regular file, so no folder can be created below it.
    setenv("XDG_DATA_HOME", (root + "/plain/data").c_str(), 1);
    const std::vector<std::string> rootless = sync(true);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    EXPECT_EQ(run("find '" + root + "/data/nautilus/scripts' '" + root + "/data/applications' -mindepth 1"), "");
    ASSERT_EQ(rootless.size(), 2u);
    EXPECT_NE(rootless[0].find("Installation check of"), std::string::npos);
    EXPECT_NE(rootless[1].find("Installation of"), std::string::npos);
}
