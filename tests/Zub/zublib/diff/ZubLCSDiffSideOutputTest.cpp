// Side outputs, the two- and three-side line numbering and the split by side.
#include "Zub/zublib/diff/ZubLCSDiff.h"

#include "Zub/zublib/core/ZubError.h"
#include "tests/Zub/zublib/diff/MergeSupport.h"
#include "tests/support/ThreeWayFamily.h"
#include "tests/support/Utf8Text.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace vindle_test;

namespace
{
// side, start, count, filler, ignored, changed, change index
using SegRow = std::tuple<int32_t, int32_t, int32_t, bool, bool, bool, int32_t>;

// Copies the segments into tuples so that a whole output can be compared, and printed on failure,
// as one vector.
std::vector<SegRow> seg_rows(const CombStorage<Segment>& output)
{
    std::vector<SegRow> out;
    for (uint32_t i = 0; i < output.nb_elem(); ++i)
    {
        const Segment& s = output[i];
        out.emplace_back(s.side, s.start, s.count, s.is_filler, s.is_ignored, s.is_changed,
                         s.change_index);
    }
    return out;
}

// Lines common to both sides belong to no change, hence index -1.
SegRow unchanged(int32_t side, int32_t start, int32_t count)
{
    return {side, start, count, false, false, false, -1};
}
// Side 3 stands for a marker rather than a text: its start holds the marker number and its count
// is 1. It carries no change index, although it is flagged as changed.
SegRow marker(int32_t number, bool ignored = false)
{
    return {3, number, 1, false, ignored, true, -1};
}
SegRow changed(int32_t side, int32_t start, int32_t count, int32_t index, bool ignored = false)
{
    return {side, start, count, false, ignored, true, index};
}
// A filler is not flagged as changed. The two-side numbering gives it the index of its change; the
// three-side numbering leaves it at -1, the default here.
SegRow filler(int32_t side, int32_t start, int32_t count, int32_t index = -1)
{
    return {side, start, count, true, false, false, index};
}
} // namespace

TEST(ZubLCSDiffSideOutput, SplicesChosenSidesWithMarkers)
{
    CombStorage<Change> list;
    CombStorage<Segment> output;
    // Side 0 has 10 lines: a pure insertion before line 2, a replacement of 5..6 by one line.
    fill(list, {ch(2, 0, 2, 2), ch(1, 2, 5, 7)});
    // The sides to show can be given as an array with its length, as here, or as two flags, as in
    // the calls further down.
    const int32_t both[2] = {0, 1};
    ASSERT_EQ(0, ZubLCSDiff::build_side_output(list, 10, 10, output, 0, 2, both, 27, nullptr,
                                               false, -1));
    // Markers 0 and 3 enclose the side 0 lines of a change, 1 and 4 those of side 1. Mask 27 is 1
    // + 2 + 8 + 16, the bits 0, 1, 3 and 4, and those four markers appear. The insertion deletes
    // nothing, so it gets only 1 and 4.
    EXPECT_EQ((std::vector<SegRow>{unchanged(0, 0, 2), marker(1), changed(1, 2, 2, 0), marker(4),
                                   unchanged(0, 2, 3), marker(0), changed(0, 5, 2, 1), marker(3),
                                   marker(1), changed(1, 7, 1, 1), marker(4),
                                   unchanged(0, 7, 3)}),
              seg_rows(output));
    // The reverse list walks the same way; blocks cover each change's markers.
    fill(list, {ch(1, 2, 5, 7), ch(2, 0, 2, 2)});
    CombStorage<ZubLCSDiff::SConflict> blocks;
    // The segments come out in text order although the list runs backwards, so the first block
    // belongs to the last list entry.
    ASSERT_EQ(0, ZubLCSDiff::build_side_output(list, 10, 10, output, 0, true, true, 27, &blocks,
                                               false, -1));
    ASSERT_EQ(2u, blocks.nb_elem());
    // The row starts with the range of change indexes, then the -1 pair for the absent second
    // list, then a line range for each side. The insertion is entry 1 of the reverse list, so its
    // range is 1 to 2; it covers 2 to 2 on side 0 and 2 to 4 on side 1.
    EXPECT_EQ((BlockRow{1, 2, -1, -1, 2, 2, 2, 4, -1, -1}), row(blocks[0]));
    // Output positions count markers as lines. Two unchanged lines come first, then marker 1, two
    // inserted lines and marker 4 make four.
    EXPECT_EQ(2, blocks[0].output_start);
    EXPECT_EQ(4, blocks[0].output_count);
    EXPECT_EQ((BlockRow{0, 1, -1, -1, 5, 7, 7, 8, -1, -1}), row(blocks[1]));
    // The second block starts after 2 + 4 + 3 = 9 output lines. Its 7 lines are four markers, two
    // lines of side 0 and one of side 1.
    EXPECT_EQ(9, blocks[1].output_start);
    EXPECT_EQ(7, blocks[1].output_count);
    // No side listed: the lines common to both; main side 1 reads side 1's numbering.
    ASSERT_EQ(0, ZubLCSDiff::build_side_output(list, 10, 10, output, 1, false, false, 27,
                                               nullptr, false, -1));
    EXPECT_EQ((std::vector<SegRow>{unchanged(1, 0, 2), unchanged(1, 4, 3), unchanged(1, 8, 2)}),
              seg_rows(output));
}

