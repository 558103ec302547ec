// ZubNumericSet: interval merging, cutting and queries on fixed cases, the limits
// of int and unsigned, and seeded scripts checked against a Python set model.
#include "Zub/zublib/core/ZubNumericSet.h"

#include "Zub/zublib/core/FixedStorage.h"
#include "tests/Zub/zublib/core/CZUBBTreeCheck.h"
#include "tests/support/TestData.h"
#include "tests/support/TestProcess.h"

#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

using IntervalsU = std::vector<std::pair<unsigned, unsigned>>;
using IntervalsI = std::vector<std::pair<int, int>>;

// Flattens the set into {first, last} pairs with both ends inclusive, so a test can compare the
// whole content at once; a set holding 5, 6 and 7 gives {{5, 7}}.
template <class K>
std::vector<std::pair<K, K>> Intervals(const ZubNumericSet<K>& set)
{
    std::vector<std::pair<K, K>> out;
    for (auto it = set.Begin(); !(it == set.End()); ++it)
        out.emplace_back(it.First(), it.Last());
    return out;
}

// Both trees are sound B-trees of equal size, and their pairs form ascending
// intervals separated by at least one missing value.
template <class K>
::testing::AssertionResult SetIsSound(const ZubNumericSet<K>& set)
{
    // HasFailure stays true for the rest of a test once anything has failed, so its state is taken
    // first. Only a change from false to true can be put down to the two CheckTree calls.
    const bool failed_before = ::testing::Test::HasFailure();
    std::vector<K> starts = btree_check::CheckTree(set.Starts());
    std::vector<K> ends = btree_check::CheckTree(set.Ends());
    if (!failed_before && ::testing::Test::HasFailure())
        return ::testing::AssertionFailure() << "a tree breaks its invariants";
    // The i-th start belongs to the i-th end, so the counts must agree before the loop below may
    // index both vectors with i.
    if (starts.size() != ends.size())
        return ::testing::AssertionFailure()
               << starts.size() << " starts, " << ends.size() << " ends";
    // A one-value interval has equal ends and passes. After [1, 3] the next start must be at least
    // 5: 5 - 3 is 2, while a start of 4 gives 1 and means the two intervals should have been
    // merged.
    for (size_t i = 0; i < starts.size(); ++i)
    {
        if (ends[i] < starts[i])
            return ::testing::AssertionFailure() << "interval " << i << " is reversed";
        // Compare in 64 bits so the check itself cannot wrap.
        if (i > 0 && static_cast<int64_t>(starts[i]) - static_cast<int64_t>(ends[i - 1]) < 2)
            return ::testing::AssertionFailure()
                   << "intervals " << i - 1 << " and " << i << " touch or overlap";
    }
    if (set.IsEmpty() != starts.empty())
        return ::testing::AssertionFailure() << "IsEmpty disagrees with the trees";
    return ::testing::AssertionSuccess();
}

// Builds the set through add, so touching input merges: {{1, 3}, {4, 6}} yields the single
// interval [1, 6].
template <class K>
ZubNumericSet<K> Make(const std::vector<std::pair<K, K>>& intervals)
{
    ZubNumericSet<K> set;
    for (const auto& [first, last] : intervals)
        set.add(first, last);
    return set;
}

// A {start, length} range as SZubRange<K, K> gives it.
struct Range
{
    unsigned start;
    // Counts values, so the last one is start + length - 1: {10, 3} covers 10 to 12, and length 0
    // covers nothing.
    unsigned length;
};

