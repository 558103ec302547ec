// Three-way blocks, choices and the merged segment list on worked examples.
#include "Zub/zublib/diff/ZubLCSDiff.h"

#include "tests/Zub/zublib/diff/MergeSupport.h"
#include "tests/support/ThreeWayFamily.h"

#include <gtest/gtest.h>

using namespace vindle_test;
using Blocks = CombStorage<ZubLCSDiff::SConflict>;

namespace
{
// Follows a three-way merge from two change lists, each against the common ancestor, to the merged
// text. Changes that touch or overlap are first grouped into blocks, each block then gets a choice
// of side or -1 for a conflict, and the blocks and choices together become a list of output
// segments. The early cases look at one step with changes written by hand; the later ones run the
// whole merge from texts and render the segments to lines. Change lists may run forward or in
// reverse, and both orders must lead to the same result.
std::vector<BlockRow> conflicts(const ChangeList& a, const ChangeList& b, bool inclusive = false)
{
    CombStorage<Change> list_a, list_b;
    fill(list_a, a);
    fill(list_b, b);
    Blocks blocks;
    blocks.push(ZubLCSDiff::SConflict()); // emptied first
    EXPECT_EQ(0, ZubLCSDiff::compute_conflicts(list_a, list_b, blocks, inclusive));
    return rows(blocks);
}

ChangeList reversed(ChangeList list)
{
    return ChangeList(list.rbegin(), list.rend());
}

// Index range [first, end) of a forward list of n changes, as the same changes stand in
// the reversed list.
void to_reverse_indexes(int32_t& first, int32_t& end, int32_t n)
{
    // A block without a change from this list holds -1, -1 in either order.
    if (first < 0)
        return;
    // With n = 5, the range [1, 2) becomes [3, 4). The new start is kept aside until the new end
    // has been worked out from the old one.
    const int32_t f = n - end;
    end = n - first;
    first = f;
}

Lines numbered(const char* prefix, int n)
{
    Lines out;
    for (int i = 0; i < n; ++i)
        out.push_back(prefix + std::to_string(i));
    return out;
}
} // namespace

TEST(ZubLCSDiffMerge, TouchingChangesAndInsertionsAtOnePlaceFormOneBlock)
{
    // A replaces ancestor lines 2 and 3, B line 4: they touch.
    EXPECT_EQ((std::vector<BlockRow>{{0, 1, 0, 1, 2, 5, 2, 5, 2, 5}}),
              conflicts({ch(2, 2, 2, 2)}, {ch(1, 1, 4, 4)}));
    // Neither insertion deletes anything, so the ancestor range is the empty [3, 3), while the
    // left side has one new line, [3, 4), and the right two, [3, 5).
    EXPECT_EQ((std::vector<BlockRow>{{0, 1, 0, 1, 3, 3, 3, 4, 3, 5}}),
              conflicts({ch(1, 0, 3, 3)}, {ch(2, 0, 3, 3)}));
    // A one-sided block maps the other side through that list's delta so far.
    EXPECT_EQ((std::vector<BlockRow>{{0, 1, -1, -1, 3, 3, 3, 4, 3, 3},
                                     {-1, -1, 0, 1, 6, 7, 7, 8, 6, 7}}),
              conflicts({ch(1, 0, 3, 3)}, {ch(1, 1, 6, 6)}));
    EXPECT_TRUE(conflicts({}, {}).empty());
}

