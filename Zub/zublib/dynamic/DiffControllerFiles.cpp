// What the diff controller keeps per file and per files pair, how a result
// computed on an older text is judged and carried onto the current one, the
// breakpoint look-ups and the position predicates.
#include "Zub/zublib/dynamic/DiffController.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/sequence/AssociationListConstOverObjArray.h"
#include "Zub/zublib/sequence/NullChangeList.h"

#include <algorithm>

namespace Zub::Differentiation::DynamicText
{

using Seq::IChangeList;
using Seq::SChange;
using Seq::TChangeList;

namespace
{
using ull = unsigned long long;

ull position(const DiffController::SegmentedCoord& c)
{
    return SPositionedTextItem::absolute_position(c);
}

// The lists own what they point to. Emptying right after the deletes leaves no dangling pointer
// behind, and a null entry is harmless to delete.
template <class T>
void delete_all(CZUBList<T*>& list)
{
    for (auto i = list.Begin(); i != list.End(); ++i)
        delete *i;
    list.Empty();
}
} // namespace

// ---- Files -----------------------------------------------------------------------------

DiffController::SFileInformation::SFileInformation()
    : end_sentinel(SCoord(nullptr, 0, end_sentinel_offset))
{
}

// The sentinel is registered by address in set_up_file, so it must leave the segmentation before
// either member is destroyed. The test covers an entry that was built but not set up.
DiffController::SFileInformation::~SFileInformation()
{
    if (end_sentinel.is_registered())
        segmentation.unregister_position(&end_sentinel);
}

// The traits carry the file's index and go in before the sentinel, the first position registered
// here.
void DiffController::set_up_file(SFileInformation& info, int file)
{
    info.segmentation.set_traits(SPositionedTextItem::CoordTraits(file));
    info.segmentation.register_position(&info.end_sentinel);
}

// The segmentation is handed the coordinate's address, not a copy, so the coordinate must stay
// where it is while it is registered. The hint may be null.
void DiffController::register_coordinate(int file, SegmentedCoord& c,
                                         const Segmentation::iterator* hint)
{
    files[uint32_t(file)].segmentation.register_position(&c, hint);
}

ZubSmartPtr<ZubTextEnumerator> DiffController::get_file_text(int file) const
{
    return files[uint32_t(file)].text;
}

void DiffController::set_file_tracking(int file, bool tracking)
{
    SFileInformation& info = files[uint32_t(file)];
    if (info.tracking != tracking)
        info.tracking = tracking;
}

// The excerpt is built on the first request and then shared by later ones until release_idle_file
// drops it. The result is null while the file has no text and no excerpt was built earlier.
ZubSmartPtr<ZubTextEnumeratorExcerpt> DiffController::get_text_excerpt(int file)
{
    SFileInformation& info = files[uint32_t(file)];
    if (!info.text_excerpt && info.text)
        info.text_excerpt = new ZubTextEnumeratorExcerpt(info.text, 0, ~uint64_t(0), true);
    return info.text_excerpt;
}

// Marks one status range as being compared, or clears the mark, and counts the comparison on both
// files of the pair. The counters move on every call, whatever the flag was before, so each call
// with true needs exactly one with false. Clearing the last mark of a file discards its recorded
// edits, so a result has to go through check_result_against_edits before that happens.
void DiffController::set_busy(const SComparisonScope& scope, bool busy)
{
    // The low 16 bits of scope.pair are the pair's index. The dependent bit lies outside that
    // index and selects which excerpt list holds the statuses.
    const int p = int(scope.pair & 0xFFFF);
    SFilesPair& pair = files_pairs[uint32_t(p)];
    SAnnotatedTextAssociation& a = *scope.association;
    SDiffRangeStatuses& statuses =
        (scope.pair & SComparisonScope::dependent_bit) != 0
            ? a.dependent_excerpts[size_t(pair.dependent_index)]->statuses
            : a.built_in_excerpts[size_t(p)]->statuses;
    uint32_t& flags = statuses[uint32_t(scope.status_index)].flags;
    flags = busy ? flags | SDiffRangeStatus::busy_bit : flags & ~SDiffRangeStatus::busy_bit;
    for (int file : {pair.first_file, pair.second_file})
    {
        SFileInformation& info = files[uint32_t(file)];
        info.busy_comparisons += busy ? 1 : -1;
        release_idle_file(info);
    }
}

// The excerpt and the edits serve comparisons in progress, so they are kept while the count is not
// zero. Once dropped, the next comparison starts from an empty record that matches the text it
// reads.
void DiffController::release_idle_file(SFileInformation& info)
{
    if (info.busy_comparisons != 0)
        return;
    info.text_excerpt.set(nullptr);
    info.combined_action = SAction();
    info.recorded_actions.empty();
}

// Keeps each edit made while the file is being compared in two forms: one combined action,
// measured from the text as it stood when recording began, and the separate actions in order. With
// no comparison running there is no older text to catch up with, so nothing is recorded.
void DiffController::record_action(SFileInformation& info, const SAction& n)
{
    if (info.busy_comparisons == 0)
        return;
    SAction& c = info.combined_action;
    if (c.removed == 0 && c.inserted == 0)
        c = n;
    else
    {
        // C's end in the current text, and N's removed end there.
        const long long c_end = c.start + c.inserted;
        const long long n_end = n.start + n.removed;
        // Text lying between the two edits is swallowed by the combined one. Example: C at 10
        // removed 5 and inserted 3, so c_end is 13; N at 12 removes 4 and inserts 1, so n_end is
        // 16. The result starts at 10, removes 5 + 0 + 3 = 8 and inserts 1 + 2 + 0 = 3.
        const long long start = std::min(c.start, n.start);
        c = SAction{start, c.removed + (c.start - start) + std::max(0ll, n_end - c_end),
                    n.inserted + (n.start - start) + std::max(0ll, c_end - n_end)};
    }
    SAction* slot = info.recorded_actions.new_top();
    if (!slot)
        throw ZubError(1024);
    *slot = n;
}

// The result's positions refer to the text its comparison read. For each side, the combined action
// serves to judge it and the separate actions to carry its changes and range to the current text.
// Both result.range and, on success, result.changes are rewritten in place.
void DiffController::check_result_against_edits(SAnnotatedTextAssociation& a, int files_pair,
                                                Seq::ResultSpace::SAssociationChanges& result,
                                                bool& valid)
{
    const SFilesPair& pair = files_pairs[uint32_t(files_pair)];
    // The edits are replayed on a copy, so result.changes keeps its old content unless the whole
    // replay succeeds.
    ZubSmartPtr<TChangeList> scratch(new TChangeList());
    scratch->assign_changes(result.changes);
    valid = true;
    const int pair_files[2] = {pair.first_file, pair.second_file};
    for (unsigned side = 0; side < 2 && valid; ++side)
    {
        const SFileInformation& info = files[uint32_t(pair_files[side])];
        const SAction& k = info.combined_action;
        // An empty combined action means no edits on this side, or edits that cancelled out, such
        // as 3 characters inserted and then deleted again. The positions then need no replay.
        if (k.removed == 0 && k.inserted == 0)
            continue;
        const ull l_start = result.range.start[side], l_end = result.range.end[side];
        const ull k_start = ull(k.start), k_end = ull(k.start + k.removed);
        const ull lo = std::max(l_start, k_start), hi = std::min(l_end, k_end);
        const ull overlap = hi > lo ? hi - lo : 0;
        valid = overlap >= (l_end - l_start) / 2;
        if (!valid)
            break;
        // The order matters: each action is expressed in the text left by the ones before it, and
        // result.range is brought up to date after each so that the next is compared with the
        // right bounds.
        for (uint32_t i = 0; i < info.recorded_actions.nb_elem(); ++i)
        {
            const SAction& action = info.recorded_actions[i];
            if (action.removed == 0 && action.inserted == 0)
                continue;
            const IChangeList::STextSplice splice{ull(action.start), ull(action.removed),
                                                  action.inserted};
            const ull removed_end = ull(action.start + action.removed);
            // An action wholly outside the range (the range as it stands after the
            // earlier actions) touches none of its changes: one after it changes
            // nothing, one before it moves everything.
            if (splice.position > result.range.end[side])
                continue;
            if (removed_end < result.range.start[side])
            {
                scratch->shift_for_text_splice(side, splice, 0, 0);
                // The difference is unsigned and wraps when the text shrinks; the additions wrap
                // back. With 2 inserted and 5 removed, a start of 100 becomes 97.
                const ull delta = ull(action.inserted) - splice.removed;
                result.range.start[side] += delta;
                result.range.end[side] += delta;
                continue;
            }
            // Direction 1 means that the removed text runs past the end of the range. The merge
            // and the new range end both use it, so they must agree on it.
            const int direction = result.range.end[side] < removed_end ? 1 : 0;
            IChangeList::SReplacement edit;
            unsigned long first_point = 0, second_point = 0;
            SChange merged;
            // The merge must precede the shift: it fills first_point and second_point, which the
            // shift then takes, and the merged change by which the range is widened below.
            scratch->merge_for_text_splice(side, splice,
                                           SRange1<unsigned long>(0, scratch->nb_elem()),
                                           direction, SChange(result.range), edit, first_point,
                                           second_point, merged);
            scratch->shift_for_text_splice(side, splice, first_point, second_point);
            // The range follows the edit and takes in the merged change.
            SRange2<ull> range = result.range;
            const ull p = splice.position, e = removed_end, ins = ull(action.inserted);
            // By the rule the merge applies to the merged change's ends.
            const ull start = range.start[side], end = range.end[side];
            // For a range starting at 100, removing 95 to 100 and inserting 2 moves the start to
            // 97, while removing 95 to 103 pulls it back to 95. An edit at or after the start
            // leaves it alone.
            if (p < start)
                range.start[side] = start >= e ? start + ins - splice.removed : p;
            // For a range ending at 200, removing 120 to 130 and inserting 4 gives 194. Removing
            // 190 to 210 ends the range at 190, before the inserted text, unless the merged change
            // reaches further.
            range.end[side] = end >= e        ? end + ins - splice.removed
                              : direction == 1 ? (end >= p ? p : end)
                              : end > p        ? p + ins
                                               : end;
            // Both sides are widened, not just the edited one, since the merged change may extend
            // beyond the range in the other file too. The range must go on enclosing its changes.
            for (unsigned s = 0; s < 2; ++s)
            {
                range.start[s] = std::min(range.start[s], merged.start[s]);
                range.end[s] = std::max(range.end[s], merged.end[s]);
            }
            result.range = range;
        }
    }
    if (!valid)
    {
        // The edits left this range's differences unknown: compare it again.
        SBuiltInDiffExcerpt& excerpt = *a.built_in_excerpts[size_t(files_pair)];
        const uint32_t nb = excerpt.breakpoints.nb_elem();
        // N breakpoints delimit N + 1 status ranges, the first from 0 and the last open-ended,
        // hence the inclusive loop bound. Positions are those of the pair's first file. Touching
        // is enough: with breakpoints at 50 and 120, a result range of 60 to 120 marks the second
        // and the third status.
        for (uint32_t i = 0; i <= nb; ++i)
        {
            const ull lo = i == 0 ? 0 : position(*excerpt.breakpoints[i - 1]);
            const ull hi = i == nb ? ~0ull : position(*excerpt.breakpoints[i]);
            if (lo <= result.range.end[0] && hi >= result.range.start[0])
                excerpt.statuses[i].flags |= SDiffRangeStatus::must_compare_bit;
        }
        da_reactivate_demands(files_pair, result.range);
        return;
    }
    // Shifts can still be pending in the list, so they are applied before its elements are read
    // out.
    scratch->flush_pending_shifts();
    CombStorage<SChange> changes;
    for (uint32_t i = 0; i < scratch->nb_elem(); ++i)
    {
        SChange* slot = changes.new_top();
        if (!slot)
            throw ZubError(1024);
        *slot = (*scratch)[i];
    }
    result.changes = std::move(changes);
}

// ---- Pairs -----------------------------------------------------------------------------

void DiffController::clear_files_pair(SFilesPair& pair)
{
    // Links and demands belong to the pair and are destroyed with its content; receivers are
    // merely forgotten. The value -1 in the file fields means that no file is attached.
    delete_all(pair.links);
    delete_all(pair.active_demands);
    delete_all(pair.inactive_demands);
    pair.marker_a = pair.marker_b = -1;
    pair.first_file = pair.second_file = -1;
    pair.receivers.Empty();
}

// Accepts k from -1 to the number of breakpoints: -1 gives the starts of the two sides and the
// number itself their ends. Status range i therefore lies between k = i - 1 and k = i. The
// pointers returned refer to the association's own coordinates and are not copies.
void DiffController::get_breakpoint_coordinates(const SAnnotatedTextAssociation& a,
                                                int files_pair, int k,
                                                const SegmentedCoord*& first,
                                                const SegmentedCoord*& second) const
{
    const SFilesPair& pair = files_pairs[uint32_t(files_pair)];
    const SAnnotatedTextAssociationSide* s0 = a.side(pair.first_file);
    const SAnnotatedTextAssociationSide* s1 = a.side(pair.second_file);
    if (!s0 || !s1)
        throw ZubError(1003, "in DiffController::get_breakpoint_coordinates, missing side");
    const Breakpoints& breakpoints = a.built_in_excerpts[size_t(files_pair)]->breakpoints;
    if (k == -1)
    {
        first = &s0->start;
        second = &s1->start;
    }
    else if (uint32_t(k) == breakpoints.nb_elem())
    {
        first = &s0->end;
        second = &s1->end;
    }
    else
    {
        // A breakpoint is stored as its coordinate in the pair's first file; the one in the second
        // file is reached from it.
        SegmentedCoord* b = breakpoints[uint32_t(k)];
        first = b;
        second = fnOppositeCoordinate(b);
    }
}

SPoint2<ull> DiffController::get_breakpoint_positions(const SAnnotatedTextAssociation& a,
                                                      int files_pair, int k) const
{
    const SegmentedCoord* first = nullptr;
    const SegmentedCoord* second = nullptr;
    get_breakpoint_coordinates(a, files_pair, k, first, second);
    return SPoint2<ull>(position(*first), position(*second));
}

// ---- Walks -----------------------------------------------------------------------------

void DiffController::init_association_walk(SAssociationWalk& walk, DiffController* controller,
                                           int file, int files_pair, const int pair_files[2],
                                           SAnnotatedTextAssociation* association,
                                           SAnnotatedTextAssociation* next, ull start)
{
    walk.controller = controller;
    walk.file = file;
    walk.files_pair = files_pair;
    walk.pair_files[0] = pair_files[0];
    walk.pair_files[1] = pair_files[1];
    walk.association = association;
    walk.next = next;
    walk.start = start;
    // A step with a next association stops where that one starts in the file; the last step stops
    // at the end of its own association. Having neither, or one without a side in this file, is an
    // error.
    const SAnnotatedTextAssociationSide* side =
        next ? next->side(file) : association ? association->side(file) : nullptr;
    if (!side)
        throw ZubError(1003, "in DiffController::init_association_walk, no side in the file");
    walk.end = position(next ? side->start : side->end);
}

// The file and the pair are not compared, so the answer is meaningful for two walks over the same
// file and pair.
bool DiffController::walks_are_at_same_step(const SAssociationWalk& a, const SAssociationWalk& b)
{
    return a.association == b.association && a.next == b.next && a.start == b.start &&
           a.end == b.end;
}

// Carries the walk's step from its own file to the other file of the pair, through the unchanged
// stretches between the pair's changes. An association without an applicable side in the pair
// yields a mapping with no change list attached.
DiffController::SMappedRange DiffController::map_range_through_pair(const SAssociationWalk& walk)
{
    SMappedRange mapped;
    SAnnotatedTextAssociation& a = *walk.association;
    const SFilesPair& pair = files_pairs[uint32_t(walk.files_pair)];
    if (!a.has_applicable_side_in_pair(pair.first_file, pair.second_file))
        return mapped;
    const unsigned source = walk.file == pair.first_file ? 0 : 1;
    const unsigned target = 1 - source;
    mapped.range.start[source] = walk.start;
    mapped.range.end[source] = walk.end;

    const SRange2<ull> pair_range = get_pair_range(a, walk.files_pair);
    const ChangeListPtr& changes = get_pair_changes(a, walk.files_pair);
    // The association list below is built on a plain pointer; this reference keeps the change list
    // alive alongside it.
    mapped.changes = changes;
    const Seq::IChangeListConst* list =
        changes ? static_cast<const Seq::IChangeListConst*>(changes.pointer())
                : &Seq::NullChangeList::instance();
    mapped.unchanged = std::make_shared<Seq::AssociationListOverChangeList>(
        list, pair_range.start, pair_range.end);
    SRange2<ull> covered;
    mapped.associations = mapped.unchanged->get_associations(
        source == 0, SRange1<ull>(walk.start, walk.end), covered,
        mapped.unchanged->get_new_mapping_context());
    const SRange2<ull> bounds = bounding_range(*mapped.associations);
    const bool none = mapped.associations->nb_elem() == 0;
    // Where the covered range begins exactly at the step's start, its counterpart is taken
    // directly. Otherwise the start comes from the associations found, or from the covered range
    // if there are none. The end follows the same rule.
    mapped.range.start[target] = covered.start[source] == walk.start ? covered.start[target]
                                 : none                              ? covered.start[target]
                                                                     : bounds.start[target];
    mapped.range.end[target] = covered.end[source] == walk.end ? covered.end[target]
                               : none                          ? covered.end[target]
                                                               : bounds.end[target];
    return mapped;
}

void DiffController::collect_mapped_ranges(SAssociationWalk& walk, const SAssociationWalk& end,
                                           IMappedRangeSelector& selector, uint32_t limit,
                                           SRange2<ull>& bounding, IWalkAdvance& advance,
                                           SMappedRanges& collection)
{
    // Empty on one side alone is not void: such a range still marks a place where the other file
    // has text.
    auto is_void = [](const SRange2<ull>& r) {
        return r.range(0).is_empty() && r.range(1).is_empty();
    };
    auto enlarge = [](SRange2<ull>& into, const SRange2<ull>& r) {
        for (int s = 0; s < 2; ++s)
        {
            into.start[s] = std::min(into.start[s], r.start[s]);
            into.end[s] = std::max(into.end[s], r.end[s]);
        }
    };
    uint32_t kept_unselected = 0;
    // The end step itself is not collected. The advance must eventually land exactly on it, with
    // the same associations and positions, or the loop does not finish.
    while (!walks_are_at_same_step(walk, end))
    {
        SMappedRange m = map_range_through_pair(walk);
        bool x = false, y = false;
        selector.select(walk.files_pair, m, x, y);
        // A range is kept when the selector sets both flags and dropped when it sets just one.
        // Ranges with neither flag are kept up to the limit: with a limit of 2, the third such
        // range is dropped.
        bool keep = x && y;
        if (!x && !y && kept_unselected < limit)
        {
            ++kept_unselected;
            keep = true;
        }
        if (keep)
        {
            if (collection.ranges.nb_elem() == 0)
                collection.bounding = m.range;
            else
                enlarge(collection.bounding, m.range);
            // A void bounding range is replaced, not enlarged: extending 0..0 by 300..400 would
            // give 0..400. Void ranges do not touch the caller's bounding range, though they count
            // in the collection's own.
            if (!is_void(m.range))
            {
                if (is_void(bounding))
                    bounding = m.range;
                else
                    enlarge(bounding, m.range);
            }
            SMappedRange* slot = collection.ranges.new_top();
            if (!slot)
                throw ZubError(1024);
            *slot = std::move(m);
        }
        advance.advance(walk);
    }
}

// ---- Predicates ------------------------------------------------------------------------

bool DiffController::same_codes_and_flags(const STextAssociation& a, const STextAssociation& b)
{
    return a.encapsulation_code == b.encapsulation_code && a.secondary_code == b.secondary_code &&
           (a.flags & 3u) == (b.flags & 3u);
}

bool DiffController::sides_have_same_positions(const STextAssociationSide& a,
                                               const STextAssociationSide& b)
{
    return position(a.start) == position(b.start) && position(a.end) == position(b.end);
}

bool DiffController::sides_are_equal(const STextAssociationSide& a, const STextAssociationSide& b)
{
    return sides_have_same_positions(a, b) && std::equal(a.values, a.values + 3, b.values) &&
           (a.flags & STextAssociationSide::inapplicable_bit) ==
               (b.flags & STextAssociationSide::inapplicable_bit);
}

// An empty side has one position, so touching it with either end is enough: a side at 10 accepts
// 5..10 and 10..15. A side 10..20 accepts exactly 10..20.
bool DiffController::range_is_at_side_limits(const SRange1<ull>& range,
                                             const STextAssociationSide& side)
{
    const ull s = position(side.start), e = position(side.end);
    if (e <= s)
        return range.start == s || range.end == s;
    return range.start == s && range.end == e;
}

// Strict means larger on at least one end: 10..25 contains a side 10..20. For an empty side at 10,
// 5..15 qualifies but 5..10 does not, as it counts as being at the limits.
bool DiffController::range_strictly_contains_side(const SRange1<ull>& range,
                                                  const STextAssociationSide& side)
{
    return !range_is_at_side_limits(range, side) && range.start <= position(side.start) &&
           range.end >= position(side.end);
}

bool DiffController::items_have_same_positions(const SSynchronizationLink& a,
                                               const SSynchronizationLink& b)
{
    return position(a.first_side) == position(b.first_side) &&
           position(a.second_side) == position(b.second_side);
}

// The position ~0 stands for a coordinate without a place in the text, and one such end is enough
// to fail.
bool DiffController::side_is_placed(const STextAssociationSide& side)
{
    return position(side.start) != ~0ull && position(side.end) != ~0ull;
}

bool DiffController::item_is_placed(const SSynchronizationLink& link)
{
    return position(link.first_side) != ~0ull && position(link.second_side) != ~0ull;
}

// ---- Edits of change lists -------------------------------------------------------------

IChangeList::SReplacement DiffController::compose_edits(const IChangeList::SReplacement& p,
                                                        const IChangeList::SReplacement& n)
{
    if (p.removed == 0 && p.inserted == 0)
        return n;
    // N's indices refer to the list as P left it, and b to m is the stretch of that list touched
    // by either edit. Removed is its length before P, inserted its length after N. Example: P at 4
    // removes 2 and inserts 3, N at 6 removes 3 and inserts 1. Then b = 4 and m = 9, so 5 - 3 + 2
    // = 4 are removed and 5 - 3 + 1 = 3 inserted.
    const uint32_t b = std::min(p.first, n.first);
    const uint32_t m = std::max(p.first + p.inserted, n.first + n.removed);
    return IChangeList::SReplacement{b, m - b - p.inserted + p.removed,
                                     m - b - n.removed + n.inserted};
}

} // namespace Zub::Differentiation::DynamicText
