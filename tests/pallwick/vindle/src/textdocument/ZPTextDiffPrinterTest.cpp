// The report printer: markers of couples and row kinds, per-character difference fields,
// style runs, and the rules on marker sets and style values.
#include "pallwick/vindle/src/textdocument/ZPTextDiffPrinter.h"

#include "tests/support/ZubTestText.h"

#include <gtest/gtest.h>

using namespace vindle_test;

namespace
{
// The tests call the printer directly and read back two kinds of state: a marker set for each line
// and a style value for each byte. In a marker set each couple of sides owns four bits, couple 0
// the lowest, and the row markers start at bit 8. A style value holds the syntax colour together
// with one operation for each couple. styles() takes a snapshot of all style values, so that calls
// which must change nothing can be checked by comparing before and after.
std::vector<std::uint16_t> styles(const ZPTextDiffPrinter& printer)
{
    std::vector<std::uint16_t> out;
    for (std::size_t i = 0; i < printer.buffer().length(); ++i)
        out.push_back(printer.buffer().style_at(i));
    return out;
}
} // namespace

TEST(ZPTextDiffPrinter, FreshTextIsUnchangedEverywhere)
{
    ZPTextDiffPrinter printer;
    printer.set_text(utf8("ab\r\ncd\n\xC3\xA9"));
    EXPECT_EQ(3, printer.get_line_count());
    EXPECT_EQ(4u, printer.get_line_start(1));
    EXPECT_EQ(4u, printer.get_line_length(0));
    for (const std::uint16_t value : styles(printer))
        EXPECT_EQ(36 << 8, value);
    for (std::int32_t line = 0; line < 3; ++line)
        EXPECT_EQ(4, fnOperationOfLine(printer.get_line_markers(line)));
    // The run over the two-byte character ends after it.
    std::int32_t next = 0;
    int syntax = -1, op0 = -1, op1 = -1;
    printer.next_style_run(2, 0, 2, next, syntax, op0, op1);
    EXPECT_EQ(2, next);
    EXPECT_EQ(0, syntax);
    EXPECT_EQ(4, op0);
    EXPECT_EQ(4, op1);
}

TEST(ZPTextDiffPrinter, ShowModificationMarkers)
{
    ZPTextDiffPrinter printer;
    printer.set_text(utf8("a\nb\nc\n"));
    // With a count of 0 no line is marked.
    EXPECT_EQ(1, printer.show_modification(1, 0, 3, 0, 3));
    EXPECT_EQ(0u, printer.get_line_markers(1));

    printer.show_modification(0, 1, 0, 0, 0); // inserted, couple 0
    printer.show_modification(0, 1, 1, 1, 1); // deleted, couple 1
    printer.show_modification(0, 1, 3, 0, 3); // changed replaces inserted
    // Inserted set bit 0 and deleted set bit 5. Changed then cleared couple 0's four bits and set
    // bit 2, leaving couple 1 alone.
    EXPECT_EQ((1u << 2) | (1u << 5), printer.get_line_markers(0));

    // An unchanged first operation only removes the couple's markers.
    printer.show_modification(0, 1, 4, 0, 0);
    EXPECT_EQ(1u << 5, printer.get_line_markers(0));
    // An operation without a marker of its own adds none.
    printer.show_modification(1, 1, 2, 1, 2);
    EXPECT_EQ(0u, printer.get_line_markers(1));

    // The alternate operation chooses the marker.
    printer.use_alternate_operation = true;
    printer.show_modification(2, 1, 1, 0, 3);
    EXPECT_EQ(1u << 2, printer.get_line_markers(2));

    EXPECT_EQ(9, printer.mark_lines(5, 7, 1)); // no line: the marker number
    // Kind 2 becomes marker 8 + 2 = 10.
    printer.mark_lines(1, 3, 2);
    EXPECT_EQ(1u << 10, printer.get_line_markers(1));
}

