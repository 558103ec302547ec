// Zub::Differentiation::Seq::IndirectMatchSpace: the match space of every comparison.
// The algorithm works on derived sequences: each side is a chain of coordinate spaces
// (the algorithm's, its base, the base of that one, down to the sequence as read), and
// each space has local changes, the edits that turn its base into it (items a filter
// removed, for example). The space maps the zone being compared into the algorithm's
// coordinates, the matched stretch back, composes one chain of association lists from
// side 0's base through every level and the match to side 1's base, and walks it: what lies between
// two common stretches is a change, a real difference when the algorithm made it and an ignored
// change when only the levels' local changes did. The part of the zone left after (forward) or
// before (backward) the match is a provisional change that needs details with the algorithm's own
// identifier, described in the out record so that the same algorithm can go on with it.
//
// Positions: zones and changes in base coordinates, matches in the algorithm's
// (unsigned 64-bit items). Ownership: reference counted (counts start at 0, atomic);
// the two coordinate spaces are held, their chains borrowed. Threads: one comparison
// task at a time (new_instance gives each task its own); no lock.
#pragma once

#include "Zub/zublib/core/AlgorithmSpecificInfo.h"
#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/sequence/AssociationListConstOverObjArray.h"
#include "Zub/zublib/sequence/AssociationListOverChangeList.h"
#include "Zub/zublib/sequence/CommonItemWalk.h"
#include "Zub/zublib/sequence/IMatchSpace.h"

#include <memory>
#include <vector>

namespace Zub::Differentiation::Seq
{

class IndirectMatchSpace : public AlgorithmSpecificInfoRefCount<IMatchSpace>
{
public:
    using Range = SRange2<unsigned long long>;

    // One side's chain of coordinate spaces, as levels: level 0 is the algorithm's
    // space, each level's list maps its base (side 0) to its space (side 1). Only spaces
    // with local changes take a level of their own.
    struct SSideContext
    {
        struct SPerLevel
        {
            const IChangeListConst* local_changes = nullptr;
            ZubSmartPtr<AlgorithmSpecificInfo> mapping_context;
            ICoordinateSpace* space = nullptr; // borrowed
            AssociationListOverChangeList list;
        };

        std::vector<std::unique_ptr<SPerLevel>> levels;
        uint32_t level_count = 0;
        int32_t first_non_grouping = -1; // -1: not computed yet

        // The levels from the first non-grouping one up (the pivot's and those below it).
        uint32_t pivot_levels() const { return level_count - uint32_t(first_non_grouping); }
        // A base position mapped up to the first non-grouping level; `indices`, when
        // given, receives for each of the pivot levels, from the first non-grouping one
        // up, the association of its list that holds the position mapped so far.
        unsigned long long map_to_pivot(unsigned long long position, int32_t* indices) const;
        // An algorithm position mapped through the grouping levels below the pivot.
        unsigned long long map_through_grouping_levels(unsigned long long position) const;
        // A base position mapped through every level up to the algorithm's space.
        unsigned long long map_to_algorithm(unsigned long long position) const;
    };

    IndirectMatchSpace() = default;
    IndirectMatchSpace(const IndirectMatchSpace&) = delete;
    IndirectMatchSpace& operator=(const IndirectMatchSpace&) = delete;

    int record_changes(const SComparisonRange& zone, const Range& match, bool forward,
                       bool backward, SComparisonRange* leading_out, SComparisonRange* trailing_out,
                       IResultSpace* result) override;
    ZubSmartPtr<IMatchSpace> new_instance() const override;
    // Throws ZubError 1003 when either space is empty.
    void set_coordinate_spaces(const ZubSmartPtr<ICoordinateSpace>& side0,
                               const ZubSmartPtr<ICoordinateSpace>& side1) override;

    // A change range in base coordinates mapped into the algorithm's coordinates (end
    // first, then start, on each side): the stretch to give the algorithm.
    Range map_to_algorithm_space(const Range& change) const;

    const SSideContext& side_context(unsigned side) const { return m_sides[side]; }

protected:
    ~IndirectMatchSpace() override = default;

    // Stores the real change `range` (closed or provisional). A provisional change
    // always needs details and describes itself in `out` (its stretch `carry`); a
    // closed one, or one empty on both sides, empties `out` (index -1). True when `out`
    // was written.
    virtual bool append_change(const Range& range, const Range& carry, bool closed,
                               SComparisonRange*& out);
    // Hands the recorded changes to the result space; the outs receive the indices of
    // the changes they describe.
    virtual int submit_changes(const SComparisonRange& zone, SComparisonRange* leading_out,
                               SComparisonRange* trailing_out, IResultSpace* result);

private:
    // The pivot associations as the array the pivot list reads.
    class PivotArray final : public IObjArrayConst<Range, unsigned long>
    {
    public:
        Range associations[3];
        uint32_t count = 0;
        Range operator[](unsigned long index) const override { return associations[index]; }
        uint32_t nb_elem() const override { return count; }
    };

    static void set_coordinate_space(SSideContext& side, ICoordinateSpace* space);
    void build_pivot_list(const Range& zone, const Range& match);

    ZubSmartPtr<ICoordinateSpace> m_spaces[2];
    SSideContext m_sides[2];
    // The chain walked: side 0's pivot levels from its base up, the pivot list, side 1's
    // pivot levels swapped, down to its base.
    SFNCIContext m_walk;
    PivotArray m_pivot;
    AssociationListConstOverObjArray<unsigned long long> m_pivot_list;
    CombStorage<SChange> m_store;
    // Per side, the associations holding the zone's start and end on each pivot level.
    std::vector<int32_t> m_first[2];
    std::vector<int32_t> m_last[2];
    // Side 1's pivot levels seen from the match; destroyed before the levels they read.
    std::vector<ZubSmartPtr<IAssociationListConstT<unsigned long long>>> m_swapped;
};

} // namespace Zub::Differentiation::Seq
