// Folder reports with sub-reports from the command line of the built program: side files and
// their unique names, embedding, which items get a sub-report, the icons, HTML pages with XML
// sub-reports and the marked-items scope, each report checked with xmllint (RELAX NG) and
// python3-lxml; the HTML and CSV stylesheets' folder branch against golden files.
#include "tests/pallwick/vindle/src/app/ProgramRunSupport.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <string>

using namespace vindle_test;

namespace
{
// Runs the built program on small generated folder trees and checks the reports it writes. A test
// builds its trees with make_trees(), optionally prepares a settings file with options_set(), runs
// the program, and passes the report to validates() for the schema and to check() for assertions
// in Python. These helpers return the tool's output as text, so a failed expectation shows the
// tool's own message. The trees must exist and have their dates levelled before the program runs,
// because a difference in dates could otherwise tell the sides apart.
const std::string schema = VINDLE_SOURCE_DIR "/tests/data/folderdocument/folder-report.rng";

// Runs a python3 program in `dir` (`os` imported); the files' and folders' dates are then
// set to one second, so that only sizes and contents tell the sides apart.
void make_trees(const std::string& dir, const std::string& program)
{
    // Sides that don't exist are skipped, so one helper serves two-way and three-way trees. The
    // dates are set after the given program has finished, since creating an entry would update its
    // folder's date again.
    run("cd " + shell_quoted(dir) + " && /usr/bin/python3 -c " +
        shell_quoted("import os\n" + program +
                     "\nfor side in [s for s in 'ALR' if os.path.isdir(s)]:\n"
                     "    for top, dirs, names in os.walk(side):\n"
                     "        for name in dirs + names:\n"
                     "            os.utime(os.path.join(top, name), (1e9, 1e9))\n"));
}

// A settings file holding the options set "case" with the given report settings.
std::string options_set(const std::string& dir, const std::string& changes)
{
    const std::string settings = dir + "/case.settings";
    // The changes are appended unquoted, so several "name=value" words separated by spaces would
    // reach the script as separate arguments.
    run("/usr/bin/python3 " VINDLE_SOURCE_DIR "/tests/data/folderdocument/report_options_set.py " VINDLE_PATH
        " " + shell_quoted(dir + "/defaults") + " " + shell_quoted(settings) + " case " + changes);
    // The trailing space lets callers append the next switch directly. The settings file has a
    // fixed name, so a second call in the same folder replaces the first one's settings.
    return "--app-settings-file " + shell_quoted(settings) +
           " --app-settings-file-read-only --options-set case ";
}

// Runs the python3 checks (lxml's etree imported, the arguments in `args`); "ok" when they
// all hold, else the failed assertion.
std::string check(const std::string& program, const std::string& arguments)
{
    // "ok" is printed after the last check, so a failed assertion ends the program before it.
    // Standard error is merged in, which puts the traceback into the returned text instead.
    return run("/usr/bin/python3 -c " +
               shell_quoted("import os, sys, stat\nfrom lxml import etree\nargs = sys.argv[1:]\n" +
                            program + "\nprint('ok')\n") +
               " " + arguments + " 2>&1");
}

// xmllint reports its verdict on standard error, hence the redirection. With --noout the document
// itself isn't printed, and a valid report gives a single line.
std::string validates(const std::string& report)
{
    return run("xmllint --noout --relaxng " + schema + " " + shell_quoted(report) + " 2>&1");
}

// The line xmllint prints for a valid file. Comparing against the whole line makes a schema error
// appear in the failure message.
std::string validated(const std::string& report)
{
    return report + " validates";
}

// Python helpers shared by the checks: the path of an item from the names of its sides.
const std::string item_paths = R"PY(
def path_of(item):
    return '/'.join(i.xpath('string((left|ancestor|right)[@filename][1]/@filename)')
                    for i in item.xpath('ancestor-or-self::item'))
def reports_of(root, attribute='sub-report'):
    return {path_of(i): i.get(attribute) for i in root.xpath('details//item') if i.get(attribute)}
)PY";

