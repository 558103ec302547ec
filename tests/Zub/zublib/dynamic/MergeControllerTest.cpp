// The merge controller over a hand-made diff controller: attachment, run
// steps and auto-run, receivers, evolutions, zone metadata, imposition on
// dependent couples, resets, additions and removals, splices, and the views.
#include "tests/Zub/zublib/dynamic/MergeControllerFixture.h"

#include "Zub/zublib/core/ZubRunnableBreaker.h"

#include <gtest/gtest.h>

namespace merge_test
{
namespace
{

// Keeps what one merge receiver hears in two forms: a short text line in a log that several
// recorders can share, so the order between receivers shows, and the full evolution for fields the
// text leaves out. The log is held by pointer and has to outlive the recorder.
struct Recorder : Merge::MergeEvents
{
    Recorder(std::vector<std::string>& log_, std::string name_) : log(&log_), name(std::move(name_)) {}
    void me_merge_evolved(const Merge::SMergeEvolution& e) override
    {
        // The numbers are first zone, zones removed, zones inserted. Bit 0 of the flags adds "
        // last", so an evolution at zone 1 that changes nothing, sent as the final one of a step,
        // reads "r 1,0,0 last".
        log->push_back(name + " " + std::to_string(e.first_zone) + "," +
                       std::to_string(e.zones_removed) + "," + std::to_string(e.zones_inserted) +
                       (e.flags & 1 ? " last" : ""));
        evolutions.push_back(e);
    }
    std::vector<std::string>* log;
    std::string name;
    std::vector<Merge::SMergeEvolution> evolutions;
};

// Three files of 20 units, left 0, ancestor 1, right 2; pairs 0 (L-A), 1 (A-R), 2 (L-R,
// dependent); one association over everything.
struct MergeThreeWay : ::testing::Test
{
    // The association is created after the bind, so the constructor announces it by hand through
    // the receiver; AttachmentAndDetachment covers one that exists before the bind.
    MergeThreeWay() : rig({20, 20, 20}), schema(three_way())
    {
        merge.bind(rig, schema);
        a = rig.association(1);
        merge.get_diff_events_receiver().de_object_added_or_removed(a, true);
    }
    // The rig and the schema are declared before the controller bound to them, so they are
    // destroyed after it.
    Rig rig;
    FourWayMergeSchema schema;
    TestMerge merge;
    Association* a = nullptr;
};

// With a single file there is no couple to compare, so a run must leave everything alone: the flag
// passed in, the queued association and its reset zone.
TEST(MergeControllerTest, OneFileSchemaComputesNothing)
{
    Rig rig({10});
    SingleFileSchema schema;
    schema.set_file(0);
    TestMerge merge;
    merge.bind(rig, schema);
    Association* a = rig.association(1);
    merge.get_diff_events_receiver().de_object_added_or_removed(a, true);
    // Indexing the map creates the entry, which queues the association without any diff event.
    merge.associations_to_update[a];
    // Both starting values are tried, because with one alone a run that always wrote that value
    // would look the same as a run that leaves the flag untouched.
    for (bool again : {false, true})
    {
        bool flag = again;
        merge.run(false, flag, nullptr);
        EXPECT_EQ(flag, again);
    }
    EXPECT_FALSE(merge.is_up_to_date());
    EXPECT_EQ(merge.state(a).zones.nb_elem(), 1u); // still the reset zone
    // Emptying the queue by hand is enough to be up to date again, so that state depends on the
    // queue and not on whether a run did any work.
    merge.associations_to_update.Empty();
    EXPECT_TRUE(merge.is_up_to_date());
}

// Binds to four files with a schema that merges three, then detaches, and checks that the
// controller's state and its registrations in the rig appear and go together.
TEST(MergeControllerTest, AttachmentAndDetachment)
{
    Rig rig({20, 30, 40, 50});
    // Created before the bind and not announced, so its state can come only from the bind itself.
    Association* before = rig.association(7);
    FourWayMergeSchema schema = three_way();
    TestMerge merge;
    merge.bind(rig, schema);
    EXPECT_TRUE(merge.is_attached());
    // The table is indexed by file and gives the file's side; file 3 is outside the schema and
    // gets -1.
    ASSERT_EQ(merge.file_sides.nb_elem(), 4u);
    EXPECT_EQ((std::vector<int>{merge.file_sides[0], merge.file_sides[1], merge.file_sides[2],
                                merge.file_sides[3]}),
              (std::vector<int>{0, 1, 2, -1}));
    ASSERT_EQ(merge.nb_sides(), 3u);
    const ULL lengths[] = {20, 30, 40};
    for (uint32_t s = 0; s < 3; ++s)
    {
        const auto& levels = merge.get_side(s).levels;
        // Two boundaries, 0 and the file's length, make one level over the whole side.
        ASSERT_EQ(levels.nb_boundaries(), 2u);
        EXPECT_EQ(levels[0], 0u);
        EXPECT_EQ(levels[1], lengths[s]);
        EXPECT_EQ(levels.get_style(0).bits, 0u);
    }
    EXPECT_EQ(merge.couple_states.nb_elem(), 3u);
    // The existing association got its reset state: one zone over every side.
    EXPECT_EQ(zones_of(merge.state(before).zones),
              (std::vector<ZoneText>{{"0,20 0,30 0,40", 9}}));
    EXPECT_TRUE(rig.objects_receivers.find_node(&merge.diff_events_receiver));

    merge.detach();
    EXPECT_FALSE(merge.is_attached());
    EXPECT_EQ(merge.merge_associations.Count(), 0);
    EXPECT_TRUE(merge.is_up_to_date());
    EXPECT_FALSE(rig.objects_receivers.find_node(&merge.diff_events_receiver));
    // Detaching has to clear the receiver lists of the individual pairs as well as the rig's own
    // list, or a later pair event would still reach the controller.
    for (uint32_t p = 0; p < rig.files_pairs.nb_elem(); ++p)
        EXPECT_TRUE(rig.files_pairs[p].receivers.is_empty());
}

TEST_F(MergeThreeWay, LastEventOfABatchRunsAtOnceUnlessAStepRuns)
{
    // The arguments of change() are both starts, then both ends: 5 to 6 on the left against 5 to 6
    // on the ancestor.
    rig.set_changes(*a, 0, {change(5, 5, 6, 6)});
    rig.new_differences(*a, 0, Range2(0, 0, 20, 20));
    EXPECT_EQ(merge.runs, 1);
    EXPECT_TRUE(merge.is_up_to_date());
    EXPECT_EQ(zones_of(merge.state(a).zones),
              (std::vector<ZoneText>{{"5,6 5,6 5,6", 0x007}}));

    // An imposition's events (the same batch arriving during a step) only mark the association;
    // the step works it again without a nested run.
    int raised = 0;
    // The hook raises an event on the first imposition only. An event marks the association again,
    // which leads to another imposition, so raising one every time would keep the step going. The
    // count therefore ends at 2: the original work and the repeat.
    merge.on_impose = [&](Association& x, int pair) {
        if (raised++ == 0)
            rig.new_differences(x, pair, Range2(5, 5, 6, 6));
    };
    EXPECT_TRUE(merge.auto_run);
    rig.new_differences(*a, 0, Range2(5, 5, 6, 6));
    // The total goes from 1 to 2, so the event raised inside the step did not start a run of its
    // own, and auto-run is on again afterwards.
    EXPECT_EQ(merge.runs, 2);
    EXPECT_EQ(merge.deepest, 1);
    EXPECT_EQ(raised, 2);
    EXPECT_TRUE(merge.auto_run);
    EXPECT_TRUE(merge.is_up_to_date());

    // A recomputation over an unchanged stretch changes no zone and imposes nothing.
    merge.impositions.clear();
    std::vector<std::string> log;
    Recorder r(log, "r");
    merge.register_merge_events(&r, true);
    // The stretch 12 to 13 lies past the zone at 5 to 6, so the evolution names index 1, the place
    // after that zone, with nothing removed or inserted. It is still sent, and still flagged as
    // last.
    rig.new_differences(*a, 0, Range2(12, 12, 13, 13));
    ASSERT_EQ(r.evolutions.size(), 1u);
    EXPECT_EQ(log, (std::vector<std::string>{"r 1,0,0 last"}));
    EXPECT_TRUE(merge.impositions.empty());
}

// Two receivers and two associations worked in one step show the delivery order: receiver by
// receiver, the latest registered first, with all of its evolutions before the next receiver's.
TEST_F(MergeThreeWay, ReceiversAddedLastHearFirstAndInOrder)
{
    std::vector<std::string> log;
    Recorder ra(log, "A"), rb(log, "B"), unknown(log, "U");
    merge.register_merge_events(&ra, true);
    merge.register_merge_events(&rb, true);
    // Unregistering a receiver that was not registered has no effect, and neither does the second
    // removal of A further down.
    merge.register_merge_events(&unknown, false);
    Association* b = rig.association(2, {0, 1, 2});
    merge.get_diff_events_receiver().de_object_added_or_removed(b, true);
    // With auto-run off the two events only queue their associations, so a single step handles
    // both.
    merge.auto_run = false;
    rig.new_differences(*a, 0, Range2(0, 0, 20, 20));
    rig.new_differences(*b, 0, Range2(0, 0, 20, 20));
    // The result is false here after real work and also in AdditionsAndRemovals with an empty
    // queue, so it does not tell whether anything was done.
    EXPECT_FALSE(merge.step());
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].substr(0, 1), "B");
    EXPECT_EQ(log[1].substr(0, 1), "B");
    EXPECT_EQ(log[2].substr(0, 1), "A");
    EXPECT_EQ(log[3].substr(0, 1), "A");
    // The last flag is set once per receiver, on its own final evolution, and not once for the
    // whole step.
    EXPECT_EQ(log[1].substr(log[1].size() - 4), "last");
    EXPECT_EQ(log[3].substr(log[3].size() - 4), "last");
    // Both receivers get the associations in the same order.
    EXPECT_EQ(rb.evolutions[0].association, ra.evolutions[0].association);
    EXPECT_EQ(rb.evolutions[0].flags, 0u);
    merge.register_merge_events(&ra, false);
    merge.register_merge_events(&ra, false);
    rig.new_differences(*a, 0, Range2(0, 0, 20, 20));
    merge.step();
    // Four lines from the first step plus one from B; A is gone and adds nothing.
    EXPECT_EQ(log.size(), 5u);
}

