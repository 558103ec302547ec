// ZubSyncEvent: the condition that threads wait on under a ZubMutex.
#pragma once

#include "Zub/zublib/core/ZubLockingMechanism.h"

#include <wx/thread.h>

class ZubMutex;

// A condition bound to one `ZubMutex` (borrowed; it must outlive the event). `lock`
// waits for a `signal` or `broadcast`; the waiter must hold the mutex, which the wait
// releases and takes back before it returns. Wake-ups may be spurious: wait in a loop
// on the guarded state. Any thread may signal, with or without the mutex.
class ZubSyncEvent : public ZubLockingMechanism
{
public:
    explicit ZubSyncEvent(ZubMutex& mutex);

    // 0 if the wxCondition was created, else 1001.
    int check() override;

    // Waits for a wake-up: `time_out` -1 (any negative value) without limit, any other
    // value at most that many milliseconds (0 included), 1030 when it ran out. The
    // mutex is held again on return whatever the result. 1034 at once, without
    // waiting, when the calling thread does not hold the mutex; 1028 invalid; 1001
    // anything else.
    int lock(int32_t time_out) override;

    // Does nothing and returns 0: there is nothing to give back after a wait.
    int unlock() override;

    // Wakes one waiter, or all of them: 0, 1028 invalid, 1001 anything else.
    int signal();
    int broadcast();

private:
    ZubMutex& m_mutex;
    wxCondition m_condition;
};
