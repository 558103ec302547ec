// Association lists over a change list (the stretches between changes) and over
// a position store: element counts, matching ranges widened to whole changes,
// mapping in both directions, outside positions, get_associations clipping.
#include "Zub/zublib/sequence/AssociationListOverChangeList.h"

#include "Zub/zublib/sequence/AssociationListConstOverPositionArray.h"
#include "Zub/zublib/sequence/PositionArrayStore.h"
#include "Zub/zublib/sequence/TChangeList.h"
#include "tests/support/ZubTestText.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <utility>
#include <vector>

namespace
{

using namespace Zub::Differentiation::Seq;
using Zub::SPoint2;
using Zub::SRange1;
using Zub::SRange2;
using R2 = SRange2<unsigned long long>;
using Context = AssociationListOverChangeList::Context;
using vindle_test::thrown_by;

// Two folds of a 100-unit text: [10, 20) -> [10, 13) and [40, 50) -> [33, 33).
struct Folds
{
    TChangeList list;
    AssociationListOverChangeList view;
    Folds()
    {
        list.append(SChange(10, 10, 20, 13));
        list.append(SChange(40, 33, 50, 33));
        view.set_change_list(&list);
        view.set_end_point(SPoint2<unsigned long long>(100, 83));
    }
};

TEST(AssociationListOverChangeList, NChangesGiveNPlusOneStretches)
{
    Folds f;
    ASSERT_EQ(f.view.nb_elem(), 3u);
    EXPECT_EQ(f.view[0], R2(0, 0, 10, 10));
    EXPECT_EQ(f.view[1], R2(20, 13, 40, 33));
    EXPECT_EQ(f.view[2], R2(50, 33, 100, 83));
    EXPECT_EQ(f.view.get_applicability_range(), R2(0, 0, 100, 83));
    AssociationListOverChangeList empty(nullptr, SPoint2<unsigned long long>(0, 0),
                                        SPoint2<unsigned long long>(7, 7));
    ASSERT_EQ(empty.nb_elem(), 1u);
    EXPECT_EQ(empty[0], R2(0, 0, 7, 7));
}

TEST(AssociationListOverChangeList, MappedPositionsInBothDirections)
{
    Folds f;
    struct Case
    {
        bool direction;
        unsigned long long position;
        R2 expected; // source side first
    };
    const Case cases[] = {
        {true, 5, R2(5, 5, 5, 5)},      // unchanged: same offset
        {true, 10, R2(10, 10, 10, 10)}, // a boundary: the run of equal points
        {true, 15, R2(10, 10, 20, 13)}, // inside a fold: the whole fold
        {true, 20, R2(20, 13, 20, 13)}, // a fold's end: plain position
        {true, 45, R2(40, 33, 50, 33)},  {true, 100, R2(100, 83, 100, 83)},
        {false, 11, R2(10, 10, 13, 20)}, // inside a placeholder
        {false, 33, R2(33, 40, 33, 50)}, // empty placeholder: the whole run of equal points
        {false, 40, R2(40, 57, 40, 57)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.view.get_mapped_position(c.direction, c.position, Context()), c.expected)
            << c.direction << " " << c.position;
    for (unsigned long long outside : {101ull, ~0ull})
    {
        auto t = thrown_by([&] { f.view.get_mapped_position(true, outside, Context()); });
        EXPECT_EQ(t.code, 1003);
        EXPECT_EQ(t.message, "search points outside of the association's list range");
    }
}

// A mapping context only guesses where to look: through one context, lookups in any
// order (forward, backward, random, both sides alternately, the list edited between
// them) answer exactly as lookups without one, boundaries and empty sides included.
TEST(AssociationListOverChangeList, LookupsThroughAContextAnswerAsWithout)
{
    Folds f;
    auto fill = [&f] {
        f.list.clear();
        for (const SChange& c : {SChange(10, 10, 20, 13), SChange(40, 33, 50, 33),
                                 SChange(60, 43, 60, 50),  // empty on side 0
                                 SChange(61, 50, 70, 50),  // empty on side 1
                                 SChange(70, 50, 70, 52)}) // empty on side 0, at the last end
            f.list.append(c);
    };
    f.view.set_end_point(SPoint2<unsigned long long>(100, 82));
    using Walk = std::vector<std::pair<bool, unsigned long long>>;
    Walk forward;
    for (bool direction : {true, false})
        for (unsigned long long p = 0; p <= (direction ? 100u : 82u); ++p)
            forward.emplace_back(direction, p);
    Walk backward(forward.rbegin(), forward.rend());
    std::mt19937 rng(5);
    Walk shuffled = forward;
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    Walk alternate;
    for (unsigned long long p = 0; p <= 82; ++p)
        alternate.insert(alternate.end(), {{true, p}, {false, p}});
    for (const Walk* walk : {&forward, &backward, &shuffled, &alternate})
    {
        fill();
        const Context context = f.view.get_new_mapping_context();
        ASSERT_TRUE(context);
        for (const auto& [direction, p] : *walk)
            ASSERT_EQ(f.view.get_mapped_position(direction, p, context),
                      f.view.get_mapped_position(direction, p, Context()))
                << direction << " " << p;
        // the list changes under the context: its hint is checked, not trusted
        f.list.replace_range(0, 1, nullptr);
        for (const auto& [direction, p] : *walk)
        {
            ASSERT_EQ(f.view.get_mapped_position(direction, p, context),
                      f.view.get_mapped_position(direction, p, Context()))
                << direction << " " << p;
        }
        const auto copy = context->asi_clone();
        EXPECT_EQ(f.view.get_mapped_position(true, 45, copy), R2(40, 33, 50, 33));
    }
}

TEST(AssociationListOverChangeList, MatchingRangeWidensToWholeChanges)
{
    Folds f;
    SRange1<unsigned long> points;
    R2 m = f.view.find_matching_range(SRange1<unsigned long long>(15, 45), 0, &points, 0, 1,
                                      Context());
    EXPECT_EQ(m, R2(10, 10, 50, 33));
    EXPECT_EQ(points, (SRange1<unsigned long>(1, 4)));
    // Within an unchanged stretch nothing widens.
    m = f.view.find_matching_range(SRange1<unsigned long long>(22, 30), 0, nullptr, 0, 1,
                                   Context());
    EXPECT_EQ(m, R2(22, 15, 30, 23));
}

TEST(AssociationListOverChangeList, AssociationsOfARangeAreClippedToIt)
{
    Folds f;
    R2 covered;
    auto list =
        f.view.get_associations(true, SRange1<unsigned long long>(5, 45), covered, Context());
    EXPECT_EQ(covered, R2(5, 5, 50, 33));
    ASSERT_EQ(list->nb_elem(), 2u);
    EXPECT_EQ((*list)[0], R2(5, 5, 10, 10));
    EXPECT_EQ((*list)[1], R2(20, 13, 40, 33));
    EXPECT_EQ(f.view.get_ref_count(0), 1); // the subset keeps the view referenced
    list = nullptr;
    EXPECT_EQ(f.view.get_ref_count(0), 0);
    // A range inside one change yields no association; the inner range is inverted.
    R2 outer, inner;
    auto none = f.view.get_associations_oi(true, SRange1<unsigned long long>(12, 18), outer, inner,
                                           Context());
    EXPECT_EQ(none->nb_elem(), 0u);
    EXPECT_EQ(inner.start, outer.end);
}

TEST(AssociationListConstOverPositionArray, MapsPositionsToEntryNumbersAndBack)
{
    Zub::PositionArray::Store<unsigned long long> ends;
    for (unsigned long long e : {2ull, 5ull, 6ull})
        ASSERT_TRUE(ends.insert(ends.nb_elem(), e));
    Zub::AssociationListConstOverPositionArray<> view(&ends);
    ASSERT_EQ(view.nb_elem(), 3u);
    EXPECT_EQ(view[1], R2(5, 1, 5, 1));
    EXPECT_EQ(view.get_applicability_range(), R2(2, 0, 6, 2));
    EXPECT_EQ(view.get_mapped_position(true, 3, Context()), R2(2, 0, 5, 1));
    EXPECT_EQ(view.get_mapped_position(true, 5, Context()), R2(5, 1, 5, 1));
    EXPECT_EQ(view.get_mapped_position(false, 2, Context()), R2(2, 6, 2, 6));
    EXPECT_EQ(thrown_by([&] { view.get_mapped_position(true, 7, Context()); }).code, 1003);
    // Reads are live: a shifted store maps shifted.
    ends.shift(1, 10);
    EXPECT_EQ(view.get_mapped_position(false, 1, Context()), R2(1, 15, 1, 15));
}

} // namespace
