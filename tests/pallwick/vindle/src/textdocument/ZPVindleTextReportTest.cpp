// The XML report of a text comparison through the document: the root and its attributes,
// content information, statistics only, the skipped rows of identical files, the text
// writer's mixed content and the class table; every report checked well-formed by xmllint.
#include "pallwick/vindle/src/textdocument/ZPVindleTextReport.h"

#include "pallwick/vindle/src/config/ZPSyntaxColouringOptions.h"
#include "tests/pallwick/vindle/src/textdocument/ZPVindleTextReportFixture.h"

#include <gtest/gtest.h>

using namespace text_report_test;

namespace
{
// The mixed content a piece of text becomes, as compact XML.
std::string written(const std::string& text, std::uint32_t tab_width = 4)
{
    // The text goes into a detached "span" element, and only that element's content is returned,
    // so the expected strings carry no span tags. Column and content flag start afresh on each
    // call, which means tab widths are measured from the start of a line.
    XmlSerializer serializer;
    XmlSerializer::Element span = nullptr;
    EXPECT_EQ(0, serializer.AddElement(nullptr, u8("span"), span));
    std::int32_t column = 0;
    bool has_content = false;
    EXPECT_EQ(0, fnWriteReportText(serializer, span, tab_width, text, column, has_content, 1));
    return bytes(serializer.GetXML(span, true));
}
} // namespace

TEST(ZPVindleTextReportPieces, TextWriterAndClasses)
{
    // The tab starts at column 1 and runs to the next stop at 4, so its width is 3.
    EXPECT_EQ("a<t width=\"3\" /><cr/>", written("a\t\r"));
    // A tab width of 0 must still give a tab of width 1.
    EXPECT_EQ("a<t width=\"1\" />", written("a\t", 0));
    // XML 1.0 cannot hold U+0001 or U+FFFE, even as character references, so they are written as
    // elements carrying a name. A plain space becomes an element too.
    EXPECT_EQ("x<s/>y<cc name=\"SOH\" /><cc name=\"U+FFFE\" />z",
              written("x y\x01\xEF\xBF\xBEz"));
    // A run without a break opportunity gets a break after each 12 characters: these 38 characters
    // give three full pieces and a rest of two.
    EXPECT_EQ("abcdefghijkl<brk/>mnopqrstuvwx<brk/>yz0123456789<brk/>AB",
              written("abcdefghijklmnopqrstuvwxyz0123456789AB"));
    // Valid UTF-8 passes through unchanged, while the stray byte FF becomes the replacement
    // character U+FFFD.
    EXPECT_EQ("\xC3\xA9\xEF\xBF\xBD", written("\xC3\xA9\xFF"));
    // The order of the numbers does not matter for 0 and 1, which give "AR" both ways. The rows
    // containing 2 or 7 expect an empty class.
    for (const auto& [a, b, name] : std::vector<std::tuple<int, int, std::string>>{
             {0, 1, "AR"}, {1, 0, "AR"}, {3, 4, "CU"}, {5, 5, "II"}, {2, 2, ""}, {2, 3, ""},
             {7, 4, ""}, {1, 3, "CR"}})
        EXPECT_EQ(name, fnReportLineClass(a, b)) << a << "," << b;
}

TEST_F(TextReport, IdenticalFilesCollapseIntoOneSkippedLine)
{
    // With unchanged lines not of interest, matching rows are replaced by one line element that
    // carries their number. The option is set before open, which hands the shared option set to
    // the document.
    reports().unchanged_of_interest = false;
    const ZubSmartPtr<ZPVindleTextDocument> document =
        open(gui_type_diff2, {"one\ntwo\nthree", "one\ntwo\nthree"});
    ZPVindleDocumentXmlExportOptions options;
    const std::string xml = report(*document, options);
    EXPECT_EQ("text-file", xpath(xml, "string(/comparison-export/@object-type)"));
    // The count is used because string() of a missing attribute is empty, just like that of an
    // empty one. Only a count proves that no title attribute is written when no title was given.
    EXPECT_EQ("0", xpath(xml, "count(/comparison-export/@title)"));
    EXPECT_EQ("3", xpath(xml, "string(/comparison-export/content-info/left/@lines-count)"));
    EXPECT_EQ("0", xpath(xml, "string(/comparison-export/content-info/right/error/@code)"));
    EXPECT_NE("", xpath(xml, "string(/comparison-export/content-info/left/@encoding)"));
    EXPECT_NE("", xpath(xml, "string(/comparison-export/content-info/left/@encoding-origin)"));
    EXPECT_EQ("0", xpath(xml, "count(/comparison-export/content-info/result)"));
    EXPECT_EQ("1", xpath(xml, "count(/comparison-export/details/line)"));
    // The last line has no line end but still counts, so all 3 lines are skipped.
    EXPECT_EQ("3", xpath(xml, "string(/comparison-export/details/line/@skipped)"));
    EXPECT_EQ("1", xpath(xml, "count(/comparison-export/statistics)"));
}

