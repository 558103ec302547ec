/*
 * Locates a pair of positions among the changes of a list, read as 2n points where point 2k starts
 * change k and point 2k + 1 ends it. One local search does the work and reports failure as a
 * message, which the public forms turn into an exception or an error code. The range functions
 * search the start first, pass its answer as the hint for the end, and convert both point indices
 * to change indices.
 */
#include "Zub/zublib/sequence/ChangeListReplacementLimits.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubSort.h"
#include "Zub/zublib/sequence/PointSideArrayOverRangeArrayConst.h"

namespace Zub::Differentiation::Seq
{

namespace
{

using Points = PointSideArrayOverRangeArrayConst<unsigned long long, unsigned long, SChange>;

// The limit's point index, or the message of the failure (index then set to
// the search's answer).
const char* search_limit(const IChangeListConst& list, const SPoint2<unsigned long long>& x,
                         bool is_start, unsigned long hint, unsigned long& index)
{
    Points a0(list, 0);
    Points a1(list, 1);
    const unsigned long n2 = a0.nb_elem();
    unsigned long h = hint == ~0ul ? 0 : (hint > n2 ? n2 : hint);
    unsigned long j = 0;
    ZubComparator<unsigned long long> order;
    const bool found = binary_search_with_hint(j, x[0], a0, order, n2, h);
    index = j;
    // Points can share a side-0 position, as the start and end of a pure insertion do, so side 1
    // picks among them by walking back or forward over the equal ones.
    if (found)
    {
        if (x[1] < a1[j])
        {
            while (x[1] < a1[j] && j > 0 && a0[j - 1] == x[0])
                --j;
        }
        else
        {
            while (a1[j] < x[1] && j + 1 < n2 && a0[j + 1] == x[0])
                ++j;
        }
        index = j;
        if (a1[j] != x[1])
            return "in TChangeList::find_replacement_limit, incoherent limit match found";
        return nullptr;
    }
    // An odd insertion point lies after a change's start and before its end, so X cuts that change
    // on side 0.
    if (j & 1)
        return "in TChangeList::find_replacement_limit, trying to replace a change partially";
    // With no change there is nothing to measure from, and n2 - 1 below would wrap.
    if (n2 == 0)
        return nullptr;
    if (is_start)
    {
        // Before the first change the stretch starts where the list's positions count from:
        // a nested zone's sides start apart, and measuring from 0 there would refuse every
        // limit before its first change.
        const SPoint2<unsigned long long> from =
            j == 0 ? list.zone_start() : SPoint2<unsigned long long>(a0[j - 1], a1[j - 1]);
        const unsigned long long p0 = from[0];
        const unsigned long long p1 = from[1];
        if (x[0] - p0 != x[1] - p1)
            return "in TChangeList::splice, distance to previous change in side 0 and 1 different";
    }
    else
    {
        // Past the last change the distance is taken from the last point. The differences may
        // wrap, but both wrap alike, so the equality still holds.
        unsigned long k = j >= n2 ? n2 - 1 : j;
        if (x[1] - a1[k] != x[0] - a0[k])
            return "in TChangeList::splice, distance to next change in side 0 and 1 different";
    }
    return nullptr;
}

} // namespace

bool find_replacement_limit(const IChangeListConst& list, const SPoint2<unsigned long long>& x,
                            bool is_start, unsigned long hint, unsigned long& index, int& error)
{
    if (search_limit(list, x, is_start, hint, index))
    {
        error = 1003;
        return false;
    }
    error = 0;
    return true;
}

unsigned long find_replacement_limit(const IChangeListConst& list,
                                     const SPoint2<unsigned long long>& x, bool is_start,
                                     unsigned long hint)
{
    unsigned long index = 0;
    if (const char* message = search_limit(list, x, is_start, hint, index))
        throw ZubError(1003, message);
    return index;
}

SRange1<unsigned long> find_replacement_range(const IChangeListConst& list,
                                              const SRange2<unsigned long long>& range)
{
    unsigned long js = find_replacement_limit(list, range.start, true, 0);
    unsigned long je = find_replacement_limit(list, range.end, false, js);
    // Rounding up serves both limits: a start at point 3, the end of change 1, gives 2 and leaves
    // change 1 out, while an end there gives 2 and keeps it in.
    return SRange1<unsigned long>((js + 1) / 2, (je + 1) / 2);
}

bool find_replacement_limits(const IChangeListConst& list, const SRange2<unsigned long long>& range,
                             unsigned long& first, unsigned long& last, unsigned long hint)
{
    unsigned long js = 0;
    int error = 0;
    // The hint is a change index, doubled to become the index of that change's start point.
    if (!find_replacement_limit(list, range.start, true, 2 * hint, js, error))
    {
        first = last = (js + 1) / 2;
        return false;
    }
    unsigned long je = 0;
    bool ok = find_replacement_limit(list, range.end, false, js, je, error);
    first = (js + 1) / 2;
    last = (je + 1) / 2;
    return ok;
}

} // namespace Zub::Differentiation::Seq