TEST(ZubNumericSetTest, EditsOnUnsignedSets)
{
    enum Op
    {
        Add,
        Subtract
    };
    struct Case
    {
        IntervalsU before;
        Op op;
        unsigned first, last;
        IntervalsU after;
    };
    // The largest 32-bit unsigned value. Rows that use it, or 0, catch neighbour arithmetic that
    // wraps: adding 1 to G gives 0, and taking 1 from 0 gives G.
    const unsigned G = 4294967295u;
    // Adding [4, 6] to [1, 3] merges because 4 directly follows 3, whereas [8, 9] stays apart from
    // [1, 6] because 7 is missing. Subtracting 3 to 9 from [0, 4] and [8, 10] trims the first to
    // [0, 2] and the second to [10, 10].
    const Case cases[] = {
        {{{1, 3}}, Add, 4, 6, {{1, 6}}},
        {{{1, 6}}, Add, 8, 9, {{1, 6}, {8, 9}}},
        {{{1, 3}, {8, 9}}, Add, 5, 6, {{1, 3}, {5, 6}, {8, 9}}},
        {{{1, 3}, {8, 9}}, Add, 4, 7, {{1, 9}}},
        {{{1, 3}, {5, 6}, {8, 9}}, Add, 0, 20, {{0, 20}}},
        {{{0, 10}}, Subtract, 3, 4, {{0, 2}, {5, 10}}},
        {{{0, 4}, {8, 10}}, Subtract, 3, 9, {{0, 2}, {10, 10}}},
        {{{0, 10}}, Subtract, 0, 5, {{6, 10}}},
        {{{0, 10}}, Subtract, 0, 10, {}},
        {{{3, 3}}, Subtract, 3, 3, {}},
        {{{0, 2}}, Subtract, 3, 5, {{0, 2}}},
        {{{0, G}}, Subtract, G, G, {{0, G - 1}}},
        {{{0, G}}, Subtract, 0, 0, {{1, G}}},
        {{{0, G - 1}}, Add, G, G, {{0, G}}},
        {{{1, G}}, Add, 0, 0, {{0, G}}},
        {{{5, 7}}, Add, G - 1, G, {{5, 7}, {G - 1, G}}},
    };
    for (const Case& c : cases)
    {
        ZubNumericSet<unsigned> set = Make(c.before);
        if (c.op == Add)
            set.add(c.first, c.last);
        else
            set.subtract(c.first, c.last);
        EXPECT_EQ(Intervals(set), c.after)
            << (c.op == Add ? "add(" : "subtract(") << c.first << ", " << c.last << ")";
        // The interval list can be right while a tree's inner structure is not, so the structure
        // is checked for each row too.
        EXPECT_TRUE(SetIsSound(set));
    }
}

TEST(ZubNumericSetTest, IntLimitsStayInRange)
{
    const int S = std::numeric_limits<int>::min();
    const int G = std::numeric_limits<int>::max();
    // The full range holds 2^32 values, a count that fits neither int nor unsigned, so the set has
    // to work from the ends alone.
    ZubNumericSet<int> set(S, G);
    EXPECT_TRUE(set.Contain(S));
    EXPECT_TRUE(set.Contain(G));
    set.subtract(0, 0);
    EXPECT_EQ(Intervals(set), (IntervalsI{{S, -1}, {1, G}}));
    EXPECT_FALSE(set.Contain(0));
    EXPECT_TRUE(set.Contain(-1));
    EXPECT_TRUE(SetIsSound(set));
    // Zero touches both neighbours, -1 and 1, so one add must join the two intervals again.
    set.add(0, 0);
    EXPECT_EQ(Intervals(set), (IntervalsI{{S, G}}));

    // Negative values order below positive ones; JointDistance must not turn
    // them into huge unsigned numbers.
    ZubNumericSet<int> neg(-10, -5);
    // -4 follows -5 and extends the first interval to [-10, -4]; -3 remains missing, which keeps
    // [-2, 3] separate.
    neg.add(-4, -4);
    neg.add(-2, 3);
    EXPECT_EQ(Intervals(neg), (IntervalsI{{-10, -4}, {-2, 3}}));
    // -3 is absent but touches both intervals, so it reaches down to -10 and up to 3.
    EXPECT_EQ(neg.extendMin(-3), -10);
    EXPECT_EQ(neg.extendMax(-3), 3);
    // Nothing lies below -11, so its minimum is itself, while upwards it touches -10 and runs on
    // to -4.
    EXPECT_EQ(neg.extendMin(-11), -11);
    EXPECT_EQ(neg.extendMax(-11), -4);
    EXPECT_EQ(neg.extendMin(-1), -2);
    // 4 touches the 3 that ends [-2, 3] and so reaches -2; 5 leaves 4 missing and stays alone.
    EXPECT_EQ(neg.extendMin(4), -2);
    EXPECT_EQ(neg.extendMin(5), 5);
    // The cut starts far below the set's first value; only -10 to -7 is really there to remove.
    neg.subtract(S, -7);
    EXPECT_EQ(Intervals(neg), (IntervalsI{{-6, -4}, {-2, 3}}));
    neg.subtract(0, G);
    EXPECT_EQ(Intervals(neg), (IntervalsI{{-6, -4}, {-2, -1}}));
    EXPECT_TRUE(SetIsSound(neg));

    // S has no lower neighbour and G no upper one. With only S in the set, a wrapping G + 1 would
    // make G look adjacent to S.
    ZubNumericSet<int> edges(S, S);
    EXPECT_EQ(edges.extendMin(S), S);
    EXPECT_EQ(edges.extendMax(S), S);
    EXPECT_EQ(edges.extendMax(G), G);
    edges.add(G, G);
    EXPECT_EQ(edges.extendMin(G), G);
    EXPECT_EQ(Intervals(edges), (IntervalsI{{S, S}, {G, G}}));
}

