// The front corvalen-ext and the file-manager scripts run as processes, with a temporary HOME,
// LANG per case and a stub main program that records its arguments and environment.
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
using vindle_test::read_file;
using vindle_test::run;
using vindle_test::run_command;
using vindle_test::shell_quoted;

// Each test runs the front through a shell in a scratch tree, then compares its output, exit
// status, settings file or the record the stub left. SetUp() builds the tree and makes the stub
// the remembered program, remember() replaces the settings, front() runs the command, and
// stub_argv() releases the stub and collects its arguments. The files "go" and "argv" in the root
// are shared between these steps. Both must be removed before another run whose stub is to be held
// back, or the earlier round's files answer for the new one.
class CorvalenExtProgramTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() makes gtest skip the test body. With an empty path, the names
        // built below would start at the file system root.
        ASSERT_FALSE(scratch.path.empty());
        root = scratch.path;
        home = root + "/home";
        ini = home + "/.config/Nordtafel/Pallwick/shellext.ini";
        // The space in the name is deliberate input: a place that splits the remembered program at
        // blanks would fail to start it.
        stub = root + "/bin/vindle stub";
        run("mkdir -p " + shell_quoted(home + "/.config/Nordtafel/Pallwick") + " "
            + shell_quoted(root + "/bin") + " " + shell_quoted(root + "/work/sub"));
        // The stub waits for "go", so a test sees whether the front waited for it.
        std::ofstream(stub) << "#!/bin/sh\n"
                               "d=" + shell_quoted(root) + "\n"
                               "i=0; while [ ! -e \"$d/go\" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n"
                               "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$d/argv.tmp\"\n"
                               "env > \"$d/env\"\n"
                               "mv \"$d/argv.tmp\" \"$d/argv\"\n";
        // The temporary stream above is closed at the end of its statement, so the script is
        // complete before it is made executable and run.
        run("chmod +x " + shell_quoted(stub));
        remember("", "", stub);
    }
    void remember(const std::string& left, const std::string& ancestor, const std::string& program)
    {
        // Opening truncates the file, so empty arguments clear what an earlier call remembered.
        // RefusesAndRemembers compares the whole file with this same layout, so the two must
        // change together.
        std::ofstream(ini) << "[vindleshellext]\nleft=" << left << "\nancestor=" << ancestor
                           << "\ncorvalen=" << program << "\n";
    }

    // Runs the front in root/work with HOME and LANG set; returns its standard output (kept in
    // a file: a pipe would stay open in the started stub), sets the status.
    std::string front(const std::string& arguments, int* status, const std::string& lang = "C",
                      const std::string& prefix = "")
    {
        // `arguments` goes in unquoted so that the shell splits it, which leaves callers to quote
        // names with special characters. `prefix` stands after the assignments, so a tracer put
        // there inherits the same environment as the front. Relative names resolve against
        // root/work.
        run_command("cd " + shell_quoted(root + "/work") + " && HOME=" + shell_quoted(home)
                               + " LANG=" + shell_quoted(lang) + " DISPLAY=:42 XDG_RUNTIME_DIR=/run/x "
                               + prefix + CORVALEN_EXT_PATH + " " + arguments + " >"
                               + shell_quoted(root + "/out") + " 2>" + shell_quoted(root + "/err"),
                           status);
        return read_file(root + "/out");
    }

    // Lets the stub go on and returns its argv lines, or "" when it did not run within
    // `tries` times 25 ms.
    std::string stub_argv(int tries = 200)
    {
        // "go" stays in place after the call, so a stub started later in the same test runs
        // without waiting unless the test removes it.
        std::ofstream(root + "/go") << "";
        // The stub moves "argv" into place as its last step, after writing "env", so once it
        // exists both files are complete. The default of 200 tries gives 5 seconds. Tests that
        // expect no start pass 20, which is half a second.
        for (int i = 0; i < tries && access((root + "/argv").c_str(), F_OK) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        return read_file(root + "/argv");
    }

    vindle_test::TempDir scratch;
    std::string root, home, ini, stub;
};

