// The report stylesheets shipped with the program (HTML, plain text, CSV) run by xsltproc on
// reports the program wrote: the XML checked by xmllint against the report vocabulary's
// RELAX NG schema, the HTML by xmllint's HTML parser, the CSV read back by python3's csv
// module, the text and CSV outputs against golden files.
#include "tests/pallwick/vindle/src/textdocument/ZPVindleTextReportFixture.h"

#include "pallwick/common/src/vfs/ZPSpecialFsPlugin.h"
#include "pallwick/vindle/src/document/ZPVDDocumentOutputs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace text_report_test;

namespace
{
// These paths are relative to the working directory and go into the shell commands unquoted, so
// they must stay free of spaces and shell characters.
const std::string html_sheet = "pallwick/vindle/resources/en/report.xsl";
const std::string text_sheet = "pallwick/vindle/resources/en/text-report.xsl";
const std::string csv_sheet = "pallwick/vindle/resources/csv_reports/csv-report.xsl";
const std::string data = "tests/data/textreport/";

// The resources folder of the source tree (the tests run at its root) and the language.
ZubDescStr source_resources()
{
    // When getcwd fails, for instance because the path does not fit the buffer, the relative "."
    // is used, which names the same folder as long as the process does not change directory.
    char here[4096];
    return u8(std::string(getcwd(here, sizeof here) ? here : ".") + "/pallwick/vindle/resources");
}
// A plain function without parameters, since the language hook takes a function pointer. Its value
// is also the name of the resources subfolder that holds the text stylesheet.
ZubDescStr english()
{
    return u8("en");
}

// The helpers share files through the `name` argument: everything made for one report sits in the
// temporary folder as <name> plus an extension. A second call with the same name overwrites the
// earlier files, so different reports in one test need different names.
struct Stylesheets : TextReport
{
    // `xml` saved as <name>.xml, checked, and turned by `sheet` into <name><extension>.
    std::string transform(const std::string& xml, const std::string& name,
                          const std::string& sheet, const std::string& extension)
    {
        const std::string input = dir.path + "/" + name + ".xml";
        const std::string output = dir.path + "/" + name + extension;
        write_file(input, xml);
        // The --nonet option keeps xsltproc from fetching DTDs or entities over the network, and
        // --nomkdir keeps it from creating folders. The result is read back from the output file,
        // not from the command's output.
        run("xsltproc --nonet --nomkdir -o " + shell_quoted(output) + " " + sheet + " " +
            shell_quoted(input));
        return read_file(output);
    }
    void check_xml(const std::string& xml, const std::string& name)
    {
        // This is the same path that transform writes, so for one name and one report the schema
        // check and the stylesheets work on identical input.
        const std::string input = dir.path + "/" + name + ".xml";
        write_file(input, xml);
        run("xmllint --noout --relaxng " + data + "text-report.rng " + shell_quoted(input) +
            " 2>&1");
    }
    // The HTML output; xmllint's HTML parser reports nothing about it.
    std::string html(const std::string& xml, const std::string& name)
    {
        // The transform has to come first because it leaves the page on disk, where xmllint then
        // reads it. The parser's messages go to standard error, so they are redirected into the
        // compared string, and a single warning makes it non-empty.
        const std::string page = transform(xml, name, html_sheet, ".html");
        EXPECT_EQ("", run("xmllint --html --noout " + shell_quoted(dir.path + "/" + name +
                                                                    ".html") +
                          " 2>&1"));
        return page;
    }
    void expect_golden(const std::string& actual, const std::string& golden)
    {
        // Setting the variable, even to an empty value, rewrites the golden file in the source
        // tree. The comparison below then reads back what was just written and passes, so the
        // changed golden files have to be inspected by hand.
        if (std::getenv("VINDLE_UPDATE_GOLDEN"))
            write_file(data + golden, actual);
        EXPECT_EQ(read_file(data + golden), actual) << golden;
    }
    std::string two_way_report()
    {
        // The texts are copied into the temporary folder under their own names instead of f0.txt
        // and f1.txt, so the report can show stable file names. The quotes and angle brackets in
        // the title exercise escaping in each output form.
        const auto document = open(gui_type_diff2, {read_file(data + "left.txt"),
                                                    read_file(data + "right.txt")},
                                   {"left.txt", "right.txt"});
        ZPVindleDocumentXmlExportOptions options;
        options.file_report_title = u8("Fixture \"pair\" <1>");
        return report(*document, options);
    }
};
} // namespace

