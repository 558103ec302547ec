// Zub::INoLockProgress: the read side of a progress value that is read without a lock.
#pragma once

#include <cstdint>

namespace Zub
{

// A reference-counted source of a progress value. The holder's thread reads it while the
// work runs elsewhere; reads never block and never see a torn 64-bit value. Held through
// `ZubSmartPtr<Zub::INoLockProgress>`.
class INoLockProgress
{
public:
    // The index is ignored by implementations.
    virtual void add_ref(int n = 0) = 0;
    // True when this was the last holder and the object was deleted.
    virtual bool release(int n = 0) = 0;
    virtual int32_t get_ref_count(int n = 0) const = 0;
    // The current value, in the units of the maximum.
    virtual uint64_t get_value() const = 0;
    // The value that means done.
    virtual uint64_t get_maximum() const = 0;

protected:
    virtual ~INoLockProgress() = default;
};

} // namespace Zub