// Three of the pairs have base names that differ at most in case, and "r" shares its name with the
// report file, so both kinds of name collision occur. Differing pairs also differ in size, for
// example 2 bytes against 3 for "a.txt". "same.txt" is identical and "right-only.txt" has no
// partner, so neither should get a sub-report by default.
const char* const two_way_tree =
    "for d in ['L/sub', 'R/sub', 'L/Other', 'R/Other']: os.makedirs(d)\n"
    "for name, l, r in [('a.txt', 'a\\n', 'bb\\n'), ('sub/a.txt', 'x\\n', 'yy\\n'),\n"
    "                   ('Other/A.TXT', 'p\\n', 'qq\\n'), ('r', '1\\n', '22\\n'),\n"
    "                   ('same.txt', 's\\n', 's\\n')]:\n"
    "    open('L/' + name, 'w').write(l)\n"
    "    open('R/' + name, 'w').write(r)\n"
    "open('R/right-only.txt', 'w').write('o\\n')\n";
} // namespace

TEST(FolderReportRuns, SubReportFilesTheirNamesAndTheIcons)
{
    TempDir dir;
    make_trees(dir.path, two_way_tree);

    // Side files in "out/r_files": one XML sub-report per differing pair, the names made
    // unique without case, the counter before the format's extension.
    const SProgramRun written = run_vindle(dir.path, "--cli -X xml -O out/r.xml L R");
    // Stops here on failure, as the checks below would have no usable report to read.
    ASSERT_EQ(0, written.status) << written.err;
    const std::string report = dir.path + "/out/r.xml";
    EXPECT_EQ(validated(report), validates(report));
    // Which of the three colliding items gets the plain name and which gets a number is left open,
    // so the lowered names are compared as a sorted list. Each reference is then followed to its
    // file, whose left URL must end in the item's own path; a swapped pair of names would be
    // caught there.
    EXPECT_EQ("ok", check(item_paths + R"PY(
root = etree.parse(args[0]).getroot()
out = os.path.dirname(args[0])
reports = reports_of(root)
assert set(reports) == {'a.txt', 'sub/a.txt', 'Other/A.TXT', 'r'}, reports
# One counter for the three names that differ only in case; each keeps its own spelling.
same = sorted(os.path.basename(reports[p]) for p in ['a.txt', 'sub/a.txt', 'Other/A.TXT'])
assert sorted(n.lower() for n in same) == ['a.txt.xml', 'a.txt_1.xml', 'a.txt_2.xml'], same
for p in ['a.txt', 'sub/a.txt', 'Other/A.TXT']:
    assert os.path.basename(reports[p]).startswith(os.path.basename(p)), reports
assert os.path.basename(reports['r']) == 'r.xml'
for path, reference in reports.items():
    assert reference.startswith('r_files/'), reference
    sub = etree.parse(os.path.join(out, reference)).getroot()
    assert sub.get('object-type') == 'text-file', (path, sub.attrib)
    assert sub.find('metadata/left/url').get('url').endswith('/L/' + path), path
# The icons, copied beside the report and writable by their owner.
icons = root.find('icons')
assert icons.get('most-recent') == 'r_files/arrows-up-16.png', icons.attrib
assert icons.get('least-recent') == 'r_files/arrows-down-16.png', icons.attrib
for name in ['file16.png', 'folder16.png', 'arrows-down-16.png', 'arrows-up-16.png']:
    mode = os.stat(os.path.join(out, 'r_files', name)).st_mode
    assert mode & stat.S_IWUSR, (name, oct(mode))
for item in root.xpath('details//item'):
    for side in item.xpath('left|right'):
        if side.get('filename'):
            folder = side.get('is-folder') == 'yes'
            assert side.get('icon') == 'r_files/' + ('folder16.png' if folder else 'file16.png')
            assert os.path.exists(os.path.join(out, side.get('icon')))
        else:
            assert side.get('icon') is None
)PY",
                    shell_quoted(report)));
    // `stat` agrees: the owner may write the copied icons.
    for (const char* icon : {"file16.png", "folder16.png", "arrows-down-16.png", "arrows-up-16.png"})
        EXPECT_NE(0, std::stoi(run("stat -c %a " + shell_quoted(dir.path + "/out/r_files/" + icon)),
                               nullptr, 8) &
                         0200)
            << icon;

    // Without a folder of their own the side files go beside the report, whose own name is
    // taken: the item "r" gets "r_1.xml".
    const std::string flat = options_set(dir.path, "generate_subdocuments_in_subfolder=no");
    // The item "r" would produce "r.xml", which is the report's own name in this shared folder, so
    // the counter has to start at a name already in use.
    const SProgramRun beside = run_vindle(dir.path, "--cli " + flat + "-X xml -O out2/r.xml L R");
    ASSERT_EQ(0, beside.status) << beside.err;
    // The folder listing is compared in full: the report, four icons and the referenced
    // sub-reports. A stray or unreferenced file would fail it, as would a sub-report that
    // overwrote the main one.
    EXPECT_EQ("ok", check(item_paths + R"PY(
root = etree.parse(args[0]).getroot()
out = os.path.dirname(args[0])
reports = reports_of(root)
assert reports['r'] == 'r_1.xml', reports
assert all('/' not in v for v in reports.values()), reports
assert sorted(os.listdir(out)) == sorted(['r.xml', 'arrows-down-16.png', 'arrows-up-16.png',
    'file16.png', 'folder16.png'] + list(reports.values())), os.listdir(out)
assert root.find('icons').get('most-recent') == 'arrows-up-16.png'
)PY",
                          shell_quoted(dir.path + "/out2/r.xml")));
}