TEST_F(Stylesheets, TwoWayReportInEveryForm)
{
    const std::string xml = two_way_report();
    check_xml(xml, "two");
    expect_golden(transform(xml, "two", text_sheet, ".txt"), "two-way.txt");
    const std::string csv = transform(xml, "two", csv_sheet, ".csv");
    expect_golden(csv, "two-way.csv");

    const std::string page = html(xml, "two");
    // Position 0 means that nothing, not even an XML declaration, may precede the doctype.
    EXPECT_EQ(0u, page.find("<!DOCTYPE html>"));
    for (const char* needle : {"<html lang=\"en\">", "charset=UTF-8", "<style>", "left.txt",
                               "right.txt", "Fixture \"pair\" &lt;1&gt;", "lines skipped",
                               "<span class=\"cc\">SOH</span>", "<span class=\"cc\">U+FFFE</span>"})
        EXPECT_NE(std::string::npos, page.find(needle)) << needle;
    // The page must stand alone: no scripts, no linked style sheets, no images and no web
    // addresses. The fixture texts therefore must not contain these strings either.
    for (const char* forbidden : {"<script", "<link", "src=", "http:", "https:"})
        EXPECT_EQ(std::string::npos, page.find(forbidden)) << forbidden;

    // Every record has six fields; the texts of the line records are the source lines.
    const std::string checker = dir.path + "/check.py";
    write_file(checker, R"(import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))
assert rows[0] == ['section', 'pair', 'role', 'line', 'class', 'text'], rows[0]
assert all(len(r) == 6 for r in rows), [r for r in rows if len(r) != 6]
sources = {'left': open(sys.argv[2], encoding='utf-8').read().split('\n'),
           'right': open(sys.argv[3], encoding='utf-8').read().split('\n')}
checked = 0
for r in rows[1:]:
    if r[0] == 'line' and '<' not in r[5]:
        assert r[5] == sources[r[2]][int(r[3]) - 1], r
        checked += 1
print(checked)
)");
    write_file(dir.path + "/two.csv", csv);
    EXPECT_NE("0", run("python3 " + checker + " " + dir.path + "/two.csv " + data + "left.txt " +
                       data + "right.txt"));

    // The changed rows of the report are the lines GNU diff reports changed: none more, none
    // fewer (a line edited in part included).
    const std::string rows = dir.path + "/rows.py";
    // The pattern reads the headers of diff's normal format. For example, "3,5c3,4" adds 3 to 5 on
    // the left and 3 to 4 on the right, while "7a8,9" adds only 8 and 9 on the right, because an
    // addition has no left lines. On a mismatch the script prints both sets, which then appear in
    // the failure message.
    write_file(rows, R"(import csv, re, subprocess, sys
out = subprocess.run(['diff', sys.argv[2], sys.argv[3]], capture_output=True, text=True).stdout
changed = {'left': set(), 'right': set()}
for m in re.finditer(r'^(\d+)(?:,(\d+))?([acd])(\d+)(?:,(\d+))?$', out, re.M):
    a1, a2, kind, b1, b2 = m.groups()
    if kind != 'a':
        changed['left'].update(range(int(a1), int(a2 or a1) + 1))
    if kind != 'd':
        changed['right'].update(range(int(b1), int(b2 or b1) + 1))
shown = {'left': set(), 'right': set()}
for r in csv.reader(open(sys.argv[1], newline='', encoding='utf-8')):
    if r[0] == 'line' and r[4] not in ('UU', ''):
        shown[r[2]].add(int(r[3]))
print(shown == changed or (shown, changed))
)");
    EXPECT_EQ("True", run("python3 " + rows + " " + dir.path + "/two.csv " + data +
                          "left.txt " + data + "right.txt"));
}

