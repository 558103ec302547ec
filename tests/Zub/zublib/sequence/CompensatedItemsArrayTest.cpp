// The compensated items array: the ranges view, compensated ranges of dense positions
// and ranges, common positions of several sides, dense positions in ranges, resumable
// range searches, and forward walks over a million mappings that cost a bounded number
// of comparisons per step.
#include "Zub/zublib/sequence/CompensatedItemsArray.h"

#include "tests/Zub/zublib/sequence/AlignmentTestSupport.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

using namespace Zub::Differentiation::Seq;
using ULL = unsigned long long;
using R1 = Zub::SRange1<ULL>;
using Mapping = CompensatedItemsArray::SMapping;

CompensatedItemsArray make(const std::vector<std::vector<Mapping>>& sides, ULL end)
{
    CompensatedItemsArray array;
    vindle_test::set_mappings(array, sides, end);
    return array;
}

R1 range_of(const CompensatedItemsArray& array, uint32_t side, ULL dense)
{
    unsigned long mapping = 0;
    return array.compensated_range_of(side, dense, 0, mapping);
}

TEST(CompensatedItemsArray, OneMappingMapsOneForOne)
{
    const CompensatedItemsArray array = make({{{0, 0}}}, 10);
    EXPECT_EQ(range_of(array, 0, 0), R1(0, 0));
    EXPECT_EQ(range_of(array, 0, 5), R1(5, 5));
}

TEST(CompensatedItemsArray, RangesViewAlternatesCompensationsAndMappings)
{
    const CompensatedItemsArray array = make({{{0, 0}, {5, 3}}}, 10);
    struct Expected
    {
        ULL start, end, dense;
        bool compensation;
    };
    const Expected view[] = {
        {0, 0, 0, true}, {0, 3, 0, false}, {3, 5, 3, true}, {5, 10, 3, false}, {10, 10, 8, true}};
    ASSERT_EQ(array.ranges_of(0).nb_elem(), 5u);
    for (unsigned long i = 0; i < 5; ++i)
    {
        const CompensatedItemsArray::SMappingRange r = array.mapping_range_at(i, 0);
        EXPECT_EQ(r.start, view[i].start) << i;
        EXPECT_EQ(r.end, view[i].end) << i;
        EXPECT_EQ(r.dense, view[i].dense) << i;
        EXPECT_EQ(r.compensation, view[i].compensation) << i;
    }
    EXPECT_EQ(range_of(array, 0, 3), R1(3, 5)); // two positions of room before item 3
    EXPECT_EQ(range_of(array, 0, 4), R1(6, 6));
    for (ULL at : {3ull, 4ull})
        EXPECT_EQ(array.dense_position_of(2, at, 0), 3 | CompensatedItemsArray::compensation_mark);
    EXPECT_EQ(array.dense_position_of(3, 7, 0), 5u);

    unsigned long mapping = 0;
    R1 outer;
    EXPECT_EQ(array.compensated_range_of_range(0, R1(3, 4), 0, mapping, &outer), R1(5, 6));
    EXPECT_EQ(outer, R1(3, 6));
    EXPECT_EQ(mapping, 1u);
}

TEST(CompensatedItemsArray, CommonPositionOfSeveralSides)
{
    // side 0: the empty range at 2; side 1 likewise; side 2: room [3, 5) before item 3;
    // side 3: room [4, 8) before item 4
    const CompensatedItemsArray array =
        make({{{0, 0}}, {{0, 0}}, {{0, 0}, {5, 3}}, {{0, 0}, {8, 4}}}, 12);
    const ULL positions[4] = {2, 2, 3, 4};
    const uint32_t meeting[2] = {0, 1};
    ULL out = 0;
    EXPECT_TRUE(array.common_compensated_position(positions, 2, meeting, out, 0, true));
    EXPECT_EQ(out, 2u);
    const uint32_t rooms[2] = {2, 3};
    const ULL expected[3] = {5, 4, 4};
    for (unsigned choice = 0; choice < 3; ++choice)
    {
        EXPECT_FALSE(array.common_compensated_position(positions, 2, rooms, out, choice, true));
        EXPECT_EQ(out, expected[choice]) << choice;
    }
    // indexing by list position reads positions[i] for the i-th listed side
    const ULL listed[2] = {3, 4};
    EXPECT_FALSE(array.common_compensated_position(listed, 2, rooms, out, 0, false));
    EXPECT_EQ(out, 5u);
}

