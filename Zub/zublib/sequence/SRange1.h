// Zub::SRange1: a stretch [start, end) on one side. The only definition of the
// type; headers that merely name it forward-declare it. Plain value, any
// thread.
#pragma once

namespace Zub
{

template <class T>
struct SRange1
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

    bool operator==(const SRange1& other) const { return start == other.start && end == other.end; }
};

} // namespace Zub
