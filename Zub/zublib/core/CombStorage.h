// CombStorage<T>: the typed comb, a growable array made of a spine of
// pointers to blocks of a fixed power-of-two number of elements. Growth adds
// blocks and copies only spine pointers, so an element never moves and its
// address stays valid while the storage grows.
//
// The array interfaces that every storage answers (IArray, IArrayConst,
// ZubConstIArrayDesc, ICollectionPush) are in ZubArrayInterfaces.h; the plain
// data comb is CombStorageS.h, the untyped one RawCombStorage.h.
//
// Failure: storages never throw on their own account; exhausted memory is
// reported by the result (false, null or -1) and what was allocated before the
// failing step stays in place. Indices and counts are element counts.
#pragma once

#include "Zub/zublib/core/RawCombStorage.h"
#include "Zub/zublib/core/ZubArrayInterfaces.h"
#include "Zub/zublib/core/ZubSort.h"

#include <cassert>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

// T needs a default constructor, an assignment and a destructor. Elements
// between the count and the capacity exist as value-initialised objects (0 for
// plain data). Not thread-safe: the owner's lock protects it.
template <class T>
class CombStorage final : public IArray<T>, public IArrayConst<T>
{
public:
    // Empty, blocks of 16 elements.
    CombStorage() = default;
    // Blocks of 1 << shift elements; when capacity is not 0, makes a spine of
    // at least spine_slots slots and allocates blocks for `capacity` elements
    // (a failure there leaves a smaller capacity; check capacity()).
    CombStorage(uint8_t shift, uint32_t spine_slots, uint32_t capacity)
        : m_block_size(uint32_t(1) << shift), m_shift(shift), m_mask(m_block_size - 1)
    {
        assert(shift < 32);
        if (capacity != 0 && setup_comb(spine_slots))
            extends_to(capacity);
    }
    CombStorage(const CombStorage&) = delete;
    CombStorage& operator=(const CombStorage&) = delete;
    CombStorage(CombStorage&& other) noexcept { move_from(other); }
    CombStorage& operator=(CombStorage&& other) noexcept
    {
        move_from(other);
        return *this;
    }
    ~CombStorage()
    {
        empty();
        delete[] m_spine;
    }

    // Makes the spine at least n slots long; false (storage unchanged) when
    // the spine cannot be allocated.
    bool setup_comb(uint32_t n)
    {
        if (m_spine_slots >= n)
            return true;
        uint32_t slots = Zub::RawCombStorage::spine_growth(m_spine_slots, n);
        T** spine = new (std::nothrow) T*[slots];
        if (!spine)
            return false;
        for (uint32_t k = 0; k < m_spine_slots; ++k)
            spine[k] = m_spine[k];
        for (uint32_t k = m_spine_slots; k < slots; ++k)
            spine[k] = nullptr;
        delete[] m_spine;
        m_spine = spine;
        m_spine_slots = slots;
        return true;
    }

    // Makes the capacity at least n elements by adding blocks; the count is
    // unchanged. False on exhausted memory (blocks added so far stay).
    bool extends_to(uint32_t n)
    {
        if (n <= m_capacity)
            return true;
        uint32_t blocks = uint32_t((uint64_t(n) + m_mask) >> m_shift);
        if (!setup_comb(blocks))
            return false;
        for (uint32_t k = m_capacity >> m_shift; k < blocks; ++k)
        {
            T* block = new (std::nothrow) T[m_block_size]();
            if (!block)
                return false;
            m_spine[k] = block;
            m_capacity += m_block_size;
        }
        return true;
    }

    // Appends one default-state element and returns its address, null on
    // exhausted memory.
    T* new_top()
    {
        if (!extends_to(m_count + 1))
            return nullptr;
        return &slot(m_count++);
    }

    // Appends a copy of value; returns its index, -1 on exhausted memory.
    long push(const T& value)
    {
        uint32_t count = m_count;
        if (count >= m_capacity && !extends_to(count + 1))
            return -1;
        slot(count) = value;
        m_count = count + 1;
        return long(count);
    }

