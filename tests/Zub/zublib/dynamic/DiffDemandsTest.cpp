// The controller's demands for differences: their order, creation, activation and
// deactivation, their reactivation over changed ranges, and the progress of the launched
// comparisons.
#include "Zub/zublib/dynamic/DiffComparisonTasks.h"

#include "tests/Zub/zublib/core/ZubRunnableTestSupport.h"
#include "tests/Zub/zublib/dynamic/DiffControllerFixture.h"
#include "tests/support/PoolComparison.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using namespace dynobj_test;
using ull = unsigned long long;

// Three files, pairs 0 = (0, 1) and 1 = (0, 2), association 1 over [0, 100) everywhere.
class DemandsController : public TwoPairsController
{
public:
    using DiffController::add_demand;
    using DiffController::create_demand;
    using DiffController::deactivate_demand;
    using DiffController::demands_by_priority;
    using DiffController::get_progress;
    using DiffController::has_no_active_demands;
    using DiffController::note_demand_progress;
    using DiffController::reactivate_demand;
    using DiffController::ApplicabilityChanges;
    using DiffController::SApplicabilityChangeRange;
    using DiffController::cancel_comparisons_at_removed_coordinate;
    using DiffController::preparation_provider;
    using DiffController::reactivate_demands_for_applicability_changes;
    using DiffController::record_applicability_change_range;
    using DiffController::set_algorithms_controller;

    DemandsController() : TwoPairsController(1) {}

    // A demand of `priority` over [start, end) of `file` on `pair`.
    Demand* demand(int pair, int file, ull start, ull end, int priority = 0)
    {
        SDemandForDifferences model;
        model.priority = priority;
        model.file = file;
        place(model.start, start);
        place(model.end, end);
        // made is raised first, so identifiers run from 1001, clear of the small ones the tests
        // give to associations and of the 77 of the bare demand.
        return add_demand(pair, 1000 + ++made, model, nullptr, nullptr);
    }
    // Copies the demands in the container's own order, which is the order of priority.
    std::vector<Demand*> tree() const
    {
        return std::vector<Demand*>(demands_by_priority.begin(), demands_by_priority.end());
    }
    // Copies one of the pair's two lists in list order, so that a test can compare positions and
    // not just membership.
    std::vector<Demand*> list(int pair, bool active)
    {
        std::vector<Demand*> out;
        auto& l = active ? files_pairs[uint32_t(pair)].active_demands
                         : files_pairs[uint32_t(pair)].inactive_demands;
        for (auto it = l.Begin(); it != l.End(); ++it)
            out.push_back(*it);
        return out;
    }
    // Calls the overload that takes a pair and a range on both of its sides. The overload that
    // takes a file and a single range is called directly in the test.
    void reactivate_over(int pair, const Range2& range)
    {
        DiffController::da_reactivate_demands(pair, range);
    }

    ull made = 0;
};

TEST(DiffDemandsTest, DemandsAreOrderedByPriorityThenPairThenCreation)
{
    DemandsController c;
    // Created first but with the lowest priority, so it comes last in the tree. The three others
    // share priority 3: pair 0 goes before pair 1, and `first` before `later` although it starts
    // at 20 and `later` at 5.
    Demand* low = c.demand(0, 0, 0, 10, -5);
    Demand* second_pair = c.demand(1, 0, 0, 10, 3);
    Demand* first = c.demand(0, 0, 20, 30, 3);
    Demand* later = c.demand(0, 0, 5, 6, 3);
    EXPECT_EQ(c.tree(), (std::vector<Demand*>{first, later, second_pair, low}));
    // Registered, resuming at the start, listed and known by identifier.
    EXPECT_TRUE(first->start.is_registered());
    EXPECT_TRUE(first->end.is_registered());
    // The resume position is the address of a coordinate stored as an integer. A new demand points
    // at its own start, meaning that nothing has been searched yet.
    EXPECT_EQ(first->resume_position, reinterpret_cast<uintptr_t>(&first->start));
    // The list keeps the order of creation, so low leads here while it is last in the tree.
    EXPECT_EQ(c.list(0, true), (std::vector<Demand*>{low, first, later}));
    EXPECT_EQ(c.find_identified_item(first->identifier), first);
    // A bare created demand is listed but not in the tree.
    Demand* bare = c.create_demand(1, 77);
    EXPECT_EQ(c.list(1, true).back(), bare);
    EXPECT_EQ(c.tree().size(), 4u);
}