TEST(FolderReportRuns, EmbeddedSubReportsAndHtmlPagesWithXmlSubReports)
{
    TempDir dir;
    make_trees(dir.path, two_way_tree);

    // -E: each pair's own report inside "sub-reports", named by the item's "sub-report-id".
    const SProgramRun embedded = run_vindle(dir.path, "--cli -X xml -E -O e/r.xml L R");
    // A later check reads the report's tail, so a run that broke off after the embedded part must
    // not get through.
    ASSERT_EQ(0, embedded.status) << embedded.err;
    const std::string report = dir.path + "/e/r.xml";
    EXPECT_EQ(validated(report), validates(report));
    // The identifiers are matched in both directions, so an embedded report without an item fails
    // as well as an item without a report. The closing check lists "r_files", which must therefore
    // exist even here, while holding no XML file.
    EXPECT_EQ("ok", check(item_paths + R"PY(
root = etree.parse(args[0]).getroot()
ids = reports_of(root, 'sub-report-id')
assert set(ids) == {'a.txt', 'sub/a.txt', 'Other/A.TXT', 'r'}, ids
assert not reports_of(root), 'no side-file reference when embedding'
subs = root.findall('sub-reports/sub-report')
assert sorted(s.get('id') for s in subs) == sorted(ids.values()), [s.get('id') for s in subs]
for sub in subs:
    inner = sub.findall('*')
    assert [e.tag for e in inner] == ['comparison-export'], inner
    assert inner[0].get('object-type') == 'text-file'
    assert inner[0].find('details') is not None
# The report goes on after the embedded reports: the items and the statistics.
assert [c.tag for c in root][-3:] == ['sub-reports', 'details', 'statistics'], [c.tag for c in root]
out = os.path.dirname(args[0])
assert not [n for n in os.listdir(os.path.join(out, 'r_files')) if n.endswith('.xml')]
)PY",
                          shell_quoted(report)));

    // An HTML page with XML sub-reports: every differing text pair's report is a file that
    // the page links to.
    const SProgramRun page = run_vindle(dir.path, "--cli -X html -x xml -O h/r.html L R");
    ASSERT_EQ(0, page.status) << page.err;
    const std::string html = dir.path + "/h/r.html";
    // xmllint prints nothing for a page it can parse without complaint, so an empty string is the
    // success value.
    EXPECT_EQ("", run("xmllint --html --noout " + shell_quoted(html) + " 2>&1"));
    // Four links stand for the four differing pairs. The eight rows are made up of four files at
    // the top, two folders and one file in each folder; the header row has no "td" cell and isn't
    // counted.
    EXPECT_EQ("ok", check(R"PY(
import lxml.html
page = lxml.html.parse(args[0]).getroot()
out = os.path.dirname(args[0])
links = [a.get('href') for a in page.iter('a')]
assert len(links) == 4 and all(l.startswith('r_files/') and l.endswith('.xml') for l in links), links
for link in links:
    assert etree.parse(os.path.join(out, link)).getroot().get('object-type') == 'text-file'
rows = page.xpath('//table[@class="items"]/tr[td]')
# a.txt, same.txt, r, right-only.txt, Other, Other/A.TXT, sub, sub/a.txt
assert len(rows) == 8, len(rows)
for image in page.iter('img'):
    assert os.path.exists(os.path.join(out, image.get('src'))), image.get('src')
)PY",
                          shell_quoted(html)));

    // The marked items only: none is marked in a fresh comparison.
    const SProgramRun marked = run_vindle(dir.path, "--cli -X xml --scope bookmarks -O m/r.xml L R");
    // An empty selection is still a successful run, not an error.
    ASSERT_EQ(0, marked.status) << marked.err;
    EXPECT_EQ("0", run("xmllint --xpath 'count(//details/item)' " +
                       shell_quoted(dir.path + "/m/r.xml")));
    // The zero above would also come from a report with nothing in it; finding the statistics
    // element shows that the report was written out to its end.
    EXPECT_EQ("1", run("xmllint --xpath 'count(/comparison-export/statistics)' " +
                       shell_quoted(dir.path + "/m/r.xml")));
}

