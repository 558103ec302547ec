// The launch layer: command-line splitting against the toolkit's own splitter, argument
// vectors reaching the child exactly (no shell: checked with strace), and exit codes.
#include "tests/pallwick/common/src/services/ProcessTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <wx/cmdline.h>

using namespace vindle_test;

namespace
{
// Checks the launch layer both by direct calls to the splitter and the status conversion and by
// starting real children through the process holders. The expected splits come from wxWidgets by
// way of oracle_split, so the table of lines carries no results of its own. StraceSubject and
// NoShellAndGroupSignals work as a pair: the second runs this program again under strace, then
// reads the trace and the process number that the first one printed.
std::vector<std::string> oracle_split(const std::string& line)
{
    std::vector<std::string> out;
    for (const wxString& arg :
         wxCmdLineParser::ConvertStringToArgs(wxString::FromUTF8(line), wxCMD_LINE_SPLIT_UNIX))
        out.push_back(arg.ToStdString(wxConvUTF8));
    return out;
}

// Runs the redirected holder to its end and returns its standard output.
std::string run_output(ZPRedirectedProcessHolder& holder)
{
    // The flag is set before the start, and the stream is read only after the wait, when the child
    // has finished writing.
    holder.capture_output = true;
    EXPECT_EQ(0, holder.start().code());
    EXPECT_TRUE(wait_for(holder));
    return stream_text(holder.output_stream);
}
} // namespace

TEST(ZPLaunch, SplitsAsTheToolkitDoes)
{
    const char* const lines[] = {
        "",
        "   ",
        "a",
        "a b\tc",
        "  a   b  ",
        "a \"b c\" d",
        "a 'b c' d",
        "\"a'b\" 'c\"d'",
        "a\\ b",
        "a\\\"b",
        "\"a\\\"b\"",
        "'a\\'b'",
        "a\\\\b",
        "trailing\\",
        "\"unclosed quote",
        "'unclosed",
        "x\"y z\"w",
        "\"\" ''",
        "a\"\"b",
        "\t\"tab\tinside\"\t",
        "é \"ü ö\" \\é",
        "--opt=\"v w\" -x",
    };
    for (const char* line : lines)
        EXPECT_EQ(oracle_split(line), ZPLaunch::split_command_line(line)) << line;
    // A result written out by hand, so that the comparison does not rest on the two splitters
    // agreeing alone.
    EXPECT_EQ((std::vector<std::string>{"a", "b c", "d"}),
              ZPLaunch::split_command_line("a \"b c\" d"));
}

TEST(ZPLaunch, ArgumentsReachTheChildExactly)
{
    const std::vector<std::string> args = {"with space", "dq\"", "sq'",   "back\\slash",
                                           "$(ls)",      "*",    "-lead", "é"};
    // The child prints a NUL after each argument. An argument cannot contain one, so a split or
    // joined argument changes the output.
    std::string expected;
    for (const std::string& arg : args)
        expected += arg + '\0';

    ZPRedirectedProcessHolder ready;
    set_arguments(ready, {argv_child(), args[0], args[1], args[2], args[3], args[4], args[5],
                          args[6], args[7]});
    EXPECT_EQ(expected, run_output(ready));

    // The same vector written as one command line, split once.
    ZPRedirectedProcessHolder line;
    // In the C++ text four backslashes put two on the command line, and the splitter turns those
    // into one. The * and $(ls) must arrive as written, since nothing expands them.
    line.command = u8(std::string(argv_child()) +
                      " 'with space' 'dq\"' \"sq'\" back\\\\slash '$(ls)' * -lead é");
    EXPECT_EQ(expected, run_output(line));
}

TEST(ZPLaunch, ExitCodes)
{
    // An exit code is read as a signed byte, so 200 becomes 200 - 256 = -56 and 255 becomes -1.
    // Death by a signal gives the negative signal number; in the last row the shell sends signal
    // 15 to itself.
    const struct
    {
        const char* script;
        int exit_code;
    } cases[] = {
        {"exit 0", 0}, {"exit 3", 3}, {"exit 200", -56}, {"exit 255", -1}, {"kill -15 $$", -15},
    };
    for (const auto& c : cases)
    {
        ZPProcessHolder holder;
        set_arguments(holder, {"sh", "-c", c.script});
        ASSERT_EQ(0, holder.start().code());
        ASSERT_TRUE(wait_for(holder)) << c.script;
        EXPECT_EQ(c.exit_code, holder.get_exit_code()) << c.script;
    }
    // A wait status holds the exit code in its second byte: 200 << 8 is 51200, and shifting it
    // back gives 200, which is -56 as a signed char.
    for (int status : {0, 3 << 8, 200 << 8, 255 << 8})
        EXPECT_EQ(static_cast<signed char>(status >> 8), ZPLaunch::exit_code_of_status(status));
}

// Run under strace by the next test: launches the argument printer and a sleep that it
// stops.
TEST(ZPLaunch, StraceSubject)
{
    if (!std::getenv("VINDLE_STRACE_SUBJECT"))
        GTEST_SKIP() << "run by ZPLaunch.NoShellAndGroupSignals";
    ZPRedirectedProcessHolder printer;
    // A shell would split the first argument and run the second, so both show in the trace whether
    // one was involved.
    set_arguments(printer, {argv_child(), "a b", "$(ls)"});
    run_output(printer);

    ZPProcessHolder sleeper;
    set_arguments(sleeper, {"sleep", "60"});
    ASSERT_EQ(0, sleeper.start().code());
    // The outer test finds the process number behind this word, and endl flushes the line at once.
    std::cout << "SLEEPER " << sleeper.pid << std::endl;
    // Before its setsid the child has no group yet and would be signalled alone.
    ASSERT_TRUE(dispatch_until([&] { return stat_field(sleeper.pid, 5) == sleeper.pid; }));
    sleeper.kill_process();
    ASSERT_TRUE(wait_for(sleeper));
    EXPECT_EQ(-15, sleeper.get_exit_code());
}

TEST(ZPLaunch, NoShellAndGroupSignals)
{
    if (std::getenv("VINDLE_STRACE_SUBJECT"))
        GTEST_SKIP();
    const std::string log = testing::TempDir() + "/zplaunch-strace.txt";
    // LeakSanitizer cannot run under ptrace.
    const std::string out = run("VINDLE_STRACE_SUBJECT=1 ASAN_OPTIONS=detect_leaks=0 strace -f -s "
                                "512 -e trace=execve,setsid,kill -o " +
                                shell_quoted(log) + " /proc/" + std::to_string(::getpid()) +
                                "/exe --gtest_filter=ZPLaunch.StraceSubject");
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    const std::string trace = text.str();
    EXPECT_EQ(std::string::npos, trace.find("/bin/sh")) << trace;
    EXPECT_NE(std::string::npos, trace.find("execve(\"" + std::string(argv_child()) + "\", [\"" +
                                            argv_child() + "\", \"a b\", \"$(ls)\"]"))
        << trace;
    EXPECT_NE(std::string::npos, trace.find("setsid()")) << trace;
    const auto at = out.find("SLEEPER ");
    ASSERT_NE(std::string::npos, at) << out;
    // The word and its blank take 8 characters. With "SLEEPER 1234" at position 0 the line ends at
    // 12, and 12 - 0 - 8 leaves the 4 digits.
    const std::string pid = out.substr(at + 8, out.find('\n', at) - at - 8);
    // A negative number given to kill addresses a whole process group, here the one that the child
    // leads after its setsid.
    EXPECT_NE(std::string::npos, trace.find("kill(-" + pid + ", SIGTERM")) << trace;
}
