// ZubMutex: the platform's own relock report, the owner's results, and other threads.
#include "Zub/zublib/core/ZubMutex.h"

#include "Zub/zublib/core/ZubSemaphore.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The default wxMutex of this platform reports a relock by its owner instead of
// hanging; ZubMutex relies on the same outcome from its own owner record.
TEST(ZubMutex, DefaultWxMutexReportsRelockByOwner)
{
    wxMutex mutex;
    ASSERT_EQ(mutex.Lock(), wxMUTEX_NO_ERROR);
    EXPECT_EQ(mutex.Lock(), wxMUTEX_DEAD_LOCK);
    EXPECT_EQ(mutex.TryLock(), wxMUTEX_BUSY);
    EXPECT_EQ(mutex.Unlock(), wxMUTEX_NO_ERROR);
}

TEST(ZubMutex, OwnerSequence)
{
    struct Step
    {
        const char* call;
        int32_t time_out; // for "lock"
        int expected;
    };
    const Step steps[] = {
        {"check", 0, 0},   {"lock", -1, 0},  {"lock", -1, 1118},  {"lock", 500, 1118},
        {"lock", 0, 1032}, {"unlock", 0, 0}, {"unlock", 0, 1034}, {"lock", 0, 0},
        {"lock", 0, 1032}, {"unlock", 0, 0},
    };
    ZubMutex mutex;
    int index = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(testing::Message()
                     << "step " << index++ << ": " << step.call << "(" << step.time_out << ")");
        const std::string call = step.call;
        const int result = call == "check"  ? mutex.check()
                           : call == "lock" ? mutex.lock(step.time_out)
                                            : mutex.unlock();
        EXPECT_EQ(result, step.expected);
    }
}

TEST(ZubMutex, OtherThreadCanNeitherTakeNorGiveBack)
{
    ZubMutex mutex;
    ASSERT_EQ(mutex.lock(-1), 0);
    std::thread other(
        [&]
        {
            EXPECT_FALSE(mutex.is_held_by_current_thread());
            EXPECT_EQ(mutex.lock(0), 1032);
            EXPECT_EQ(mutex.unlock(), 1034);
        });
    other.join();
    EXPECT_TRUE(mutex.is_held_by_current_thread());
    EXPECT_EQ(mutex.lock(-1), 1118);
    EXPECT_EQ(mutex.unlock(), 0);
}

// Every caller passes -1; a positive time-out does not bound the wait.
TEST(ZubMutex, PositiveTimeOutWaitsWithoutLimit)
{
    ZubMutex mutex;
    ASSERT_EQ(mutex.lock(-1), 0);
    ZubSemaphore started(0, 0);
    int code = -1;
    Clock::duration waited{};
    std::thread waiter(
        [&]
        {
            started.unlock();
            const auto start = Clock::now();
            code = mutex.lock(100);
            waited = Clock::now() - start;
            if (code == 0)
                mutex.unlock();
        });
    ASSERT_EQ(started.lock(-1), 0);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(mutex.unlock(), 0);
    waiter.join();
    EXPECT_EQ(code, 0);
    EXPECT_GE(waited, 250ms);
}

} // namespace
