// ZPAtomicCounted: the atomic reference count that tree objects, requests and their test
// doubles take on.
#pragma once

#include <atomic>
#include <cstdint>

// Implements the count operations that `Base` declares (`add_ref`, `release`,
// `get_ref_count`, each with an ignored integer) with one atomic count: a new object counts
// 0, and the release that brings the count back to 0 deletes the object. `Base`'s
// constructors are inherited. Counts may change on any thread; nothing else is locked.
// The forms over ZPObject and ZPRequest are instantiated once, beside those classes.
template <class Base>
class ZPAtomicCounted : public Base
{
public:
    using Base::Base;

    // Adds exactly one, whatever `n`.
    void add_ref(int n) override;
    // Takes one away; true when that was the last and the object was deleted.
    bool release(int n) override;
    // The count now (a snapshot when other threads hold the object too).
    std::int32_t get_ref_count(int n) const override;

private:
    std::atomic<std::int32_t> m_ref_count{0};
};

template <class Base>
void ZPAtomicCounted<Base>::add_ref(int n)
{
    (void)n;
    m_ref_count.fetch_add(1, std::memory_order_relaxed);
}

template <class Base>
bool ZPAtomicCounted<Base>::release(int n)
{
    (void)n;
    if (m_ref_count.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return false;
    delete this;
    return true;
}

template <class Base>
std::int32_t ZPAtomicCounted<Base>::get_ref_count(int n) const
{
    (void)n;
    return m_ref_count.load(std::memory_order_acquire);
}
