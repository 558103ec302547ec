// Boolean style partitioning over 64-bit positions: splitting, merging into the
// previous run, empty ranges, and random ranges against a per-position model.
#include "Zub/zublib/sequence/StylePartitioning.h"

#include "Zub/zublib/sequence/PositionArraySplicedText.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{

using Partition = Zub::StylePartitioning<>;
using Range = Zub::SRange1<unsigned long long>;

std::vector<unsigned long long> boundaries_of(const Partition& p)
{
    std::vector<unsigned long long> out;
    for (unsigned long i = 0; i < p.nb_boundaries(); ++i)
        out.push_back(p[i]);
    return out;
}

// Per-position styles of [0, length).
std::vector<bool> styles_of(const Partition& p)
{
    std::vector<bool> out;
    for (unsigned long r = 0; r < p.nb_elem(); ++r)
        for (unsigned long long x = p[r]; x < p[r + 1]; ++x)
            out.push_back(p.get_style(r));
    return out;
}

TEST(StylePartitioning, OtherStyleStrictlyInsideARunAddsTwoBoundaries)
{
    Partition p;
    ASSERT_TRUE(p.reset(0, 100, false));
    unsigned long index = 0;
    ASSERT_TRUE(p.set_styles_for(Range(10, 20), true, ~0ul, &index));
    EXPECT_EQ(boundaries_of(p), (std::vector<unsigned long long>{0, 10, 20, 100}));
    EXPECT_EQ(index, 1u);
    EXPECT_FALSE(p.get_style(0));
    EXPECT_TRUE(p.get_style(1));
    EXPECT_FALSE(p.get_style(2));
}

TEST(StylePartitioning, PreviousRunsStyleFromABoundaryMergesIntoIt)
{
    Partition p;
    ASSERT_TRUE(p.reset(0, 100, false));
    ASSERT_TRUE(p.set_styles_for(Range(10, 20), true));
    unsigned long index = 0;
    ASSERT_TRUE(p.set_styles_for(Range(20, 30), true, ~0ul, &index));
    EXPECT_EQ(boundaries_of(p), (std::vector<unsigned long long>{0, 10, 30, 100}));
    EXPECT_EQ(index, 1u);
    // The run's own style on part of it changes nothing.
    ASSERT_TRUE(p.set_styles_for(Range(12, 18), true, ~0ul, &index));
    EXPECT_EQ(boundaries_of(p), (std::vector<unsigned long long>{0, 10, 30, 100}));
    EXPECT_EQ(index, 1u);
    // The first run's whole extent in the other style negates the first style.
    ASSERT_TRUE(p.set_styles_for(Range(0, 10), true, ~0ul, &index));
    EXPECT_EQ(boundaries_of(p), (std::vector<unsigned long long>{0, 30, 100}));
    EXPECT_TRUE(p.get_style(0));
    EXPECT_EQ(index, 0u);
    // A range reaching the end adds no boundary after it.
    ASSERT_TRUE(p.set_styles_for(Range(50, 100), true));
    EXPECT_EQ(boundaries_of(p), (std::vector<unsigned long long>{0, 30, 50, 100}));
}

TEST(StylePartitioning, EmptyRangeChangesNothingAndAnswersAllOnes)
{
    Partition p;
    ASSERT_TRUE(p.reset(0, 100, true));
    for (Range r : {Range(40, 40), Range(50, 40), Range(100, 120)})
    {
        unsigned long index = 0;
        ASSERT_TRUE(p.set_styles_for(r, false, ~0ul, &index));
        EXPECT_EQ(index, ~0ul);
        EXPECT_EQ(boundaries_of(p), (std::vector<unsigned long long>{0, 100}));
    }
}

TEST(StylePartitioning, RandomRangesMatchAPerPositionModelAndStayMinimal)
{
    std::mt19937 rng(99);
    const unsigned long long length = 60;
    Partition p;
    ASSERT_TRUE(p.reset(0, length, false));
    std::vector<bool> model(length, false);
    for (int step = 0; step < 2000; ++step)
    {
        unsigned long long s = rng() % (length + 1);
        unsigned long long e = rng() % (length + 1);
        bool style = rng() & 1;
        ASSERT_TRUE(p.set_styles_for(Range(s, e), style, rng() % 3 == 0 ? 0ul : ~0ul));
        for (unsigned long long x = s; x < e; ++x)
            model[x] = style;
        ASSERT_EQ(styles_of(p), model) << "step " << step;
        for (unsigned long r = 0; r + 1 < p.nb_elem(); ++r)
            ASSERT_NE(p.get_style(r), p.get_style(r + 1)) << "step " << step;
        ASSERT_EQ(p[0], 0u);
        ASSERT_EQ(p[p.nb_elem()], length);
    }
}

TEST(StylePartitioning, BoundariesFollowATextEdit)
{
    Partition p;
    ASSERT_TRUE(p.reset(0, 100, false));
    ASSERT_TRUE(p.set_styles_for(Range(10, 20), true));
    // Insert 5 at 15 inside the marked run; boundaries past the edit move.
    Zub::PositionArray::spliced_text(p.get_store(), 0, false, Range(15, 15), 5ull, 2);
    EXPECT_EQ(boundaries_of(p), (std::vector<unsigned long long>{0, 10, 25, 105}));
}

} // namespace
