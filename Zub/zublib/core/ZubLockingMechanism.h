// ZubLockingMechanism: the one interface through which every lock of the library is
// taken (critical section, mutex, semaphore, condition).
#pragma once

#include <cstdint>

// A lock primitive seen through three operations. Results are library codes: 0 success,
// 1..999 success with a warning, 1000 and above failure. Scoped locking goes through
// `ZubLocker`, never through `lock` directly.
class ZubLockingMechanism
{
public:
    // 0 when the underlying primitive was created, 1001 when it was not (no other call
    // may then touch it).
    virtual int check() = 0;

    // Acquires (or waits on) the primitive. `time_out` is in milliseconds: -1 waits
    // without limit, 0 does not wait; what a positive value does depends on the
    // implementation. Below 1000 means the caller now holds the primitive.
    virtual int lock(int32_t time_out) = 0;

    // Releases (or posts) the primitive; called only by a holder.
    virtual int unlock() = 0;

    virtual ~ZubLockingMechanism() = default;
};