TEST(DiffDemandsTest, ActivationMovesDemandsBetweenTheTreeAndTheLists)
{
    DemandsController c;
    Demand* a = c.demand(0, 0, 0, 10);
    Demand* b = c.demand(0, 0, 10, 20);
    // Pretends that the search had reached the end, so that the rewinding can be seen.
    a->resume_position = reinterpret_cast<uintptr_t>(&a->end);
    c.reactivate_demand(*a); // active: only rewound
    EXPECT_EQ(a->resume_position, reinterpret_cast<uintptr_t>(&a->start));
    EXPECT_EQ(c.list(0, true), (std::vector<Demand*>{a, b}));

    // Deactivating takes the demand out of the tree and moves it from the active to the inactive
    // list; the flag, the tree and the lists have to agree afterwards.
    c.deactivate_demand(*a);
    EXPECT_TRUE(a->inactive);
    EXPECT_EQ(c.tree(), (std::vector<Demand*>{b}));
    EXPECT_EQ(c.list(0, false), (std::vector<Demand*>{a}));
    c.reactivate_demand(*a); // back at the end of the active list
    EXPECT_FALSE(a->inactive);
    EXPECT_EQ(c.list(0, true), (std::vector<Demand*>{b, a}));
    EXPECT_EQ(c.tree().size(), 2u);

    // Satisfied: deactivated only when it says so.
    b->deactivate_when_satisfied = false;
    c.note_demand_progress(*b, false, &b->end);
    EXPECT_FALSE(b->inactive);
    EXPECT_EQ(b->resume_position, reinterpret_cast<uintptr_t>(&b->end));
    // The same end reached, but with true as the second argument, leaves the demand active; the
    // call with false then deactivates it, since its flag was left on.
    c.note_demand_progress(*a, true, &a->end);
    EXPECT_FALSE(a->inactive);
    c.note_demand_progress(*a, false, &a->end);
    EXPECT_TRUE(a->inactive);
    EXPECT_FALSE(c.has_no_active_demands());
    c.deactivate_demand(*b);
    EXPECT_TRUE(c.has_no_active_demands());
}

TEST(DiffDemandsTest, ChangedRangesReactivateTheDemandsTheyMeet)
{
    DemandsController c;
    Demand* meeting = c.demand(0, 0, 10, 30);
    Demand* disjoint = c.demand(0, 0, 60, 70);
    Demand* point = c.demand(0, 0, 45, 45);
    Demand* second_side = c.demand(0, 1, 50, 55);
    Demand* other_pair = c.demand(1, 0, 10, 30);
    // All five start inactive, so the flag alone shows which ones a call brought back.
    for (Demand* d : {meeting, disjoint, point, second_side, other_pair})
        c.deactivate_demand(*d);
    // Side 0 [25, 50) on file 0, side 1 [52, 53) on file 1.
    c.reactivate_over(0, Range2(25, 52, 50, 53));
    EXPECT_FALSE(meeting->inactive);
    EXPECT_TRUE(disjoint->inactive);
    EXPECT_FALSE(point->inactive);
    EXPECT_FALSE(second_side->inactive);
    EXPECT_TRUE(other_pair->inactive);

    // By file: the demands on file 1 that meet the range, and every demand of its pairs on
    // their other file.
    for (Demand* d : {meeting, point, second_side})
        c.deactivate_demand(*d);
    // File 1 belongs to pair 0 alone. Its demand there, [50, 55), misses [90, 95) and stays
    // inactive, while the two on file 0 return whatever their range is.
    c.da_reactivate_demands(1, Zub::SRange1<ull>(90, 95));
    EXPECT_FALSE(meeting->inactive);
    EXPECT_FALSE(disjoint->inactive);
    EXPECT_TRUE(second_side->inactive);
    EXPECT_TRUE(other_pair->inactive); // pair 1 has no file 1
}