TEST(ZubLCSDiffSideOutput, SelectedIgnoredAndEmptyLists)
{
    CombStorage<Change> list;
    CombStorage<Segment> output;
    fill(list, {ch(1, 1, 1, 1), ch(1, 1, 3, 3, 1), ch(1, 1, 5, 5), ch(1, 1, 7, 7, 1),
                ch(1, 1, 9, 9)});
    // The third change that is not ignored, alone.
    ASSERT_EQ(0, ZubLCSDiff::build_side_output(list, 12, 12, output, 0, false, true, 0, nullptr,
                                               false, 2));
    // The selector counts only changes that are not ignored, which are entries 0, 2 and 4, so
    // number 2 is entry 4. The segment still reports the index in the full list. Nothing outside
    // the chosen change is shown.
    EXPECT_EQ((std::vector<SegRow>{changed(1, 9, 1, 4)}), seg_rows(output));
    ASSERT_EQ(0, ZubLCSDiff::build_side_output(list, 12, 12, output, 0, false, true, 2, nullptr,
                                               true, 1));
    // With the flag before the selector set, ignored changes are counted too, so number 1 is entry
    // 1 of the list. Mask 2 leaves marker 1 alone, and the marker takes over the ignored flag.
    EXPECT_EQ((std::vector<SegRow>{marker(1, true), changed(1, 3, 1, 1, true)}), seg_rows(output));
    // A pure insertion shows no side-0 segment and no marker 0 or 3.
    fill(list, {ch(3, 0, 4, 4)});
    ASSERT_EQ(0, ZubLCSDiff::build_side_output(list, 6, 9, output, 0, true, true, 27, nullptr,
                                               false, 0));
    EXPECT_EQ((std::vector<SegRow>{marker(1), changed(1, 4, 3, 0), marker(4)}), seg_rows(output));
    fill(list, {});
    ASSERT_EQ(0, ZubLCSDiff::build_side_output(list, 6, 6, output, 0, true, true, 27, nullptr,
                                               false, -1));
    // Without changes the whole text is a single unchanged segment.
    EXPECT_EQ((std::vector<SegRow>{unchanged(0, 0, 6)}), seg_rows(output));
    ASSERT_EQ(0, ZubLCSDiff::build_side_output(list, 0, 0, output, 0, true, true, 27, nullptr,
                                               false, -1));
    // Two empty texts give no segment at all, rather than one of length zero.
    EXPECT_TRUE(seg_rows(output).empty());
}

