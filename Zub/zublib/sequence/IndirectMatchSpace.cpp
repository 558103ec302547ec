#include "Zub/zublib/sequence/IndirectMatchSpace.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/sequence/SwappedAssociationListConst.h"

namespace Zub::Differentiation::Seq
{

namespace
{

using Point = SPoint2<unsigned long long>;

unsigned long long map_on(const IndirectMatchSpace::SSideContext::SPerLevel& level,
                          unsigned long long position, SRange1<unsigned long>* points)
{
    return level.list.find_matching_range(position, 0, points, level.mapping_context).start[1];
}

} // namespace

unsigned long long IndirectMatchSpace::SSideContext::map_to_pivot(unsigned long long position,
                                                                  int32_t* indices) const
{
    for (uint32_t i = level_count; i-- > uint32_t(first_non_grouping);)
    {
        SRange1<unsigned long> points;
        position = map_on(*levels[i], position, &points);
        if (indices)
            indices[i - uint32_t(first_non_grouping)] = int32_t(points.start / 2);
    }
    return position;
}

unsigned long long
IndirectMatchSpace::SSideContext::map_through_grouping_levels(unsigned long long position) const
{
    for (uint32_t i = 0; i < uint32_t(first_non_grouping); ++i)
        position = map_on(*levels[i], position, nullptr);
    return position;
}

unsigned long long
IndirectMatchSpace::SSideContext::map_to_algorithm(unsigned long long position) const
{
    for (uint32_t i = level_count; i-- > 0;)
        position = map_on(*levels[i], position, nullptr);
    return position;
}

void IndirectMatchSpace::set_coordinate_space(SSideContext& side, ICoordinateSpace* space)
{
    std::vector<ICoordinateSpace*> chain{space};
    for (ZubSmartPtr<ICoordinateSpace> base = space->get_base_coordinate_space(); base;
         base = base->get_base_coordinate_space())
        chain.push_back(base.pointer()); // kept alive by the space above it
    if (side.levels.size() < chain.size())
    {
        side.levels.clear();
        for (size_t i = 0; i < chain.size(); ++i)
            side.levels.push_back(std::make_unique<SSideContext::SPerLevel>());
    }
    uint32_t j = 0;
    for (ICoordinateSpace* x : chain)
    {
        SSideContext::SPerLevel& level = *side.levels[j];
        level.local_changes = x->get_local_changes();
        const Range applicability = x->get_applicability_range();
        level.list.set_change_list(level.local_changes, x->must_free_local_changes());
        level.list.set_start_point(applicability.start);
        level.list.set_end_point(applicability.end);
        level.space = x;
        level.mapping_context = level.list.get_new_mapping_context();
        // A space without local changes gives way to the next one.
        if (level.local_changes && !level.local_changes->is_empty())
            ++j;
    }
    side.level_count = j == 0 ? 1 : j;
    // Known levels are kept, unless a new chain is too short for them.
    if (side.first_non_grouping < 0 || uint32_t(side.first_non_grouping) >= side.level_count)
    {
        side.first_non_grouping = int32_t(side.level_count - 1);
        for (uint32_t i = 0; i < side.level_count; ++i)
        {
            if (!side.levels[i]->space->is_grouping())
            {
                side.first_non_grouping = int32_t(i);
                break;
            }
        }
    }
}

void IndirectMatchSpace::set_coordinate_spaces(const ZubSmartPtr<ICoordinateSpace>& side0,
                                               const ZubSmartPtr<ICoordinateSpace>& side1)
{
    if (!side0 || !side1)
        throw ZubError(1003, "in IndirectMatchSpace::set_coordinate_spaces, a coordinate space "
                             "is empty");
    m_swapped.clear();
    set_coordinate_space(m_sides[0], side0.pointer());
    set_coordinate_space(m_sides[1], side1.pointer());
    using ListPtr = ZubSmartPtr<IAssociationListConstT<unsigned long long>>;
    const SSideContext& s0 = m_sides[0];
    const SSideContext& s1 = m_sides[1];
    std::vector<const SFNCIContext::List*> chain;
    for (uint32_t i = s0.level_count; i-- > uint32_t(s0.first_non_grouping);)
        chain.push_back(&s0.levels[i]->list);
    chain.push_back(&m_pivot_list);
    for (uint32_t i = uint32_t(s1.first_non_grouping); i < s1.level_count; ++i)
    {
        m_swapped.push_back(ListPtr(
            new SwappedAssociationListConst<unsigned long long>(ListPtr(&s1.levels[i]->list))));
        chain.push_back(m_swapped.back().pointer());
    }
    m_pivot_list.set_array(&m_pivot);
    m_walk.set_chain(chain.data(), unsigned(chain.size()));
    for (unsigned s = 0; s < 2; ++s)
    {
        m_first[s].assign(m_sides[s].pivot_levels(), 0);
        m_last[s].assign(m_sides[s].pivot_levels(), 0);
    }
    m_spaces[0] = side0;
    m_spaces[1] = side1;
}

ZubSmartPtr<IMatchSpace> IndirectMatchSpace::new_instance() const
{
    return ZubSmartPtr<IMatchSpace>(new IndirectMatchSpace());
}

IndirectMatchSpace::Range IndirectMatchSpace::map_to_algorithm_space(const Range& change) const
{
    if (!m_spaces[0])
        throw ZubError(1007, "in IndirectMatchSpace::map_to_algorithm_space, no coordinate spaces");
    Range mapped;
    for (unsigned s = 0; s < 2; ++s)
    {
        mapped.end[s] = m_sides[s].map_to_algorithm(change.end[s]);
        mapped.start[s] = m_sides[s].map_to_algorithm(change.start[s]);
    }
    return mapped;
}

void IndirectMatchSpace::build_pivot_list(const Range& zone, const Range& match)
{
    m_pivot.count = 0;
    if (!(zone.start == match.start))
        m_pivot.associations[m_pivot.count++] = Range(zone.start, zone.start);
    m_pivot.associations[m_pivot.count++] = match;
    if (!(zone.end == match.end))
        m_pivot.associations[m_pivot.count++] = Range(zone.end, zone.end);
    m_pivot_list.set_applicability_range(zone);
}

bool IndirectMatchSpace::append_change(const Range& range, const Range& carry, bool closed,
                                       SComparisonRange*& out)
{
    SChange change;
    make_change(range, change, false, closed);
    const bool empty = !(range.start[0] < range.end[0]) && !(range.start[1] < range.end[1]);
    if (!empty && !closed)
        change.set_needs_details(true); // the part still pending always needs details
    // A change the store cannot take is left out.
    if (empty || m_store.push(change) < 0 || closed)
    {
        if (out && (empty || closed))
        {
            out->change_index = -1;
            out = nullptr;
        }
        return false;
    }
    if (!out)
        return false;
    out->change = range;
    out->stretch = carry;
    return true;
}

int IndirectMatchSpace::submit_changes(const SComparisonRange& zone, SComparisonRange* leading_out,
                                       SComparisonRange* trailing_out, IResultSpace* result)
{
    return result->add_changes(zone, m_store, leading_out ? &leading_out->change_index : nullptr,
                               trailing_out ? &trailing_out->change_index : nullptr);
}

int IndirectMatchSpace::record_changes(const SComparisonRange& zone, const Range& match,
                                       bool forward, bool backward, SComparisonRange* leading_out,
                                       SComparisonRange* trailing_out, IResultSpace* result)
{
    if (!m_spaces[0])
        throw ZubError(1007, "in IndirectMatchSpace::record_changes, no coordinate spaces");
    if (leading_out)
        leading_out->change_index = -1;
    if (trailing_out)
        trailing_out->change_index = -1;

    Range a;
    Range b;
    for (unsigned s = 0; s < 2; ++s)
    {
        a.end[s] = m_sides[s].map_to_pivot(zone.change.end[s], m_last[s].data());
        a.start[s] = m_sides[s].map_to_pivot(zone.change.start[s], m_first[s].data());
        b.end[s] = m_sides[s].map_through_grouping_levels(match.end[s]);
        b.start[s] = m_sides[s].map_through_grouping_levels(match.start[s]);
    }
    build_pivot_list(a, b);
    m_store.set_nb_elem(0);
    // Side 0's levels come first in the chain from its base up, side 1's after the pivot.
    const unsigned n0 = m_sides[0].pivot_levels();
    const unsigned n1 = m_sides[1].pivot_levels();
    const unsigned pivot = n0;
    for (unsigned j = 0; j < n0; ++j)
    {
        m_walk.current[n0 - 1 - j] = m_first[0][j];
        m_walk.end[n0 - 1 - j] = m_last[0][j] + 1;
    }
    m_walk.current[pivot] = 0;
    m_walk.end[pivot] = int32_t(m_pivot.count);
    for (unsigned j = 0; j < n1; ++j)
    {
        m_walk.current[pivot + 1 + j] = m_first[1][j];
        m_walk.end[pivot + 1 + j] = m_last[1][j] + 1;
    }
    m_walk.at_last_common = m_walk.current;
    m_walk.restart();
    const unsigned chain_length = m_walk.count();
    std::vector<unsigned long long> starts(chain_length + 1);

    Point p = zone.change.start;
    Point q = zone.stretch.start;
    int32_t pivot_at_last_change = m_walk.at_last_common[pivot];
    SComparisonRange* leading = leading_out;
    SComparisonRange* trailing = trailing_out;
    bool leading_written = false;
    bool trailing_written = false;
    for (;;)
    {
        unsigned long long length = 0;
        const bool found = m_walk.find_next_common_item(starts.data(), length);
        Point c_base;
        Point c;
        if (found)
        {
            c_base = Point(starts[0], starts[chain_length]);
            c = Point(starts[pivot], starts[pivot + 1]);
        }
        else
        {
            c_base = zone.change.end;
            c = zone.stretch.end;
            for (unsigned k = 0; k < chain_length; ++k)
                m_walk.at_last_common[k] = m_walk.end[k] - 1;
        }
        if (!(c_base == p))
        {
            const Range gap(p, c_base);
            if (m_walk.at_last_common[pivot] == pivot_at_last_change)
            {
                // Inside one pivot association: only the levels' local changes differ.
                SChange change;
                make_change(gap, change, true, false);
                m_store.push(change);
            }
            else if (q[0] < match.start[0] || q[1] < match.start[1])
                leading_written |=
                    append_change(gap, Range(zone.stretch.start, match.start), forward, leading);
            else
                trailing_written |=
                    append_change(gap, Range(match.end, zone.stretch.end), backward, trailing);
            pivot_at_last_change = m_walk.at_last_common[pivot];
        }
        p = Point(c_base[0] + length, c_base[1] + length);
        q = Point(c[0] + length, c[1] + length);
        if (!found)
            break;
    }
    // A record no provisional change was written to names none (index -1).
    return submit_changes(zone, leading_written ? leading : nullptr,
                          trailing_written ? trailing : nullptr, result);
}

} // namespace Zub::Differentiation::Seq
