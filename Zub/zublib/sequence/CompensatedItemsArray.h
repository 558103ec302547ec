// Zub::Differentiation::Seq::CompensatedItemsArray: the mapping of several
// sides into one compensated space. Each side has its own dense coordinate
// (the position in its own items) and all share the compensated coordinate;
// between a side's items lie stretches of compensation, room where the side
// has nothing matching the others.
//
// A side is a sorted array of mappings (C, D): the side's items from D_k up to
// D_(k+1) occupy the compensated positions from C_k on, one for one, the last
// mapping's up to the compensated end E. The room before mapping k runs from
// C_(k-1) + (D_k - D_(k-1)) (D_0 for k = 0) up to C_k. A side is also seen as
// 2n + 1 contiguous ranges: compensation 2k before mapping k, mapping 2k + 1,
// and the empty end range 2n at E.
//
// All positions are unsigned 64-bit item counts; ranges are [start, end).
// Side and range indices are checked by debug assertions only. Not locked:
// only the associator's thread uses an array.
#pragma once

#include "Zub/zublib/core/FixedStorage.h"
#include "Zub/zublib/core/FixedStorageS.h"
#include "Zub/zublib/sequence/SRange1.h"

#include <cstdint>

namespace Zub::Differentiation::Seq
{

class CompensatedItemsArray
{
public:
    using ULL = unsigned long long;
    // Set on a dense position read inside a compensation.
    static constexpr ULL compensation_mark = 1ull << 63;

    struct SMapping
    {
        ULL compensated;
        ULL dense;

        // Compares a mapping's dense position with a value.
        struct DenseOrder
        {
            int operator()(const SMapping& m, ULL value) const;
        };
    };

    struct SMappingRange
    {
        ULL start;
        ULL end;
        ULL dense;
        bool compensation;

        // The dense position at this range's end.
        ULL dense_end() const { return compensation ? dense : dense + (end - start); }

        struct CompensatedEndOrder
        {
            int operator()(const SMappingRange& r, ULL value) const;
        };
        struct DenseEndOrder
        {
            int operator()(const SMappingRange& r, ULL value) const;
        };
    };

    // One side as its 2n + 1 ranges; borrows the side's mappings.
    struct SMappingRanges
    {
        const FixedStorageS<SMapping>* mappings = nullptr;
        uint32_t count = 0;
        ULL end = 0;

        uint32_t nb_elem() const { return 2 * count + 1; }
        SMappingRange operator[](unsigned long i) const;
    };

    // Where find_mapping_range stands: a range index of one side's view.
    struct SCursorState
    {
        unsigned long index = 0;
        SMappingRanges ranges;
    };

    CompensatedItemsArray() = default;

    // Sides, each with its mappings, and the compensated range [start, end).
    uint32_t side_count() const { return m_mappings.nb_elem(); }
    // false on exhausted memory (no side then).
    bool set_side_count(uint32_t sides) { return m_mappings.allocate(sides); }
    FixedStorageS<SMapping>& mappings(uint32_t side);
    const FixedStorageS<SMapping>& mappings(uint32_t side) const;
    uint32_t mapping_count(uint32_t side) const { return mappings(side).nb_elem(); }
    SRange1<ULL> compensated_range() const { return {m_start, m_end}; }
    void set_compensated_range(ULL start, ULL end)
    {
        m_start = start;
        m_end = end;
    }
    // No side, empty range.
    void clear();

    SMappingRanges ranges_of(uint32_t side) const;
    SMappingRange mapping_range_at(unsigned long index, uint32_t side) const;

    // The compensated range item `dense` of `side` occupies: the room before
    // it when it starts a mapping, else the empty range where it sits.
    // `hint` is a mapping index at or before the answer (the previous answer
    // when walking forwards); `mapping` receives the answer's mapping index.
    SRange1<ULL> compensated_range_of(uint32_t side, ULL dense, unsigned long hint,
                                      unsigned long& mapping) const;
    // For dense [start, end]: (end of start's range, start of end's range)
    // and, when `outer` is given, (start of start's range, end of end's).
    SRange1<ULL> compensated_range_of_range(uint32_t side, const SRange1<ULL>& dense,
                                            unsigned long hint, unsigned long& mapping,
                                            SRange1<ULL>* outer = nullptr) const;
    // A compensated position common to the listed sides' dense positions
    // (sides[i]'s position is positions[sides[i]] with `by_side`, else
    // positions[i]). True, with the meeting point, when they meet at one
    // point; else false with the common stretch's end (choice 0), start (1)
    // or middle (2).
    bool common_compensated_position(const ULL* positions, uint32_t count, const uint32_t* sides,
                                     ULL& out, unsigned choice, bool by_side) const;
    // The dense position at compensated `position` inside range `index`:
    // inside a mapping the item there, inside a compensation the item after
    // the room, with compensation_mark set.
    ULL dense_position_of(unsigned long index, ULL position, uint32_t side) const;
    // The range holding `position` (dense with `by_dense`, else compensated;
    // a compensated position at a range's end belongs to the next range).
    // Resumes from `resume` when given: no search while the position stays
    // below its range's end.
    SCursorState find_mapping_range(uint32_t side, bool by_dense, ULL position,
                                    const SCursorState* resume = nullptr) const;

    // Order comparisons made by the searches so far; shows that forward
    // walks cost a bounded number per step.
    ULL comparisons() const { return m_comparisons; }

private:
    FixedStorage<FixedStorageS<SMapping>> m_mappings;
    ULL m_start = 0;
    ULL m_end = 0;
    mutable ULL m_comparisons = 0;
};

// Adapts a source of dense ranges (`current_range()`, an SRange1) into
// compensated ones: each call answers the inner compensated range of the
// source's current range, searched from `hint`, and stores the mapping index
// found in `mapping`.
template <class Source>
struct next_compensated_range
{
    uint32_t side = 0;
    const CompensatedItemsArray* array = nullptr;
    unsigned long hint = 0;
    unsigned long mapping = 0;
    Source* source = nullptr;

    SRange1<unsigned long long> operator()()
    {
        return array->compensated_range_of_range(side, source->current_range(), hint, mapping);
    }
};

} // namespace Zub::Differentiation::Seq