TEST(ZubLCSDiffSideOutput, TwoSideNumbering)
{
    CombStorage<Change> list;
    CombStorage<Segment> output;
    fill(list, {ch(1, 3, 5, 5)});
    ZubLCSDiff::get_common_line_numbering(list, output, false, false);
    EXPECT_EQ((std::vector<SegRow>{filler(1, 5, 3, 0)}), seg_rows(output));
    ZubLCSDiff::get_common_line_numbering(list, output, true, false);
    EXPECT_EQ((std::vector<SegRow>{filler(1, 6, 2, 0)}), seg_rows(output));
    fill(list, {ch(1, 3, 5, 5), ch(0, 2, 20, 18)});
    ZubLCSDiff::get_common_line_numbering(list, output, false, true);
    // In inclusive numbering a start counts the fillers already placed on that side: the second
    // one is at 18 + 3 = 21. The output holds only this call's rows, so the function starts it
    // afresh.
    EXPECT_EQ((std::vector<SegRow>{filler(1, 5, 3, 0), filler(1, 21, 2, 1)}), seg_rows(output));
    // Aligned, an insertion pads side 0; inclusive starts count earlier fillers.
    fill(list, {ch(4, 1, 2, 2), ch(1, 3, 10, 13)});
    ZubLCSDiff::get_common_line_numbering(list, output, true, true);
    // Side 0 has one line against four, so three fillers follow it at 3. The second start is 13 +
    // 1 = 14 with nothing added, because the earlier fillers stand on side 0 and not on side 1.
    EXPECT_EQ((std::vector<SegRow>{filler(0, 3, 3, 0), filler(1, 14, 2, 1)}), seg_rows(output));
    fill(list, {});
    ZubLCSDiff::get_common_line_numbering(list, output, true, true);
    EXPECT_TRUE(seg_rows(output).empty());
}

TEST(ZubLCSDiffSideOutput, ThreeSideNumbering)
{
    CombStorage<Change> list_a, list_b;
    CombStorage<Segment> output;
    fill(list_a, {ch(4, 2, 5, 5)});
    ZubLCSDiff::get_common_line_numbering(list_a, list_b, output, false);
    EXPECT_EQ((std::vector<SegRow>{filler(0, 7, 2), filler(2, 7, 2)}), seg_rows(output));
    // A change that keeps its size needs no filler.
    fill(list_a, {ch(2, 2, 5, 5)});
    fill(list_b, {ch(1, 1, 3, 3)});
    // This overload appends to the output, so the rows of the previous call have to be cleared
    // first.
    output.set_nb_elem(0);
    ZubLCSDiff::get_common_line_numbering(list_a, list_b, output, false);
    EXPECT_TRUE(seg_rows(output).empty());
    // Reverse lists are refused and nothing is appended.
    fill(list_a, {ch(1, 1, 8, 8), ch(1, 0, 2, 2)});
    // A segment placed beforehand shows whether the refused call touched the output.
    output.push(Segment{0, 1, 1});
    try
    {
        ZubLCSDiff::get_common_line_numbering(list_a, list_b, output, false);
        ADD_FAILURE() << "no error";
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(1091, error.code());
        // The message is compared letter by letter, so rewording it in the engine means changing
        // it here too.
        EXPECT_EQ("change list must be in foward order for get_common_line_numbering(3 sides)",
                  utf8_text(ZubError::get_thread_description().message));
    }
    EXPECT_EQ(1u, output.nb_elem());
}

