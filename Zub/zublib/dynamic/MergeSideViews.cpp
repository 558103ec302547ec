// The views of one side of an association's zones that the rendering sources
// and the layout read: zones or groups, completed with the gaps between them,
// and their sorted limits.
#include "Zub/zublib/dynamic/MergeController.h"

#include "Zub/zublib/core/ZubError.h"

namespace Zub::Differentiation::DynamicText
{

void MergeController::CompletedSideView::set_up(const SMergeAnnotatedTextAssociation& merge,
                                                uint32_t side, bool agglomerated, bool completed,
                                                const Zub::SRange1<unsigned long long>& limits)
{
    m_agglomerated = agglomerated;
    m_completed = completed;
    m_limits = limits;
    m_groups_view.reset();
    m_zones_view.reset();
    if (side >= merge.zones.nb_files())
        throw ZubError(1003, "in CompletedSideView::set_up, no such side");
    if (agglomerated)
        m_groups_view = std::make_unique<Seq::ZoneOfInterestAgglomerates::SideView>(
            side, merge.agglomerates, merge.zones);
    else
        m_zones_view = std::make_unique<Seq::ZoneOfInterestList::SideView>(merge.zones, side);
}

const IObjArrayConst<Seq::SZoneOfInterestSide, unsigned long>*
MergeController::CompletedSideView::inner() const
{
    if (m_groups_view)
        return m_groups_view.get();
    return m_zones_view.get();
}

uint32_t MergeController::CompletedSideView::nb_elem() const
{
    const auto* view = inner();
    const uint32_t n = view ? view->nb_elem() : 0;
    return m_completed ? 2 * n + 1 : n;
}

Seq::SZoneOfInterestSide MergeController::CompletedSideView::operator[](unsigned long i) const
{
    const auto* view = inner();
    if (!view)
        throw ZubError(1003, "in CompletedSideView, no view set up");
    if (!m_completed)
        return (*view)[i];
    if (i % 2 == 1)
        return (*view)[i / 2];
    const Zub::SRange1<unsigned long long> gap =
        Seq::ZoneOfInterestAgglomerates::gap_before(*view, i / 2, m_limits);
    Seq::SZoneOfInterestSide out;
    out.metadata = Seq::SZoneOfInterestMetadata::from_bits(8);
    out.start = gap.start;
    out.end = gap.end;
    return out;
}

MergeController::CompletedSideView::Limits::Limits(const CompletedSideView& view) : m_view(&view)
{
    const auto* inner = view.inner();
    const uint32_t n = inner ? inner->nb_elem() : 0;
    m_count = view.is_completed() ? 2 * n + 2 : 2 * n;
}

unsigned long long MergeController::CompletedSideView::Limits::operator[](unsigned long i) const
{
    if (m_view->is_completed())
    {
        if (i == 0)
            return m_view->limits().start;
        if (i + 1 == m_count)
            return m_view->limits().end;
        --i;
    }
    const Seq::SZoneOfInterestSide zone = (*m_view->inner())[i / 2];
    return i % 2 == 0 ? zone.start : zone.end;
}

unsigned long long
MergeController::GeneralizedZoneOfInterestsLimitsSideView::operator[](unsigned long i) const
{
    if (i == 0)
        return m_start;
    if (i == m_inner->nb_elem() + 1)
        return m_end;
    return (*m_inner)[i - 1];
}

} // namespace Zub::Differentiation::DynamicText
