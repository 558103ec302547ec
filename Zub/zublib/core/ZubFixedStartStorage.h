// ZubFixedStartStorage<T, N, S>: an array that keeps its first N elements
// inline and the rest in an overflow comb (S is CombStorage<T> or
// CombStorageS<T>) created on the heap when element N + 1 is needed. Up to N
// elements need no heap allocation. Never throws on exhausted memory; not
// thread-safe.
#pragma once

#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/ZubArrayInterfaces.h"

#include <cassert>
#include <cstdint>
#include <new>
#include <type_traits>

template <class T, uint32_t N, class S = CombStorage<T>>
class ZubFixedStartStorage : public IArray<T>, public IArrayConst<T>
{
public:
    ZubFixedStartStorage() = default;
    ZubFixedStartStorage(const ZubFixedStartStorage&) = delete;
    ZubFixedStartStorage& operator=(const ZubFixedStartStorage&) = delete;
    ~ZubFixedStartStorage() { delete m_overflow; }

    // Element i. i < N: inline, the inline count rises to i + 1. i >= N:
    // element i - N of the overflow, which must exist and have the capacity
    // (make_room); its count rises as CombStorage's does.
    T& operator[](unsigned long i) override
    {
        if (i < N)
        {
            if (i >= m_inline_count)
                m_inline_count = uint32_t(i + 1);
            return m_inline[i];
        }
        assert(m_overflow);
        return (*m_overflow)[i - N];
    }
    const T& operator[](unsigned long i) const override
    {
        if (i < N)
            return m_inline[i];
        assert(m_overflow);
        return std::as_const(*m_overflow)[i - N];
    }
    uint32_t nb_elem() const override
    {
        return m_inline_count + (m_overflow ? m_overflow->nb_elem() : 0);
    }
    bool is_empty() const override { return nb_elem() == 0; }

    // Makes element indices below n writable: past N, creates the overflow
    // (blocks of 16) when absent and extends it. False on exhausted memory.
    bool make_room(uint32_t n)
    {
        if (n <= N)
            return true;
        if (!m_overflow)
        {
            m_overflow = new (std::nothrow) S();
            if (!m_overflow)
                return false;
        }
        return m_overflow->extends_to(n - N);
    }

    // Appends value; its index, -1 on exhausted memory.
    long push(const T& value)
    {
        uint32_t k = nb_elem();
        if (!make_room(k + 1))
            return -1;
        (*this)[k] = value;
        return long(k);
    }

    // Forgets every element: the inline ones return to their default state
    // and the overflow is deleted.
    void empty()
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
        {
            for (uint32_t i = 0; i < m_inline_count; ++i)
                m_inline[i] = T();
        }
        m_inline_count = 0;
        delete m_overflow;
        m_overflow = nullptr;
    }

    // The overflow storage, null while everything fits inline.
    const S* overflow() const { return m_overflow; }

private:
    T m_inline[N] = {};
    uint32_t m_inline_count = 0;
    S* m_overflow = nullptr;
};
