// Style partitioning over 64-bit positions, with boolean styles and with styles
// kept per boundary: splitting, merging into the previous run, empty ranges,
// run counts, splicing another partitioning, empty runs left by text edits, and
// random restyles, splices and edits against a per-position model.
#include "Zub/zublib/sequence/StylePartitioning.h"

#include "Zub/zublib/sequence/StylePartioningStorage.h"

#include "Zub/zublib/sequence/PositionArraySplicedText.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{

using Partition = Zub::StylePartitioning<>;
using Range = Zub::SRange1<unsigned long long>;

template <class P>
std::vector<unsigned long long> boundaries_of(const P& p)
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

// A one-byte style whose two low bits alone decide equality, as the merge
// controller's resolution levels compare.
struct SByteStyle
{
    uint8_t value = 0;
    bool operator==(const SByteStyle& other) const { return (value & 3) == (other.value & 3); }
};
using BytePartition = Zub::StylePartitioning<Zub::StylePartioningStorage<SByteStyle>>;

std::vector<bool> run_styles(const Partition& p)
{
    std::vector<bool> out;
    for (unsigned long r = 0; r < p.nb_elem(); ++r)
        out.push_back(p.get_style(r));
    return out;
}

TEST(StylePartitioning, StylesEqualUnderTheirOwnEqualityMergeWithTheirNeighbours)
{
    BytePartition p;
    ASSERT_TRUE(p.reset(0, 100, SByteStyle{1}));
    ASSERT_TRUE(p.set_styles_for(Range(10, 20), SByteStyle{2}));
    ASSERT_TRUE(p.set_styles_for(Range(20, 30), SByteStyle{3}));
    EXPECT_EQ(boundaries_of(p), (std::vector<unsigned long long>{0, 10, 20, 30, 100}));
    EXPECT_EQ(p.get_styles().nb_elem(), 5u);
    // 6 differs from 2 only in bit 2: the run merges with [10, 20).
    unsigned long index = 0;
    ASSERT_TRUE(p.set_styles_for(Range(20, 30), SByteStyle{6}, ~0ul, &index));
    EXPECT_EQ(boundaries_of(p), (std::vector<unsigned long long>{0, 10, 30, 100}));
    EXPECT_EQ(index, 1u);
    // 5 is 1 under the equality: [0, 100) becomes one run again.
    ASSERT_TRUE(p.set_styles_for(Range(10, 30), SByteStyle{5}, ~0ul, &index));
    EXPECT_EQ(boundaries_of(p), (std::vector<unsigned long long>{0, 100}));
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(p.get_style(0).value, 1);
}

TEST(StylePartitioning, BooleanCountIsTheNumberOfRuns)
{
    Partition p;
    ASSERT_TRUE(p.reset(0, 100, false));
    EXPECT_EQ(p.get_styles().nb_elem(), 1u);
    ASSERT_TRUE(p.set_styles_for(Range(10, 20), true));
    EXPECT_EQ(p.get_styles().nb_elem(), 3u);
    ASSERT_TRUE(p.set_styles_for(Range(0, 100), false));
    EXPECT_EQ(p.get_styles().nb_elem(), 1u);
    EXPECT_FALSE(p.get_style(0));

    // Boundaries leaving the front: an odd number flips the first style.
    for (unsigned long removed : {1ul, 2ul, 3ul})
    {
        Zub::StylePartitioningBooleanStorage styles;
        styles.reset(6, true);
        ASSERT_TRUE(styles.replace(0, removed, nullptr, 0));
        EXPECT_EQ(styles.first(), removed % 2 == 0) << removed;
        EXPECT_EQ(styles.nb_elem(), 5u - removed) << removed;
    }
}

