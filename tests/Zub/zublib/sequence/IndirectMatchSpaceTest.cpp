// The indirect match space fed by hand: identity chains (levels, mapping, the closed and
// provisional changes around a match and the trailing record), the recordings of the
// edge cases as a table, items lower spaces removed coming out as ignored changes in the
// coordinates of the text as read (one level and two), and
// difflib's matching blocks fed forward giving exactly difflib's differences.
#include "Zub/zublib/sequence/IndirectMatchSpace.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/sequence/ChangeListConstOverArray.h"
#include "Zub/zublib/sequence/ResultSpace.h"
#include "Zub/zublib/sequence/ShiftedCoordinateSpace.h"
#include "tests/Zub/zublib/sequence/ResultSpaceTestSupport.h"
#include "tests/Zub/zublib/sequence/SeqInputTestSupport.h"
#include "tests/Zub/zublib/sequence/SequenceTestLists.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{

using namespace Zub::Differentiation::Seq;
using vindle_test::change;
using vindle_test::ListSpace;
using vindle_test::Task;
using ull = unsigned long long;
using Range = Zub::SRange2<ull>;

// Each call builds a new space, so the two default sides of a Comparison get separate objects.
// With no shift set, a position maps to itself.
ZubSmartPtr<ICoordinateSpace> identity()
{
    return ZubSmartPtr<ICoordinateSpace>(new ShiftedCoordinateSpace());
}

// A comparison of `zone`: a result space holding it as the one change to detail, its
// request, and a match space over the given chains.
struct Comparison
{
    // The order of the steps matters. The result space has to hold the zone before it can hand out
    // a request, and the match space needs its two chains before it can map that request into the
    // algorithm's coordinates.
    explicit Comparison(const Range& zone, ZubSmartPtr<ICoordinateSpace> side0 = identity(),
                        ZubSmartPtr<ICoordinateSpace> side1 = identity())
        : space(new ResultSpace()), match(new IndirectMatchSpace())
    {
        // The zone becomes the list's single change, so the one request taken below covers all of
        // it and the trailing indices the tests expect count from that starting point.
        vindle_test::ChangeList list(
            {change(zone.start[0], zone.start[1], zone.end[0], zone.end[1], true, 1, 7)});
        space->initialize(0, 1, list.view, zone);
        int32_t algorithm = 0;
        // A fatal assertion cannot be used in a constructor, so a refused request is reported here
        // and construction still goes on with whatever the request holds.
        EXPECT_TRUE(space->next_detailing_request(request, algorithm, &task));
        match->set_coordinate_spaces(side0, side1);
        // The two algorithm numbers differ so that a test can tell the recorded changes apart: 7
        // marks a part left open for the algorithm, 3 a part that is closed.
        match->set_changes_diff_algo(7).set_changes_sub_diff_algo(3);
        // A request carries its range twice: change is in the coordinates of the text as read,
        // stretch in those the algorithm works in. They differ once a lower space has removed
        // items, as with 23 items read and 20 left.
        request.stretch = match->map_to_algorithm_space(request.change);
    }

    // The match is given in algorithm coordinates. Forward alone leaves the part after it pending,
    // backward alone the part before it, and both together close everything. Either output record
    // may be null. The result is one more than the number of changes recorded, for example 3 for
    // two changes.
    int record(const Range& m, bool forward, bool backward, SComparisonRange* leading,
               SComparisonRange* trailing)
    {
        return match->record_changes(request, m, forward, backward, leading, trailing,
                                     space.pointer());
    }

    // The one replacement collected: its finest changes.
    std::vector<SChange> collected()
    {
        // The zone is expected to come back as one replacement even when the match covers it
        // completely, in which case the returned vector is empty.
        CZUBList<ResultSpace::SAssociationChanges> out;
        space->collect_association_changes(out);
        std::vector<SChange> changes;
        EXPECT_EQ(out.Count(), 1);
        // The count check above does not stop the function, so this guard keeps Begin() from being
        // read on an empty list. The caller then sees an empty vector and fails on its size check.
        if (out.Count() == 1)
            for (uint32_t i = 0; i < out.Begin().node()->value.changes.nb_elem(); ++i)
                changes.push_back(out.Begin().node()->value.changes[i]);
        return changes;
    }

    // Members are destroyed in reverse order, so the task, whose address went to the result space,
    // is still alive while both smart pointers below let go of their spaces.
    Task task;
    SComparisonRange request;
    ZubSmartPtr<ResultSpace> space;
    ZubSmartPtr<IndirectMatchSpace> match;
};

