// Folder comparisons from the command line of the built program: the listing against
// `diff -rq` and `rsync -rn --itemize-changes` on generated trees, the exit status of
// --watch-merge, the XML report read by xmllint and python3-lxml, -R-, and the text report's
// folder branch against golden files.
#include "tests/pallwick/vindle/src/app/ProgramRunSupport.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>

using namespace vindle_test;

namespace
{
using SRun = SProgramRun;

// Gives the exit code of a shell command, or -1 when it was ended by a signal. The start value -1
// does not read as a normal exit in the usual wait-status encoding, so a status that run_command
// leaves untouched also comes back as -1 and cannot pass for 0.
int exit_status(const std::string& command)
{
    int status = -1;
    run_command(command, &status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the generator inside dir, so L and R are made there. The options are appended unquoted,
// which lets the shell split them into separate arguments. The output is dropped here; a generator
// that made nothing shows up later, where the tests require a non-empty expectation.
void trees(const std::string& dir, const std::string& options)
{
    run("cd " + shell_quoted(dir) + " && /usr/bin/python3 " VINDLE_SOURCE_DIR
        "/tests/data/folderdocument/make_folder_trees.py L R " + options);
}

// The lines that start with one of the prefixes, with every "<dir>/" removed.
std::set<std::string> lines_of(const std::string& text, const std::string& dir)
{
    // A set, because diff and the program may list the same pairs in a different order; only the
    // content of the lines is compared.
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
    {
        if (line.rfind("Files ", 0) != 0 && line.rfind("Only in ", 0) != 0)
            continue;
        // Searches again from the start after each removal, since a "Files" line names the folder
        // twice: "Files <dir>/L/a and <dir>/R/a differ" becomes "Files L/a and R/a differ". The
        // line shrinks on each pass, so the loop ends.
        for (std::size_t at; (at = line.find(dir + "/")) != std::string::npos;)
            line.erase(at, dir.size() + 1);
        lines.insert(line);
    }
    return lines;
}

// The paths of the pairs the listing says differ.
std::set<std::string> differing(const std::set<std::string>& lines)
{
    std::set<std::string> paths;
    // "Files L/" is 8 characters, so the path starts at 8 and runs up to the first " and ". In
    // "Files L/d/f.txt and R/d/f.txt differ" that text is at 15, and 15 - 8 = 7 characters give
    // "d/f.txt". Paths must not contain " and " themselves. "Only in" lines are passed over.
    for (const std::string& line : lines)
        if (line.rfind("Files L/", 0) == 0)
            paths.insert(line.substr(8, line.find(" and ") - 8));
    return paths;
}
} // namespace

TEST(FolderRuns, ListingAgreesWithDiffRq)
{
    TempDir dir;
    trees(dir.path, "--folders 4 --subfolders 3 --files 8 --changed 15 --one-sided --seed 7");
    const SRun listing = run_vindle(dir.path, "--cli L R");
    ASSERT_EQ(0, listing.status) << listing.err;
    // diff exits with 1 when the trees differ, which is the normal case here; the closing true
    // makes the whole command end with 0.
    const std::string peer = run("cd " + shell_quoted(dir.path) + " && diff -rq L R; true");
    const std::set<std::string> expected = lines_of(peer, dir.path);
    // Two empty sets would compare equal, so the peer must have found something before the
    // agreement means anything.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected, lines_of(listing.out, dir.path));

    // --watch-merge ends as diff does: 1 with differences, 0 without.
    EXPECT_EQ(exit_status("cd " + shell_quoted(dir.path) + " && diff -rq L R >/dev/null"),
              run_vindle(dir.path, "--cli --watch-merge L R").status);
    // Both copies are made from L, so their contents are equal. The next check lets diff confirm
    // it before the program is asked for the status 0.
    run("cd " + shell_quoted(dir.path) + " && cp -r L L2 && cp -r L R2");
    EXPECT_EQ(0, exit_status("cd " + shell_quoted(dir.path) + " && diff -rq L2 R2 >/dev/null"));
    EXPECT_EQ(0, run_vindle(dir.path, "--cli --watch-merge L2 R2").status);
    // Equal trees must yield neither "Files" nor "Only in" lines; lines_of drops other output, so
    // it is not judged here.
    EXPECT_TRUE(lines_of(run_vindle(dir.path, "--cli L2 R2").out, dir.path).empty());
}

TEST(FolderRuns, DifferingPairsAgreeWithRsyncQuickCheck)
{
    TempDir dir;
    // The right keeps the left's dates: sizes and dates decide, as rsync's quick check does.
    trees(dir.path, "--folders 3 --subfolders 2 --files 10 --changed 30 --same-dates --seed 3");
    std::set<std::string> expected;
    // The dry run (-n) leaves R as it is for the program's turn. An itemized line holds a change
    // code, a space and the path. ">f" marks a file that would be transferred, and a run of "+"
    // one that R lacks, which is skipped because only pairs are wanted. The slash after L makes
    // the paths relative to the tree, the form differing() returns.
    std::istringstream peer(run("cd " + shell_quoted(dir.path) + " && rsync -rn --itemize-changes L/ R/"));
    for (std::string line; std::getline(peer, line);)
        if (line.rfind(">f", 0) == 0 && line.find("+++") == std::string::npos)
            expected.insert(line.substr(line.find(' ') + 1));
    ASSERT_FALSE(expected.empty());
    const SRun listing = run_vindle(dir.path, "--cli L R");
    ASSERT_EQ(0, listing.status) << listing.err;
    EXPECT_EQ(expected, differing(lines_of(listing.out, dir.path)));
}

TEST(FolderRuns, XmlReport)
{
    TempDir dir;
    trees(dir.path, "--folders 2 --subfolders 2 --files 3 --changed 50 --one-sided --seed 5");
    const SRun written = run_vindle(dir.path, "--cli -X xml -O report.xml -T 'Two trees' L R");
    ASSERT_EQ(0, written.status) << written.err;
    const std::string report = dir.path + "/report.xml";
    // With --noout xmllint prints nothing for a well-formed file. Its messages are folded into the
    // compared text, so a parse error appears in the failure output.
    EXPECT_EQ("", run("xmllint --noout " + shell_quoted(report) + " 2>&1"));
    // Read back: header, options, nesting, sides and statistics.
    const std::string checks = R"PY(
import sys
from lxml import etree
root = etree.parse(sys.argv[1]).getroot()
assert root.get('object-type') == 'folder', root.attrib
assert root.get('title') == 'Two trees'
assert root.get('output-defined') is None, 'read-only: no output place'
assert root.find('options') is not None
details = root.find('details')
for item in details.iter('item'):
    level = len([a for a in item.iterancestors('item')])
    assert item.get('level') == str(level), (item.get('level'), level)
    assert item.get('visible') in ('yes', 'no')
    if item.get('visible') == 'yes':
        assert item.get('conflict') in ('none', 'resolved', 'unresolved')
    assert [c.tag for c in item if c.tag != 'item'] == ['left', 'right']
    for side in item.findall('left') + item.findall('right'):
        assert side.get('status') in (None, 'difference', 'missing', 'added', 'conflict',
                                      'resolved_conflict', 'ignored'), side.get('status')
names = {item.xpath('string((left|right)[@filename][1]/@filename)') for item in details.iter('item')}
assert {'f000', 'f001', 'right-only', 'inner', 'x', 'left-only.txt'} <= names, names
folders = [i for i in details.iter('item') if i.find('item') is not None]
assert all(i.xpath('(left|right)[@filename][1]/@is-folder')[0] == 'yes' for i in folders)
assert root.find('statistics') is not None
print('ok')
)PY";
    // The script prints "ok" after its last assertion, so a failed one leaves a traceback in the
    // compared text instead. The level of an item is checked against its nesting: an item inside
    // two others must carry level 2, one at the top 0. Names are taken from the first side that
    // has one, so one-sided items are found as well.
    EXPECT_EQ("ok", run("/usr/bin/python3 -c " + shell_quoted(checks) + " " + shell_quoted(report) +
                          " 2>&1"));

    // Top level only.
    const SRun top = run_vindle(dir.path, "--cli -X xml -O top.xml -R- L R");
    ASSERT_EQ(0, top.status) << top.err;
    // Counts the items below the top level together with those having a folder on some side; -R-
    // must leave neither.
    EXPECT_EQ("0", run("xmllint --xpath 'count(//item[@level != \"0\"] | //item[*/@is-folder = \"yes\"])' " +
                       shell_quoted(dir.path + "/top.xml")));
}

TEST(FolderRuns, TextReportGoldenOutputs)
{
    struct Case
    {
        const char* golden;
        // Python source run in the temporary folder, with "import os" put in front. Its utime
        // calls fix the date relations the report may depend on: the two-way tree has old left
        // files and newly written right ones, while in the three-way tree left and right share one
        // date and the ancestor files are newer.
        const char* program;
        const char* arguments;
    } cases[] = {
        {"folder-two-way.txt",
         "for r in 'LR': os.makedirs(r + '/sub')\n"
         "for name, l, r in [('a&b.txt', 'x', 'y'), ('x<y.txt', 's', 's'), ('\\u00e9t\\u00e9.txt', 'a', 'b'),\n"
         "                   ('sub/in.txt', 'p', 'q')]:\n"
         "    open('L/' + name, 'w').write(l)\n"
         "    open('R/' + name, 'w').write(r)\n"
         "open('L/only-left \\u00fc.txt', 'w').write('l')\n"
         "os.makedirs('R/new & <dir>')\n"
         "open('R/new & <dir>/z', 'w').write('z')\n"
         "for top, dirs, names in os.walk('L'):\n"
         "    for name in names:\n"
         "        os.utime(os.path.join(top, name), (1e9, 1e9))\n",
         "--cli L R"},
        {"folder-three-way.txt",
         "for r in 'ALR': os.makedirs(r)\n"
         "for name, a, l, r in [('conflict.txt', 'a', 'l', 'r'), ('same.txt', 's', 's', 's'),\n"
         "                      ('left-changed.txt', 'a', 'l', 'a')]:\n"
         "    for side, text in zip('ALR', (a, l, r)):\n"
         "        open(side + '/' + name, 'w').write(text)\n"
         "for r in 'LR':\n"
         "    for name in os.listdir(r):\n"
         "        os.utime(r + '/' + name, (1e9, 1e9))\n",
         "--cli A L R"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.golden);
        TempDir dir;
        run("cd " + shell_quoted(dir.path) + " && /usr/bin/python3 -c " +
            shell_quoted(std::string("import os\n") + c.program));
        const SRun listing = run_vindle(dir.path, c.arguments);
        // An ASSERT leaves the whole test, so a failing run here also skips the cases after it;
        // SCOPED_TRACE names the one concerned.
        ASSERT_EQ(0, listing.status) << listing.err;
        std::string text = listing.out;
        // The temporary folder has another name in each run, so its path is removed before the
        // text meets the golden file, which has to hold relative paths.
        for (std::size_t at; (at = text.find(dir.path + "/")) != std::string::npos;)
            text.erase(at, dir.path.size() + 1);
        EXPECT_EQ(read_file(VINDLE_SOURCE_DIR "/tests/data/textreport/" + std::string(c.golden)), text);
    }
}
