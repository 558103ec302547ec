// ZubSemaphore: the counting semaphore, over a wxSemaphore.
#pragma once

#include "Zub/zublib/core/ZubLockingMechanism.h"

#include <wx/thread.h>

// A counting semaphore: `lock` waits for the count to be positive and takes one,
// `unlock` gives one back. Any thread may call either.
class ZubSemaphore : public ZubLockingMechanism
{
public:
    // Starts at `initial_count`; `maximum_count` 0 means no maximum. A negative count or
    // an initial count above a maximum makes a semaphore that fails `check`.
    ZubSemaphore(int initial_count, int maximum_count);

    // 0 if the counts were valid and the wxSemaphore was created, else 1001.
    int check() override;

    // `time_out` 0 only tries (1032 when the count is 0); a negative one waits without
    // limit; a positive one waits at most that many milliseconds (1030 when it ran out).
    // Other failures: 1028 invalid, 1001 anything else.
    int lock(int32_t time_out) override;

    // Adds one to the count: 0, or 1005 when it would pass the maximum.
    int unlock() override;

private:
    // wxWidgets accepts invalid counts on this platform and then miscounts.
    bool m_counts_valid;
    wxSemaphore m_semaphore;
};
