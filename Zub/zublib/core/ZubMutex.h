// ZubMutex: the plain, non-recursive lock, over a default wxMutex.
#pragma once

#include "Zub/zublib/core/ZubLockingMechanism.h"

#include <wx/thread.h>

// A non-recursive mutex. Each thread records the mutexes it holds, because wxWidgets'
// own record of the owner is lost across a condition wait (a relock would then hang
// instead of reporting the dead-lock); a per-thread record also reads nothing that
// another thread writes. Any thread may call; only the owner may unlock.
class ZubMutex : public ZubLockingMechanism
{
public:
    ZubMutex() = default;
    // Destroying a held mutex is a fault of the caller; the holder's record is cleared.
    ~ZubMutex() override;

    // 0 if the wxMutex was created, else 1001.
    int check() override;

    // `time_out` 0 tries without waiting (1032 when it is held, by this thread too); any
    // other value, positive ones included, waits without limit. A relock by the owning
    // thread returns 1118 at once. Other failures: 1028 invalid, 1001 anything else.
    int lock(int32_t time_out) override;

    // Releases the mutex: 0, or 1034 when the calling thread does not hold it (the
    // mutex is then left as it was).
    int unlock() override;

    // True when the calling thread holds the mutex.
    bool is_held_by_current_thread() const;

    // The library code of a wxWidgets mutex result: 0 no error, 1028 invalid,
    // 1118 dead-lock, 1032 busy, 1034 not locked, 1001 anything else.
    static int code_of(wxMutexError error);

private:
    friend class ZubSyncEvent; // binds its wxCondition to m_mutex

    wxMutex m_mutex{wxMUTEX_DEFAULT};
};