// Folding a later evolution into an earlier one must give one evolution from the oldest zones to
// the newest. The later one counts its zones in the list the earlier one left behind, so its
// indices have to be translated.
TEST(MergeControllerTest, EvolutionsCompose)
{
    struct Row
    {
        Merge::SMergeEvolution p, n;
        uint32_t first, removed, inserted;
    };
    Association x;
    auto ev = [&](uint32_t f, uint32_t r, uint32_t i, bool with_association = true) {
        Merge::SMergeEvolution e;
        // An evolution without an association counts as empty, and composing onto it simply gives
        // the later one.
        e.association = with_association ? &x : nullptr;
        e.first_zone = f;
        e.zones_removed = r;
        e.zones_inserted = i;
        return e;
    };
    // First row: zone 2 becomes zones 2 to 4, then zones 4 and 5 become one. Zone 4 was just
    // inserted and zone 5 is the old zone 3, so two old zones go and 3 - 1 + 1 = 3 remain. Last
    // row: the untouched zones 1 and 2 between the two edits count as both removed and inserted,
    // giving 5 and 4.
    const Row rows[] = {
        {ev(2, 1, 3), ev(4, 2, 1), 2, 2, 3},
        {ev(0, 0, 0, false), ev(4, 2, 1), 4, 2, 1},
        {ev(5, 0, 0), ev(1, 1, 1), 1, 1, 1},
        {ev(3, 2, 2), ev(0, 1, 0), 0, 5, 4},
    };
    for (const Row& row : rows)
    {
        // The composition is written into the first argument, so the constant row is copied first.
        Merge::SMergeEvolution p = row.p;
        Merge::merge_evolution(p, row.n);
        EXPECT_EQ(p.association, &x);
        EXPECT_EQ((std::vector<uint32_t>{p.first_zone, p.zones_removed, p.zones_inserted}),
                  (std::vector<uint32_t>{row.first, row.removed, row.inserted}));
    }
}

