// Zub::Signaler: the reference-counted receiver of an event, reachable through ZubWeakPtr;
// with its subject-passing traits Zub::SignalerTraitsObj and Zub::SignalerTraitsConstRef.
#pragma once

#include "Zub/zublib/core/ZubSmartPtr.h"

#include <atomic>
#include <cstdint>

namespace Zub
{

// Traits that pass the subject by value (a runnable pointer for the runnables' signalers).
template <class T>
struct SignalerTraitsObj
{
    using subject_t = T;
    using param_t = T;
};

// Traits that pass the subject as a constant reference to E.
template <class E>
struct SignalerTraitsConstRef
{
    using subject_t = E;
    using param_t = const E&;
};

// Abstract receiver. Its strong count lives in the `counter` of a `ZubWeakCount` record that
// the signaler holds, so that `ZubWeakPtr`s to it can tell whether it is alive; the last
// `release` deletes it. A new signaler has strong count 0 (the first holder raises it to 1).
// Counts change atomically on any thread. `signal` is called on the thread that fires the
// event, never under the event owner's lock; it must not assume the subject is still whole
// (an end signal may come from the subject's destructor): use it as an identity.
template <class Traits>
class Signaler
{
public:
    using traits_t = Traits;
    using subject_t = typename Traits::subject_t;
    using param_t = typename Traits::param_t;

    Signaler() = default;
    // A copy is a new receiver with its own record (strong count 0).
    Signaler(const Signaler&) {}
    Signaler& operator=(const Signaler&) { return *this; }
    virtual ~Signaler() = default;

    // Adds one strong holder; the index is ignored.
    virtual void add_ref(int n = 0)
    {
        (void)n;
        m_weak_count->counter.fetch_add(1, std::memory_order_relaxed);
    }
    // Drops one strong holder; true when it was the last and the signaler was deleted.
    virtual bool release(int n = 0)
    {
        (void)n;
        if (m_weak_count->counter.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
            return false;
        delete this;
        return true;
    }
    // The strong count (a snapshot); the index is ignored.
    virtual int32_t get_ref_count(int n = 0) const
    {
        (void)n;
        return m_weak_count->counter.load(std::memory_order_acquire);
    }
    // Receives the event. Exceptions propagate to whoever fired it.
    virtual void signal(param_t subject) = 0;

    // The shared count record, for `ZubWeakPtr`.
    ZubWeakCount* weak_count() const noexcept { return m_weak_count.pointer(); }

private:
    ZubSmartValue<ZubWeakCount> m_weak_count;
};

} // namespace Zub
