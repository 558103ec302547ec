// ZubCriticalSection: the recursive lock that guards most shared objects.
#pragma once

#include "Zub/zublib/core/ZubLockingMechanism.h"

#include <wx/thread.h>

// A recursive mutex: the owning thread may lock it again and must unlock it as many
// times. Any thread may call; only the owner may unlock.
class ZubCriticalSection : public ZubLockingMechanism
{
public:
    ZubCriticalSection() = default;

    // 0 if the wxMutex was created, else 1001.
    int check() override;

    // Waits without limit whatever `time_out` is (0 included), so a locker's spin phase
    // always succeeds at its first attempt. 0 on success; a failure of the primitive
    // gives its code as `ZubMutex::code_of` maps it.
    int lock(int32_t time_out) override;

    // Releases one level: 0, or 1034 when the calling thread does not hold it.
    int unlock() override;

private:
    wxMutex m_mutex{wxMUTEX_RECURSIVE};
};