TEST_F(CorvalenExtProgramTest, ListsTheMenu)
{
    int status = -1;
    EXPECT_EQ("submenu\tCompare with Corvalen\n"
              "0\tSelect as First Item to Compare\n1\tSelect as Ancestor\n5\tOpen as Conflict\n",
              front("--list -- a.txt", &status));
    EXPECT_EQ(0, status);
    // Two paths give one direct entry with no submenu line, whereas one path gives a submenu.
    EXPECT_EQ("4\tCompare with Corvalen\n", front("--list -- a b", &status));
    remember(home + "/Documents/a.txt", "", stub);
    // The remembered first item adds action 2, and its label shows the path with the home folder
    // shortened to "~". The language comes from LANG alone, since the arguments are those of the
    // first call.
    EXPECT_EQ("submenu\tMit Corvalen vergleichen\n0\tAls erstes Element wählen\n1\tAls Vorgänger wählen\n"
              "5\tAls Konflikt öffnen\n2\tMit \"~/Documents/a.txt\" vergleichen\n",
              front("--list -- a.txt", &status, "de_DE.UTF-8"));
    // A selection that fits no action is not an error: the output is empty and the status is still
    // 0. The same holds below when no program is remembered.
    EXPECT_EQ("", front("--list -- a b c d", &status));
    EXPECT_EQ(0, status);
    remember("", "", "");
    EXPECT_EQ("", front("--list -- a.txt", &status));
    EXPECT_EQ(0, status);
}

TEST_F(CorvalenExtProgramTest, RunsAnAction)
{
    const std::string work = root + "/work";
    remember("/r/left", "/r/anc", stub);
    // `argv` holds one argument per line, as the stub prints them. Action 4 hands the selection
    // over in reverse, so "A B C" arrives as C, B, A. Actions 2 and 3 put the remembered paths
    // first, with the ancestor ahead of the left item.
    struct Case
    {
        std::string arguments;
        std::string argv;
    } cases[] = {
        {"--run 4 -- A B C", work + "/C\n" + work + "/B\n" + work + "/A\n--reorder\n"},
        {"--run 2 -- sub/../x.txt", "/r/left\n" + work + "/x.txt\n--reorder2\n"},
        {"--run 3 -- ./x.txt", "/r/anc\n/r/left\n" + work + "/x.txt\n--reorder2\n"},
        {"--run 5 -- /abs//dir/./c.txt", "/abs/dir/c.txt\n--open-conflict\n"},
    };
    for (const Case& c : cases) {
        // A leftover "go" would let the stub finish at once and spoil the check that the front did
        // not wait. A leftover "argv" would pass for this case's result.
        unlink((root + "/go").c_str());
        unlink((root + "/argv").c_str());
        int status = -1;
        front(c.arguments, &status);
        EXPECT_EQ(0, status) << c.arguments;
        // The front returned while the stub still waits: it did not wait for the program.
        EXPECT_NE(0, access((root + "/argv").c_str(), F_OK)) << c.arguments;
        // This releases the stub, so it has to come after the check above.
        EXPECT_EQ(c.argv, stub_argv()) << c.arguments;
    }
    // Each run overwrites "env", so this is the environment of the last case.
    const std::string env = read_file(root + "/env");
    EXPECT_NE(std::string::npos, env.find("DISPLAY=:42\n"));
    EXPECT_NE(std::string::npos, env.find("XDG_RUNTIME_DIR=/run/x\n"));
    EXPECT_NE(std::string::npos, env.find("HOME=" + home + "\n"));
}

TEST_F(CorvalenExtProgramTest, PathsAreAbsoluteAsRealpathGivesThem)
{
    // The link tells textual clean-up from link resolution: "link/./c" must become work/link/c,
    // not work/sub/c.
    run("ln -s sub " + shell_quoted(root + "/work/link"));
    int status = -1;
    for (const std::string name : {"a", "./a", "link/../b", "link/./c", "../work//d", "sub/../../.."}) {
        unlink((root + "/go").c_str());
        unlink((root + "/argv").c_str());
        front("--run 5 -- " + shell_quoted(name), &status);
        EXPECT_EQ(0, status);
        // With -s links are not resolved, and with -m the named files need not exist.
        // "sub/../../.." climbs to the parent of the scratch root.
        const std::string expected = run("cd " + shell_quoted(root + "/work") + " && realpath -s -m "
                                         + shell_quoted(name));
        EXPECT_EQ(expected + "\n--open-conflict\n", stub_argv()) << name;
    }
}

TEST_F(CorvalenExtProgramTest, RefusesAndRemembers)
{
    int status = -1;
    front("--run 4 -- only.txt", &status);
    EXPECT_EQ(1, WEXITSTATUS(status));
    EXPECT_EQ("action 4 not available for this selection\n", read_file(root + "/err"));
    EXPECT_EQ("[vindleshellext]\nleft=\nancestor=\ncorvalen=" + stub + "\n", read_file(ini));
    // The "go" created here remains, so a stub wrongly started by the memorizing actions below
    // would write "argv" without delay and be caught within the short wait.
    EXPECT_EQ("", stub_argv(20));

    front("--run 1 -- base.txt", &status);
    EXPECT_EQ(0, status);
    front("--run 0 -- sub/left.txt", &status);
    EXPECT_EQ(0, status);
    // The second action must keep the ancestor stored by the first, and both relative names are
    // stored as absolute paths.
    EXPECT_EQ("[vindleshellext]\nleft=" + root + "/work/sub/left.txt\nancestor=" + root
                  + "/work/base.txt\ncorvalen=" + stub + "\n",
              read_file(ini));
    EXPECT_EQ("", stub_argv(20)) << "a memorizing action starts nothing";

    // Malformed command lines end with 2, unlike the 1 above for a well-formed action that does
    // not suit the selection.
    for (const char* bad : {"", "--run", "--run x -- a", "--run 1", "--list a"}) {
        front(bad, &status);
        EXPECT_EQ(2, WEXITSTATUS(status)) << bad;
    }
}

