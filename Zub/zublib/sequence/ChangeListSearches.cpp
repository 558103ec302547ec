/*
 * Answers two questions about a change list: which change a point belongs to, found through the
 * gaps between changes, and which stretch of changes wants details, found by trimming both ends.
 */
#include "Zub/zublib/sequence/ChangeListSearches.h"

#include "Zub/zublib/sequence/AssociationListOverChangeList.h"

namespace Zub::Differentiation::Seq
{

unsigned long find_change_at(const IChangeListConst& list, const SPoint2<unsigned long long>& p,
                             unsigned side, const SRange2<unsigned long long>& range,
                             const SRange1<unsigned long>* index_range)
{
    // n changes leave n + 1 gaps; gap k lies before change k.
    const unsigned long gaps_count = list.nb_elem() + 1ul;
    AssociationListOverChangeList gaps(&list, range.start, range.end);
    SRange1<unsigned long> gap_range(0, gaps_count);
    if (index_range)
    {
        gap_range.start = index_range->start < gaps_count ? index_range->start : gaps_count;
        // Changes start to end touch gaps start to end + 1, hence + 2 for an exclusive end:
        // changes 2 to 4 use gaps [2, 6). A sum that wraps falls back to all gaps.
        unsigned long end = index_range->end + 2;
        gap_range.end = end < gaps_count && end > index_range->end ? end : gaps_count;
    }
    unsigned long k = gaps.find_association_at_or_after(p, side, &gap_range);
    if (k >= gaps_count)
        return list.nb_elem();
    if (k == 0)
        return 0;
    const SPoint2<unsigned long long> a = gaps[k].start;
    bool after = a[0] > p[0] || a[1] > p[1];
    bool at = a[0] == p[0] && a[1] == p[1];
    // Gap k starts where change k - 1 ends, so a point at or before that start belongs to change k
    // - 1.
    return after || at ? k - 1 : k;
}

SRange1<unsigned long> find_changes_needing_details(const IChangeListConst& list,
                                                    const SRange1<unsigned long>& range)
{
    unsigned long first = range.start, last = range.end;
    while (first < last && !list.needs_details(first))
        ++first;
    if (first == last)
        return SRange1<unsigned long>(0, 0);
    // Needs no bound check, since change `first` is known to stop it.
    while (!list.needs_details(last - 1))
        --last;
    return SRange1<unsigned long>(first, last);
}

} // namespace Zub::Differentiation::Seq