TEST_F(Stylesheets, ThreeWayConflictIdenticalAndStatisticsOnly)
{
    // The order is left, right, ancestor, because open assigns each text the role of its position.
    const auto merge = open(gui_type_diff3,
                            {read_file(data + "left3.txt"), read_file(data + "right3.txt"),
                             read_file(data + "ancestor3.txt")},
                            {"left3.txt", "right3.txt", "ancestor3.txt"});
    ZPVindleDocumentXmlExportOptions options;
    const std::string three = report(*merge, options);
    check_xml(three, "three");
    expect_golden(transform(three, "three", text_sheet, ".txt"), "three-way.txt");
    expect_golden(transform(three, "three", csv_sheet, ".csv"), "three-way.csv");
    EXPECT_NE(std::string::npos, html(three, "three").find("conflict-start"));

    // Both texts end in a line end, and the empty remainder after it does not count as a line, so
    // the expected skip is 2 and not 3.
    const auto same = open(gui_type_diff2, {"same\ntext\n", "same\ntext\n"});
    const std::string identical = report(*same, options);
    check_xml(identical, "identical");
    EXPECT_NE(std::string::npos,
              transform(identical, "identical", text_sheet, ".txt").find("... 2 lines skipped ..."));
    html(identical, "identical");

    // The same document and options are reused with only this switch changed. The counters must
    // still be printed, while the skipped-lines note must vanish along with the rows.
    options.statistics_only = true;
    const std::string statistics = report(*same, options);
    check_xml(statistics, "statistics");
    const std::string text = transform(statistics, "statistics", text_sheet, ".txt");
    EXPECT_NE(std::string::npos, text.find("Blocks: changed 0"));
    EXPECT_EQ(std::string::npos, text.find("skipped"));
    html(statistics, "statistics");
}

TEST_F(Stylesheets, MissingCountersReadZeroAndOtherTypesShowTheHeader)
{
    // This report is written by hand because it holds elements the stylesheets have to ignore, and
    // it is not passed to check_xml. It gives one counter, for blocks only, so the other block
    // counters and the whole "Lines" row must be filled with zeros. As the object type is not a
    // text file, the text "hidden" in its details must not appear in the outputs.
    const std::string xml =
        "<comparison-export object-type=\"archive\" title=\"Folders\"><unknown a=\"1\"/>"
        "<statistics><all><pair roles=\"1,2\"><granularity type=\"blocks\" changed=\"4\"/>"
        "<surprise/></pair></all></statistics><details><line><source role=\"1\" "
        "line_number=\"0\"><span style=\"0\">hidden</span></source></line></details>"
        "</comparison-export>";
    const std::string text = transform(xml, "other", text_sheet, ".txt");
    EXPECT_EQ("Folders\nBlocks: changed 4, inserted 0, deleted 0, unchanged 0, ignored 0 "
              "(roles 1,2)\nLines: changed 0, inserted 0, deleted 0, unchanged 0, ignored 0 "
              "(roles 1,2)\n",
              text);
    const std::string page = html(xml, "other");
    EXPECT_EQ(std::string::npos, page.find("hidden"));
    EXPECT_NE(std::string::npos, page.find("<td>4</td>"));
    const std::string csv = transform(xml, "other", csv_sheet, ".csv");
    // Statistics use the same six columns as line records: role and line stay empty, the counter's
    // name takes the class column and its value the text column. Each field is quoted and the
    // record ends in CR LF.
    EXPECT_NE(std::string::npos, csv.find("\"statistics\",\"1,2\",\"\",\"\",\"blocks.changed\",\"4\"\r\n"));
    EXPECT_EQ(std::string::npos, csv.find("hidden"));
}

