/*
 * Converts positions between each side's dense coordinate and the compensated coordinate shared by
 * all sides. The sorted mappings are never expanded into ranges: a view computes range i on
 * demand, and both the position look-ups and the cursor search work through that view. Searches
 * share one galloping routine, which takes the previous answer as its starting point, so hints and
 * resumed cursors must not lie past the answer. Mappings and the compensated range have to be
 * filled in before any look-up. Look-ups are const yet still write the shared comparison counter.
 */
#include "Zub/zublib/sequence/CompensatedItemsArray.h"

#include <cassert>

namespace Zub::Differentiation::Seq
{

namespace
{

using ULL = CompensatedItemsArray::ULL;

// Compares instead of subtracting: an unsigned difference wraps and would lose its sign as an int.
int compare(ULL a, ULL b) { return a < b ? -1 : (b < a ? 1 : 0); }

// The first element of the ascending [start, end) not less than key, found
// when equal: the answers of the binary search (its any-equal element being
// the first), but probing start, start + 1, start + 3, ... before halving, so
// a search that lands d elements after start costs about 2 log2(d + 1)
// comparisons. Forward walks that pass their previous answer as start thus
// cost a bounded number per step, not a whole search each.
template <class Array, class Order>
bool gallop_search(unsigned long& index, ULL key, const Array& array, Order order,
                   unsigned long end, unsigned long start, ULL& comparisons)
{
    unsigned long low = start;
    unsigned long high = end;
    // Since low moves past each failed probe, the probes fall at start, start + 2, start + 6 and
    // so on, until one is not less than key or end is reached.
    for (unsigned long step = 1; low < end; step *= 2)
    {
        // Testing the distance left before adding keeps the probe from running beyond end.
        const unsigned long probe = step - 1 < end - low ? low + step - 1 : end;
        if (probe == end)
            break;
        ++comparisons;
        if (order(array[probe], key) >= 0)
        {
            // The probe itself may be the answer, so it stays reachable as the upper bound of the
            // halving.
            high = probe;
            break;
        }
        low = probe + 1;
    }
    while (low < high)
    {
        const unsigned long mid = low + (high - low) / 2;
        ++comparisons;
        if (order(array[mid], key) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    index = low;
    if (low >= end)
        return false;
    // The halving only proves "not less than key"; equality takes one more comparison.
    ++comparisons;
    return order(array[low], key) == 0;
}

} // namespace

int CompensatedItemsArray::SMapping::DenseOrder::operator()(const SMapping& m, ULL value) const
{
    return compare(m.dense, value);
}

int CompensatedItemsArray::SMappingRange::CompensatedEndOrder::operator()(const SMappingRange& r,
                                                                         ULL value) const
{
    return compare(r.end, value);
}

// A compensation has the same dense end as the mapping before it, so this order meets equal
// neighbours, and the search must settle on the first.
int CompensatedItemsArray::SMappingRange::DenseEndOrder::operator()(const SMappingRange& r,
                                                                   ULL value) const
{
    return compare(r.dense_end(), value);
}

CompensatedItemsArray::SMappingRange
CompensatedItemsArray::SMappingRanges::operator[](unsigned long i) const
{
    // For mappings (5, 0) and (20, 10) with end 30, ranges 0 to 4 are [0, 5), [5, 15), [15, 20),
    // [20, 30) and the empty [30, 30).
    assert(mappings && count > 0 && i <= 2 * ULL(count));
    const FixedStorageS<SMapping>& m = *mappings;
    const unsigned long k = i / 2;
    if (i == 2 * ULL(count))
    {
        const SMapping& last = m[count - 1];
        return {end, end, end + last.dense - last.compensated, true};
    }
    if (i % 2 == 0)
    {
        const ULL start = k == 0 ? m[0].dense : m[k].dense + (m[k - 1].compensated - m[k - 1].dense);
        return {start, m[k].compensated, m[k].dense, true};
    }
    const ULL stop = k + 1 < count ? m[k].compensated + (m[k + 1].dense - m[k].dense) : end;
    return {m[k].compensated, stop, m[k].dense, false};
}

FixedStorageS<CompensatedItemsArray::SMapping>& CompensatedItemsArray::mappings(uint32_t side)
{
    assert(side < side_count());
    return m_mappings[side];
}

const FixedStorageS<CompensatedItemsArray::SMapping>&
CompensatedItemsArray::mappings(uint32_t side) const
{
    assert(side < side_count());
    return m_mappings[side];
}

// The comparison count is kept.
void CompensatedItemsArray::clear()
{
    m_mappings.allocate(0);
    m_start = m_end = 0;
}

CompensatedItemsArray::SMappingRanges CompensatedItemsArray::ranges_of(uint32_t side) const
{
    const FixedStorageS<SMapping>& m = mappings(side);
    return {&m, m.nb_elem(), m_end};
}

CompensatedItemsArray::SMappingRange CompensatedItemsArray::mapping_range_at(unsigned long index,
                                                                             uint32_t side) const
{
    return ranges_of(side)[index];
}

SRange1<ULL> CompensatedItemsArray::compensated_range_of(uint32_t side, ULL dense,
                                                         unsigned long hint,
                                                         unsigned long& mapping) const
{
    const FixedStorageS<SMapping>& m = mappings(side);
    const unsigned long n = m.nb_elem();
    assert(hint < n);
    bool found = false;
    unsigned long k = hint;
    // When the next mapping starts after dense, the hint is already the answer, at the cost of one
    // comparison.
    if (hint + 1 < n && (++m_comparisons, m[hint + 1].dense <= dense))
    {
        unsigned long at = 0;
        found = gallop_search(at, dense, m, SMapping::DenseOrder(), n, hint + 1, m_comparisons);
        // Without an exact hit, at is the first mapping starting after dense, so dense lies in the
        // one before. It is beyond hint + 1 here, so the subtraction cannot underflow.
        k = found ? at : at - 1;
    }
    else
        found = m[hint].dense == dense;
    mapping = k;
    // With the mappings (5, 0) and (20, 10), dense 10 starts mapping 1 and gives the room [15,
    // 20), while dense 4 lies inside mapping 0 and gives the empty range at 5 + 4 = 9.
    const SMappingRange r = ranges_of(side)[found ? 2 * k : 2 * k + 1];
    if (r.compensation)
        return {r.start, r.end};
    const ULL at = r.start + (dense - r.dense);
    return {at, at};
}

SRange1<ULL> CompensatedItemsArray::compensated_range_of_range(uint32_t side,
                                                               const SRange1<ULL>& dense,
                                                               unsigned long hint,
                                                               unsigned long& mapping,
                                                               SRange1<ULL>* outer) const
{
    const SRange1<ULL> at_start = compensated_range_of(side, dense.start, hint, mapping);
    // The start's mapping serves as the hint for the end, which requires dense.end not to be below
    // dense.start.
    const SRange1<ULL> at_end = compensated_range_of(side, dense.end, mapping, mapping);
    if (outer)
        *outer = {at_start.start, at_end.end};
    return {at_start.end, at_end.start};
}

bool CompensatedItemsArray::common_compensated_position(const ULL* positions, uint32_t count,
                                                        const uint32_t* sides, ULL& out,
                                                        unsigned choice, bool by_side) const
{
    SRange1<ULL> common(m_start, m_end);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t side = sides[i];
        // Each side is searched from its first mapping, as positions on different sides give no
        // hint for one another.
        unsigned long mapping = 0;
        const SRange1<ULL> r =
            compensated_range_of(side, by_side ? positions[side] : positions[i], 0, mapping);
        common = clipped_intersection(common, r);
        if (!(common.start < common.end))
        {
            out = common.start;
            return true;
        }
    }
    if (choice == 0)
        out = common.end;
    else if (choice == 1)
        out = common.start;
    else
        out = common.start + (common.end - common.start) / 2;
    return false;
}

ULL CompensatedItemsArray::dense_position_of(unsigned long index, ULL position,
                                             uint32_t side) const
{
    const SMappingRange r = mapping_range_at(index, side);
    if (r.compensation)
        return r.dense | compensation_mark;
    // Clearing the top bit keeps an item's position from being read as marked.
    return (position - r.start + r.dense) & ~compensation_mark;
}

CompensatedItemsArray::SCursorState
CompensatedItemsArray::find_mapping_range(uint32_t side, bool by_dense, ULL position,
                                          const SCursorState* resume) const
{
    SCursorState state;
    state.ranges = ranges_of(side);
    // The end range is left out of the search, so a position beyond all the others yields index
    // 2n.
    const unsigned long last = 2 * (unsigned long)state.ranges.count;
    unsigned long from = 0;
    if (resume)
    {
        assert(resume->index <= last);
        if (resume->index == last)
            return *resume;
        const SMappingRange current = state.ranges[resume->index];
        // Only the range's end is tested, so a position before its start also returns resume
        // unchanged: cursors move forwards only. The copy keeps its own view, so it must belong to
        // this side.
        if (position < (by_dense ? current.dense_end() : current.end))
            return *resume;
        from = resume->index;
    }
    unsigned long index = 0;
    bool found = false;
    if (by_dense)
        found = gallop_search(index, position, state.ranges, SMappingRange::DenseEndOrder(), last,
                              from, m_comparisons);
    else
        found = gallop_search(index, position, state.ranges, SMappingRange::CompensatedEndOrder(),
                              last, from, m_comparisons);
    // The backward step matters when resuming from a compensation. With dense ends 0, 10, 10, 20,
    // position 10 resumed at range 2 is found there and moved back to mapping range 1, where a
    // search from 0 also lands.
    if (found && !by_dense)
        ++index;
    else if (found && index > 0 && state.ranges[index - 1].dense_end() == position)
        --index;
    state.index = index;
    return state;
}

} // namespace Zub::Differentiation::Seq