TEST(ZubLCSDiffMerge, ReverseListsGiveTheSameBlocks)
{
    // Overlaps where either side ends first, chained blocks and lone changes.
    const ChangeList a = {ch(1, 1, 1, 1), ch(2, 3, 5, 5), ch(0, 1, 12, 11), ch(3, 0, 20, 18),
                          ch(1, 1, 30, 31)};
    const ChangeList b = {ch(1, 1, 2, 2), ch(1, 1, 6, 6), ch(2, 1, 8, 8), ch(1, 1, 13, 14),
                          ch(1, 1, 25, 26), ch(2, 0, 30, 32)};
    const auto forward = conflicts(a, b);
    auto expected = forward;
    for (auto& r : expected)
    {
        // Just the index pairs are turned round; the line ranges do not depend on the order of the
        // lists.
        to_reverse_indexes(r[0], r[1], int32_t(a.size()));
        to_reverse_indexes(r[2], r[3], int32_t(b.size()));
    }
    EXPECT_EQ(expected, conflicts(reversed(a), reversed(b)));
    EXPECT_EQ(forward.size(), 6u);
    // Both lists in one: [5, 8) of A with [6, 7) and [8, 9) of B.
    EXPECT_EQ((BlockRow{1, 2, 1, 3, 5, 9, 5, 8, 5, 10}), forward[1]);
}

TEST(ZubLCSDiffMerge, InclusiveCoordinatesCountDeletedLines)
{
    // Inclusive: a side range covers the change's deleted lines, then its inserted ones.
    EXPECT_EQ((std::vector<BlockRow>{{0, 1, -1, -1, 2, 4, 2, 5, 2, 4},
                                     {-1, -1, 0, 1, 6, 7, 7, 8, 6, 8}}),
              conflicts({ch(1, 2, 2, 2)}, {ch(1, 1, 6, 6)}, true));
}