TEST(StylePartitioning, SpliceCopiesTheOtherPartitioningsStylesOverTheRange)
{
    Partition q;
    ASSERT_TRUE(q.reset(0, 100, true));
    ASSERT_TRUE(q.set_styles_for(Range(50, 100), false));
    struct Case
    {
        bool style;
        Range range;
        std::vector<unsigned long long> bounds;
        std::vector<bool> styles;
    };
    const std::vector<Case> cases = {
        {false, Range(40, 60), {0, 40, 50, 100}, {false, true, false}},
        {true, Range(40, 60), {0, 50, 60, 100}, {true, false, true}},
        {false, Range(40, 45), {0, 40, 45, 100}, {false, true, false}}, // inside one run of q
        {false, Range(0, 100), {0, 50, 100}, {true, false}},
        {false, Range(60, 60), {0, 100}, {false}},
        {false, Range(70, 60), {0, 100}, {false}},
    };
    for (const Case& c : cases)
    {
        Partition p;
        ASSERT_TRUE(p.reset(0, 100, c.style));
        ASSERT_TRUE(p.splice(q, c.range));
        EXPECT_EQ(boundaries_of(p), c.bounds) << c.range.start << "-" << c.range.end;
        EXPECT_EQ(run_styles(p), c.styles) << c.range.start << "-" << c.range.end;
        EXPECT_EQ(p.get_styles().nb_elem(), p.nb_elem());
    }
}

