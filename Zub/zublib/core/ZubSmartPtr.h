// Intrusive reference counting: the count protocol bases (ZubRefCounted,
// ZubDualRefCounted, ZubWeakCount), the smart pointer ZubSmartPtr that holds
// such objects, and ZubSmartValue, a smart pointer that owns a fresh value.
//
// Protocol: a shared object offers add_ref(int n) and release(int n); release
// returns true when it destroyed the object. A new object starts at count 0;
// the first holder raises it to 1. Counts change atomically, so smart pointers
// to one object may be copied and dropped on several threads; one smart
// pointer variable is not itself protected.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

// Base of the usual shared object: one atomic count; n is ignored. Deleted
// through the virtual destructor when the count drops to 0. Copying an object
// never copies its count: a copy starts at 0 and assignment keeps the target's
// own count.
class ZubRefCounted
{
public:
    ZubRefCounted() = default;
    ZubRefCounted(const ZubRefCounted&) {}
    ZubRefCounted& operator=(const ZubRefCounted&) { return *this; }
    virtual ~ZubRefCounted() = default;

    // Adds one holder; returns nothing useful to callers.
    void add_ref(int n = 0) const
    {
        (void)n;
        m_ref_count.fetch_add(1, std::memory_order_relaxed);
    }
    // Drops one holder; true when this was the last and the object is deleted.
    bool release(int n = 0) const
    {
        (void)n;
        if (m_ref_count.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
            return false;
        delete this;
        return true;
    }
    // Current number of holders (a snapshot when other threads hold it too).
    int32_t get_ref_count() const { return m_ref_count.load(std::memory_order_acquire); }

private:
    mutable std::atomic<int32_t> m_ref_count{0};
};

// Base of objects with two counts. Count 0 counts users; count 1 counts
// holders that keep the memory alive without using the object (back links,
// owners inside cycles). Users as a whole take one count-1 reference, so the
// object is deleted only when count 1 drops to 0. Copies start at 0 / 0.
class ZubDualRefCounted
{
public:
    ZubDualRefCounted() = default;
    ZubDualRefCounted(const ZubDualRefCounted&) {}
    ZubDualRefCounted& operator=(const ZubDualRefCounted&) { return *this; }
    virtual ~ZubDualRefCounted() = default;

    // n = 0: adds a user (the first user also takes a count-1 reference);
    // n = 1: adds a count-1 holder.
    void add_ref(int n) const
    {
        if (n == 0)
        {
            if (m_ref_counts[0].fetch_add(1, std::memory_order_relaxed) == 0)
                add_ref(1);
        }
        else
        {
            m_ref_counts[1].fetch_add(1, std::memory_order_relaxed);
        }
    }
    // n = 0: drops a user (the last user gives up the users' count-1
    // reference); n = 1: drops a count-1 holder, deleting the object when it
    // was the last. True when the object was deleted.
    bool release(int n) const
    {
        if (n == 0)
        {
            if (m_ref_counts[0].fetch_sub(1, std::memory_order_acq_rel) - 1 == 0)
                return release(1);
            return false;
        }
        if (m_ref_counts[1].fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
            return false;
        delete this;
        return true;
    }
    // Current value of count n (0 or 1).
    int32_t get_ref_count(int n = 0) const
    {
        return m_ref_counts[n != 0].load(std::memory_order_acquire);
    }

private:
    mutable std::atomic<int32_t> m_ref_counts[2]{{0}, {0}};
};

// Count anchor of signalers and weak targets: a reference count and a second
// counter managed by its users, both starting at 0. Not polymorphic; deleted
// when the reference count drops to 0. Not copyable: a copied anchor would
// carry foreign counts (ZubSmartValue makes a fresh one instead).
class ZubWeakCount final
{
public:
    ZubWeakCount() = default;
    ZubWeakCount(const ZubWeakCount&) = delete;
    ZubWeakCount& operator=(const ZubWeakCount&) = delete;

