// ZubLocker: the acquisition protocol against a scripted mechanism, then against real
// critical sections, mutexes and semaphores.
#include "Zub/zublib/core/ZubLocker.h"

#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/core/ZubMutex.h"
#include "Zub/zublib/core/ZubSemaphore.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The steady clock does not jump when the system time is set. The cast drops fractions, so the
// result is never rounded up.
long long ms_since(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Answers `check` and each `lock` from a script (the last lock result repeats) and logs
// every call, preceded by "sleep" for each zero-length sleep the calling thread made
// since the previous call.
class ScriptedMechanism : public ZubLockingMechanism
{
public:
    ScriptedMechanism(int check_result, std::vector<int> lock_results)
        : m_check_result(check_result), m_lock_results(std::move(lock_results))
    {
    }

    int check() override
    {
        note("check");
        return m_check_result;
    }
    int lock(int32_t time_out) override
    {
        note("lock(" + std::to_string(time_out) + ")");
        // at() throws on an empty script instead of reading outside it, so a script needs at least
        // one result.
        const int result = m_lock_results.at(m_next_lock);
        if (m_next_lock + 1 < m_lock_results.size())
            ++m_next_lock;
        return result;
    }
    int unlock() override
    {
        note("unlock");
        return 0;
    }

    // The calls logged since the last look, then forgotten.
    std::string take_log() { return std::exchange(m_log, std::string()); }

private:
    void note(const std::string& call)
    {
        // A sleep is noticed only when the next call arrives, so it is logged in front of that
        // call. One made after the last attempt would appear before unlock.
        for (; m_yields < ZubLocker::yield_count(); ++m_yields)
            append("sleep");
        append(call);
    }
    void append(const std::string& word) { m_log += (m_log.empty() ? "" : " ") + word; }

    int m_check_result;
    std::vector<int> m_lock_results;
    size_t m_next_lock = 0;
    // The thread's count carries on from earlier tests, so it is sampled here and only later
    // sleeps are logged.
    uint64_t m_yields = ZubLocker::yield_count();
    std::string m_log;
};

// One scripted acquisition and its release. In these codes, values below 1000 leave the lock held
// and values from 1000 up are failures: 1032 for busy, 1030 for timed out. 1120 is the state of a
// locker that holds nothing.
struct LockCase
{
    const char* name;
    int check_result;
    std::vector<int> lock_results;
    int32_t time_out;
    int32_t spin_count;
    int expected_code;
    const char* expected_calls;
    const char* expected_release_calls;
};

TEST(ZubLocker, FollowsTheAcquisitionProtocol)
{
    // A spin count of n allows n attempts with time-out 0, each followed by a sleep while the
    // mechanism is busy, and then one attempt with the caller's time-out. With spin 2 and time-out
    // 100 that gives lock(0), lock(0), lock(100). Zero or a negative count goes straight to the
    // last attempt.
    const LockCase cases[] = {
        {"free, spin 0", 0, {0}, -1, 0, 0, "check lock(-1)", "unlock"},
        {"check fails", 1001, {0}, -1, 3, 1001, "check", ""},
        {"busy, spin 3, then blocks",
         0,
         {1032, 1032, 1032, 0},
         -1,
         3,
         0,
         "check lock(0) sleep lock(0) sleep lock(0) sleep lock(-1)",
         "unlock"},
        {"second try wins", 0, {1032, 0}, -1, 3, 0, "check lock(0) sleep lock(0)", "unlock"},
        {"times out, spin 0", 0, {1030}, 100, 0, 1030, "check lock(100)", ""},
        {"busy, then times out",
         0,
         {1032, 1032, 1030},
         100,
         2,
         1030,
         "check lock(0) sleep lock(0) sleep lock(100)",
         ""},
        {"warning counts as held", 0, {5}, -1, 0, 5, "check lock(-1)", "unlock"},
        {"negative spin count tries once", 0, {0}, -1, -2, 0, "check lock(-1)", "unlock"},
    };
    for (const LockCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The mechanism is declared before the locker so that it is destroyed after it, since the
        // locker's destructor may still call unlock.
        ScriptedMechanism mechanism(c.check_result, c.lock_results);
        ZubLocker locker(&mechanism);
        EXPECT_EQ(locker.state(), 1120);
        EXPECT_EQ(locker.lock(c.time_out, c.spin_count), c.expected_code);
        // A check failure leaves the state alone; any attempt leaves its code.
        const int state = c.check_result >= 1000 ? 1120 : c.expected_code;
        EXPECT_EQ(locker.state(), state);
        EXPECT_EQ(mechanism.take_log(), c.expected_calls);
        // Only a held locker changes on release; a failed one keeps its code.
        locker.release();
        // The warning code 5 counts as held and returns to 1120, while a time-out stays readable
        // as 1030 after release.
        EXPECT_EQ(locker.state(), state < 1000 ? 1120 : state);
        EXPECT_EQ(mechanism.take_log(), c.expected_release_calls);
    }
}

TEST(ZubLocker, ReleasesOnceAndCanLockAgain)
{
    ScriptedMechanism mechanism(0, {0});
    {
        ZubLocker locker(&mechanism);
        EXPECT_EQ(locker.release(), 1120); // never locked
        EXPECT_EQ(locker.lock(-1, 0), 0);
        EXPECT_EQ(locker.release(), 0);
        EXPECT_EQ(locker.release(), 1120);
        // There is a single unlock although release ran three times: the calls before the lock and
        // after the first release never reached the mechanism.
        EXPECT_EQ(mechanism.take_log(), "check lock(-1) unlock");
        EXPECT_EQ(locker.lock(-1, 0), 0);
        // The locker is left held on purpose, so that its destructor has something to give back.
        EXPECT_TRUE(locker.is_held());
    }
    // Leaving the scope gives back the second acquisition.
    EXPECT_EQ(mechanism.take_log(), "check lock(-1) unlock");

    ScriptedMechanism timing_out(0, {1030});
    {
        ZubLocker locker(&timing_out);
        EXPECT_EQ(locker.lock(10, 0), 1030);
    }
    // No unlock follows the time-out, because the destructor must not give back what was never
    // acquired.
    EXPECT_EQ(timing_out.take_log(), "check lock(10)");
}

TEST(ZubLocker, NullMechanismFailsWithoutState)
{
    ZubLocker locker(nullptr);
    // The spin count makes no difference here, as the call fails before there is anything to try.
    // Like a failed check, it leaves the state at 1120.
    EXPECT_EQ(locker.lock(-1, 2), 1028);
    EXPECT_EQ(locker.state(), 1120);
    EXPECT_EQ(locker.release(), 1120);
}

// The locker reaches unlock through the virtual call, so this override counts each time the
// section is given back and still releases it.
class CountingCriticalSection : public ZubCriticalSection
{
public:
    int unlock() override
    {
        ++unlocks;
        return ZubCriticalSection::unlock();
    }
    int unlocks = 0;
};

TEST(ZubLocker, FreeCriticalSectionIsTakenAndGivenBackOnce)
{
    CountingCriticalSection section;
    {
        ZubLocker locker(&section);
        EXPECT_EQ(locker.lock(-1, 0), 0);
        EXPECT_EQ(locker.state(), 0);
    }
    EXPECT_EQ(section.unlocks, 1);
    // Really free again: another thread gets it.
    std::thread other(
        [&]
        {
            ZubLocker locker(&section);
            EXPECT_EQ(locker.lock(-1, 0), 0);
        });
    // The thread uses the section by reference, so it has to finish before the section is
    // destroyed.
    other.join();
}

TEST(ZubLocker, SemaphoreTimeOutIsKeptAndNotPosted)
{
    // With a count of 0 no lock can succeed until someone posts, so the wait must run to its
    // time-out.
    ZubSemaphore semaphore(0, 0);
    {
        ZubLocker locker(&semaphore);
        const auto start = Clock::now();
        EXPECT_EQ(locker.lock(100, 0), 1030);
        const long long elapsed = ms_since(start);
        // The lower bound leaves some slack for timer precision and the dropped fraction. The
        // upper one only rules out a wait that ignores the time-out.
        EXPECT_GE(elapsed, 90);
        EXPECT_LT(elapsed, 5000);
        EXPECT_EQ(locker.state(), 1030);
    }
    // An unlock by the locker's destructor would have raised the count to 1 and let this attempt
    // succeed. With time-out 0 the answer is busy, 1032, and not timed out, 1030.
    EXPECT_EQ(semaphore.lock(0), 1032); // the count is still 0
}

TEST(ZubLocker, BusyMutexSpinsThenBlocks)
{
    ZubMutex mutex;
    // This signals that the holder owns the mutex. Without it the main thread could get there
    // first and find nothing to spin on.
    ZubSemaphore held(0, 0);
    std::thread holder(
        [&]
        {
            ZubLocker locker(&mutex);
            ASSERT_EQ(locker.lock(-1, 0), 0);
            // Posted while the mutex is held, which lasts through the sleep until the locker
            // leaves the lambda.
            held.unlock();
            std::this_thread::sleep_for(200ms);
        });
    ASSERT_EQ(held.lock(-1), 0);

    // The count is cumulative for the thread, so only the difference says anything about this
    // lock.
    const uint64_t yields_before = ZubLocker::yield_count();
    const auto start = Clock::now();
    ZubLocker locker(&mutex);
    EXPECT_EQ(locker.lock(-1, 3), 0);
    // The bound is below the holder's 200 ms because its sleep may have begun before the clock was
    // read here.
    EXPECT_GE(ms_since(start), 100); // it blocked until the holder let go
    // One yield follows each of the three attempts with time-out 0, and the blocking attempt adds
    // none.
    EXPECT_EQ(ZubLocker::yield_count() - yields_before, 3u);
    EXPECT_EQ(locker.release(), 0);
    holder.join();
}

// Threads counting under each mechanism through lockers; a hole in the exclusion shows
// as a lost increment here and as a race under ThreadSanitizer or helgrind.
TEST(ZubLocker, ExcludesOtherThreads)
{
    struct ExclusionCase
    {
        const char* name;
        std::unique_ptr<ZubLockingMechanism> mechanism;
        int32_t spin_count;
    };
    // A plain array can be initialised with the move-only pointers, whereas a vector could not
    // copy them out of a braced list.
    ExclusionCase cases[] = {
        {"critical section", std::make_unique<ZubCriticalSection>(), 2},
        {"mutex", std::make_unique<ZubMutex>(), 5},
        {"binary semaphore", std::make_unique<ZubSemaphore>(1, 1), 0},
    };
    constexpr int threads = 4;
    constexpr int rounds = 2000;
    for (ExclusionCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A plain int, not an atomic, so that the mechanism under test is its only protection.
        int counter = 0;
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
        {
            workers.emplace_back(
                [&]
                {
                    for (int i = 0; i < rounds; ++i)
                    {
                        // A new locker per round releases in its destructor, at the end of the
                        // loop body, so the increment below is covered completely.
                        ZubLocker locker(c.mechanism.get());
                        ASSERT_EQ(locker.lock(-1, c.spin_count), 0);
                        counter = counter + 1;
                    }
                });
        }
        for (std::thread& worker : workers)
            worker.join();
        // Reading without the lock is fine here because all workers have been joined. Four threads
        // of 2000 rounds must give 8000.
        EXPECT_EQ(counter, threads * rounds);
    }
}

} // namespace