TEST(IndirectMatchSpaceTest, IdentityChainsRecordAroundTheMatch)
{
    Comparison c(Range(0, 0, 10, 10));
    for (unsigned side = 0; side < 2; ++side)
    {
        EXPECT_EQ(c.match->side_context(side).level_count, 1u);
        EXPECT_EQ(c.match->side_context(side).first_non_grouping, 0);
    }
    // The range runs past the zone, to 12 on side 1, and still maps to itself: an identity chain
    // is not bounded by the zone being compared.
    EXPECT_EQ(c.match->map_to_algorithm_space(Range(3, 4, 9, 12)), Range(3, 4, 9, 12));
    EXPECT_EQ(c.request.stretch, Range(0, 0, 10, 10));

    SComparisonRange trailing;
    // The match [2, 5) cuts the zone [0, 10) in two on both sides: [0, 2) before it is closed at
    // once, and [5, 10) after it stays provisional. Two changes give the result 3.
    EXPECT_EQ(c.record(Range(2, 2, 5, 5), true, false, nullptr, &trailing), 3);
    EXPECT_EQ(trailing.change, Range(5, 5, 10, 10));
    EXPECT_EQ(trailing.stretch, Range(5, 5, 10, 10));
    // Change indices count from 1, so 2 names the second recorded change, the provisional one that
    // the next call would refine.
    EXPECT_EQ(trailing.change_index, 2);

    const auto got = c.collected();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(Range(got[0]), Range(0, 0, 2, 2));
    EXPECT_EQ(got[0].diff_algo(), 3u);
    EXPECT_FALSE(got[0].needs_details());
    EXPECT_EQ(Range(got[1]), Range(5, 5, 10, 10));
    EXPECT_EQ(got[1].diff_algo(), 7u);
    EXPECT_TRUE(got[1].needs_details());
    EXPECT_TRUE(got[1].details_asked()); // kept for the algorithm, never requested
    EXPECT_FALSE(got[0].ignored() || got[1].ignored());
}

TEST(IndirectMatchSpaceTest, RecordingsOfTheEdgeCases)
{
    struct Expected
    {
        // The range is in the coordinates of the text as read, which for these identity chains are
        // also the algorithm's.
        Range range;
        bool needs_details;
        unsigned algo;
        bool ignored;
    };
    struct Case
    {
        const char* name;
        Range zone;
        Range match;
        bool forward, backward, need_details, ignored;
        std::vector<Expected> changes;
        int32_t trailing_index; // -2: no trailing record given
    };
    // Closed changes carry algorithm 3 and pending ones 7. Wanting details has no effect on a
    // closed change with an empty side, since nothing is left there to compare. In the uneven
    // match the sides are 4 and 3 long, so 3 items match, [6, 9) against [7, 10), and item 9 of
    // side 0 is left over as an ignored change.
    const Case cases[] = {
        {"match is the zone",
         Range(0, 0, 10, 10),
         Range(0, 0, 10, 10),
         true,
         false,
         false,
         false,
         {},
         -1},
        {"nothing matched",
         Range(0, 0, 10, 8),
         Range(0, 0, 0, 0),
         true,
         false,
         false,
         false,
         {{Range(0, 0, 10, 8), true, 7, false}},
         1},
        {"finish",
         Range(0, 0, 10, 8),
         Range(0, 0, 0, 0),
         true,
         true,
         false,
         false,
         {{Range(0, 0, 10, 8), false, 3, false}},
         -2},
        {"finish, details wanted",
         Range(0, 0, 10, 8),
         Range(0, 0, 0, 0),
         true,
         true,
         true,
         false,
         {{Range(0, 0, 10, 8), true, 3, false}},
         -2},
        {"finish, one side empty",
         Range(0, 0, 10, 0),
         Range(0, 0, 0, 0),
         true,
         true,
         true,
         false,
         {{Range(0, 0, 10, 0), false, 3, false}},
         -2},
        {"ignored",
         Range(0, 0, 10, 10),
         Range(2, 2, 5, 5),
         true,
         false,
         false,
         true,
         {{Range(0, 0, 2, 2), false, 3, true}, {Range(5, 5, 10, 10), true, 7, true}},
         2},
        {"backward",
         Range(0, 0, 10, 11),
         Range(6, 7, 10, 11),
         false,
         true,
         false,
         false,
         {{Range(0, 0, 6, 7), true, 7, false}},
         -2},
        // A match whose sides differ in length matches its shorter part only.
        {"uneven match",
         Range(0, 0, 10, 10),
         Range(6, 7, 10, 10),
         false,
         true,
         false,
         false,
         {{Range(0, 0, 6, 7), true, 7, false}, {Range(9, 10, 10, 10), false, 7, true}},
         -2},
        // A match reaching the zone's end leaves nothing pending: the trailing record
        // names no change, also when a closed change before it needs details.
        {"match reaches the end",
         Range(0, 0, 10, 9),
         Range(4, 3, 10, 9),
         true,
         false,
         true,
         false,
         {{Range(0, 0, 4, 3), true, 3, false}},
         -1},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        Comparison c(k.zone);
        c.match->set_changes_need_details(k.need_details);
        c.match->set_ignored_changes(k.ignored);
        SComparisonRange leading;
        SComparisonRange trailing;
        // 55 is no index the table expects, so a record that the call leaves unwritten shows up as
        // a failure.
        leading.change_index = trailing.change_index = 55;
        // The leading record is passed for backward-only cases. A finishing call leaves nothing
        // open on either side, so it gets neither record.
        const bool finish = k.forward && k.backward;
        const int held =
            c.record(k.match, k.forward, k.backward, finish || k.forward ? nullptr : &leading,
                     k.trailing_index == -2 ? nullptr : &trailing);
        EXPECT_EQ(held, int(1 + k.changes.size())); // the space received the call
        if (k.trailing_index != -2)
        {
            EXPECT_EQ(trailing.change_index, k.trailing_index);
        }
        // Both backward cases have a match starting at (6, 7), which is why the part before it is
        // written out here and not held in the table. A backward case starting elsewhere would
        // fail these checks.
        if (!k.forward)
        {
            EXPECT_EQ(leading.change_index, 1);
            EXPECT_EQ(leading.change, Range(0, 0, 6, 7));
            EXPECT_EQ(leading.stretch, Range(0, 0, 6, 7));
        }
        const auto got = c.collected();
        ASSERT_EQ(got.size(), k.changes.size());
        for (size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ(Range(got[i]), k.changes[i].range);
            EXPECT_EQ(got[i].needs_details(), k.changes[i].needs_details);
            EXPECT_EQ(got[i].diff_algo(), k.changes[i].algo);
            EXPECT_EQ(got[i].ignored(), k.changes[i].ignored);
        }
    }

    Comparison kept(Range(0, 0, 1, 1));
    IndirectMatchSpace& settings = *kept.match;
    settings.set_changes_kind(5).set_changes_diff_algo(9).set_changes_sub_diff_algo(4);
    // These setters return the previous value, unlike the chained ones above. The second call for
    // details therefore returns the true that the first one stored.
    EXPECT_FALSE(settings.set_ignored_changes(true));
    EXPECT_FALSE(settings.set_changes_need_details(true));
    EXPECT_TRUE(settings.set_changes_need_details(true));
    // Each of the five settings was moved away from its default above, so the checks below show
    // that reset clears every one of them.
    settings.reset();
    EXPECT_EQ(settings.get_changes_kind(), 0);
    EXPECT_EQ(settings.get_changes_diff_algo(), 0);
    EXPECT_EQ(settings.get_changes_sub_diff_algo(), 0);
    EXPECT_FALSE(settings.get_ignored_changes());
    EXPECT_FALSE(settings.get_changes_need_details());
}

