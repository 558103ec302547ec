// What the rendering sources' producers call as the walk moves: the visual position of an
// association limit, and the zone and change stacks that follow the open associations.
#include "Zub/zublib/dynamic/RenderingSources.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/sequence/ChangeListSearches.h"
#include "Zub/zublib/sequence/NullChangeList.h"

namespace Zub::Differentiation::DynamicText
{

namespace
{

// Places association limits on the visual axis and keeps two stacks in step with the walk, one
// entry per open association: a start limit pushes, an end limit pops, so pushes and pops must
// nest. The zone stack's entries share one set of views, which always has to be rebuilt for the
// entry on top, whereas an entry of the change stack carries its own list and index. Failures
// leave as ZubError exceptions, some with a message and some with the code alone.
[[noreturn]] void throw_bare(int code)
{
    ZubError::clear_thread_description();
    throw ZubError(code);
}

} // namespace

void fnCheckRenderingStep(const DiffController& controller, unsigned long long recorded)
{
#ifndef NDEBUG
    if (controller.get_step_count() != recorded)
        throw ZubError(1003, "rendering source read after the controller's next step");
#else
    (void)controller;
    (void)recorded;
#endif
}

unsigned long long SAssociationLimitRecord::position() const
{
    // An end cursor has a segment but no item to read, so it is treated like a missing coordinate.
    // All ones compares above every other position, which puts such a record last.
    if (!cursor.segment() || cursor.index() >= cursor.segment()->nb_elem())
        return ~0ull;
    return SPositionedTextItem::absolute_position(*cursor);
}

Zub::Text::SVisualPosition SSidedObjectsWalk::get_limit_visual_position(
    const Association& association, bool start)
{
    const uint32_t n = mapper.roles_count();
    ULL* positions = mapper.scratch();
    for (uint32_t i = 0; i < n; ++i)
    {
        // Slot i belongs to the mapper's role i, not to file i, because the same role order is
        // handed to map_positions below.
        const DiffController::SAnnotatedTextAssociationSide* side =
            association.side(int(mapper.file_of(i)));
        positions[i] = !side ? 0
                       : start ? SPositionedTextItem::absolute_position(side->start)
                               : SPositionedTextItem::absolute_position(side->end);
    }
    return mapper.map_positions(positions, n, mapper.roles(), n);
}

// ---- Zones of interest --------------------------------------------------------------------

void ZonesOfInterestRenderingSource::set_up_zone_views(const SZoiPosition& entry)
{
    DiffController* diff = merge_controller ? merge_controller->get_diff_controller() : nullptr;
    if (!diff)
        throw_bare(1007);
    if (!entry.association || !entry.merge)
        throw ZubError(1003, "in set_up_zone_views, an entry without association");
    const uint32_t count = sides.nb_elem();
    if (count > walk.mapper.roles_count())
        throw ZubError(1003, "in set_up_zone_views, more sides than roles");
    // The array only grows. Slots left from an earlier association are overwritten one by one in
    // the loop below.
    if (views.nb_elem() < count && !views.allocate(count))
        throw ZubError(1024, "in set_up_zone_views");
    FixedStorage<uint32_t> files;
    if (!files.allocate(count))
        throw ZubError(1024, "in set_up_zone_views");
    for (uint32_t i = 0; i < count; ++i)
        files[i] = walk.mapper.file_of(i);
    // The files were listed in role order, so limits.start[i] and limits.end[i] belong to view i.
    const Zub::SRangeDyn<ULL> limits = diff->get_files_limits(*entry.association, files.data(), count);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (sides[i] >= entry.merge->zones.nb_files())
        {
            // The slot may still hold the previous association's view, so it is replaced by an
            // empty one rather than skipped, and the later roles keep their indices.
            views[i] = MergeController::CompletedSideView();
            continue;
        }
        views[i].set_up(*entry.merge, sides[i], agglomerated, emit_class[0],
                        Zub::SRange1<ULL>(limits.start[i], limits.end[i]));
    }
}

void ZonesOfInterestRenderingSource::push_zone(const SAssociationLimitRecord& record)
{
    if (!record.association)
        throw ZubError(1003, "in push_zone, a limit without association");
    const MergeRecord* merge =
        merge_controller ? merge_controller->find_merge_association(record.association) : nullptr;
    if (!merge)
        throw_bare(1003);
    const uint32_t k = zones.nb_elem();
    if (!zones.make_room(k + 1))
        throw ZubError(1024, "in push_zone");
    SZoiPosition& entry = zones[k];
    entry = SZoiPosition{record.association, merge, 0, false};
    try
    {
        // Must come before the index search, which reads the limits of view 0.
        set_up_zone_views(entry);
    }
    catch (...)
    {
        // Takes the new entry off again, so that a failed push leaves the stack at its former
        // depth and a later pop does not remove the wrong association.
        zones.remove(k);
        throw;
    }
    // Without sides there is no view 0 to search. The entry stays on the stack with index 0, so
    // the matching end still finds something to pop.
    if (sides.nb_elem() == 0)
        return;

    entry.zone_index =
        first_zone_index(MergeController::CompletedSideView::Limits(views[0]), range.start,
                         emit_class[0]);
    entry.open = false;
}