// Splices queue work without running it, even with auto-run on. Two of them on one association
// must share one queue entry, which describes both as a single evolution and a single changed
// range.
TEST_F(MergeThreeWay, TwoSplicesBeforeARunGiveOneComposedEvolution)
{
    rig.set_changes(*a, 0, {change(3, 3, 4, 4), change(10, 10, 11, 11)});
    rig.new_differences(*a, 0, Range2(0, 0, 20, 20));
    ASSERT_EQ(merge.state(a).zones.nb_elem(), 2u);
    std::vector<std::string> log;
    Recorder r(log, "r");
    merge.register_merge_events(&r, true);
    using Rep = Zub::PositionArray::SReplacement<long long>;
    auto& receiver = merge.get_diff_events_receiver();
    // Left: one unit inserted at 3, then 11 (the second zone, moved by one) replaced.
    receiver.de_spliced_text(0, a, Rep{3, 0, 1}, seq::ESpliceLocation(0), {0, 21});
    // Positions are in the text left by the first splice: the zone at 10 now starts at 11. The
    // final pair is the file's range afterwards, 20 + 1 = 21.
    receiver.de_spliced_text(0, a, Rep{11, 1, 1}, seq::ESpliceLocation(0), {0, 21});
    EXPECT_TRUE(log.empty()); // not run
    EXPECT_FALSE(merge.is_up_to_date());
    const auto& entry = *merge.associations_to_update.Find(a);
    // The first splice touches zone 0 and the second zone 1, so the composed entry starts at zone
    // 0 with two zones out and two in.
    EXPECT_EQ((std::vector<uint32_t>{entry.first_zone, entry.zones_removed, entry.zones_inserted}),
              (std::vector<uint32_t>{0, 2, 2}));
    ASSERT_EQ(entry.changed.nb_elem(), 3u);
    // The range for the left side has to reach from the insertion at 3 to the end of the second
    // replacement at 12, in the numbering after both splices.
    EXPECT_LE(entry.changed.start[0], 3u);
    EXPECT_GE(entry.changed.end[0], 12u);
    merge.step();
    ASSERT_EQ(r.evolutions.size(), 1u);
    EXPECT_EQ(r.evolutions[0].first_zone, 0u);
    EXPECT_EQ(r.evolutions[0].zones_removed, 2u);
}