    void add_ref(int n = 0)
    {
        (void)n;
        ref_count.fetch_add(1, std::memory_order_relaxed);
    }
    bool release(int n = 0)
    {
        (void)n;
        if (ref_count.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
            return false;
        delete this;
        return true;
    }
    int32_t get_ref_count() const { return ref_count.load(std::memory_order_acquire); }

    std::atomic<int32_t> ref_count{0};
    // Managed by the wait lists and signalers that share the anchor.
    std::atomic<int32_t> counter{0};
};

// Holds one object of any type with add_ref(int)/release(int), passing n (0 or
// 1) as the count index. Null is allowed. The held object is shared, never
// owned alone: it lives while any holder holds it.
template <class T, int n = 0>
class ZubSmartPtr
{
    static_assert(n == 0 || n == 1, "count index is 0 or 1");

public:
    ZubSmartPtr() noexcept = default;
    // Takes a holder's count on `object` (may be null).
    ZubSmartPtr(T* object) : m_object(object)
    {
        if (m_object)
            m_object->add_ref(n);
    }
    ZubSmartPtr(const ZubSmartPtr& other) : ZubSmartPtr(other.m_object) {}
    ZubSmartPtr(ZubSmartPtr&& other) noexcept : m_object(other.m_object)
    {
        other.m_object = nullptr;
    }
    // From a pointer to a derived class with the same count index, or from a
    // count-0 pointer into a count-1 pointer.
    template <
        class U, int m,
        std::enable_if_t<std::is_convertible_v<U*, T*> && (m == n || (m == 0 && n == 1)), int> = 0>
    ZubSmartPtr(const ZubSmartPtr<U, m>& other) : ZubSmartPtr(other.pointer())
    {
    }

    ~ZubSmartPtr()
    {
        if (m_object)
            m_object->release(n);
    }

    // Holds `object` instead: nothing when it is already held; else the new
    // object is counted before the old one is released, so replacing an object
    // by itself or by something it owns is safe.
    void set(T* object)
    {
        if (object == m_object)
            return;
        if (object)
            object->add_ref(n);
        T* old = m_object;
        m_object = object;
        if (old)
            old->release(n);
    }
    ZubSmartPtr& operator=(const ZubSmartPtr& other)
    {
        set(other.m_object);
        return *this;
    }
    ZubSmartPtr& operator=(ZubSmartPtr&& other) noexcept
    {
        if (this != &other)
        {
            T* old = m_object;
            m_object = other.m_object;
            other.m_object = nullptr;
            if (old)
                old->release(n);
        }
        return *this;
    }
    ZubSmartPtr& operator=(T* object)
    {
        set(object);
        return *this;
    }
    // Releases the held object, if any, and becomes null.
    void empty()
    {
        if (!m_object)
            return;
        T* old = m_object;
        m_object = nullptr;
        old->release(n);
    }

    // The held object, borrowed: no count change.
    T* pointer() const noexcept { return m_object; }
    T& operator*() const noexcept { return *m_object; }
    T* operator->() const noexcept { return m_object; }
    explicit operator bool() const noexcept { return m_object != nullptr; }

    // A new smart pointer holding `object` (one add_ref).
    static ZubSmartPtr ptr(T* object) { return ZubSmartPtr(object); }

    friend bool operator==(const ZubSmartPtr& a, const ZubSmartPtr& b)
    {
        return a.m_object == b.m_object;
    }

private:
    T* m_object = nullptr;
};

// A ZubSmartPtr that starts out holding a new default-constructed T. A copy
// holds its own new T assigned from the source's value and never shares it;
// a copied ZubWeakCount is a fresh anchor with both counters at 0.
template <class T>
class ZubSmartValue : public ZubSmartPtr<T>
{
public:
    ZubSmartValue() : ZubSmartPtr<T>(new T()) {}
    ZubSmartValue(const ZubSmartValue& other) : ZubSmartPtr<T>(new T()) { copy_value(other); }
    ZubSmartValue& operator=(const ZubSmartValue& other)
    {
        if (this != &other)
        {
            this->set(new T());
            copy_value(other);
        }
        return *this;
    }

private:
    void copy_value(const ZubSmartValue& other)
    {
        if constexpr (!std::is_same_v<T, ZubWeakCount>)
        {
            if (other.pointer())
                *this->pointer() = *other.pointer();
        }
    }
};
