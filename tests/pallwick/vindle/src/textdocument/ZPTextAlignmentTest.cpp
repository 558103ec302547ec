// The report's row layout over real comparisons: rows of interest, context, head and tail
// of long blocks, conflicts, and the row walk past side 0's last line.
#include "pallwick/vindle/src/textdocument/ZPTextAlignment.h"

#include "pallwick/vindle/src/textdocument/ZPTextDiffPrinter.h"
#include "tests/support/ZubTestText.h"

#include <gtest/gtest.h>

#include <set>

using namespace vindle_test;

namespace
{
// Each test feeds small texts to the real comparison engine, lays the result out in rows and
// checks which rows carry a given marker. SReport holds the whole chain: run() or run3() compares
// the texts and loads them into the printers, layout() builds the alignment and sets the markers,
// and rows() walks the alignment to collect them. Settings and the limit flag must be changed
// before the run, because the layout happens inside it. The upper bound of lines() is excluded and
// its last line has no line end, so lines(0, 20) gives 20 lines.
std::string lines(int from, int to, const char* prefix = "l")
{
    std::string text;
    for (int i = from; i < to; ++i)
        text += (text.empty() ? "" : "\n") + std::string(prefix) + std::to_string(i);
    return text;
}

struct SReport
{
    ZubTextDiffMerge engine;
    STextAlignment alignment;
    ZPTextDiffPrinter printer_objects[3];
    // These point into the object's own printers, so a copied SReport would still refer to the
    // printers of the original.
    ZPTextDiffPrinter* printers[3] = {&printer_objects[0], &printer_objects[1],
                                      &printer_objects[2]};
    STextAlignmentSettings settings;

    void run(const std::string& left, const std::string& right)
    {
        // A two-sided comparison uses sides 1 and 2; printer 0 gets no text.
        ASSERT_EQ(0, engine.realize_diff(utf8(left), utf8(right), 0, SLCSTextDiffOptions(),
                                         nullptr, {}, {}, {}));
        printers[1]->set_text(utf8(left));
        printers[2]->set_text(utf8(right));
        layout(false);
    }
    void run3(const std::string& base, const std::string& left, const std::string& right)
    {
        // 1088 is the result expected for colliding changes, so this helper suits only inputs that
        // conflict.
        ASSERT_EQ(1088, engine.realize_3ways_merge(utf8(base), utf8(left), utf8(right), 0,
                                                   SLCSTextDiffOptions(), nullptr, nullptr,
                                                   nullptr));
        printers[0]->set_text(utf8(base));
        printers[1]->set_text(utf8(left));
        printers[2]->set_text(utf8(right));
        layout(true);
    }
    // When false, the markers stay as mark_report_rows() set them, before long blocks are cut.
    bool limit = true;

    void layout(bool three_way)
    {
        build_alignment(alignment, *engine.get_context(), nullptr, three_way);
        // Marking must come before limiting, which works on the markers already set in the
        // printers.
        ASSERT_EQ(0, mark_report_rows(settings, printers, alignment));
        if (limit)
        {
            ASSERT_EQ(0, limit_report_blocks(printers, settings.reports, alignment));
        }
    }
    // The rows carrying `marker` on some side.
    std::set<int> rows(std::uint32_t marker)
    {
        std::set<int> out;
        for (STextAlignmentRowIterator it(alignment); !it.at_end(); it.advance())
        {
            std::uint16_t markers[3];
            get_row_markers(it, printers, markers);
            // 0xFFFF has every bit set and would match any marker, so it is excluded first. The
            // marker is a bit number: 9 tests for 0x200.
            for (int side = 0; side < 3; ++side)
                if (markers[side] != 0xFFFF && (markers[side] & (1u << marker)))
                    out.insert(it.row);
        }
        return out;
    }
};

// Both ends are included, unlike in lines().
std::set<int> range(int from, int to)
{
    std::set<int> out;
    for (int i = from; i <= to; ++i)
        out.insert(i);
    return out;
}

std::set<int> join(std::set<int> a, const std::set<int>& b)
{
    a.insert(b.begin(), b.end());
    return a;
}
} // namespace