// "first,last metadata" per group.
std::vector<std::string> groups_text(const seq::ZoneOfInterestAgglomerates& groups)
{
    // Group limits are stored flat, so group g has its first value at 2g and its last at 2g + 1.
    std::vector<std::string> out;
    for (uint32_t g = 0; g < groups.nb_groups(); ++g)
        out.push_back(std::to_string(groups.pair(2 * g)) + "," + std::to_string(groups.pair(2 * g + 1)) +
                      " " + std::to_string(groups.get_metadata(g).bits));
    return out;
}

// Groups are updated over part of the zones after each event, and the result must equal a grouping
// built from nothing.
TEST_F(MergeThreeWay, AgglomeratesFollowOnlyWithAnAgglomerator)
{
    rig.set_changes(*a, 0, {change(3, 3, 4, 4), change(4, 4, 5, 5), change(10, 10, 11, 11)});
    rig.set_changes(*a, 1, {change(4, 4, 5, 5)});
    rig.new_differences(*a, 0, Range2(0, 0, 20, 20));
    EXPECT_EQ(merge.state(a).agglomerates.nb_groups(), 0u);

    seq::LessThanAgglomerator agglomerator(2);
    merge.set_agglomerator(&agglomerator);
    EXPECT_TRUE(merge.has_agglomerator());
    // The reference: it groups all current zones into an empty store, so it cannot carry over
    // anything from earlier updates.
    auto fresh = [&] {
        seq::ZoneOfInterestAgglomerates groups;
        seq::SZoneGroupBuilder builder(groups, agglomerator);
        builder.agglomerate(merge.state(a).zones, 0, merge.state(a).zones.nb_elem());
        return groups_text(groups);
    };
    auto kept = [&] { return groups_text(merge.state(a).agglomerates); };
    merge.get_diff_events_receiver().de_association_side_altered(a, 0);
    EXPECT_EQ(kept(), fresh());
    // A full pass, then a pass over the last change alone, then one over the two touching changes,
    // so groups are updated at both ends of the list.
    for (const Range2& r : {Range2(0, 0, 20, 20), Range2(10, 10, 11, 11), Range2(3, 3, 5, 5)})
    {
        rig.new_differences(*a, 0, r);
        EXPECT_EQ(kept(), fresh());
    }
    rig.set_changes(*a, 0, {change(3, 3, 4, 4), change(12, 12, 14, 14)});
    rig.new_differences(*a, 0, Range2(0, 0, 20, 20));
    EXPECT_EQ(kept(), fresh());
    // The zones end at 4 and start again at 12. That gap of 8 is well over the agglomerator's 2,
    // so they stay in separate groups.
    EXPECT_EQ(kept().size(), 2u);
}

// One zone [3, 4) with the given changes on L-A, A-R and L-R.
struct MetadataRow
{
    const char* name;
    std::vector<seq::SChange> left_ancestor, ancestor_right, left_right;
    // Bit 1 says the files differ, 2 that the zone is a replacement and 4 that it can be merged; 8
    // appears here when a change still needs details. The preferred side starts at bit 8, so 0x207
    // is a mergeable replacement taken from side 2.
    uint32_t metadata;
    // One value per couple, in the order L-A, A-R, L-R: 0 for different, 1 for equal, 2 for not
    // known yet.
    std::vector<uint32_t> states;
};