uint32_t ZonesOfInterestRenderingSource::first_zone_index(
    const IObjArrayConst<unsigned long long, unsigned long>& limits, unsigned long long start,
    bool gaps_shown)
{
    unsigned long low = 0;
    unsigned long high = limits.nb_elem();
    while (low < high)
    {
        // Halving the difference instead of the sum avoids overflow. The loop ends with low at the
        // first limit not below start, or at the count when there is none.
        const unsigned long middle = low + (high - low) / 2;
        if (limits[middle] < start)
            low = middle + 1;
        else
            high = middle;
    }
    // A start that falls exactly on a limit already names the element beginning there, so the step
    // back below is for a start strictly between limits or past the last one.
    const bool equal = low < limits.nb_elem() && limits[low] == start;
    uint32_t i = uint32_t(low);
    // One element before the one holding the start, so that an element that reaches into
    // the range is reported; a start before the first limit stays at 0.
    if (gaps_shown)
    {
        if (!equal && i > 0)
            --i;
    }
    else
    {
        // Two limits a zone, so halving turns a limit index into a zone index. With limits 10, 20,
        // 30, 40 and start 35, low is 3: hidden gaps give zone 1 and return 0, while shown gaps
        // give element 2 and return 1.
        i /= 2;
    }
    return i > 0 ? i - 1 : 0;
}
void ZonesOfInterestRenderingSource::pop_zone(const SAssociationLimitRecord&)
{
    const uint32_t n = zones.nb_elem();
    if (n == 0)
        throw ZubError(1003, "in pop_zone, no open association");
    zones.remove(n - 1);
    // The uncovered entry kept its own zone_index and open flag, so reporting resumes where it
    // stopped; only the shared views need rebuilding. The record is not consulted: the top entry
    // is taken to be the one that ends.
    if (n > 1)
        set_up_zone_views(zones[n - 2]);
}

const MergeController::CompletedSideView&
ZonesOfInterestRenderingSource::get_view(uint32_t role_index) const
{
    if (role_index >= views.nb_elem())
        throw ZubError(1003, "in ZonesOfInterestRenderingSource::get_view, no such role");
    return views[role_index];
}

// ---- Changes of a files pair --------------------------------------------------------------

void DiffCoupleRenderingSource::push_diff_position(const SAssociationLimitRecord& record)
{
    Association* a = record.association;
    if (!a)
        throw ZubError(1003, "in push_diff_position, a limit without association");
    DiffController* c = walk.controller;
    if (!c)
        throw_bare(1007);
    const DiffController::SFilesPair* pair = c->get_files_pair(files_pair);
    if (!pair)
        throw ZubError(1003, "in push_diff_position, no such files pair");

    const uint32_t k = positions.nb_elem();
    if (!positions.make_room(k + 1))
        throw ZubError(1024, "in push_diff_position");
    SDiffPosition& entry = positions[k];
    entry = SDiffPosition();
    entry.association = a;
    // The shared empty list is the default, so an association with no list to read for this pair
    // still has a valid one, with no changes.
    entry.changes = &Seq::NullChangeList::instance();

    const size_t p = size_t(files_pair);
    if (dependent)
    {
        const int d = pair->dependent_index;
        // Each test guards the next: a negative index or one past the end is never used, and the
        // excerpt is checked before its changes are read.
        if (d >= 0 && size_t(d) < a->dependent_excerpts.size() && a->dependent_excerpts[size_t(d)] &&
            a->dependent_excerpts[size_t(d)]->changes)
            entry.changes = c->get_dependent_changes(*a, d, files_pair).pointer();
    }
    else
    {
        // Built-in excerpts are indexed by the files pair itself, unlike dependent ones, which go
        // through the pair's dependent_index.
        const bool excerpt = p < a->built_in_excerpts.size() && a->built_in_excerpts[p];
        const bool whole = !a->has_applicable_side(pair->first_file) &&
                           a->has_applicable_side(pair->second_file);
        // The association shown as one change over both sides' ranges needs no excerpt.
        if (excerpt || whole)
            entry.changes = &c->get_couple_change_list(
                *a, files_pair, SCouple(unsigned(pair->first_file), unsigned(pair->second_file)),
                entry.single);
    }

    const Zub::SRange2<ULL> origin = c->get_pair_range(*a, files_pair);
    // Done last because it searches the list chosen above, on own_side and from that side's range
    // start.
    entry.change_index = uint32_t(
        Seq::find_change_at(*entry.changes, range.start, unsigned(own_side), origin));
    entry.open = false;
}

void DiffCoupleRenderingSource::pop_diff_position(const SAssociationLimitRecord&)
{
    const uint32_t n = positions.nb_elem();
    if (n == 0)
        throw ZubError(1003, "in pop_diff_position, no open association");
    // Nothing is rebuilt here: the entry below still holds its own list pointer, index and open
    // flag.
    positions.remove(n - 1);
}

} // namespace Zub::Differentiation::DynamicText
