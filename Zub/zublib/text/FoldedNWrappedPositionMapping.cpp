#include "Zub/zublib/text/FoldedNWrappedPositionMapping.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/FoldedPositions.h"

#include <wx/debug.h>

namespace Zub::Text
{

wxIMPLEMENT_ABSTRACT_CLASS(FoldedNWrappedPositionMapping::LastMappingInfo, AlgorithmSpecificInfo);

using ULL = unsigned long long;

FoldedNWrappedPositionMapping::LastMappingInfo::LastMappingInfo(const LastMappingInfo& other)
    : AlgorithmSpecificInfoRefCount<AlgorithmSpecificInfo>(other)
{
    for (int d = 0; d < 2; ++d)
    {
        last_answer[d] = other.last_answer[d];
        last_position[d] = other.last_position[d];
    }
    if (other.fold_context)
        fold_context = other.fold_context->asi_clone();
    if (other.wrap_context)
        wrap_context = other.wrap_context->asi_clone();
}

ZubSmartPtr<AlgorithmSpecificInfo, 0>
FoldedNWrappedPositionMapping::LastMappingInfo::asi_clone() const
{
    return ZubSmartPtr<AlgorithmSpecificInfo, 0>(new LastMappingInfo(*this));
}

PositionalMapping<ULL>::Context FoldedNWrappedPositionMapping::get_new_mapping_context() const
{
    auto* info = new LastMappingInfo();
    Context result(info);
    if (m_folds)
        info->fold_context = m_folds->get_fold_mapping().get_new_mapping_context();
    if (m_wrap_mapping)
        info->wrap_context = m_wrap_mapping->get_new_mapping_context();
    return result;
}

FoldedNWrappedPositionMapping::LastMappingInfo*
FoldedNWrappedPositionMapping::checked_context(const Context& context) const
{
    if (!context)
        return nullptr;
    auto* info = wxDynamicCast(context.pointer(), LastMappingInfo);
    // A foreign context is a caller's fault: reported, then treated as none.
    wxASSERT_MSG(info, "mapping context is not a FoldedNWrappedPositionMapping::LastMappingInfo");
    return info;
}

SRange2<ULL> FoldedNWrappedPositionMapping::get_mapped_position(bool direction, ULL position,
                                                                const Context& context) const
{
    LastMappingInfo* info = checked_context(context);
    const unsigned slot = LastMappingInfo::slot(direction);
    if (info && info->last_position[slot] == position)
        return info->last_answer[slot];

    static const Context no_context;
    const Context& fold_context = info ? info->fold_context : no_context;
    const Context& wrap_context = info ? info->wrap_context : no_context;

    SRange2<ULL> answer;
    if (direction)
    {
        // Full -> folded (source side 0 of the fold mapping), then folded -> lines.
        SRange2<ULL> folded =
            m_folds ? m_folds->get_fold_mapping().get_mapped_position(true, position, fold_context)
                    : SRange2<ULL>(position, position, position, position);
        const ULL q = folded.start[1];
        SRange2<ULL> wrapped(q, q, q, q);
        if (m_wrap_mapping)
        {
            // Line k ends at association k, the first line starts at 0: a position
            // before the first line end lies in the gap from the origin to it (line 0),
            // which the association list itself does not cover.
            const SPoint2<ULL> first =
                m_wrap_mapping->nb_elem() != 0 ? (*m_wrap_mapping)[0].start : SPoint2<ULL>();
            if (q < first[0])
                wrapped = SRange2<ULL>(0, 0, first[0], first[1]);
            else
                wrapped = m_wrap_mapping->get_mapped_position(true, q, wrap_context);
        }
        if (m_keep_fold_source)
            answer = SRange2<ULL>(folded.start[0], wrapped.start[1], folded.end[0], wrapped.end[1]);
        else
            answer = wrapped;
    }
    else
    {
        // Lines -> folded range, then the folded range back to the full text.
        SRange2<ULL> wrapped =
            m_wrap_mapping ? m_wrap_mapping->get_mapped_position(false, position, wrap_context)
                           : SRange2<ULL>(position, position, position, position);
        if (m_folds)
        {
            SRange2<ULL> ends[2];
            m_folds->get_fold_mapping().get_mapped_range(
                false, SRange1<ULL>(wrapped.start[1], wrapped.end[1]), ends, fold_context);
            answer =
                SRange2<ULL>(wrapped.start[0], ends[0].start[1], wrapped.end[0], ends[1].end[1]);
        }
        else
            answer = wrapped;
    }

    if (info)
    {
        info->last_position[slot] = position;
        info->last_answer[slot] = answer;
    }
    return answer;
}

void FoldedNWrappedPositionMapping::require_fold_stage_only() const
{
    if (!m_folds || m_wrap_mapping)
    {
        ZubError::clear_thread_description();
        throw ZubError(1003);
    }
}

PositionalMapping<ULL>::ListPtr
FoldedNWrappedPositionMapping::get_associations(bool direction, const SRange1<ULL>& range,
                                                SRange2<ULL>& covered, const Context& context) const
{
    require_fold_stage_only();
    LastMappingInfo* info = checked_context(context);
    static const Context no_context;
    return m_folds->get_fold_mapping().get_associations(direction, range, covered,
                                                        info ? info->fold_context : no_context);
}

SRange2<ULL> FoldedNWrappedPositionMapping::get_applicability_range() const
{
    require_fold_stage_only();
    return m_folds->get_fold_mapping().get_applicability_range();
}

} // namespace Zub::Text
