// Zub::Differentiation::Seq::IChangeListConst: read-only list of changes sorted
// on both sides (for consecutive changes i and i + 1, end[s] of i <= start[s] of
// i + 1 on each side s). Between two changes both sides advance together. Change
// i owns point 2i (its start) and point 2i + 1 (its end). Elements are returned
// by value, positions in external (true) form.
//
// Not locked; implementations say their ownership.
#pragma once

#include "Zub/zublib/core/ZubArrayInterfaces.h"
#include "Zub/zublib/sequence/SChange.h"
#include "Zub/zublib/sequence/SPoint2.h"

namespace Zub::Differentiation::Seq
{

class IChangeListConst : public IObjArrayConst<SChange, unsigned long>
{
public:
    SChange operator[](unsigned long index) const override = 0;
    uint32_t nb_elem() const override = 0;
    bool is_empty() const override { return nb_elem() == 0; }
    virtual ~IChangeListConst() = default;
    virtual bool is_ignored(unsigned long index) const { return (*this)[index].ignored(); }
    virtual bool needs_details(unsigned long index) const { return (*this)[index].needs_details(); }
    // Where the list's first equal stretch starts (the start of the compared zone): (0, 0)
    // unless the list keeps an origin.
    virtual SPoint2<unsigned long long> zone_start() const { return {0, 0}; }
};

} // namespace Zub::Differentiation::Seq
