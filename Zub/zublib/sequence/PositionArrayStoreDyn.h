// Zub::PositionArray::StoreDyn: a position store whose entries are points with
// one coordinate per side (a side is one compared source; the side count is
// fixed at construction). All coordinates live interleaved in blocks
// (PositionArrayBlocks.h), entry i's sides side by side with per-block,
// per-side offsets, so no edit costs its distance from the previous one; each
// side keeps its own pending shift,
// boundary and base offset (PendingShift) and is sorted, searched and edited on
// its own through its Side view, as a single-side Store is.
//
// Units: positions in the unit of their side's text; indices and counts are
// entry counts. Not locked: one thread at a time. A failed operation leaves
// the store as it was.
#pragma once

#include "Zub/zublib/core/ZubArrayInterfaces.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubMover.h"
#include "Zub/zublib/core/ZubSort.h"
#include "Zub/zublib/sequence/PositionArrayBlocks.h"
#include "Zub/zublib/sequence/PositionArrayPendingShift.h"
#include "Zub/zublib/sequence/SPointDyn.h"
#include "Zub/zublib/sequence/SRange1.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Zub::PositionArray
{

template <class T = unsigned long long, class Comparator = ZubComparator<T>,
          class Mover = ZubAssignMover<T>>
class StoreDyn : public IObjArrayConst<SPointDyn<T>, unsigned long>
{
public:
    using value_type = T;
    using Values = Blocks<T>;

    // One side's coordinates, read and edited like a single-side Store.
    class Side : public IObjArrayConst<T, unsigned long>
    {
    public:
        T operator[](unsigned long i) const override
        {
            return m_pending.read(std::as_const(*m_values).slot(m_first), i);
        }
        uint32_t nb_elem() const override { return uint32_t(m_values->nb_entries()); }

        // binary_search contract of ZubSort.h over entries [start, end).
        bool search(unsigned long& index, T value, unsigned long end,
                    unsigned long start = 0) const
        {
            return binary_search(index, value, m_pending.reading(m_values->cursor(m_first)),
                                 Comparator(), end, start);
        }
        bool search_with_hint(unsigned long& index, T value, unsigned long end,
                              unsigned long hint) const
        {
            return binary_search_with_hint(index, value,
                                           m_pending.reading(m_values->cursor(m_first)),
                                           Comparator(), end, hint);
        }
        // Adds x to every entry of this side at index j or later.
        void shift(unsigned long j, T x)
        {
            auto raw = m_values->slot(m_first);
            m_pending.shift_from(raw, j, x);
        }
        void shift_all(T x) { m_pending.base = static_cast<T>(m_pending.base + x); }
        void move_boundary_to(unsigned long k)
        {
            auto raw = m_values->slot(m_first);
            m_pending.move_boundary_to(raw, k);
        }

        T pending_shift() const { return m_pending.shift; }
        unsigned long pending_boundary() const { return m_pending.boundary; }
        T base_offset() const { return m_pending.base; }

    private:
        friend class StoreDyn;

        PendingShift<T> m_pending;
        Values* m_values = nullptr;
        uint32_t m_first = 0; // this side's slot in every entry
    };

    // A store of `sides` sides (at least 1).
    explicit StoreDyn(uint32_t sides)
        : m_nb_sides(sides ? sides : 1), m_sides(new Side[m_nb_sides]), m_values(m_nb_sides)
    {
        for (uint32_t s = 0; s < m_nb_sides; ++s)
        {
            m_sides[s].m_values = &m_values;
            m_sides[s].m_first = s;
        }
    }
    StoreDyn(const StoreDyn&) = delete;
    StoreDyn& operator=(const StoreDyn&) = delete;
    virtual ~StoreDyn() = default;

    uint32_t nb_sides() const { return m_nb_sides; }
    uint32_t nb_elem() const override { return uint32_t(m_values.nb_entries()); }
    bool is_empty() const override { return m_values.nb_entries() == 0; }

    // Entry i as a new copy-on-write point of every side's coordinate (an
    // empty point on exhausted memory).
    SPointDyn<T> operator[](unsigned long i) const override
    {
        SPointDyn<T> point;
        if (!point.allocate(m_nb_sides))
            return SPointDyn<T>();
        for (uint32_t s = 0; s < m_nb_sides; ++s)
            (void)point.set(s, m_sides[s][i]);
        return point;
    }
    // One side; 1003 when there is no such side.
    Side& side(unsigned s) { return m_sides[checked(s)]; }
    const Side& side(unsigned s) const { return m_sides[checked(s)]; }

    // Opens n entries at index (coordinates unspecified until `set`); every
    // other entry keeps its readings. False on exhausted memory.
    bool make_room(unsigned long index, unsigned long n)
    {
        if (!m_values.make_room(index, n))
            return false;
        for (uint32_t s = 0; s < m_nb_sides; ++s)
            m_sides[s].m_pending.opened(index, n);
        return true;
    }
    // Stores side s of entry i so that it reads as value.
    void set(unsigned long i, unsigned s, T value)
    {
        Side& side_s = side(s);
        m_values.set(i, s, side_s.m_pending.raw_for(i, value));
    }
    // Inserts one entry reading as point[0 .. sides); false on exhausted memory.
    bool insert(unsigned long index, const T* point)
    {
        if (!make_room(index, 1))
            return false;
        for (uint32_t s = 0; s < m_nb_sides; ++s)
            set(index, s, point[s]);
        return true;
    }
    // Removes n entries at index; the others keep their readings.
    void remove(unsigned long index, unsigned long n)
    {
        if (n == 0)
            return;
        m_values.remove(index, n);
        for (uint32_t s = 0; s < m_nb_sides; ++s)
            m_sides[s].m_pending.removed(index, n);
    }

    // Replaces entries [range.start, range.end) with every entry of source,
    // each coordinate keeping the value it reads in source. 1003 "splicing in
    // store with different sides count" when the side counts differ, 1003 for
    // a range outside the store, 1024 on exhausted memory; the store is then
    // unchanged.
    void splice(const SRange1<unsigned long>& range, const StoreDyn& source)
    {
        if (source.m_nb_sides != m_nb_sides)
            throw ZubError(1003, "splicing in store with different sides count");
        const unsigned long s = range.start, e = range.end, count = nb_elem();
        if (s > e || e > count)
            throw ZubError(1003, "splice range outside the store");
        const unsigned long n = source.nb_elem();
        const uint32_t sides = m_nb_sides;
        // Readings first: the source may be this store.
        std::vector<T> readings(n * sides);
        for (unsigned long j = 0; j < n; ++j)
            for (uint32_t t = 0; t < sides; ++t)
                readings[j * sides + t] = source.m_sides[t][j];
        // Room behind the range, then the range out: a failure changes nothing.
        if (!m_values.make_room(e, n))
            throw ZubError(1024);
        m_values.remove(s, e - s);
        for (uint32_t t = 0; t < sides; ++t)
        {
            unsigned long& b = m_sides[t].m_pending.boundary;
            if (b > s)
                b = b < e ? s : b - (e - s);
            if (b >= s)
                b += n;
        }
        for (unsigned long j = 0; j < n; ++j)
            for (uint32_t t = 0; t < sides; ++t)
                m_values.set(s + j, t, m_sides[t].m_pending.raw_for(s + j, readings[j * sides + t]));
    }

private:
    unsigned checked(unsigned s) const
    {
        if (s >= m_nb_sides)
            throw ZubError(1003, "store has no such side");
        return s;
    }

    uint32_t m_nb_sides;
    std::unique_ptr<Side[]> m_sides;
    Values m_values;
};

} // namespace Zub::PositionArray
