// Zub::PointSideArrayOverRangeArray: the modifiable form of
// PointSideArrayOverRangeArrayConst over an array of ranges held by reference
// (a gap buffer of SChange, an array of SRange1): element 2k is side s's start
// of range k, element 2k + 1 its end, as a reference; set_at writes that one
// coordinate and nothing else. One-side ranges ignore the side. Owns nothing.
#pragma once

#include "Zub/zublib/core/ZubArrayInterfaces.h"
#include "Zub/zublib/sequence/PointSideArrayOverRangeArrayConst.h"

#include <utility>

namespace Zub
{

template <class T, class Index, class Range>
class PointSideArrayOverRangeArray : public IArrayRefT<T, Index>
{
public:
    using RangeArray = IArrayRefT<Range, Index>;

    PointSideArrayOverRangeArray(RangeArray& ranges, unsigned side)
        : m_ranges(&ranges), m_side(side)
    {
    }

    T& operator[](Index k) override
    {
        return detail::range_side_point((*m_ranges)[k / 2], k, m_side);
    }
    const T& operator[](Index k) const override
    {
        const Range& r = std::as_const(*m_ranges)[k / 2];
        return detail::range_side_point(r, k, m_side);
    }
    uint32_t nb_elem() const override { return 2 * m_ranges->nb_elem(); }
    void set_at(Index k, const T& value) { (*this)[k] = value; }

    unsigned side() const { return m_side; }

private:
    RangeArray* m_ranges;
    unsigned m_side;
};

} // namespace Zub