    // Element i; i must be below the capacity (no allocation). When i is at or
    // past the count, the count becomes i + 1.
    T& operator[](unsigned long i) override
    {
        assert(i < m_capacity);
        if (i >= m_count)
            m_count = uint32_t(i + 1);
        return slot(i);
    }
    // Element i (below the capacity); the count is unchanged.
    const T& operator[](unsigned long i) const override
    {
        assert(i < m_capacity);
        return m_spine[i >> m_shift][i & m_mask];
    }
    uint32_t nb_elem() const override { return m_count; }
    bool is_empty() const override { return m_count == 0; }

    // Removes `n` elements from `index` on: the later elements move down by
    // assignment to close the gap and the freed slots at the end return to
    // the default state. index + n must not pass the count.
    void remove(uint32_t index, uint32_t n)
    {
        assert(uint64_t(index) + n <= m_count);
        if (n == 0)
            return;
        for (uint32_t i = index; i + n < m_count; ++i)
            slot(i) = std::move(slot(i + n));
        for (uint32_t i = m_count - n; i < m_count; ++i)
            slot(i) = T();
        m_count -= n;
    }

    // Sets the count to n (at most the capacity) without touching elements.
    void set_nb_elem(uint32_t n)
    {
        assert(n <= m_capacity);
        m_count = n;
    }

    // Destroys every block (elements in reverse order); count and capacity
    // become 0. The spine array stays for reuse.
    void empty()
    {
        for (uint32_t k = 0; k < m_spine_slots && m_spine[k]; ++k)
        {
            delete[] m_spine[k];
            m_spine[k] = nullptr;
        }
        m_count = 0;
        m_capacity = 0;
    }

    // Makes this an element-wise copy of other, taking other's block size
    // when it differs. With equal block sizes the blocks are reused and the
    // elements past the new count are left as they are. False on exhausted
    // memory.
    bool copy(const CombStorage& other)
    {
        if (&other == this)
            return true;
        if (other.m_block_size != m_block_size)
        {
            empty();
            m_shift = other.m_shift;
            m_block_size = other.m_block_size;
            m_mask = other.m_mask;
        }
        if (!extends_to(other.m_count))
            return false;
        m_count = other.m_count;
        for (uint32_t done = 0; done < m_count;)
        {
            uint32_t run = m_count - done < m_block_size ? m_count - done : m_block_size;
            const T* src = other.m_spine[done >> m_shift];
            T* dst = m_spine[done >> m_shift];
            for (uint32_t k = 0; k < run; ++k)
                dst[k] = src[k];
            done += run;
        }
        return true;
    }

    // Takes over other's blocks, spine and geometry; other is left with no
    // spine, count 0 and capacity 0, ready for reuse. Nothing when other is
    // this storage.
    void move_from(CombStorage& other)
    {
        if (&other == this)
            return;
        empty();
        delete[] m_spine;
        m_spine_slots = std::exchange(other.m_spine_slots, 0);
        m_block_size = other.m_block_size;
        m_shift = other.m_shift;
        m_mask = other.m_mask;
        m_spine = std::exchange(other.m_spine, nullptr);
        m_count = std::exchange(other.m_count, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
    }

    // Ordered search over elements [lo, hi) (hi = -1: up to the count);
    // cmp(element, key, user) is negative, 0 or positive. As the free
    // binary_search: true with the index of an equal element, else false with
    // the insertion index.
    template <class Key>
    bool binary_search(unsigned long& index, const Key& key,
                       int (*cmp)(const T&, const Key&, void*), void* user, unsigned long lo = 0,
                       unsigned long hi = static_cast<unsigned long>(-1)) const
    {
        if (hi == static_cast<unsigned long>(-1))
            hi = m_count;
        auto order = [cmp, user](const T& element, const Key& k) { return cmp(element, k, user); };
        return ::binary_search(index, key, *this, order, hi, lo);
    }

    uint32_t capacity() const { return m_capacity; }
    uint32_t block_size() const { return m_block_size; }
    uint8_t shift() const { return m_shift; }
    uint32_t spine_slots() const { return m_spine_slots; }

private:
    T& slot(unsigned long i) { return m_spine[i >> m_shift][i & m_mask]; }

    uint32_t m_spine_slots = 0;
    uint32_t m_block_size = 16;
    uint8_t m_shift = 4;
    uint32_t m_mask = 15;
    T** m_spine = nullptr;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
};