TEST(ZubNumericSetTest, Queries)
{
    ZubNumericSet<unsigned> set = Make<unsigned>({{1, 3}, {7, 9}});
    struct Case
    {
        unsigned x;
        bool contained;
        // The ends of the interval that would surround x if x were added. For a contained x these
        // are the ends of its own interval; 4 touches [1, 3] and gives 1 and 4.
        unsigned min, max;
    };
    const Case cases[] = {
        {0, false, 0, 3}, {1, true, 1, 3},    {2, true, 1, 3},     {3, true, 1, 3},
        {4, false, 1, 4}, {5, false, 5, 5},   {6, false, 6, 9},    {7, true, 7, 9},
        {9, true, 7, 9},  {10, false, 7, 10}, {11, false, 11, 11},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(set.Contain(c.x), c.contained) << c.x;
        EXPECT_EQ(set.extendMin(c.x), c.min) << c.x;
        EXPECT_EQ(set.extendMax(c.x), c.max) << c.x;
    }
    EXPECT_FALSE(ZubNumericSet<unsigned>().Contain(0));
}

TEST(ZubNumericSetTest, AddNoColide)
{
    struct Case
    {
        unsigned first, last;
        // The range goes in only if none of its values is present. One collision refuses it as a
        // whole: [3, 5] fails on 3, and 4 and 5 are not added either.
        bool added;
        IntervalsU after;
    };
    // Each case starts from [1, 3], [10, 12].
    const Case cases[] = {
        {4, 6, true, {{1, 6}, {10, 12}}},         {3, 5, false, {{1, 3}, {10, 12}}},
        {0, 0, true, {{0, 3}, {10, 12}}},         {0, 1, false, {{1, 3}, {10, 12}}},
        {5, 8, true, {{1, 3}, {5, 8}, {10, 12}}}, {4, 9, true, {{1, 12}}},
        {2, 2, false, {{1, 3}, {10, 12}}},        {0, 20, false, {{1, 3}, {10, 12}}},
        {11, 15, false, {{1, 3}, {10, 12}}},      {13, 13, true, {{1, 3}, {10, 13}}},
    };
    for (const Case& c : cases)
    {
        ZubNumericSet<unsigned> set = Make<unsigned>({{1, 3}, {10, 12}});
        EXPECT_EQ(set.AddNoColide(c.first, c.last), c.added) << c.first << ", " << c.last;
        EXPECT_EQ(Intervals(set), c.after) << c.first << ", " << c.last;
        EXPECT_TRUE(SetIsSound(set));
    }
    // The one-argument form handles a single value: 2 is already inside [1, 3], while 4 is free
    // and extends it.
    ZubNumericSet<unsigned> set(1, 3);
    EXPECT_FALSE(set.AddNoColide(2u));
    EXPECT_TRUE(set.AddNoColide(4u));
    EXPECT_EQ(Intervals(set), (IntervalsU{{1, 4}}));
}

TEST(ZubNumericSetTest, Constructors)
{
    // A zero length must not be turned into the reversed interval [10, 9].
    EXPECT_TRUE(ZubNumericSet<unsigned>(Range{10, 0}).IsEmpty());
    EXPECT_EQ(Intervals(ZubNumericSet<unsigned>(Range{10, 3})), (IntervalsU{{10, 12}}));
    // start + length wraps to 0 here, yet the range holds exactly one value, the largest.
    EXPECT_EQ(Intervals(ZubNumericSet<unsigned>(Range{4294967295u, 1})),
              (IntervalsU{{4294967295u, 4294967295u}}));
    struct IntRange
    {
        int start, length;
    };
    // The same edge for int, where start + length would be a signed overflow and thus undefined
    // behaviour.
    EXPECT_EQ(Intervals(ZubNumericSet<int>(IntRange{2147483647, 1})),
              (IntervalsI{{2147483647, 2147483647}}));
    EXPECT_EQ(Intervals(ZubNumericSet<int>(IntRange{-5, 3})), (IntervalsI{{-5, -3}}));
    // Two plain arguments are inclusive ends, so (5, 5) is one value, unlike Range{5, 5}, which
    // covers 5 to 9.
    EXPECT_EQ(Intervals(ZubNumericSet<unsigned>(5, 5)), (IntervalsU{{5, 5}}));
    EXPECT_TRUE(ZubNumericSet<int>().IsEmpty());
}

