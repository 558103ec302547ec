// FixedStorageS<T>: a plain-data array in one allocation that starts with its
// element count. Never throws on exhausted memory (results say it; callers
// that cannot go on raise 1024 "FixedStorageS"). Not thread-safe.
#pragma once

#include "Zub/zublib/core/ZubArrayInterfaces.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

template <class T>
class FixedStorageS : public IArray<T>, public IArrayConst<T>
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "FixedStorageS holds plain data; use FixedStorage");

public:
    FixedStorageS() = default;
    FixedStorageS(const FixedStorageS&) = delete;
    FixedStorageS& operator=(const FixedStorageS&) = delete;
    FixedStorageS(FixedStorageS&& other) noexcept { move_from(other); }
    FixedStorageS& operator=(FixedStorageS&& other) noexcept
    {
        move_from(other);
        return *this;
    }
    ~FixedStorageS() { std::free(m_block); }

    // n elements. When n is not 0 and at most nb_elem, only the count changes
    // and the contents stay. Else the block is freed and, for n not 0, a new
    // one with undefined contents is allocated; for 0 none is (is_empty
    // becomes true). False only on exhausted memory (the storage is then
    // empty).
    bool allocate(uint32_t n)
    {
        if (n != 0 && n <= nb_elem())
        {
            set_count(n);
            return true;
        }
        std::free(m_block);
        m_block = nullptr;
        if (n == 0)
            return true;
        m_block = static_cast<unsigned char*>(std::malloc(header + size_t(n) * sizeof(T)));
        if (!m_block)
            return false;
        set_count(n);
        return true;
    }
    // allocate(n), then every byte of the n elements set to 0.
    bool allocate_zero(uint32_t n)
    {
        if (!allocate(n))
            return false;
        if (n != 0)
            std::memset(m_block + header, 0, size_t(n) * sizeof(T));
        return true;
    }
    // Byte copy of other (nothing when other is this); false on failure.
    bool copy(const FixedStorageS& other)
    {
        if (&other == this)
            return true;
        uint32_t n = other.nb_elem();
        if (!allocate(n))
            return false;
        if (n != 0)
            std::memcpy(m_block + header, other.m_block + header, size_t(n) * sizeof(T));
        return true;
    }
    // Takes other's block; other is left empty. Nothing when other is this.
    void move_from(FixedStorageS& other)
    {
        if (&other == this)
            return;
        std::free(m_block);
        m_block = std::exchange(other.m_block, nullptr);
    }

    // Element i; i below nb_elem, not checked.
    T& operator[](unsigned long i) override { return data()[i]; }
    const T& operator[](unsigned long i) const override { return data()[i]; }
    uint32_t nb_elem() const override
    {
        if (!m_block)
            return 0;
        uint32_t n;
        std::memcpy(&n, m_block, sizeof n);
        return n;
    }
    // True exactly when no block is allocated (a block of count 0 is not
    // empty).
    bool is_empty() const override { return m_block == nullptr; }

    T* data() { return m_block ? reinterpret_cast<T*>(m_block + header) : nullptr; }
    const T* data() const
    {
        return m_block ? reinterpret_cast<const T*>(m_block + header) : nullptr;
    }

private:
    // The count takes 4 bytes; the elements start at the next multiple of
    // their alignment so that 8-byte elements are aligned.
    static constexpr size_t header = alignof(T) > 4 ? alignof(T) : 4;

    void set_count(uint32_t n) { std::memcpy(m_block, &n, sizeof n); }

    unsigned char* m_block = nullptr;
};