TEST(ZPTextDiffPrinter, InlineModificationAndRuns)
{
    ZPTextDiffPrinter printer;
    printer.set_text(utf8("abcdef\nxyz"));
    const std::vector<std::uint16_t> before = styles(printer);
    // None of these may touch the styles: the first range is empty, and operations 2, 6 and 7 are
    // not drawn within a line.
    for (const auto& [start, end, op] : std::vector<std::tuple<int, int, int>>{
             {2, 2, 3}, {1, 3, 2}, {1, 3, 6}, {1, 3, 7}})
        printer.show_inline_modification(0, start, end, op, 0);
    EXPECT_EQ(before, styles(printer));

    // The two ranges overlap at column 3, which must keep both operations because each couple has
    // its own field. That gives the run ending at 4 with operations 0 and 1.
    printer.show_inline_modification(0, 2, 4, 1, 1); // deleted, couple 1
    printer.show_inline_modification(0, 3, 5, 0, 0); // inserted, couple 0
    std::vector<std::tuple<int, int, int>> runs;
    // Column 6 is the line end, so the line has 7 columns. Each pass starts where the last run
    // ended, so next must always lie beyond column.
    for (std::int32_t column = 0; column < 7;)
    {
        std::int32_t next = 0;
        int syntax = 0, op0 = 0, op1 = 0;
        printer.next_style_run(0, column, 7, next, syntax, op0, op1);
        runs.emplace_back(next, op0, op1);
        column = next;
    }
    const std::vector<std::tuple<int, int, int>> expected = {
        {2, 4, 4}, {3, 4, 1}, {4, 0, 1}, {5, 0, 4}, {7, 4, 4}};
    EXPECT_EQ(expected, runs);

    // Colouring with the flag clear changes nothing.
    const std::vector<std::uint16_t> coloured = styles(printer);
    printer.colourise(false, utf8("cpp"));
    EXPECT_EQ(coloured, styles(printer));
}

TEST(ZPTextDiffPrinter, ColouringKeepsTheDifferenceField)
{
    ZPTextDiffPrinter printer;
    printer.set_text(utf8("int x; // c\n"));
    CZUBList<std::pair<std::int32_t, ZubDescStr>> lists;
    lists.AddTail({0, utf8("int  return")});
    printer.set_keyword_lists(lists);
    // The difference is set before colouring, so that the check at offset 4 can show that it
    // survives.
    printer.show_inline_modification(0, 4, 5, 3, 0);
    // The upper-case name must find the same lexer as "cpp"; an unknown one would leave the syntax
    // at 0.
    printer.colourise(true, utf8("CPP"));
    int syntax = 0, op0 = 0, op1 = 0;
    fnDecodeStyleValue(printer.buffer().style_at(0), syntax, op0, op1);
    EXPECT_EQ(5, syntax); // keyword
    fnDecodeStyleValue(printer.buffer().style_at(4), syntax, op0, op1);
    EXPECT_EQ(11, syntax); // identifier
    EXPECT_EQ(3, op0);
    fnDecodeStyleValue(printer.buffer().style_at(8), syntax, op0, op1);
    EXPECT_EQ(2, syntax); // line comment
    // An unknown lexer colours nothing.
    ZPTextDiffPrinter plain;
    plain.set_text(utf8("int x;"));
    plain.colourise(true, utf8("no-such-lexer"));
    EXPECT_EQ(36 << 8, plain.buffer().style_at(0));
}

TEST(ZPTextDiffPrinter, MarkerAndStyleRules)
{
    // nibble -> operation
    for (const auto& [nibble, op] : std::vector<std::pair<unsigned, int>>{
             {0, 4}, {1, 0}, {2, 1}, {3, 1}, {4, 3}, {8, 5}, {12, 3}})
        EXPECT_EQ(op, fnOperationOfMarkerNibble(nibble)) << nibble;
    // The low four bits, 1, give operation 0 for couple 0; the high four, 2, give operation 1 for
    // couple 1.
    EXPECT_EQ(std::make_pair(0, 1), fnOperationsOfMarkerByte(0x21));
    for (const auto& [a, b, op] : std::vector<std::tuple<int, int, int>>{
             {3, 0, 3}, {1, 0, 1}, {4, 0, 0}, {5, 5, 5}, {4, 4, 4}, {5, 4, 7}})
        EXPECT_EQ(op, fnCombineOperations(a, b));
    for (const auto& [field, op] : std::vector<std::pair<unsigned, int>>{
             {0, 0}, {1, 1}, {2, 7}, {3, 3}, {4, 4}, {5, 7}, {6, 7}})
        EXPECT_EQ(op, fnOperationOfField(field));
    const std::uint16_t unchanged[3] = {0, 0xFFFF, 0};
    const std::uint16_t inserted[3] = {0, 0xFFFF, 1 << 4};
    const std::uint16_t changed[3] = {1 << 6, 0xFFFF, 1 << 6};
    // Each couple has a change here, bit 6 on side 0 and bit 0 on side 1, which is summed up as 4.
    const std::uint16_t both[3] = {1 << 6, 1, 0};
    const std::uint16_t ignored[3] = {1 << 7, 0xFFFF, 1 << 7};
    EXPECT_EQ(0, fnSummarizeLines(unchanged));
    // The summary has its own numbering: an insertion is operation 0 elsewhere but 1 here, and 0
    // means no difference.
    EXPECT_EQ(1, fnSummarizeLines(inserted));
    EXPECT_EQ(3, fnSummarizeLines(changed));
    EXPECT_EQ(4, fnSummarizeLines(both));
    EXPECT_EQ(5, fnSummarizeLines(ignored));
}