TEST(ZubNumericSetTest, SetOperatorsCopiesAndMoves)
{
    ZubNumericSet<unsigned> a = Make<unsigned>({{1, 3}, {10, 12}});
    ZubNumericSet<unsigned> b = Make<unsigned>({{4, 5}, {11, 20}});
    // 4 follows 3, giving [1, 5], and 11 to 20 overlaps 10 to 12, giving [10, 20].
    EXPECT_EQ(Intervals(a | b), (IntervalsU{{1, 5}, {10, 20}}));
    EXPECT_EQ(Intervals(a), (IntervalsU{{1, 3}, {10, 12}})) << "operator| changed its operand";

    ZubNumericSet<unsigned> c(a);
    c -= b;
    EXPECT_EQ(Intervals(c), (IntervalsU{{1, 3}, {10, 10}}));
    // The set is both operand and target here. In c -= c the intervals being read are the ones
    // being removed, so the operation has to cope with its source changing.
    c |= c;
    EXPECT_EQ(Intervals(c), (IntervalsU{{1, 3}, {10, 10}}));
    c -= c;
    EXPECT_TRUE(c.IsEmpty());
    EXPECT_TRUE(SetIsSound(c));

    // Copies are independent.
    ZubNumericSet<unsigned> d;
    d = a;
    d.add(30, 30);
    EXPECT_EQ(Intervals(a), (IntervalsU{{1, 3}, {10, 12}}));
    EXPECT_TRUE(d == (a | ZubNumericSet<unsigned>(30, 30)));
    EXPECT_FALSE(d == a);
    d = d;
    EXPECT_EQ(d.GetIntervalCount(), 3);

    // MoveTo replaces the target's content and leaves the source empty but usable.
    ZubNumericSet<unsigned> target(100, 200);
    d.MoveTo(target);
    EXPECT_EQ(Intervals(target), (IntervalsU{{1, 3}, {10, 12}, {30, 30}}));
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_FALSE(d.Contain(1));
    EXPECT_TRUE(d.Begin() == d.End());
    d.add(7, 8);
    EXPECT_EQ(Intervals(d), (IntervalsU{{7, 8}}));
    EXPECT_TRUE(SetIsSound(d));
    EXPECT_TRUE(SetIsSound(target));
    // Moving a set onto itself must keep its three intervals; clearing the target first would lose
    // them.
    target.MoveTo(target);
    EXPECT_EQ(target.GetIntervalCount(), 3);
    target.Empty();
    EXPECT_TRUE(target.IsEmpty());
}

// Sets of sets live in fixed storages, which default-construct, assign and
// destroy their elements.
TEST(ZubNumericSetTest, KeptInFixedStorage)
{
    FixedStorage<ZubNumericSet<unsigned>> sets;
    ASSERT_TRUE(sets.allocate(3));
    sets[0].add(1, 2);
    sets[2] = ZubNumericSet<unsigned>(5, 9);
    FixedStorage<ZubNumericSet<unsigned>> copy;
    ASSERT_TRUE(copy.copy(sets));
    // Changes the source after the copy was made; copy[2] must still show [5, 9], which proves
    // that the elements do not share their trees.
    sets[2].subtract(6, 6);
    EXPECT_EQ(Intervals(copy[0]), (IntervalsU{{1, 2}}));
    EXPECT_TRUE(copy[1].IsEmpty());
    EXPECT_EQ(Intervals(copy[2]), (IntervalsU{{5, 9}}));
    EXPECT_EQ(Intervals(sets[2]), (IntervalsU{{5, 5}, {7, 9}}));
}

// Runs the Python model and returns its script, or "" when it cannot run.
std::string RunModel(uint32_t seed, const char* kind, long long base, int width, int operations)
{
    std::ostringstream command;
    command << "python3 \"" << vindle_test::data_path("ZubNumericSet/numeric_set_model.py") << "\" "
            << seed << ' ' << kind << ' ' << base << ' ' << width << ' ' << operations << " 2>&1";
    // Starts as a failure, so a status that is never written is not taken for success.
    int status = -1;
    std::string out = vindle_test::run_command(command.str(), &status);
    return status == 0 ? out : std::string();
}

