// Text subsets: building from one, two and many ranges, cutting down to a range over a
// shared list (sharing it, never copying) and without one, cuts of cuts, moves, and the
// private list made when a shared one is rebuilt; cuts are checked against a brute-force
// intersection on random subsets.
#include "Zub/zublib/sequence/TextSubset.h"

#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <vector>

namespace Zub
{
// gtest finds PrintTo by argument-dependent lookup, so it has to sit in SRange1's own namespace.
// Without it a failed comparison prints the raw bytes of the ranges.
inline void PrintTo(const SRange1<unsigned long long>& r, std::ostream* os)
{
    *os << "[" << r.start << ", " << r.end << ")";
}
} // namespace Zub

namespace
{

using Zub::Differentiation::Seq::TextSubset;
using Range = TextSubset::Range;
using Ranges = std::vector<Range>;

// Reads through nb_elem and operator[], so a test compares the ranges a caller would see, whether
// or not the subset refers to a list.
Ranges ranges_of(const TextSubset& subset)
{
    Ranges out;
    for (uint32_t i = 0; i < subset.nb_elem(); ++i)
        out.push_back(subset[i]);
    return out;
}

// Goes through set_ranges, which empties the array handed to it; the array is therefore a local
// copy and the caller's vector stays usable for later comparison.
TextSubset make(const Ranges& ranges)
{
    TextSubset::Ranges array;
    for (const Range& r : ranges)
        array.push(r);
    TextSubset subset;
    subset.set_ranges(array);
    return subset;
}

// Each range of `ranges` cut to `r`, the empty ones left out.
Ranges cut(const Ranges& ranges, const Range& r)
{
    // Order is kept and touching ranges are not merged, so the result can be compared element by
    // element with ranges_of. Ranges are half-open: [0, 10) cut to [10, 20) is empty and drops
    // out.
    Ranges out;
    for (const Range& x : ranges)
        if (!x.intersection(r).is_empty())
            out.push_back(x.intersection(r));
    return out;
}

TEST(TextSubsetTest, CutsSharedListsByTheirBoundaryPoints)
{
    // Three ranges are what brings in a list here; a subset set from two ranges has a null
    // list_entry, as the next test checks.
    const TextSubset three = make({{0, 10}, {20, 30}, {40, 50}});
    ASSERT_NE(three.list_entry(), nullptr);
    EXPECT_EQ(three.list_entry()->get_ref_count(), 1u);

    struct Case
    {
        Range range;
        Ranges expected;
    } const cases[] = {
        {{10, 20}, {}}, // touches two ranges at a point each
        {{5, 45}, {{5, 10}, {20, 30}, {40, 45}}},
        {{0, 50}, {{0, 10}, {20, 30}, {40, 50}}},
        {{25, 27}, {{25, 27}}},
        {{30, 40}, {}},
        {{29, 41}, {{29, 30}, {40, 41}}},
        {{50, 90}, {}},
        {{25, 25}, {}},
    };
    for (const Case& c : cases)
    {
        // A new subset for each case: its hold on the list ends with the loop body, so the count
        // is back at 1 before the next cut and exactly 2 after it.
        TextSubset t;
        t.intersect(three, c.range);
        EXPECT_EQ(ranges_of(t), c.expected) << c.range.start << ".." << c.range.end;
        EXPECT_EQ(TextSubset::meets(three, c.range), !c.expected.empty());
        if (!c.expected.empty())
        {
            // Shared, not copied.
            EXPECT_EQ(t.list_entry(), three.list_entry());
            EXPECT_EQ(three.list_entry()->get_ref_count(), 2u);
        }
    }
    EXPECT_EQ(three.list_entry()->get_ref_count(), 1u);
    EXPECT_EQ(ranges_of(three), (Ranges{{0, 10}, {20, 30}, {40, 50}}));
}

TEST(TextSubsetTest, CutsOneOrTwoRangesWithoutAList)
{
    TextSubset two;
    two.set_two_ranges({0, 10}, {20, 30});
    EXPECT_EQ(two.list_entry(), nullptr);
    TextSubset t;
    // The result replaces what t held, so one t serves all the cuts below. Here [0, 10) misses
    // [25, 40) and [20, 30) is cut to [25, 30).
    t.intersect(two, {25, 40});
    EXPECT_EQ(ranges_of(t), (Ranges{{25, 30}}));
    t.intersect(two, {5, 25});
    EXPECT_EQ(ranges_of(t), (Ranges{{5, 10}, {20, 25}}));
    // [10, 20) fills the gap between the two ranges exactly and touches both, yet shares no
    // position with either.
    t.intersect(two, {10, 20});
    EXPECT_TRUE(t.is_empty());
    EXPECT_FALSE(TextSubset::meets(two, {30, 31}));

    TextSubset s;
    // An empty first range leaves the whole subset empty, even with [20, 30) behind it, while an
    // empty second range is just dropped and the first one stays.
    s.set_two_ranges({5, 5}, {20, 30});
    EXPECT_EQ(s.nb_elem(), 0u);
    s.set_two_ranges({0, 10}, {20, 20});
    EXPECT_EQ(ranges_of(s), (Ranges{{0, 10}}));
    s.set_single_range({7, 7});
    EXPECT_TRUE(s.is_empty());
    s.set_single_range({7, 9});
    EXPECT_EQ(ranges_of(s), (Ranges{{7, 9}}));
    TextSubset::Ranges none;
    s.set_ranges(none);
    EXPECT_TRUE(s.is_empty());
}

TEST(TextSubsetTest, CutsOfCutsStayWithinTheFirstCut)
{
    const TextSubset three = make({{0, 10}, {20, 30}, {40, 50}});
    TextSubset first;
    first.intersect(three, {25, 45});
    TextSubset second;
    // The wide cut must give back the first cut's ranges. The shared list still holds [20, 30)
    // whole, so forgetting the first cut's ends would show 20 to 25 again.
    second.intersect(first, {0, 100});
    EXPECT_EQ(ranges_of(second), (Ranges{{25, 30}, {40, 45}}));
    second.intersect(first, {20, 26});
    EXPECT_EQ(ranges_of(second), (Ranges{{25, 26}}));
    // Source and result are the same object, so the old ends must be read before they are
    // overwritten: [25, 30) and [40, 45) become [26, 30) and [40, 41).
    first.intersect(first, {26, 41});
    EXPECT_EQ(ranges_of(first), (Ranges{{26, 30}, {40, 41}}));

    // Random subsets and cuts of cuts against a brute-force intersection.
    std::mt19937_64 rng(153);
    for (int round = 0; round < 500; ++round)
    {
        Ranges ranges;
        unsigned long long p = rng() % 5;
        // Zero to seven ranges, each at least one long and starting zero to three after the
        // previous end, so they may touch but not overlap.
        for (int n = int(rng() % 8); n > 0; --n)
        {
            const unsigned long long start = p + rng() % 4;
            const unsigned long long end = start + 1 + rng() % 6;
            ranges.push_back({start, end});
            p = end;
        }
        const TextSubset subset = make(ranges);
        ASSERT_EQ(ranges_of(subset), ranges);
        // The start may lie one past the last end and the length may be zero or more than the
        // whole span, so empty, outside and covering cuts all come up.
        const unsigned long long a = rng() % (p + 2), b = a + rng() % (p + 3);
        const unsigned long long c = rng() % (p + 2), d = c + rng() % (p + 3);
        TextSubset once, twice;
        once.intersect(subset, {a, b});
        twice.intersect(once, {c, d});
        ASSERT_EQ(ranges_of(once), cut(ranges, {a, b}));
        ASSERT_EQ(ranges_of(twice), cut(cut(ranges, {a, b}), {c, d}));
        ASSERT_EQ(TextSubset::meets(once, {c, d}), !ranges_of(twice).empty());
    }
}

TEST(TextSubsetTest, MovesAndRebuildsKeepOtherHoldersRanges)
{
    TextSubset source = make({{0, 10}, {20, 30}, {40, 50}});
    // Kept to compare identity: a move must hand over this very entry, not build an equal list.
    const auto* entry = source.list_entry();
    TextSubset moved(std::move(source));
    EXPECT_EQ(source.nb_elem(), 0u);
    EXPECT_EQ(source.list_entry(), nullptr);
    EXPECT_EQ(ranges_of(moved), (Ranges{{0, 10}, {20, 30}, {40, 50}}));
    EXPECT_EQ(moved.list_entry(), entry);
    TextSubset assigned;
    // Gives the target a value first, so that the move assignment has something to replace.
    assigned.set_single_range({1, 2});
    assigned = std::move(moved);
    EXPECT_TRUE(moved.is_empty());
    EXPECT_EQ(ranges_of(assigned), (Ranges{{0, 10}, {20, 30}, {40, 50}}));

    // Rebuilding a subset whose list is shared gives it a list of its own.
    TextSubset other = assigned;
    EXPECT_EQ(other.list_entry()->get_ref_count(), 2u);
    TextSubset::Ranges array;
    for (const Range r : {Range{1, 2}, Range{3, 4}, Range{5, 6}, Range{7, 8}})
        array.push(r);
    other.set_ranges(array);
    // set_ranges takes the contents out of the array, which is why it can be filled again below
    // without being cleared.
    EXPECT_EQ(array.nb_elem(), 0u);
    EXPECT_NE(other.list_entry(), entry);
    EXPECT_EQ(ranges_of(other), (Ranges{{1, 2}, {3, 4}, {5, 6}, {7, 8}}));
    EXPECT_EQ(ranges_of(assigned), (Ranges{{0, 10}, {20, 30}, {40, 50}}));
    EXPECT_EQ(assigned.list_entry()->get_ref_count(), 1u);

    // A list held alone is reused.
    const auto* own = other.list_entry();
    for (const Range r : {Range{10, 20}, Range{30, 40}, Range{50, 60}})
        array.push(r);
    other.set_ranges(array);
    EXPECT_EQ(other.list_entry(), own);
    EXPECT_EQ(ranges_of(other), (Ranges{{10, 20}, {30, 40}, {50, 60}}));
}

} // namespace