TEST(ZubLCSDiffMerge, ChoicesTable)
{
    // Ancestor a..e; left and right lines chosen per case.
    struct SCase
    {
        const char* what;
        Lines left, right;
        ChangeList a, b;
        // A choice is 0 for the ancestor, 1 for left, 2 for right and -1 for a conflict. Proximity
        // -1 turns one-sided blocks into conflicts but still settles identical edits; -2 makes
        // those conflicts too. The fallback is the answer given to a conflict.
        int default_choice, proximity, fallback, expected;
    };
    const Lines anc = split_items("a b c d e");
    // Identical edits follow the default choice, with 0 falling to left. Edits that differ in text
    // or size conflict. A change whose fifth ch value is 1 is ignored and gives way to the other
    // side, and when both are ignored the ancestor stays.
    const SCase cases[] = {
        {"identical replacement", split_items("a X c d e"), split_items("a X c d e"),
         {ch(1, 1, 1, 1)}, {ch(1, 1, 1, 1)}, 2, 0, -1, 2},
        {"identical, default 0 takes left", split_items("a X c d e"), split_items("a X c d e"),
         {ch(1, 1, 1, 1)}, {ch(1, 1, 1, 1)}, 0, 0, -1, 1},
        {"identical deletion", split_items("a c d e"), split_items("a c d e"), {ch(0, 1, 1, 1)},
         {ch(0, 1, 1, 1)}, 1, 0, -1, 1},
        {"different lines", split_items("a X c d e"), split_items("a Y c d e"), {ch(1, 1, 1, 1)},
         {ch(1, 1, 1, 1)}, 1, 0, -1, -1},
        {"different sizes", split_items("a X c d e"), split_items("a X X c d e"),
         {ch(1, 1, 1, 1)}, {ch(2, 1, 1, 1)}, 1, 0, -1, -1},
        {"A ignored", split_items("a X c d e"), split_items("a Y c d e"), {ch(1, 1, 1, 1, 1)},
         {ch(1, 1, 1, 1)}, 1, 0, -1, 2},
        {"B ignored", split_items("a X c d e"), split_items("a Y c d e"), {ch(1, 1, 1, 1)},
         {ch(1, 1, 1, 1, 1)}, 1, 0, -1, 1},
        {"all ignored", split_items("a X c d e"), split_items("a Y c d e"), {ch(1, 1, 1, 1, 1)},
         {ch(1, 1, 1, 1, 1)}, 0, 0, -1, 0},
        {"left only", split_items("a X c d e"), anc, {ch(1, 1, 1, 1)}, {}, 2, 0, -1, 1},
        {"right only", anc, split_items("a Y c d e"), {}, {ch(1, 1, 1, 1)}, 1, 0, -1, 2},
        {"proximity -1 one-sided", anc, split_items("a Y c d e"), {}, {ch(1, 1, 1, 1)}, 1, -1,
         -1, -1},
        {"proximity -1 identical", split_items("a X c d e"), split_items("a X c d e"),
         {ch(1, 1, 1, 1)}, {ch(1, 1, 1, 1)}, 1, -1, -1, 1},
        {"proximity -2 identical", split_items("a X c d e"), split_items("a X c d e"),
         {ch(1, 1, 1, 1)}, {ch(1, 1, 1, 1)}, 1, -2, -1, -1},
        {"fallback", split_items("a X c d e"), split_items("a Y c d e"), {ch(1, 1, 1, 1)},
         {ch(1, 1, 1, 1)}, 1, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        SMergeInputs in(anc, c.left, c.right);
        // The lists come from the table because the ignored marks are set there by hand.
        fill(in.list_a, c.a);
        fill(in.list_b, c.b);
        Blocks blocks;
        ASSERT_EQ(0, ZubLCSDiff::compute_conflicts(in.list_a, in.list_b, blocks, false));
        ASSERT_EQ(1u, blocks.nb_elem()) << c.what;
        CombStorageS<int> choices;
        ASSERT_EQ(0, ZubLCSDiff::make_choices(in.lists, in.input_array(), blocks,
                                              c.default_choice, c.proximity, c.fallback,
                                              choices));
        ASSERT_EQ(1u, choices.nb_elem());
        EXPECT_EQ(c.expected, choices[0]) << c.what;
    }
}

TEST(ZubLCSDiffMerge, ProximityGroupsNearbyOneSidedBlocks)
{
    for (int32_t right_start : {14, 15})
    {
        SMergeInputs in(numbered("a", 20), numbered("a", 20), numbered("a", 20));
        fill(in.list_a, {ch(1, 2, 10, 10)});
        fill(in.list_b, {ch(1, 1, right_start, right_start)});
        Blocks blocks;
        ASSERT_EQ(0, ZubLCSDiff::compute_conflicts(in.list_a, in.list_b, blocks, false));
        CombStorageS<int> choices;
        ASSERT_EQ(0, ZubLCSDiff::make_choices(in.lists, in.input_array(), blocks, 1, 3, -1,
                                              choices));
        ASSERT_EQ(2u, choices.nb_elem());
        // Grouped blocks both become conflicts, while separate ones each take the side that
        // changed.
        const int first = right_start == 14 ? -1 : 1, second = right_start == 14 ? -1 : 2;
        EXPECT_EQ(first, choices[0]) << right_start;
        EXPECT_EQ(second, choices[1]) << right_start;
    }
}

TEST(ZubLCSDiffMerge, MergeOutputSegments)
{
    const int32_t order[3] = {1, 0, 2};
    {
        // No change: the whole ancestor from the common side; nothing for an empty one.
        SMergeInputs in(numbered("a", 5), numbered("a", 5), numbered("a", 5));
        Blocks blocks;
        CombStorageS<int> choices;
        CombStorage<Segment> output;
        // A leftover segment shows that the output is emptied before it is built.
        output.push(Segment{2, 9, 9});
        ASSERT_EQ(0, ZubLCSDiff::build_merge_output(in.lists, in.input_array(), blocks, choices,
                                                    output, 2, 3, order, 43, false));
        ASSERT_EQ(1u, output.nb_elem());
        // Unchanged text is taken from the common side passed in the call, here 2, even though all
        // three texts are equal.
        EXPECT_EQ(2, output[0].side);
        EXPECT_EQ(0, output[0].start);
        EXPECT_EQ(5, output[0].count);
        SMergeInputs empty({}, {}, {});
        ASSERT_EQ(0, ZubLCSDiff::build_merge_output(empty.lists, empty.input_array(), blocks,
                                                    choices, output, 2, 3, order, 43, false));
        EXPECT_EQ(0u, output.nb_elem());
    }
    SMergeInputs in(split_items("a b c d"), split_items("a L c d"), split_items("a R R c d"));
    ASSERT_EQ(0, in.code);
    for (bool empty_order : {true, false})
    {
        Blocks blocks;
        CombStorage<Segment> output;
        // An order count of 0 asks for no side to be written in a conflict, whatever the array
        // holds.
        ASSERT_EQ(0, ZubLCSDiff::compute_3ways_merge(in.lists, in.input_array(), output, blocks,
                                                     1, 0, false, empty_order ? 0 : 3, order,
                                                     43));
        ASSERT_EQ(1u, blocks.nb_elem());
        EXPECT_EQ(1, blocks[0].output_start);
        const Lines merged = render(output, in.texts, {"m0", "m1", "m2", "m3", "m4", "m5"});
        if (empty_order)
        {
            EXPECT_EQ(0, blocks[0].output_count);
            // The conflict leaves nothing behind: neither the ancestor's "b" nor either edit is in
            // the merged text.
            EXPECT_EQ(split_items("a c d"), merged);
            continue;
        }
        // Eight lines: m1 and L, m0 and the ancestor's b, m3 and the two R lines, then m5. The
        // sides appear in the order 1, 0, 2.
        EXPECT_EQ(8, blocks[0].output_count);
        EXPECT_EQ(split_items("a m1 L m0 b m3 R R m5 c d"), merged);
        // Markers are segments of side 3, one past the three texts. Each holds a single line,
        // counts as changed and belongs to no change of either list.
        for (uint32_t i = 0; i < output.nb_elem(); ++i)
            if (output[i].side == 3)
            {
                EXPECT_EQ(1, output[i].count);
                EXPECT_TRUE(output[i].is_changed);
                EXPECT_EQ(-1, output[i].change_index);
            }
    }
}

TEST(ZubLCSDiffMerge, ResolvedBlocksTakeTheirSide)
{
    // Left-only, right-only, identical and conflicting edits, forward and reverse lists.
    const Lines anc = split_items("a b c d e f g h i j");
    const Lines left = split_items("a B c d E1 E2 f g H i j");
    const Lines right = split_items("a b c d e f g H i J");
    for (bool reverse : {false, true})
    {
        SMergeInputs in(anc, left, right, reverse);
        ASSERT_EQ(0, in.code);
        Blocks blocks;
        CombStorage<Segment> output;
        const int32_t order[3] = {1, 0, 2};
        ASSERT_EQ(0, ZubLCSDiff::compute_3ways_merge(in.lists, in.input_array(), output, blocks,
                                                     1, 0, false, 3, order, 43));
        // Blocks settled by a choice are taken out of the list, so an empty list means that no
        // conflict is left.
        EXPECT_EQ(0u, blocks.nb_elem()) << reverse;
        EXPECT_EQ(split_items("a B c d E1 E2 f g H i J"), render(output, in.texts, {}));
        // Ten ancestor lines plus one, since "e" became "E1 E2" and the other edits keep their
        // line count.
        EXPECT_EQ(11, ZubLCSDiff::get_output_line_count(output));
    }
}

TEST(ZubLCSDiffMerge, CleanFamilyMergesWithoutConflict)
{
    const SThreeWayFamily family = three_way_family(7, 3000, 60, 0, 5, true);
    SMergeInputs in(family.ancestor, family.left, family.right);
    ASSERT_EQ(0, in.code);
    Blocks blocks;
    CombStorage<Segment> output;
    // No order is given, so a conflict would write no lines and show up as text missing from the
    // merge.
    ASSERT_EQ(0, ZubLCSDiff::compute_3ways_merge(in.lists, in.input_array(), output, blocks, 1, 0,
                                                 false, 0, nullptr, 43));
    EXPECT_EQ(0u, blocks.nb_elem());
    // The generator supplies the expected merge, so the result is checked without an outside tool.
    EXPECT_EQ(family.merged, render(output, in.texts, {}));
    EXPECT_EQ(int32_t(family.merged.size()), ZubLCSDiff::get_output_line_count(output));
}