TEST(FolderReportRuns, WhichItemsGetASubReport)
{
    TempDir dir;
    // One file for each case the settings select: changed on both sides, identical, changed on the
    // left alone, and binary through a leading NUL byte. "left-only.txt" has no partner and
    // appears in none of the expected lists, because no row turns on reports for orphans.
    make_trees(dir.path,
               "for r in 'ALR': os.makedirs(r)\n"
               "for name, a, l, r in [('conflict.txt', 'a\\n', 'l\\n', 'rr\\n'),\n"
               "                      ('same.txt', 's\\n', 's\\n', 's\\n'),\n"
               "                      ('changed.txt', 'a\\n', 'll\\n', 'a\\n'),\n"
               "                      ('binary.dat', '\\0a', '\\0bb', '\\0a')]:\n"
               "    for side, text in zip('ALR', (a, l, r)):\n"
               "        open(side + '/' + name, 'w').write(text)\n"
               "open('L/left-only.txt', 'w').write('x\\n')\n");
    struct Row
    {
        // Empty means that the program runs without a settings file, on its built-in defaults.
        const char* settings;
        // Sorted by name and joined with single blanks, the form in which the check builds its own
        // list.
        const char* expected; // the items with a sub-report
    } rows[] = {
        {"", "binary.dat changed.txt conflict.txt"},
        {"generate_binary_files_reports=no", "changed.txt conflict.txt"},
        {"generate_identical=yes", "binary.dat changed.txt conflict.txt same.txt"},
        {"generate_different=no", "conflict.txt"},
        {"generate_conflicts=no", "binary.dat changed.txt"},
        {"details=no", ""},
    };
    // Gives each row its own output folder, "o0" to "o5". In a shared one, sub-reports left by an
    // earlier row would be listed as written by the current one.
    int run_number = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.settings);
        // The settings file is rewritten for each row that has settings, so the run that uses it
        // has to follow before the next row starts.
        const std::string options = *row.settings ? options_set(dir.path, row.settings) : "";
        const std::string report = "o" + std::to_string(run_number++) + "/r.xml";
        const SProgramRun written =
            run_vindle(dir.path, "--cli " + options + "-X xml -O " + report + " A L R");
        ASSERT_EQ(0, written.status) << written.err;
        EXPECT_EQ(validated(dir.path + "/" + report), validates(dir.path + "/" + report));
        // The files on disk must match the references exactly. "r_files" may be missing when
        // nothing was written, hence the test for the folder. With "generate_different=no" both
        // "changed.txt" and "binary.dat" drop out, as they differ on one side only, while the
        // conflict stays.
        EXPECT_EQ("ok", check(item_paths + R"PY(
root = etree.parse(args[0]).getroot()
reports = reports_of(root)
assert ' '.join(sorted(reports)) == args[1], sorted(reports)
out = os.path.dirname(args[0])
files = os.path.join(out, 'r_files')
written = sorted(n for n in os.listdir(files) if n.endswith('.xml')) if os.path.isdir(files) else []
assert written == sorted(os.path.basename(v) for v in reports.values()), written
if root.find('details') is None:
    # Details off, summary on: the header, the options and the statistics only.
    assert [c.tag for c in root] == ['metadata', 'options', 'statistics'], [c.tag for c in root]
else:
    # Three-way: the sides in the order left, ancestor, right.
    for item in root.xpath('details//item'):
        assert [c.tag for c in item if c.tag != 'item'] == ['left', 'ancestor', 'right']
)PY",
                              shell_quoted(dir.path + "/" + report) + " " +
                                  shell_quoted(row.expected)));
    }
}

