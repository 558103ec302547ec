// ZubWeakPtr: a pointer that does not keep its target alive and can tell whether it still lives.
#pragma once

#include "Zub/zublib/core/ZubSmartPtr.h"

#include <atomic>
#include <cstdint>
#include <type_traits>

// Weak reference to a T that keeps its strong count in the `counter` of a shared
// `ZubWeakCount` record, reached through `T::weak_count()`. The record's own reference count
// counts its holders (the target and every weak pointer), so the record outlives the target
// and its counter reads 0 once the target is gone. T's add_ref/release must change that
// counter and T must be deleted by whoever brings it to 0.
//
// A weak pointer is made from a live target (strong count above 0, or under construction).
// Copies may be made, dropped and promoted on any thread; one weak pointer variable is not
// itself protected.
template <class T>
class ZubWeakPtr
{
public:
    ZubWeakPtr() noexcept = default;
    // Refers to `target` (may be null), which must still be alive.
    ZubWeakPtr(T* target) : m_target(target)
    {
        if (target)
            m_record = target->weak_count();
    }
    ZubWeakPtr(const ZubSmartPtr<T>& target) : ZubWeakPtr(target.pointer()) {}
    // From a weak pointer to a derived class.
    template <class U,
              std::enable_if_t<std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>, int> = 0>
    ZubWeakPtr(const ZubWeakPtr<U>& other) : m_record(other.record()), m_target(other.target())
    {
    }

    // A strong reference to the target, or null when it is gone (or was never set). The
    // strong count is raised by a compare-and-swap loop that gives up at 0, so a dying
    // target is never revived.
    ZubSmartPtr<T> promote() const
    {
        if (!m_target || !m_record)
            return ZubSmartPtr<T>();
        std::atomic<int32_t>& strong = m_record->counter;
        int32_t count = strong.load(std::memory_order_acquire);
        while (count > 0)
        {
            if (strong.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel,
                                             std::memory_order_acquire))
            {
                // The count is now ours; hand it to a smart pointer (one add_ref) and give
                // back the extra one, which cannot be the last.
                ZubSmartPtr<T> result(m_target);
                m_target->release(0);
                return result;
            }
        }
        return ZubSmartPtr<T>();
    }

    // True while the target's strong count is above 0 (a snapshot).
    bool is_alive() const
    {
        return m_target && m_record && m_record->counter.load(std::memory_order_acquire) > 0;
    }

    // The target's address, borrowed and possibly dangling: use as an identity only.
    T* target() const noexcept { return m_target; }
    // The shared count record; null for an empty weak pointer.
    ZubWeakCount* record() const noexcept { return m_record.pointer(); }

    friend bool operator==(const ZubWeakPtr& a, const ZubWeakPtr& b)
    {
        return a.m_target == b.m_target;
    }

private:
    ZubSmartPtr<ZubWeakCount> m_record;
    T* m_target = nullptr;
};
