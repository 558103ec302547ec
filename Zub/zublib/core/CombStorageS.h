// CombStorageS<T>: the comb for plain data (no construction, copy or
// destruction needed): the array interfaces over a Zub::RawCombStorage with
// element size sizeof(T) and blocks of 16 elements. Elements past the count
// are uninitialised. Never throws; not thread-safe.
#pragma once

#include "Zub/zublib/core/RawCombStorage.h"
#include "Zub/zublib/core/ZubArrayInterfaces.h"
#include "Zub/zublib/core/ZubSort.h"

#include <cassert>
#include <cstdint>
#include <type_traits>

template <class T>
class CombStorageS final : public IArray<T>, public IArrayConst<T>
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "CombStorageS holds plain data; use CombStorage");

public:
    CombStorageS() : m_raw(sizeof(T)) {}
    // Blocks of 1 << shift elements (shift at most 15); see CombStorage.
    CombStorageS(uint8_t shift, uint32_t spine_slots, uint32_t capacity)
        : m_raw(sizeof(T), shift, spine_slots, capacity)
    {
    }
    CombStorageS(CombStorageS&& other) noexcept : m_raw(sizeof(T)) { m_raw.move_from(other.m_raw); }
    CombStorageS& operator=(CombStorageS&& other) noexcept
    {
        m_raw.move_from(other.m_raw);
        return *this;
    }

    bool setup_comb(uint32_t n) { return m_raw.setup_comb(n); }
    bool extends_to(uint32_t n) { return m_raw.extends_to(n); }
    // Appends one uninitialised element; its address, null on failure.
    T* new_top() { return static_cast<T*>(m_raw.new_top()); }
    // Appends value; its index, -1 on failure.
    long push(const T& value) { return m_raw.push(&value); }

    // Element i (below the capacity); the mutable form raises the count to
    // i + 1 when i is at or past it.
    T& operator[](unsigned long i) override { return *static_cast<T*>(m_raw.at(uint32_t(i))); }
    const T& operator[](unsigned long i) const override
    {
        assert(i < m_raw.capacity());
        return *static_cast<const T*>(m_raw.at(uint32_t(i)));
    }
    uint32_t nb_elem() const override { return m_raw.nb_elem(); }
    bool is_empty() const override { return m_raw.is_empty(); }

    // Inserts n elements from src at pos (at most the count); false on failure.
    bool insert(uint32_t pos, const T* src, uint32_t n) { return m_raw.insert(pos, src, n); }
    // Removes n elements from pos on, closing the gap.
    void remove(uint32_t pos, uint32_t n) { m_raw.remove(pos, n); }
    void set_nb_elem(uint32_t n) { m_raw.set_nb_elem(n); }
    void empty() { m_raw.empty(); }
    bool copy(const CombStorageS& other) { return m_raw.copy(other.m_raw); }
    void move_from(CombStorageS& other) { m_raw.move_from(other.m_raw); }

    // As CombStorage::binary_search.
    template <class Key>
    bool binary_search(unsigned long& index, const Key& key,
                       int (*cmp)(const T&, const Key&, void*), void* user, unsigned long lo = 0,
                       unsigned long hi = static_cast<unsigned long>(-1)) const
    {
        if (hi == static_cast<unsigned long>(-1))
            hi = nb_elem();
        auto order = [cmp, user](const T& element, const Key& k) { return cmp(element, k, user); };
        return ::binary_search(index, key, *this, order, hi, lo);
    }

    uint32_t capacity() const { return m_raw.capacity(); }
    uint32_t block_size() const { return m_raw.block_size(); }
    uint32_t spine_slots() const { return m_raw.spine_slots(); }
    // The untyped comb underneath, for block-wise access.
    Zub::RawCombStorage& raw() { return m_raw; }
    const Zub::RawCombStorage& raw() const { return m_raw; }

private:
    Zub::RawCombStorage m_raw;
};
