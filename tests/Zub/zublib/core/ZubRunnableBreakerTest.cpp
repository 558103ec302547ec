// ZubRunnableBreaker: polling and signalled waits, the flag and deadline breakers, and the
// runnable waits built on them.
#include "Zub/zublib/core/ZubRunnableBreaker.h"

#include "Zub/zublib/core/ZubSemaphore.h"
#include "tests/Zub/zublib/core/ZubRunnableTestSupport.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using vindle_test::TestRunnable;
using RunnablePtr = ZubSmartPtr<ZubRunnable>;

long long ms_since(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Says yes `yes_count` times (-1: always), then no; counts the questions and records which
// waits were entered.
class CountingBreaker : public ZubRunnableBreaker
{
public:
    explicit CountingBreaker(int yes_count = -1) : m_yes_left(yes_count) {}

    bool vrb_yield() override
    {
        ++yields;
        if (m_yes_left < 0)
            return true;
        if (m_yes_left == 0)
            return false;
        --m_yes_left;
        return true;
    }
    bool vrb_wait_until(bool (*predicate)(void*), void* data, int32_t max_polls) override
    {
        ++wait_until_calls;
        last_max_polls = max_polls;
        return ZubRunnableBreaker::vrb_wait_until(predicate, data, max_polls);
    }
    bool vrb_wait_for_runnables(ZubRunnable* const* runnables, int32_t count) override
    {
        ++wait_for_runnables_calls;
        return ZubRunnableBreaker::vrb_wait_for_runnables(runnables, count);
    }

    std::atomic<int> yields{0};
    int wait_until_calls = 0;
    int wait_for_runnables_calls = 0;
    int32_t last_max_polls = 0;

private:
    std::atomic<int> m_yes_left;
};

// Predicate data: true from the `true_from`-th call on (1-based; 0 never).
struct PollScript
{
    int true_from;
    int calls = 0;
    static bool predicate(void* data)
    {
        auto* script = static_cast<PollScript*>(data);
        ++script->calls;
        return script->true_from != 0 && script->calls >= script->true_from;
    }
};

TEST(ZubRunnableBreakerTest, WaitUntilCountsPollsAndYields)
{
    struct Case
    {
        const char* name;
        int true_from;
        int32_t max_polls;
        int yes_count;
        bool result;
        int calls;
        int yields;
    };
    const Case cases[] = {
        {"0 polls, true", 1, 0, -1, true, 1, 0},
        {"0 polls, false: one call, no yield", 0, 0, -1, false, 1, 0},
        {"3 polls run out", 0, 3, -1, false, 4, 3},
        {"true on the third call", 3, 10, -1, true, 3, 2},
        {"no limit", 25, -1, -1, true, 25, 24},
        {"refused at the third question", 0, -1, 2, false, 3, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CountingBreaker breaker(c.yes_count);
        PollScript script{c.true_from};
        const auto start = Clock::now();
        EXPECT_EQ(breaker.vrb_wait_until(&PollScript::predicate, &script, c.max_polls), c.result);
        EXPECT_EQ(script.calls, c.calls);
        EXPECT_EQ(breaker.yields.load(), c.yields);
        // One 1 ms sleep after each granted question.
        const int sleeps = c.result ? c.calls - 1 : std::min(c.calls - 1, c.yields);
        EXPECT_GE(ms_since(start), sleeps);
    }
}

TEST(ZubRunnableBreakerTest, WaitForRunnablesWithCountZeroAsksOnce)
{
    CountingBreaker breaker;
    EXPECT_TRUE(breaker.vrb_wait_for_runnables(nullptr, 0));
    EXPECT_EQ(breaker.yields.load(), 1);

    CountingBreaker refusing(0);
    EXPECT_FALSE(refusing.vrb_wait_for_runnables(nullptr, 0));
}

TEST(ZubRunnableBreakerTest, WaitForRunnablesReturnsOnceAllHaveEnded)
{
    std::vector<RunnablePtr> runnables;
    for (int i = 0; i < 4; ++i)
        runnables.emplace_back(new TestRunnable());
    runnables[0]->set_task_finished(); // already over: posts at once
    std::vector<ZubRunnable*> pointers;
    for (auto& runnable : runnables)
        pointers.push_back(runnable.pointer());
    pointers.push_back(nullptr); // counts as over

    std::thread finisher(
        [&]
        {
            for (std::size_t i = 1; i < runnables.size(); ++i)
            {
                std::this_thread::sleep_for(20ms);
                runnables[i]->set_task_finished();
            }
        });
    CountingBreaker breaker;
    EXPECT_TRUE(
        breaker.vrb_wait_for_runnables(pointers.data(), static_cast<int32_t>(pointers.size())));
    for (auto& runnable : runnables)
        EXPECT_TRUE(runnable->is_task_finished());
    finisher.join();
}

// A refusal takes effect at the end of the current 100 ms slice.
TEST(ZubRunnableBreakerTest, WaitForRunnablesWaitsInSlicesOfAHundredMilliseconds)
{
    RunnablePtr never(new TestRunnable());
    ZubRunnable* pointer = never.pointer();
    ZubRunnableNoBreaker breaker;
    EXPECT_TRUE(breaker.get_go_on());
    std::thread stopper(
        [&]
        {
            std::this_thread::sleep_for(250ms);
            breaker.set_go_on(false);
        });
    const auto start = Clock::now();
    EXPECT_FALSE(breaker.vrb_wait_for_runnables(&pointer, 1));
    const long long elapsed = ms_since(start);
    stopper.join();
    EXPECT_GE(elapsed, 250);
    EXPECT_LT(elapsed, 1000);

    // Three slices pass before a refusal given from the start of the fourth one.
    CountingBreaker counting(3);
    const auto start2 = Clock::now();
    EXPECT_FALSE(counting.vrb_wait_for_runnables(&pointer, 1));
    EXPECT_EQ(counting.yields.load(), 4);
    EXPECT_GE(ms_since(start2), 190);
}

TEST(ZubRunnableBreakerTest, WaitForLockRetriesTimeOutsWhileAllowed)
{
    ZubSemaphore semaphore(0, 0);
    std::thread poster(
        [&]
        {
            std::this_thread::sleep_for(120ms);
            semaphore.unlock();
        });
    CountingBreaker breaker;
    EXPECT_TRUE(breaker.vrb_wait_for_lock(&semaphore, 50));
    EXPECT_GE(breaker.yields.load(), 1);
    poster.join();

    CountingBreaker refusing(0);
    EXPECT_FALSE(refusing.vrb_wait_for_lock(&semaphore, 10));
    EXPECT_EQ(refusing.yields.load(), 1);

    // A failure other than a time-out ends at once.
    struct BrokenMechanism : ZubLockingMechanism
    {
        int check() override { return 1001; }
        int lock(int32_t) override { return 1028; }
        int unlock() override { return 0; }
    } broken;
    CountingBreaker never_asked;
    EXPECT_FALSE(never_asked.vrb_wait_for_lock(&broken, 10));
    EXPECT_EQ(never_asked.yields.load(), 0);
}

TEST(ZubRunnableBreakerTest, WaitForRunnableChoosesItsWay)
{
    RunnablePtr finished(new TestRunnable());
    finished->set_task_finished();
    EXPECT_TRUE(zub_wait_for_runnable(finished, nullptr, 0));
    EXPECT_TRUE(zub_wait_for_runnable(RunnablePtr(), nullptr, 0));

    RunnablePtr running(new TestRunnable());
    EXPECT_FALSE(zub_wait_for_runnable(running, nullptr, -1));

    // Without end-signaler support: polling with the given bound.
    CountingBreaker polling;
    EXPECT_FALSE(zub_wait_for_runnable(running, &polling, 2));
    EXPECT_EQ(polling.wait_until_calls, 1);
    EXPECT_EQ(polling.last_max_polls, 2);
    EXPECT_EQ(polling.wait_for_runnables_calls, 0);

    std::thread finisher(
        [&]
        {
            std::this_thread::sleep_for(30ms);
            running->set_task_finished();
        });
    EXPECT_TRUE(zub_wait_for_runnable(running, &polling, -1));
    finisher.join();

    // With it: the end signaler.
    auto* signalling = new TestRunnable();
    signalling->end_signaler_support = true;
    RunnablePtr held(signalling);
    CountingBreaker signalled;
    std::thread finisher2(
        [&]
        {
            std::this_thread::sleep_for(30ms);
            held->set_task_finished();
        });
    EXPECT_TRUE(zub_wait_for_runnable(held, &signalled, 0));
    EXPECT_EQ(signalled.wait_for_runnables_calls, 1);
    EXPECT_EQ(signalled.wait_until_calls, 0);
    finisher2.join();
}

TEST(ZubRunnableBreakerTest, WaitForRunnableListWaitsForAll)
{
    CZUBList<RunnablePtr> runnables;
    EXPECT_TRUE(zub_wait_for_runnable_list(nullptr, runnables));
    for (int i = 0; i < 3; ++i)
        runnables.AddTail(RunnablePtr(new TestRunnable()));
    EXPECT_FALSE(zub_wait_for_runnable_list(nullptr, runnables));

    std::thread finisher(
        [&]
        {
            for (auto it = runnables.Begin(); it != runnables.End(); ++it)
                (*it)->set_task_finished();
        });
    CountingBreaker breaker;
    EXPECT_TRUE(zub_wait_for_runnable_list(&breaker, runnables));
    EXPECT_EQ(breaker.wait_for_runnables_calls, 1);
    finisher.join();
    EXPECT_TRUE(zub_wait_for_runnable_list(nullptr, runnables));
}

TEST(ZubRunnableBoundedTimeBreakerTest, SaysYesUntilTheDeadline)
{
    ZubRunnableBoundedTimeBreaker breaker = ZubRunnableBoundedTimeBreaker::from_now(50);
    const int64_t now = ZubRunnableBoundedTimeBreaker::now();
    EXPECT_GT(now, int64_t(1) << 32) << "milliseconds since 1970 need 64 bits";
    EXPECT_GE(breaker.get_deadline(), now + 40);
    EXPECT_TRUE(breaker.vrb_yield());
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(breaker.vrb_yield());

    // A wait through it ends at the deadline.
    breaker.set_deadline(ZubRunnableBoundedTimeBreaker::now() + 30);
    PollScript never{0};
    const auto start = Clock::now();
    EXPECT_FALSE(breaker.vrb_wait_until(&PollScript::predicate, &never, -1));
    EXPECT_GE(ms_since(start), 25);
    EXPECT_LT(ms_since(start), 1000);
}

} // namespace