// Replays a model script on a set, checking results, intervals and invariants
// after every operation.
template <class K>
void Replay(const std::string& script)
{
    // Each line holds the operation, its argument count and arguments, the result, the interval
    // count and the intervals. For example "add 2 1 3 - 1 1 3" adds 1 to 3, has no result and
    // expects the one interval [1, 3].
    std::istringstream lines(script);
    std::string line;
    int step = 0;
    ZubNumericSet<K> set;
    while (std::getline(lines, line))
    {
        ++step;
        std::istringstream in(line);
        std::string op, result;
        int nargs;
        in >> op >> nargs;
        // Read as long long, which holds the ranges of both int and unsigned, and narrowed to K
        // only on use.
        std::vector<long long> args(nargs);
        for (long long& a : args)
            in >> a;
        in >> result;
        int nintervals;
        in >> nintervals;
        std::vector<std::pair<K, K>> expected(nintervals);
        for (auto& [first, last] : expected)
        {
            long long f, l;
            in >> f >> l;
            first = static_cast<K>(f);
            last = static_cast<K>(l);
        }
        ASSERT_TRUE(in) << "unreadable line " << step << ": " << line;
        auto arg = [&](int i) { return static_cast<K>(args[i]); };
        // Builds the right-hand set of "or" and "diff". The argument at index 0 is skipped and the
        // rest are pairs of ends, so five arguments give two intervals.
        auto other = [&]()
        {
            ZubNumericSet<K> o;
            for (int i = 1; i < nargs; i += 2)
                o.add(arg(i), arg(i + 1));
            return o;
        };
        // Stays "-" for operations that return nothing, matching the script's placeholder.
        std::string got = "-";
        if (op == "add")
            set.add(arg(0), arg(1));
        else if (op == "sub")
            set.subtract(arg(0), arg(1));
        else if (op == "anc")
            got = std::to_string(int(set.AddNoColide(arg(0), arg(1))));
        else if (op == "anx")
            got = std::to_string(int(set.AddNoColide(arg(0))));
        else if (op == "con")
            got = std::to_string(int(set.Contain(arg(0))));
        else if (op == "emin")
            got = std::to_string(set.extendMin(arg(0)));
        else if (op == "emax")
            got = std::to_string(set.extendMax(arg(0)));
        else if (op == "or")
            set |= other();
        else if (op == "diff")
            set -= other();
        else if (op == "diffself")
            set -= set;
        else if (op == "copy")
        {
            // Sends the content through a copy, a self-union, a move and an assignment, so the set
            // must come back unchanged.
            ZubNumericSet<K> copy(set);
            copy |= copy;
            ASSERT_TRUE(copy == set);
            ZubNumericSet<K> moved;
            copy.MoveTo(moved);
            ASSERT_TRUE(copy.IsEmpty());
            set = moved;
        }
        else
            FAIL() << "unknown operation " << op;
        ASSERT_EQ(got, result) << "step " << step << ": " << line;
        ASSERT_EQ(Intervals(set), expected) << "step " << step << ": " << line;
        ASSERT_TRUE(SetIsSound(set)) << "step " << step << ": " << line;
    }
    // A script without lines would otherwise pass with nothing checked.
    ASSERT_GT(step, 0);
}

TEST(ZubNumericSetTest, MatchesPythonSetModel)
{
    struct Run
    {
        uint32_t seed;
        bool is_int;
        long long base;
    };
    // Kept in long long so that bases such as uint_max - width + 1 and the negative ones are
    // computed without wrapping.
    const long long int_min = std::numeric_limits<int>::min();
    const long long int_max = std::numeric_limits<int>::max();
    const long long uint_max = std::numeric_limits<unsigned>::max();
    const int width = 64;
    // With width 64 the bases put the values at the bottom, in the middle and at the top of each
    // type; uint_max - 63, for instance, lets the 64th value be uint_max.
    const Run runs[] = {
        {11, false, 0},         {12, false, uint_max - width + 1},
        {13, false, 1000},      {14, true, int_min},
        {15, true, -width / 2}, {16, true, int_max - width + 1},
    };
    for (const Run& run : runs)
    {
        SCOPED_TRACE(::testing::Message() << "seed " << run.seed << " base " << run.base);
        std::string script =
            RunModel(run.seed, run.is_int ? "int" : "unsigned", run.base, width, 1500);
        if (script.empty())
            GTEST_SKIP() << "python3 could not run the set model";
        if (run.is_int)
            Replay<int>(script);
        else
            Replay<unsigned>(script);
        // A fatal assertion only leaves Replay, so the test itself has to stop before the next
        // run.
        if (HasFatalFailure())
            return;
    }
}

} // namespace
