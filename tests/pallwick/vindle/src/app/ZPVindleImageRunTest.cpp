// Image comparisons from the command line of the built program, without a display: XML and
// HTML reports with their PNG side files (read by xmllint, xsltproc and ImageMagick's
// identify), exit codes and pixel counts against ImageMagick's `compare -metric AE`, the
// shipped stylesheets' image branch against golden files, and runs that never start the GUI
// toolkit or connect to a display server.
#include "tests/pallwick/vindle/src/app/ProgramRunSupport.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

using namespace vindle_test;

namespace
{
using SRun = SProgramRun;

// The arguments go into the shell line unquoted, so one string can carry several words; a path
// containing a space would be split.
std::string pictures(const std::string& arguments)
{
    return run("/usr/bin/python3 " VINDLE_SOURCE_DIR "/tests/data/imagedocument/make_pictures.py " +
               arguments);
}

// Both parts are quoted for the shell, so the brackets, quotes and slashes of an expression reach
// xmllint unchanged.
std::string xpath(const std::string& file, const std::string& expression)
{
    return run("xmllint --xpath " + shell_quoted(expression) + " " + shell_quoted(file));
}

// Every "src" and "preview" of the report, one per line.
std::vector<std::string> side_files(const std::string& report)
{
    // xmllint prints an attribute with its name and quotes, and sed keeps only the value: `
    // src="report_files/a_left.png"` becomes `report_files/a_left.png`.
    std::istringstream lines(
        run("xmllint --xpath '//source/@src | //pair/@preview' " + shell_quoted(report) +
            " | sed 's/^ *[a-z]*=\"\\(.*\\)\"$/\\1/'"));
    std::vector<std::string> files;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            files.push_back(line);
    return files;
}
} // namespace

TEST(ImageRuns, ReportsWithSideFilesAndStylesheets)
{
    TempDir dir;
    // The two pictures have the same size and differ only in the last argument, 0 against 9; the
    // exit status 1 expected below relies on that difference.
    pictures("picture " + dir.path + "/a.png png 120 80 11 0");
    pictures("picture " + dir.path + "/b.png png 120 80 11 9");
    // The reports go into a subfolder while the pictures stay in its parent, so resolving
    // references against out/ shows that they are relative to the report.
    std::filesystem::create_directories(dir.path + "/out");

    SRun html = run_vindle(dir.path, "--cli -X html -O out/report.html a.png b.png");
    EXPECT_EQ(1, html.status) << html.err;
    const std::string page = dir.path + "/out/report.html";
    // With --noout xmllint prints nothing but its complaints, so empty output means the page
    // parsed without any.
    EXPECT_EQ("", run("xmllint --html --noout " + shell_quoted(page) + " 2>&1"));
    std::istringstream images(run("grep -o '<img src=\"[^\"]*\"' " + shell_quoted(page) +
                                  " | sed 's/<img src=\"//; s/\"$//'"));
    int shown = 0;
    // The count rises in the loop header, so an image whose file is missing still counts towards
    // the total.
    for (std::string src; std::getline(images, src); ++shown)
    {
        SCOPED_TRACE(src);
        EXPECT_TRUE(std::filesystem::is_regular_file(dir.path + "/out/" + src));
    }
    EXPECT_EQ(3, shown);
    EXPECT_NE(std::string::npos, read_file(page).find("<title>Image comparison</title>"));

    SRun xml = run_vindle(dir.path, "--cli -X xml -O out/report.xml a.png b.png");
    EXPECT_EQ(1, xml.status) << xml.err;
    const std::string report = dir.path + "/out/report.xml";
    const std::vector<std::string> files = side_files(report);
    ASSERT_EQ(3u, files.size());
    for (const std::string& file : files)
    {
        SCOPED_TRACE(file);
        // Position 0 means the name begins with the folder, which is named after report.xml and
        // given relative to it.
        EXPECT_EQ(0u, file.find("report_files/"));
        EXPECT_EQ("120 80", run("/usr/bin/identify -format '%w %h' " +
                                shell_quoted(dir.path + "/out/" + file)));
    }
    // The shipped stylesheets' image branch, pinned by golden files.
    const std::string sheets = VINDLE_SOURCE_DIR "/pallwick/vindle/resources/en/";
    const std::string golden = VINDLE_SOURCE_DIR "/tests/data/textreport/image-two-way.txt";
    // The added newline is part of the compared text, so the golden file has to end with it too.
    const std::string text = run("xsltproc --nonet " + sheets + "text-report.xsl " +
                                 shell_quoted(report)) + "\n";
    // The page, its sources' folder written as "DIR".
    const std::string html_golden = VINDLE_SOURCE_DIR "/tests/data/textreport/image-two-way.html";
    // The temporary folder has a new name on each run; without the replacement the page could
    // never match a fixed golden file.
    const std::string page_text =
        run("sed 's|" + dir.path + "|DIR|g' " + shell_quoted(report) + " | xsltproc --nonet " +
            sheets + "report.xsl -") + "\n";
    // Setting the variable, even to an empty value, rewrites the golden files in the source tree
    // before they are read back, so such a run compares the output with itself and the changed
    // files need checking by eye.
    if (std::getenv("VINDLE_UPDATE_GOLDEN"))
    {
        std::ofstream(golden) << text;
        std::ofstream(html_golden) << page_text;
    }
    EXPECT_EQ(read_file(golden), text);
    EXPECT_EQ(read_file(html_golden), page_text);
}

