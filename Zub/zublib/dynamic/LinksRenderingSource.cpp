// The synchronization links of one files pair as point limits in the walked file.
#include "Zub/zublib/dynamic/RenderingSources.h"

#include "Zub/zublib/core/ZubError.h"

namespace Zub::Differentiation::DynamicText
{

void LinksRenderingSource::set_up(DiffController* walked, int pair, int walked_file,
                                  Seq::FileToRoleMapping& role_mapping,
                                  const Zub::SRange2<ULL>& couple_range,
                                  SidedPositionsMapper::VisualMapping* mapping)
{
    m_ended = true;
    if (!walked)
        throw ZubError(1003, "in LinksRenderingSource::set_up, no controller");
    const DiffController::SFilesPair* record = walked->get_files_pair(pair);
    if (!record)
        throw ZubError(1003, "in LinksRenderingSource::set_up, no such files pair");
    if (walked_file != record->first_file && walked_file != record->second_file)
        throw ZubError(1003, "in LinksRenderingSource::set_up, the file is not in the pair");

    mapper.set_up(unsigned(walked_file), role_mapping, mapping);
    controller = walked;
    file = walked_file;
    files_pair = pair;
    pair_files[0] = record->first_file;
    pair_files[1] = record->second_file;
    other_side = walked_file == record->first_file ? 1 : 0;

    // The walk's bounds are positions of the walked file: its own side of the range (side 0
    // when it is the pair's first file).
    range = couple_range;
    const int own = 1 - other_side;
    const ULL start = range.start[unsigned(own)];
    const ULL end = range.end[unsigned(own)];
    inner_range = Zub::SRange1<ULL>(start + 1, end - 1);

    roles[0] = role_mapping.ftrm_get_file_role(unsigned(walked_file));
    roles[1] = role_mapping.ftrm_get_file_role(unsigned(pair_files[other_side]));

    const DiffController::Segmentation& segmentation = walked->file_segmentation(unsigned(file));
    cursor_end = segmentation.end();
    SPositionedTextItem::SCoord key;
    key.offset = start;
    bool equal = false;
    cursor = segmentation.find_equal_or_next(key, equal);
    if (!cursor.segment())
        cursor = segmentation.begin();
    // The search may land on any of several coordinates at the start: take the first one.
    while (cursor != segmentation.begin())
    {
        const Cursor before = cursor + (-1);
        if (SPositionedTextItem::absolute_position(*before) < start)
            break;
        cursor = before;
    }
    m_step = walked->get_step_count();
    m_ended = false;
}

bool LinksRenderingSource::get_next_event(RenderingLimit& out)
{
    if (m_ended)
        return false;
    fnCheckRenderingStep(*controller, m_step);
    const unsigned own = unsigned(1 - other_side);
    const ULL end = range.end[own];
    while (cursor != cursor_end)
    {
        const SPositionedTextItem::SegmentedCoord& coordinate = *cursor;
        const ULL position = SPositionedTextItem::absolute_position(coordinate);
        if (position > end)
            break;
        ++cursor;
        const SPositionedTextItem::SCoord& value = coordinate.coordinate();
        const SPositionedTextItem* owner = value.owner();
        if (!owner || !owner->IsKindOf(wxCLASSINFO(SSynchronizationLink)))
            continue;
        // The walked file's coordinate of a link of this pair: its first side on the pair's
        // first file, its second side on the second.
        if (value.is_second_side() != (own == 1))
            continue;
        if (owner->IsKindOf(wxCLASSINFO(DiffController::SAnnotatedSynchronizationLink)) &&
            static_cast<const DiffController::SAnnotatedSynchronizationLink*>(owner)->files_pair() !=
                files_pair)
            continue;
        const SSynchronizationLink* link = static_cast<const SSynchronizationLink*>(owner);
        const SPositionedTextItem::SegmentedCoord& facing =
            other_side == 0 ? link->first_side : link->second_side;

        out = RenderingLimit();
        out.object = uint64_t(reinterpret_cast<uintptr_t>(link));
        out.kind = int32_t(fnLinkKind(link->is_applicable()));
        out.is_start = true;
        out.is_end = true;
        out.position = position;
        // A facing file the layout does not show places the link by its own side alone.
        out.at = roles[1] < 0 ? mapper.get_visual_coordinate(position, uint32_t(roles[0]))
                              : mapper.get_visual_coordinate_of_pair(
                                    position, SPositionedTextItem::absolute_position(facing),
                                    uint32_t(roles[0]), uint32_t(roles[1]));
        return true;
    }
    m_ended = true;
    return false;
}

} // namespace Zub::Differentiation::DynamicText
