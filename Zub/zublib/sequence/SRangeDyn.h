// Zub::SRangeDyn: a range over a number of sides chosen at run time: the start
// coordinates and the end coordinates in two copy-on-write arrays of the same
// count; on side i it covers [start[i], end[i]). Copies share the arrays until
// one of them writes. Distinct holders may live on distinct threads under
// ThreadSafety; one holder is written by one thread at a time.
#pragma once

#include "Zub/zublib/core/CopyOnWrite.h"
#include "Zub/zublib/sequence/SRange1.h"

#include <cstdint>

namespace Zub
{

template <class T, class Policy = CopyOnWrite::ThreadSafety>
struct SRangeDyn
{
    // Declared in this order so that the end array is released first.
    CopyOnWrite::CopyOnWriteArray<T, Policy> start;
    CopyOnWrite::CopyOnWriteArray<T, Policy> end;

    // Holds two new arrays of n sides, every coordinate T(); false (nothing
    // changed) on exhausted memory.
    [[nodiscard]] bool allocate(uint32_t n)
    {
        CopyOnWrite::CopyOnWriteArray<T, Policy> starts, ends;
        if (!starts.allocate(n) || !ends.allocate(n))
            return false;
        start = starts;
        end = ends;
        return true;
    }

    // Number of sides (of the start array; 0 when none is held).
    uint32_t nb_elem() const { return start.nb_elem(); }
    // The one-side range of side i (i below the count of both arrays).
    SRange1<T> range(unsigned long i) const { return SRange1<T>(start[i], end[i]); }

    // True when, for every start coordinate of other, this range's start on
    // that side is not greater, and for every end coordinate of other, this
    // range's end is not smaller. A missing array has no coordinates; a side
    // of other that this range lacks is not contained.
    bool containsp(const SRangeDyn& other) const
    {
        if (other.start.nb_elem() > start.nb_elem() || other.end.nb_elem() > end.nb_elem())
            return false;
        for (uint32_t i = 0; i < other.start.nb_elem(); ++i)
            if (other.start[i] < start[i])
                return false;
        for (uint32_t i = 0; i < other.end.nb_elem(); ++i)
            if (end[i] < other.end[i])
                return false;
        return true;
    }

    // On every side that both ranges have: start = the smaller start, end =
    // the larger end. An array is copied (when shared) only if it changes,
    // so other holders keep their values. False on exhausted memory, when
    // sides already written keep their new values.
    [[nodiscard]] bool enlarge_to_containp(const SRangeDyn& other)
    {
        return extend(start, other.start, [](const T& mine, const T& theirs) { return theirs < mine; }) &&
               extend(end, other.end, [](const T& mine, const T& theirs) { return mine < theirs; });
    }

    // Sets side i to r (start[i] = r.start, end[i] = r.end) in this holder's
    // own arrays. False, nothing changed, when an array has no side i, or on
    // exhausted memory.
    [[nodiscard]] bool set_range(unsigned long i, const SRange1<T>& r)
    {
        if (i >= start.nb_elem() || i >= end.nb_elem())
            return false;
        if (!start.about_to_write() || !end.about_to_write())
            return false;
        start.writable_data()[i] = r.start;
        end.writable_data()[i] = r.end;
        return true;
    }

private:
    // Copies into mine each coordinate of theirs that `better` prefers.
    template <class Better>
    static bool extend(CopyOnWrite::CopyOnWriteArray<T, Policy>& mine,
                       const CopyOnWrite::CopyOnWriteArray<T, Policy>& theirs, Better better)
    {
        const uint32_t count = mine.nb_elem() < theirs.nb_elem() ? mine.nb_elem() : theirs.nb_elem();
        T* data = nullptr;
        for (uint32_t i = 0; i < count; ++i)
        {
            if (!better(mine[i], theirs[i]))
                continue;
            if (!data && !(data = mine.writable_data()))
                return false;
            data[i] = theirs[i];
        }
        return true;
    }
};

} // namespace Zub
