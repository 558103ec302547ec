// What an edit of one file does to the diff controller's excerpts: change
// lists re-based and spliced, the touched changes merged into one that needs
// details, breakpoints re-cut, range statuses marked for comparison, objects
// receivers told, and new-differences events built for the caller's batch.
#include "Zub/zublib/dynamic/DiffController.h"

#include "Zub/zublib/core/ZubError.h"

namespace Zub::Differentiation::DynamicText
{

using Seq::IChangeList;
using Seq::SChange;
using Seq::TChangeList;

namespace
{
using ull = unsigned long long;
using Replacement = IChangeList::SReplacement;

// Carries one text replacement through the differences kept for an association. splice_association
// maps the ends of the association's side in the edited file and hands the resulting range to
// splice_pair_excerpt for the files pairs that apply. That method adjusts and re-cuts the change
// lists, then queues an event through append_event. merge_side_changes is a separate entry that
// merges touched changes without shifting the rest. The mapping helpers decide on which side of
// the edit a coordinate falls, by the anchor's order when the splice has one and by position
// otherwise.
ull position(const DiffController::SegmentedCoord& c)
{
    return SPositionedTextItem::absolute_position(c);
}

// Segment order, then rank within the segment.
int coordinate_order(const DiffController::SegmentedCoord& a,
                     const DiffController::SegmentedCoord& b)
{
    return SPositionedTextItem::BreakpointsCoordComparator()(&a, &b);
}

// Start and removed length become unsigned here, so both must be non-negative: a negative value
// would wrap to a huge position.
IChangeList::STextSplice text_splice(const Zub::PositionArray::SReplacement<long long>& r)
{
    return IChangeList::STextSplice{ull(r.start), ull(r.old_length), r.new_length};
}


const DiffController::SegmentedCoord& on_side(DiffController::SegmentedCoord* breakpoint, int side)
{
    return side == 0 ? *breakpoint : *fnOppositeCoordinate(breakpoint);
}
} // namespace

void DiffController::append_event(CombStorage<SNewDifferencesEvent>& events,
                                  SAnnotatedTextAssociation& a, int files_pair,
                                  const IChangeList::SReplacement& edit, const SRange2<ull>& range,
                                  int file,
                                  const Zub::PositionArray::SReplacement<long long>* replacement)
{
    SNewDifferencesEvent* event = events.new_top();
    if (!event)
        throw ZubError(1024);
    *event = SNewDifferencesEvent();
    event->association = &a;
    // Only the low 16 bits of the pair index are kept, so an index of -1 would be stored as 65535.
    event->files_pair = uint32_t(files_pair) & 0xFFFF;
    event->first = edit.first;
    event->removed = edit.removed;
    event->inserted = edit.inserted;
    event->range = range;
    event->edited_file = file;
    // Without a replacement the event keeps the default replacement fields and edited flag from
    // the reset above.
    if (!replacement)
        return;
    event->replacement_start = replacement->start;
    event->replacement_removed = replacement->old_length;
    event->replacement_inserted = replacement->new_length;
    // Depends on the pointer alone, not on the lengths: a replacement made of zeros still marks
    // the event as edited.
    event->edited = true;
}

bool DiffController::is_after_replacement(const SSplice& r, const SegmentedCoord& c)
{
    // The anchor settles ties that positions cannot: several coordinates may share one position,
    // and those ordered at or after the anchor follow the new text.
    if (r.anchor)
        return coordinate_order(c, *r.anchor) >= 0;
    // The end of the removed text counts as after. For a pure insertion at 10 the end is 10 too,
    // so a coordinate at 10 moves behind the inserted text.
    return (long long)position(c) >= r.replacement.start + r.replacement.old_length;
}

bool DiffController::is_before_replacement(const SSplice& r, const SegmentedCoord& c)
{
    const long long v = (long long)position(c);
    if (v < r.replacement.start)
        return true;
    // At the exact start only an anchor ordered later than the coordinate puts it before the edit;
    // without an anchor it is not before.
    if (v == r.replacement.start)
        return r.anchor && coordinate_order(*r.anchor, c) > 0;
    return false;
}

long long DiffController::map_through_replacement(const SSplice& r, const SegmentedCoord& c,
                                                  bool* inside)
{
    const long long v = (long long)position(c);
    const long long start = r.replacement.start;
    const long long end = start + r.replacement.old_length;
    const bool after = is_after_replacement(r, c);
    if (inside)
        *inside = !(v > end || (r.anchor && !after));
    // An applied splice has its positions already in the new text, so adding the length difference
    // again would move them twice.
    if (r.applied)
        return v;
    // Removed text collapses onto the start first, then the new length is added for coordinates
    // after the edit. With start 10, 4 removed, 6 inserted and no anchor: 5 stays 5, 12 becomes
    // 10, 14 becomes 10 + 6 = 16, and 20 becomes 16 + 6 = 22.
    const long long w = v < start ? v : v < end ? start : v - r.replacement.old_length;
    return after ? w + r.replacement.new_length : w;
}

void DiffController::splice_association(int file, const SSplice& r, SAnnotatedTextAssociation& a,
                                        CombStorage<SNewDifferencesEvent>& events)
{
    SAnnotatedTextAssociationSide* side = a.side(file);
    if (!side)
        return;
    bool starts_inside = false;
    const long long new_start = map_through_replacement(r, side->start, &starts_inside);
    if (starts_inside || is_before_replacement(r, side->end))
        return;
    const long long new_end = map_through_replacement(r, side->end);
    // The location tells where the edit lies relative to the association: before it when even its
    // start follows the edit, inside when only its end does, after it otherwise.
    const Seq::ESpliceLocation location = is_after_replacement(r, side->start)
                                              ? Seq::splice_before
                                          : is_after_replacement(r, side->end)
                                              ? Seq::splice_inside
                                              : Seq::splice_after;
    const SRange1<ull> new_range{ull(new_start), ull(new_end)};
    for (int p : pairs_of_file(file))
    {
        const SFilesPair& pair = files_pairs[uint32_t(p)];
        // The excerpt table may be shorter than the list of pairs or hold empty entries, so both
        // are tested before splice_pair_excerpt dereferences the entry.
        if (size_t(p) < a.built_in_excerpts.size() && a.built_in_excerpts[size_t(p)] &&
            a.has_applicable_side_in_pair(pair.first_file, pair.second_file))
            splice_pair_excerpt(file, r, location, a, p, new_range, events);
    }
    // Receivers hear only of splices not yet applied, and only after the pairs' excerpts have been
    // updated.
    if (r.applied)
        return;
    for (auto i = objects_receivers.Begin(); i != objects_receivers.End(); ++i)
        (*i)->de_spliced_text(file, &a, r.replacement, location, new_range);
}

void DiffController::splice_pair_excerpt(int file, const SSplice& r, Seq::ESpliceLocation,
                                         SAnnotatedTextAssociation& a, int files_pair,
                                         const SRange1<ull>& new_range,
                                         CombStorage<SNewDifferencesEvent>& events)
{
    const SFilesPair& pair = files_pairs[uint32_t(files_pair)];
    const int side = file == pair.first_file ? 0 : 1;
    SBuiltInDiffExcerpt& built_in = *a.built_in_excerpts[size_t(files_pair)];
    const Breakpoints& breakpoints = built_in.breakpoints;

    // The breakpoints inside the edit: from the first at or after its start,
    // while neither ordered before the replacement nor beyond its removed text.
    uint32_t lo = 0, hi = breakpoints.nb_elem();
    // Binary search for the first breakpoint at or past the start; it relies on the breakpoints
    // being in ascending position on the edited side.
    while (lo < hi)
    {
        const uint32_t mid = lo + (hi - lo) / 2;
        if ((long long)position(on_side(breakpoints[mid], side)) < r.replacement.start)
            lo = mid + 1;
        else
            hi = mid;
    }
    const uint32_t first_breakpoint = lo;
    uint32_t end_breakpoint = first_breakpoint;
    const long long removed_end = r.replacement.start + r.replacement.old_length;
    // The removed end is inclusive. With start 10, 4 removed and no anchor, breakpoints at 8, 10,
    // 12, 14 and 15 give first 1 and end 4, so those at 10, 12 and 14 are re-cut.
    while (end_breakpoint < breakpoints.nb_elem())
    {
        const SegmentedCoord& c = on_side(breakpoints[end_breakpoint], side);
        if (is_before_replacement(r, c) || (long long)position(c) > removed_end)
            break;
        ++end_breakpoint;
    }

    const SRange2<ull> old_range = get_pair_range(a, files_pair);
    // Only the edited side takes the mapped bounds; the facing file's text has not changed.
    SRange2<ull> range = old_range;
    range.start[side] = new_range.start;
    range.end[side] = new_range.end;

    // Runs once for the built-in excerpt and again for a dependent one, each with its own list and
    // statuses but the same breakpoints and ranges.
    auto splice_excerpt = [&](SDiffRangeStatuses& statuses, ChangeListPtr& changes,
                              bool must_compare) {
        TChangeList& list = own_changes(changes);
        SPoint2<ull> origin = list.get_origin();
        // A side of the origin equal to ~0 is unset and takes the old range's start, so that both
        // sides are defined before the list is re-based.
        for (int s = 0; s < 2; ++s)
            if (origin[s] == ~0ull)
                origin[s] = old_range.start[s];
        origin[side] = new_range.start;
        list.set_origin(origin, true);

        Replacement edit;
        // For an applied splice the merge and shift are skipped, and the edit collects only what
        // the cuts below change.
        if (!r.applied)
        {
            const IChangeList::STextSplice splice = text_splice(r.replacement);
            unsigned long first_point = 0, second_point = 0;
            SChange merged;
            list.merge_for_text_splice(unsigned(side), splice,
                                       SRange1<unsigned long>(0, list.nb_elem()), 0,
                                       SChange(old_range), edit, first_point, second_point,
                                       merged);
            // Must follow the merge, which produces the two points that this call takes.
            list.shift_for_text_splice(unsigned(side), splice, first_point, second_point);
        }
        bool cut = false;
        SPoint2<ull> last_cut;
        for (uint32_t k = first_breakpoint; k < end_breakpoint; ++k)
        {
            SPoint2<ull> x;
            x[side] = ull(map_through_replacement(r, on_side(breakpoints[k], side)));
            // The facing side keeps its stored position, since the replacement moves text in one
            // file only.
            x[1 - side] = position(on_side(breakpoints[k], 1 - side));
            // Breakpoints inside removed text can map to the same point. A repeat is neither cut
            // again nor given new flags.
            if (cut && x == last_cut)
                continue;
            unsigned long index = 0;
            Replacement cut_edit;
            list.cut_at(x, range, index, SRange1<unsigned long>(0, list.nb_elem()), cut_edit);
            // Each cut works on the list left by the previous steps, so its edit is folded into
            // the running one to describe the whole change as a single replacement.
            edit = compose_edits(edit, cut_edit);
            cut = true;
            last_cut = x;
            uint32_t& flags = statuses[k].flags;
            flags &= ~SDiffRangeStatus::needs_details_bit;
            flags = must_compare ? flags | SDiffRangeStatus::must_compare_bit
                                 : flags & ~SDiffRangeStatus::must_compare_bit;
        }
        // The breakpoint after the last one inside the edit gets its status from the combined
        // edit, so this comes after all cuts.
        update_status_for_edit(statuses, changes, end_breakpoint, edit.first, edit.removed,
                               edit.inserted, must_compare);
        return edit;
    };

    // Comparison is requested on the built-in excerpt only when the pair has no dependent one;
    // otherwise the request goes to the dependent excerpt below.
    const Replacement edit =
        splice_excerpt(built_in.statuses, built_in.changes, pair.dependent_index == -1);
    if (pair.dependent_index != -1)
    {
        SDependentDiffExcerpt& dependent = *a.dependent_excerpts[size_t(pair.dependent_index)];
        // The dependent list's edit is dropped: the event reports indexes of the built-in list.
        splice_excerpt(dependent.statuses, dependent.changes, true);
    }
    if (edit.removed == 0 && edit.inserted == 0)
        return;
    append_event(events, a, files_pair, edit, range, file, &r.replacement);
}

// Unlike splice_pair_excerpt, this leaves pairs with a dependent excerpt alone, does not shift
// later changes, and queues an event even when the merge altered nothing.
void DiffController::merge_side_changes(SAnnotatedTextAssociation& a, int file,
                                        const Zub::PositionArray::SReplacement<long long>& replacement,
                                        CombStorage<SNewDifferencesEvent>& events, bool flag)
{
    for (int p : pairs_of_file(file))
    {
        const SFilesPair& pair = files_pairs[uint32_t(p)];
        if (pair.dependent_index != -1 || size_t(p) >= a.built_in_excerpts.size() ||
            !a.built_in_excerpts[size_t(p)] ||
            !a.has_applicable_side_in_pair(pair.first_file, pair.second_file))
            continue;
        const unsigned side = file == pair.first_file ? 0 : 1;
        SBuiltInDiffExcerpt& excerpt = *a.built_in_excerpts[size_t(p)];
        const SRange2<ull> range = get_pair_range(a, p);
        get_changes_at_origin(excerpt.changes, range.start);
        TChangeList& list = own_changes(excerpt.changes);

        const IChangeList::STextSplice splice = text_splice(replacement);
        Replacement edit;
        unsigned long first_point = 0, second_point = 0;
        SChange merged;
        list.merge_for_text_splice(side, splice, SRange1<unsigned long>(0, list.nb_elem()), 0,
                                   SChange(range), edit, first_point, second_point, merged);
        // When the merge added a change without replacing one, the flag makes that change ignored
        // exactly when it is empty on the edited side, and not ignored when it holds text there.
        if (flag && edit.removed == 0 && edit.inserted != 0)
        {
            SChange inserted = list[edit.first];
            inserted.set_ignored(inserted.range(side).is_empty());
            list.set_at(edit.first, inserted);
        }
        resynchronize_excerpt(excerpt.statuses, excerpt.changes, excerpt.breakpoints,
                              range.start, range, edit.first, edit.removed, edit.inserted, true);

        // A zero replacement is passed instead of null, so the event is marked edited while
        // reporting no replaced text.
        const Zub::PositionArray::SReplacement<long long> side_replacement{};
        append_event(events, a, p, edit, range, file, &side_replacement);
    }
}

} // namespace Zub::Differentiation::DynamicText