TEST(ImageRuns, ExitCodesAndCountsAgreeWithImageMagick)
{
    TempDir dir;
    // The script prints the picture names, and they are read two at a time, split at white space.
    std::istringstream pairs(pictures("pairs " + dir.path));
    int count = 0;
    for (std::string a, b; pairs >> a >> b; ++count)
    {
        SCOPED_TRACE(a);
        // compare reports the metric on the error stream, hence the redirection; `null:` discards
        // the difference picture.
        const std::string ae = run_command("/usr/bin/compare -metric AE " + a + " " + b +
                                           " null: 2>&1");
        const SRun xml = run_vindle(dir.path, "--cli -X xml " + a + " " + b);
        // A count of 0 must give status 0, and any other count, say 37, status 1. Output that
        // doesn't start with a number makes stoll throw, which fails the test.
        EXPECT_EQ(std::stoll(ae) == 0 ? 0 : 1, xml.status) << xml.err;
        // Without -O the report comes on standard output, so it is saved for xmllint to read.
        write_file(dir.path + "/report.xml", xml.out);
        EXPECT_EQ(std::to_string(std::stoll(ae)),
                  xpath(dir.path + "/report.xml",
                        "string(//statistics/all/pair[@roles='1,2']/"
                        "granularity[@type='pixels']/@changed)"));
    }
    // Guards against an empty or shortened list, with which the loop would pass having checked
    // little or nothing.
    EXPECT_EQ(20, count);

    pictures("text " + dir.path + "/notes.txt");
    pictures("picture " + dir.path + "/a.png png 8 6 3 0");
    // The first picture is valid, so the refusal comes from the text file forced to be read as an
    // image; 255 keeps failure apart from 0 for equal and 1 for different.
    const SRun refused = run_vindle(dir.path, "--cli --doc-type images -X xml a.png notes.txt");
    EXPECT_EQ(255, refused.status);
    EXPECT_NE(std::string::npos, refused.err.find("Unknown image data format")) << refused.err;
}

TEST(ImageRuns, NoToolkitAndNoDisplayConnection)
{
    TempDir dir;
    pictures("picture " + dir.path + "/a.png png 30 20 1 0");
    pictures("picture " + dir.path + "/b.png png 30 20 1 4");
    // strace follows child processes, logs just the connect calls to a file, and passes on the
    // program's exit status, so 1 still means that the pictures differ.
    const SRun traced = run_vindle(dir.path, "--cli -X xml -O report.xml a.png b.png",
                                   "strace -f -qq -e trace=connect -o " + dir.path + "/strace");
    EXPECT_EQ(1, traced.status) << traced.err;
    EXPECT_EQ(std::string::npos, traced.err.find("GTK initialisation")) << traced.err;
    const std::string connects = read_file(dir.path + "/strace");
    EXPECT_EQ(std::string::npos, connects.find("X11")) << connects;
    EXPECT_EQ(std::string::npos, connects.find("wayland")) << connects;
    EXPECT_EQ(std::string::npos, connects.find(".X11-unix")) << connects;
    // Shows that the traced run really wrote its image output, so a log without display
    // connections doesn't merely come from a run that stopped early.
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path + "/report_files/a_left.png"));
}
