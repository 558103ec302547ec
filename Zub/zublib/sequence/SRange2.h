// Zub::SRange2: a range of a two-sided comparison, SRangeMulti<T, 2>: a start
// point and an end point (stored start side 0, start side 1, end side 0, end side 1). On side s
// it covers [start[s], end[s]); either extent may be zero. Plain value, any
// thread.
#pragma once

#include "Zub/zublib/sequence/SPoint2.h"
#include "Zub/zublib/sequence/SRange1.h"
#include "Zub/zublib/sequence/SRangeMultiOps.h"

namespace Zub
{

template <class T>
struct SRange2 : SRangeMultiOps<SRange2<T>, T, 2>
{
    SPoint2<T> start;
    SPoint2<T> end;

    SRange2() = default;
    SRange2(const SPoint2<T>& range_start, const SPoint2<T>& range_end)
        : start(range_start), end(range_end)
    {
    }
    SRange2(T start0, T start1, T end0, T end1) : start(start0, start1), end(end0, end1) {}

    // The coordinates as SRangeMultiOps reads them (range(s) gives side s).
    T* start_coords() { return start.coord; }
    const T* start_coords() const { return start.coord; }
    T* end_coords() { return end.coord; }
    const T* end_coords() const { return end.coord; }
    // The same range with the two sides exchanged in both points.
    SRange2 swapped() const { return SRange2(start.swapped(), end.swapped()); }

    bool operator==(const SRange2& other) const { return start == other.start && end == other.end; }
};

} // namespace Zub
