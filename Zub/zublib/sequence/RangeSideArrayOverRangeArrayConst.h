// Zub::RangeSideArrayOverRangeArrayConst: the ranges of one side of a change
// list as an array of one-side ranges: element i is [start[s], end[s]) of change
// i. It is what breakers take as break-exclusion ranges. Owns nothing: the list
// must outlive the view; reads are live (the list's current changes).
#pragma once

#include "Zub/zublib/core/ZubArrayInterfaces.h"
#include "Zub/zublib/sequence/IChangeListConst.h"
#include "Zub/zublib/sequence/SRange1.h"

namespace Zub
{

class RangeSideArrayOverRangeArrayConst
    : public IObjArrayConst<SRange1<unsigned long long>, unsigned long>
{
public:
    RangeSideArrayOverRangeArrayConst(const Differentiation::Seq::IChangeListConst& changes,
                                      unsigned side)
        : m_changes(&changes), m_side(side)
    {
    }

    SRange1<unsigned long long> operator[](unsigned long i) const override
    {
        return (*m_changes)[i].range(m_side);
    }
    uint32_t nb_elem() const override { return m_changes->nb_elem(); }

    unsigned side() const { return m_side; }

private:
    const Differentiation::Seq::IChangeListConst* m_changes;
    unsigned m_side;
};

} // namespace Zub