TEST_F(MergeThreeWay, ZoneMetadataFromTheCouplesAndTheSchema)
{
    constexpr uint32_t details = seq::SChange::needs_details_bit;
    constexpr uint32_t ignored = seq::SChange::ignored_bit;
    const seq::SChange c = change(3, 3, 4, 4);
    // The L-R column separates the two cases where both sides changed: a change there makes a
    // conflict and drops the mergeable bit (0x003), while no change means both did the same, so
    // the zone merges from side 0 (0x007). Ignored changes count as equal.
    const MetadataRow rows[] = {
        {"left only", {c}, {}, {c}, 0x007, {0, 1, 0}},
        {"right only", {}, {c}, {c}, 0x207, {1, 0, 0}},
        {"both differently", {c}, {c}, {c}, 0x003, {0, 0, 0}},
        {"both alike", {c}, {c}, {}, 0x007, {0, 0, 1}},
        {"left needs details", {change(3, 3, 4, 4, details)}, {}, {c}, 0x00b, {2, 1, 0}},
        {"insertion then replacement", {change(3, 3, 3, 4), c}, {}, {c}, 0x007, {0, 1, 0}},
        {"only ignored", {change(3, 3, 4, 4, ignored)}, {change(3, 3, 4, 4, ignored)}, {}, 0x004,
         {1, 1, 1}},
    };
    for (const MetadataRow& row : rows)
    {
        // All three pairs are set for every row, empty lists included, so that no change from the
        // row before stays behind.
        rig.set_changes(*a, 0, row.left_ancestor);
        rig.set_changes(*a, 1, row.ancestor_right);
        rig.set_changes(*a, 2, row.left_right);
        rig.new_differences(*a, 0, Range2(0, 0, 20, 20));
        const auto zones = zones_of(merge.state(a).zones);
        ASSERT_EQ(zones.size(), 1u) << row.name;
        EXPECT_EQ(zones[0].metadata, row.metadata) << row.name;
        EXPECT_EQ((std::vector<uint32_t>{merge.couple_states[0], merge.couple_states[1],
                                         merge.couple_states[2]}),
                  row.states)
            << row.name;
    }
}

TEST(MergeControllerTest, ZoneEmptyOnACoupleAndUnlocatedChanges)
{
    // Left inserts two units at 3: the zone is empty on ancestor and right, so A-R is equal;
    // L-R holds one change over the whole pair, which the zone cuts: its state is unknown.
    Rig rig({22, 20, 20});
    FourWayMergeSchema schema = three_way();
    TestMerge merge;
    merge.bind(rig, schema);
    Association* a = rig.association(1);
    merge.get_diff_events_receiver().de_object_added_or_removed(a, true);
    // Left 3 to 5 against an empty range at 3 on the ancestor.
    rig.set_changes(*a, 0, {change(3, 3, 5, 3)});
    rig.set_changes(*a, 2, {change(0, 0, 22, 20)});
    rig.new_differences(*a, 0, Range2(0, 0, 22, 20));
    const auto zones = zones_of(merge.state(a).zones);
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_EQ(zones[0].text, "3,5 3,3 3,3");
    EXPECT_EQ((std::vector<uint32_t>{merge.couple_states[0], merge.couple_states[1],
                                     merge.couple_states[2]}),
              (std::vector<uint32_t>{0, 1, 2}));
    // An unchanged right takes the left whatever L-R says; an insertion is no replacement.
    EXPECT_EQ(zones[0].metadata, 0x005u);
}

// The dependent pair gets its changes from the merge zones, so the ignored state, the need for
// details and the association's code must carry over to the changes imposed on it.
TEST_F(MergeThreeWay, ImpositionOnTheDependentCouple)
{
    constexpr uint32_t details = seq::SChange::needs_details_bit;
    // This value must come back as the diff algorithm of the imposed changes.
    a->encapsulation_code = 5;
    rig.set_changes(*a, 0, {change(3, 3, 4, 4, details), change(10, 10, 11, 11, seq::SChange::ignored_bit)});
    rig.set_changes(*a, 1, {change(3, 3, 4, 4)});
    rig.set_changes(*a, 2, {change(3, 3, 4, 4)});
    rig.new_differences(*a, 0, Range2(0, 0, 20, 20));
    // One imposition for three pairs, since L-R is the only dependent couple.
    ASSERT_EQ(merge.impositions.size(), 1u);
    const SImposition& imposed = merge.impositions[0];
    EXPECT_EQ(imposed.pair, 2);
    EXPECT_EQ(imposed.range, Range2(0, 0, 20, 20));
    ASSERT_EQ(imposed.changes.size(), 2u);
    const seq::SChange& first = imposed.changes[0];
    EXPECT_EQ(Range2(first), Range2(3, 3, 4, 4));
    EXPECT_FALSE(first.ignored());
    EXPECT_TRUE(first.needs_details());
    EXPECT_EQ(first.diff_algo(), 5u);
    EXPECT_EQ(first.detail_level(), 1u);
    // The zone that holds only an ignored change is still imposed, as an ignored change, rather
    // than left out.
    const seq::SChange& second = imposed.changes[1];
    EXPECT_EQ(Range2(second), Range2(10, 10, 11, 11));
    EXPECT_TRUE(second.ignored());
    EXPECT_FALSE(second.needs_details());
    // Masks out the three fields that may be set, so any other flag on the imposed change fails
    // the test.
    EXPECT_EQ(second.flags & ~(seq::SChange::ignored_bit | seq::SChange::diff_algo_mask |
                               seq::SChange::detail_level_mask),
              0u);

    // Forwarded: the dependent pair's built-in excerpt gets the changes, and its events only
    // mark the association again within the step. Imposed again (the settled change then
    // differs from the imposed one), the unchanged ignored change stays.
    merge.forward = true;
    rig.new_differences(*a, 0, Range2(0, 0, 20, 20));
    EXPECT_TRUE(merge.is_up_to_date());
    EXPECT_EQ(merge.deepest, 1);
    const auto& dependent = *rig.get_pair_changes(*a, 2);
    ASSERT_EQ(dependent.nb_elem(), 2u);
    EXPECT_EQ(Range2(dependent[0]), Range2(3, 3, 4, 4));
    EXPECT_TRUE(dependent[1].ignored());
    // One imposition from the first run and at least two from the second, where the forwarded
    // events mark the association again.
    EXPECT_GE(merge.impositions.size(), 3u);
}