TEST(IndirectMatchSpaceTest, ItemsRemovedBelowTheAlgorithmAreIgnoredChanges)
{
    // Side 0: 23 items of which a lower layer removed [5, 8); side 1: 20 items as read.
    ZubSmartPtr<ICoordinateSpace> removed(new ListSpace({change(5, 5, 8, 5)}, Range(0, 0, 23, 20)));
    removed->set_base_coordinate_space(identity());
    Comparison c(Range(0, 0, 23, 20), removed, identity());
    // The identity space underneath adds no level of its own: a list over it counts 1, the same as
    // an identity chain alone.
    EXPECT_EQ(c.match->side_context(0).level_count, 1u);
    EXPECT_EQ(c.request.stretch, Range(0, 0, 20, 20));
    SComparisonRange trailing;
    // The match covers the whole stretch, 20 items on each side, so no real difference remains.
    // The walk still meets the three removed items and records them at [5, 8) on side 0, against
    // an empty range at 5 on side 1.
    c.record(Range(0, 0, 20, 20), true, false, nullptr, &trailing);
    EXPECT_EQ(trailing.change_index, -1);
    const auto got = c.collected();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(Range(got[0]), Range(5, 5, 8, 5));
    EXPECT_TRUE(got[0].ignored());

    // Within a real difference the removed items are part of it.
    Comparison d(Range(0, 0, 23, 20), removed, identity());
    SComparisonRange rest;
    // The match ends at 4, before the removed items at 5, so they fall inside the pending part.
    // That part is 19 items long on side 0 as read, but 16 in the algorithm's coordinates.
    d.record(Range(0, 0, 4, 4), true, false, nullptr, &rest);
    EXPECT_EQ(rest.change, Range(4, 4, 23, 20));
    EXPECT_EQ(rest.stretch, Range(4, 4, 20, 20));

    // A position outside a level's list is an inconsistency.
    try
    {
        // Side 0 has 23 items, so 30 lies beyond its list and the mapping has to throw instead of
        // returning a position.
        c.match->map_to_algorithm_space(Range(0, 0, 30, 20));
        ADD_FAILURE() << "mapped outside the space";
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(error.code(), 1003);
    }
}

