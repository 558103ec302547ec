// Zub::Differentiation::Seq::SFNCIContext: the walk that finds, one after the other, the
// stretches common to a chain of association lists. List k maps space k to space k + 1
// (its side 1 is list k + 1's side 0); a common item is a stretch of space 0 that lies
// inside one association of list 0, whose image lies inside one association of list 1,
// and so on to the last list. Associations are read as translations: one whose sides
// differ in length holds only its first min(length 0, length 1) items, and one empty on
// either side holds nothing.
//
// Items come in increasing order and each item is found once: every step of the walk
// advances at least one list. The lists are borrowed and must not change during a walk.
// Not locked: one thread.
#pragma once

#include "Zub/zublib/sequence/IAssociationListConstT.h"

#include <cstdint>
#include <vector>

namespace Zub::Differentiation::Seq
{

struct SFNCIContext
{
    using List = IAssociationListConstT<unsigned long long>;

    // One list of the chain passed: the association taken and the stretch still
    // common to every list so far, on that list's side 1.
    struct SStep
    {
        SRange2<unsigned long long> association;
        unsigned long long start = 0;
        unsigned long long end = 0;
    };

    // The chain and, per list, the association the walk stands on, the end of the
    // associations it may take (exclusive), and the association it stood on at the last
    // common item found.
    std::vector<const List*> lists;
    std::vector<int32_t> current;
    std::vector<int32_t> end;
    std::vector<int32_t> at_last_common;

    // Sets the chain of n lists (at least 1); every list starts at its first
    // association and ends at its count.
    void set_chain(const List* const* chain, unsigned n);
    unsigned count() const { return unsigned(lists.size()); }
    // Forgets the steps: the next search starts from the current indices.
    void restart() { m_depth = 0; }

    // The next common item: true with its start in each of the count() + 1 spaces
    // (`starts`, space 0 first) and its length (at least 1); false when none is left.
    bool find_next_common_item(unsigned long long* starts, unsigned long long& length);

private:
    // Drops the steps that end at x (on the deepest step's side 1), advancing each list
    // whose association ends there.
    void backtrack(unsigned long long x);

    std::vector<SStep> m_steps;
    unsigned m_depth = 0;
};

} // namespace Zub::Differentiation::Seq
