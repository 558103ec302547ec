// Zub::SRange1: a stretch [start, end) on one side, SRangeMulti<T, 1>. The
// only definition of the type; headers that merely name it forward-declare
// it. Plain value, any thread.
#pragma once

#include "Zub/zublib/sequence/SRangeMultiOps.h"

namespace Zub
{

template <class T>
struct SRange1 : SRangeMultiOps<SRange1<T>, T, 1>
{
    T start{};
    T end{};

    SRange1() = default;
    SRange1(T range_start, T range_end) : start(range_start), end(range_end) {}

    // end - start; meaningful only for a range that is not inverted.
    T length() const { return end - start; }
    // True when end is not after start (empty or inverted).
    bool is_empty() const { return !(start < end); }

    // (larger start, smaller end); inverted when the ranges do not meet.
    SRange1 raw_intersection(const SRange1& other) const
    {
        return SRange1(start < other.start ? other.start : start,
                       other.end < end ? other.end : end);
    }
    // The raw intersection with its end raised to its start when it fell
    // below it: disjoint ranges give the empty range at the larger start.
    SRange1 intersection(const SRange1& other) const
    {
        SRange1 r = raw_intersection(other);
        if (r.end < r.start)
            r.end = r.start;
        return r;
    }
    // In place: smaller start, larger end.
    void enlarge_to_containp(const SRange1& other)
    {
        if (other.start < start)
            start = other.start;
        if (end < other.end)
            end = other.end;
    }

    // The coordinates as SRangeMultiOps reads them: one start, one end.
    T* start_coords() { return &start; }
    const T* start_coords() const { return &start; }
    T* end_coords() { return &end; }
    const T* end_coords() const { return &end; }

    bool operator==(const SRange1& other) const { return start == other.start && end == other.end; }
};

// The intersection of a and b when it is not empty or b is empty; otherwise
// (b not empty and apart from a) the empty range at a's start when a lies at
// or after b's end, else the empty range at a's end: the result then lies
// within a.
template <class T>
SRange1<T> clipped_intersection(const SRange1<T>& a, const SRange1<T>& b)
{
    const SRange1<T> common = a.intersection(b);
    if (!common.is_empty() || b.is_empty())
        return common;
    if (!(a.start < b.end))
        return SRange1<T>(a.start, a.start);
    return SRange1<T>(a.end, a.end);
}

} // namespace Zub
