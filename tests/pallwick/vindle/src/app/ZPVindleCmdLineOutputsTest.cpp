// What command-line runs of the built program show and where they write: text, XML and
// HTML reports that show every change GNU diff finds (lines edited in part, files past a
// million lines), line counts as `wc -l` gives them, "-" as standard input for either side,
// a reader that stops reading, and outputs, settings and logs that never replace a device
// or a pipe. Each run gets a fresh HOME and XDG folders, LANG=C.UTF-8 and no display, and
// runs in the folder of its files through bash (so pipes and PIPESTATUS are at hand).
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
using vindle_test::shell_quoted;

struct SOutcome
{
    int status = -1; // the shell line's exit status
    std::string out;
    std::string err;
};

// Changed lines of both sides (1-based): left, right.
using SChangedLines = std::pair<std::set<int>, std::set<int>>;

class ZPVindleCmdLineOutputsTest : public testing::Test
{
protected:
    // `line` runs under bash with $VINDLE naming the program; its status, its standard
    // output and error.
    SOutcome shell(const std::string& line)
    {
        const std::string home = dir.file("home");
        const std::string out = dir.file(".out"), err = dir.file(".err");
        const std::string command = "cd " + shell_quoted(dir.path) +
                                    " && env -u DISPLAY -u WAYLAND_DISPLAY LANG=C.UTF-8 HOME=" +
                                    home + " XDG_CONFIG_HOME=" + home + "/config XDG_DATA_HOME=" +
                                    home + "/data XDG_CACHE_HOME=" + home +
                                    "/cache VINDLE=" VINDLE_PATH " bash -c " + shell_quoted(line) +
                                    " >" + out + " 2>" + err;
        int status = -1;
        vindle_test::run_command(command, &status);
        SOutcome outcome;
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        outcome.out = read(".out");
        outcome.err = read(".err");
        return outcome;
    }
    void write(const std::string& name, const std::string& text)
    {
        std::ofstream(dir.file(name), std::ios::binary) << text;
    }
    std::string read(const std::string& name) const
    {
        std::ifstream in(dir.file(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The lines GNU diff reports changed between two files.
    SChangedLines diff_changes(const std::string& a, const std::string& b)
    {
        const std::string out = vindle_test::run_command("cd " + shell_quoted(dir.path) +
                                                         " && diff " + a + " " + b);
        SChangedLines changed;
        const std::regex header(R"(^(\d+)(?:,(\d+))?([acd])(\d+)(?:,(\d+))?$)");
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
        {
            std::smatch m;
            if (!std::regex_match(line, m, header))
                continue;
            const int a1 = std::stoi(m[1]), a2 = m[2].matched ? std::stoi(m[2]) : a1;
            const int b1 = std::stoi(m[4]), b2 = m[5].matched ? std::stoi(m[5]) : b1;
            if (m[3] != "a")
                for (int i = a1; i <= a2; ++i)
                    changed.first.insert(i);
            if (m[3] != "d")
                for (int i = b1; i <= b2; ++i)
                    changed.second.insert(i);
        }
        return changed;
    }
    // The rows the text report marks changed, inserted or deleted.
    static SChangedLines report_changes(const std::string& report)
    {
        SChangedLines shown;
        const std::regex row(R"(^([LR]) *(\d+) ([!+\-~]) )");
        std::istringstream lines(report);
        for (std::string line; std::getline(lines, line);)
        {
            std::smatch m;
            if (std::regex_search(line, m, row))
                (m[1] == "L" ? shown.first : shown.second).insert(std::stoi(m[2]));
        }
        return shown;
    }
    static std::string numbered(int from, int to, const std::string& suffix = "")
    {
        std::string text;
        for (int i = from; i <= to; ++i)
            text += "line " + std::to_string(i) + " of the text" + suffix + "\n";
        return text;
    }
    static std::string edit_line(std::string text, int line, const std::string& from,
                                 const std::string& to)
    {
        std::size_t at = 0;
        for (int i = 1; i < line; ++i)
            at = text.find('\n', at) + 1;
        text.replace(text.find(from, at), from.size(), to);
        return text;
    }
    static std::string drop_line(std::string text, int line)
    {
        std::size_t at = 0;
        for (int i = 1; i < line; ++i)
            at = text.find('\n', at) + 1;
        text.erase(at, text.find('\n', at) + 1 - at);
        return text;
    }
    static std::string kind_of(const std::string& path)
    {
        struct stat status;
        if (::lstat(path.c_str(), &status) != 0)
            return "absent";
        return S_ISFIFO(status.st_mode)  ? "fifo"
               : S_ISCHR(status.st_mode) ? "character device"
               : S_ISREG(status.st_mode) ? "regular file"
                                         : "other";
    }
    // The folder's names but the runs' own (home, captured outputs).
    std::vector<std::string> listing() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path))
            if (const std::string name = entry.path().filename().string();
                name != "home" && name != ".out" && name != ".err")
                names.push_back(name);
        std::sort(names.begin(), names.end());
        return names;
    }

