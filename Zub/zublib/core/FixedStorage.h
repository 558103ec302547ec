// FixedStorage<T>: a typed array in one allocation, resized by reallocating.
// Never throws on exhausted memory (results say it; callers that cannot go on
// raise 1024 "FixedStorage"). Not thread-safe.
#pragma once

#include "Zub/zublib/core/ZubArrayInterfaces.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

template <class T>
class FixedStorage : public IArray<T>, public IArrayConst<T>
{
public:
    FixedStorage() = default;
    // n value-initialised elements; nothing allocated when that fails (check
    // nb_elem()).
    explicit FixedStorage(uint32_t n) { allocate(n); }
    FixedStorage(const FixedStorage&) = delete;
    FixedStorage& operator=(const FixedStorage&) = delete;
    FixedStorage(FixedStorage&& other) noexcept { move_from(other); }
    FixedStorage& operator=(FixedStorage&& other) noexcept
    {
        move_from(other);
        return *this;
    }
    ~FixedStorage() { delete[] m_data; }

    // n elements. When n is above nb_elem the old elements are destroyed and
    // a new array of n value-initialised elements replaces them (contents
    // are not kept; on failure the storage is left empty and false is
    // returned). Otherwise only the count changes and the array stays.
    bool allocate(uint32_t n)
    {
        if (n <= nb_elem())
        {
            m_count = n;
            return true;
        }
        delete[] m_data;
        m_data = nullptr;
        m_count = 0;
        m_data = new (std::nothrow) T[n]();
        if (!m_data)
            return false;
        m_count = n;
        return true;
    }

    // n elements keeping the first min(nb_elem, n). With `exact` false and n
    // at most nb_elem, as allocate(n). Else a new array of n elements gets
    // the kept ones through mover(dst, src), in index order, and replaces the
    // old one. With `zero` the bytes of the elements after the kept ones are
    // set to 0 when T is trivially copyable; other types keep their freshly
    // constructed state. False on exhausted memory (storage unchanged).
    template <class Mover>
    bool allocate_preserve(uint32_t n, bool zero, bool exact, Mover&& mover)
    {
        if (!exact && n <= nb_elem())
            return allocate(n);
        T* data = new (std::nothrow) T[n]();
        if (!data)
            return false;
        uint32_t kept = n < nb_elem() ? n : nb_elem();
        for (uint32_t i = 0; i < kept; ++i)
            mover(data[i], m_data[i]);
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            if (zero && n > kept)
                std::memset(static_cast<void*>(data + kept), 0, sizeof(T) * (n - kept));
        }
        delete[] m_data;
        m_data = data;
        m_count = n;
        return true;
    }

    // Makes this an element-wise copy of source (nothing when source is this
    // storage); false on exhausted memory.
    bool copy(const IArrayConst<T>& source)
    {
        if (&source == static_cast<const IArrayConst<T>*>(this))
            return true;
        uint32_t n = source.nb_elem();
        if (!allocate(n))
            return false;
        for (uint32_t i = 0; i < n; ++i)
            m_data[i] = source[i];
        return true;
    }

    // Takes other's array and count; other is left empty. Nothing when other
    // is this storage.
    void move_from(FixedStorage& other)
    {
        if (&other == this)
            return;
        delete[] m_data;
        m_data = std::exchange(other.m_data, nullptr);
        m_count = std::exchange(other.m_count, 0);
    }

    // Element i; i below nb_elem, not checked.
    T& operator[](unsigned long i) override { return m_data[i]; }
    const T& operator[](unsigned long i) const override { return m_data[i]; }
    uint32_t nb_elem() const override { return m_data ? m_count : 0; }
    bool is_empty() const override { return nb_elem() == 0; }

    T* data() { return m_data; }
    const T* data() const { return m_data; }

private:
    T* m_data = nullptr;
    uint32_t m_count = 0;
};
