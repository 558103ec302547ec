// ZubSyncEvent: waits under its ZubMutex, wake-ups, and the mutex's owner record.
#include "Zub/zublib/core/ZubSyncEvent.h"

#include "Zub/zublib/core/ZubLocker.h"
#include "Zub/zublib/core/ZubMutex.h"
#include "Zub/zublib/core/ZubSemaphore.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

long long ms_since(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The mutex, its event and the state they guard, shared by waiters and wakers.
struct Guarded
{
    ZubMutex mutex;
    ZubSyncEvent event{mutex};
    int waiting = 0; // guarded by mutex
    bool go = false; // guarded by mutex
};

// Waits for `go` the way callers do: mutex held, wait in a loop. Returns the last wait's
// code with the mutex still held.
int wait_for_go(Guarded& guarded)
{
    ++guarded.waiting;
    int code = 0;
    while (!guarded.go && code == 0)
        code = guarded.event.lock(-1);
    return code;
}

// Returns once `count` threads wait on the event (they release the mutex only by
// entering the wait).
void await_waiters(Guarded& guarded, int count)
{
    for (;;)
    {
        ZubLocker locker(&guarded.mutex);
        EXPECT_EQ(locker.lock(-1, 0), 0);
        if (guarded.waiting == count)
            return;
        locker.release();
        std::this_thread::sleep_for(1ms);
    }
}

TEST(ZubSyncEvent, UnlockReturnsZeroAndChangesNothing)
{
    Guarded guarded;
    EXPECT_EQ(guarded.event.check(), 0);
    ZubLocker mutex_locker(&guarded.mutex);
    ASSERT_EQ(mutex_locker.lock(-1, 0), 0);
    EXPECT_EQ(guarded.event.unlock(), 0);
    EXPECT_TRUE(guarded.mutex.is_held_by_current_thread());
    EXPECT_EQ(guarded.event.lock(0), 1030); // nothing was signalled
}

TEST(ZubSyncEvent, TimedWaitWithoutSignalTimesOutHoldingTheMutex)
{
    Guarded guarded;
    ZubLocker mutex_locker(&guarded.mutex);
    ASSERT_EQ(mutex_locker.lock(-1, 0), 0);
    {
        ZubLocker event_locker(&guarded.event);
        const auto start = Clock::now();
        EXPECT_EQ(event_locker.lock(100, 0), 1030);
        const long long elapsed = ms_since(start);
        EXPECT_GE(elapsed, 90);
        EXPECT_LT(elapsed, 5000);
        EXPECT_EQ(event_locker.state(), 1030);
    }
    EXPECT_TRUE(guarded.mutex.is_held_by_current_thread());
    EXPECT_EQ(guarded.mutex.lock(-1), 1118);
}

TEST(ZubSyncEvent, WaitWithoutTheMutexIsRefused)
{
    Guarded guarded;
    EXPECT_EQ(guarded.event.lock(-1), 1034);
    EXPECT_EQ(guarded.event.lock(0), 1034);
}

TEST(ZubSyncEvent, SignalAndBroadcastWakeWaiters)
{
    struct WakeCase
    {
        const char* name;
        int waiters;
        bool broadcast;
    };
    for (const WakeCase& c : {WakeCase{"signal", 1, false}, WakeCase{"broadcast", 3, true}})
    {
        SCOPED_TRACE(c.name);
        Guarded guarded;
        std::vector<int> codes(c.waiters, -1);
        std::vector<std::thread> waiters;
        for (int i = 0; i < c.waiters; ++i)
        {
            waiters.emplace_back(
                [&guarded, &code = codes[i]]
                {
                    ZubLocker locker(&guarded.mutex);
                    EXPECT_EQ(locker.lock(-1, 0), 0);
                    code = wait_for_go(guarded);
                });
        }
        await_waiters(guarded, c.waiters);
        {
            ZubLocker locker(&guarded.mutex);
            ASSERT_EQ(locker.lock(-1, 0), 0);
            guarded.go = true;
            EXPECT_EQ(c.broadcast ? guarded.event.broadcast() : guarded.event.signal(), 0);
        }
        for (std::thread& waiter : waiters)
            waiter.join();
        for (int code : codes)
            EXPECT_EQ(code, 0);
    }
}

// While one thread waits, another takes and gives back the mutex; the waiter, which
// holds it again after the wait, must still be told that it relocks its own mutex.
TEST(ZubSyncEvent, OwnerRecordSurvivesTheWait)
{
    struct Relock : Guarded
    {
        ZubSemaphore done{0, 0};
        int relock_code = -1;
    };
    auto shared = std::make_shared<Relock>();
    std::thread waiter(
        [shared]
        {
            {
                ZubLocker locker(&shared->mutex);
                EXPECT_EQ(locker.lock(-1, 0), 0);
                EXPECT_EQ(wait_for_go(*shared), 0);
                EXPECT_TRUE(shared->mutex.is_held_by_current_thread());
                shared->relock_code = shared->mutex.lock(-1);
            }
            shared->done.unlock();
        });
    await_waiters(*shared, 1);
    {
        ZubLocker locker(&shared->mutex);
        ASSERT_EQ(locker.lock(-1, 0), 0);
        shared->go = true;
        EXPECT_EQ(shared->event.signal(), 0);
    }
    if (shared->done.lock(5000) != 0)
    {
        waiter.detach(); // hung in the relock; `shared` stays alive with it
        FAIL() << "relock after the wait hung";
    }
    waiter.join();
    EXPECT_EQ(shared->relock_code, 1118);
}

} // namespace
