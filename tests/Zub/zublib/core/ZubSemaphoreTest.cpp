// ZubSemaphore: counting with and without a maximum, waits, and a failed creation.
#include "Zub/zublib/core/ZubSemaphore.h"

#include "Zub/zublib/core/ZubLocker.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{

using namespace std::chrono_literals;

constexpr int32_t kPost = 1 << 30; // stands for `unlock` in a step table

struct CountCase
{
    const char* name;
    int initial_count;
    int maximum_count;
    std::vector<std::pair<int32_t, int>> steps; // lock time-out or kPost, expected code
};

TEST(ZubSemaphore, Counts)
{
    const CountCase cases[] = {
        {"binary", 1, 1, {{0, 0}, {0, 1032}, {kPost, 0}, {kPost, 1005}, {0, 0}, {0, 1032}}},
        {"unlimited",
         0,
         0,
         {{0, 1032}, {kPost, 0}, {kPost, 0}, {kPost, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 1032}}},
        {"timed try on a positive count", 2, 0, {{50, 0}, {-1, 0}, {50, 1030}}},
    };
    for (const CountCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZubSemaphore semaphore(c.initial_count, c.maximum_count);
        EXPECT_EQ(semaphore.check(), 0);
        int index = 0;
        for (const auto& [time_out, expected] : c.steps)
        {
            SCOPED_TRACE(testing::Message() << "step " << index++);
            EXPECT_EQ(time_out == kPost ? semaphore.unlock() : semaphore.lock(time_out), expected);
        }
    }
}

// -1 and any other negative time-out wait without limit; a positive one long enough
// ends with the post, not with its time-out.
TEST(ZubSemaphore, WaitEndsWithPostFromAnotherThread)
{
    for (const int32_t time_out : {-1, -7, 10000})
    {
        SCOPED_TRACE(time_out);
        ZubSemaphore semaphore(0, 0);
        std::thread poster(
            [&]
            {
                std::this_thread::sleep_for(50ms);
                EXPECT_EQ(semaphore.unlock(), 0);
            });
        EXPECT_EQ(semaphore.lock(time_out), 0);
        poster.join();
        EXPECT_EQ(semaphore.lock(0), 1032);
    }
}

// Invalid counts make a failed semaphore: 1001 from `check`, and a locker never touches
// it (wxWidgets itself would accept them and count from there).
TEST(ZubSemaphore, InvalidCountsFailCheck)
{
    ZubSemaphore negative(-1, 0);
    ZubSemaphore negative_maximum(0, -1);
    ZubSemaphore above_maximum(2, 1);
    for (ZubSemaphore* semaphore : {&negative, &negative_maximum, &above_maximum})
    {
        EXPECT_EQ(semaphore->check(), 1001);
        ZubLocker locker(semaphore);
        EXPECT_EQ(locker.lock(-1, 3), 1001);
        EXPECT_EQ(locker.state(), 1120);
    }
}

} // namespace
