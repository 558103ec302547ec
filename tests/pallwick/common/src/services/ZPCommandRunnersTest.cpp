// The single-command runner and the stylesheet processor: exit statuses and failures,
// templates, awkward paths reaching the processor as single arguments (checked against a
// direct xsltproc run and under strace).
#include "pallwick/common/src/services/NQProgramLocation.h"
#include "pallwick/common/src/services/ZPCommandRunners.h"
#include "tests/pallwick/common/src/services/ProcessListTestSupport.h"
#include "tests/support/TempFile.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <unistd.h>

using namespace vindle_test;

namespace
{
// Runs fnRunCommand and fnRunStylesheetProcessor against real child processes and checks three
// results of a call: the returned code, the exit status and the text handed back through the last
// parameter. The files a test needs live in its own TempDir, and failure texts come from the
// calling thread's error description, so they are read straight after the call that failed. The
// command passed to the stylesheet runner goes both ways: it brings a template, or nothing for the
// default one, and returns the command that was run. StraceSubject does its work only when NoShell
// starts this same program again under strace.
std::string message_of_last_error()
{
    return str(ZubError::get_thread_description().message);
}

// The entity and the accented UTF-8 letters make a mistake in escaping or encoding visible when
// two outputs are compared.
const char* const input_xml = "<?xml version=\"1.0\"?>\n<report><line n=\"1\">a &amp; b</line>"
                              "<line n=\"2\">\xc3\xa9t\xc3\xa9</line></report>\n";
const char* const stylesheet_xml =
    "<?xml version=\"1.0\"?>\n"
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
    "<xsl:output method=\"html\" encoding=\"UTF-8\"/>\n"
    "<xsl:template match=\"/\"><html><body><xsl:for-each select=\"report/line\">"
    "<p id=\"{@n}\"><xsl:value-of select=\".\"/></p></xsl:for-each></body></html>"
    "</xsl:template>\n</xsl:stylesheet>\n";

// Puts a backslash before a blank, a backslash or a single quote and copies other characters as
// they are, so sq'uote.xml becomes sq\'uote.xml while a double quote or $(x) stays bare. This is
// the form expected of the command that the stylesheet runner returns.
std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += (c == ' ' || c == '\\' || c == '\'') ? std::string("\\") + c : std::string(1, c);
    return out;
}

// Awkward file-name parts: blanks, quotes, backslashes, placeholders and a leading dash.
const char* const awkward_names[] = {"in put.xml",   "dq\"uote.xsl", "sq'uote.xml",
                                     "back\\slash",  "$(x) and $2",  "-leading.xml"};
} // namespace

TEST(ZPCommandRunners, RunCommand)
{
    DispatchingUserInterface ui;
    std::int32_t status = 0;
    ZubDescStr output;
    // An exit status other than 0 is no failure here: the call returns 0, and the 3 arrives
    // through status with the child's error output beside it.
    EXPECT_EQ(0, fnRunCommand(u8(std::string(task_child()) + " --task-exit=3 --task-stderr=x"),
                              &ui, status, output)
                     .code());
    EXPECT_EQ(3, status);
    EXPECT_EQ("x", str(output));

    // A program that cannot be found also gives code 0. Only the status of -1 and the "execvp("
    // text tell it from a normal run.
    EXPECT_EQ(0, fnRunCommand(u8("no-such-program-79 a"), &ui, status, output).code());
    EXPECT_EQ(-1, status);
    EXPECT_EQ(0u, str(output).find("execvp(")) << str(output);

    // The injected failure is switched off right after the call and before the checks, so that it
    // cannot reach a later launch.
    ZPLaunch::set_failure_injection(ZPLaunch::fail_pipe);
    const ZubError failed = fnRunCommand(u8("true"), &ui, status, output);
    ZPLaunch::set_failure_injection(ZPLaunch::fail_none);
    EXPECT_EQ(1001, failed.code());
    EXPECT_EQ(-1, status);
    EXPECT_EQ(0u, message_of_last_error().find("Failed to create a pipe for the child process: "));
    EXPECT_EQ(str(output), message_of_last_error());
}

TEST(ZPCommandRunners, WithoutUserInterfaceNothingIsLeftRunning)
{
    TempDir dir;
    const std::string marker = dir.file("m");
    std::int32_t status = 0;
    ZubDescStr output;
    // Without a user interface the call gives 1033 instead of waiting out the child's 30 seconds.
    EXPECT_EQ(1033, fnRunCommand(u8(std::string(task_child()) + " --task-marker=" + marker +
                                    " --task-sleep=30000"),
                                 nullptr, status, output)
                        .code());
    EXPECT_EQ(-1, status);
    // The marker path is part of the child's command line, so counting the processes that have it
    // as an argument finds this child and no unrelated one.
    EXPECT_TRUE(dispatch_until([&] { return processes_with_argument(marker) == 0; }, 10));
    EXPECT_EQ(-1, read_marker(marker).end);
}

