// Fixed-dimension ranges: SRange1, SRange2 and SRangeMulti<T, N>, their layout,
// operations and clipped_intersection, against a Python model where it helps.
#include "Zub/zublib/sequence/SRangeMulti.h"

#include "tests/support/TestData.h"
#include "tests/support/TestProcess.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

using Zub::SRange1;
using Zub::SRange2;
using Zub::SRangeMulti;
using ULL = unsigned long long;
using R1 = SRange1<ULL>;
using R2 = SRange2<ULL>;

namespace
{
::testing::AssertionResult Is(const R1& r, ULL start, ULL end)
{
    if (r.start == start && r.end == end)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "[" << r.start << ", " << r.end << ") instead of [" << start
                                         << ", " << end << ")";
}
} // namespace

TEST(SRangeMulti, OneSidedOperations)
{
    // These ranges do not meet: the larger start is 5 and the smaller end 3. raw_intersection
    // returns that inverted pair as it is, intersection lifts the end to the start, and
    // clipped_intersection puts the empty result on the nearest edge of its first argument, 3.
    EXPECT_TRUE(Is(R1(0, 3).intersection(R1(5, 10)), 5, 5));
    EXPECT_TRUE(Is(R1(0, 3).raw_intersection(R1(5, 10)), 5, 3));
    EXPECT_TRUE(Is(clipped_intersection(R1(0, 3), R1(5, 10)), 3, 3));
    EXPECT_TRUE(Is(clipped_intersection(R1(12, 15), R1(0, 10)), 12, 12));
    EXPECT_TRUE(Is(clipped_intersection(R1(2, 8), R1(4, 4)), 4, 4)); // b empty: plain intersection
    EXPECT_TRUE(Is(clipped_intersection(R1(2, 8), R1(5, 12)), 5, 8));
    R1 grown(5, 6);
    grown.enlarge_to_containp(R1(1, 3));
    EXPECT_TRUE(Is(grown, 1, 6));
    // Nothing wraps at the top of the unsigned range.
    const ULL top = ~0ull;
    EXPECT_TRUE(Is(R1(top - 1, top).intersection(R1(0, 2)), top - 1, top - 1));
    EXPECT_TRUE(Is(R1(top - 4, top).raw_intersection(R1(top - 2, top)), top - 2, top));
}

TEST(SRangeMulti, ContainsAndContainspOnTwoSides)
{
    const R2 square(0, 0, 10, 10);
    EXPECT_TRUE(square.contains(R2(50, 50, 50, 50)));   // empty on both sides, even outside
    EXPECT_FALSE(square.containsp(R2(50, 50, 50, 50))); // bounds only
    EXPECT_TRUE(square.contains(R2(2, 3, 4, 5)));
    EXPECT_FALSE(square.contains(R2(2, 3, 4, 11)));
    EXPECT_FALSE(square.contains(R2(5, 50, 5, 60)));    // empty on one side only: bounds count
    const R2 flat(0, 5, 10, 5);                          // empty on side 1
    // contains is expected to be false when the container is empty on one side, even for a range
    // that is itself empty on both, such as 1..1 by 5..5. containsp compares bounds only, so flat
    // passes against itself.
    EXPECT_FALSE(flat.contains(flat));
    EXPECT_FALSE(flat.contains(R2(1, 5, 1, 5)));
    EXPECT_TRUE(flat.containsp(flat));
    EXPECT_TRUE(square.containsp(square));
    EXPECT_TRUE(square.containsp(R2(0, 10, 10, 10))); // equal bounds are inside
    EXPECT_TRUE(square.contains(square));
}

TEST(SRangeMulti, LayoutAndDimensions)
{
    static_assert(sizeof(R2) == 32);
    static_assert(sizeof(R1) == 16);
    static_assert(std::is_same_v<SRangeMulti<ULL, 1>, R1>);
    static_assert(std::is_same_v<SRangeMulti<ULL, 2>, R2>);
    static_assert(std::is_same_v<SRangeMulti<unsigned, 2>, SRange2<unsigned>>);
    static_assert(sizeof(SRangeMulti<ULL, 4>) == 64);
    static_assert(std::is_trivially_copyable_v<R2> && std::is_trivially_copyable_v<SRangeMulti<ULL, 4>>);

    // SRange2 is stored start 0, start 1, end 0, end 1.
    const R2 r(1, 2, 3, 4);
    // Reads the object as a flat array of coordinates, so reordering the members breaks this test
    // even where every accessor still agrees.
    const ULL* words = reinterpret_cast<const ULL*>(&r);
    EXPECT_EQ(words[0], 1u);
    EXPECT_EQ(words[1], 2u);
    EXPECT_EQ(words[2], 3u);
    EXPECT_EQ(words[3], 4u);
    EXPECT_TRUE(Is(r.range(1), 2, 4));
    // The descriptors view r's own storage and are not copies, so they are usable only while r
    // lives.
    const auto [starts, ends] = r.as_desc();
    EXPECT_EQ(starts.data(), words);
    EXPECT_EQ(ends.data(), words + 2);
    EXPECT_EQ(starts.nb_elem(), 2u);

    SRangeMulti<ULL, 4> four;
    for (unsigned i = 0; i < 4; ++i)
    {
        four.start[i] = 10 + i;
        four.end[i] = 20 + i;
    }
    EXPECT_TRUE(Is(four.range(3), 13, 23));
    const auto desc = four.as_desc();
    EXPECT_EQ(desc.first.data(), &four.start[0]);
    EXPECT_EQ(desc.second.data(), &four.end[0]);
    EXPECT_EQ(desc.second[3], 23u);
    EXPECT_EQ(reinterpret_cast<const ULL*>(&four)[4], 20u); // the end point follows the start point

    const R1 one(7, 9);
    EXPECT_EQ(one.as_desc().first.data(), &one.start);
    EXPECT_EQ(one.as_desc().second.data(), &one.end);
}

