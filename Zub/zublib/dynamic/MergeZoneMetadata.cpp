// Zone metadata of the merge: solved and draft from the sides' resolution
// levels, differences from each couple's changes over the zone, and the
// schema's merge decision from the couples' states.
#include "Zub/zublib/dynamic/MergeController.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/sequence/ChangeListReplacementLimits.h"

namespace Zub::Differentiation::DynamicText
{

void MergeController::ZoiMetadataComputer::prepare(const Association* association,
                                                   SMergeAnnotatedTextAssociation* merge)
{
    m_association = association;
    m_merge = merge;
    const uint32_t n = m_owner->sides.nb_elem();
    if (!m_hints.allocate(n))
        throw ZubError(1024, "in ZoiMetadataComputer::prepare");
    for (uint32_t s = 0; s < n; ++s)
        m_hints[s] = 0;
}

void MergeController::ZoiMetadataComputer::compute_resolution(const Seq::SZoneOfInterest& zone,
                                                              Seq::SZoneOfInterestMetadata& m)
{
    constexpr uint8_t both = SResolutionLevel::solved_bit | SResolutionLevel::draft_bit;
    uint8_t found = 0;
    const uint32_t n = m_owner->sides.nb_elem() < zone.start.nb_elem() ? m_owner->sides.nb_elem()
                                                                       : zone.start.nb_elem();
    for (uint32_t s = 0; s < n && found != both; ++s)
    {
        const unsigned long long start = zone.start[s], end = zone.end[s];
        if (!(start < end))
            continue;
        const ResolutionLevels& levels = m_owner->sides[s].levels;
        const unsigned long runs = levels.nb_boundaries();
        if (runs < 2)
            continue;
        unsigned long hint = m_hints[s] < runs ? m_hints[s] : 0;
        if (levels[hint] > start)
            hint = 0;
        unsigned long k = levels.locate(start, hint);
        k = k == 0 ? 0 : k - 1;
        for (; k + 1 < runs; ++k)
        {
            found |= levels.get_style(k).bits & both;
            if (found == both || !(k + 2 < runs && levels[k + 1] < end))
                break;
        }
        m_hints[s] = k;
    }
    m.set_solved((found & SResolutionLevel::solved_bit) != 0);
    m.set_draft((found & SResolutionLevel::draft_bit) != 0);
}

ZubTriState MergeController::ZoiMetadataComputer::compute_couple_state(
    uint32_t i, const Seq::SZoneOfInterest& zone, Seq::SZoneOfInterestMetadata& m)
{
    const DiffController::SCouplesAssociationsLists& lists = m_owner->couples_lists;
    const Seq::IChangeListConst& changes = *lists.helpers[i]->associations.get_change_list();
    const uint32_t count = changes.nb_elem();
    unsigned long first = 0, last = 0;
    if (i < zone.first_indices.nb_elem() && i < zone.second_indices.nb_elem())
    {
        // Association indices before and after the zone: the changes between them.
        first = zone.first_indices[i];
        last = zone.second_indices[i];
    }
    else
    {
        uint32_t nb_couples = 0;
        const SCouple& couple = m_owner->schema->get_couples(nb_couples)[i];
        const int sx = m_owner->get_file_side(int(couple.first));
        const int sy = m_owner->get_file_side(int(couple.second));
        if (sx < 0 || sy < 0)
            return ECoupleUnknown;
        const Zub::SRange2<unsigned long long> range(zone.start[uint32_t(sx)],
                                                     zone.start[uint32_t(sy)],
                                                     zone.end[uint32_t(sx)], zone.end[uint32_t(sy)]);
        if (range.start[0] < range.end[0] || range.start[1] < range.end[1])
        {
            if (!Seq::find_replacement_limits(changes, range, first, last, 0))
                return ECoupleUnknown;
        }
    }
    if (last > count)
        last = count;
    bool non_ignored = false, replacement_mark = false, zero_at_end = false;
    ZubTriState state = ECoupleUnknown;
    bool decided = false;
    for (unsigned long j = first; j < last && !decided; ++j)
    {
        const Seq::SChange c = changes[j];
        if (c.ignored())
            continue;
        non_ignored = true;
        const bool replacement = c.start[0] < c.end[0] && c.start[1] < c.end[1];
        if (!c.needs_details())
        {
            if (replacement || replacement_mark)
            {
                state = ECoupleDiffers;
                decided = true;
            }
            else
                zero_at_end = true;
        }
        replacement_mark = replacement_mark || replacement;
    }
    if (!decided)
        state = !non_ignored ? ECoupleEqual : zero_at_end ? ECoupleDiffers : ECoupleUnknown;
    if (state != ECoupleEqual)
    {
        m.set_differences(true);
        if (replacement_mark)
            m.set_replacement(true);
    }
    return state;
}

void MergeController::ZoiMetadataComputer::compute_metadata(const Seq::SZoneOfInterest& zone,
                                                            Seq::SZoneOfInterestMetadata& m)
{
    compute_resolution(zone, m);
    const uint32_t nb_couples = m_owner->couple_states.nb_elem();
    for (uint32_t i = 0; i < nb_couples && i < m_owner->couples_lists.lists.size(); ++i)
        m_owner->couple_states[i] = compute_couple_state(i, zone, m);
    uint32_t preferred = 0;
    const uint32_t decision =
        m_owner->schema->get_merge_decision(m_owner->couple_states.data(), preferred);
    m.set_mergeable(decision);
    if (decision == EMergeFromPreferredSide)
        m.set_preferred_side(preferred);
}

} // namespace Zub::Differentiation::DynamicText
