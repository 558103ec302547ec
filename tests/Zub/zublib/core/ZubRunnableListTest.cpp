// ZubRunnableList: the queue in step and drain modes, as handler and provider, and under
// concurrent producers; ZubDummyRunnable, the finished runnable it refuses.
#include "Zub/zublib/core/ZubRunnableList.h"

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubDummyRunnable.h"
#include "Zub/zublib/core/ZubWatcher.h"
#include "tests/Zub/zublib/core/ZubRunnableTestSupport.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace std::chrono_literals;
using vindle_test::RecordingSignaler;
using vindle_test::TestRunnable;

using RunnablePtr = ZubSmartPtr<ZubRunnable>;
using ListPtr = ZubSmartPtr<ZubRunnableList>;
using Weak = ZubRunnable::WeakSignaler;

// A runnable that appends its name to a shared log at each step.
RunnablePtr logging(std::vector<std::string>& log, std::string name, int steps = 1)
{
    auto remaining = std::make_shared<int>(steps);
    return RunnablePtr(new TestRunnable(
        [&log, name, remaining](TestRunnable&, bool, bool& again)
        {
            log.push_back(name);
            again = --*remaining > 0;
        }));
}

TEST(ZubRunnableListTest, RunOnAnEmptyListFiresEndSignalersOnceWhenTheFlagWasClear)
{
    ListPtr list(new ZubRunnableList(false, true));
    EXPECT_FALSE(list->is_task_finished());
    EXPECT_FALSE(list->get_setting1());
    EXPECT_TRUE(list->get_setting2());
    ZubSmartPtr<RecordingSignaler> signaler(new RecordingSignaler());
    list->add_end_signaler(Weak(signaler.pointer()));

    bool again = true;
    list->run(true, again, nullptr);
    EXPECT_FALSE(again);
    EXPECT_TRUE(list->is_task_finished());
    EXPECT_EQ(signaler->subjects(), std::vector<ZubRunnable*>{list.pointer()});

    ZubSmartPtr<RecordingSignaler> second(new RecordingSignaler());
    list->run(false, again, nullptr);
    EXPECT_EQ(signaler->count(), 1u);
    EXPECT_FALSE(again);
}

TEST(ZubRunnableListTest, AFinishedRunnableIsNotQueued)
{
    ListPtr list(new ZubRunnableList(false, true));
    list->add_runnable(RunnablePtr(new ZubDummyRunnable()));
    RunnablePtr finished(new TestRunnable());
    finished->set_task_finished();
    list->add_runnable(finished);
    list->add_runnable(RunnablePtr());
    EXPECT_EQ(list->get_count(), 0);
    EXPECT_FALSE(list->is_task_finished()) << "a refused runnable leaves the flag alone";

    list->add_runnable(RunnablePtr(new TestRunnable()));
    EXPECT_EQ(list->get_count(), 1);
}

TEST(ZubRunnableListTest, StepModeRunsOneStepOfTheHeadAndKeepsItWhileItAsksForMore)
{
    std::vector<std::string> log;
    ListPtr list(new ZubRunnableList(false, true));
    list->add_runnable(logging(log, "a", 2));
    list->add_runnable(logging(log, "b"));

    const std::vector<std::pair<std::vector<std::string>, bool>> expected = {
        {{"a"}, true}, {{"a", "a"}, true}, {{"a", "a", "b"}, false}};
    for (const auto& [log_after, again_after] : expected)
    {
        bool again = !again_after;
        list->run(true, again, nullptr);
        EXPECT_EQ(log, log_after);
        EXPECT_EQ(again, again_after);
        EXPECT_EQ(list->is_task_finished(), !again_after);
    }
    EXPECT_EQ(list->get_count(), 0);
}

TEST(ZubRunnableListTest, RunPassesThreadedAndDropsFinishedHeadsFirst)
{
    ListPtr list(new ZubRunnableList(false, true));
    std::vector<bool> threaded_seen;
    auto record = [&](TestRunnable&, bool threaded, bool&) { threaded_seen.push_back(threaded); };
    RunnablePtr finished_later(new TestRunnable(record));
    list->add_runnable(finished_later);
    list->add_runnable(RunnablePtr(new TestRunnable(record)));
    list->add_runnable(RunnablePtr(new TestRunnable(record)));
    finished_later->set_task_finished();

    bool again = false;
    list->run(true, again, nullptr);
    EXPECT_TRUE(again);
    list->run(false, again, nullptr);
    EXPECT_FALSE(again);
    EXPECT_EQ(threaded_seen, (std::vector<bool>{true, false}));
}

