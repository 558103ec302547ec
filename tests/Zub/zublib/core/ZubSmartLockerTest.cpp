// ZubSmartLocker: shared holders, and the last release giving the lock back.
#include "Zub/zublib/core/ZubSmartLocker.h"

#include "Zub/zublib/core/ZubSemaphore.h"
#include "Zub/zublib/core/ZubSmartPtr.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{

// A semaphore stands for the lock: its count shows whether the release posted.
TEST(ZubSmartLocker, LastReleaseGivesBackAHeldLock)
{
    ZubSemaphore semaphore(1, 0);
    ZubSmartLocker* shared = new ZubSmartLocker(&semaphore);
    EXPECT_EQ(shared->get_ref_count(), 0);
    {
        ZubSmartPtr<ZubSmartLocker> first(shared);
        ZubSmartPtr<ZubSmartLocker> second = first;
        EXPECT_EQ(shared->get_ref_count(), 2);
        ASSERT_EQ(first->locker().lock(-1, 0), 0);
        first.empty();
        EXPECT_EQ(semaphore.lock(0), 1032); // still held by the remaining holder
    }
    EXPECT_EQ(semaphore.lock(0), 0);
}

TEST(ZubSmartLocker, ReleaseReportsDestruction)
{
    ZubSemaphore semaphore(0, 0);
    ZubSmartLocker* shared = new ZubSmartLocker(&semaphore);
    shared->add_ref(0);
    shared->add_ref(0);
    EXPECT_EQ(shared->locker().lock(10, 0), 1030);
    EXPECT_FALSE(shared->release(0));
    EXPECT_TRUE(shared->release(0));
    EXPECT_EQ(semaphore.lock(0), 1032); // a lock that timed out is not given back
}

TEST(ZubSmartLocker, ConcurrentHoldersDeleteOnce)
{
    ZubSemaphore semaphore(1, 0);
    ZubSmartLocker* shared = new ZubSmartLocker(&semaphore);
    constexpr int threads = 8;
    shared->add_ref(0); // the main thread's hold
    ASSERT_EQ(shared->locker().lock(-1, 0), 0);
    std::atomic<int> deletions{0};
    std::vector<std::thread> holders;
    for (int t = 0; t < threads; ++t)
    {
        shared->add_ref(0); // handed to the thread
        holders.emplace_back(
            [&, shared]
            {
                for (int i = 0; i < 1000; ++i)
                {
                    shared->add_ref(0);
                    EXPECT_FALSE(shared->release(0));
                }
                if (shared->release(0))
                    ++deletions;
            });
    }
    if (shared->release(0))
        ++deletions;
    for (std::thread& holder : holders)
        holder.join();
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(semaphore.lock(0), 0);
}

} // namespace