TEST(FolderReportRuns, StylesheetsFolderBranchGoldenOutputs)
{
    struct Case
    {
        const char* golden; // ".html" and ".csv" beside each other
        // Python code for the tree. The names with "&", "<" and accented letters show whether the
        // stylesheets escape and encode them properly.
        const char* program;
        const char* arguments;
        // Folders count as items too: the two-way tree has five files whose entries come from both
        // sides or the left, the folders "sub" and "new & <dir>", and the file "z", which makes 8.
        int items;
    } cases[] = {
        {"folder-report-two-way",
         "for r in 'LR': os.makedirs(r + '/sub')\n"
         "for name, l, r in [('a&b.txt', 'x\\n', 'yy\\n'), ('x<y.txt', 's\\n', 's\\n'),\n"
         "                   ('\\u00e9t\\u00e9.txt', 'a\\n', 'bb\\n'), ('sub/in.txt', 'p\\n', 'qq\\n')]:\n"
         "    open('L/' + name, 'w').write(l)\n"
         "    open('R/' + name, 'w').write(r)\n"
         "open('L/only-left \\u00fc.txt', 'w').write('l')\n"
         "os.makedirs('R/new & <dir>')\n"
         "open('R/new & <dir>/z', 'w').write('z')\n",
         "--cli -X xml -O r.xml L R", 8},
        {"folder-report-three-way",
         "for r in 'ALR': os.makedirs(r)\n"
         "for name, a, l, r in [('conflict.txt', 'a\\n', 'l\\n', 'rr\\n'), ('same.txt', 's\\n', 's\\n', 's\\n'),\n"
         "                      ('left-changed.txt', 'a\\n', 'll\\n', 'a\\n')]:\n"
         "    for side, text in zip('ALR', (a, l, r)):\n"
         "        open(side + '/' + name, 'w').write(text)\n",
         "--cli -X xml -E -O r.xml A L R", 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.golden);
        // A new folder for each case, since both cases use the same side names and the same
        // "r.xml"; an "A" left over from one tree must not turn up in another.
        TempDir dir;
        make_trees(dir.path, c.program);
        const SProgramRun written = run_vindle(dir.path, c.arguments);
        ASSERT_EQ(0, written.status) << written.err;
        const std::string report = dir.path + "/r.xml";
        EXPECT_EQ(validated(report), validates(report));
        for (const char* kind : {"html", "csv"})
        {
            SCOPED_TRACE(kind);
            const std::string sheet = std::string(kind) == "html"
                                          ? VINDLE_SOURCE_DIR "/pallwick/vindle/resources/en/report.xsl"
                                          : VINDLE_SOURCE_DIR "/pallwick/vindle/resources/csv_reports/csv-report.xsl";
            // Both outputs stay in the folder after the loop, where the checks below read them
            // again.
            const std::string output = dir.path + "/r." + kind;
            run("xsltproc --nonet --nomkdir -o " + shell_quoted(output) + " " + sheet + " " +
                shell_quoted(report));
            std::string text = read_file(output);
            // The temporary folder's path changes from run to run and the golden files can't
            // contain it, so each occurrence becomes "DIR". The search starts over after a
            // replacement and ends when none is found.
            for (std::size_t at; (at = text.find(dir.path)) != std::string::npos;)
                text.replace(at, dir.path.size(), "DIR");
            EXPECT_EQ(read_file(VINDLE_SOURCE_DIR "/tests/data/textreport/" + std::string(c.golden) +
                                "." + kind),
                      text);
        }
        EXPECT_EQ("", run("xmllint --html --noout " + shell_quoted(dir.path + "/r.html") + " 2>&1"));
        // Counts the items apart from the golden files, so golden files regenerated with a missing
        // row would still fail. The CSV rows are filtered by their section, the HTML rows by
        // having a "td" cell.
        EXPECT_EQ("ok", check(R"PY(
import csv, lxml.html
rows = [r for r in csv.DictReader(open(args[0], newline='', encoding='utf-8')) if r['section'] == 'item']
assert len(rows) == int(args[2]), rows
page = lxml.html.parse(args[1]).getroot()
assert len(page.xpath('//table[@class="items"]/tr[td]')) == int(args[2])
)PY",
                              shell_quoted(dir.path + "/r.csv") + " " +
                                  shell_quoted(dir.path + "/r.html") + " " +
                                  std::to_string(c.items)));
    }
}

