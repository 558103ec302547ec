/*
 * Zones flow through agglomerate into consider_zone, which widens the open group or has
 * close_group hand it to insert_group, where it enters the pair and metadata stores. Both stores
 * must hold the same groups in the same order, since one group index reads both. No positions are
 * stored with a group: the two views look them up in the zone list on each read, so a view makes
 * sense only with the list that its pairs number.
 */
#include "Zub/zublib/sequence/ZoneOfInterestAgglomerates.h"

#include "Zub/zublib/core/ZubError.h"

namespace Zub::Differentiation::Seq
{

bool LessThanAgglomerator::joins(const ZonePositions& group_end, const ZonePositions& zone_start) const
{
    // Only the files that both arrays hold are compared. With tolerance 5 and a group ending at
    // 100, a start at 104 joins and one at 105 does not.
    const uint32_t n =
        group_end.nb_elem() < zone_start.nb_elem() ? group_end.nb_elem() : zone_start.nb_elem();
    for (uint32_t f = 0; f < n; ++f)
        if (zone_start[f] < group_end[f] + tolerance)
            return true;
    return false;
}

SZoneOfInterest ZoneOfInterestAgglomerates::View::operator[](unsigned long g) const
{
    SZoneOfInterest zone;
    zone.metadata = m_groups->get_metadata(g);
    // Pair elements are one-based, so zones [1, 3), stored as (3, 6), read points 2 and 5: the
    // start of zone 1 and the end of zone 2.
    zone.start = m_list->positions_at(m_groups->pair(2 * g) - 1);
    zone.end = m_list->positions_at(m_groups->pair(2 * g + 1) - 1);
    return zone;
}

SZoneOfInterestSide ZoneOfInterestAgglomerates::SideView::operator[](unsigned long g) const
{
    SZoneOfInterestSide side;
    side.metadata = m_groups->get_metadata(g);
    side.start = (*m_points)[m_groups->pair(2 * g) - 1];
    side.end = (*m_points)[m_groups->pair(2 * g + 1) - 1];
    return side;
}

void ZoneOfInterestAgglomerates::insert_group(unsigned long first, unsigned long last,
                                              const SZoneOfInterestMetadata& metadata)
{
    // Groups never overlap, so the starts are in order: a start lies past
    // every element of the groups before it.
    unsigned long element = 0;
    m_pairs.search(element, first, m_pairs.nb_elem());
    // Rounds up to a whole pair, so elements 3 and 4 both give group 2 and no existing pair is
    // split.
    const unsigned long g = (element + 1) / 2;
    if (!m_pairs.make_room(2 * g, 2))
        throw ZubError(1024, "in ZoneOfInterestAgglomerates::insert_group");
    if (!m_metadata.make_room(uint32_t(g), 1))
    {
        // Gives the pair room back, so that both stores still count the same groups.
        m_pairs.remove(2 * g, 2);
        throw ZubError(1024, "in ZoneOfInterestAgglomerates::insert_group");
    }
    m_pairs.set(2 * g, first);
    m_pairs.set(2 * g + 1, last);
    m_metadata[g] = SZoneOfInterestMetadata::from_bits(metadata.bits);
}

void ZoneOfInterestAgglomerates::clear()
{
    m_pairs.remove(0, m_pairs.nb_elem());
    m_metadata.remove(0, m_metadata.nb_elem());
}

SRange1<unsigned long long> ZoneOfInterestAgglomerates::gap_before(
    const IObjArrayConst<SZoneOfInterestSide, unsigned long>& view, unsigned long i,
    const SRange1<unsigned long long>& bounds)
{
    // With an empty view and i = 0, both ends come from bounds and the gap is the whole stretch.
    const unsigned long count = view.nb_elem();
    const unsigned long long start = i == 0 ? bounds.start : view[i - 1].end;
    const unsigned long long end = i >= count ? bounds.end : view[i].start;
    return SRange1<unsigned long long>(start, end);
}

void SZoneGroupBuilder::consider_zone(uint32_t zone_first, uint32_t zone_last,
                                      const SZoneOfInterest& zone)
{
    const SZoneOfInterestMetadata& m = zone.metadata;
    // Skipping does not close the open group: a later zone can still join it, and the group's
    // numbers then span the skipped zone.
    if (!m.differences())
        return;
    if (open)
    {
        if (m.solved() == metadata.solved() && m.draft() == metadata.draft() &&
            agglomerator->joins(end, zone.start))
        {
            if (zone_first < first)
                first = zone_first;
            if (last < zone_last)
                last = zone_last;
            end = zone.end;
            merge_metadata(metadata, m);
            return;
        }
        close_group();
    }
    open = true;
    first = zone_first;
    last = zone_last;
    metadata = SZoneOfInterestMetadata::from_bits(m.bits);
    start = zone.start;
    end = zone.end;
    // The index arrays stay those of the group's first zone; zones that join later do not change
    // them.
    first_indices = zone.first_indices;
    second_indices = zone.second_indices;
}

void SZoneGroupBuilder::close_group()
{
    if (!open)
        return;
    // Entered before the fields are cleared, so if this throws the group is still open with its
    // values.
    target->insert_group(first, last, metadata);
    open = false;
    first = last = 0;
    metadata = SZoneOfInterestMetadata();
    start = ZonePositions();
    end = ZonePositions();
    first_indices = ZoneIndices();
    second_indices = ZoneIndices();
}

void SZoneGroupBuilder::agglomerate(const ZoneOfInterestList& list, uint32_t first_zone,
                                    uint32_t end_zone)
{
    if (end_zone > list.nb_elem())
        end_zone = list.nb_elem();
    for (uint32_t i = first_zone; i < end_zone; ++i)
        consider_zone(2 * i + 1, 2 * i + 2, list[i]);
    // The last group has no following zone to close it, so without this call it would not reach
    // the target.
    close_group();
}

} // namespace Zub::Differentiation::Seq