TEST(ZPCommandRunners, CancelledCommand)
{
    TempDir dir;
    const std::string marker = dir.file("m");
    DispatchingUserInterface ui;
    // The stop is asked for only once the marker file exists, so the cancel meets a running child
    // and not one that is still being launched.
    ui.stop = [&] { return read_marker(marker).exists; };
    std::int32_t status = 0;
    ZubDescStr output;
    EXPECT_EQ(1004, fnRunCommand(u8(std::string(task_child()) + " --task-marker=" + marker +
                                    " --task-sleep=30000"),
                                 &ui, status, output)
                        .code());
    EXPECT_EQ(-1, status);
    EXPECT_EQ("", str(output));
}

TEST(ZPCommandRunners, DefaultTemplateMatchesADirectRun)
{
    TempDir dir;
    // The name with the leading dash is left out: behind the folder's path its dash would not
    // lead. ConfiguredTemplateGetsSingleArguments passes it as a bare name instead.
    for (const std::string& part : {std::string("plain"), std::string(awkward_names[0]),
                                    std::string(awkward_names[1]), std::string(awkward_names[2]),
                                    std::string(awkward_names[3]), std::string(awkward_names[4])})
    {
        const std::string input = dir.file(part + ".in");
        const std::string stylesheet = dir.file(part + ".xsl");
        const std::string output = dir.file(part + ".out");
        const std::string direct = dir.file("direct.out");
        write_file(input, input_xml);
        write_file(stylesheet, stylesheet_xml);
        DispatchingUserInterface ui;
        // Starts at a value that no check expects, so the 0 below shows that the runner has set
        // it.
        std::int32_t status = -5;
        ZubDescStr command;
        ASSERT_EQ(0, fnRunStylesheetProcessor(u8(input), u8(stylesheet), u8(output), &ui, status,
                                              command)
                         .code())
            << message_of_last_error();
        EXPECT_EQ(0, status);
        // The default template puts the output first, then the stylesheet, then the input, with
        // each path escaped on its own.
        EXPECT_EQ("xsltproc --nonet --nomkdir -o " + escaped(output) + " " + escaped(stylesheet) +
                      " " + escaped(input),
                  str(command));
        run("xsltproc --nonet --nomkdir -o " + shell_quoted(direct) + " " +
            shell_quoted(stylesheet) + " " + shell_quoted(input));
        // Two empty files would compare equal, so the direct run must first be shown to have
        // produced something.
        EXPECT_FALSE(read_file(direct).empty());
        EXPECT_EQ(read_file(direct), read_file(output)) << part;
        run("cmp " + shell_quoted(direct) + " " + shell_quoted(output));
    }
}

TEST(ZPCommandRunners, ProcessorFailureGives1109)
{
    TempDir dir;
    const std::string input = dir.file("in.xml");
    write_file(input, "<not-closed>");
    write_file(dir.file("s.xsl"), stylesheet_xml);
    DispatchingUserInterface ui;
    std::int32_t status = 0;
    ZubDescStr command;
    // The input is not well-formed, so xsltproc itself fails. Its exact status is left open, and
    // only the input's name is looked for in its message.
    EXPECT_EQ(1109, fnRunStylesheetProcessor(u8(input), u8(dir.file("s.xsl")),
                                             u8(dir.file("out.html")), &ui, status, command)
                        .code());
    EXPECT_NE(0, status);
    EXPECT_NE(std::string::npos, message_of_last_error().find("in.xml")) << message_of_last_error();

    // A configured processor exiting with 3: 1109 with its output.
    command = u8("$0/vindle_task_child --task-exit=3 --task-stderr=bad $(input)");
    // The template names only $(input), so the stylesheet and output names do not appear on the
    // child's command line.
    EXPECT_EQ(1109, fnRunStylesheetProcessor(u8(input), u8("s.xsl"), u8("o"), &ui, status,
                                             command)
                        .code());
    EXPECT_EQ(3, status);
    EXPECT_EQ("bad", message_of_last_error());

    // Codes of 1000 and more pass unchanged.
    command = ZubDescStr();
    // The command is cleared first because the previous call left its own text there, which would
    // be taken as the template. The missing user interface then gives the same 1033 as
    // fnRunCommand does.
    EXPECT_EQ(1033, fnRunStylesheetProcessor(u8(input), u8("s.xsl"), u8("o"), nullptr, status,
                                             command)
                        .code());
}

