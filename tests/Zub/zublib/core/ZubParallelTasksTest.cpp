// Zub::run_parallel_tasks: every task runs once on some thread, the failure of the lowest
// task comes back with its description, a stop skips what has not started, and a breaker
// that refuses stops the workers.
#include "Zub/zublib/core/ZubParallelTasks.h"

#include "Zub/zublib/core/ZubError.h"
#include "tests/support/Utf8Text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
TEST(ZubParallelTasks, EveryTaskRunsOnceOnAsManyThreadsAsAllowed)
{
    for (const std::int32_t threads : {0, 1, 2, 3, 8})
    {
        std::mutex lock;
        std::vector<int> runs(5, 0);
        std::set<std::thread::id> seen;
        const std::thread::id caller = std::this_thread::get_id();
        const ZubDescriptiveError outcome = Zub::run_parallel_tasks(
            5, threads,
            [&](std::uint32_t i, ZubRunnableBreaker* breaker)
            {
                // The caller's tasks get the caller's breaker (none here), workers theirs.
                EXPECT_EQ(breaker == nullptr, std::this_thread::get_id() == caller);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                const std::lock_guard<std::mutex> guard(lock);
                ++runs[i];
                seen.insert(std::this_thread::get_id());
                return 0;
            },
            nullptr);
        EXPECT_EQ(outcome.code(), 0);
        EXPECT_EQ(runs, std::vector<int>(5, 1)) << threads;
        EXPECT_EQ(seen.size(), std::size_t(threads < 1 ? 1 : threads > 5 ? 5 : threads));
        EXPECT_EQ(seen.count(std::this_thread::get_id()), 1u);
    }
}

TEST(ZubParallelTasks, LowestFailureComesBackWithItsDescription)
{
    const ZubDescriptiveError outcome = Zub::run_parallel_tasks(
        3, 3,
        [](std::uint32_t i, ZubRunnableBreaker*) -> int
        {
            if (i == 0)
                return 0;
            if (i == 1)
                throw ZubError(1090, "task one failed");
            return ZubError(1024, "task two failed").code();
        },
        nullptr);
    ASSERT_EQ(outcome.code(), 1090);
    ASSERT_TRUE(outcome.description());
    EXPECT_NE(utf8_text(outcome.get_full_text()).find("task one failed"),
              std::string::npos);

    // Other exceptions become codes.
    EXPECT_EQ(Zub::run_parallel_tasks(
                  2, 2, [](std::uint32_t i, ZubRunnableBreaker*) -> int
                  { return i == 1 ? throw std::bad_alloc() : 0; }, nullptr)
                  .code(),
              1024);
}

TEST(ZubParallelTasks, RefusingBreakerStopsTheWorkers)
{
    struct Refusing : ZubRunnableBreaker
    {
        bool vrb_yield() override { return false; }
    } refusing;
    std::atomic<int> finished{0};
    const ZubDescriptiveError outcome = Zub::run_parallel_tasks(
        3, 3,
        [&](std::uint32_t i, ZubRunnableBreaker* breaker) -> int
        {
            if (i == 0)
                return 0; // the caller's task ends at once and waits
            // A worker polls its breaker, which answers the caller's stop request.
            for (int k = 0; k < 20000 && breaker->vrb_yield(); ++k)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (breaker->vrb_yield())
                ++finished;
            return breaker->vrb_yield() ? 0 : 1004;
        },
        &refusing);
    EXPECT_EQ(outcome.code(), 1004);
    EXPECT_EQ(finished.load(), 0);
}
} // namespace
