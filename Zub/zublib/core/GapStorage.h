// GapStorage<T, Mover, S>: a gap buffer over a comb (S is CombStorage<T> or
// CombStorageS<T>). Runs of insertions and removals at one place cost only
// the moves that bring the gap there. Never throws on exhausted memory; not
// thread-safe.
//
// Logical element i is physical element i of the comb below the gap start,
// else physical element i + gap length. Once room has been made, the comb's
// count covers the gap: physical count = logical count + gap length.
#pragma once

#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/ZubArrayInterfaces.h"
#include "Zub/zublib/core/ZubMover.h"

#include <cassert>
#include <cstdint>
#include <type_traits>

// Moves elements between slots of the comb like ZubIndexedMover; an element
// mover that also accepts the destination slot (dst, src, slot) receives it,
// so that elements can record the physical slot they now occupy.
template <class T, class M>
struct GapSlotMover : ZubIndexedMover<T, M>
{
    template <class Storage>
    void operator()(Storage& storage, unsigned long from, unsigned long to)
    {
        if constexpr (std::is_invocable_v<M&, T&, T&, unsigned long>)
        {
            if (from != to)
                this->mover(storage[to], storage[from], to);
        }
        else
            ZubIndexedMover<T, M>::operator()(storage, from, to);
    }
};

// Mover is the element mover (ZubAssignMover, ZubMover); every element moved
// between slots goes through it, one at a time, via GapSlotMover.
template <class T, class Mover = ZubAssignMover<T>, class S = CombStorage<T>>
class GapStorage : public IArray<T>, public IArrayConst<T>
{
public:
    GapStorage() = default;
    GapStorage(const GapStorage&) = delete;
    GapStorage& operator=(const GapStorage&) = delete;

    // Logical element i (below nb_elem).
    T& operator[](unsigned long i) override { return m_storage[physical(i)]; }
    const T& operator[](unsigned long i) const override
    {
        return std::as_const(m_storage)[physical(i)];
    }
    uint32_t nb_elem() const override { return m_storage.nb_elem() - m_gap_length; }
    bool is_empty() const override { return nb_elem() == 0; }

    // Moves the gap to logical position pos (at most nb_elem) and makes it at
    // least min_len long; a gap that must grow takes all spare capacity of
    // the comb, so it grows in whole blocks. Nothing happens when the gap is
    // already there and long enough. False on exhausted memory.
    bool place_gap_at(uint32_t pos, uint32_t min_len)
    {
        assert(pos <= nb_elem());
        if (m_gap_start == pos && m_gap_length >= min_len)
            return true;
        uint32_t count = m_storage.nb_elem();
        // Only what the gap lacks is new capacity: a gap long enough that
        // merely moves grows nothing.
        if (m_gap_length < min_len && !m_storage.extends_to(count + (min_len - m_gap_length)))
            return false;
        uint32_t old_length = m_gap_length;
        uint32_t length = m_gap_length;
        uint32_t capacity = m_storage.capacity();
        if (m_gap_length < min_len && capacity > count)
        {
            // What lies after the gap and at or after both the gap start and
            // pos goes to the end of the capacity, last first.
            uint32_t f = m_gap_start > pos ? m_gap_start : pos;
            uint32_t spare = capacity - count;
            m_storage.set_nb_elem(capacity);
            for (uint32_t k = count; k > m_gap_length + f; --k)
                m_mover(m_storage, k - 1, k - 1 + spare);
            length += spare;
        }
        if (pos < m_gap_start)
        {
            for (uint32_t k = m_gap_start; k > pos; --k)
                m_mover(m_storage, k - 1, k - 1 + length);
        }
        else if (pos > m_gap_start && old_length != 0)
        {
            for (uint32_t k = m_gap_start; k < pos; ++k)
                m_mover(m_storage, k + old_length, k);
        }
        m_gap_start = pos;
        m_gap_length = length;
        return true;
    }

    // Opens n logical elements at pos .. pos + n - 1 (values unspecified; the
    // caller writes them). Nothing when n is 0. False on exhausted memory.
    bool make_room(uint32_t pos, uint32_t n)
    {
        if (n == 0)
            return true;
        if (!place_gap_at(pos, n))
            return false;
        m_gap_start += n;
        m_gap_length -= n;
        return true;
    }

    // Makes room in the comb for n more elements than it holds with its gap,
    // so that the next insertions totalling n grow nothing. False on
    // exhausted memory.
    bool reserve(uint32_t n) { return m_storage.extends_to(m_storage.nb_elem() + n); }

    // Appends value; its logical index, -1 on exhausted memory.
    long push(const T& value)
    {
        uint32_t k = nb_elem();
        if (!make_room(k, 1))
            return -1;
        (*this)[k] = value;
        return long(k);
    }

    // The n logical elements from pos on join the gap; they return to the
    // default state so that they release what they hold. pos + n at most
    // nb_elem.
    void remove(uint32_t pos, uint32_t n)
    {
        assert(uint64_t(pos) + n <= nb_elem());
        if (n == 0)
            return;
        place_gap_at(pos, 0); // cannot fail: no growth
        if constexpr (!std::is_trivially_destructible_v<T>)
        {
            for (uint32_t k = 0; k < n; ++k)
                m_storage[pos + m_gap_length + k] = T();
        }
        m_gap_length += n;
    }

    // Writes n elements from src to logical positions pos .. pos + n - 1.
    void set(uint32_t pos, const T* src, uint32_t n)
    {
        for (uint32_t k = 0; k < n; ++k)
            m_storage[physical(pos + k)] = src[k];
    }
    // Reads n logical elements from pos on into dst.
    void get(uint32_t pos, T* dst, uint32_t n) const
    {
        for (uint32_t k = 0; k < n; ++k)
            dst[k] = std::as_const(m_storage)[physical(pos + k)];
    }

    // Closes the gap: the elements after it move down over it and the comb's
    // count becomes nb_elem; gap start and length become 0.
    void compact()
    {
        if (m_gap_length != 0)
        {
            uint32_t count = m_storage.nb_elem();
            for (uint32_t k = m_gap_start + m_gap_length; k < count; ++k)
                m_mover(m_storage, k, k - m_gap_length);
            if constexpr (!std::is_trivially_destructible_v<T>)
            {
                for (uint32_t k = count - m_gap_length; k < count; ++k)
                    m_storage[k] = T();
            }
            m_storage.set_nb_elem(count - m_gap_length);
        }
        m_gap_start = 0;
        m_gap_length = 0;
    }

    uint32_t gap_start() const { return m_gap_start; }
    uint32_t gap_length() const { return m_gap_length; }
    // The backing comb, in physical order.
    const S& storage() const { return m_storage; }
    // The element mover, for callers that count or configure it.
    Mover& mover() { return m_mover.mover; }

private:
    unsigned long physical(unsigned long i) const { return i < m_gap_start ? i : i + m_gap_length; }

    uint32_t m_gap_start = 0;
    uint32_t m_gap_length = 0;
    GapSlotMover<T, Mover> m_mover;
    S m_storage;
};
