// The system objects as a process sees them: scripts run under the script-runner program
// with shell pipes on standard input and output; od shows the bytes written, iconv makes
// encoded input, env sets variables, strace counts the writes.
#include "tests/Zub/zublib/script/PeerTestSupport.h"
#include "tests/support/TempFile.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace
{
using script_test::have;
using vindle_test::run_command;
using vindle_test::shell_quoted;

// The script in a scratch file and the command that runs it.
struct Script
{
    vindle_test::TempFile file;
    explicit Script(const std::string& source) : file(source) {}
    std::string command() const
    {
        return shell_quoted(ZUB_SCRIPT_RUNNER_PATH) + " " + shell_quoted(file.path);
    }
};

// Hex bytes of what the shell command writes, as od prints them (one space before each).
std::string bytes_of(const std::string& command)
{
    std::string out = run_command(command + " | od -An -tx1 -v | tr -d '\\n'");
    return out;
}

TEST(ZubSystemObjectsPeerTest, WriteSendsEachArgumentUnbufferedInTheOutputEncoding)
{
    // Rows: script, bytes on standard output.
    const struct
    {
        const char* source;
        const char* bytes;
    } rows[] = {
        {"System.Console.write('a', 1, true);", " 61 31 74 72 75 65"},
        {"System.Console.output_encoding = 'UTF-8'; System.Console.write('\\u00e9');", " c3 a9"},
        {"System.Console.output_encoding = 'ISO-8859-1'; System.Console.write('\\u00e9');", " e9"},
        // The empty name stores no encoding: converting into it fails (1097). The second
        // argument's text switches to it, so the first is written and the third is not.
        {"var c = System.Console; var bad = { toString: function () {"
         "  c.output_encoding = ''; return '\\u00e9'; } };"
         "try { c.write('x', bad, 'y'); } catch (e) { c.output_encoding = 'UTF-8';"
         "  c.write(e.name == 'Error' && e.message != '' ? '!' : '?'); }",
         " 78 21"},
        {"System.Console.write(); System.Console.write('');", ""},
    };
    for (const auto& row : rows)
    {
        Script script(row.source);
        EXPECT_EQ(row.bytes, bytes_of(script.command() + " 2>/dev/null")) << row.source;
    }
}

TEST(ZubSystemObjectsPeerTest, WriteErrorGoesToDescriptorTwoInTheErrorEncoding)
{
    Script script("var c = System.Console; c.error_encoding = 'UTF-8';"
                  "c.write_error('\\u00e9', 2); c.write('out');");
    vindle_test::TempFile errors("");
    EXPECT_EQ(" 6f 75 74", bytes_of(script.command() + " 2>" + shell_quoted(errors.path)));
    EXPECT_EQ(" c3 a9 32", bytes_of("cat " + shell_quoted(errors.path)));
}

TEST(ZubSystemObjectsPeerTest, EachArgumentIsOneWriteCall)
{
    if (!have("strace"))
        GTEST_SKIP() << "strace is not installed";
    Script script("System.Console.write('alpha', 'beta', 'gamma');");
    vindle_test::TempFile trace("");
    run_command("strace -f -e trace=write -o " + shell_quoted(trace.path) + " " + script.command() +
                " >/dev/null 2>&1");
    const std::string calls =
        run_command("grep -c -E 'write\\(1, \"(alpha|beta|gamma)\", ' " + shell_quoted(trace.path));
    EXPECT_EQ("3\n", calls);
}

TEST(ZubSystemObjectsPeerTest, ReadlineKeepsOrDropsTheLineEnd)
{
    Script script("var c = System.Console;"
                  "c.write(c.readline(true), '|', c.readline(true), '|', c.readline(), '|',"
                  "  c.readline(), '|', c.readline(true), '|', c.readline(), '|');");
    EXPECT_EQ("a\r\n|b\n|c|d|e||",
              run_command("printf 'a\\r\\nb\\nc\\r\\nd\\ne' | " + script.command()));
    // A lone CR ends a line too.
    EXPECT_EQ("a\r|b|||||", run_command("printf 'a\\rb' | " + script.command()));
    // In UTF-8 input, bytes that are not UTF-8 read as U+FFFD.
    Script utf8("var c = System.Console; c.input_encoding = 'UTF-8'; c.output_encoding = 'UTF-8';"
                "c.write(c.readline(), '|', c.readline());");
    EXPECT_EQ("a\xef\xbf\xbd"
              "b|\xc3\xa9",
              run_command("printf 'a\\377b\\n\\303\\251' | " + utf8.command()));
}

TEST(ZubSystemObjectsPeerTest, InputEncodingIsTakenAtTheFirstReadline)
{
    if (!have("iconv"))
        GTEST_SKIP() << "iconv is not installed";
    Script script("var c = System.Console; c.output_encoding = 'UTF-8';"
                  "c.input_encoding = 'ISO-8859-1'; var first = c.readline();"
                  "c.input_encoding = 'UTF-8'; var second = c.readline();"
                  "c.write(first, '|', second, '|', c.input_encoding);");
    // Both lines are Latin-1 bytes (E9 0A twice): the reader keeps the first encoding.
    EXPECT_EQ("\xc3\xa9|\xc3\xa9|UTF-8",
              run_command("printf '\\303\\251\\n\\303\\251\\n' | iconv -f UTF-8 -t ISO-8859-1 | " +
                          script.command()));
}

TEST(ZubSystemObjectsPeerTest, EnvironmentValuesComeFromTheProcess)
{
    Script script("var c = System.Console; c.output_encoding = 'UTF-8';"
                  "c.write(Environment.get_value('SYS74_FOO'), '|',"
                  "  typeof Environment.get_value('UNSET_VARIABLE_FOR_TEST'), '|',"
                  "  Environment.get_value('SYS74_WIDE'));");
    EXPECT_EQ("bar|undefined|gr\xc3\xbc\xc3\x9f \xe2\x82\xac",
              run_command("env -u UNSET_VARIABLE_FOR_TEST SYS74_FOO=bar "
                          "SYS74_WIDE='gr\xc3\xbc\xc3\x9f \xe2\x82\xac' " +
                          script.command() + " 2>&1"));
    // Bytes that are not UTF-8 read as U+FFFD.
    EXPECT_EQ("bar|undefined|a\xef\xbf\xbd"
              "b\xef\xbf\xbd",
              run_command("env SYS74_FOO=bar SYS74_WIDE=\"$(printf 'a\\377b\\303')\" " +
                          script.command() + " 2>&1"));
}

TEST(ZubSystemObjectsPeerTest, WritingToAPipeWithoutReaderRaisesInsteadOfKilling)
{
    // head takes one byte and leaves; the script keeps writing until the write fails, then
    // reports on standard error and ends normally.
    Script script(
        "var caught = '';"
        "try { for (var i = 0; i < 100000; i++) System.Console.write('xxxxxxxxxxxxxxxx'); }"
        "catch (e) { caught = e.name + ': ' + e.message; }"
        "System.Console.write_error(caught != '' ? 'caught ' + caught : 'none');");
    vindle_test::TempFile errors("");
    const std::string shown =
        run_command("bash -c " + shell_quoted(script.command() + " 2>" + shell_quoted(errors.path) +
                                              " | head -c 1; echo \" ${PIPESTATUS[0]}\""));
    EXPECT_EQ("x 0\n", shown);
    const std::string report = run_command("cat " + shell_quoted(errors.path));
    EXPECT_EQ(0u, report.find("caught Error: ")) << report;
    EXPECT_NE(std::string::npos, report.find("Broken pipe")) << report;
    EXPECT_NE(std::string::npos, report.find("standard output")) << report;
}
} // namespace
