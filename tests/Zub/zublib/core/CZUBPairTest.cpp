// Tests of CZUBPair and CZUBPairS with its member orderings.
#include "Zub/zublib/core/CZUBPair.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

TEST(CZUBPair, ComparesMemberWise)
{
    // a and b tie on the first member, so the second decides. c is larger by its first member
    // although its string is the smallest.
    CZUBPair<int, std::string> a(1, "b"), b(1, "c"), c(2, "a");
    EXPECT_TRUE((a == CZUBPair<int, std::string>(1, "b")));
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b < c);
    EXPECT_FALSE(c < a);
    EXPECT_EQ(compare_item(a, b, nullptr), -1);
}

// Swaps the operands to sort in descending order: reversed(1, 3) is 1, placing 3 before 1.
int reversed(const int& a, const int& b, void*)
{
    return (b > a) - (b < a);
}

TEST(CZUBPairS, OrdersByEitherMember)
{
    using P = CZUBPairS<int, int>;
    P v[] = {{3, 1}, {1, 3}, {2, 2}};
    P::XMemberOrder<> by_x;
    P::YMemberOrder<ZubComparator<int>> by_y_desc{ZubComparator<int>(&reversed)};
    EXPECT_LT(by_x(v[1], v[0]), 0);
    // Both have x = 3; the differing y values, 1 and 9, must not count.
    EXPECT_EQ(by_x(v[0], P{3, 9}), 0);

    ZubAssignSwapper<P> swap;
    ASSERT_TRUE(quick_sort(v, 3, by_x, swap));
    EXPECT_EQ(v[0].x, 1);
    EXPECT_EQ(v[2].x, 3);
    ASSERT_TRUE(quick_sort(v, 3, by_y_desc, swap));
    EXPECT_EQ(v[0].y, 3);
    EXPECT_EQ(v[2].y, 1);
}

} // namespace