TEST(MergeControllerTest, FourWayImposesOnEveryDependentCouple)
{
    Rig rig({20, 20, 20, 20});
    FourWayMergeSchema schema = three_way(true);
    TestMerge merge;
    merge.bind(rig, schema);
    Association* a = rig.association(1);
    merge.get_diff_events_receiver().de_object_added_or_removed(a, true);
    rig.set_changes(*a, 0, {change(3, 3, 4, 4)});
    rig.new_differences(*a, 0, Range2(0, 0, 20, 20));
    uint32_t n = 0;
    schema.get_couples(n);
    // Couples from couples_after_equated_only() onward are the dependent ones, and one change
    // gives one imposition for each of them.
    ASSERT_EQ(merge.impositions.size(), size_t(n - schema.couples_after_equated_only()));
    for (const SImposition& imposed : merge.impositions)
    {
        // Pair numbers are compared with couple numbers, which relies on the rig laying out its
        // pairs in the schema's couple order.
        EXPECT_GE(imposed.pair, int(schema.couples_after_equated_only()));
        ASSERT_EQ(imposed.changes.size(), 1u);
        EXPECT_EQ(Range2(imposed.changes[0]), Range2(3, 3, 4, 4));
    }
}

// An altered side makes the known zones worthless, so the two zones found before are replaced by a
// single zone over all files.
TEST_F(MergeThreeWay, SideAlteredResetsTheAssociation)
{
    rig.set_changes(*a, 0, {change(3, 3, 4, 4), change(10, 10, 11, 11)});
    rig.new_differences(*a, 0, Range2(0, 0, 20, 20));
    seq::LessThanAgglomerator agglomerator(0);
    merge.set_agglomerator(&agglomerator);
    auto& receiver = merge.get_diff_events_receiver();
    // With flag value 2 on the association the reset zone loses the difference bit: 8 instead of
    // 9.
    for (uint32_t flags : {0u, 2u})
    {
        a->flags = flags;
        receiver.de_association_side_altered(a, 1);
        const uint32_t metadata = flags ? 8u : 9u;
        EXPECT_EQ(zones_of(merge.state(a).zones),
                  (std::vector<ZoneText>{{"0,20 0,20 0,20", metadata}}));
        // A zone without differences is never grouped.
        EXPECT_EQ(merge.state(a).agglomerates.nb_groups(), flags ? 0u : 1u);
    }
}

TEST_F(MergeThreeWay, AdditionsAndRemovals)
{
    auto& receiver = merge.get_diff_events_receiver();
    // The object added is a link and not an association, so the count stays at the one association
    // from the fixture.
    Link link;
    receiver.de_object_added_or_removed(&link, true);
    EXPECT_EQ(merge.merge_associations.Count(), 1);

    rig.set_changes(*a, 0, {change(3, 3, 4, 4)});
    rig.new_differences(*a, 0, Range2(0, 0, 20, 20));
    const auto* state = &merge.state(a);
    // Announcing a known association again must keep its state object and its zones, not reset
    // them to 0 to 20.
    receiver.de_object_added_or_removed(a, true);
    EXPECT_EQ(&merge.state(a), state);
    EXPECT_EQ(zones_of(state->zones), (std::vector<ZoneText>{{"3,4 3,4 3,4", 0x007}}));

    // Auto-run is off so that the association is still queued when it is removed.
    merge.auto_run = false;
    rig.new_differences(*a, 0, Range2(0, 0, 20, 20));
    EXPECT_FALSE(merge.is_up_to_date());
    // Removal must also take the queue entry with it; otherwise the next step would work on an
    // association that has no state any more.
    receiver.de_object_added_or_removed(a, false);
    EXPECT_EQ(merge.find_merge_association(a), nullptr);
    EXPECT_TRUE(merge.is_up_to_date());
    std::vector<std::string> log;
    Recorder r(log, "r");
    merge.register_merge_events(&r, true);
    EXPECT_FALSE(merge.step());
    EXPECT_TRUE(log.empty());
}

