// Diff excerpts and range statuses: per association and files pair, the
// change list of the two sides (re-based on their current starts at every
// read) cut by breakpoints into statuses that say what must be compared; their
// set-up, reset, invalidation and the scheduler's look-up of a comparison
// scope.
#include "Zub/zublib/dynamic/DiffController.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubSort.h"
#include "Zub/zublib/sequence/ChangeListSearches.h"
#include "Zub/zublib/sequence/NullChangeList.h"

#include <cassert>

namespace Zub::Differentiation::DynamicText
{

using Seq::SChange;
using Seq::TChangeList;
using Status = DiffController::SDiffRangeStatus;

namespace
{
[[noreturn]] void throw_no_memory()
{
    throw ZubError(1024);
}

// The changes needing details among [start, end) of the list (end clamped to
// its count); (0, 0) when none.
SRange1<unsigned long> needing_details(const DiffController::ChangeListPtr& changes,
                                       unsigned long start, unsigned long end)
{
    // A null list counts as an empty one. With 5 changes, [3, 9) is cut to [3, 5), while [7, 9)
    // becomes a range whose start passes its end and gives (0, 0).
    const unsigned long n = changes ? changes->nb_elem() : 0;
    if (end > n)
        end = n;
    if (!changes || start >= end)
        return SRange1<unsigned long>(0, 0);
    return Seq::find_changes_needing_details(*changes, SRange1<unsigned long>(start, end));
}

// Smallest range holding both. Only a may be empty: an empty b would count by its bounds, so that
// [2, 4) with (0, 0) would give [0, 4). update_status_for_edit makes sure that b is not empty
// before each call.
SRange1<unsigned long> covering(const SRange1<unsigned long>& a, const SRange1<unsigned long>& b)
{
    if (a.is_empty())
        return b;
    return SRange1<unsigned long>(a.start < b.start ? a.start : b.start,
                                  a.end > b.end ? a.end : b.end);
}

// A breakpoint is held by its first-side coordinate, and the second side is reached through the
// opposite coordinate. fnOppositeCoordinate is given a pointer to non-const, hence the cast;
// nothing is written here.
unsigned long long position_on_side(const DiffController::SegmentedCoord* breakpoint, int side)
{
    const auto* c = side == 1 ? fnOppositeCoordinate(const_cast<DiffController::SegmentedCoord*>(
                                    breakpoint))
                              : breakpoint;
    return SPositionedTextItem::absolute_position(*c);
}

// Gives an excerpt one status per range between its breakpoints, copies of
// the first.
void fill_statuses(DiffController::SDiffRangeStatuses& statuses, uint32_t nb_breakpoints)
{
    // n breakpoints cut an excerpt into n + 1 ranges: with 2 breakpoints and one status, copies go
    // in at 1 and 2. The first status must exist and hold its final flags before the call, since
    // the others get whatever it holds.
    while (statuses.nb_elem() < nb_breakpoints + 1)
        if (!statuses.insert(statuses.nb_elem(), statuses[0]))
            throw_no_memory();
}
} // namespace

// Copy on write: a list with other holders is cloned before it is modified, so that they keep the
// old content, and a null pointer gets a new empty list. set_single_change and
// get_changes_at_origin both come through here before they write.
TChangeList& DiffController::own_changes(ChangeListPtr& changes)
{
    if (!changes)
        changes = new TChangeList();
    else if (changes->get_ref_count(0) != 1)
        changes = new TChangeList(*changes);
    return *changes;
}

// ---- One excerpt -----------------------------------------------------------------------

void DiffController::reset_statuses(SDiffRangeStatuses& statuses, ChangeListPtr& changes)
{
    // Leaves one status, to be compared, which fits an excerpt without breakpoints; where
    // breakpoints are kept, fill_statuses has to follow. The pointer to the list is dropped rather
    // than the list cleared, so another holder of the list is not affected.
    statuses.empty();
    statuses.insert(0, Status{Status::must_compare_bit, 0, 0});
    changes.empty();
}

// Cuts status i in two: the copy goes in at i + 1 and the later statuses move up by one. Both
// halves must be compared again, since the change bounds they now share describe the undivided
// range. The returned reference points into the array, so use it before the array changes again.
DiffController::SDiffRangeStatus& DiffController::split_status(SDiffRangeStatuses& statuses,
                                                               uint32_t i)
{
    assert(i < statuses.nb_elem());
    const Status copy = statuses[i];
    if (!statuses.insert(i + 1, copy))
        throw_no_memory();
    statuses[i].flags |= Status::must_compare_bit;
    statuses[i + 1].flags |= Status::must_compare_bit;
    return statuses[i + 1];
}

// Undoes the cut between ranges i and i + 1: status i stays and stands for both, and the other is
// dropped with its flags. needs_details_bit is cleared because the change bounds of i cover only
// its own half. Breakpoint i has to be removed as well, to keep one status more than there are
// breakpoints.
void DiffController::merge_statuses(SDiffRangeStatuses& statuses, uint32_t i)
{
    assert(i + 1 < statuses.nb_elem());
    Status& s = statuses[i];
    s.flags = (s.flags & ~Status::needs_details_bit) | Status::must_compare_bit;
    statuses.remove(i + 1);
}

void DiffController::mark_all_statuses(SDiffRangeStatuses& statuses)
{
    // Clearing needs_details_bit voids the change bounds: they stay in place, but
    // update_status_for_edit no longer shifts them. The other flags, busy_bit among them, are
    // kept.
    for (uint32_t i = 0, n = statuses.nb_elem(); i < n; ++i)
        statuses[i].flags = (statuses[i].flags & ~Status::needs_details_bit) | Status::must_compare_bit;
}

// Brings the statuses in line with an edit of the change list in which the removed changes at
// index first gave way to the inserted ones. The list must already hold the new changes, since
// they are searched here. Statuses before k keep their bounds, those after k are shifted, and
// status k is worked out again from what remains of its old range and from the new changes.
void DiffController::update_status_for_edit(SDiffRangeStatuses& statuses, ChangeListPtr& changes,
                                            uint32_t k, uint32_t first, uint32_t removed,
                                            uint32_t inserted, bool must_compare)
{
    assert(k < statuses.nb_elem());
    // The wrap-around makes a shrinking edit work: 3 removed and 1 inserted give 2^32 - 2, and a
    // bound of 10 plus that is 8.
    const uint32_t delta = inserted - removed; // modulo 2^32, as the indices
    if (inserted != removed)
    {
        for (uint32_t j = k + 1, n = statuses.nb_elem(); j < n; ++j)
        {
            Status& s = statuses[j];
            // The bounds mean something only when needs_details_bit is set without
            // must_compare_bit; other statuses are not shifted.
            if ((s.flags & (Status::needs_details_bit | Status::must_compare_bit)) ==
                Status::needs_details_bit)
            {
                s.first_change += delta;
                s.end_change += delta;
            }
        }
    }
    // Done ahead of the must_compare exit, so that the pointer is not null after either path.
    if (!changes)
        changes = new TChangeList();
    Status& s = statuses[k];
    // A status whose range must be compared again keeps nothing of its changes.
    if (must_compare)
    {
        s.flags = (s.flags & ~Status::needs_details_bit) | Status::must_compare_bit;
        return;
    }
    const SRange1<unsigned long> inserted_range(first, (unsigned long)first + inserted);
    SRange1<unsigned long> r;
    if ((s.flags & (Status::needs_details_bit | Status::must_compare_bit)) ==
        Status::needs_details_bit)
    {
        const unsigned long end_removed = (unsigned long)first + removed;
        unsigned long e = s.end_change, b = s.first_change;
        // Carries the old end over the edit. With first 4, removed 3 and inserted 1, an end of 10
        // moves to 8, an end of 6 falls among the removed changes and goes to 5, just after the
        // inserted one, and an end of 4 stays.
        e = e >= end_removed ? e + inserted - removed : first < e ? first + inserted : e;
        // The start is carried likewise, but from among the removed changes it goes to the front
        // of the inserted ones: with the same edit 2 stays, 5 becomes 4 and 8 becomes 6. A range
        // whose changes were all removed, with none inserted, ends up empty.
        b = b < first ? b : b < end_removed ? first : b + inserted - removed;
        r = SRange1<unsigned long>(b, e);
        // Ranges that merely touch do not meet. Inserting 2 changes at 4 moves the range [4, 6) to
        // [6, 8), right after the inserted [4, 6), and the two are then searched apart.
        const bool meets = b < e && !inserted_range.is_empty() && b < inserted_range.end &&
                           inserted_range.start < e;
        if (meets)
            r = needing_details(changes, covering(r, inserted_range).start,
                                covering(r, inserted_range).end);
        else
        {
            // Each range is searched on its own, so changes lying between the two cannot make the
            // status need details by themselves. The joined result still spans them: if the
            // searches give [1, 3) and [6, 8), the status gets [1, 8).
            r = needing_details(changes, r.start, r.end);
            const SRange1<unsigned long> in_inserted =
                needing_details(changes, inserted_range.start, inserted_range.end);
            if (!in_inserted.is_empty())
                r = covering(r, in_inserted);
        }
    }
    else
        r = needing_details(changes, inserted_range.start, inserted_range.end);
    s.first_change = uint32_t(r.start);
    s.end_change = uint32_t(r.end);
    // Both bits go, so a status that was waiting for a comparison is settled by this edit.
    // needs_details_bit comes back only for a non-empty range; otherwise the bounds are left at 0
    // and 0.
    s.flags &= ~(Status::needs_details_bit | Status::must_compare_bit);
    if (!r.is_empty())
        s.flags |= Status::needs_details_bit;
}

void DiffController::resynchronize_excerpt(SDiffRangeStatuses& statuses, ChangeListPtr& changes,
                                           const Breakpoints& breakpoints,
                                           const SPoint2<unsigned long long>& origin,
                                           const SRange2<unsigned long long>& edited, uint32_t first,
                                           uint32_t removed, uint32_t inserted, bool must_compare)
{
    // With no entry removed or inserted, the call returns before must_compare is looked at.
    if (removed == 0 && inserted == 0)
        return;
    const uint32_t k = status_index_at(statuses, breakpoints, origin, edited.start);
    update_status_for_edit(statuses, changes, k, first, removed, inserted, must_compare);
}

uint32_t DiffController::status_index_at(const SDiffRangeStatuses& statuses,
                                         const Breakpoints& breakpoints,
                                         const SPoint2<unsigned long long>& origin,
                                         const SPoint2<unsigned long long>& start)
{
    uint32_t k = 0;
    // A start at the origin belongs to status 0 without a search, so a breakpoint lying at the
    // origin does not push it into a later range.
    if (!(start == origin))
    {
        const uint32_t n = breakpoints.nb_elem();
        unsigned long at[2] = {0, 0};
        for (int side = 0; side < 2; ++side)
            binary_search(at[side], start[side], breakpoints,
                          SPositionedTextItem::BreakpointsCoordComparator(side), n);
        // Where the two sides disagree, the smaller index serves (it is the
        // right one when its breakpoint lies at the start on the other side,
        // and the safe one otherwise).
        k = uint32_t(at[0] < at[1] ? at[0] : at[1]);
        // A breakpoint exactly at the start on both sides closes the range before it, and the edit
        // belongs to the range after: landing on breakpoint 1 gives status 2. A match on one side
        // only is not enough.
        if (k < n && position_on_side(breakpoints[k], 0) == start[0] &&
            position_on_side(breakpoints[k], 1) == start[1])
            ++k;
        // Keeps the index inside the array should there be fewer statuses than breakpoints + 1.
        // The array must not be empty, or the subtraction would wrap.
        if (k >= statuses.nb_elem())
            k = statuses.nb_elem() - 1;
    }
    return k;
}

void DiffController::set_single_change(SDiffRangeStatuses& statuses, ChangeListPtr& changes,
                                       const SChange& change)
{
    reset_statuses(statuses, changes);
    // A change empty on both sides is no change: the excerpt is left with its one status and no
    // list.
    if (change.range(0).is_empty() && change.range(1).is_empty())
        return;
    TChangeList& list = own_changes(changes);
    list.clear();
    if (list.append(change) < 0)
        throw_no_memory();
}

DiffController::ChangeListPtr&
DiffController::get_changes_at_origin(ChangeListPtr& changes,
                                      const SPoint2<unsigned long long>& origin)
{
    if (!changes)
        changes = new TChangeList();
    // The origin is compared first, so a list already in the right place is neither copied nor
    // written, and a shared one is cloned only when it has to move. Even a plain read can
    // therefore put another list behind the pointer.
    if (!(changes->get_origin() == origin))
        own_changes(changes).set_origin(origin, false);
    return changes;
}

uint32_t DiffController::find_breakpoint(const Breakpoints& breakpoints, int side,
                                         const SegmentedCoord* c)
{
    // The search gives a place in the order of that side, which may be the count of breakpoints or
    // the index of a breakpoint other than c. A caller that wants c itself has to compare the
    // pointers, as note_inapplicable_link does.
    unsigned long index = 0;
    binary_search(index, c, breakpoints, SPositionedTextItem::BreakpointsCoordComparator(side),
                  breakpoints.nb_elem());
    return uint32_t(index);
}

// ---- Pairs and associations ------------------------------------------------------------

std::vector<int> DiffController::pairs_of_file(int file) const
{
    std::vector<int> pairs;
    for (uint32_t p = 0; p < files_pairs.nb_elem(); ++p)
    {
        const SFilesPair& pair = files_pairs[p];
        // For -1, a pair counts when at least one of its files is set. The plain comparison would
        // do the reverse there and pick the entries whose files are -1.
        if (file == -1 ? pair.first_file != -1 || pair.second_file != -1
                       : pair.first_file == file || pair.second_file == file)
            pairs.push_back(int(p));
    }
    return pairs;
}

SRange2<unsigned long long> DiffController::get_pair_range(const SAnnotatedTextAssociation& a,
                                                           int first_file, int second_file)
{
    SRange2<unsigned long long> r;
    const SAnnotatedTextAssociationSide* sides[2] = {a.side(first_file), a.side(second_file)};
    for (int s = 0; s < 2; ++s)
    {
        if (!sides[s])
            continue;
        r.start[s] = SPositionedTextItem::absolute_position(sides[s]->start);
        r.end[s] = SPositionedTextItem::absolute_position(sides[s]->end);
    }
    return r;
}

SRange2<unsigned long long> DiffController::get_pair_range(const SAnnotatedTextAssociation& a,
                                                           int files_pair) const
{
    const SFilesPair& pair = files_pairs[uint32_t(files_pair)];
    return get_pair_range(a, pair.first_file, pair.second_file);
}

// A null pointer is replaced with an empty list here, so get_couple_change_list, compute_patch and
// map_position test for null before they call.
DiffController::ChangeListPtr& DiffController::get_pair_changes(SAnnotatedTextAssociation& a,
                                                                int files_pair)
{
    return get_changes_at_origin(a.built_in_excerpts[size_t(files_pair)]->changes,
                                 get_pair_range(a, files_pair).start);
}

DiffController::ChangeListPtr& DiffController::get_dependent_changes(SAnnotatedTextAssociation& a,
                                                                     int dependent_index,
                                                                     int files_pair)
{
    return get_changes_at_origin(a.dependent_excerpts[size_t(dependent_index)]->changes,
                                 get_pair_range(a, files_pair).start);
}

const Seq::IChangeListConst& DiffController::get_couple_change_list(SAnnotatedTextAssociation& a,
                                                                    int files_pair,
                                                                    const SCouple& couple,
                                                                    Seq::SingleChangeList& holder)
{
    const bool first = a.has_applicable_side(couple.first);
    const bool second = a.has_applicable_side(couple.second);
    // The pair's own list serves when the first side applies, and also when neither does. Only
    // when the second side applies alone is one change over the whole range made up, in the
    // caller's holder, which must outlive the returned reference.
    if (first || !second)
    {
        if (!a.built_in_excerpts[size_t(files_pair)]->changes)
            return Seq::NullChangeList::instance();
        return *get_pair_changes(a, files_pair);
    }
    SChange whole(get_pair_range(a, files_pair));
    whole.set_ignored((a.flags & 2u) != 0);
    holder.set_change(whole);
    return holder;
}

void DiffController::set_up_excerpts(SAnnotatedTextAssociation& a, int files_pair,
                                     int dependent_index)
{
    const bool ignored = (a.flags & 2u) != 0;
    SChange whole(get_pair_range(a, files_pair));
    whole.set_ignored(ignored);
    // Until a comparison replaces it, the excerpt holds one change over the whole range of the
    // pair; an ignored one asks for no details.
    whole.set_needs_details(!ignored);
    whole.set_diff_algo(a.encapsulation_code);

    SBuiltInDiffExcerpt& excerpt = *a.built_in_excerpts[size_t(files_pair)];
    set_single_change(excerpt.statuses, excerpt.changes, whole);
    const bool dependent = files_pairs[uint32_t(files_pair)].dependent_index >= 0;
    // Cleared before fill_statuses, which copies status 0 to the other ranges. With either of the
    // two low flags set, get_comparison_scope_at offers nothing; for a pair with a dependent
    // excerpt, the status of that excerpt carries the bit instead.
    if ((a.flags & 3u) != 0 || dependent)
        excerpt.statuses[0].flags &= ~Status::must_compare_bit;
    fill_statuses(excerpt.statuses, excerpt.breakpoints.nb_elem());
    if (dependent_index >= 0)
    {
        SDependentDiffExcerpt& d = *a.dependent_excerpts[size_t(dependent_index)];
        whole.set_needs_details(false);
        set_single_change(d.statuses, d.changes, whole);
        // The dependent excerpt is cut by the breakpoints of the built-in one, so that an index k
        // names the same range in both.
        fill_statuses(d.statuses, excerpt.breakpoints.nb_elem());
    }
}

void DiffController::set_up_pair_excerpts(SAnnotatedTextAssociation& a, int files_pair,
                                          int dependent_index,
                                          CombStorage<SNewDifferencesEvent>& events)
{
    const ChangeListPtr& changes = a.built_in_excerpts[size_t(files_pair)]->changes;
    // Read before the set-up replaces the list. changes refers to the excerpt's own pointer, so
    // the count taken below for inserted is that of the new list: 5 old changes over a non-empty
    // range give removed 5 and inserted 1.
    const uint32_t before = changes ? changes->nb_elem() : 0;
    set_up_excerpts(a, files_pair, dependent_index);
    SNewDifferencesEvent* e = events.new_top();
    if (!e)
        throw_no_memory();
    e->association = &a;
    e->files_pair = uint32_t(files_pair) & 0xFFFF;
    e->first = 0;
    e->removed = before;
    e->inserted = changes ? changes->nb_elem() : 0;
    e->range = get_pair_range(a, files_pair);
    e->edited = true;
}

void DiffController::set_up_pair_in_associations(bool set_up, int files_pair, int dependent_index)
{
    const SFilesPair& pair = files_pairs[uint32_t(files_pair)];
    for (auto i = associations.Begin(); i != associations.End(); ++i)
    {
        SAnnotatedTextAssociation& a = *i;
        // Setting up touches only associations with a side in the pair and records no events.
        // Taking down goes through every association, whichever sides it has, and also removes the
        // breakpoints, so that the single status left by reset_statuses matches them.
        if (set_up)
        {
            if (a.has_applicable_side_in_pair(pair.first_file, pair.second_file))
                set_up_excerpts(a, files_pair, dependent_index);
            continue;
        }
        SBuiltInDiffExcerpt& excerpt = *a.built_in_excerpts[size_t(files_pair)];
        reset_statuses(excerpt.statuses, excerpt.changes);
        excerpt.breakpoints.remove(0, excerpt.breakpoints.nb_elem());
        if (dependent_index >= 0)
        {
            SDependentDiffExcerpt& d = *a.dependent_excerpts[size_t(dependent_index)];
            d.word &= ~3u;
            reset_statuses(d.statuses, d.changes);
        }
    }
}

void DiffController::update_association(SAnnotatedTextAssociation& a, bool force,
                                        const STextAssociation& model,
                                        IDemandsActivator& activator,
                                        const std::vector<int>& pairs,
                                        CombStorage<SNewDifferencesEvent>& events)
{
    // Both differences are taken before the fields are overwritten below; afterwards nothing would
    // tell the old state from the new.
    const bool code_changed = a.get_code_word() != model.get_code_word();
    const bool ignored_changed = ((a.flags ^ model.flags) & 2u) != 0;
    if (!force && !code_changed && ((a.flags ^ model.flags) & 3u) == 0)
        return;
    a.encapsulation_code = model.encapsulation_code;
    a.secondary_code = model.secondary_code;
    a.flags = (a.flags & ~7u) | (model.flags & 7u);
    a.Ref(model);
    // A change of the lowest flag alone is stored without rebuilding the excerpts. force gets past
    // the first test but not past this one.
    if (!code_changed && !ignored_changed)
        return;
    for (int p : pairs)
    {
        const SFilesPair& pair = files_pairs[uint32_t(p)];
        if (!a.has_applicable_side_in_pair(pair.first_file, pair.second_file))
            continue;
        set_up_pair_excerpts(a, p, pair.dependent_index, events);
        // Demands are woken only where a comparison can follow, since get_comparison_scope_at
        // turns down an association with this flag. The events gathered in the loop are left for
        // the caller to dispatch, as set_association does.
        if ((a.flags & 2u) == 0)
            activator.da_reactivate_demands(p, get_pair_range(a, p));
    }
}

void DiffController::rebase_excerpts_of_file(int file)
{
    for (int p : pairs_of_file(file))
    {
        const SFilesPair& pair = files_pairs[uint32_t(p)];
        // get_pair_changes is called for its effect on the origin of the list; the pointer it
        // returns is not needed.
        for (auto i = associations.Begin(); i != associations.End(); ++i)
            if (i->has_applicable_side_in_pair(pair.first_file, pair.second_file))
                get_pair_changes(*i, p);
    }
}

void DiffController::invalidate_pair_results(SAnnotatedTextAssociation& a, int files_pair)
{
    const SFilesPair& pair = files_pairs[uint32_t(files_pair)];
    // A pair with a dependent excerpt is left out, in keeping with set_up_excerpts, which leaves
    // must_compare_bit off in the built-in statuses of such a pair.
    if (!a.has_applicable_side_in_pair(pair.first_file, pair.second_file) ||
        pair.dependent_index != -1)
        return;
    // The statuses are marked before the demands are reactivated, so that a demand looked at again
    // finds work to do. The change list itself is kept.
    mark_all_statuses(a.built_in_excerpts[size_t(files_pair)]->statuses);
    da_reactivate_demands(files_pair, get_pair_range(a, files_pair));
}

void DiffController::invalidate_association_results(SAnnotatedTextAssociation& a)
{
    for (int p : pairs_of_file(-1))
        invalidate_pair_results(a, p);
}

uint32_t DiffController::note_inapplicable_link(SAnnotatedTextAssociation& a,
                                                SAnnotatedSynchronizationLink& link,
                                                int dependent_index)
{
    const int p = link.files_pair();
    SBuiltInDiffExcerpt* excerpt =
        size_t(p) < a.built_in_excerpts.size() ? a.built_in_excerpts[size_t(p)].get() : nullptr;
    const uint32_t k = excerpt ? find_breakpoint(excerpt->breakpoints, 0, &link.first_side) : 0;
    // The entry is checked to be this very link before anything is modified, so a failed check
    // throws with both excerpts intact.
    if (!excerpt || k >= excerpt->breakpoints.nb_elem() ||
        excerpt->breakpoints[k] != &link.first_side)
        throw ZubError(1003,
                       "in note_inapplicable_link, link was not applicable before or badly registered");
    // Breakpoint k separates statuses k and k + 1, so its removal goes with merging those two. The
    // dependent excerpt is merged at the same index, or its statuses would be off by one from
    // there on.
    excerpt->breakpoints.remove(k, 1);
    merge_statuses(excerpt->statuses, k);
    if (dependent_index >= 0)
        merge_statuses(a.dependent_excerpts[size_t(dependent_index)]->statuses, k);
    return k;
}

bool DiffController::get_comparison_scope_at(int file, int files_pair,
                                             SAnnotatedTextAssociation& a, const SegmentedCoord* c,
                                             SComparisonScope& scope) const
{
    if ((a.flags & 3u) != 0)
        return false;
    const SFilesPair& pair = files_pairs[uint32_t(files_pair)];
    const SBuiltInDiffExcerpt& excerpt = *a.built_in_excerpts[size_t(files_pair)];
    // Status k covers the range that ends at breakpoint k, so the place of c among the breakpoints
    // is also the index of the range to look at. With c beyond them all, k is their count and
    // names the last range.
    const uint32_t k = find_breakpoint(excerpt.breakpoints, file == pair.first_file ? 0 : 1, c);
    const auto offered = [](const Status& s) {
        return (s.flags & Status::busy_bit) == 0 &&
               (s.flags & (Status::needs_details_bit | Status::must_compare_bit)) != 0 &&
               (s.flags & Status::state_mask) != 1;
    };
    const Status* status = nullptr;
    uint32_t dependent = 0;
    if (pair.dependent_index >= 0)
    {
        const SDiffRangeStatuses& ds = a.dependent_excerpts[size_t(pair.dependent_index)]->statuses;
        if (k < ds.nb_elem() && offered(ds[k]))
        {
            // While the dependent status still has to be compared, nothing is offered for this
            // range, not even the built-in status. A dependent status that is busy or has no work
            // lets the search go on to the built-in one.
            if (ds[k].flags & Status::must_compare_bit)
                return false;
            status = &ds[k];
            dependent = SComparisonScope::dependent_bit;
        }
    }
    if (!status)
    {
        if (k >= excerpt.statuses.nb_elem() || !offered(excerpt.statuses[k]))
            return false;
        status = &excerpt.statuses[k];
    }
    // The scope is written only from here on, so a false return leaves it as it was. Flags and
    // change bounds are copies and do not follow later edits.
    scope.association = &a;
    // Null for the first range, which has no breakpoint before it.
    scope.start = k > 0 ? excerpt.breakpoints[k - 1]->coordinate().owner() : nullptr;
    scope.pair = (uint32_t(files_pair) & 0xFFFF) | dependent;
    scope.status_index = int32_t(k);
    scope.status_flags = status->flags;
    scope.first_change = status->first_change;
    scope.end_change = status->end_change;
    return true;
}

int DiffController::get_dependent_index(int files_pair)
{
    const uint32_t n = dependent_pairs.nb_elem();
    uint32_t i = 0;
    // Stops at the pair's own entry, at one holding -1, or at the end. With 4, -1, 7 in the array,
    // pair 9 takes index 1; with 4, 7 it is pushed at index 2. After a push the associations have
    // no excerpt for the new index until resize_excerpts has run.
    while (i < n && dependent_pairs[i] != files_pair && dependent_pairs[i] != -1)
        ++i;
    if (i == n && dependent_pairs.push(files_pair) < 0)
        throw_no_memory();
    dependent_pairs[i] = files_pair;
    files_pairs[uint32_t(files_pair)].dependent_index = int(i);
    return int(i);
}

void DiffController::resize_excerpts()
{
    const size_t nb_pairs = files_pairs.nb_elem(), nb_dependent = dependent_pairs.nb_elem();
    for (auto i = associations.Begin(); i != associations.End(); ++i)
    {
        auto& built_in = i->built_in_excerpts;
        const size_t had = built_in.size();
        // The excerpts are held through pointers, so those already there keep their address when
        // the vector grows. resize alone would leave the new entries null, hence the loop.
        built_in.resize(nb_pairs);
        for (size_t p = had; p < nb_pairs; ++p)
            built_in[p] = std::make_unique<SBuiltInDiffExcerpt>();
        auto& dependent = i->dependent_excerpts;
        if (dependent.size() == nb_dependent)
            continue;
        const size_t had_dependent = dependent.size();
        dependent.resize(nb_dependent);
        for (size_t d = had_dependent; d < nb_dependent; ++d)
            dependent[d] = std::make_unique<SDependentDiffExcerpt>();
    }
}

DiffController::SAnnotatedTextAssociation*
DiffController::create_association(unsigned long long identifier)
{
    // Tested before the list is touched, so a refused identifier leaves no half-built node behind.
    if (find_identified_item(identifier))
        throw ZubError(1003, "create_association: identifier already in use");
    auto* node = associations.NewEmptyTail();
    SAnnotatedTextAssociation& a = node->value;
    a.node = node;
    a.identifier = identifier;
    a.sides.resize(files.nb_elem());
    // One excerpt per pair and per dependent entry, because pair numbers and dependent indices are
    // used elsewhere to index these arrays directly.
    for (uint32_t p = 0; p < files_pairs.nb_elem(); ++p)
        a.built_in_excerpts.push_back(std::make_unique<SBuiltInDiffExcerpt>());
    for (uint32_t d = 0; d < dependent_pairs.nb_elem(); ++d)
        a.dependent_excerpts.push_back(std::make_unique<SDependentDiffExcerpt>());
    // The map keeps the address of a value living inside its list node, so the entry must not
    // outlive the node. Telling others about the new association is left to the caller.
    identified_items[identifier] = &a;
    return &a;
}

} // namespace Zub::Differentiation::DynamicText