TEST(SRangeMulti, Extension)
{
    const SRangeMulti<ULL, 4> four = [] {
        SRangeMulti<ULL, 4> r;
        for (unsigned i = 0; i < 4; ++i)
        {
            r.start[i] = i;
            r.end[i] = 10 + i;
        }
        return r;
    }();
    // Extending to the size it already has leaves no side to fill, so 99 must appear nowhere.
    EXPECT_EQ(four.extension<4>(0, 99), four);

    // The first argument is the side where the old sides begin, the second the value for the new
    // ones: sides 1 and 2 take 1..3 and 2..4, sides 0 and 3 become 7..7.
    const auto from_two = R2(1, 2, 3, 4).extension<4>(1, 7);
    const ULL starts[4] = {7, 1, 2, 7}, ends[4] = {7, 3, 4, 7};
    for (unsigned i = 0; i < 4; ++i)
    {
        EXPECT_EQ(from_two.start[i], starts[i]) << i;
        EXPECT_EQ(from_two.end[i], ends[i]) << i;
    }
    EXPECT_EQ(R1(5, 6).extension<2>(0, 0), R2(5, 0, 6, 0));
}

// Every operation over every range of coordinates 0 to 6, against the Python model.
TEST(SRangeMulti, MatchesTheModel)
{
    // Starts as a failure, so a run that never sets it cannot pass for success.
    int status = -1;
    const std::string table = vindle_test::run_command(
        "python3 " + vindle_test::shell_quoted(vindle_test::data_path("SRangeMulti/range_model.py")),
        &status);
    ASSERT_EQ(status, 0);
    std::istringstream lines(table);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    ASSERT_EQ(line, "N1");

    int one_sided = 0;
    // Ends at the N2 header or at the end of the output; the check of line after the loop tells a
    // complete first section from one cut short.
    while (std::getline(lines, line) && line != "N2")
    {
        std::istringstream in(line);
        // In order: a, b, then the expected raw, plain and clipped intersections as start and end
        // pairs, then the answers of contains and containsp, where 0 is false.
        ULL v[12];
        for (ULL& x : v)
            in >> x;
        ASSERT_TRUE(in) << line;
        const R1 a(v[0], v[1]), b(v[2], v[3]);
        EXPECT_TRUE(Is(a.raw_intersection(b), v[4], v[5])) << line;
        EXPECT_TRUE(Is(a.intersection(b), v[6], v[7])) << line;
        EXPECT_TRUE(Is(clipped_intersection(a, b), v[8], v[9])) << line;
        EXPECT_EQ(a.contains(b), v[10] != 0) << line;
        EXPECT_EQ(a.containsp(b), v[11] != 0) << line;
        ++one_sided;
    }
    // Seven starts by seven ends make 49 ranges, inverted ones included, each paired with each.
    // The two-sided section has 28 per side, the number of pairs with start <= end.
    EXPECT_EQ(one_sided, 49 * 49);
    ASSERT_EQ(line, "N2");

    std::vector<R2> ranges;
    std::vector<std::string> digits;
    while (std::getline(lines, line))
    {
        std::istringstream in(line);
        ULL s0, s1, e0, e1;
        std::string d;
        in >> s0 >> s1 >> e0 >> e1 >> d;
        ranges.emplace_back(s0, s1, e0, e1);
        digits.push_back(d);
    }
    ASSERT_EQ(ranges.size(), 28u * 28u);
    int mismatches = 0;
    for (std::size_t i = 0; i < ranges.size(); ++i)
    {
        ASSERT_EQ(digits[i].size(), ranges.size());
        for (std::size_t j = 0; j < ranges.size(); ++j)
        {
            // Packs both answers into one digit: 1 is contains alone, as for an empty range
            // outside the bounds, 2 is containsp alone, 3 both.
            const int got = int(ranges[i].contains(ranges[j])) + 2 * int(ranges[i].containsp(ranges[j]));
            // The counter moves only on a mismatch, thanks to the order of the two conditions; the
            // first ten are printed and all are counted, as 784 * 784 pairs could flood the log.
            if (got != digits[i][j] - '0' && ++mismatches <= 10)
                ADD_FAILURE() << "a = " << i << ", b = " << j << ": " << got << " instead of "
                              << digits[i][j];
        }
    }
    EXPECT_EQ(mismatches, 0);
}
