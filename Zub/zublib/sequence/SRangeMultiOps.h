// Zub::SRangeMulti<T, N>: the range of N sides, a start point and an end point
// of N coordinates (coordinate i on side i; [start[i], end[i]) on side i).
// SRangeMulti<T, 1> is SRange1<T>, SRangeMulti<T, 2> is SRange2<T>, larger N
// the general SRangeMultiN<T, N> (SRangeMulti.h). The operations that every
// dimension shares are written once here, in SRangeMultiOps. Plain values,
// any thread.
#pragma once

#include "Zub/zublib/core/ZubArrayInterfaces.h"

#include <cassert>
#include <utility>

namespace Zub
{

template <class T>
struct SRange1;
template <class T>
struct SRange2;
template <class T, unsigned N>
struct SRangeMultiN;

namespace Detail
{
template <class T, unsigned N>
struct SRangeMultiSelect
{
    using type = SRangeMultiN<T, N>;
};
template <class T>
struct SRangeMultiSelect<T, 1>
{
    using type = SRange1<T>;
};
template <class T>
struct SRangeMultiSelect<T, 2>
{
    using type = SRange2<T>;
};
} // namespace Detail

template <class T, unsigned N>
using SRangeMulti = typename Detail::SRangeMultiSelect<T, N>::type;

// Base of every fixed-dimension range (no data of its own). Derived exposes
// start_coords() and end_coords(): its N start and N end coordinates, each
// contiguous, side 0 first.
template <class Derived, class T, unsigned N>
struct SRangeMultiOps
{
    static constexpr unsigned dimension = N;

    // The one-side range of side i (i below N).
    SRange1<T> range(unsigned i) const
    {
        assert(i < N);
        return SRange1<T>(self().start_coords()[i], self().end_coords()[i]);
    }

    // True when other lies within this range on every side, bounds inclusive;
    // empty ranges are compared like any other.
    bool containsp(const Derived& other) const
    {
        for (unsigned i = 0; i < N; ++i)
            if (other.start_coords()[i] < self().start_coords()[i] ||
                self().end_coords()[i] < other.end_coords()[i])
                return false;
        return true;
    }

    // False when this range is empty on some side; otherwise true for an
    // other that is empty on every side (wherever it lies), else containsp.
    bool contains(const Derived& other) const
    {
        if (empty_on_some_side(self()))
            return false;
        if (empty_on_every_side(other))
            return true;
        return containsp(other);
    }

    // The range of M sides whose sides index to index + N - 1 are this
    // range's and whose other sides start and end at fill.
    template <unsigned M>
    SRangeMulti<T, M> extension(unsigned index, T fill) const
    {
        assert(index + N <= M);
        SRangeMulti<T, M> out;
        for (unsigned i = 0; i < M; ++i)
        {
            const bool own = i >= index && i < index + N;
            out.start_coords()[i] = own ? self().start_coords()[i - index] : fill;
            out.end_coords()[i] = own ? self().end_coords()[i - index] : fill;
        }
        return out;
    }

    // The N start coordinates and the N end coordinates, borrowed from this
    // range (valid while it lives and does not move).
    std::pair<ZubConstIArrayDesc<T>, ZubConstIArrayDesc<T>> as_desc() const
    {
        return {ZubConstIArrayDesc<T>(self().start_coords(), N),
                ZubConstIArrayDesc<T>(self().end_coords(), N)};
    }

private:
    const Derived& self() const { return static_cast<const Derived&>(*this); }

    static bool empty_on_some_side(const Derived& r)
    {
        for (unsigned i = 0; i < N; ++i)
            if (!(r.start_coords()[i] < r.end_coords()[i]))
                return true;
        return false;
    }
    static bool empty_on_every_side(const Derived& r)
    {
        for (unsigned i = 0; i < N; ++i)
            if (r.start_coords()[i] < r.end_coords()[i])
                return false;
        return true;
    }
};

} // namespace Zub
