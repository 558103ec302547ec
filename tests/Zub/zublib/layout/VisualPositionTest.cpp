// Visual positions: fixed-point parts, sums with carry, and their order.
#include "Zub/zublib/layout/SVisualPosition.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
using Zub::Text::SVisualPosition;

// Compares two raw 64-bit values through the order under test and returns its three-way result,
// -1, 0 or 1, so the tables can state an expected sign.
int order(int64_t a, int64_t b)
{
    return SVisualPosition::IncreasingOrder()(SVisualPosition(a), SVisualPosition(b));
}

// The split rounds down: value equals integral * 65536 + fraction, with the fraction unsigned. So
// -1 gives row -1 and fraction 0xFFFF, and one step above -3 rows gives -3 and 1, not -2.
TEST(VisualPosition, PartsTakeTheSignOfTheValue)
{
    struct Case
    {
        int64_t value;
        int64_t integral;
        uint16_t fraction;
    } cases[] = {
        {0, 0, 0},
        {-1, -1, 0xFFFF},
        {int64_t(5) << 16 | 0x8000, 5, 0x8000},
        {-(int64_t(3) << 16), -3, 0},
        {-(int64_t(3) << 16) + 1, -3, 1},
        {INT64_MIN, INT64_MIN >> 16, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.integral, SVisualPosition(c.value).integral()) << c.value;
        EXPECT_EQ(c.fraction, SVisualPosition(c.value).fraction()) << c.value;
    }
    // rows() is the inverse of the split, and its fraction defaults to zero.
    EXPECT_EQ(SVisualPosition(int64_t(7) << 16 | 3), SVisualPosition::rows(7, 3));
    EXPECT_EQ(SVisualPosition(-(int64_t(2) << 16)), SVisualPosition::rows(-2));
}

TEST(VisualPosition, OrderOfCases)
{
    // The fourth row sets the low bits of minus one row, which is again -1, just before 0.
    // INT64_MIN against INT64_MAX catches an order computed by subtraction, because that
    // difference overflows.
    struct Case
    {
        int64_t a;
        int64_t b;
        int expected;
    } cases[] = {
        {-1, 0, -1},                                             // -1/65536 before 0
        {int64_t(4) << 16 | 0x0001, int64_t(4) << 16 | 0xFFFF, -1}, // fractions unsigned
        {int64_t(4) << 16 | 0xFFFF, int64_t(5) << 16, -1},
        {-(int64_t(1) << 16) | 0xFFFF, 0, -1},
        {INT64_MIN, INT64_MAX, -1},
        {12345, 12345, 0},
        {int64_t(9) << 16, int64_t(8) << 16 | 0xFFFF, 1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, order(c.a, c.b)) << c.a << " " << c.b;
        // Swapping the operands must flip the sign, which also makes equal values give 0 both
        // ways.
        EXPECT_EQ(-c.expected, order(c.b, c.a)) << c.a << " " << c.b;
    }
}

TEST(VisualPosition, OrderAgreesWithSignedComparison)
{
    // A fixed seed repeats the same pairs on each run, so a failure can be reproduced.
    std::mt19937_64 random(146);
    for (int i = 0; i < 10000; ++i)
    {
        int64_t a = int64_t(random());
        int64_t b = int64_t(random());
        // Every fourth pair shares its integral part, so fractions decide.
        if (i % 4 == 0)
            b = (a & ~int64_t(0xFFFF)) | (b & 0xFFFF);
        const int expected = a < b ? -1 : a > b ? 1 : 0;
        ASSERT_EQ(expected, order(a, b)) << a << " " << b;
    }
}

// 2.75 + 3.5 in sixteenths of a bit: 0xC000 + 0x8000 is 0x14000, so one row is carried and 0x4000
// stays, giving 6.25. With a negative row the fraction still counts upwards: -1 + 0.5 is -0.5, and
// adding 0.5 gives 0.
TEST(VisualPosition, FractionsCarryIntoTheRow)
{
    struct Case
    {
        SVisualPosition a;
        SVisualPosition b;
        SVisualPosition sum;
    } cases[] = {
        {SVisualPosition::rows(2, 0xC000), SVisualPosition::rows(3, 0x8000), SVisualPosition::rows(6, 0x4000)},
        {SVisualPosition(0xC000), SVisualPosition(0x8000), SVisualPosition::rows(1, 0x4000)},
        {SVisualPosition(-1), SVisualPosition(1), SVisualPosition(0)},
        {SVisualPosition::rows(-1, 0x8000), SVisualPosition(0x8000), SVisualPosition(0)},
        {SVisualPosition::rows(10), SVisualPosition::rows(-3), SVisualPosition::rows(7)},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.sum, c.a + c.b) << c.a.value << " + " << c.b.value;
        // The compound form works on a copy, so the table entry stays intact and both operators
        // meet the same expected sum.
        SVisualPosition p = c.a;
        p += c.b;
        EXPECT_EQ(c.sum, p);
    }
}
} // namespace
