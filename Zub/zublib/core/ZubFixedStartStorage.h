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

    // Inserts value before element i (i at most nb_elem), moving the later
    // elements up; an inline element pushed out goes to the front of the
    // overflow. Needs an overflow with make_room(pos, n) (a GapStorage).
    // False on exhausted memory (nothing changed).
    bool insert(uint32_t i, const T& value)
    {
        const uint32_t n = nb_elem();
        assert(i <= n);
        if (i >= N)
        {
            if (!ensure_overflow() || !m_overflow->make_room(i - N, 1))
                return false;
            (*m_overflow)[i - N] = value;
            return true;
        }
        if (n < N)
        {
            for (uint32_t k = n; k > i; --k)
                m_inline[k] = m_inline[k - 1];
            m_inline[i] = value;
            ++m_inline_count;
            return true;
        }
        if (!ensure_overflow() || !m_overflow->make_room(0, 1))
            return false;
        (*m_overflow)[0] = m_inline[N - 1];
        for (uint32_t k = N - 1; k > i; --k)
            m_inline[k] = m_inline[k - 1];
        m_inline[i] = value;
        return true;
    }

    // Removes element i (below nb_elem), moving the later elements down; the
    // front of the overflow refills the inline part. Same overflow as insert.
    void remove(uint32_t i)
    {
        assert(i < nb_elem());
        if (i >= N)
        {
            m_overflow->remove(i - N, 1);
            return;
        }
        for (uint32_t k = i; k + 1 < N && k + 1 < m_inline_count; ++k)
            m_inline[k] = m_inline[k + 1];
        if (m_overflow && m_overflow->nb_elem() != 0)
        {
            m_inline[N - 1] = (*m_overflow)[0];
            m_overflow->remove(0, 1);
            return;
        }
        --m_inline_count;
        m_inline[m_inline_count] = T();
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
    bool ensure_overflow()
    {
        if (!m_overflow)
            m_overflow = new (std::nothrow) S();
        return m_overflow != nullptr;
    }

    T m_inline[N] = {};
    uint32_t m_inline_count = 0;
    S* m_overflow = nullptr;
};
