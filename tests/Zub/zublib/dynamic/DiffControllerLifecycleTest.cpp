// The diff controller's start-up (defaults, its pool and providers), its wait between
// passes, the stop of one file's work, its teardown while comparisons run, and the
// application of collected results to its excerpts, up to a comparison of two texts
// through its own pool into a pair's excerpt.
#include "Zub/zublib/dynamic/DiffComparisonTasks.h"

#include "Zub/zublib/sequence/TChangeList.h"
#include "Zub/zublin/platform/ZubSystem.h"
#include "tests/Zub/zublib/dynamic/DiffControllerFixture.h"
#include "tests/support/PoolComparison.h"
#include "tests/support/TestProcess.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace dynobj_test;
namespace seq = Zub::Differentiation::Seq;
using Provider = DiffController::ComparisonTasksProvider;
using Entry = DiffController::SPreparedTextEntry;
using Scope = DiffController::SComparisonScope;
using ull = unsigned long long;

// Files 0 and 1 with byte texts, pair 0 between them, association 1 over both whole texts
// with its excerpt set up (one change that must be compared), code 1 (positional).
class LiveController : public TestController
{
public:
    using DiffController::apply_comparison_results;
    using DiffController::apply_result;
    using DiffController::collect_delay;
    using DiffController::comparison_providers;
    using DiffController::create_association;
    using DiffController::end_signaler;
    using DiffController::errors;
    using DiffController::get_pair_changes;
    using DiffController::pool;
    using DiffController::preparation_provider;
    using DiffController::providers_task;
    using DiffController::reset;
    using DiffController::set_algorithms_controller;
    using DiffController::set_busy;
    using DiffController::set_up_excerpts;
    using DiffController::set_up_providers;
    using DiffController::stop_file;
    using DiffController::wait_for_comparisons;
    using DiffController::base_coordinate_space;
    using DiffController::dispatch_new_differences;

    // The default texts share no byte, so a comparison finds nothing to match between them. The
    // one test that passes providers as false applies its result by hand and launches nothing,
    // since launch() needs the providers task.
    explicit LiveController(const std::string& a = std::string(40, 'a'),
                            const std::string& b = std::string(40, 'b'), bool providers = true)
        : TestController(2)
    {
        reset();
        if (providers)
            set_up_providers();
        pair = add_pair_record(0, 1, false);
        texts[0] = a;
        texts[1] = b;
        association = create_association(1);
        association->encapsulation_code = 1;
        // Texts and sides are put in place for both files before set_up_excerpts is called,
        // because the excerpt starts as one change over the sides' ranges. With two texts of 8
        // bytes that change is (0, 0, 8, 8).
        for (int f = 0; f < 2; ++f)
        {
            files[uint32_t(f)].text = vindle_test::byte_text(texts[f]);
            add_side(*this, *association, f, 0, texts[f].size());
        }
        set_up_excerpts(*association, pair, -1);
        set_algorithms_controller(&algorithms);
        add_diff_events(SCouple(0, 1), &events);
    }

    // Launches the comparison of the association's status 0 on the pool.
    ZubSmartPtr<Provider> launch()
    {
        // The scope names what is compared: the association, the pair and one status range. The
        // status flags are copied here, at launch, from the excerpt.
        Scope scope;
        scope.association = association;
        scope.pair = uint32_t(pair);
        scope.status_index = 0;
        scope.status_flags = association->built_in_excerpts[0]->statuses[0].flags;
        Entry sides[2];
        for (int f = 0; f < 2; ++f)
            sides[f] = vindle_test::association_side(association, &association->sides[size_t(f)]->start,
                                                     &association->sides[size_t(f)]->end,
                                                     files[uint32_t(f)].text);
        ZubSmartPtr<Provider> provider(new Provider());
        // The two entries are moved in, so sides must not be read after this call. The provider
        // gets a weak signaler made from end_signaler, the one wait_for_comparisons consumes.
        provider->set_up(this, scope, std::move(sides[0]), std::move(sides[1]), {},
                         ZubRunnable::WeakSignaler(end_signaler.pointer()));
        // The files are marked busy and the provider is listed before the task gets it, because
        // from add_provider on a pool thread may run and finish it at once. The tests check that
        // busy_comparisons is back to 0 once the result has been applied.
        set_busy(scope, true);
        comparison_providers.AddTail(provider);
        providers_task->add_provider(ZubRunnableProviderTask::ProviderPtr(provider.pointer()));
        return provider;
    }

