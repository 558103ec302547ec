// ZubRunnableBreaker: the cancel-or-yield interface that long work and waits ask whether
// they may go on; the flag breaker, the deadline breaker and the runnable waits built on it.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubLockingMechanism.h"
#include "Zub/zublib/core/ZubSmartPtr.h"

#include <atomic>
#include <cstdint>

class ZubRunnable;

// Asked between short waits whether the caller may go on. Waits poll in 1 ms sleeps or wait
// on semaphores in 100 ms slices, so a refusal takes effect within about 100 ms. A refusal
// ends every wait with false; callers turn that into 1004. Which threads may use one
// breaker depends on the implementation.
class ZubRunnableBreaker
{
public:
    // Gives the user interface a chance to run; false means stop.
    virtual bool vrb_yield() = 0;

    // Calls `predicate(data)` until it returns true (then true), sleeping 1 ms between
    // calls and asking `vrb_yield` before each sleep (false ends the wait with false).
    // `max_polls` bounds the sleeps: 0 calls the predicate once and never yields, -1 means
    // no limit; when they run out the result is false.
    virtual bool vrb_wait_until(bool (*predicate)(void* data), void* data, int32_t max_polls);

    // Waits until each of the `count` runnables (null entries count as finished) has
    // finished, through one end signaler registered on each. Asks `vrb_yield` once first
    // (false: false), then waits in 100 ms slices through `vrb_wait_for_lock`. True when
    // all ended; count 0 (or less) gives true after the one `vrb_yield`.
    virtual bool vrb_wait_for_runnables(ZubRunnable* const* runnables, int32_t count);

    // Locks `mechanism` with `time_out` ms, again after each time-out (1030) as long as
    // `vrb_yield` says yes. True when the lock was taken (the caller then holds it).
    virtual bool vrb_wait_for_lock(ZubLockingMechanism* mechanism, int32_t time_out);

protected:
    virtual ~ZubRunnableBreaker() = default;
};

// A breaker driven by a flag: `vrb_yield` returns it. Clearing the flag (from any thread)
// makes every wait through this breaker stop at its next question.
class ZubRunnableNoBreaker : public ZubRunnableBreaker
{
public:
    explicit ZubRunnableNoBreaker(bool go_on = true) : m_go_on(go_on) {}

    bool vrb_yield() override { return m_go_on.load(std::memory_order_acquire); }
    void set_go_on(bool go_on) { m_go_on.store(go_on, std::memory_order_release); }
    bool get_go_on() const { return m_go_on.load(std::memory_order_acquire); }

private:
    std::atomic<bool> m_go_on;
};

// A breaker driven by a deadline: `vrb_yield` is true while wxWidgets' local millisecond
// clock (`wxGetLocalTimeMillis`, milliseconds since 1970) is below the deadline. Any thread.
class ZubRunnableBoundedTimeBreaker : public ZubRunnableBreaker
{
public:
    // `deadline`: a value of the local millisecond clock.
    explicit ZubRunnableBoundedTimeBreaker(int64_t deadline) : m_deadline(deadline) {}

    // A breaker whose deadline is `milliseconds` from now.
    static ZubRunnableBoundedTimeBreaker from_now(int64_t milliseconds);
    // The local millisecond clock now.
    static int64_t now();

    bool vrb_yield() override;
    void set_deadline(int64_t deadline) { m_deadline.store(deadline, std::memory_order_release); }
    int64_t get_deadline() const { return m_deadline.load(std::memory_order_acquire); }

private:
    std::atomic<int64_t> m_deadline;
};

// Waits for one runnable to finish. True at once for a null runnable or a finished one
// (even without a breaker); false without a breaker. A runnable that supports end signalers
// is waited for through `vrb_wait_for_runnables`, any other by polling its finished flag
// through `vrb_wait_until` with `max_polls` (-1 without limit).
bool zub_wait_for_runnable(const ZubSmartPtr<ZubRunnable>& runnable, ZubRunnableBreaker* breaker,
                           int32_t max_polls);

// Waits for every runnable of `runnables` through the breaker's `vrb_wait_for_runnables`.
// Without a breaker: true when all have already finished, else false. An allocation failure
// throws `ZubError` 1024.
bool zub_wait_for_runnable_list(ZubRunnableBreaker* breaker,
                                const CZUBList<ZubSmartPtr<ZubRunnable>>& runnables);