TEST_F(MergeThreeWay, SplicesMoveZonesAndRootLevels)
{
    rig.set_changes(*a, 0, {change(3, 3, 4, 4), change(10, 10, 11, 11)});
    rig.new_differences(*a, 0, Range2(0, 0, 20, 20));
    // Makes the spliced association the root one, whose splices also move the end of the side's
    // level.
    rig.root_association_identifier = a->identifier;
    using Rep = Zub::PositionArray::SReplacement<long long>;
    auto& receiver = merge.get_diff_events_receiver();
    std::vector<std::string> log;
    Recorder r(log, "r");
    merge.register_merge_events(&r, true);

    // Two units at 15 on the right become five. Both zones lie before that and stay put; the
    // replaced stretch becomes a new zone, 15 to 17 on the other files and 15 to 20 here, with the
    // reset metadata until a step works it.
    receiver.de_spliced_text(2, a, Rep{15, 2, 5}, seq::ESpliceLocation(0), {0, 23});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(zones_of(merge.state(a).zones),
              (std::vector<ZoneText>{{"3,4 3,4 3,4", 0x007},
                                     {"10,11 10,11 10,11", 0x007},
                                     {"15,17 15,17 15,20", 9}}));
    const auto& levels = merge.get_side(2).levels;
    ASSERT_EQ(levels.nb_boundaries(), 2u);
    // The new length is 20 - 2 + 5 = 23.
    EXPECT_EQ(levels[1], 23u);
    const auto& entry = *merge.associations_to_update.Find(a);
    EXPECT_EQ(entry.association, a);
    // Zone 2 is new, after the two existing ones: nothing removed, one inserted.
    EXPECT_EQ((std::vector<uint32_t>{entry.first_zone, entry.zones_removed, entry.zones_inserted}),
              (std::vector<uint32_t>{2, 0, 1}));
    EXPECT_EQ(entry.merge_association, merge.find_merge_association(a));

    // A file the schema does not merge: nothing changes.
    Rig wide({20, 20, 20, 20});
    TestMerge other;
    FourWayMergeSchema s3 = three_way();
    other.bind(wide, s3);
    Association* b = wide.association(1);
    other.get_diff_events_receiver().de_object_added_or_removed(b, true);
    other.get_diff_events_receiver().de_spliced_text(3, b, Rep{2, 1, 4}, seq::ESpliceLocation(0),
                                                     {0, 23});
    EXPECT_EQ(zones_of(other.state(b).zones), (std::vector<ZoneText>{{"0,20 0,20 0,20", 9}}));
    EXPECT_TRUE(other.is_up_to_date());
}

