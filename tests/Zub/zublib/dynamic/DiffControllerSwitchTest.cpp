// The diff controller as it is built, its on/off switch (switching off waits for the
// comparisons running), re-initialisation and the error list shared with the worker
// threads. Also run under ThreadSanitizer and AddressSanitizer.
#include "tests/support/PoolComparison.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{

namespace seq = Zub::Differentiation::Seq;
using Zub::Differentiation::DynamicText::DiffController;
using ull = unsigned long long;

// Counts the dispatches the switch runs.
class SwitchController : public vindle_test::PoolController
{
public:
    using DiffController::add_error;
    using DiffController::add_file_record;
    using DiffController::add_pair_record;
    using DiffController::associations;
    using DiffController::files;
    using DiffController::files_pairs;
    using DiffController::identified_items;
    using DiffController::set_busy;
    using DiffController::started;

    // The count goes up before the base method runs, so a dispatch that finds nothing to do is
    // counted as well.
    void dispatch_demands() override
    {
        ++dispatches;
        DiffController::dispatch_demands();
    }

    int dispatches = 0;
};

TEST(DiffControllerSwitchTest, ANewControllerHoldsNothingAndHasStartedItsTwoWorkers)
{
    // The using declarations open the members to the test. Deriving from the controller itself,
    // not from the pool test class, checks the state its own default constructor leaves.
    struct Fresh : DiffController
    {
        using DiffController::collect_delay;
        using DiffController::files;
        using DiffController::files_pairs;
        using DiffController::identified_items;
        using DiffController::pool;
        using DiffController::providers_task;
        using DiffController::started;
    } controller;
    EXPECT_EQ(controller.files.nb_elem(), 0u);
    EXPECT_EQ(controller.files_pairs.nb_elem(), 0u);
    EXPECT_EQ(controller.identified_items.Count(), 0u);
    EXPECT_FALSE(controller.started);
    // Identifiers 1 and 2 are the first two set_association hands out; 0 and the largest value are
    // the ends of the range. None may find an association yet.
    for (ull identifier : {0ull, 1ull, 2ull, ~0ull})
        EXPECT_EQ(controller.get_association(identifier), nullptr) << identifier;
    EXPECT_EQ(controller.collect_delay, 0x3FFFFFFFFFFFFFFFull);
    EXPECT_EQ(controller.pool->worker_count(), 2);
    EXPECT_EQ(controller.providers_task->provider_count(), 1);
}

// Code 9: announces that it runs, then blocks until released, and says when it is done.
class GatedAlgorithms : public vindle_test::MatcherAlgorithms
{
public:
    class Gated final : public Zub::AlgorithmSpecificInfoRefCount<seq::DiffAlgorithm>
    {
    public:
        // Holds a reference, so the owner must outlive the comparison. The tests wait for the
        // comparison to end before their GatedAlgorithms goes out of scope.
        explicit Gated(GatedAlgorithms& owner) : m_owner(owner) {}
        ZubError differentiate(seq::Input* const[2], const seq::SComparisonRange&,
                               seq::IMatchSpace*, seq::IResultSpace*, Zub::IProgressW*,
                               ZubRunnableBreaker*, ZubSmartPtr<SAddendum>*) override
        {
            // The order of the flags is what the tests read: running means a worker is inside the
            // comparison, done means it got past the gate.
            m_owner.running = true;
            // The breaker parameter is unnamed and not asked, so a request to stop cannot shorten
            // this wait. Whoever stops the controller has to wait until released is set.
            while (!m_owner.released)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            m_owner.done = true;
            return ZubError(0);
        }

    private:
        GatedAlgorithms& m_owner;
    };

    ZubSmartPtr<seq::DiffAlgorithm>
    get_differentiation_algorithm(uint32_t code,
                                  ZubSmartPtr<seq::IndirectMatchSpace>& match_space) const override
    {
        // Codes other than 9 keep the matchers of the base class, so one object can serve gated
        // and ordinary comparisons.
        if (code != 9)
            return MatcherAlgorithms::get_differentiation_algorithm(code, match_space);
        match_space.set(new seq::IndirectMatchSpace());
        // The method is const but Gated writes the owner's flags. The cast is valid because the
        // tests create their GatedAlgorithms as non-const objects.
        return ZubSmartPtr<seq::DiffAlgorithm>(new Gated(const_cast<GatedAlgorithms&>(*this)));
    }

    // A worker thread writes running and done while the test's threads read them, and released
    // goes the other way, hence atomics.
    std::atomic<bool> running{false}, released{false}, done{false};
};

TEST(DiffControllerSwitchTest, TheSwitchDispatchesOnceAndSwitchingOffWaitsForTheWork)
{
    SwitchController controller;
    // Off while off: nothing.
    EXPECT_FALSE(controller.set_active(false));
    EXPECT_EQ(controller.dispatches, 0);
    // set_active returns the state before the call: false for this first switch on, true for the
    // repeat. The repeat changes nothing, so the count below stays at 1.
    EXPECT_FALSE(controller.set_active(true));
    EXPECT_TRUE(controller.set_active(true));
    EXPECT_EQ(controller.dispatches, 1);
    EXPECT_TRUE(controller.started);

    GatedAlgorithms algorithms;
    controller.set_algorithms_controller(&algorithms);
    const std::string text(32, 'a');
    controller.launch_texts(vindle_test::byte_text(text), text.size(), vindle_test::byte_text(text),
                            text.size(), 9);
    // Without this wait the switch could be turned off before a worker had entered the comparison,
    // and done would then prove nothing.
    while (!algorithms.running)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // set_active(false) blocks the test's thread, so another thread has to open the gate. The 50
    // ms give the call time to return too early if it did not wait.
    std::thread release(
        [&algorithms]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            algorithms.released = true;
        });
    // True is again the former state. The next line reads done without polling, so it holds only
    // if the call came back after the comparison had ended.
    EXPECT_TRUE(controller.set_active(false));
    EXPECT_TRUE(algorithms.done);
    release.join();
    EXPECT_FALSE(controller.started);
    EXPECT_EQ(controller.dispatches, 1);
    // deactivate is the same switch.
    controller.set_active(true);
    // The second dispatch comes from the switching on just above; deactivate adds none.
    controller.deactivate();
    EXPECT_FALSE(controller.started);
    EXPECT_EQ(controller.dispatches, 2);
}

