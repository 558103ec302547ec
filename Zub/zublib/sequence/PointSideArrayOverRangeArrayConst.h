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
// Side `side` of point k of a range: its start (k even) or end (k odd); one-side
// ranges ignore the side. A reference into the range, const or not as it is.
template <class Range>
auto& range_side_point(Range& r, unsigned long k, unsigned side)
{
    using Plain = std::remove_const_t<Range>;
    if constexpr (requires(Plain x) { x.start + 0; })
    {
        (void)side;
        return (k & 1) ? r.end : r.start;
    }
    else
        return (k & 1) ? r.end[side] : r.start[side];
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
        const Range r = (*m_ranges)[k / 2];
        return detail::range_side_point(r, k, m_side);
    }
    uint32_t nb_elem() const override { return 2 * m_ranges->nb_elem(); }

    unsigned side() const { return m_side; }

private:
    const RangeArray* m_ranges;
    unsigned m_side;
};

} // namespace Zub
