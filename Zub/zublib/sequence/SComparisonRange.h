// Zub::Differentiation::Seq::SComparisonRange: what an algorithm, the match space and
// the result space exchange about one stretch to compare. Plain value, copied freely.
#pragma once

#include "Zub/zublib/sequence/SRange2.h"

#include <cstdint>

namespace Zub::Differentiation::Seq
{

struct SComparisonRange
{
    // The stretch still to compare, in the algorithm's coordinates.
    SRange2<unsigned long long> stretch;
    // The same stretch as a change in base coordinates (the result space's).
    SRange2<unsigned long long> change;
    // That change's index in the result space; -1 when there is none.
    int32_t change_index = -1;
};

} // namespace Zub::Differentiation::Seq