TEST_F(Stylesheets, HeadlessChromiumRendersTheHtmlReport)
{
    // The shell's "command -v" prints nothing for an unknown program, so an empty answer skips the
    // test instead of failing it.
    if (run_command("command -v chromium").empty())
        GTEST_SKIP() << "chromium is not installed";
    html(two_way_report(), "browser");
    const std::string file = dir.path + "/browser.html";
    // A profile inside the temporary folder keeps the run apart from the user's own browser
    // profile.
    const std::string flags = "--headless --no-sandbox --disable-gpu --user-data-dir=" +
                              shell_quoted(dir.path + "/profile") + " ";
    const std::string dom =
        run_command("chromium " + flags + "--dump-dom " + shell_quoted("file://" + file) +
                    " 2>/dev/null");
    // The dumped DOM is what the browser built from the page, so finding names and counter cells
    // there shows that they survived real HTML parsing.
    for (const char* needle : {"left.txt", "right.txt", "<td>28</td>", "<td>2</td>"})
        EXPECT_NE(std::string::npos, dom.find(needle)) << needle;
    const std::string png = dir.path + "/shot.png";
    run_command("chromium " + flags + "--window-size=1280,1600 --screenshot=" +
                shell_quoted(png) + " " + shell_quoted("file://" + file) + " 2>/dev/null");
    // More than one colour: python3 decodes the PNG's pixels with zlib.
    write_file(dir.path + "/colours.py", R"(import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
pos, idat, width, height, depth, kind = 8, b'', 0, 0, 0, 0
while pos < len(data):
    length, tag = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if tag == b'IHDR':
        width, height, depth, kind = struct.unpack('>IIBB', body[:10])
    elif tag == b'IDAT':
        idat += body
    pos += 12 + length
raw = zlib.decompress(idat)
stride = len(raw) // height
print(len({raw[y * stride + 1:(y + 1) * stride] for y in range(height)}) > 1)
)");
    // The script starts after the 8-byte PNG signature and advances by 12 plus the data length per
    // chunk, for length, tag and checksum. Each decompressed row begins with a filter byte, which
    // the slice drops. "True" means that at least two rows differ, so a blank page is not
    // accepted.
    EXPECT_EQ("True", run("python3 " + dir.path + "/colours.py " + shell_quoted(png)));
}

TEST_F(Stylesheets, TwoFileDifferenceWritesTheTextReportToStandardOutput)
{
    // As a command-line difference prepares it: an XML report post-processed with the text
    // stylesheet, its location standard output.
    IZPDCFileSystemPlugin::register_plugin(&fnSpecialFsPluginFactory, &fnDestroySpecialFsPlugin);
    // The hooks are global to the process and each setter returns the previous hook, which is kept
    // here so it can be put back after the save.
    const auto resources = ZPVDDocumentOutputs::set_resources_folder_hook(&source_resources);
    const auto language = ZPVDDocumentOutputs::set_language_code_hook(&english);
    const auto document =
        open(gui_type_diff2, {read_file(data + "left.txt"), read_file(data + "right.txt")},
             {"left.txt", "right.txt"});
    ZubSmartPtr<ZPVindleDocumentExportOptions> found;
    ASSERT_EQ(0, document->find_or_create_inout_options(true, 4, found, true).code());
    auto* xml = dynamic_cast<ZPVindleDocumentXmlExportOptions*>(found.pointer());
    ASSERT_NE(nullptr, xml);
    // With the two hooks above, the placeholders can lead to the same stylesheet that text_sheet
    // names.
    xml->post_process_with_xsl = u8("$(app_path)/$(language)/text-report.xsl");
    SSourceDescription out;
    out.url = fnMakeSpecialUrl(kSpecialStdout);
    out.output = true;
    ASSERT_EQ(0, xml->set_location_information(0, out).code());

    const std::string captured = dir.path + "/stdout.txt";
    // Text still buffered by the test program must leave before descriptor 1 is redirected, or it
    // would end up in the captured file.
    std::fflush(stdout);
    // The duplicate keeps the original standard output reachable. Once dup2 has pointed descriptor
    // 1 at the file, the descriptor from open is no longer needed and is closed.
    const int saved = dup(1);
    const int fd = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 1);
    ::close(fd);
    const ZubError code = document->load_or_save(true, 0, 4, nullptr, &ui, nullptr);
    // The report may still sit in the stdio buffer, so it is flushed while descriptor 1 points at
    // the file. Only then is the original output restored.
    std::fflush(stdout);
    dup2(saved, 1);
    ::close(saved);
    ZPVDDocumentOutputs::set_resources_folder_hook(resources);
    ZPVDDocumentOutputs::set_language_code_hook(language);
    // The outcome is checked only after the output is restored, so a failure message reaches the
    // real standard output and not the captured file.
    EXPECT_EQ(0, code.code()) << bytes(ZubError::get_thread_description().message);
    // This golden file is separate from two-way.txt because no report title is set here, unlike in
    // two_way_report.
    expect_golden(read_file(captured), "two-way-stdout.txt");
}