TEST_F(TextReport, TitleStatisticsOnlyAndSingleText)
{
    const ZubSmartPtr<ZPVindleTextDocument> document = open(gui_type_diff2, {"a\nb\n", "a\nc\n"});
    ZPVindleDocumentXmlExportOptions options;
    options.file_report_title = u8("My <report>");
    std::string xml = report(*document, options);
    // The title is escaped in the XML and xmllint returns it decoded, so the comparison is with
    // the original text.
    EXPECT_EQ("My <report>", xpath(xml, "string(/comparison-export/@title)"));
    // A changed row carries its sources with classes and spans.
    // Two-way rows mark couple 1 only, couple 0 reads unchanged.
    EXPECT_EQ("CU", xpath(xml, "string((//source[@role='2'])[2]/@class)"));
    // Line numbers in the XML count from 0: the changed line "c" is the second of its file and
    // reads 1. The CSV output counts from 1 instead.
    EXPECT_EQ("1", xpath(xml, "string((//source[@role='2'])[2]/@line_number)"));

    // The title stays set in the options, yet a statistics-only report must leave it out. Apart
    // from metadata, the root may then have one child, the statistics.
    options.statistics_only = true;
    xml = report(*document, options);
    EXPECT_EQ("yes", xpath(xml, "string(/comparison-export/@statistics)"));
    EXPECT_EQ("0", xpath(xml, "count(/comparison-export/@title)"));
    EXPECT_EQ("1", xpath(xml, "count(/comparison-export/*[name() != 'metadata'])"));
    EXPECT_EQ("1", xpath(xml, "count(/comparison-export/statistics)"));

    // The export is called directly because the refusal concerns the document's own XML writer,
    // while report goes through the base class. The root is checked afterwards to show that
    // nothing was added to it before the error was returned.
    const ZubSmartPtr<ZPVindleTextDocument> single = open(gui_type_show, {"a\n"});
    XmlSerializer serializer;
    XmlSerializer::Element root = nullptr;
    ASSERT_EQ(0, serializer.AddElement(nullptr, u8("comparison-export"), root));
    EXPECT_EQ(1091, single->export_to_xml(4, serializer, root, nullptr, &ui, &options).code());
    EXPECT_EQ("cannot generate XML/HTML export for a single text file",
              bytes(ZubError::get_thread_description().message));
    EXPECT_EQ("<comparison-export/>", bytes(serializer.GetXML()));
}

// Line counts, statistics and rows count the lines a user sees: the empty token after a
// final line end is no line, unless a change reaches it (the final line ends differ).
TEST_F(TextReport, CountsAndRowsCoverTheLinesAUserSees)
{
    // Unchanged rows have to be written out here, otherwise they would collapse into a skipped
    // line without sources and be missed by the row count.
    reports().unchanged_of_interest = true;
    const struct
    {
        // The expected numbers are strings because xmllint answers in text. In the last case the
        // rows are "a", the edited pair, "c" and the inserted "d", which makes 4 from 3 left and 4
        // right lines.
        const char* name;
        std::string left, right;
        const char* left_count;
        const char* right_count;
        const char* unchanged_blocks;
        const char* unchanged_lines;
        const char* rows;
    } cases[] = {
        {"five lines and an empty text", "1\n2\n3\n4\n5\n", "", "5", "0", "0", "0", "5"},
        {"identical terminated texts", "a\nb\n", "a\nb\n", "2", "2", "0", "0", "2"},
        {"one unterminated last line", "a\nb", "a\nb\nc\n", "2", "3", "1", "1", "3"},
        {"an edit and an insertion", "a\nb x\nc\n", "a\nb y\nc\nd\n", "3", "4", "1", "1", "4"},
    };
    for (const auto& c : cases)
    {
        // The trace adds the case's name to a failure, since all cases share the same assertions.
        SCOPED_TRACE(c.name);
        const ZubSmartPtr<ZPVindleTextDocument> document = open(gui_type_diff2, {c.left, c.right});
        ZPVindleDocumentXmlExportOptions options;
        const std::string xml = report(*document, options);
        EXPECT_EQ(c.left_count, xpath(xml, "string(//content-info/left/@lines-count)"));
        EXPECT_EQ(c.right_count, xpath(xml, "string(//content-info/right/@lines-count)"));
        EXPECT_EQ(c.unchanged_blocks,
                  xpath(xml, "string(//pair/granularity[@type='blocks']/@unchanged)"));
        EXPECT_EQ(c.unchanged_lines,
                  xpath(xml, "string(//pair/granularity[@type='lines']/@unchanged)"));
        // The [source] condition counts only rows that carry text and leaves out skipped-line
        // markers.
        EXPECT_EQ(c.rows, xpath(xml, "count(//details/line[source])"));
    }
}

