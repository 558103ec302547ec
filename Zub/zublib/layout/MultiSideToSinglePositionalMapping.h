// Zub::MultiSideToSinglePositionalMapping<T>: lays the positions of several sides (the
// columns of a compared-text layout, one per role) out in one visual space. A reader gives
// one position per listed side and gets back the visual range those positions stand at;
// the layout's folding, wrapping and scaling are the implementation's business.
//
// Units: positions and visual values are T (unsigned 64-bit item indices and visual units
// here); ranges half-open. Ownership: callers borrow the mapping; a mapping context is
// reference counted and belongs to whoever holds it. Threads: the layout's thread only.
#pragma once

#include "Zub/zublib/core/AlgorithmSpecificInfo.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/sequence/SRange1.h"

#include <cstdint>

namespace Zub
{

template <class T>
class MultiSideToSinglePositionalMapping
{
public:
    using Context = ZubSmartPtr<AlgorithmSpecificInfo>;

    virtual ~MultiSideToSinglePositionalMapping() = default;

    // A context that speeds up lookups made in increasing positions; null by default (the
    // mapping then searches every time).
    virtual Context get_new_mapping_context() const { return Context(); }

    // The visual range at which positions[k] of side sides[k] lie, for k below nb_sides
    // (positions holds at least nb_sides entries). source_starts[k] and source_ends[k]
    // (arrays of nb_sides entries) receive, for k = 0, the start and end of the stretch of
    // text that holds the first position, and 0 for every later k. `context` comes from
    // get_new_mapping_context of this mapping, or is null.
    virtual SRange1<T> get_target_for_positions(const T* positions, uint32_t nb_positions,
                                                T* source_starts, T* source_ends,
                                                const uint32_t* sides, uint32_t nb_sides,
                                                const Context& context) = 0;

    // The way back from a visual position to a position of `side`: the visual stretch that
    // holds the target goes to target_range, the text stretch it stands for to
    // source_start and source_end; the answer is that stretch's start. Implementations may
    // leave it empty: readers of the live comparison never call it.
    virtual T get_source_for_position(T target, uint32_t side, SRange1<T>& target_range,
                                      T& source_start, T& source_end, const Context& context) = 0;
};

} // namespace Zub
