// ZubThreadPool: lazy workers, the finishing run, suspension, cancel, swallowed exceptions,
// the breaker's refusal, run_and_wait from a worker and from outside, priorities, and the
// spread of a burst queued while a worker polls.
#include "Zub/zublib/core/ZubThreadPool.h"

#include "Zub/zublib/core/ZubRunnableBreaker.h"
#include "tests/Zub/zublib/core/ZubRunnableTestSupport.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using vindle_test::TestRunnable;
using RunnablePtr = ZubSmartPtr<ZubRunnable>;
using PoolPtr = ZubSmartPtr<ZubThreadPool>;
using TestPtr = ZubSmartPtr<TestRunnable>;

// Polls `done` every millisecond for at most 5 s; true when it became true.
bool eventually(const std::function<bool()>& done)
{
    const auto deadline = Clock::now() + 5s;
    // The condition is tested before the deadline, so one that already holds costs no sleep, and
    // one that comes true during the last sleep is still accepted.
    while (!done())
    {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// One step that finishes the task.
TestPtr finishing()
{
    // The step reports its end through set_task_finished() and leaves `again` untouched.
    return TestPtr(
        new TestRunnable([](TestRunnable& self, bool, bool&) { self.set_task_finished(); }));
}

// A step that waits (at most 5 s) until the runnable is cancelled, then returns unfinished.
TestPtr until_cancelled(std::atomic<bool>* entered)
{
    // `entered` is kept as a plain pointer and must outlive the step. The result of `eventually`
    // is ignored on purpose: if no cancel comes, the step returns after 5 s and the test fails on
    // its counts instead of hanging.
    return TestPtr(new TestRunnable(
        [entered](TestRunnable& self, bool, bool&)
        {
            entered->store(true);
            eventually([&self] { return self.cancels.load() > 0; });
        }));
}

TEST(ZubThreadPoolTest, ThreadCountZeroQueuesAndANonThreadedRunLeavesTheQueue)
{
    // The first argument comes back from get_reserved(); the second is the number of threads, and
    // with 0 no worker is ever started.
    PoolPtr pool(new ZubThreadPool(3, 0));
    EXPECT_EQ(pool->get_reserved(), 3);
    // Starts as true so that the threaded run on an empty queue has to clear it.
    bool again = true;
    pool->run(true, again, nullptr);
    EXPECT_FALSE(again);

    // Nothing can take these two, so they show what each kind of run does to a queue without
    // workers.
    TestPtr first = finishing(), second = finishing();
    pool->add_runnable(first);
    pool->add_runnable(second);
    EXPECT_EQ(pool->queued_count(), 2);
    EXPECT_EQ(pool->worker_count(), 0);
    // With work still queued, the threaded run asks to be called again but runs none of it on the
    // calling thread.
    pool->run(true, again, nullptr);
    EXPECT_TRUE(again);
    EXPECT_EQ(pool->queued_count(), 2);

    const auto start = Clock::now();
    // The non-threaded run normally waits for the workers to empty the queue. Without workers that
    // would never happen, so it must return promptly, mark the pool finished with code 0 and leave
    // both runnables queued and unrun.
    pool->run(false, again, nullptr);
    EXPECT_LT(Clock::now() - start, 2s);
    EXPECT_FALSE(again);
    EXPECT_TRUE(pool->is_task_finished());
    EXPECT_EQ(pool->queued_count(), 2);
    EXPECT_EQ(first->steps.load() + second->steps.load(), 0);
    EXPECT_EQ(pool->get_completion_state().code(), 0);
}

TEST(ZubThreadPoolTest, NonThreadedRunRunsTheQueueEmptyAndTheNextAddStartsFreshWorkers)
{
    PoolPtr pool(new ZubThreadPool(0, 2));
    std::vector<TestPtr> runnables;
    for (int i = 0; i < 20; ++i)
    {
        // Several steps each, to check that workers keep a runnable while it asks again.
        auto left = std::make_shared<std::atomic<int>>(3);
        // The counter goes 3, 2, 1, 0, so `again` is true after the first two steps and false
        // after the third: three steps in all. A step called with `threaded` false would end the
        // runnable at once, and the step count would show it.
        runnables.emplace_back(new TestRunnable([left](TestRunnable&, bool threaded, bool& again)
                                                { again = threaded && --*left > 0; }));
        pool->add_runnable(runnables.back());
    }
    // Twenty runnables still make only two workers, the number given to the constructor.
    EXPECT_EQ(pool->worker_count(), 2);
    bool again = true;
    // Returns only after the queue was run empty and the workers have ended, which is why the
    // counts can be checked without polling.
    pool->run(false, again, nullptr);
    EXPECT_FALSE(again);
    EXPECT_EQ(pool->worker_count(), 0);
    EXPECT_EQ(pool->queued_count(), 0);
    for (const TestPtr& runnable : runnables)
        EXPECT_EQ(runnable->steps.load(), 3);

    TestPtr later = finishing();
    pool->add_runnable(later);
    // A single runnable is enough to bring back the full set: the number of workers follows the
    // thread count and not the length of the queue.
    EXPECT_EQ(pool->worker_count(), 2);
    EXPECT_TRUE(eventually([&] { return later->is_task_finished(); }));
}

// With idle polling, runnables queued one by one reach the polling worker without a
// wake-up; a burst queued while it polls must still spread over the waiting workers at once
// (each would otherwise stay in its wait slice for up to a second).
TEST(ZubThreadPoolTest, RunnablesQueuedTogetherRunSideBySideAfterOneByOne)
{
    constexpr int kWorkers = 4;
    PoolPtr pool(new ZubThreadPool(0, kWorkers));
    pool->set_idle_polling(true);
    for (int round = 0; round < 3; ++round)
    {
        // Each waited for without sleeping, so that the next comes while a worker polls.
        for (int i = 0; i < 50; ++i)
        {
            // A new runnable for each pass, waited for before the next is added, so at most one is
            // queued at a time.
            TestPtr single = finishing();
            pool->add_runnable(single);
            const auto deadline = Clock::now() + 5s;
            while (!single->is_task_finished() && Clock::now() < deadline)
                std::this_thread::yield();
            ASSERT_TRUE(single->is_task_finished());
        }
        // Both counters are shared pointers copied into each step, so they live as long as the
        // last runnable that uses them.
        auto started = std::make_shared<std::atomic<int>>(0);
        auto met = std::make_shared<std::atomic<int>>(0);
        std::vector<TestPtr> burst;
        for (int i = 0; i < kWorkers; ++i)
            burst.emplace_back(new TestRunnable(
                [started, met](TestRunnable& self, bool, bool&)
                {
                    // The steps meet at a barrier: each counts itself, then waits up to 500 ms for
                    // all four. That limit lies below the one-second wait slice, so a worker that
                    // was left asleep makes the others give up. With three on time and one late,
                    // only the late one would find all four started, and `met` would end at 1.
                    ++*started;
                    const auto deadline = Clock::now() + 500ms;
                    while (started->load() < kWorkers && Clock::now() < deadline)
                        std::this_thread::sleep_for(100us);
                    // Read again because the loop also ends by its deadline.
                    if (started->load() == kWorkers)
                        ++*met;
                    self.set_task_finished();
                }));
        // The runnables were all built beforehand, so the additions follow each other closely and
        // really form a burst.
        for (const TestPtr& runnable : burst)
            pool->add_runnable(runnable);
        // Each step raises `met` before it marks itself finished, so the count is complete once
        // all are finished.
        ASSERT_TRUE(eventually(
            [&]
            {
                for (const TestPtr& runnable : burst)
                    if (!runnable->is_task_finished())
                        return false;
                return true;
            }));
        EXPECT_EQ(met->load(), kWorkers) << "round " << round;
    }
}

TEST(ZubThreadPoolTest, SuspendHoldsTheQueueAndResumeWakesTheWorkers)
{
    PoolPtr pool(new ZubThreadPool(0, 2));
    TestPtr starter = finishing();
    // Brings the workers up before the suspension, so the test is about existing workers that must
    // leave the queue alone and not about workers that were never started.
    pool->add_runnable(starter);
    ASSERT_TRUE(eventually([&] { return starter->is_task_finished(); }));

    pool->suspend();
    std::vector<TestPtr> held;
    for (int i = 0; i < 3; ++i)
    {
        held.push_back(finishing());
        pool->add_runnable(held.back());
    }
    // Time in which a worker that ignored the suspension would have taken something. The queue
    // length of exactly 3 then shows that none was even removed.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(pool->queued_count(), 3);
    for (const TestPtr& runnable : held)
        EXPECT_EQ(runnable->steps.load(), 0);

    pool->resume();
    EXPECT_TRUE(eventually(
        [&]
        {
            for (const TestPtr& runnable : held)
                if (!runnable->is_task_finished())
                    return false;
            return true;
        }));
}

TEST(ZubThreadPoolTest, CancelCancelsRunningAndQueuedAndReleasesTheQueuedUnrun)
{
    // One worker only: while it is held by the first runnable, the two added later can't begin.
    PoolPtr pool(new ZubThreadPool(0, 1));
    std::atomic<bool> entered{false};
    TestPtr running = until_cancelled(&entered);
    pool->add_runnable(running);
    // Without this wait the cancel could find the first runnable still queued, and the running
    // case would not be tested.
    ASSERT_TRUE(eventually([&] { return entered.load(); }));
    TestPtr queued_a = finishing(), queued_b = finishing();
    pool->add_runnable(queued_a);
    pool->add_runnable(queued_b);

    // The cancel has to reach the running step as well, since that step waits for it. The worker
    // has ended by the time the call returns, so the checks below need no polling.
    pool->cancel();
    EXPECT_EQ(running->cancels.load(), 1);
    EXPECT_EQ(queued_a->cancels.load(), 1);
    EXPECT_EQ(queued_b->cancels.load(), 1);
    EXPECT_EQ(queued_a->steps.load() + queued_b->steps.load(), 0);
    // Only the test's own references remain.
    EXPECT_EQ(queued_a->get_ref_count(0), 1);
    EXPECT_EQ(queued_b->get_ref_count(0), 1);
    EXPECT_EQ(pool->queued_count(), 0);
    EXPECT_EQ(pool->worker_count(), 0);

    // Usable again afterwards.
    TestPtr after = finishing();
    pool->add_runnable(after);
    EXPECT_TRUE(eventually([&] { return after->is_task_finished(); }));
}

TEST(ZubThreadPoolTest, ExceptionsFromRunnablesAreSwallowedAndTheWorkerGoesOn)
{
    // With a single worker, `after` can finish only if that same worker survived both throws or
    // was replaced; the final count of one goes with it.
    PoolPtr pool(new ZubThreadPool(0, 1));
    TestPtr throws_std(new TestRunnable(
        [](TestRunnable&, bool, bool& again)
        {
            again = true;
            throw std::runtime_error("step failed");
        }));
    TestPtr throws_zub(new TestRunnable([](TestRunnable&, bool, bool&) { throw ZubError(1050); }));
    TestPtr after = finishing();
    pool->add_runnable(throws_std);
    pool->add_runnable(throws_zub);
    pool->add_runnable(after);
    ASSERT_TRUE(eventually([&] { return after->is_task_finished(); }));
    // A runnable that threw is dropped, even when it had asked for another step.
    EXPECT_EQ(throws_std->steps.load(), 1);
    EXPECT_EQ(throws_zub->steps.load(), 1);
    EXPECT_EQ(pool->worker_count(), 1);
}

TEST(ZubThreadPoolTest, NonThreadedRunWithABreaker)
{
    // A breaker that agrees waits for the runnables and records 0.
    {
        PoolPtr pool(new ZubThreadPool(0, 2));
        std::vector<TestPtr> runnables;
        for (int i = 0; i < 5; ++i)
        {
            runnables.push_back(finishing());
            pool->add_runnable(runnables.back());
        }
        // A breaker with a time limit keeps the wait bounded, and the limit is far longer than
        // these five short steps need.
        ZubRunnableBoundedTimeBreaker breaker = ZubRunnableBoundedTimeBreaker::from_now(5000);
        bool again = true;
        pool->run(false, again, &breaker);
        EXPECT_EQ(pool->get_completion_state().code(), 0);
        for (const TestPtr& runnable : runnables)
            EXPECT_TRUE(runnable->is_task_finished());
    }
    // A breaker that refuses records 1004 and cancels the pool.
    {
        PoolPtr pool(new ZubThreadPool(0, 1));
        std::atomic<bool> entered{false};
        TestPtr running = until_cancelled(&entered);
        pool->add_runnable(running);
        // The only worker is now inside a step that ends by cancellation, so work is certainly
        // unfinished when the breaker is asked.
        ASSERT_TRUE(eventually([&] { return entered.load(); }));
        TestPtr queued = finishing();
        pool->add_runnable(queued);

        ZubRunnableNoBreaker refusing(false);
        bool again = true;
        // The refusal ends the wait with 1004 and has the effects of cancel(): the running and the
        // queued runnable are cancelled once each, the queued one never runs, and no worker is
        // left.
        pool->run(false, again, &refusing);
        EXPECT_FALSE(again);
        EXPECT_EQ(pool->get_completion_state().code(), 1004);
        EXPECT_EQ(running->cancels.load(), 1);
        EXPECT_EQ(queued->cancels.load(), 1);
        EXPECT_EQ(queued->steps.load(), 0);
        EXPECT_EQ(pool->worker_count(), 0);
    }
}

TEST(ZubThreadPoolTest, RunAndWaitOnTheOnlyWorkerRunsItsOwnSubRunnables)
{
    // The outer runnable occupies the only worker. If run_and_wait merely queued the sub-runnables
    // and blocked, nobody would be left to run them, so it has to run them on the calling worker.
    PoolPtr pool(new ZubThreadPool(0, 1));
    std::vector<TestPtr> subs;
    // Built with its final size, because atomics can be neither copied nor moved and the vector
    // could not grow.
    std::vector<std::atomic<wxThreadIdType>> sub_threads(3);
    for (int i = 0; i < 3; ++i)
    {
        subs.emplace_back(new TestRunnable(
            [&sub_threads, i](TestRunnable& self, bool threaded, bool&)
            {
                // Run directly by the waiting worker, the sub-runnables get the non-threaded form
                // of the call.
                EXPECT_FALSE(threaded);
                sub_threads[i] = wxThread::GetCurrentId();
                self.set_task_finished();
            }));
    }
    // Starts as -1 so that the 0 checked later must come from run_and_wait.
    std::atomic<int> code{-1};
    std::atomic<wxThreadIdType> outer_thread{0};
    std::atomic<bool> found_itself{false};
    TestPtr outer(new TestRunnable(
        [&](TestRunnable& self, bool, bool&)
        {
            outer_thread = wxThread::GetCurrentId();
            // find_worker() looks for the worker of the calling thread, so it has to be called
            // inside the step; on the test's own thread it gives null, as checked at the end.
            ZubThreadPool::Thread* worker = pool->find_worker();
            found_itself = worker && worker->thread_id() == outer_thread.load();
            ZubThreadPool::RunnableList list;
            for (const TestPtr& sub : subs)
                list.AddTail(RunnablePtr(sub.pointer()));
            code = pool->run_and_wait(list, nullptr);
            self.set_task_finished();
        }));
    pool->add_runnable(outer);
    ASSERT_TRUE(eventually([&] { return outer->is_task_finished(); }));
    EXPECT_TRUE(found_itself.load());
    EXPECT_EQ(code.load(), 0);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(subs[i]->steps.load(), 1);
        EXPECT_EQ(sub_threads[i].load(), outer_thread.load());
        // The affinity of each sub-runnable names the thread that ran it, here the outer
        // runnable's.
        EXPECT_EQ(subs[i]->get_thread_affinity(), outer_thread.load());
    }
    EXPECT_EQ(pool->find_worker(), nullptr);
}

TEST(ZubThreadPoolTest, RunAndWaitFromOutsideThePoolWaitsThroughTheBreaker)
{
    PoolPtr pool(new ZubThreadPool(0, 2));
    ZubThreadPool::RunnableList empty;
    // An empty list succeeds at once and does not start the workers.
    EXPECT_EQ(pool->run_and_wait(empty, nullptr), 0);
    EXPECT_EQ(pool->worker_count(), 0);

    ZubThreadPool::RunnableList list;
    std::vector<TestPtr> subs;
    for (int i = 0; i < 4; ++i)
    {
        subs.push_back(finishing());
        list.AddTail(RunnablePtr(subs.back().pointer()));
    }
    ZubRunnableBoundedTimeBreaker breaker = ZubRunnableBoundedTimeBreaker::from_now(5000);
    // The caller is no worker of this pool, so the workers do the steps while this thread waits
    // and the breaker limits how long.
    EXPECT_EQ(pool->run_and_wait(list, &breaker), 0);
    for (const TestPtr& sub : subs)
        EXPECT_TRUE(sub->is_task_finished());

    // A refusing breaker while a runnable is unfinished gives 1004.
    pool->suspend();
    // The pool is suspended, so the runnable in this list can't finish before the refusing breaker
    // is asked, and the result does not depend on timing.
    ZubThreadPool::RunnableList held;
    // The temporary pointer lasts to the end of the statement; by then the list's own smart
    // pointer keeps the runnable alive.
    held.AddTail(RunnablePtr(finishing().pointer()));
    ZubRunnableNoBreaker refusing(false);
    EXPECT_EQ(pool->run_and_wait(held, &refusing), 1004);
    pool->cancel();
}

// Each of the pool's `count` workers runs one runnable that records the priority its worker
// was given (1000 when it runs elsewhere); the runnables meet at a barrier so that every
// worker takes one.
std::vector<int> worker_priorities(ZubThreadPool& pool, int count)
{
    auto arrived = std::make_shared<std::atomic<int>>(0);
    // The steps write into this vector by reference, each to its own index, so they need no lock
    // among themselves.
    std::vector<std::atomic<int>> priorities(static_cast<std::size_t>(count));
    std::vector<TestPtr> runnables;
    for (int i = 0; i < count; ++i)
    {
        runnables.emplace_back(new TestRunnable(
            [&pool, &priorities, arrived, count, i](TestRunnable& self, bool, bool&)
            {
                ++*arrived;
                eventually([&] { return arrived->load() >= count; });
                // Has to be asked on the worker's own thread, as find_worker() goes by the caller.
                // The fallback 1000 lies outside wxThread's range of 0 to 100 and can't be
                // mistaken for a real priority.
                ZubThreadPool::Thread* worker = pool.find_worker();
                priorities[static_cast<std::size_t>(i)] =
                    worker ? worker->get_applied_priority() : 1000;
                self.set_task_finished();
            }));
        pool.add_runnable(runnables.back());
    }
    eventually(
        [&]
        {
            for (const TestPtr& runnable : runnables)
                if (!runnable->is_task_finished())
                    return false;
            return true;
        });
    std::vector<int> result;
    // Taken by reference, since an atomic can't be copied; the plain integers are what the tests
    // compare.
    for (auto& priority : priorities)
        result.push_back(priority.load());
    return result;
}

TEST(ZubThreadPoolTest, SetPriorityReachesOnlyTheWorkersThatExist)
{
    PoolPtr pool(new ZubThreadPool(0, 2));
    EXPECT_EQ(pool->get_priority(), WXTHREAD_DEFAULT_PRIORITY);
    // Before the workers exist: stored only.
    pool->set_priority(10);
    EXPECT_EQ(pool->get_priority(), 10);
    const std::vector<int> defaults(2, WXTHREAD_DEFAULT_PRIORITY);
    // The additions inside worker_priorities start the workers, and these run with the default
    // although 10 is already stored.
    EXPECT_EQ(worker_priorities(*pool, 2), defaults);

    // Workers that exist take it.
    pool->set_priority(10);
    // The stored value was 10 before the second call too, so set_priority must not skip a value
    // that looks unchanged: this call is what takes the existing workers from the default to 10.
    EXPECT_EQ(worker_priorities(*pool, 2), std::vector<int>(2, 10));

    // A fresh set after a stop keeps the default.
    bool again = false;
    // The non-threaded run ends both workers, so the next additions create new ones, and those
    // don't take over the 10 applied to the old ones.
    pool->run(false, again, nullptr);
    EXPECT_EQ(worker_priorities(*pool, 2), defaults);
}

} // namespace