TEST(ZPTextAlignment, UnchangedBlocksKeepHeadAndTail)
{
    SReport report;
    report.settings.reports.unchanged_of_interest = true;
    report.run(lines(0, 20), lines(0, 20));
    // Of 20 unchanged rows, the first two and the last three keep marker 9. Marker 8 stays on all
    // 20, so the cut affects only what is shown.
    EXPECT_EQ(join(range(0, 1), range(17, 19)), report.rows(9));
    EXPECT_EQ(range(0, 19), report.rows(8));

    SReport six;
    six.settings.reports.unchanged_of_interest = true;
    six.run(lines(0, 6), lines(0, 6));
    // Six rows are short enough to be shown whole.
    EXPECT_EQ(range(0, 5), six.rows(9));

    // Without unchanged lines of interest nothing is shown.
    SReport plain;
    plain.run(lines(0, 6), lines(0, 6));
    EXPECT_TRUE(plain.rows(9).empty());
}

TEST(ZPTextAlignment, LongInsertionShowsFirstAndLastRows)
{
    // The right text has 5 + 100 + 5 = 110 lines. The inserted block keeps 25 rows at each end, 5
    // to 29 and 80 to 104, so rows 30 to 79 lose marker 9.
    SReport report;
    report.run(lines(0, 10), lines(0, 5) + "\n" + lines(0, 100, "new") + "\n" + lines(5, 10));
    // Context 2..4 and 105..107 around the inserted rows 5..104.
    EXPECT_EQ(join(join(range(2, 4), range(5, 29)), join(range(80, 104), range(105, 107))),
              report.rows(9));
}

TEST(ZPTextAlignment, ContextAroundChanges)
{
    // As marked, before the runs of interest are shown whole.
    const std::string left = lines(0, 20);
    SReport first;
    first.limit = false;
    first.run(left, "l0\nX\n" + lines(2, 20));
    // Three rows of context would reach above the text, so only row 0 remains before the change.
    // The changed row 1 has marker 8 but not 9.
    EXPECT_EQ(std::set<int>({0, 2, 3, 4}), first.rows(9));
    EXPECT_EQ(std::set<int>({1}), first.rows(8));

    SReport two;
    two.limit = false;
    two.run(left, lines(0, 10) + "\nX\n" + lines(11, 14) + "\nY\n" + lines(15, 20));
    // Rows 11 to 13 are context for both changes, after row 10 and before row 14, and appear once.
    EXPECT_EQ(join(join(range(7, 9), range(11, 13)), range(15, 17)), two.rows(9));
    EXPECT_EQ(std::set<int>({10, 14}), two.rows(8));
}

TEST(ZPTextAlignment, ConflictChunkMarksEveryLine)
{
    SReport report;
    report.settings.reports.conflict_of_interest = false;
    report.run3("a\nb\nc\nd\n", "a\nL1\nL2\nd\n", "a\nR\nd\n");
    const std::set<int> conflict = report.rows(10);
    EXPECT_FALSE(conflict.empty());
    for (int side = 0; side < 3; ++side)
        for (std::int32_t line = 0; line < report.printers[side]->get_line_count(); ++line)
        {
            // The chunk covers b and c in the base, L1 and L2 on the left, but only R on the
            // right.
            const bool in_chunk = side == 0 ? line == 1 || line == 2
                                  : side == 1 ? line == 1 || line == 2
                                              : line == 1;
            EXPECT_EQ(in_chunk, (report.printers[side]->get_line_markers(line) & (1u << 10)) != 0)
                << side << " " << line;
        }
}

TEST(ZPTextAlignment, ChangedAsInsertedAndDeleted)
{
    SReport report;
    report.settings.treat_changed_as_inserted_deleted = true;
    report.run("a\nb\nc", "a\nB\nc");
    // The mask keeps the couple markers in the low byte and drops the row markers from bit 8 up.
    EXPECT_EQ(1u << 5, report.printers[1]->get_line_markers(1) & 0xFF); // deleted, couple 1
    EXPECT_EQ(1u << 4, report.printers[2]->get_line_markers(1) & 0xFF); // inserted, couple 1
}

TEST(ZPTextAlignment, RowsAfterSideZeroEndAreWalked)
{
    SReport report;
    report.run("a", "a\nb\nc");
    int rows = 0;
    STextAlignmentRowIterator it(report.alignment);
    for (; !it.at_end(); it.advance())
        ++rows;
    EXPECT_EQ(3, rows);
    // Row 0 is expected too, although both sides read "a" there; only the right one has a line end
    // after it.
    EXPECT_EQ(std::set<int>({0, 1, 2}), report.rows(8));
}