    // The pair's changes (its excerpt's list, at the sides' starts).
    std::vector<Range2> pair_changes()
    {
        // The ranges are copied out, so the returned vector stays as it was when later results
        // change the excerpt. Flags such as needs_details are lost in the conversion to Range2.
        std::vector<Range2> out;
        const seq::TChangeList& list = *get_pair_changes(*association, pair);
        for (uint32_t i = 0; i < list.nb_elem(); ++i)
            out.push_back(list[i]);
        return out;
    }

    class RecordingEvents : public DiffEvents
    {
    public:
        // Events are kept as copies in order of arrival, so tests can check how many were sent as
        // well as what they held.
        void de_new_differences(const SNewDifferencesEvent& e) override { received.push_back(e); }
        std::vector<SNewDifferencesEvent> received;
    };

    vindle_test::MatcherAlgorithms algorithms;
    int pair = -1;
    std::string texts[2];
    Association* association = nullptr;
    RecordingEvents events;
};

// Says stop after `go_on` answers.
class CountingBreaker final : public ZubRunnableBreaker
{
public:
    // With go_on = 1 the first vrb_yield answers true and the second false. With 0 the very first
    // answer is already stop, and later answers stay false as the counter goes below zero.
    explicit CountingBreaker(int go_on) : m_left(go_on) {}
    bool vrb_yield() override { return m_left-- > 0; }

private:
    int m_left;
};

// Replaces the source of the processor count for the lifetime of the object. The destructor sets
// the source to null and does not restore an earlier one, so two of these must not be nested.
struct ProcessorSource
{
    explicit ProcessorSource(ZubSystem::ProcessorCountSource source)
    {
        ZubSystem::online_processor_source = source;
    }
    ~ProcessorSource() { ZubSystem::online_processor_source = nullptr; }
};

TEST(DiffControllerLifecycleTest, StartUpSetsTheDefaultsThePoolAndTheProviders)
{
    // The expected count comes from the system's own getconf, so the test holds on machines with
    // different numbers of processors.
    const long online = std::stol(vindle_test::run_command("getconf _NPROCESSORS_ONLN"));
    EXPECT_EQ(ZubSystem::get_online_processor_count(), online);
    {
        LiveController controller;
        EXPECT_EQ(controller.providers_task->get_max_in_flight(), online);
        EXPECT_EQ(controller.pool->get_thread_count(), 2);
        EXPECT_EQ(controller.pool->worker_count(), 2); // started when the task was added
        EXPECT_EQ(controller.collect_delay, 4611686018427387903ull);
        EXPECT_TRUE(controller.base_coordinate_space->is_identity());
        EXPECT_EQ(controller.base_coordinate_space->get_applicability_range().end[1], ~0ull);
        EXPECT_EQ(controller.providers_task->provider_count(), 1);
        EXPECT_EQ(controller.preparation_provider->get_files_count(), 2u);
        // Removing the preparation provider succeeds, which shows that the single provider counted
        // above is this one. Other tests rely on it: a count of 1 means that no comparison is left
        // in the task.
        EXPECT_TRUE(controller.providers_task->remove_provider(
            ZubRunnableProviderTask::ProviderPtr(controller.preparation_provider.pointer())));
    }
    // Each lambda has its own type; the unary plus turns them into plain function pointers, which
    // the braced list needs to have one element type.
    for (ZubSystem::ProcessorCountSource source :
         {+[]() -> long { return 0; }, +[]() -> long { return -1; }, +[]() -> long { return 3; }})
    {
        // Must come before the controller, whose constructor reads the processor count while
        // setting up its providers. Being declared first, it is also destroyed last.
        ProcessorSource seam(source);
        LiveController controller;
        // Counts of 0 and -1 are raised to a limit of 1, so that a task can still run; a count of
        // 3 is used as it is.
        EXPECT_EQ(controller.providers_task->get_max_in_flight(), source() == 3 ? 3 : 1);
    }
}

