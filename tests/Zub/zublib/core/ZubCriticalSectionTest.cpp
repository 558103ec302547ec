// ZubCriticalSection: recursion by the owner, exclusion of other threads.
#include "Zub/zublib/core/ZubCriticalSection.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#else
#define RUNNING_ON_VALGRIND 0
#endif

namespace
{

using namespace std::chrono_literals;

TEST(ZubCriticalSection, OwnerLocksTwiceAndNeedsTwoUnlocks)
{
    ZubCriticalSection section;
    EXPECT_EQ(section.check(), 0);
    ASSERT_EQ(section.lock(-1), 0);
    ASSERT_EQ(section.lock(0), 0); // a zero time-out takes it as well

    std::atomic<bool> taken{false};
    std::thread other(
        [&]
        {
            EXPECT_EQ(section.lock(-1), 0);
            taken = true;
            EXPECT_EQ(section.unlock(), 0);
        });
    EXPECT_EQ(section.unlock(), 0);
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(taken) << "one unlock gave back both levels";
    EXPECT_EQ(section.unlock(), 0);
    other.join();
    EXPECT_TRUE(taken);
}

TEST(ZubCriticalSection, UnlockWithoutHoldingIsReported)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer reports the misuse this test makes on purpose";
#endif
    if (RUNNING_ON_VALGRIND)
        GTEST_SKIP() << "helgrind reports the misuse this test makes on purpose";
    ZubCriticalSection section;
    EXPECT_EQ(section.unlock(), 1034);
    ASSERT_EQ(section.lock(-1), 0);
    std::thread other([&] { EXPECT_EQ(section.unlock(), 1034); });
    other.join();
    EXPECT_EQ(section.unlock(), 0);
}

} // namespace
