// What the alignment tests share: association lists from vectors, applied to a common
// items array, and compensated items arrays filled by hand.
#pragma once

#include "Zub/zublib/sequence/AssociationListConstOverObjArray.h"
#include "Zub/zublib/sequence/CommonItemsArray.h"
#include "Zub/zublib/sequence/CompensatedItemsArray.h"

#include <gtest/gtest.h>
#include <vector>

namespace vindle_test
{

using Range2ULL = Zub::SRange2<unsigned long long>;

class RangeVector : public IObjArrayConst<Range2ULL, unsigned long>
{
public:
    std::vector<Range2ULL> ranges;
    Range2ULL operator[](unsigned long i) const override { return ranges[i]; }
    uint32_t nb_elem() const override { return uint32_t(ranges.size()); }
};

// Applies associations written (start0, start1, end0, end1) for files (a, b) over the
// couple's range.
inline void apply_associations(Zub::Differentiation::Seq::CommonItemsArray& array, uint32_t a,
                               uint32_t b, std::vector<Range2ULL> associations,
                               const Range2ULL& range)
{
    RangeVector list;
    list.ranges = std::move(associations);
    Zub::AssociationListConstOverObjArray<unsigned long long> view(&list, range);
    array.apply_associations(a, b, view, range);
}

// One side per mapping list, all ending at `end`.
inline void set_mappings(
    Zub::Differentiation::Seq::CompensatedItemsArray& array,
    const std::vector<std::vector<Zub::Differentiation::Seq::CompensatedItemsArray::SMapping>>& sides,
    unsigned long long end)
{
    ASSERT_TRUE(array.set_side_count(uint32_t(sides.size())));
    for (uint32_t s = 0; s < sides.size(); ++s)
    {
        ASSERT_TRUE(array.mappings(s).allocate(uint32_t(sides[s].size())));
        for (uint32_t k = 0; k < sides[s].size(); ++k)
            array.mappings(s)[k] = sides[s][k];
    }
    array.set_compensated_range(0, end);
}

} // namespace vindle_test