TEST(DiffControllerLifecycleTest, WaitingBetweenPassesEndsAtOnceOrConsumesEveryEnd)
{
    LiveController controller;
    // No comparison: no deadline; the breaker's stop ends the wait.
    CountingBreaker stop(1);
    EXPECT_FALSE(controller.wait_for_comparisons(&stop));

    // Ends signalled meanwhile: one wait consumes them all.
    for (int i = 0; i < 3; ++i)
        controller.end_signaler->signal(nullptr);
    CountingBreaker go_on(100);
    EXPECT_TRUE(controller.wait_for_comparisons(&go_on));
    // lock(0) tries to take a count without waiting, and a non-zero return means it got none. Had
    // the wait above taken one of the three signals, two would be left and this would return 0.
    EXPECT_NE(controller.end_signaler->semaphore().lock(0), 0);

    // The oldest comparison held only by the list: at once.
    ZubSmartPtr<Provider> provider = controller.launch();
    // The preparation provider stays in the task, so the count falls to 1 when the comparison's
    // provider has left it. Until then the task holds a reference too.
    while (controller.providers_task->provider_count() > 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Gives up the test's own reference, which leaves comparison_providers as the holder of the
    // finished comparison.
    provider.empty();
    // This breaker says stop at the first question, so the waits below can return true just by
    // ending without heeding it.
    CountingBreaker never(0);
    EXPECT_TRUE(controller.wait_for_comparisons(&never));

    // A passed deadline: at once.
    provider = controller.comparison_providers.Begin()->pointer();
    // The test holds a reference again, so the comparison is no longer held by the list alone and
    // the deadline has to end the wait. With no delay, the short sleep puts the clock past it.
    controller.collect_delay = 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(controller.wait_for_comparisons(&never));
}

TEST(DiffControllerLifecycleTest, ResultsAreAppliedOnceWithOneEventAndSharedListsCopied)
{
    LiveController controller("abcdefgh", "abXdefgh", false);
    // Drops whatever the set-up recorded, so that the counts below belong to apply_result.
    controller.reactivated.clear();
    // Keeps a second holder of the excerpt's list, which obliges apply_result to work on a copy
    // and not to change the list in place.
    const auto shared = controller.get_pair_changes(*controller.association, controller.pair);
    ASSERT_EQ(shared->nb_elem(), 1u);

    CombStorage<seq::SChange> changes;
    // The texts differ at index 2 alone, c against X, so the change is [2, 3) in both files. The
    // arguments are the two starts followed by the two ends.
    changes.push(seq::SChange(2, 2, 3, 3));
    seq::IChangeList::SReplacement edit;
    controller.apply_result(*controller.association, controller.pair, Range2(0, 0, 8, 8), changes,
                            edit);
    // Starting at index 0, one change was removed, the initial (0, 0, 8, 8), and one was inserted,
    // (2, 2, 3, 3).
    EXPECT_EQ(edit, (seq::IChangeList::SReplacement{0, 1, 1}));
    EXPECT_EQ(controller.pair_changes(), (std::vector<Range2>{Range2(2, 2, 3, 3)}));
    // The earlier holder keeps the old change.
    EXPECT_EQ(Range2((*shared)[0]), Range2(0, 0, 8, 8));
    ASSERT_EQ(controller.events.received.size(), 1u);
    const auto& event = controller.events.received[0];
    EXPECT_EQ(event.first, 0u);
    EXPECT_EQ(event.removed, 1u);
    EXPECT_EQ(event.inserted, 1u);
    EXPECT_EQ(event.range, Range2(0, 0, 8, 8));
    EXPECT_EQ(event.edited_file, -1);
    EXPECT_FALSE(event.edited);
    ASSERT_EQ(controller.reactivated.size(), 1u);
    EXPECT_EQ(controller.reactivated[0].second, Range2(0, 0, 8, 8));

    // The same changes again: nothing changes, no event, no reactivation.
    changes.push(seq::SChange(2, 2, 3, 3));
    // The range already holds exactly this change, so the replacement comes out with nothing
    // removed and nothing inserted, and listeners are left alone.
    controller.apply_result(*controller.association, controller.pair, Range2(0, 0, 8, 8), changes,
                            edit);
    EXPECT_EQ(edit.removed + edit.inserted, 0u);
    EXPECT_EQ(controller.events.received.size(), 1u);
    EXPECT_EQ(controller.reactivated.size(), 1u);
}

// Two pairs and association 1 (TwoPairsController).
class DependentController : public TwoPairsController
{
public:
    using DiffController::apply_collected_result;
    using DiffController::impose_differentiation_master;

    // The base class is constructed first, so its map already holds association 1 when a is read
    // from it.
    DependentController() : TwoPairsController(1), a(association[1]) {}
    DiffController::SCollectedResult result(uint32_t pair, const Range2& range,
                                            std::vector<seq::SChange> changes)
    {
        // Builds by hand what a finished comparison would deliver. The scope's other fields, such
        // as status_index, keep their defaults.
        DiffController::SCollectedResult r;
        r.scope.association = a;
        r.scope.pair = pair;
        r.changes.range = range;
        for (const auto& c : changes)
            r.changes.changes.push(c);
        return r;
    }

    Association* a = nullptr;
};

// Pair 1 has two excerpts: dependent_excerpts[0], whose changes may still need details, and
// built_in_excerpts[1], which receives the detailed changes. A result for the pair writes the
// second and clears the flag in the first.
TEST(DiffControllerLifecycleTest, ADependentPairsResultSettlesOnlyTheChangesInsideIt)
{
    DependentController controller;
    auto& dependent = *controller.a->dependent_excerpts[0];
    dependent.changes = new seq::TChangeList();
    for (ull start : {10, 20, 60})
    {
        seq::SChange c(start, start, start + 2, start + 2);
        c.set_needs_details(true);
        dependent.changes->append(c);
    }
    controller.a->built_in_excerpts[1]->changes = new seq::TChangeList();
    // The result covers [0, 50) in both files. The changes at 10 and 20 lie inside it and lose
    // needs_details, even though the result has no change at 10; the one at 60 lies outside and
    // keeps the flag.
    auto r = controller.result(1, Range2(0, 0, 50, 50), {seq::SChange(20, 20, 21, 21)});
    controller.apply_collected_result(r);
    std::vector<bool> needing;
    for (uint32_t i = 0; i < dependent.changes->nb_elem(); ++i)
        needing.push_back((*dependent.changes)[i].needs_details());
    EXPECT_EQ(needing, (std::vector<bool>{false, false, true}));
    const auto& built_in = *controller.get_pair_changes(*controller.a, 1);
    ASSERT_EQ(built_in.nb_elem(), 1u);
    EXPECT_EQ(Range2(built_in[0]), Range2(20, 20, 21, 21));
}

// A change that needs details goes to the dependent excerpt while the built-in changes beneath it
// are kept; a change that needs none is copied to both excerpts.
TEST(DiffControllerLifecycleTest, AMastersChangesGoToTheDependentThenTheBuiltInExcerpt)
{
    DependentController controller;
    CombStorage<seq::SChange> changes;
    seq::IChangeList::SReplacement edit;
    std::string description;
    try
    {
        // Pair 0 was added as not dependent, so it has no master and the call throws. If nothing
        // were thrown, description would stay empty and the check after the catch would fail.
        controller.impose_differentiation_master(*controller.a, 0, Range2(0, 0, 100, 100), changes,
                                                 edit);
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(error.code(), 1003);
        description = utf8(ZubError::get_thread_description().message);
    }
    EXPECT_EQ(description, "pair without master in impose_differentiation_master");

    // The built-in changes of pair 1 that the master's change needing details stands on.
    auto& built_in = *controller.a->built_in_excerpts[1];
    built_in.changes = new seq::TChangeList();
    built_in.changes->append(seq::SChange(10, 10, 11, 12));
    built_in.changes->append(seq::SChange(30, 30, 31, 31));
    // A comparison of the pair's first range, running.
    ZubSmartPtr<DiffController::ComparisonTasksProvider> running(
        new DiffController::ComparisonTasksProvider());
    // This provider gets a scope but is not handed to the pool, so it stays unfinished until
    // something cancels it.
    running->scope.association = controller.a;
    running->scope.pair = 1;
    controller.set_busy(running->scope, true);
    controller.comparison_providers.AddTail(running);
    controller.reactivated.clear();

    // Spans [5, 40) and so encloses the built-in changes at 10 and 30, which already give its
    // details.
    seq::SChange detailed(5, 5, 40, 40);
    detailed.set_needs_details(true);
    changes.push(detailed);
    changes.push(seq::SChange(60, 60, 61, 62));
    controller.impose_differentiation_master(*controller.a, 1, Range2(0, 0, 100, 100), changes,
                                             edit);
    const auto& dependent = *controller.a->dependent_excerpts[0]->changes;
    ASSERT_EQ(dependent.nb_elem(), 2u);
    EXPECT_EQ(Range2(dependent[0]), Range2(5, 5, 40, 40));
    // The flag is cleared on the dependent excerpt's copy, as the built-in excerpt has the details
    // for this range.
    EXPECT_FALSE(dependent[0].needs_details());
    const auto& result = *controller.get_pair_changes(*controller.a, 1);
    std::vector<Range2> got;
    for (uint32_t i = 0; i < result.nb_elem(); ++i)
        got.push_back(result[i]);
    // The first two are the built-in changes kept under the detailed change. The third came from
    // the master directly, since it needs no details.
    EXPECT_EQ(got, (std::vector<Range2>{Range2(10, 10, 11, 12), Range2(30, 30, 31, 31),
                                        Range2(60, 60, 61, 62)}));
    // Cancelled and removed; the demands over the range reactivated (by the result, then
    // by the cancel).
    EXPECT_TRUE(running->is_stopped());
    EXPECT_TRUE(controller.comparison_providers.is_empty());
    // set_busy raised this count for the running comparison, and cancelling has to lower it again,
    // or file 2 would go on counting as busy.
    EXPECT_EQ(controller.files[2].busy_comparisons, 0);
    EXPECT_EQ(controller.reactivated.size(), 2u);
}

TEST(DiffControllerLifecycleTest, AResultTheEditsInvalidatedIsDroppedAndItsRangeComparedAgain)
{
    DependentController controller;
    controller.set_up_excerpts(*controller.a, 0, -1);
    auto& excerpt = *controller.a->built_in_excerpts[0];
    // Clears the bit first, so that finding it set at the end proves that dropping the result
    // asked for a new comparison.
    excerpt.statuses[0].flags &= ~Status::must_compare_bit;
    const auto before = controller.get_pair_changes(*controller.a, 0);
    const Range2 whole((*before)[0]);
    // File 0 was edited far from the range while it was compared.
    controller.files[0].busy_comparisons = 1;
    // An edit made while a comparison runs is noted both in recorded_actions and in
    // combined_action. With a single edit the two hold the same values, so the test has to set
    // them alike.
    controller.files[0].combined_action = DiffController::SAction{90, 5, 5};
    controller.files[0].recorded_actions.push(DiffController::SAction{90, 5, 5});
    controller.reactivated.clear();
    auto r = controller.result(0, Range2(0, 0, 40, 40), {seq::SChange(5, 5, 6, 6)});
    controller.apply_collected_result(r);
    // The excerpt still has its whole-range change, not (5, 5, 6, 6), so nothing of the result was
    // applied.
    EXPECT_EQ(Range2((*controller.get_pair_changes(*controller.a, 0))[0]), whole);
    EXPECT_NE(excerpt.statuses[0].flags & Status::must_compare_bit, 0u);
    ASSERT_EQ(controller.reactivated.size(), 1u);
    EXPECT_EQ(controller.reactivated[0].first, 0);
}

// Two texts compared through the controller's pool into the pair's excerpt, as the direct
// run of each matcher compares them.
TEST(DiffControllerLifecycleTest, ComparedOnThePoolThePairsChangesAreTheDirectRunsChanges)
{
    const vindle_test::SGeneratedPair lines = vindle_test::edited_family(3, 5000, 0.02);
    const std::string a = vindle_test::joined(lines.a), b = vindle_test::joined(lines.b);
    for (uint32_t code : {vindle_test::positional_code, vindle_test::rolling_hash_code})
    {
        SCOPED_TRACE(code);
        LiveController controller(a, b);
        controller.association->encapsulation_code = uint16_t(code);
        // The constructor set the excerpt up under code 1, so it is set up again once the code has
        // changed and before anything is launched.
        controller.set_up_excerpts(*controller.association, controller.pair, -1);
        controller.launch();
        // A wait can end before the comparison is complete, so waiting and applying alternate
        // until applying has emptied the list. With a null breaker nothing can ask the wait to
        // stop, and a false return is a failure.
        while (!controller.comparison_providers.is_empty())
        {
            ASSERT_TRUE(controller.wait_for_comparisons(nullptr));
            controller.apply_comparison_results();
        }
        EXPECT_TRUE(controller.errors.is_empty());
        std::vector<Range2> direct;
        ASSERT_EQ(vindle_test::direct_changes(a, b, code, direct).code(), 0);
        EXPECT_EQ(controller.pair_changes(), direct);
        EXPECT_EQ(controller.files[0].busy_comparisons, 0);
        // Results may be applied over several passes, so the number of events is not fixed; at
        // least one must arrive.
        EXPECT_GE(controller.events.received.size(), 1u);
    }
}

TEST(DiffControllerLifecycleTest, StoppingAFileAppliesWhatWasCollectedAndReleasesTheFile)
{
    LiveController controller("abcdefgh", "abXdefgh");
    // Indexing is done for its side effect: it makes an entry for association 1 in the preparation
    // provider, which stop_file must then remove.
    controller.preparation_provider->files[0].get_associations()[1];
    controller.launch();
    // Finished and reported, not yet collected.
    while (controller.providers_task->provider_count() > 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The test does not call apply_comparison_results itself, so the change found below was
    // applied by stop_file. The busy count must be 0 and the text excerpt released afterwards.
    controller.stop_file(0);
    EXPECT_TRUE(controller.comparison_providers.is_empty());
    EXPECT_EQ(controller.preparation_provider->files[0].associations->Count(), 0);
    EXPECT_EQ(controller.pair_changes(), (std::vector<Range2>{Range2(2, 2, 3, 3)}));
    EXPECT_EQ(controller.files[0].busy_comparisons, 0);
    EXPECT_FALSE(controller.files[0].text_excerpt);
}

// A matcher that polls its breaker slowly until told to stop.
class SlowAlgorithms : public vindle_test::MatcherAlgorithms
{
public:
    ZubSmartPtr<seq::DiffAlgorithm>
    get_differentiation_algorithm(uint32_t,
                                  ZubSmartPtr<seq::IndirectMatchSpace>& match_space) const override
    {
        match_space.set(new seq::IndirectMatchSpace());
        // The two callbacks record progress in state: 1 when the matcher has started, 2 when it
        // has ended. They capture this, so the algorithms object must outlive the matcher.
        return ZubSmartPtr<seq::DiffAlgorithm>(new vindle_test::BreakerPollingMatcher(
            [this] { state = 1; }, [this] { state = 2; }, 20, 20));
    }

    // Atomic because a pool thread writes it while the test's thread reads it, and mutable because
    // the overriding method is const.
    mutable std::atomic<int> state{0};
};

TEST(DiffControllerLifecycleTest, TeardownWaitsForRunningTasksBeforeThePoolAndTheMembersGo)
{
    {
        // Covers teardown of a controller whose pool has had no comparison to run.
        LiveController never_run;
    }
    // Declared outside the controller's block, so it still exists while the controller's
    // destructor waits for the matcher that writes to it.
    SlowAlgorithms slow;
    {
        LiveController controller;
        controller.set_algorithms_controller(&slow);
        controller.launch();
        // Without this wait the controller could be destroyed before the matcher had started, and
        // the test would not cover a running task.
        while (slow.state == 0)
            std::this_thread::yield();
    }
    // A value of 1 here would mean that the destructor had returned while the matcher was still
    // polling.
    EXPECT_EQ(slow.state.load(), 2);
}

} // namespace
