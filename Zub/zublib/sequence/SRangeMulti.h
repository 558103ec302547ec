// Zub::SRangeMulti<T, N> with every dimension defined: SRange1 (N = 1),
// SRange2 (N = 2) and the general form SRangeMultiN for N of 3 and more
// (the comparisons of up to four files use N = 4). Plain values, any thread.
#pragma once

#include "Zub/zublib/sequence/SRange1.h"
#include "Zub/zublib/sequence/SRange2.h"
#include "Zub/zublib/sequence/SRangeMultiOps.h"

namespace Zub
{

// The range of N sides: N start coordinates, then N end coordinates. Name it
// SRangeMulti<T, N>; the one- and two-sided ranges are SRange1 and SRange2.
template <class T, unsigned N>
struct SRangeMultiN : SRangeMultiOps<SRangeMultiN<T, N>, T, N>
{
    static_assert(N > 2, "SRangeMulti<T, 1> and SRangeMulti<T, 2> are SRange1 and SRange2");

    T start[N]{};
    T end[N]{};

    T* start_coords() { return start; }
    const T* start_coords() const { return start; }
    T* end_coords() { return end; }
    const T* end_coords() const { return end; }

    bool operator==(const SRangeMultiN& other) const
    {
        for (unsigned i = 0; i < N; ++i)
            if (!(start[i] == other.start[i]) || !(end[i] == other.end[i]))
                return false;
        return true;
    }
};

} // namespace Zub