TEST(FolderReportRuns, OrphanSubReportsShowThePresentSideWhollyRemovedOrAdded)
{
    TempDir dir;
    make_trees(dir.path, "for r in 'LR': os.makedirs(r)\n"
                         "open('L/changed.txt', 'w').write('a\\n')\n"
                         "open('R/changed.txt', 'w').write('bb\\n')\n"
                         "open('L/left-only.txt', 'w').write('x\\ny\\n')\n"
                         "open('R/right-only.txt', 'w').write('o\\n')\n");
    // One settings file serves the last two rows; the first row doesn't name it and so shows the
    // default, in which orphans get no sub-report.
    const std::string orphans = options_set(dir.path, "generate_orphans=yes");
    struct Row
    {
        // Held as a string, not a pointer, because two of the rows are put together at run time
        // from the settings switches.
        std::string arguments;
        const char* report;
        const char* expected; // the items with a sub-report
    } rows[] = {
        {"-X xml", "off/r.xml", "changed.txt"},
        {orphans + "-X xml", "on/r.xml", "changed.txt left-only.txt right-only.txt"},
        {orphans + "-X xml -E", "e/r.xml", "changed.txt left-only.txt right-only.txt"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.arguments);
        // The rows write to "off", "on" and "e", so the side files of one run can't satisfy the
        // checks of another.
        const std::string report = dir.path + "/" + row.report;
        const SProgramRun written =
            run_vindle(dir.path, "--cli " + row.arguments + " -O " + row.report + " L R");
        ASSERT_EQ(0, written.status) << written.err;
        EXPECT_EQ(validated(report), validates(report));
        // The same assertions cover side files and embedded reports: lines() picks the source by
        // whether "sub-reports" is present. "left-only.txt" holds two lines, so it gives 2
        // deleted, 0 inserted and 2 detail lines; "right-only.txt" holds one and gives 0, 1 and 1.
        // The first two values are attribute text and are compared as strings. Without orphan
        // reports the line counts are skipped.
        EXPECT_EQ("ok", check(item_paths + R"PY(
root = etree.parse(args[0]).getroot()
embedded = root.find('sub-reports') is not None
reports = reports_of(root, 'sub-report-id' if embedded else 'sub-report')
assert ' '.join(sorted(reports)) == args[1], sorted(reports)
# The orphans' own comparisons are untouched by their sub-reports.
assert not root.xpath('details//*[@diff-count="Comparison error"]')
def lines(name):
    if embedded:
        sub = root.xpath('sub-reports/sub-report[@id=$i]/*', i=reports[name])[0]
    else:
        sub = etree.parse(os.path.join(os.path.dirname(args[0]), reports[name])).getroot()
    counts = sub.find('statistics/all/pair/granularity[@type="lines"]')
    return counts.get('deleted'), counts.get('inserted'), len(sub.xpath('details/line'))
if 'left-only.txt' in reports:
    # Wholly removed: both lines on the left, the right empty; the other way round.
    assert lines('left-only.txt') == ('2', '0', 2), lines('left-only.txt')
    assert lines('right-only.txt') == ('0', '1', 1), lines('right-only.txt')
)PY",
                              shell_quoted(report) + " " + shell_quoted(row.expected)));
    }
}