TEST(ZubLCSDiffSideOutput, ThreeSideNumberingAlignsGeneratedFamilies)
{
    // Padded with their fillers, the three texts have one length, and in inclusive numbering
    // every ancestor line kept on both sides stands at one padded line on all three.
    for (uint64_t seed = 1; seed <= 8; ++seed)
    {
        const SThreeWayFamily family = three_way_family(seed, 500, 60, 8, 8);
        SMergeInputs in(family.ancestor, family.left, family.right);
        ASSERT_EQ(0, in.code);
        CombStorage<Segment> output;
        ZubLCSDiff::get_common_line_numbering(in.list_a, in.list_b, output, true);
        CombStorage<Segment> by_side[3];
        // The numbering mixes the fillers of the three sides in one list; splitting them lets each
        // text be walked on its own.
        CombStorage<Segment>* const sides[3] = {&by_side[0], &by_side[1], &by_side[2]};
        ZubLCSDiff::split_output_by_side(output, sides);
        std::vector<int32_t> padded[3]; // padded line of each text line
        for (int s = 0; s < 3; ++s)
        {
            const int32_t n = int32_t(in.texts[s].size());
            uint32_t f = 0;
            int32_t line = 0;
            for (int32_t i = 0; i < n; ++i)
            {
                // Inclusive starts are padded line numbers, so a filler belongs before the current
                // text line exactly when its start equals the running line. The loop takes several
                // fillers that follow each other directly.
                while (f < by_side[s].nb_elem() && by_side[s][f].start == line)
                    line += by_side[s][f++].count;
                padded[s].push_back(line++);
            }
            // Fillers past the last text line are not reached by the loop above, but they count
            // towards the padded length.
            while (f < by_side[s].nb_elem())
                line += by_side[s][f++].count;
            EXPECT_EQ(ZubLCSDiff::get_output_line_count(by_side[s]) + n, line);
            // The extra last entry is the padded length, so back() works for an empty text as
            // well.
            padded[s].push_back(line);
        }
        EXPECT_EQ(padded[0].back(), padded[1].back()) << seed;
        EXPECT_EQ(padded[0].back(), padded[2].back()) << seed;
        // Walk the kept ancestor lines through both lists.
        std::vector<int32_t> to_side[2];
        // Builds, for each ancestor line, the line it has become on this side, or -1 where a
        // change took it away.
        for (int k = 0; k < 2; ++k)
        {
            const auto& list = *in.lists[k];
            int32_t a = 0, b = 0;
            // The bound is <= on purpose: the last pass has no change and covers the unchanged
            // lines after the final one.
            for (uint32_t c = 0; c <= list.nb_elem(); ++c)
            {
                const int32_t stop = c < list.nb_elem() ? list[c].line0 : int32_t(family.ancestor.size());
                for (; a < stop; ++a, ++b)
                {
                    // Growing the vector fills the positions of deleted lines, which the walk
                    // jumped over, with -1.
                    to_side[k].resize(size_t(a) + 1, -1);
                    to_side[k][size_t(a)] = b;
                }
                if (c < list.nb_elem())
                {
                    // Past a change the two positions drift apart by inserted - deleted, which the
                    // next unchanged stretch carries along.
                    a += list[c].deleted;
                    b += list[c].inserted;
                }
            }
            // Ancestor lines deleted at the very end were not reached by the growth above and get
            // their -1 here.
            to_side[k].resize(family.ancestor.size(), -1);
        }
        for (size_t a = 0; a < family.ancestor.size(); ++a)
        {
            // A line changed on at least one side has no common place to compare.
            if (to_side[0][a] < 0 || to_side[1][a] < 0)
                continue;
            EXPECT_EQ(padded[0][a], padded[1][size_t(to_side[0][a])]) << seed << " line " << a;
            EXPECT_EQ(padded[0][a], padded[2][size_t(to_side[1][a])]) << seed << " line " << a;
        }
    }
}

TEST(ZubLCSDiffSideOutput, SplitBySideAppends)
{
    CombStorage<Segment> output, by_side[3];
    CombStorage<Segment>* const sides[3] = {&by_side[0], &by_side[1], &by_side[2]};
    // This entry must survive as the first of side 1, which shows that splitting appends instead
    // of starting over.
    by_side[1].push(Segment{1, 40, 1});
    output.push(Segment{0, 0, 2});
    output.push(Segment{1, 3, 4});
    output.push(Segment{2, 5, 6});
    output.push(Segment{1, 9, 1});
    ZubLCSDiff::split_output_by_side(output, sides);
    EXPECT_EQ(1u, by_side[0].nb_elem());
    EXPECT_EQ(3u, by_side[1].nb_elem());
    // The entries of one side keep the order they had in the mixed list.
    EXPECT_EQ(3, by_side[1][1].start);
    EXPECT_EQ(1u, by_side[2].nb_elem());
    // The line count sums the segments over the sides: 2 + 4 + 6 + 1 = 13.
    EXPECT_EQ(13, ZubLCSDiff::get_output_line_count(output));
}