TEST(ZubRunnableListTest, DrainModeRunsRunnablesAddedDuringTheCall)
{
    std::vector<std::string> log;
    ListPtr list(new ZubRunnableList(false, true));
    ZubRunnableList* raw_list = list.pointer();
    list->add_runnable(RunnablePtr(new TestRunnable(
        [&](TestRunnable&, bool, bool& again)
        {
            log.push_back("first");
            if (log.size() == 1)
            {
                raw_list->add_runnable(logging(log, "added", 3));
                again = true; // one more step of this one before the added one
            }
        })));
    list->add_runnable(logging(log, "second"));

    bool again = true;
    list->run(false, again, nullptr);
    EXPECT_FALSE(again);
    EXPECT_EQ(log,
              (std::vector<std::string>{"first", "first", "second", "added", "added", "added"}));
    EXPECT_EQ(list->get_count(), 0);
    EXPECT_TRUE(list->is_task_finished());
}

TEST(ZubRunnableListTest, QueryRunnableHandsOutTheHeadOrKeepsTheSignaler)
{
    ListPtr list(new ZubRunnableList(false, true));
    ZubSmartPtr<RecordingSignaler> signaler(new RecordingSignaler());
    RunnablePtr out;
    bool exhausted = true;
    EXPECT_FALSE(list->query_runnable(out, exhausted, signaler));
    EXPECT_FALSE(exhausted);
    EXPECT_FALSE(out);
    EXPECT_EQ(signaler->get_ref_count(), 2) << "the list keeps the signaler";

    RunnablePtr first(new TestRunnable());
    RunnablePtr second(new TestRunnable());
    list->add_runnable(first);
    EXPECT_EQ(signaler->subjects(), std::vector<ZubRunnable*>{list.pointer()});
    list->add_runnable(second);
    EXPECT_EQ(signaler->count(), 2u);

    EXPECT_TRUE(list->query_runnable(out, exhausted, signaler));
    EXPECT_EQ(out, first);
    EXPECT_EQ(first->get_ref_count(0), 2) << "moved out, not copied";
    EXPECT_EQ(list->get_count(), 1);

    list->cancel_query_runnable(nullptr);
    EXPECT_EQ(signaler->get_ref_count(), 1);
    list->add_runnable(RunnablePtr(new TestRunnable()));
    EXPECT_EQ(signaler->count(), 2u);
}

TEST(ZubRunnableListTest, AnExceptionLeavesTheRunnableAtTheHeadAndTheLockFree)
{
    ListPtr list(new ZubRunnableList(false, true));
    RunnablePtr thrower(new TestRunnable(
        [](TestRunnable& self, bool, bool&)
        {
            if (self.steps <= 2)
                throw std::runtime_error("step");
        }));
    list->add_runnable(thrower);

    for (bool threaded : {true, false})
    {
        SCOPED_TRACE(threaded);
        bool again = false;
        EXPECT_THROW(list->run(threaded, again, nullptr), std::runtime_error);
        // Another thread can take the list's lock.
        auto added = std::make_shared<std::atomic<bool>>(false);
        ZubRunnableList* raw_list = list.pointer();
        std::thread(
            [raw_list, added]
            {
                raw_list->add_runnable(RunnablePtr(new TestRunnable()));
                *added = true;
            })
            .join();
        EXPECT_TRUE(added->load());
        RunnablePtr head;
        bool exhausted = false;
        ASSERT_TRUE(list->query_runnable(head, exhausted, {}));
        EXPECT_EQ(head, thrower) << "the runnable stays at the head";
        // Put it back in front of the added one.
        list->add_runnable(head);
        list->query_runnable(head, exhausted, {});
        list->add_runnable(head);
    }
    bool again = true;
    list->run(false, again, nullptr);
    EXPECT_EQ(static_cast<TestRunnable*>(thrower.pointer())->steps.load(), 3);
    EXPECT_EQ(list->get_count(), 0);
}

