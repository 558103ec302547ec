// Zub::Partitioning: a stretch of positions cut into consecutive runs by sorted
// boundaries b_0 <= b_1 <= ... <= b_N: run i is [b_i, b_(i+1)), empty when two
// neighbouring boundaries are equal (as text edits leave them); b_N is the end
// of the stretch and starts no run. The boundaries are a position store, so the whole
// partition follows text edits through PositionArray::spliced_text on
// get_store().
//
// Units: positions of T; indices count boundaries. Not locked: one thread at a
// time.
#pragma once

#include "Zub/zublib/core/ZubArrayInterfaces.h"
#include "Zub/zublib/core/ZubMover.h"
#include "Zub/zublib/core/ZubSort.h"
#include "Zub/zublib/sequence/PositionArrayStore.h"

#include <cstdint>

namespace Zub
{

template <class T, class Comparator = ZubComparator<T>, class Mover = ZubAssignMover<T>>
class Partitioning : public IObjArrayConst<T, unsigned long>
{
public:
    using StoreType = PositionArray::Store<T, Comparator, Mover>;

    Partitioning() = default;
    Partitioning(const Partitioning&) = delete;
    Partitioning& operator=(const Partitioning&) = delete;
    virtual ~Partitioning() = default;

    // Boundary i (i up to nb_elem, the end included).
    T operator[](unsigned long i) const override { return m_boundaries[i]; }
    // Number of runs: boundaries minus one (0 without boundaries).
    uint32_t nb_elem() const override
    {
        uint32_t n = m_boundaries.nb_elem();
        return n ? n - 1 : 0;
    }
    // Number of boundaries, the end included.
    uint32_t nb_boundaries() const { return m_boundaries.nb_elem(); }

    // Index of the first boundary greater than p (the run holding p is the one
    // before it; 0 when p lies before the first boundary, nb_boundaries when
    // at or past the end). hint, all ones counting as 0, is a lower bound.
    unsigned long locate(T p, unsigned long hint = ~0ul) const
    {
        unsigned long n = m_boundaries.nb_elem();
        unsigned long h = hint == ~0ul ? 0 : (hint > n ? n : hint);
        unsigned long k = 0;
        if (m_boundaries.search_with_hint(k, p, n, h))
            k = bound_index(p, m_boundaries, Comparator(), n, k, true); // past the equal ones
        return k;
    }

    StoreType& get_store() { return m_boundaries; }
    const StoreType& get_store() const { return m_boundaries; }

protected:
    StoreType m_boundaries;
};

} // namespace Zub
