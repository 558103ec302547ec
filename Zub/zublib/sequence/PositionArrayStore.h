// Zub::PositionArray::Store: a sorted array of text positions that follows edits
// of its text cheaply. One pending shift applies to every entry from the pending
// boundary on, so moving a whole tail costs only the distance the boundary
// travels since the previous move, not the entries behind it. The values live
// in blocks with per-block offsets (PositionArrayBlocks.h): the boundary's
// travel, an insertion and a removal each cost a block or two plus a log of
// the block count, wherever the previous edit was.
//
// Entry i reads as stored[i] + base offset, plus the pending shift when i is at
// or past the pending boundary; arithmetic is modulo 2^N of T (a shift down is
// the addition of its two's complement). Owners keep entries non-decreasing;
// the searches rely on it and nothing checks it.
//
// Units: positions in the unit of the text (code units, items); indices and
// counts are entry counts. Not locked: one thread at a time. Storage failures
// return false, nothing throws. Mover is kept for the owners' signatures; the
// blocks hold plain values.
#pragma once

#include "Zub/zublib/core/ZubArrayInterfaces.h"
#include "Zub/zublib/core/ZubMover.h"
#include "Zub/zublib/core/ZubSort.h"
#include "Zub/zublib/sequence/PositionArrayBlocks.h"
#include "Zub/zublib/sequence/PositionArrayPendingShift.h"

#include <cstdint>

namespace Zub::PositionArray
{

template <class T, class Comparator = ZubComparator<T>, class Mover = ZubAssignMover<T>>
class Store : public IObjArrayConst<T, unsigned long>
{
public:
    using value_type = T;

    Store() = default;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    virtual ~Store() = default;

    // Entry i (below nb_elem), with pending shift and base offset applied.
    T operator[](unsigned long i) const override
    {
        return m_pending.read(m_values.slot(0), i);
    }
    uint32_t nb_elem() const override { return uint32_t(m_values.nb_entries()); }
    bool is_empty() const override { return m_values.nb_entries() == 0; }

    // Opens n entries at index (values unspecified until `set`); a pending
    // boundary at or past index moves up by n so that no entry changes its
    // reading. False on exhausted memory (nothing changed).
    bool make_room(unsigned long index, unsigned long n)
    {
        if (!m_values.make_room(index, n))
            return false;
        m_pending.opened(index, n);
        return true;
    }
    // Stores entry i so that it reads as value (made room or an existing
    // entry).
    void set(unsigned long i, T value) { m_values.set(i, 0, m_pending.raw_for(i, value)); }
    // Inserts one entry reading as value at index; false on exhausted memory.
    bool insert(unsigned long index, T value)
    {
        if (!make_room(index, 1))
            return false;
        set(index, value);
        return true;
    }
    // Removes n entries at index; the others keep their readings.
    void remove(unsigned long index, unsigned long n)
    {
        if (n == 0)
            return;
        m_values.remove(index, n);
        m_pending.removed(index, n);
    }

    // Adds x to every entry at index j or later (x may be the two's complement
    // of a shift down); entries before j are unchanged. Costs the distance the
    // pending boundary travels.
    void shift(unsigned long j, T x)
    {
        auto raw = m_values.slot(0);
        m_pending.shift_from(raw, j, x);
    }
    // Adds x to every entry.
    void shift_all(T x) { m_pending.base = static_cast<T>(m_pending.base + x); }

    // Moves the pending boundary to k (at most nb_elem) without changing any
    // reading: the shift is written into, or taken out of, the entries passed.
    void move_boundary_to(unsigned long k)
    {
        auto raw = m_values.slot(0);
        m_pending.move_boundary_to(raw, k);
    }

    // Searches value among entries [start, end) (binary_search contract of
    // ZubSort.h): true with an equal entry's index, else false with the
    // insertion index.
    bool search(unsigned long& index, T value, unsigned long end, unsigned long start = 0) const
    {
        return binary_search(index, value, m_pending.reading(m_values.cursor(0)), m_comparator,
                             end, start);
    }
    // The same, starting with a hint (a lower bound, usually a previous
    // answer).
    bool search_with_hint(unsigned long& index, T value, unsigned long end,
                          unsigned long hint) const
    {
        return binary_search_with_hint(index, value, m_pending.reading(m_values.cursor(0)),
                                       m_comparator, end, hint);
    }

    T pending_shift() const { return m_pending.shift; }
    unsigned long pending_boundary() const { return m_pending.boundary; }
    T base_offset() const { return m_pending.base; }

private:
    PendingShift<T> m_pending; // pending shift, boundary, base offset
    Blocks<T> m_values;
    Comparator m_comparator;
};

} // namespace Zub::PositionArray