// The running head takes itself off the list through query_runnable (as a worker would);
// the list must not remove the new head after the step.
TEST(ZubRunnableListTest, AHeadTakenByAnotherConsumerIsNotRemovedTwice)
{
    std::vector<std::string> log;
    ListPtr list(new ZubRunnableList(false, true));
    ZubRunnableList* raw_list = list.pointer();
    RunnablePtr taken;
    list->add_runnable(RunnablePtr(new TestRunnable(
        [&](TestRunnable&, bool, bool&)
        {
            bool exhausted = false;
            raw_list->query_runnable(taken, exhausted, {});
        })));
    list->add_runnable(logging(log, "next"));

    bool again = false;
    list->run(true, again, nullptr);
    EXPECT_TRUE(taken);
    EXPECT_TRUE(again);
    EXPECT_EQ(list->get_count(), 1);
    list->run(true, again, nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"next"});
    EXPECT_FALSE(again);
}

class CountingWatcher : public IZubWatcher
{
public:
    void vw_destroyed(ZubWatcherBase*) override { ++destroyed; }
    int destroyed = 0;
};

TEST(ZubRunnableListTest, DestroyingTheListDropsItsRunnablesAndTellsItsWatchers)
{
    std::atomic<bool> destroyed{false};
    bool ran = false;
    auto* queued = new TestRunnable([&ran](TestRunnable&, bool, bool&) { ran = true; }, &destroyed);
    CountingWatcher receiver;
    ZubWatcher<ZubRunnableList> watcher(&receiver);
    ZubSmartPtr<RecordingSignaler> query_signaler(new RecordingSignaler());
    {
        ListPtr list(new ZubRunnableList(false, true));
        watcher.set_watched_object(list.pointer());
        EXPECT_EQ(list->watched().count_watchers(), 1);
        RunnablePtr out;
        bool exhausted = false;
        list->query_runnable(out, exhausted, query_signaler);
        list->add_runnable(RunnablePtr(queued));
        EXPECT_EQ(query_signaler->get_ref_count(), 2);
    }
    EXPECT_TRUE(destroyed.load());
    EXPECT_FALSE(ran);
    EXPECT_EQ(receiver.destroyed, 1);
    EXPECT_FALSE(watcher.is_chained());
    EXPECT_EQ(query_signaler->get_ref_count(), 1);
}

// 8 producer threads add runnables while the owner runs the list in steps; every runnable
// runs exactly once and in each producer's order. Bounded: 8 x 500 runnables.
TEST(ZubRunnableListTest, ConcurrentProducersAndStepwiseOwner)
{
    constexpr int producers = 8;
    constexpr int per_producer = 500;
    ListPtr list(new ZubRunnableList(false, true));
    std::vector<std::vector<int>> seen(producers);
    std::atomic<int> done_producers{0};
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
    {
        threads.emplace_back(
            [&, p]
            {
                for (int i = 0; i < per_producer; ++i)
                {
                    list->add_runnable(RunnablePtr(
                        new TestRunnable([&seen, p, i](TestRunnable&, bool, bool&)
                                         { seen[static_cast<std::size_t>(p)].push_back(i); })));
                }
                ++done_producers;
            });
    }
    bool again = true;
    while (done_producers.load() < producers || again)
        list->run(true, again, nullptr);
    for (auto& thread : threads)
        thread.join();
    list->run(false, again, nullptr);
    for (const auto& order : seen)
    {
        ASSERT_EQ(order.size(), static_cast<std::size_t>(per_producer));
        for (int i = 0; i < per_producer; ++i)
            EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    }
}

// ---------------------------------------------------------------------------

TEST(ZubDummyRunnableTest, IsOverAtOnceAndGivesBackItsOutcome)
{
    ZubError::clear_thread_description();
    ZubSmartPtr<ZubDummyRunnable> dummy(
        new ZubDummyRunnable(ZubDescriptiveError(1004, ZubDescStr("stopped"))));
    EXPECT_TRUE(dummy->is_started());
    EXPECT_TRUE(dummy->is_task_finished());
    EXPECT_TRUE(dummy->is_ready());
    bool again = true;
    dummy->run(true, again, nullptr);
    EXPECT_FALSE(again);

    ZubError::clear_thread_description();
    EXPECT_EQ(dummy->get_completion_state().code(), 1004);
    EXPECT_EQ(ZubDescriptiveError(ZubError(1004)).get_full_text(), ZubDescStr("stopped"));
    EXPECT_EQ(ZubDummyRunnable().get_completion_state().code(), 0);
}

} // namespace