TEST_F(CorvalenExtProgramTest, StartsTheProgramDirectly)
{
    int status = -1;
    std::ofstream(root + "/go") << ""; // strace -f follows the stub to its end
    // The large -s keeps strace from cutting the long paths that are compared in full below.
    front("--run 4 -- a b", &status, "C",
          "strace -f -qq -s 4096 -e trace=execve -o " + shell_quoted(root + "/trace") + " ");
    EXPECT_EQ(0, status);
    stub_argv();
    const std::string trace = read_file(root + "/trace");
    // The second program run is the stub, by its path, with no shell in between.
    std::istringstream lines(trace);
    std::vector<std::string> execs;
    for (std::string line; std::getline(lines, line);)
        if (line.find("execve(") != std::string::npos && line.find("= 0") != std::string::npos)
            execs.push_back(line);
    // The first successful execve is the front itself, started by strace. The check is fatal
    // because execs[1] is read next.
    ASSERT_GE(execs.size(), 2u) << trace;
    EXPECT_NE(std::string::npos, execs[1].find("execve(\"" + stub + "\", [\"" + stub + "\", \""
                                                + root + "/work/b\", \"" + root + "/work/a\", \"--reorder\"]"))
        << trace;
}

TEST_F(CorvalenExtProgramTest, RemembersThroughARenamedSibling)
{
    int status = -1;
    front("--run 0 -- left.txt", &status, "C",
          "strace -f -qq -s 4096 -e trace=openat,rename,renameat,renameat2 -o "
              + shell_quoted(root + "/trace") + " ");
    EXPECT_EQ(0, status);
    const std::string trace = read_file(root + "/trace");
    // The file itself is only opened for reading; the new text goes to a sibling.
    std::istringstream lines(trace);
    bool renamed = false;
    for (std::string line; std::getline(lines, line);) {
        // The closing quote in the pattern limits the match to the settings file itself and leaves
        // out siblings whose names merely begin with its path.
        if (line.find("\"" + ini + "\", O_") != std::string::npos) {
            EXPECT_NE(std::string::npos, line.find("O_RDONLY")) << line;
        }
        // The source must be the settings path plus a dot and a suffix, and the target must be the
        // settings path as the last argument of the call.
        if (line.find("rename") != std::string::npos && line.find("\"" + ini + ".") != std::string::npos
            && line.find("\"" + ini + "\")") != std::string::npos)
            renamed = true;
    }
    EXPECT_TRUE(renamed) << trace;
    EXPECT_EQ("[vindleshellext]\nleft=" + root + "/work/left.txt\nancestor=\ncorvalen=" + stub + "\n",
              read_file(ini));
}

TEST_F(CorvalenExtProgramTest, ScriptsCallTheFront)
{
    const std::string dir = CORVALEN_SCRIPTS_DIR;
    const char* names[] = {"Select as First Item to Compare", "Select as Ancestor", "Open as Conflict",
                           "Compare to \"…\"", "Compare using \"…\" as ancestor",
                           "Compare with Corvalen"};
    for (const char* name : names) {
        const std::string path = dir + "/" + name;
        EXPECT_EQ(0, access(path.c_str(), X_OK)) << name;
        const std::string text = read_file(path);
        EXPECT_NE(std::string::npos, text.find("exec '" CORVALEN_EXT_PATH "' --run ")) << name;
        // The quoted "$@" after "--" keeps names with spaces whole and stops names with a leading
        // dash from being read as options.
        EXPECT_NE(std::string::npos, text.find(" -- \"$@\"\n")) << name;
        run("shellcheck -s sh " + shell_quoted(path));
    }
    int status = -1;
    // One script is run for real, with a name containing a space. Standard output is discarded
    // because the started stub inherits it and would hold a pipe open.
    run_command("cd " + shell_quoted(root + "/work") + " && HOME=" + shell_quoted(home) + " "
                    + shell_quoted(dir + "/Compare with Corvalen") + " 'one file' two >/dev/null",
                &status);
    EXPECT_EQ(0, status);
    EXPECT_EQ(root + "/work/two\n" + root + "/work/one file\n--reorder\n", stub_argv());
}
} // namespace
