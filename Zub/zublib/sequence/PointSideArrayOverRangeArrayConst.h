// Zub::PointSideArrayOverRangeArrayConst: the boundaries of one side of an
// array of ranges as a flat array for binary searches: element 2k is the start
// of range k on that side, element 2k + 1 its end; 2n elements for n ranges.
// Works over arrays of SRange2 and SChange (side s) and of SRange1 (the side is
// ignored). Owns nothing: the range array must outlive the view.
#pragma once

#include "Zub/zublib/core/ZubArrayInterfaces.h"
#include "Zub/zublib/sequence/SRange1.h"

#include <type_traits>

namespace Zub
{

namespace detail
{
template <class T, class Range>
T range_side_start(const Range& r, unsigned side)
{
    if constexpr (std::is_same_v<Range, SRange1<T>>)
    {
        (void)side;
        return r.start;
    }
    else
        return r.start[side];
}
template <class T, class Range>
T range_side_end(const Range& r, unsigned side)
{
    if constexpr (std::is_same_v<Range, SRange1<T>>)
    {
        (void)side;
        return r.end;
    }
    else
        return r.end[side];
}
} // namespace detail

template <class T, class Index, class Range>
class PointSideArrayOverRangeArrayConst : public IObjArrayConst<T, Index>
{
public:
    using RangeArray = IArrayConstT<Range, Index, IArrayObj<Range>>;

    PointSideArrayOverRangeArrayConst(const RangeArray& ranges, unsigned side)
        : m_ranges(&ranges), m_side(side)
    {
    }

    T operator[](Index k) const override
    {
        Range r = (*m_ranges)[k / 2];
        return (k & 1) ? detail::range_side_end<T>(r, m_side)
                       : detail::range_side_start<T>(r, m_side);
    }
    uint32_t nb_elem() const override { return 2 * m_ranges->nb_elem(); }

    unsigned side() const { return m_side; }

private:
    const RangeArray* m_ranges;
    unsigned m_side;
};

} // namespace Zub
