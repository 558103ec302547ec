// SZubRange's range containment, enlargement and reset, for unsigned and signed lengths.
#include "Zub/zublib/core/SZubRange.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

template <class Range>
class SZubRangeTest : public ::testing::Test
{
};
using RangeTypes = ::testing::Types<SZubRange<unsigned long long, unsigned long long>,
                                    SZubRange<long long, long long>, SZubRange<int, int>,
                                    SZubRange<unsigned int, unsigned int>>;
TYPED_TEST_SUITE(SZubRangeTest, RangeTypes);

TYPED_TEST(SZubRangeTest, ContainsRanges)
{
    using R = TypeParam;
    const struct
    {
        R range, other;
        bool contained;
    } cases[] = {
        {{10, 5}, {5, 0}, true},   // an empty argument, even outside
        {{10, 5}, {99, 0}, true},
        {{10, 5}, {12, 3}, true},  // ends together
        {{10, 5}, {12, 4}, false}, // ends one past
        {{10, 5}, {10, 5}, true},
        {{10, 5}, {9, 2}, false},
        {{10, 5}, {15, 1}, false},
        {{10, 0}, {10, 0}, false}, // an empty range contains nothing
        {{10, 0}, {12, 1}, false},
        {{0, 0}, {0, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.range.contains(c.other), c.contained)
            << c.range.start << "," << c.range.length << " / " << c.other.start << "," << c.other.length;
}

TYPED_TEST(SZubRangeTest, EnlargeAndZero)
{
    using R = TypeParam;
    const struct
    {
        R range, other, enlarged;
    } cases[] = {
        {{7, 0}, {3, 4}, {3, 4}}, // an empty range takes the other unchanged
        {{0, 5}, {10, 5}, {0, 15}},
        {{10, 5}, {0, 5}, {0, 15}},
        {{2, 10}, {4, 2}, {2, 10}},
        {{4, 2}, {2, 10}, {2, 10}},
        {{5, 5}, {8, 0}, {5, 5}},
    };
    for (const auto& c : cases)
    {
        R r = c.range;
        r.enlarge_to_contain(c.other);
        EXPECT_EQ(r, c.enlarged) << c.range.start << "," << c.range.length << " / " << c.other.start
                                 << "," << c.other.length;
    }
    R r{12, 34};
    r.zero();
    EXPECT_EQ(r, (R{0, 0}));
}

// Signed lengths: 0 or less is empty for contains and enlarge_to_contain.
TEST(SZubRange, SignedLengthsOfZeroOrLessAreEmpty)
{
    using R = SZubRange<long long, long long>;
    EXPECT_FALSE((R{10, -3}).contains(R{8, 1}));
    EXPECT_TRUE((R{0, 10}).contains(R{50, -4}));
    R r{10, -3};
    r.enlarge_to_contain(R{1, 2});
    EXPECT_EQ(r, (R{1, 2}));
    // Ranges at the limits of the type neither wrap nor overflow.
    constexpr long long lo = std::numeric_limits<long long>::min();
    constexpr long long hi = std::numeric_limits<long long>::max();
    EXPECT_TRUE((R{lo, hi}).contains(R{-2, 1})); // [lo, -1)
    EXPECT_FALSE((R{lo, hi}).contains(R{-2, 2}));
    using U = SZubRange<unsigned long long, unsigned long long>;
    constexpr unsigned long long top = std::numeric_limits<unsigned long long>::max();
    EXPECT_TRUE((U{top - 10, 10}).contains(U{top - 1, 1}));
    EXPECT_FALSE((U{top - 10, 10}).contains(U{top - 1, 2}));
    EXPECT_FALSE((U{5, 10}).contains(U{6, top}));
}
