// Start-up scripts and macros through the built program on the command line: exit codes,
// the console answers of the dialog methods, error reports, the macro folder's order and
// compiled macros, and the console encoding. No display, standard input from /dev/null,
// HOME and the XDG folders in a fresh temporary folder.
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace
{
using vindle_test::read_file;
using vindle_test::shell_quoted;
using vindle_test::write_file;

class StartupScriptsRunTest : public testing::Test
{
protected:
    void SetUp() override { std::filesystem::create_directories(macros()); }

    std::string home() const { return dir.path + "/home"; }
    std::string macros() const { return home() + "/config/Nordtafel/Pallwick/macros"; }
    std::string macro(const std::string& name) const { return macros() + "/" + name; }

    // The built program in the fixtures' folder; its exit status, standard output into
    // `out`, standard error into `err`.
    int vindle(const std::string& args, std::string* out = nullptr, std::string* err = nullptr)
    {
        const std::string h = home();
        int status = -1;
        const std::string written = vindle_test::run_command(
            "cd " + shell_quoted(dir.path) +
                " && env -u DISPLAY -u WAYLAND_DISPLAY LANG=C.UTF-8 HOME=" + h +
                " XDG_CONFIG_HOME=" + h + "/config XDG_DATA_HOME=" + h +
                "/data XDG_CACHE_HOME=" + h + "/cache " VINDLE_PATH " " + args + " 2>" +
                shell_quoted(dir.path + "/.stderr") + " </dev/null",
            &status);
        if (out != nullptr)
            *out = written;
        if (err != nullptr)
            *err = read_file(dir.path + "/.stderr");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    int script(const std::string& text, std::string* err = nullptr)
    {
        return vindle("--cli --script-text " + shell_quoted(text), nullptr, err);
    }

    vindle_test::TempDir dir;
};

TEST_F(StartupScriptsRunTest, ExitCodesAndConsoleAnswers)
{
    struct SCase
    {
        const char* script;
        int status;
    };
    const SCase cases[] = {
        {"exit(3)", 3},
        {"exit(-1)", 255},
        // The process status is the low byte of the value.
        {"exit(256)", 0},
        // The console answers no choice, cancels the question and types nothing.
        {"exit(choose('q', ['a','b']) + 10)", 9},
        {"exit(choose('q', 'a', 'b') + 10)", 9},
        {"exit(confirm('q') ? 1 : 2)", 2},
        {"exit(prompt('q') === '' ? 6 : 1)", 6},
        {"exit(prompt_with_choices('q', ['a']) === undefined ? 8 : 1)", 8},
        {"exit(typeof alert == 'function' && alert.length == 1 ? 11 : 1)", 11},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.status, script(c.script)) << c.script;
}

TEST_F(StartupScriptsRunTest, ScriptExitWinsOverTheComparison)
{
    write_file(dir.path + "/a.txt", "one\ntwo\nthree\n");
    write_file(dir.path + "/b.txt", "one\n2\nthree\n");
    // The pre-load script's exit survives the written patch, which GNU diff agrees with.
    std::string patch;
    EXPECT_EQ(4, vindle("--cli -u --pdl-script-text 'exit(4)' a.txt b.txt", &patch));
    std::string expected = vindle_test::run_command("cd " + shell_quoted(dir.path) +
                                                    " && diff -u a.txt b.txt");
    auto hunks = [](const std::string& text)
    {
        const std::size_t at = text.find("@@");
        return at == std::string::npos ? std::string() : text.substr(at);
    };
    ASSERT_FALSE(hunks(expected).empty());
    EXPECT_EQ(hunks(expected), hunks(patch));
    EXPECT_EQ(7, vindle("--cli --script-text 'exit(7)' a.txt b.txt"));
    EXPECT_EQ(7, vindle("--cli --script-text 'exit(7)' a.txt a.txt"));
}

TEST_F(StartupScriptsRunTest, FailuresAreReportedAndEndTheRunAsFailed)
{
    std::string err;
    EXPECT_EQ(0, script("alert('hi')", &err));
    EXPECT_NE(std::string::npos, err.find("hi\n")) << err;
    // The shipped converter detection says nothing.
    EXPECT_EQ("hi\n", err);

    EXPECT_EQ(255, script("syntax(", &err));
    EXPECT_NE(std::string::npos, err.find("SyntaxError")) << err;

    EXPECT_EQ(5, vindle("--cli --script missing.js --script-text 'exit(5)'", nullptr, &err));
    EXPECT_NE(std::string::npos, err.find("missing.js")) << err;
    EXPECT_EQ(255, vindle("--cli --script missing.js", nullptr, &err));

    for (const char* call : {"execute_macro('x')", "popup_menu({})"})
    {
        EXPECT_EQ(255, script(call, &err)) << call;
        EXPECT_NE(std::string::npos, err.find("Error: feature unavailable in command line"))
            << call << ": " << err;
    }
}

TEST_F(StartupScriptsRunTest, ScriptUrlOfTheStartUpScriptStays)
{
    write_file(dir.path + "/s.js", "seen = [typeof script_url, script_url.path.indexOf('s.js') >= 0,"
                                   " initial_document === null].join();");
    EXPECT_EQ(20, vindle("--cli --script s.js --script-text "
                         "'exit(seen == \"object,true,true\" && script_url.path.indexOf(\"s.js\")"
                         " >= 0 ? 20 : 21)'"));
}

TEST_F(StartupScriptsRunTest, MacroFolderOrderAndFailures)
{
    const std::string append = "if (typeof order == 'undefined') order = []; order.push('$');";
    auto source = [&](const std::string& base)
    {
        std::string text = append;
        text.replace(text.find('$'), 1, base);
        write_file(macro(base + ".js"), text);
    };
    source("b10");
    source("b2");
    source("c");
    // A syntax error is logged with its place and file; the files after it still load.
    write_file(macro("bad.js"), "function (\n");
    std::string err;
    EXPECT_EQ(30, script("exit(order.join() == 'b2,b10,c' && scripts_generation == 1 &&"
                         " macros instanceof Array ? 30 : 31)",
                         &err));
    EXPECT_NE(std::string::npos, err.find("happened at line:")) << err;
    EXPECT_NE(std::string::npos, err.find(macro("bad.js"))) << err;

    // Without macros nothing loads.
    EXPECT_EQ(40, vindle("--cli --no-macros --script-text "
                         "'exit(typeof order == \"undefined\" ? 40 : 41)'"));
}

TEST_F(StartupScriptsRunTest, CompiledMacrosAndTheNewerOfTwoFiles)
{
    write_file(macro("m.js"), "value = 'source 1';");
    write_file(macro("a.js"), "a_ran = true;");
    // "a, m": the blank belongs to the second item, which names no macro.
    EXPECT_EQ(0, vindle("--cli --compile-macros 'a, m' --script-text 'exit(0)'"));
    EXPECT_TRUE(std::filesystem::exists(macro("a.nqit")));
    EXPECT_FALSE(std::filesystem::exists(macro("m.nqit")));
    std::filesystem::remove(macro("a.nqit"));

    EXPECT_EQ(0, vindle("--cli --compile-macros m --script-text 'exit(0)'"));
    ASSERT_TRUE(std::filesystem::exists(macro("m.nqit")));
    EXPECT_FALSE(std::filesystem::exists(macro("a.nqit")));
    EXPECT_EQ("NQIT", vindle_test::run_command("head -c 4 " + shell_quoted(macro("m.nqit"))));

    // Of the two, the newer one runs: the compiled file first, then an edited source.
    const std::string check = "--cli --script-text 'exit(value == \"source 1\" ? 1 : "
                              "value == \"source 2\" ? 2 : 3)'";
    write_file(macro("m.js"), "value = 'source 2';");
    ASSERT_EQ(0, std::system(("touch -d '2001-01-01' " + shell_quoted(macro("m.js"))).c_str()));
    EXPECT_EQ(1, vindle(check));
    ASSERT_EQ(0, std::system(("touch -d '2001-01-01' " + shell_quoted(macro("m.nqit"))).c_str()));
    ASSERT_EQ(0, std::system(("touch " + shell_quoted(macro("m.js"))).c_str()));
    EXPECT_EQ(2, vindle(check));

    // "*" compiles every source.
    EXPECT_EQ(0, vindle("--cli --compile-macros '*' --script-text 'exit(0)'"));
    EXPECT_TRUE(std::filesystem::exists(macro("a.nqit")));
    EXPECT_EQ("NQIT", vindle_test::run_command("head -c 4 " + shell_quoted(macro("a.nqit"))));
}

TEST_F(StartupScriptsRunTest, StdoutEncodingReachesTheConsole)
{
    std::string out;
    EXPECT_EQ(0, vindle("--cli --stdout-encoding utf-16le --script-text "
                        "'System.Console.write(\"\\u00e9\")'",
                        &out));
    write_file(dir.path + "/out.bin", out);
    EXPECT_EQ("0000000 351  \\0\n0000002\n",
              vindle_test::run_command("od -c " + shell_quoted(dir.path + "/out.bin")));
}
} // namespace

// A command-line script opens a comparison through the Document module and reads its line
// differences, which GNU diff's normal output agrees with: one change command per change,
// giving each side's lines (1-based; an empty side names the line before it).
TEST_F(StartupScriptsRunTest, ScriptedComparisonMatchesDiff)
{
    write_file(dir.path + "/a.txt", "one\ntwo\nthree\nfour\nfive\nsix\n");
    write_file(dir.path + "/b.txt", "one\n2\nthree\nfour\nsix\nseven\n");
    const std::string commands = vindle_test::run_command(
        "cd " + shell_quoted(dir.path) + " && diff a.txt b.txt | grep '^[0-9]'");
    ASSERT_EQ("2c2\n5d4\n6a6\n", commands);
    const std::string text =
        "var p = Document.Parameters(); p.gui_type = 'diff2';"
        "p.left.url = 'a.txt'; p.right.url = 'b.txt';"
        "var d = Document(p), ld = d.differences('left-right'), out = '';"
        "function side(r) { return r.length ? (r.start + 1) + '' : r.start + ''; }"
        "for (var i = 0; i < ld.length; ++i) {"
        "  var s = ld[i].lines('source'), t = ld[i].lines('target');"
        "  out += side(s) + (s.length && t.length ? 'c' : s.length ? 'd' : 'a') + side(t) + ','; }"
        "exit(out == '" + [&]
        {
            std::string joined = commands;
            for (char& c : joined)
                if (c == '\n')
                    c = ',';
            return joined;
        }() + "' ? 3 : 1)";
    EXPECT_EQ(3, vindle("--cli --script-text " + shell_quoted(text)));
}

// A command-line script walks the conflicts of a three-way comparison: each conflict's lines
// on the left, the ancestor and the right, with the texts its one-side solutions give, are
// GNU diff3's hunks in which all three files differ.
TEST_F(StartupScriptsRunTest, ScriptedConflictsMatchDiff3)
{
    write_file(dir.path + "/o.txt", "a\nb\nc\nd\ne\nf\ng\nh\n");
    write_file(dir.path + "/l.txt", "a\nB1\nc\nd\nx\ne\nf\ng\nH1\n");
    write_file(dir.path + "/r.txt", "a\nB2\nB3\nc\nd\ny\ne\nf\ng\nH2\n");
    const std::string expected = vindle_test::run_command(
        "cd " + shell_quoted(dir.path) +
        " && diff3 l.txt o.txt r.txt | awk '/^====/ { keep = ($0 == \"====\") } keep'");
    ASSERT_NE(std::string::npos, expected.find("====\n1:2c\n  B1\n2:2c\n  b\n3:2,3c\n")) << expected;
    const std::string text =
        "var p = Document.Parameters(); p.gui_type = 'diff3';"
        "p.left.url = 'l.txt'; p.ancestor.url = 'o.txt'; p.right.url = 'r.txt';"
        "var d = Document(p), out = '', roles = ['left', 'ancestor', 'right'];"
        "function range(r) { return r.length == 0 ? r.start + 'a' : r.length == 1 ?"
        " (r.start + 1) + 'c' : (r.start + 1) + ',' + (r.start + r.length) + 'c'; }"
        "for (var i = 0; i < d.conflicts.length; ++i) {"
        "  var c = d.conflicts[i]; out += '====\\n';"
        "  for (var k = 0; k < 3; ++k) {"
        "    out += (k + 1) + ':' + range(c.lines(roles[k])) + '\\n';"
        "    var lines = c.get_solution_text('line-' + roles[k]).split('\\n');"
        "    for (var j = 0; j + 1 < lines.length; ++j) out += '  ' + lines[j] + '\\n'; } }"
        "System.Console.write(out)";
    std::string out;
    EXPECT_EQ(0, vindle("--cli --script-text " + shell_quoted(text), &out))
        << read_file(dir.path + "/.stderr");
    EXPECT_EQ(expected, out);
}

// Document.load reopens a status the script saved, and Document.load_conflict opens the
// conflicts GNU diff3 -m marked in a file as a merge whose solutions are the marked sides.
TEST_F(StartupScriptsRunTest, ScriptedLoadsOfStatusAndConflictFiles)
{
    write_file(dir.path + "/o.txt", "a\nb\nc\n");
    write_file(dir.path + "/l.txt", "a\nL\nc\n");
    write_file(dir.path + "/r.txt", "a\nR\nc\n");
    vindle_test::run_command("cd " + shell_quoted(dir.path) + " && diff3 -m l.txt o.txt r.txt > m.txt");
    ASSERT_NE(std::string::npos, read_file(dir.path + "/m.txt").find("<<<<<<< l.txt\nL\n"));
    const std::string text =
        "var p = Document.Parameters(); p.gui_type = 'diff2';"
        "p.left.url = 'l.txt'; p.right.url = 'r.txt';"
        "var d = Document(p), o = d.parameters.settings['export'].status;"
        "o.location.url = 'x.crvs'; o.location.output = true; d.do_export('status', false);"
        "var e = Document.load('x.crvs'), m = Document.load_conflict('m.txt');"
        "System.Console.write([e.parameters.gui_type, e.content.left, e.content.right,"
        " m.conflicts.length, m.conflicts[0].get_solution_text('line-left'),"
        " m.conflicts[0].get_solution_text('line-right')].join('|'));"
        "Document.load('missing.crvs')";
    std::string out;
    EXPECT_EQ(255, vindle("--cli --script-text " + shell_quoted(text), &out));
    EXPECT_EQ("diff2|a\nL\nc\n|a\nR\nc\n|1|L\n|R\n", out) << read_file(dir.path + "/.stderr");
    EXPECT_NE(std::string::npos, read_file(dir.path + "/.stderr").find("missing.crvs"))
        << read_file(dir.path + "/.stderr");
}

// A script imports a unified patch into a merge and saves the result, which is what GNU patch
// makes of the same file.
TEST_F(StartupScriptsRunTest, ScriptedPatchImportMatchesPatch)
{
    write_file(dir.path + "/a.txt", "one\ntwo\nthree\nfour\nfive\nsix\nseven\n");
    write_file(dir.path + "/b.txt", "one\nTWO\nthree\nfour\nfive\nseven\neight\n");
    vindle_test::run_command("cd " + shell_quoted(dir.path) +
                             " && diff -u a.txt b.txt > x.patch;"
                             " patch -s -o expected.txt a.txt x.patch");
    const std::string expected = read_file(dir.path + "/expected.txt");
    ASSERT_EQ(read_file(dir.path + "/b.txt"), expected);
    const std::string text =
        "var p = Document.Parameters(); p.gui_type = 'merge2';"
        "p.left.url = 'a.txt'; p.right.url = 'a.txt'; p.result.url = 'out.txt';"
        "var d = Document(p), s = OptionsSet(), o = s['export'].unixpatch_import;"
        "o['from.location'].url = 'x.patch'; o.source = 'left'; o.target = 'result';"
        "o.preview = false; d.do_import('unixpatch', false, undefined, s);"
        "d.do_export('result', false); exit(3)";
    EXPECT_EQ(3, vindle("--cli --script-text " + shell_quoted(text)));
    EXPECT_EQ(expected, read_file(dir.path + "/out.txt"));
    EXPECT_EQ("one\ntwo\nthree\nfour\nfive\nsix\nseven\n", read_file(dir.path + "/a.txt"));
}
