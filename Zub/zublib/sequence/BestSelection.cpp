/*
 * Chooses a chain of associations by the number of items it leaves uncovered on both sides. Two
 * preparatory sweeps, one per side, find for each association a neighbour on the nearest diagonal
 * that is not higher. The main sweep then takes starts and ends along side 0 and weighs those two
 * neighbours against a tree of associations that have already ended. Each choice is stored as a
 * link to the association before it, and compute_best_selection follows the links back from the
 * chain's end to write the indices in order.
 */
#include "Zub/zublib/sequence/BestSelection.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubRBTree.h"
#include "Zub/zublib/core/ZubSort.h"

#include <new>

namespace Zub
{

namespace
{

using ULL = unsigned long long;
using List = IAssociationListConstT<ULL>;
using Indices = FixedStorageS<unsigned long>;
constexpr unsigned long none = ~0ul;
// Stands for a used-up sequence in the sweeps. As the largest signed value it sorts after real
// positions, which must therefore stay below it.
constexpr long long sentinel = 0x7fffffffffffffffll;

template <class T>
int three_way(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

long long at(ULL position)
{
    return static_cast<long long>(position);
}

void allocate(Indices& array, uint32_t n)
{
    if (!array.allocate(n))
        throw ZubError(1024, "FixedStorageS");
}

// 0 .. n - 1 sorted by start on `side`, ties on the other side.
void order_associations(const List& list, unsigned long side, Indices& order, bool descending)
{
    const uint32_t n = list.nb_elem();
    allocate(order, n);
    for (uint32_t i = 0; i < n; ++i)
        order[i] = i;
    ZubLCSDiff_AssocIndirectComparator cmp{&list, true, descending, side};
    quick_sort(order, int(n), [&](unsigned long a, unsigned long b) { return cmp(a, b); },
               [](unsigned long& a, unsigned long& b) { std::swap(a, b); });
}

long long diagonal(const SRange2<ULL>& a, unsigned long side)
{
    return at(a.start[1 - side]) - at(a.start[side]);
}

// For each association, its in-order predecessor in the tree of the
// associations present on `side` when it enters; none when it has none.
void find_diagonal_predecessors(const List& list, unsigned long side, Indices& predecessors,
                                Differentiation::Seq::SBestSelectionCounts* counts)
{
    const uint32_t n = list.nb_elem();
    Indices order;
    // Descending ties: of two associations that start together on `side`, the one starting further
    // along the other side enters first. It has the higher diagonal, so neither becomes the
    // other's predecessor.
    order_associations(list, side, order, true);
    allocate(predecessors, n);
    ZubRBTree<ZubLCSDiff_AssocDiag, ZubLCSDiff_AssocDiag::Comparator> tree;
    uint32_t i = 0;
    uint32_t j = 0;
    for (;;)
    {
        const long long b = i < n ? at(list[order[i]].start[side]) : sentinel;
        const long long c = j < n ? at(list[order[j]].end[side]) : sentinel;
        if (b == sentinel && c == sentinel)
            break;
        // Strict, so at equal positions the start is handled first: an association ending at 5 is
        // still in the tree when one starting at 5 enters.
        if (b > c)
        {
            const unsigned long y = order[j++];
            // The comparator uses diagonal and index, so both must be the same as at insertion for
            // the entry to be found.
            tree.remove(tree.find(ZubLCSDiff_AssocDiag{diagonal(list[y], side), y}));
            if (counts)
                counts->tree_operations += 2;
        }
        else
        {
            const unsigned long x = order[i++];
            auto* node = tree.insert(ZubLCSDiff_AssocDiag{diagonal(list[x], side), x});
            auto* previous = node->predecessor();
            predecessors[x] = previous ? previous->value.index : none;
            if (counts)
                counts->tree_operations += 2;
        }
    }
}

// The staircase of chain ends: values never decrease as keys increase.
using Staircase = ZubRBTree<ZubLCSDiff_Side1Interest, ZubLCSDiff_Side1Interest::Comparator>;

// Adds an ended association, unless one at the same or a lower key covers at least as much, and
// drops the later ones it beats. With covered counts 6, 8, 12 at keys 2, 5, 9, an entry of 10 at
// key 4 goes in, removes key 5 and stops at key 9.
void leave(Staircase& tree, const ZubLCSDiff_Side1Interest& entry,
           Differentiation::Seq::SBestSelectionCounts* counts)
{
    bool found = false;
    auto next = tree.find_equal_or_next(entry, found);
    if (counts)
        ++counts->tree_operations;
    Staircase::Node* node = nullptr;
    if (found)
    {
        if (!(next->covered < entry.covered))
            return;
        next->covered = entry.covered;
        next->index = entry.index;
        node = next.node();
    }
    else
    {
        // Without a following entry the last one is the predecessor; in an empty tree there is
        // none.
        auto* previous = next ? next.node()->predecessor() : (tree.Last() ? tree.Last().node() : nullptr);
        if (previous && !(previous->value.covered < entry.covered))
            return;
        node = tree.insert(entry);
        if (counts)
            ++counts->tree_operations;
    }
    for (auto* after = node->successor(); after && after->value.covered < entry.covered;)
    {
        auto* following = after->successor();
        tree.remove(after);
        if (counts)
            ++counts->tree_operations;
        after = following;
    }
}

// Fills `links` and answers the chain's last association (none for an empty
// list).
unsigned long compute_best_chain(const List& list, Indices& links,
                                 Differentiation::Seq::SBestSelectionCounts* counts)
{
    const uint32_t n = list.nb_elem();
    if (n == 0)
        return none;
    Indices p0, p1, uncovered, order;
    find_diagonal_predecessors(list, 0, p0, counts);
    find_diagonal_predecessors(list, 1, p1, counts);
    order_associations(list, 0, order, false);
    allocate(uncovered, n);
    allocate(links, n);
    static_assert(sizeof(unsigned long) == sizeof(ULL), "uncovered counts are 64-bit");

    Staircase tree;
    uint32_t i = 0;
    uint32_t j = 0;
    for (;;)
    {
        const long long b = i < n ? at(list[order[i]].start[0]) : sentinel;
        const long long c = j < n ? at(list[order[j]].end[0]) : sentinel;
        if (b == sentinel && c == sentinel)
            break;
        if (b > c)
        {
            const unsigned long y = order[j++];
            const SRange2<ULL> a = list[y];
            leave(tree, ZubLCSDiff_Side1Interest{at(a.start[1]), a.end[0] + a.end[1] - uncovered[y], y},
                  counts);
            continue;
        }
        const unsigned long x = order[i++];
        const SRange2<ULL> a = list[x];
        bool found = false;
        auto next = tree.find_equal_or_next(ZubLCSDiff_Side1Interest{at(a.start[1]), 0, 0}, found);
        if (counts)
            ++counts->tree_operations;
        Staircase::Node* smaller =
            next ? next.node()->predecessor() : (tree.Last() ? tree.Last().node() : nullptr);
        // The items before x on both sides, less those the earlier chain covers. With x starting
        // at (5,4) and 6 items covered, 3 remain. Without an earlier chain, everything before x
        // counts.
        const ULL ct = a.start[0] + a.start[1] - (smaller ? smaller->value.covered : 0);
        ULL c0 = ~0ull;
        ULL c1 = ~0ull;
        if (p0[x] != none)
        {
            const SRange2<ULL> y = list[p0[x]];
            // Staying with an overlapping neighbour costs the shift between the diagonals. From y
            // at (4,1) to x at (6,4) that is -2 - (-3) = 1. The differences may wrap as unsigned
            // values, but the sum comes out right because y's diagonal is not higher.
            c0 = uncovered[p0[x]] + (a.start[1] - a.start[0]) - (y.start[1] - y.start[0]);
        }
        if (p1[x] != none)
        {
            // z starts no later than x on side 1 and lies on a diagonal that is not higher there,
            // so it starts no later on side 0 either. Its uncovered count is therefore already
            // set.
            const SRange2<ULL> z = list[p1[x]];
            c1 = uncovered[p1[x]] + (z.start[1] - z.start[0]) - (a.start[1] - a.start[0]);
        }
        ULL u = ct;
        if (c0 < u)
            u = c0;
        if (c1 < u)
            u = c1;
        uncovered[x] = u;
        // On equal counts the ended chain wins, then the side-0 neighbour. A link of none makes x
        // the first of its chain.
        if (u == ct)
            links[x] = smaller ? smaller->value.index : none;
        else if (u == c0)
            links[x] = p0[x];
        else
            links[x] = p1[x];
    }
    // Covered counts never decrease along the keys, so the last entry holds the largest.
    auto last = tree.Last();
    return last ? last->index : none;
}

} // namespace

int ZubLCSDiff_AssocDiag::Comparator::operator()(const ZubLCSDiff_AssocDiag& a,
                                                 const ZubLCSDiff_AssocDiag& b) const
{
    const int c = three_way(a.diagonal, b.diagonal);
    // The index separates associations on the same diagonal, which would otherwise count as one
    // entry in the tree.
    return c ? c : three_way(a.index, b.index);
}

int ZubLCSDiff_Side1Interest::Comparator::operator()(const ZubLCSDiff_Side1Interest& a,
                                                     const ZubLCSDiff_Side1Interest& b) const
{
    // The key alone decides, so leave() finds an entry with the same key and updates it in place.
    return three_way(a.key, b.key);
}

int ZubLCSDiff_AssocIndirectComparator::operator()(unsigned long a, unsigned long b) const
{
    const SRange2<ULL> x = (*list)[a];
    const SRange2<ULL> y = (*list)[b];
    int c = 0;
    if (by_start)
    {
        c = three_way(at(x.start[side]), at(y.start[side]));
        if (!c)
        {
            c = three_way(at(x.start[1 - side]), at(y.start[1 - side]));
            if (descending)
                c = -c;
        }
    }
    else
    {
        c = three_way(at(x.end[side]), at(y.end[side]));
    }
    // Equal starts on both sides: by index, so that a neighbour's uncovered
    // count is known before it is read.
    return c ? c : three_way(a, b);
}

namespace Differentiation::Seq
{

void compute_best_selection(const IAssociationListConstT<unsigned long long>& list,
                            FixedStorageS<unsigned long>& out, SBestSelectionCounts* counts)
{
    try
    {
        Indices links;
        const unsigned long last = compute_best_chain(list, links, counts);
        uint32_t length = 0;
        // The links run backwards, so a first walk counts and a second fills from the end: 7, 4, 1
        // is written as 1, 4, 7.
        for (unsigned long k = last; k != none; k = links[k])
            ++length;
        if (length == 0)
        {
            out.allocate(0);
            return;
        }
        allocate(out, length);
        uint32_t w = length;
        for (unsigned long k = last; k != none; k = links[k])
            out[--w] = k;
    }
    catch (const std::bad_alloc&)
    {
        // Gives a failed allocation outside the index arrays the same error as one inside them.
        throw ZubError(1024, "FixedStorageS");
    }
}

} // namespace Differentiation::Seq
} // namespace Zub