TEST(StylePartitioning, AnEditRemovingAWholeRunLeavesAnEmptyRunThatRestylesHandle)
{
    Partition p;
    ASSERT_TRUE(p.reset(0, 100, false));
    ASSERT_TRUE(p.set_styles_for(Range(10, 20), true));
    // [5, 25) removed: 10 and 20 collapse onto 5.
    Zub::PositionArray::spliced_text(p.get_store(), 0, false, Range(5, 25), 0ull, ~0ul);
    EXPECT_EQ(boundaries_of(p), (std::vector<unsigned long long>{0, 5, 5, 80}));
    EXPECT_EQ(styles_of(p), std::vector<bool>(80, false));

    Partition restyled;
    ASSERT_TRUE(restyled.reset(0, 80, false));
    ASSERT_TRUE(restyled.splice(p, Range(0, 80)));
    EXPECT_EQ(boundaries_of(restyled), (std::vector<unsigned long long>{0, 80}));

    unsigned long index = 0;
    ASSERT_TRUE(p.set_styles_for(Range(5, 8), true, ~0ul, &index));
    EXPECT_EQ(boundaries_of(p), (std::vector<unsigned long long>{0, 5, 8, 80}));
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(run_styles(p), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(p.get_styles().nb_elem(), 3u);
    ASSERT_TRUE(p.set_styles_for(Range(0, 80), false));
    EXPECT_EQ(boundaries_of(p), (std::vector<unsigned long long>{0, 80}));
}

// Random restyles, splices from another partitioning and text edits (a
// removal, then an insertion that keeps the length) against per-position
// styles. Runs on both sides of a boundary differ unless one of them is empty.
template <class P, class MakeStyle, class Key>
void check_random_operations(MakeStyle make_style, Key key, unsigned seed)
{
    std::mt19937 rng(seed);
    const unsigned long long length = 48;
    P p, q;
    ASSERT_TRUE(p.reset(0, length, make_style(0)));
    ASSERT_TRUE(q.reset(0, length, make_style(1)));
    std::vector<int> model(length, key(make_style(0)));
    std::vector<int> q_model(length, key(make_style(1)));
    auto per_position = [&](const P& x) {
        std::vector<int> out;
        for (unsigned long r = 0; r < x.nb_elem(); ++r)
            for (unsigned long long i = x[r]; i < x[r + 1]; ++i)
                out.push_back(key(x.get_style(r)));
        return out;
    };
    for (int step = 0; step < 3000; ++step)
    {
        const unsigned long long s = rng() % (length + 1), e = rng() % (length + 1);
        const unsigned op = rng() % 8;
        if (op < 4)
        {
            const auto style = make_style(rng());
            ASSERT_TRUE(p.set_styles_for(Range(s, e), style, rng() % 3 == 0 ? 0ul : ~0ul));
            for (unsigned long long i = s; i < e; ++i)
                model[i] = key(style);
        }
        else if (op < 6)
        {
            const auto style = make_style(rng());
            ASSERT_TRUE(q.set_styles_for(Range(s, e), style));
            for (unsigned long long i = s; i < e; ++i)
                q_model[i] = key(style);
            const unsigned long long a = rng() % (length + 1), b = rng() % (length + 1);
            ASSERT_TRUE(p.splice(q, Range(a, b)));
            for (unsigned long long i = a; i < b; ++i)
                model[i] = q_model[i];
        }
        else if (s < e)
        {
            // Remove [s, e), then insert as much at a random point: the
            // boundaries from `move` on follow the inserted text, which
            // belongs to the run before them (an empty run at the point
            // included).
            Zub::PositionArray::spliced_text(p.get_store(), 0, false, Range(s, e), 0ull, ~0ul);
            model.erase(model.begin() + long(s), model.begin() + long(e));
            const unsigned long long at = rng() % (model.size() + 1);
            const unsigned long move = std::min<unsigned long>(p.locate(at), p.nb_boundaries() - 1);
            const int inherited = key(p.get_style(move - 1));
            Zub::PositionArray::spliced_text(p.get_store(), 0, false, Range(at, at), e - s, move);
            model.insert(model.begin() + long(at), size_t(e - s), inherited);
        }
        ASSERT_EQ(per_position(p), model) << "step " << step;
        ASSERT_EQ(p[0], 0u);
        ASSERT_EQ(p[p.nb_elem()], length);
        for (unsigned long r = 0; r + 1 < p.nb_elem(); ++r)
        {
            const bool empty = p[r] == p[r + 1] || p[r + 1] == p[r + 2];
            ASSERT_TRUE(empty || key(p.get_style(r)) != key(p.get_style(r + 1))) << "step " << step;
        }
    }
}

TEST(StylePartitioning, RandomRestylesSplicesAndEditsMatchAPerPositionModel)
{
    check_random_operations<Partition>([](unsigned r) { return bool(r & 1); },
                                       [](bool b) { return int(b); }, 7);
    check_random_operations<BytePartition>([](unsigned r) { return SByteStyle{uint8_t(r)}; },
                                           [](SByteStyle b) { return int(b.value & 3); }, 8);
}

TEST(StylePartitioning, ThePendingBoundaryFollowsRemovalsAndInsertions)
{
    Partition p;
    ASSERT_TRUE(p.reset(0, 100, false));
    ASSERT_TRUE(p.set_styles_for(Range(10, 20), true));
    ASSERT_TRUE(p.set_styles_for(Range(30, 40), true));
    p.get_store().shift(3, 0ull);
    ASSERT_EQ(p.get_store().pending_boundary(), 3u);
    // 20 and 30 leave, 15 and 35 come in at index 2: the pending boundary
    // lay in the removed stretch and ends past the new boundaries.
    ASSERT_TRUE(p.set_styles_for(Range(15, 35), false));
    EXPECT_EQ(boundaries_of(p), (std::vector<unsigned long long>{0, 10, 15, 35, 40, 100}));
    EXPECT_EQ(p.get_store().pending_boundary(), 4u);
    p.get_store().shift(4, 7ull);
    EXPECT_EQ(boundaries_of(p), (std::vector<unsigned long long>{0, 10, 15, 35, 47, 107}));
    // Past the removed stretch it moves down by the number removed.
    ASSERT_TRUE(p.set_styles_for(Range(10, 35), false));
    EXPECT_EQ(boundaries_of(p), (std::vector<unsigned long long>{0, 35, 47, 107}));
    EXPECT_EQ(p.get_store().pending_boundary(), 2u);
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