// Checks how the diff controller hands a merge its input when pairs are missing, when a side is
// inapplicable and when a file has no side at all.
TEST(MergeControllerTest, FilesLimitsAndCouplesLists)
{
    Rig rig({30, 30, 30});
    rig.add_pair_record(0, 1, false);
    rig.add_pair_record(1, 2, false);
    Association* a = rig.create_association(1);
    // File 0 has a side from 2 to 12 and file 1 an inapplicable one from 5 to 25; file 2 gets
    // none.
    add_side(rig, *a, 0, 2, 12);
    add_side(rig, *a, 1, 5, 25, nullptr, STextAssociationSide::inapplicable_bit);
    rig.set_up_excerpts(*a, 0, -1);
    rig.set_up_excerpts(*a, 1, -1);
    // Limits come back in the order the files are asked for, not in file order. File 2 has no side
    // and gives 0 to 0, and the inapplicable side still reports its range.
    const uint32_t files[] = {2, 0, 1};
    const auto limits = rig.get_files_limits(*a, files, 3);
    EXPECT_EQ((std::vector<ULL>{limits.start[0], limits.start[1], limits.start[2]}),
              (std::vector<ULL>{0, 2, 5}));
    EXPECT_EQ((std::vector<ULL>{limits.end[0], limits.end[1], limits.end[2]}),
              (std::vector<ULL>{0, 12, 25}));

    rig.set_changes(*a, 0, {change(4, 8, 5, 8), change(9, 10, 9, 14)});
    const SCouple couples[] = {SCouple(0, 1), SCouple(1, 0), SCouple(0, 2)};
    DiffController::SCouplesAssociationsLists lists;
    const uint32_t merged[] = {0, 1, 2};
    rig.build_couples_associations_lists(*a, merged, 3, couples, 3, lists);
    ASSERT_EQ(lists.lists.size(), 3u);
    // The lists hold the stretches between changes, not the changes, so two changes give three
    // entries. One change over the whole couple leaves just the two empty stretches at its ends,
    // and no change leaves one stretch over everything.
    auto all = [](const Zub::IAssociationListConstT<ULL>& l) {
        std::vector<Range2> out;
        for (uint32_t i = 0; i < l.nb_elem(); ++i)
            out.push_back(l[i]);
        return out;
    };
    // Couple (0, 1): the pair's changes within the couple's range.
    EXPECT_EQ(all(*lists.lists[0]), (std::vector<Range2>{Range2(2, 5, 4, 8), Range2(5, 8, 9, 10),
                                                         Range2(9, 14, 12, 25)}));
    // Couple (1, 0) has no pair: only its second side applicable, one change spans it.
    EXPECT_EQ(all(*lists.lists[1]), (std::vector<Range2>{Range2(5, 2, 5, 2), Range2(25, 12, 25, 12)}));
    // Couple (0, 2): no pair, no side in 2: no change.
    EXPECT_EQ(all(*lists.lists[2]), (std::vector<Range2>{Range2(2, 0, 12, 0)}));
    EXPECT_EQ(lists.limits.end[1], 25u);
}

// One state seen from one side in several ways: the zones alone, the zones with the gaps filled
// in, the limits between them, and those limits framed by an outer range.
TEST_F(MergeThreeWay, CompletedSideViewsAndLimits)
{
    rig.set_changes(*a, 0, {change(3, 3, 4, 4), change(10, 10, 12, 12)});
    rig.new_differences(*a, 0, Range2(0, 0, 20, 20));
    const auto& state = merge.state(a);
    Merge::CompletedSideView view;
    view.set_up(state, 0, false, false, {0, 20});
    ASSERT_EQ(view.nb_elem(), 2u);
    EXPECT_EQ(view[1].start, 10u);
    EXPECT_EQ(view[1].end, 12u);
    // Without the gaps each zone keeps its own start and end, so two zones give four limits.
    EXPECT_EQ(Merge::CompletedSideView::Limits(view).nb_elem(), 4u);

    // Filling the gaps over 1 to 18 gives two zones and three gaps, with the outer gaps cut to
    // that range.
    view.set_up(state, 0, false, true, {1, 18});
    ASSERT_EQ(view.nb_elem(), 5u);
    const std::vector<std::pair<ULL, ULL>> expected{{1, 3}, {3, 4}, {4, 10}, {10, 12}, {12, 18}};
    // Gaps fall on even indices and carry metadata 8; zones fall on odd ones and keep their own.
    for (unsigned long i = 0; i < 5; ++i)
    {
        EXPECT_EQ(std::make_pair(view[i].start, view[i].end), expected[i]) << i;
        if (i % 2 == 0)
            EXPECT_EQ(view[i].metadata.bits, 8u);
        else
            EXPECT_EQ(view[i].metadata.bits, 0x007u);
    }
    // Neighbours in a completed view share a limit, so five elements give six limits and not ten.
    const Merge::CompletedSideView::Limits limits(view);
    std::vector<ULL> got;
    for (unsigned long i = 0; i < limits.nb_elem(); ++i)
        got.push_back(limits[i]);
    EXPECT_EQ(got, (std::vector<ULL>{1, 3, 4, 10, 12, 18}));

    const Merge::GeneralizedZoneOfInterestsLimitsSideView framed(limits, 0, 20);
    // The frame adds one limit at each end, 0 and 20, around the six.
    ASSERT_EQ(framed.nb_elem(), 8u);
    EXPECT_EQ(framed[0], 0u);
    EXPECT_EQ(framed[1], 1u);
    EXPECT_EQ(framed[7], 20u);

    // Through the groups: an empty store shows no zone, completed one gap.
    view.set_up(state, 1, true, true, {0, 20});
    // No agglomerator is set, so the group store is empty although the state holds two zones, and
    // the view is one gap over the whole range.
    ASSERT_EQ(view.nb_elem(), 1u);
    EXPECT_EQ(std::make_pair(view[0].start, view[0].end), std::make_pair(ULL(0), ULL(20)));
}

} // namespace
} // namespace merge_test