TEST(DiffControllerSwitchTest, ReinitialisingDropsTheAssociationsAndRestartsTheIdentifiers)
{
    SwitchController controller;
    Zub::Differentiation::DynamicText::STextAssociation description;
    // Identifiers count up from 1. The end of the test asks again and must get 1, not 3.
    EXPECT_EQ(controller.set_association(description), 1u);
    EXPECT_EQ(controller.set_association(description), 2u);
    controller.set_active(true);

    // A comparison of association 1 on a pair, running when the controller is re-initialised.
    controller.add_file_record();
    controller.add_file_record();
    controller.add_pair_record(0, 1, false);
    GatedAlgorithms algorithms;
    controller.set_algorithms_controller(&algorithms);
    const std::string text(32, 'a');
    // The provider is launched from bare texts, so the test itself gives it the association and
    // marks its files busy, as the cancelling code expects to find them.
    const auto provider = controller.launch_texts(vindle_test::byte_text(text), text.size(),
                                                  vindle_test::byte_text(text), text.size(), 9);
    provider->scope.association = controller.get_association(1);
    // Raises the busy count of the pair's files. It must be back at 0 after re-initialisation, or
    // file 0 would still look occupied.
    controller.set_busy(provider->scope, true);
    while (!algorithms.running)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::thread release(
        [&algorithms]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            algorithms.released = true;
        });
    // Blocks until the helper thread opens the gate, as switching off does, and then drops the
    // provider together with association 1.
    controller.reinitialise();
    release.join();
    EXPECT_TRUE(algorithms.done);
    // Gone with the association it names, its files no longer busy.
    EXPECT_TRUE(controller.comparison_providers.is_empty());
    EXPECT_EQ(controller.files[0].busy_comparisons, 0);
    EXPECT_FALSE(controller.started);
    EXPECT_TRUE(controller.associations.is_empty());
    // Switched on again, its dispatch finds nothing to retire.
    EXPECT_FALSE(controller.set_active(true));
    // One dispatch from each of the two switchings on, so reinitialise ran none itself.
    EXPECT_EQ(controller.dispatches, 2);
    controller.deactivate();
    EXPECT_EQ(controller.identified_items.Count(), 0u);
    EXPECT_EQ(controller.set_association(description), 1u);
    EXPECT_EQ(controller.pool->worker_count(), 2);
    EXPECT_EQ(controller.providers_task->provider_count(), 1);
}

TEST(DiffControllerSwitchTest, ARestoreRecordIsFreedByItsLastRelease)
{
    // A new record starts with count 0: two add_ref calls and one release leave 1. The release
    // that reaches 0 returns true and frees the record, so it must not be touched afterwards.
    auto* restore = new DiffController::RestoreInformation();
    restore->add_ref();
    restore->add_ref();
    restore->identifiers.AddTail(7);
    EXPECT_FALSE(restore->release());
    EXPECT_EQ(restore->get_ref_count(), 1);
    EXPECT_TRUE(restore->release()); // the leak check of the sanitizer run sees the rest
}

TEST(DiffControllerSwitchTest, ErrorsFromFourThreadsAreTakenOnceEach)
{
    SwitchController controller;
    constexpr int per_thread = 2000;
    // The caller's old content goes first.
    CZUBList<DiffController::SError> taken;
    // An entry that must disappear: take_errors replaces the list it is given instead of appending
    // to it.
    taken.AddTail(DiffController::SError{1, ZubDescStr("old")});
    controller.take_errors(taken);
    EXPECT_TRUE(taken.is_empty());

    // Made here: the number formatting's tables are set up on first use.
    std::vector<ZubDescStr> numbers;
    for (int i = 0; i < per_thread; ++i)
        numbers.push_back(ZubDescStr::from_integer(i, 10));
    // Starts at the number of threads. A thread takes itself off after its last add_error, so at 0
    // no more errors can arrive.
    std::atomic<int> running{4};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&controller, &running, &numbers, t]
            {
                // The code names the thread and the text names the step, so each of the 8000
                // errors is unique and a lost or doubled one can be told apart.
                for (int i = 0; i < per_thread; ++i)
                    controller.add_error(1000 + t, numbers[size_t(i)]);
                --running;
            });
    // A multiset keeps duplicates, so an error handed out twice would show as a count of 2.
    std::multiset<std::pair<int, std::string>> seen;
    auto take = [&]
    {
        CZUBList<DiffController::SError> list;
        controller.take_errors(list);
        for (auto e = list.Begin(); e != list.End(); ++e)
            seen.insert(
                {e->code, std::string(reinterpret_cast<const char*>(e->description.get_data()),
                                      e->description.get_byte_length())});
    };
    // Takes while the threads still add, which is the contention under test.
    while (running > 0)
        take();
    for (auto& thread : threads)
        thread.join();
    // Errors added between the last take in the loop and the end of the threads are still in the
    // controller; this call fetches them.
    take();
    ASSERT_EQ(seen.size(), size_t(4 * per_thread));
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < per_thread; ++i)
            ASSERT_EQ(seen.count({1000 + t, std::to_string(i)}), 1u) << t << " " << i;
}

} // namespace