    vindle_test::TempDir dir;
};
} // namespace

// Every line GNU diff finds changed is a marked row of the text report, and no other: a
// line edited in part keeps its mark when other differences follow, in joined blocks too.
TEST_F(ZPVindleCmdLineOutputsTest, TextReportsShowEveryChange)
{
    const std::string twenty = numbered(1, 20);
    const struct
    {
        const char* name;
        std::string left, right;
    } cases[] = {
        {"edited in part, an insertion after it", "a\nb x\nc\n", "a\nb y\nc\nd\n"},
        {"line 5 edited in part, line 15 deleted", twenty,
         drop_line(edit_line(twenty, 5, "of the", "of our"), 15)},
        {"two edits in part far apart", twenty,
         edit_line(edit_line(twenty, 3, "text", "texts"), 18, "line", "Line")},
        {"an edit in part and a line replaced", twenty,
         edit_line(edit_line(twenty, 4, "4", "four"), 12, "line 12 of the text", "??")},
        {"edits on both sides of an insertion", twenty,
         edit_line(edit_line(twenty, 9, "9", "nine"), 11, "11", "eleven") + "tail\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        write("left.txt", c.left);
        write("right.txt", c.right);
        const SOutcome report = shell("\"$VINDLE\" --cli left.txt right.txt");
        ASSERT_EQ(0, report.status) << report.err;
        EXPECT_EQ(diff_changes("left.txt", "right.txt"), report_changes(report.out)) << report.out;
    }

    // The XML and HTML reports class the line edited in part as changed on both sides.
    write("left.txt", twenty);
    write("right.txt", drop_line(edit_line(twenty, 5, "of the", "of our"), 15));
    const SOutcome xml = shell("\"$VINDLE\" --cli -X xml left.txt right.txt > report.xml && "
                               "xmllint --xpath 'string(//source[@role=1][@line_number=4]/@class)"
                               "' report.xml && echo && xmllint --xpath "
                               "'string(//source[@role=2][@line_number=4]/@class)' report.xml");
    std::string classes = xml.out;
    std::erase(classes, '\n');
    EXPECT_EQ("CUCU", classes) << xml.err;
    const SOutcome html = shell("\"$VINDLE\" --cli -X html left.txt right.txt");
    ASSERT_EQ(0, html.status) << html.err;
    EXPECT_NE(std::string::npos, html.out.find("<td class=\"num\">5</td><td class=\"CU\">"))
        << html.out;
}

// Counts are the lines a user sees (`wc -l`, plus one for an unterminated last line), and
// a text of ASCII bytes only is labelled ASCII.
TEST_F(ZPVindleCmdLineOutputsTest, LineCountsAndEncodingLabels)
{
    const struct
    {
        const char* text;
        const char* label;
    } cases[] = {
        {"1\n2\n3\n4\n5\n", "US-ASCII"},
        {"", "US-ASCII"},
        {"one\ntwo", "US-ASCII"},
        {"\n", "US-ASCII"},
        {"a\r\nb\r\n", "US-ASCII"},
        {"caf\xC3\xA9\n", "UTF-8"},
        {"caf\xE9\nthe\nend\n", "Latin 1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        write("side.txt", c.text);
        write("other.txt", "other\n");
        const std::string text = c.text;
        const int expected = std::stoi(vindle_test::run("wc -l < " + dir.file("side.txt"))) +
                             (!text.empty() && text.back() != '\n' ? 1 : 0);
        const SOutcome report = shell("\"$VINDLE\" --cli side.txt other.txt");
        ASSERT_EQ(0, report.status) << report.err;
        const std::string first = report.out.substr(report.out.find("left: "));
        const std::string line = first.substr(0, first.find('\n'));
        EXPECT_NE(std::string::npos,
                  line.find(", " + std::to_string(expected) + (expected == 1 ? " line)" : " lines)")))
            << line;
        EXPECT_NE(std::string::npos, line.find(c.label)) << line;
        EXPECT_NE(std::string::npos, report.out.find("right: other.txt (US-ASCII (US-ASCII), 1 line)"))
            << report.out;
    }
}

// Past a million lines: both edits in part and the deletion are shown, numbers written whole.
TEST_F(ZPVindleCmdLineOutputsTest, ReportsOfFilesPastAMillionLines)
{
    constexpr int lines = 1100000;
    {
        std::ofstream left(dir.file("big1.txt"), std::ios::binary);
        std::ofstream right(dir.file("big2.txt"), std::ios::binary);
        for (int i = 1; i <= lines; ++i)
        {
            const std::string line = "line " + std::to_string(i) + " here\n";
            left << line;
            if (i == 5 || i == 1050000)
                right << "line " << i << " there\n";
            else if (i != 1090000)
                right << line;
        }
    }
    const SOutcome report = shell("\"$VINDLE\" --cli big1.txt big2.txt");
    ASSERT_EQ(0, report.status) << report.err;
    for (const char* row : {"left: big1.txt (US-ASCII (US-ASCII), 1100000 lines)",
                            "right: big2.txt (US-ASCII (US-ASCII), 1099999 lines)",
                            "\nL     5 ! line 5 here\n", "\nR     5 ! line 5 there\n",
                            "\nL1050000 ! line 1050000 here\n",
                            "\nR1050000 ! line 1050000 there\n",
                            "\nL1090000 - line 1090000 here\n", "\nL1090001   line 1090001 here\n"})
        EXPECT_NE(std::string::npos, report.out.find(row)) << row;
    EXPECT_EQ(diff_changes("big1.txt", "big2.txt"), report_changes(report.out));

    const SOutcome xml = shell("\"$VINDLE\" --cli -X xml big1.txt big2.txt > big.xml && xmllint "
                               "--xpath 'count(//source[@class!=\"UU\"])' big.xml");
    EXPECT_EQ("5", xml.out.substr(0, xml.out.find('\n'))) << xml.err;
}

// "-" is standard input, on either side: the same hunks as with the file named.
TEST_F(ZPVindleCmdLineOutputsTest, StandardInputForEitherSide)
{
    write("a.txt", numbered(1, 30));
    write("b.txt", edit_line(drop_line(numbered(1, 30), 7), 20, "text", "texts"));
    const auto hunks = [](const std::string& patch)
    {
        // Without the two header lines, which name the sides.
        std::size_t at = patch.find('\n', patch.find('\n') + 1);
        return at == std::string::npos ? patch : patch.substr(at + 1);
    };
    const SOutcome named = shell("\"$VINDLE\" --cli -u a.txt b.txt");
    ASSERT_NE(std::string::npos, named.out.find("@@")) << named.err;
    const SOutcome right = shell("\"$VINDLE\" --cli -u a.txt - < b.txt");
    EXPECT_EQ(hunks(named.out), hunks(right.out)) << right.err;
    const SOutcome left = shell("\"$VINDLE\" --cli -u - b.txt < a.txt");
    EXPECT_EQ(hunks(named.out), hunks(left.out)) << left.err;
    // The report reads it as well; GNU diff agrees on what changed.
    const SOutcome report = shell("\"$VINDLE\" --cli a.txt - < b.txt");
    EXPECT_EQ(0, report.status) << report.err;
    EXPECT_EQ(diff_changes("a.txt", "b.txt"), report_changes(report.out)) << report.out;
}

// A reader that stops reading ends the run quietly, with GNU diff's status: killed by
// SIGPIPE, or 2 when SIGPIPE was ignored from the start; nothing is left behind.
TEST_F(ZPVindleCmdLineOutputsTest, ClosedPipeEndsQuietly)
{
    std::string a, b;
    for (int i = 0; i < 40000; ++i)
    {
        a += "line " + std::to_string(i) + "\n";
        b += "line " + std::to_string(i) + (i % 2 ? " changed\n" : "\n");
    }
    write("a.txt", a);
    write("b.txt", b);
    std::filesystem::create_directory(dir.file("tmp"));
    for (const char* form : {"-u", "", "-X xml"})
        for (const char* prelude : {"", "trap '' PIPE; "})
        {
            SCOPED_TRACE(std::string(form) + " / " + prelude);
            const SOutcome peer =
                shell(std::string(prelude) + "diff -u a.txt b.txt | head -c 10 >/dev/null; "
                                             "echo ${PIPESTATUS[0]}");
            const SOutcome run = shell(std::string(prelude) + "TMPDIR=$PWD/tmp \"$VINDLE\" --cli " +
                                       form + " a.txt - < b.txt | head -c 10 >/dev/null; "
                                       "echo ${PIPESTATUS[0]}");
            EXPECT_EQ(peer.out, run.out);
            EXPECT_EQ(*prelude ? "2\n" : "141\n", run.out);
            EXPECT_EQ("", run.err);
            EXPECT_TRUE(std::filesystem::is_empty(dir.file("tmp")));
        }
}

// The settings, the configuration, outputs and logs never replace nor write into a device or
// a pipe: each is refused with its reason and the node is left as it was. A FIFO always; a
// character device (made here, never the machine's own) when run as root.
TEST_F(ZPVindleCmdLineOutputsTest, SpecialFilesAreNeverReplaced)
{
    write("a.txt", "one\ntwo\n");
    write("b.txt", "one\nTWO\n");
    ASSERT_EQ(0, ::mkfifo(dir.file("fifo").c_str(), 0600));
    std::vector<std::string> nodes = {"fifo"};
    if (::geteuid() == 0 &&
        ::mknod(dir.file("device").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0)
        nodes.push_back("device");
    const std::vector<std::string> before = listing();
    for (const std::string& node : nodes)
    {
        const std::string kind = kind_of(dir.file(node));
        const std::string refusal = node + " is not a regular file: it is left untouched";
        const struct
        {
            const char* name;
            std::string arguments;
            int status;
            bool says_why; // a quiet run only ends with its status
        } runs[] = {
            {"settings file", "--cli --app-settings-file " + node + " a.txt b.txt", 0, true},
            {"text report", "--cli a.txt b.txt -O " + node, 255, true},
            {"HTML report", "--cli -X html a.txt b.txt -O " + node, 255, true},
            {"patch", "--cli -u a.txt b.txt -O " + node, 255, true},
            {"merge result", "--cli a.txt a.txt -o " + node, 255, true},
            {"quiet merge result", "-q a.txt a.txt -o " + node, 255, false},
            {"log", "--cli -u a.txt b.txt --log-to " + node, 255, true},
        };
        for (const auto& r : runs)
        {
            SCOPED_TRACE(node + ": " + r.name);
            const SOutcome run = shell("timeout 60 \"$VINDLE\" " + r.arguments + " >/dev/null");
            EXPECT_EQ(r.status, run.status) << run.err;
            if (r.says_why)
            {
                EXPECT_NE(std::string::npos, run.err.find(refusal)) << run.err;
            }
            EXPECT_EQ(kind, kind_of(dir.file(node)));
            EXPECT_EQ(before, listing());
        }
    }
    if (nodes.size() == 1)
        GTEST_SKIP() << "the device node needs root; the FIFO was checked";
}

// Sides past a megabyte are broken and hashed on threads of their own: the hunks are GNU
// diff's byte for byte, for exact lines and with line ends or white space ignored, on lines
// ending in LF and in CR LF, lone CRs, a repeated line and an unterminated last line.
TEST_F(ZPVindleCmdLineOutputsTest, PatchesOfLargeSidesAsGnuDiff)
{
    std::string left, right;
    for (int i = 1; i <= 60000; ++i)
    {
        const std::string text = i % 7 == 0 ? "the repeated line" : "line " + std::to_string(i) + " of the text";
        const std::string end = i % 5 == 0 ? "\r\n" : i % 11 == 0 ? "\r\r\n" : "\n";
        left += text + end;
        if (i % 997 == 0)
            right += text + " edited" + end;
        else if (i % 1499 == 0)
            right += text + " \t" + (end == "\n" ? "\r\n" : "\n");
        else if (i % 1301 != 0)
            right += text + end;
        if (i % 1777 == 0)
            right += "an inserted line\n";
    }
    write("a.txt", left + "the last line");
    write("b.txt", right + "the last line, changed");
    ASSERT_GT(left.size(), std::size_t(1) << 20);
    auto body = [](const std::string& text)
    { return text.substr(std::min(text.size(), text.find('\n', text.find('\n') + 1) + 1)); };
    for (const auto& [ours, theirs] : std::vector<std::pair<std::string, std::string>>{
             {"-u", "-u"}, {"-u --ignore-eol", "-u --strip-trailing-cr"}, {"-u -w", "-u -w"}})
    {
        const SOutcome patch = shell("\"$VINDLE\" --cli " + ours + " a.txt b.txt");
        ASSERT_EQ(0, patch.status) << ours << ": " << patch.err;
        const SOutcome gnu = shell("diff -a " + theirs + " a.txt b.txt");
        ASSERT_EQ(1, gnu.status) << theirs;
        EXPECT_FALSE(body(gnu.out).empty());
        EXPECT_EQ(body(gnu.out), body(patch.out)) << ours;
    }
}
