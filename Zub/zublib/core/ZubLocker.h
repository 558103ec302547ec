// ZubLocker: the scoped holder through which every lock is taken.
#pragma once

#include "Zub/zublib/core/ZubLockingMechanism.h"

#include <cstdint>

// Holds one `ZubLockingMechanism` (borrowed, not owned; it must outlive the locker)
// for the scope of a block. `lock` first tries the mechanism a number of times without
// waiting, yielding the processor between tries, then waits with the full time-out; the
// release (explicit or at scope exit) calls the mechanism's `unlock` only when the
// locker really holds it. One locker belongs to one thread; the thread that took a
// critical section or mutex must also release it.
class ZubLocker
{
public:
    // Not held (state 1120). A null `mechanism` makes every `lock` fail with 1028.
    explicit ZubLocker(ZubLockingMechanism* mechanism) : m_mechanism(mechanism) {}
    ZubLocker(const ZubLocker&) = delete;
    ZubLocker& operator=(const ZubLocker&) = delete;
    // Releases the mechanism when held.
    ~ZubLocker() { release(); }

    // Acquires the mechanism. A `check` failure (1000 or more) is returned at once with
    // the state untouched. Then `spin_count` attempts with time-out 0, each failed one
    // followed by a zero-length sleep, and at last one attempt with `time_out`
    // (milliseconds, -1 without limit). The code of the attempt that ended the call is
    // returned and kept as the state: below 1000 means held. Locking again while held
    // acquires again (a condition waits again) and one release gives back only one.
    int lock(int32_t time_out, int32_t spin_count);

    // Gives the mechanism back when held: the state becomes 1120 and the result of the
    // mechanism's `unlock` is returned. When not held (never locked, released already,
    // or the acquisition failed) it calls nothing, keeps the state (a failure code stays
    // readable) and returns 1120. The locker may be locked again afterwards.
    int release();

    // 1120 before the first acquisition and after a release; else the code of the last
    // acquisition attempt (below 1000: held).
    int state() const { return m_state; }
    bool is_held() const { return m_state < 1000; }
    ZubLockingMechanism* mechanism() const { return m_mechanism; }

    // Zero-length sleeps made so far by the calling thread in the spin phases of its
    // lockers; lets tests observe the yields.
    static uint64_t yield_count();

private:
    ZubLockingMechanism* m_mechanism;
    int32_t m_state = 1120;
};