TEST(DiffDemandsTest, ApplicabilityChangesAreRecordedPerFileAndReplayed)
{
    DemandsController c;
    // Link 10 of pair 1 at (30, 35): status 1 of pair 1 runs from it to the sides' ends.
    add_link(c, *c.association[1], 1, 30, 35, 10);
    DemandsController::ApplicabilityChanges changes;
    c.record_applicability_change_range(1, *c.association[1], 1, changes); // files 0 and 2
    c.record_applicability_change_range(0, *c.association[1], 0, changes); // files 0 and 1
    // The top bit tells a start from an end, so a range is stored as two numbers: the start with
    // the bit, then the plain end.
    constexpr ull top = DemandsController::SApplicabilityChangeRange::start_bit;
    // Two calls with two files each give three entries, because file 0 is in both pairs and its
    // ranges are collected in one entry.
    ASSERT_EQ(changes.size(), 3u);
    std::vector<int> files;
    for (const auto& entry : changes)
        files.push_back(entry.file);
    // The calls met the files in the order 0, 2, 0, 1, so the entries are kept sorted by file.
    EXPECT_EQ(files, (std::vector<int>{0, 1, 2}));
    auto positions = [](const DemandsController::SApplicabilityChangeRange& e)
    {
        std::vector<ull> out;
        for (uint32_t i = 0; i < e.positions.nb_elem(); ++i)
            out.push_back(e.positions[i]);
        return out;
    };
    // Ranges stand in the order they were recorded, neither sorted nor merged: [30, 100) comes
    // before the wider [0, 100).
    EXPECT_EQ(positions(changes[0]), (std::vector<ull>{30 | top, 100, 0 | top, 100}));
    EXPECT_EQ(positions(changes[1]), (std::vector<ull>{0 | top, 100}));
    EXPECT_EQ(positions(changes[2]), (std::vector<ull>{35 | top, 100}));

    // Replayed with the top bits cleared (file 2's entry alone): the demand of pair 1 on file
    // 2 inside [35, 100) is reactivated; pair 0 has no file 2 and its demand stays inactive.
    Demand* late = c.demand(1, 2, 50, 60);
    Demand* early = c.demand(0, 1, 200, 210);
    c.deactivate_demand(*late);
    c.deactivate_demand(*early);
    DemandsController::ApplicabilityChanges only_two;
    c.record_applicability_change_range(1, *c.association[1], 1, only_two);
    // Entries are sorted by file, so the first one is that of file 0.
    only_two.erase(only_two.begin()); // file 2 alone
    c.reactivate_demands_for_applicability_changes(only_two);
    EXPECT_FALSE(late->inactive);
    EXPECT_TRUE(early->inactive);
}