TEST_F(TextReport, ConflictRowsOfAThreeWayReport)
{
    // The second line differs in all three texts (L, R and the ancestor's b), which makes it a
    // conflict, while the lines around it are equal everywhere.
    const ZubSmartPtr<ZPVindleTextDocument> document =
        open(gui_type_diff3, {"a\nL\nc\n", "a\nR\nc\n", "a\nb\nc\n"});
    ZPVindleDocumentXmlExportOptions options;
    const std::string xml = report(*document, options);
    EXPECT_EQ("3", xpath(xml, "count((//line[source])[1]/source)"));
    EXPECT_EQ("1", xpath(xml, "count(//line[@conflict-start='yes'])"));
    EXPECT_EQ("1", xpath(xml, "count(//line[@conflict-last='yes'])"));
    // The conflict covers a single line, so one start mark and one last mark are expected, and the
    // row marked as middle holds the left text.
    EXPECT_EQ("L", xpath(xml, "string(//line[@conflict-middle='yes']/source[@role='1'])"));
}

TEST_F(TextReport, SyntaxStylesOfTheLanguage)
{
    // The documents receive a pointer to this object, so it is declared before them and destroyed
    // after them.
    ZPSyntaxColouringOptions colouring;
    ASSERT_EQ(0, colouring
                     .load_text(u8(R"(<syntax-colouring><lexer name="cpp">)"
                                   R"(<association extensions="*.cpp" language="C++">)"
                                   R"(<keywords list-index="0">int return</keywords>)"
                                   R"(</association><style index="5" label="Keyword">)"
                                   R"(<font color="#0000FF"/></style></lexer>)"
                                   R"(</syntax-colouring>)"))
                     .code());
    // Only "C++" has an association in the loaded table, so "TEXT" must produce no styles element
    // at all.
    for (const auto& [language, styled] : std::vector<std::pair<const char*, bool>>{
             {"C++", true}, {"TEXT", false}})
    {
        // The language option alone selects the lexer here: the files are named .txt, which the
        // "*.cpp" association does not match. It is set before open, and the colouring is attached
        // before the report is written.
        fnGetTextDiffOptions(*set)->display.language = u8(language);
        const ZubSmartPtr<ZPVindleTextDocument> document =
            open(gui_type_diff2, {"int a;\n", "int b;\n"});
        document->set_syntax_colouring(&colouring);
        ZPVindleDocumentXmlExportOptions options;
        const std::string xml = report(*document, options);
        EXPECT_EQ(styled ? "1" : "0", xpath(xml, "count(/comparison-export/options/styles)"))
            << language;
        if (!styled)
            continue;
        // The language attribute holds the lexer's name, and the label holds the language of the
        // association.
        EXPECT_EQ("cpp", xpath(xml, "string(/comparison-export/options/styles/@language)"));
        EXPECT_EQ("C++", xpath(xml, "string(/comparison-export/options/styles/@language_label)"));
        EXPECT_EQ("1", xpath(xml, "count(/comparison-export/options/styles/style[@index='5'])"));
        // The keyword's span carries the lexer's keyword style.
        EXPECT_EQ("int", xpath(xml, "string((//source[@role='1'])[1]/span[@style='5'])"));
    }
    // A decoration enabled: no colouring.
    fnGetTextDiffOptions(*set)->display.language = u8("C++");
    // The language is set back to "C++", which gave styles in the loop above, so their absence can
    // only come from this switch.
    fnGetTextDiffOptions(*set)->display.changed_text_decorations.do_colour_text = true;
    const ZubSmartPtr<ZPVindleTextDocument> decorated = open(gui_type_diff2, {"int a;\n", "int b;\n"});
    decorated->set_syntax_colouring(&colouring);
    ZPVindleDocumentXmlExportOptions options;
    EXPECT_EQ("0", xpath(report(*decorated, options), "count(//styles)"));
}