TEST(ZPCommandRunners, ConfiguredTemplateGetsSingleArguments)
{
    TempDir dir;
    const std::string folder = fnGetExecutableFolder().utf8_string();
    // The template below reaches the child through $0, which stands for the program's folder, so
    // the child must really be there.
    ASSERT_EQ(folder + "/vindle_task_child", task_child());
    const std::string marker = dir.file("m");
    // Each value joins two awkward names, so one argument holds blanks together with placeholder
    // text, or a double quote together with a backslash. The text "$(x) and $2" inside the input
    // must come through as it is and not be expanded again.
    const std::string input = dir.file(awkward_names[0]) + awkward_names[4];
    const std::string stylesheet = std::string(awkward_names[1]) + awkward_names[3];
    const std::string output = awkward_names[5];
    // The marker path goes into the template without quoting, so the temporary folder's path must
    // hold no blank, quote or backslash. "--in=$(input)" covers a placeholder glued to other text,
    // the other two stand as words of their own.
    ZubDescStr command = u8("$0/vindle_task_child --task-marker=" + marker +
                            " --in=$(input) --xsl $(xsl) -o $(output)");
    DispatchingUserInterface ui;
    std::int32_t status = -5;
    ASSERT_EQ(0, fnRunStylesheetProcessor(u8(input), u8(stylesheet), u8(output), &ui, status,
                                          command)
                     .code());
    EXPECT_EQ(0, status);
    const SMarker m = read_marker(marker);
    // The child's recorded arguments begin with the program. The output name gains "./" in front,
    // which keeps "-leading.xml" from being read as an option.
    const std::vector<std::string> expected = {folder + "/vindle_task_child",
                                               "--task-marker=" + marker,
                                               "--in=" + input,
                                               "--xsl",
                                               stylesheet,
                                               "-o",
                                               "./" + output};
    EXPECT_EQ(expected, m.args);
    EXPECT_EQ(escaped(folder) + "/vindle_task_child --task-marker=" + marker + " --in=" +
                  escaped(input) + " --xsl " + escaped(stylesheet) + " -o ./" + output,
              str(command));
}

// Run under strace by the next test.
TEST(ZPCommandRunners, StraceSubject)
{
    // The variable names the folder that NoShell has filled with the input and the stylesheet. In
    // an ordinary run it is not set and the test is skipped.
    const char* dir = std::getenv("VINDLE_STRACE_SUBJECT_DIR");
    if (!dir)
        GTEST_SKIP() << "run by ZPCommandRunners.NoShell";
    const std::string base = dir;
    DispatchingUserInterface ui;
    std::int32_t status = 0;
    ZubDescStr command;
    EXPECT_EQ(0, fnRunStylesheetProcessor(u8(base + "/in put.xml"), u8(base + "/s'q.xsl"),
                                          u8(base + "/$(x) \"o\".html"), &ui, status, command)
                     .code());
}

TEST(ZPCommandRunners, NoShell)
{
    // Keeps a program that was started under strace from starting strace once more.
    if (std::getenv("VINDLE_STRACE_SUBJECT_DIR"))
        GTEST_SKIP();
    TempDir dir;
    write_file(dir.file("in put.xml"), input_xml);
    write_file(dir.file("s'q.xsl"), stylesheet_xml);
    const std::string log = dir.file("strace.txt");
    // The path under /proc uses this process's number because /proc/self would mean whichever
    // process opens it. With -f the children are traced too, and -s 512 keeps long paths from
    // being cut short in the log.
    run("VINDLE_STRACE_SUBJECT_DIR=" + shell_quoted(dir.path) +
        " ASAN_OPTIONS=detect_leaks=0 strace -f -s 512 -e trace=execve -o " + shell_quoted(log) +
        " /proc/" + std::to_string(::getpid()) +
        "/exe --gtest_filter=ZPCommandRunners.StraceSubject");
    const std::string trace = read_file(log);
    EXPECT_EQ(std::string::npos, trace.find("/bin/sh")) << trace;
    // strace writes a double quote inside a string as \", so the expected text has backslashes
    // there, while the blank, the $ and the single quote stand unchanged. Matching the whole list
    // shows that each path arrived as one argument.
    const std::string argv = "[\"xsltproc\", \"--nonet\", \"--nomkdir\", \"-o\", \"" + dir.path +
                             "/$(x) \\\"o\\\".html\", \"" + dir.path + "/s'q.xsl\", \"" +
                             dir.path + "/in put.xml\"]";
    EXPECT_NE(std::string::npos, trace.find(argv)) << trace;
    // A filled output file shows that the traced test was not skipped and that the conversion
    // worked.
    EXPECT_FALSE(read_file(dir.file("$(x) \"o\".html")).empty());
}
