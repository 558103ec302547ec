// The best chain of associations out of a list whose associations may overlap
// and cross (block-matcher output, moved blocks included): the chain, ordered
// on both sides, that leaves the fewest positions of both sides unassociated.
// Two overlapping associations chain by switching diagonals, at the cost of
// the shift between them. A sweep over side 0 with two trees of diagonal
// neighbours found beforehand and a staircase of the best chain ends keyed by
// a side-1 start; O(n log n), not a promise of the optimum.
//
// Positions are compared as signed 64-bit values, counts are unsigned 64-bit
// with wrap-around, so lists of binary files beyond 4 GiB order correctly.
// Working arrays are local to one call; 1024 "FixedStorageS" when one cannot
// be allocated (nothing leaks, the list is only read).
#pragma once

#include "Zub/zublib/core/FixedStorageS.h"
#include "Zub/zublib/sequence/IAssociationListConstT.h"

#include <cstdint>

namespace Zub
{

// An association on its diagonal, as a diagonal tree holds it.
struct ZubLCSDiff_AssocDiag
{
    long long diagonal;
    unsigned long index;

    // By diagonal, then by index.
    struct Comparator
    {
        int operator()(const ZubLCSDiff_AssocDiag& a, const ZubLCSDiff_AssocDiag& b) const;
    };
};

// A staircase step: the best chain ending with association `index`, which
// starts at side-1 position `key` and covers `covered` positions.
struct ZubLCSDiff_Side1Interest
{
    long long key;
    unsigned long long covered;
    unsigned long index;

    // By key alone: one entry per key.
    struct Comparator
    {
        int operator()(const ZubLCSDiff_Side1Interest& a, const ZubLCSDiff_Side1Interest& b) const;
    };
};

// Orders association indices by the associations they name: by start on
// `side`, then by start on the other side (reversed with `descending`), then
// by index; without `by_start`, by end on `side`, then by index.
struct ZubLCSDiff_AssocIndirectComparator
{
    const IAssociationListConstT<unsigned long long>* list;
    bool by_start;
    bool descending;
    unsigned long side;

    int operator()(unsigned long a, unsigned long b) const;
};

namespace Differentiation::Seq
{

// Tree operations of one computation (inserts, removals and searches of
// both diagonal sweeps and of the staircase), for cost checks.
struct SBestSelectionCounts
{
    unsigned long long tree_operations = 0;
};

// Fills `out` with the indices of the chosen chain, first association first;
// an empty list gives an empty output.
void compute_best_selection(const IAssociationListConstT<unsigned long long>& list,
                            FixedStorageS<unsigned long>& out,
                            SBestSelectionCounts* counts = nullptr);

} // namespace Differentiation::Seq
} // namespace Zub
