// Zub::CopyOnWrite: arrays and single values shared between holders until one
// of them writes; the writer first calls about_to_write, which gives it its
// own copy when the block is shared. Readers share without copying.
#pragma once

#include "Zub/zublib/core/ZubSmartPtr.h"

#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <new>

namespace Zub::CopyOnWrite
{

// Counts change atomically: blocks may be shared between threads.
struct ThreadSafety
{
    using count_t = std::atomic<uint32_t>;
    static void increment(count_t& c) { c.fetch_add(1, std::memory_order_relaxed); }
    static uint32_t decrement(count_t& c) { return c.fetch_sub(1, std::memory_order_acq_rel) - 1; }
    static uint32_t get(const count_t& c) { return c.load(std::memory_order_acquire); }
};

// Plain counts: the blocks belong to one thread and must not be shared with
// another.
struct NoThreadSafety
{
    using count_t = uint32_t;
    static void increment(count_t& c) { ++c; }
    static uint32_t decrement(count_t& c) { return --c; }
    static uint32_t get(const count_t& c) { return c; }
};

template <class T, class Safety = ThreadSafety>
class CopyOnWriteArray
{
public:
    // The shared block: reference count, element count, then the elements in
    // the same allocation.
    class value_t_array
    {
    public:
        // A block of n default-constructed elements (room for one when n is
        // 0), count 0; null on exhausted memory.
        static value_t_array* new_array(uint32_t n)
        {
            size_t room = n ? n : 1;
            void* memory =
                ::operator new(elements_offset + room * sizeof(T), alignment, std::nothrow);
            if (!memory)
                return nullptr;
            auto* block = new (memory) value_t_array(n);
            uint32_t built = 0;
            try
            {
                for (; built < n; ++built)
                    new (block->elements() + built) T();
            }
            catch (...)
            {
                block->m_count = built;
                block->destroy();
                throw;
            }
            return block;
        }

        void add_ref(int n = 0)
        {
            (void)n;
            Safety::increment(m_ref_count);
        }
        bool release(int n = 0)
        {
            (void)n;
            if (Safety::decrement(m_ref_count) != 0)
                return false;
            destroy();
            return true;
        }
        uint32_t get_ref_count() const { return Safety::get(m_ref_count); }

        uint32_t nb_elem() const { return m_count; }
        T* elements()
        {
            return reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(this) + elements_offset);
        }
        const T* elements() const
        {
            return reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(this) +
                                              elements_offset);
        }

    private:
        explicit value_t_array(uint32_t n) : m_count(n) {}

        void destroy()
        {
            for (uint32_t i = m_count; i > 0; --i)
                elements()[i - 1].~T();
            this->~value_t_array();
            ::operator delete(static_cast<void*>(this), alignment);
        }

        static constexpr std::align_val_t alignment{
            alignof(T) > alignof(uint32_t) ? alignof(T) : alignof(uint32_t)};
        static constexpr size_t header = 2 * sizeof(uint32_t);
        static constexpr size_t elements_offset =
            (header + alignof(T) - 1) / alignof(T) * alignof(T);

        typename Safety::count_t m_ref_count{0};
        uint32_t m_count;
    };

    CopyOnWriteArray() = default;

    // Holds a new block of n default-constructed elements; false (nothing
    // changed) on exhausted memory.
    bool allocate(uint32_t n)
    {
        value_t_array* block = value_t_array::new_array(n);
        if (!block)
            return false;
        m_block.set(block);
        return true;
    }

    // Call before every write: when the block is shared, a copy of it
    // replaces it for this holder only. False (still shared) on exhausted
    // memory.
    bool about_to_write()
    {
        value_t_array* shared = m_block.pointer();
        if (!shared || shared->get_ref_count() == 1)
            return true;
        value_t_array* copy = value_t_array::new_array(shared->nb_elem());
        if (!copy)
            return false;
        for (uint32_t i = 0; i < shared->nb_elem(); ++i)
            copy->elements()[i] = shared->elements()[i];
        m_block.set(copy);
        return true;
    }

    // about_to_write, then the elements for writing; null when nothing is
    // held or on exhausted memory.
    T* writable_data()
    {
        if (!about_to_write() || !m_block)
            return nullptr;
        return m_block->elements();
    }

    uint32_t nb_elem() const { return m_block ? m_block->nb_elem() : 0; }
    bool is_empty() const { return nb_elem() == 0; }
    // Element i for reading (i below nb_elem).
    const T& operator[](unsigned long i) const
    {
        assert(i < nb_elem());
        return m_block->elements()[i];
    }
    const T* data() const { return m_block ? m_block->elements() : nullptr; }
    // The held block, borrowed (null when none).
    const value_t_array* block() const { return m_block.pointer(); }

private:
    ZubSmartPtr<value_t_array> m_block;
};

template <class T, class Safety = ThreadSafety>
class CopyOnWriteValue
{
public:
    // The shared entry: the value followed by its count.
    class value_t_entry
    {
    public:
        value_t_entry() = default;
        explicit value_t_entry(const T& v) : value(v) {}

        void add_ref(int n = 0)
        {
            (void)n;
            Safety::increment(m_ref_count);
        }
        bool release(int n = 0)
        {
            (void)n;
            if (Safety::decrement(m_ref_count) != 0)
                return false;
            delete this;
            return true;
        }
        uint32_t get_ref_count() const { return Safety::get(m_ref_count); }

        T value{};

    private:
        typename Safety::count_t m_ref_count{0};
    };

    // Holds nothing.
    CopyOnWriteValue() = default;
    // Holds a new entry with a copy of v (nothing on exhausted memory).
    explicit CopyOnWriteValue(const T& v) : m_entry(new (std::nothrow) value_t_entry(v)) {}

    // Call before every write: when the entry is shared, a copy of it
    // replaces it for this holder only. False (still shared) on exhausted
    // memory.
    bool about_to_write()
    {
        value_t_entry* shared = m_entry.pointer();
        if (!shared || shared->get_ref_count() == 1)
            return true;
        value_t_entry* copy = new (std::nothrow) value_t_entry(shared->value);
        if (!copy)
            return false;
        m_entry.set(copy);
        return true;
    }
    // about_to_write, then the value for writing; null when nothing is held
    // or on exhausted memory.
    T* writable()
    {
        if (!about_to_write() || !m_entry)
            return nullptr;
        return &m_entry->value;
    }

    bool has_value() const { return bool(m_entry); }
    // The value for reading; a value must be held.
    const T& value() const
    {
        assert(m_entry);
        return m_entry->value;
    }
    const value_t_entry* entry() const { return m_entry.pointer(); }

private:
    ZubSmartPtr<value_t_entry> m_entry;
};

} // namespace Zub::CopyOnWrite