TEST(CompensatedItemsArray, FindMappingRangeAndItsResumeState)
{
    const CompensatedItemsArray array = make({{{0, 0}, {5, 3}}}, 10);
    // a compensated position at a range's end belongs to the next range
    EXPECT_EQ(array.find_mapping_range(0, false, 3).index, 2u);
    EXPECT_EQ(array.find_mapping_range(0, false, 4).index, 2u);
    EXPECT_EQ(array.find_mapping_range(0, false, 0).index, 1u);
    // dense 3 ends both mapping 0 and the room before mapping 1: the earlier range
    EXPECT_EQ(array.find_mapping_range(0, true, 3).index, 1u);
    EXPECT_EQ(array.find_mapping_range(0, true, 4).index, 3u);
    EXPECT_EQ(array.find_mapping_range(0, false, 10).index, 4u);

    const CompensatedItemsArray::SCursorState at = array.find_mapping_range(0, false, 5);
    ASSERT_EQ(at.index, 3u);
    const ULL before = array.comparisons();
    EXPECT_EQ(array.find_mapping_range(0, false, 9, &at).index, 3u);
    EXPECT_EQ(array.comparisons(), before); // still inside: no search
    EXPECT_EQ(array.find_mapping_range(0, false, 10, &at).index, 4u);
    const CompensatedItemsArray::SCursorState end = array.find_mapping_range(0, false, 10);
    EXPECT_EQ(array.find_mapping_range(0, false, 2, &end).index, 4u); // past the last range
}

TEST(CompensatedItemsArray, ForwardWalksCostBoundedComparisonsPerStep)
{
    // a million items, one position of room before each but the first
    const uint32_t n = 1000000;
    CompensatedItemsArray array;
    ASSERT_TRUE(array.set_side_count(1));
    ASSERT_TRUE(array.mappings(0).allocate(n));
    for (uint32_t k = 0; k < n; ++k)
        array.mappings(0)[k] = {k == 0 ? 0 : 2ull * k, k};
    array.set_compensated_range(0, 2ull * n - 1);

    unsigned long mapping = 0;
    ULL start = array.comparisons();
    for (ULL p = 0; p < n; ++p)
    {
        const R1 r = array.compensated_range_of(0, p, mapping, mapping);
        ASSERT_EQ(r, p == 0 ? R1(0, 0) : R1(2 * p - 1, 2 * p)) << p;
    }
    EXPECT_LE(array.comparisons() - start, 4ull * n);

    start = array.comparisons();
    CompensatedItemsArray::SCursorState state = array.find_mapping_range(0, true, 0);
    for (ULL p = 1; p < n; ++p)
    {
        state = array.find_mapping_range(0, true, p, &state);
        ASSERT_EQ(state.index, 2 * p - 1) << p; // the mapping that ends at p
    }
    EXPECT_LE(array.comparisons() - start, 6ull * n);

    start = array.comparisons();
    state = array.find_mapping_range(0, false, 0);
    for (ULL c = 1; c < 2ull * n - 1; ++c)
    {
        state = array.find_mapping_range(0, false, c, &state);
        ASSERT_EQ(state.index, c + 1) << c; // range i is [i - 1, i) from index 1 on
    }
    EXPECT_LE(array.comparisons() - start, 6ull * 2 * n);

    // a plain search costs about log2 of the ranges
    start = array.comparisons();
    array.find_mapping_range(0, false, n);
    EXPECT_GE(array.comparisons() - start, 20u);
}

} // namespace