TEST(DiffDemandsTest, RemovingASidesCoordinateCancelsThatAssociationsComparisonsOnItsFile)
{
    DemandsController c;
    Association* other = c.create_association(2);
    // The second association gets the same ranges as association 1, so positions cannot tell their
    // comparisons apart and the association has to.
    for (int f = 0; f < 3; ++f)
        add_side(c, *other, f, 0, 100);
    c.set_up_excerpts(*other, 0, -1);
    c.set_up_excerpts(*other, 1, 0);
    // Indexing creates the entry for association 1 in the preparations of file 1. The count of 0
    // at the end shows that the cancellation removed it.
    c.preparation_provider->files[1].get_associations()[1];
    struct SLaunched
    {
        Association* a;
        uint32_t pair;
    };
    std::vector<ZubSmartPtr<DiffController::ComparisonTasksProvider>> launched;
    for (const SLaunched& l : {SLaunched{c.association[1], 0}, SLaunched{c.association[1], 1},
                               SLaunched{other, 0}})
    {
        ZubSmartPtr<DiffController::ComparisonTasksProvider> p(
            new DiffController::ComparisonTasksProvider());
        p->scope.association = l.a;
        p->scope.pair = l.pair;
        // File 1 is in pair 0 alone, so the first and third comparisons raise its busy count to 2,
        // and cancelling the first leaves 1.
        c.set_busy(p->scope, true);
        c.comparison_providers.AddTail(p);
        // This second reference keeps a cancelled provider alive after it has left the
        // controller's list, so that is_stopped can still be asked.
        launched.push_back(p);
    }
    // Association 1's start in file 1: only its comparison on pair 0 = (0, 1).
    c.cancel_comparisons_at_removed_coordinate(1, &c.association[1]->sides[1]->start);
    EXPECT_TRUE(launched[0]->is_stopped());
    EXPECT_FALSE(launched[1]->is_stopped());
    EXPECT_FALSE(launched[2]->is_stopped());
    EXPECT_EQ(c.comparison_providers.Count(), 2);
    EXPECT_EQ(c.preparation_provider->files[1].associations->Count(), 0);
    EXPECT_EQ(c.files[1].busy_comparisons, 1);
}

TEST(DiffDemandsTest, ProgressSumsTheLaunchedComparisons)
{
    DemandsController c;
    vindle_test::MatcherAlgorithms matchers;
    c.set_algorithms_controller(&matchers);
    // Starting from 1 shows that the call writes 0 to both values and does not merely leave them
    // alone.
    ull total = 1, done = 1;
    c.get_progress(total, done);
    EXPECT_EQ(total, 0u);
    EXPECT_EQ(done, 0u);
    // Three comparisons of association 1's sides in files 0 and 1 ([0, 100) each): one
    // finished, one stopped, one not started.
    const std::string text(100, 'a');
    ZubSmartPtr<DiffController::ComparisonTasksProvider> p[3];
    for (auto& provider : p)
    {
        DiffController::SPreparedTextEntry sides[2];
        for (int f = 0; f < 2; ++f)
        {
            sides[f].range_start = &c.association[1]->sides[size_t(f)]->start;
            sides[f].range_end = &c.association[1]->sides[size_t(f)]->end;
            sides[f].encapsulation_code = vindle_test::positional_code;
            sides[f].filtered_input = ZubSmartPtr<Zub::Differentiation::Seq::TextSeqInput>(
                vindle_test::filtered_input(vindle_test::byte_text(text)).pointer());
        }
        DiffController::SComparisonScope scope;
        scope.status_flags = Status::must_compare_bit;
        provider = new DiffController::ComparisonTasksProvider();
        // The entries are moved into the provider, so the loop builds a fresh pair of sides each
        // time round.
        provider->set_up(&c, scope, std::move(sides[0]), std::move(sides[1]), {}, {});
        c.comparison_providers.AddTail(provider);
    }
    ZubSmartPtr<ZubRunnable> task;
    bool exhausted = false;
    ZubSmartPtr<ZubRunnableProvider::Signaler> wake(new vindle_test::RecordingSignaler());
    ASSERT_TRUE(p[0]->query_runnable(task, exhausted, wake));
    bool again = false;
    // Runs on the test's own thread. This single task carries the first comparison to its end.
    task->run(true, again, nullptr);
    p[1]->stop();
    c.get_progress(total, done);
    // A comparison counts the lengths of both sides: 3 times (100 + 100) is 600. The finished one
    // gives 200 done; the stopped one stays in the total without adding to what is done.
    EXPECT_EQ(total, 600u);
    EXPECT_EQ(done, 200u);
    // Locals are destroyed in reverse order, so matchers goes before the controller. Emptying the
    // list here drops its providers while matchers still exists.
    c.comparison_providers.Empty();
}

} // namespace