TEST(IndirectMatchSpaceTest, EveryLevelOfAChainTakesPartInTheWalk)
{
    // Side 0 read as 30 items; a lower layer removes [2, 4), the layer above removes
    // [10, 12) of what is left, which is [12, 14) as read. Side 1: 26 items.
    ZubSmartPtr<ICoordinateSpace> lower(new ListSpace({change(2, 2, 4, 2)}, Range(0, 0, 30, 28)));
    lower->set_base_coordinate_space(identity());
    ZubSmartPtr<ICoordinateSpace> upper(
        new ListSpace({change(10, 10, 12, 10)}, Range(0, 0, 28, 26)));
    // The chain is linked from the top down: upper speaks the algorithm's coordinates and refers
    // to lower, which refers to the text as read. The comparison is given the top of the chain.
    upper->set_base_coordinate_space(lower);

    Comparison c(Range(0, 0, 30, 26), upper, identity());
    EXPECT_EQ(c.match->side_context(0).level_count, 2u);
    // Each of the two levels takes 2 items away from side 0, so 30 items become 26, the length of
    // side 1.
    EXPECT_EQ(c.request.stretch, Range(0, 0, 26, 26));
    c.record(Range(0, 0, 26, 26), true, false, nullptr, nullptr);
    const auto got = c.collected();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(Range(got[0]), Range(2, 2, 4, 2));
    // The upper level knows this removal as [10, 12). Going down through the lower level adds the
    // 2 items removed before it, giving [12, 14) as read, while side 1 stays at 10.
    EXPECT_EQ(Range(got[1]), Range(12, 10, 14, 10));
    EXPECT_TRUE(got[0].ignored() && got[1].ignored());

    // The part after a match, in the coordinates of the text as read.
    Comparison d(Range(0, 0, 30, 26), upper, identity());
    SComparisonRange rest;
    d.record(Range(0, 0, 20, 20), true, false, nullptr, &rest);
    // Position 20 for the algorithm lies behind both removals, so it is 20 + 2 + 2 = 24 as read.
    // Side 1 has no removals and stays at 20.
    EXPECT_EQ(rest.change, Range(24, 20, 30, 26));
    EXPECT_EQ(rest.stretch, Range(20, 20, 26, 26));
    const auto before = d.collected();
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(Range(before[1]), Range(12, 10, 14, 10));
    EXPECT_EQ(Range(before[2]), Range(24, 20, 30, 26));
}

TEST(IndirectMatchSpaceTest, DifflibBlocksFedForwardGiveItsDifferences)
{
    // The fixed seed gives the same pairs on each run, so a failure can be repeated.
    std::mt19937 random(149);
    std::vector<std::pair<std::string, std::string>> pairs{{"", ""}, {"abc", ""}, {"", "xy"}};
    for (int i = 0; i < 200; ++i)
    {
        // Lengths run from 0 to 39 and four letters are used, which makes short chance matches
        // frequent. The second text gets its own letters and is then cut or padded with 'b' to a
        // length of its own.
        std::string a(random() % 40, 'a');
        std::string b = a;
        for (char& ch : a)
            ch = char('a' + random() % 4);
        for (char& ch : b)
            ch = char('a' + random() % 4);
        b.resize(random() % 40, 'b');
        pairs.emplace_back(a, b);
    }
    const auto results = vindle_test::difflib_of(pairs);
    ASSERT_EQ(results.size(), pairs.size());
    for (size_t p = 0; p < pairs.size(); ++p)
    {
        SCOPED_TRACE(pairs[p].first + " / " + pairs[p].second);
        Comparison c(Range(0, 0, pairs[p].first.size(), pairs[p].second.size()));
        // The loop feeds each call the trailing record of the one before, starting from the whole
        // zone. A block is thus recorded inside what is still open, which needs the blocks in
        // ascending order.
        SComparisonRange pending = c.request;
        for (const Range& block : results[p].blocks)
        {
            // When the last real block reaches the end of both texts, nothing is pending any more,
            // and the closing empty block must not be recorded against a record that names no
            // change.
            if (pending.change_index == -1)
                break;
            SComparisonRange next;
            c.match->record_changes(pending, block, true, false, nullptr, &next, c.space.pointer());
            pending = next;
        }
        EXPECT_EQ(pending.change_index, -1); // the closing empty block leaves nothing
        std::vector<Range> got;
        for (const SChange& ch : c.collected())
        {
            got.push_back(ch);
            // Each provisional change is replaced once the next block is recorded, so an algorithm
            // number of 7 or a wish for details here would mean that a pending part was left
            // behind.
            EXPECT_EQ(ch.diff_algo(), 3u);
            EXPECT_FALSE(ch.needs_details());
        }
        EXPECT_EQ(got, results[p].opcodes);
    }
}

} // namespace
