// ZubSmartLocker: a reference-counted ZubLocker, for a lock that outlives one scope.
#pragma once

#include "Zub/zublib/core/ZubLocker.h"
#include "Zub/zublib/core/ZubSmartPtr.h"

// Shares one `ZubLocker` among holders (usually `ZubSmartPtr<ZubSmartLocker>`). Counts
// follow the reference-count protocol of `ZubRefCounted`: a new object starts at 0, and
// the last `release` deletes it, which gives the mechanism back when the locker holds
// it. Counts may change on any thread; the locker itself is not protected. The last
// release of a held critical section or mutex must happen on the thread that took it.
class ZubSmartLocker final : public ZubRefCounted
{
public:
    // `mechanism` is borrowed and must outlive this object; created on the heap only.
    explicit ZubSmartLocker(ZubLockingMechanism* mechanism) : m_locker(mechanism) {}
    ZubSmartLocker(const ZubSmartLocker&) = delete;
    ZubSmartLocker& operator=(const ZubSmartLocker&) = delete;

    // The shared locker: lock and release it through this.
    ZubLocker& locker() { return m_locker; }
    const ZubLocker& locker() const { return m_locker; }

private:
    // Deleted by the last release only; the locker's destructor releases the mechanism.
    ~ZubSmartLocker() override = default;

    ZubLocker m_locker;
};
