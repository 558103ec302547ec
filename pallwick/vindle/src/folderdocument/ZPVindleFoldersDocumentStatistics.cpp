// The folder comparison's statistics: each item's contribution, the incremental totals of
// the folders (every record keeps what it last counted, so a change costs one update per
// ancestor), the pending-work queue that carries changes to the root, the listing and
// display filters that decide what is counted and shown, and the summary text.
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/dynamic/E3WayDifferenceType.h"
#include "Zub/zublib/text/ZubColour.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/config/SZPVindleDisplayOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentEvents.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocumentType.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
constexpr const char* domain = "nordtafel-pallwick-vindle";

// Files mark (a statistic is set to `value` once, while it holds nothing), folders count.
void touch(ZubDataSet& set, std::uint32_t id, bool counting, std::uint64_t value = 1)
{
    // A folder's set already carries the totals of its contents, so its own contribution is added
    // on top: a held 4 becomes 5. A file's first non-zero value stays, so touching the same
    // statistic again for another role leaves it at 1.
    std::uint64_t current = 0;
    const bool held = set.get_value(id, current);
    if (counting)
        set.set_value(id, current + value);
    else if (!held || current == 0)
        set.set_value(id, value);
}

bool roles_differ(const SFolderItemComparisonState& identities, bool three_way)
{
    const SSidesEqualityMatrix* block = identities.block_in_force();
    // With no block in force nothing has been compared, and the answer is that the roles differ.
    // Callers therefore treat an uncompared item as different, never as identical.
    if (!block)
        return true;
    bool cells[16];
    fnSidesEqualityCells(*block, identities.present, cells);
    return fnRolesDiffer(cells, three_way);
}

bool known_identical(const SSidesEqualityMatrix& block, int a, int b)
{
    // Equality counts only once it is known. A pair not determined yet gives false, so no filter
    // hides it as identical and the couple statistics file it under changed.
    return block.known[a][b] && block.equal[a][b];
}

std::uint64_t value_of(const ZubDataSet& set, std::uint32_t id)
{
    std::uint64_t value = 0;
    return set.get_value(id, value) ? value : 0;
}

// A working copy of a set, given the profile of all document types when it has none.
ZubDataSet working_copy(const ZubDataSet& set)
{
    ZubDataSet copy(set);
    if (!copy.get_profile())
        copy.set_profile(ZPVindleFoldersDocument::get_all_types_statistics_profile());
    return copy;
}

ZPFolderDiffTreeObject* object_of(const SFolderItemDiffStatus& item)
{
    // The result is null when the link holds no object, or holds one that is not a folder
    // comparison object, so callers test it before use.
    auto* watched = dynamic_cast<ZPObject*>(item.object_link.get_watchable());
    return watched ? fnAsFolderDiffTreeObject(watched) : nullptr;
}

std::string utf8(const ZubDescStr& text)
{
    // The converted string needs a name of its own, because the pointer from get_data() is read
    // while the std::string copies the bytes.
    const ZubDescStr converted = text.converted(ZubEnc::utf8, false);
    return std::string(reinterpret_cast<const char*>(converted.get_data()),
                       converted.get_byte_length());
}

// The conversions of a printf format, in order ("%ld %s" gives "lds").
std::string conversions(const std::string& format)
{
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i)
    {
        if (format[i] != '%')
            continue;
        std::size_t end = i + 1;
        // The scan runs from the percent sign to the conversion letter and keeps the flags, widths
        // and length modifiers between them. "%ld %s (%ld to be listed)" gives "ldsld", and "%%"
        // gives "%". A percent sign with no letter after it takes the rest of the text.
        while (end < format.size() && std::strchr("diouxXeEfgGcspn%", format[end]) == nullptr)
            ++end;
        out += format.substr(i + 1, end - i);
        i = end;
    }
    return out;
}

// A translation of a format whose conversions differ from the original's would read
// arguments that are not there: the original is used instead.
ZubDescStr translated_format(const char* original)
{
    const ZubDescStr translation = zub_translate(original, domain);
    // The comparison is by exact text and order. A translation that swaps two arguments, uses
    // numbered ones such as "%2$s", or only adds a width is refused as well.
    if (conversions(utf8(translation)) == conversions(original))
        return translation;
    return ZubDescStr(original, ZUB_STR_END, ZubEnc::utf8);
}

// printf of a format whose arguments are counts and UTF-8 words.
template <typename... Args>
std::string formatted(const ZubDescStr& format, Args... args)
{
    const std::string pattern = utf8(format);
    // The first call writes nothing and returns the length needed; the second fills a buffer one
    // byte longer for the terminating zero, which the final resize drops. An error (negative) or
    // an empty result (zero) gives an empty string. Pointer arguments must stay valid for both
    // calls; the callers' temporaries last until their whole expression ends.
    const int size = std::snprintf(nullptr, 0, pattern.c_str(), args...);
    if (size <= 0)
        return std::string();
    std::string out(std::size_t(size) + 1, '\0');
    std::snprintf(out.data(), out.size(), pattern.c_str(), args...);
    out.resize(std::size_t(size));
    return out;
}

std::string plural(const char* singular, const char* plural_form, std::uint64_t n)
{
    return utf8(zub_translate_plural(singular, plural_form, n, domain));
}
} // namespace

// ---- Contributions --------------------------------------------------------------------------

void ZPVindleFoldersDocument::accumulate_couple_statistics(bool folder,
                                                           const SFolderItemComparisonState& identities,
                                                           ZubDataSet& set, int couple)
{
    // Couple 0 is ancestor and left, 1 is ancestor and right, 2 is left and right. Each couple
    // owns a run of identifiers starting at its number times the stride, so the same statistic of
    // two couples never shares an identifier as long as the offsets stay below the stride.
    static constexpr int first_roles[3] = {E3WayAncestor, E3WayAncestor, E3WayLeft};
    static constexpr int second_roles[3] = {E3WayLeft, E3WayRight, E3WayRight};
    const int first = first_roles[couple];
    const int second = second_roles[couple];
    const std::uint32_t base = std::uint32_t(couple) * fstat_couple_stride;
    const bool in_first = identities.present[first];
    const bool in_second = identities.present[second];
    // Presence on one side only is read from the first role to the second. An item missing from
    // the ancestor but present on the left counts as inserted for couple 0; the opposite counts as
    // deleted.
    if (in_first != in_second)
    {
        touch(set, base + (in_second ? fstat_couple_inserted : fstat_couple_deleted), folder);
        return;
    }
    // A couple absent from both sides counts nothing. A non-zero kind on either side also stops
    // here, so such a couple is never marked changed or unchanged.
    if (!in_first || identities.kinds[first] || identities.kinds[second])
        return;
    const SSidesEqualityMatrix* block = identities.block_in_force();
    const bool equal = block && known_identical(*block, first, second);
    touch(set, base + (equal ? fstat_couple_unchanged : fstat_couple_changed), folder);
}

// Adds one item's own contribution to a set that may already hold its contents' totals. A file
// leaves as soon as its state is marked: compared, in error or unknown. A folder runs on to the
// end in each case, where it counts itself and, if need be, its unsettled listing. The result
// depends on the arguments and the set alone, so calling it again with the recorded counted values
// rebuilds an old contribution.
void ZPVindleFoldersDocument::accumulate_item_statistics(bool folder,
                                                         const SFolderItemComparisonState& identities,
                                                         const SItemResolutionEvaluation& evaluation,
                                                         std::int32_t error_code,
                                                         bool listing_settled, bool three_way,
                                                         ZubDataSet& set)
{
    if (!set.get_profile())
        set.set_profile(ZPVindleFoldersDocumentType::instance().get_statistics_profile());
    if (const SSidesEqualityMatrix* block = identities.block_in_force())
    {
        // Without an ancestor, only the last couple, left and right, has a meaning.
        for (int couple = three_way ? 0 : 2; couple < 3; ++couple)
            accumulate_couple_statistics(folder, identities, set, couple);
        if (evaluation.is_unresolved())
            touch(set, fstat_conflicting, folder);
        bool cells[16];
        fnSidesEqualityCells(*block, identities.present, cells);
        if (fnRolesDiffer(cells, three_way))
        {
            bool present[3] = {identities.present[E3WayLeft], identities.present[E3WayRight],
                               identities.present[E3WayAncestor]};
            std::uint64_t changed = 0;
            for (int role : {E3WayLeft, E3WayRight, E3WayAncestor})
            {
                switch (fnGet3WayDifferenceType(role, present, cells, three_way))
                {
                case E3WayDifferenceRemoved:
                    touch(set, fstat_deleted, folder);
                    break;
                case E3WayDifferenceAdded:
                    touch(set, fstat_inserted, folder);
                    break;
                case E3WayDifferenceChanged:
                    ++changed;
                    break;
                default:
                    break;
                }
            }
            // Changed roles are halved and rounded up: one or two changed roles count as one
            // change, three as two. With only additions or removals the value is 0, which adds
            // nothing to a folder's total.
            touch(set, fstat_changed, folder, (changed + 1) / 2);
        }
        else
            touch(set, fstat_unchanged, folder);
        if (!folder)
            return;
    }
    else if (error_code == 1112 || error_code == 1113)
    {
        // Reached only when no block is in force. A file with any other error code falls through
        // to unknown, while a folder with another code gets no state of its own and is just
        // counted as a folder.
        touch(set, fstat_in_error, folder);
        if (!folder)
            return;
    }
    else if (!folder)
    {
        touch(set, fstat_unknown, false);
        return;
    }
    if (!listing_settled)
        touch(set, fstat_folders_to_list, true);
    touch(set, fstat_folders, true);
}

// Adds to the target what the item contributed when it was last counted, using the counted fields
// and not the current state. The sum thus agrees with the totals of the ancestors even while newer
// changes wait in the queue.
void ZPVindleFoldersDocument::add_item_statistics(const SFolderItemDiffStatus& item,
                                                  const ZPVindleFoldersDocument& document,
                                                  bool with_contents, ZubDataSet& target)
{
    if (!item.displayed_when_counted)
        return;
    ZubDataSet working;
    // A folder asked for without its contents starts from an empty set and gives only its own
    // contribution. A file's content statistics are included in both cases.
    if (!item.counted_folder || with_contents)
        working = item.content_statistics;
    if (!working.get_profile())
        working.set_profile(get_all_types_statistics_profile());
    accumulate_item_statistics(item.counted_folder, item.counted_identities,
                               item.counted_prescribed_actions, item.counted_error,
                               item.counted_listing_settled, document.is_three_way(), working);
    target.add(working, true);
}

const ZubSmartPtr<ZubDataSetProfile>& ZPVindleFoldersDocument::get_all_types_statistics_profile()
{
    // Built once, on the first call, and shared from then on. A document type registered after
    // that call has no members in this profile.
    static const ZubSmartPtr<ZubDataSetProfile> profile = [] {
        // The folder type is handled whatever registered before it.
        ZPVindleFoldersDocumentType::instance();
        ZubSmartPtr<ZubDataSetProfile> merged(new ZubDataSetProfile());
        const auto& types = ZPVindleDocumentType::get_handled_document_types();
        for (auto it = types.Begin(); it != types.End(); ++it)
            merged->merge((*it)->get_statistics_profile()->get_members(), 0, ZubDescStr());
        return merged;
    }();
    return profile;
}

const ZubDataSet& ZPVindleFoldersDocument::item_content_statistics(const SFolderItemDiffStatus& item)
{
    // process_differences_summary moves the totals of a displayed item into content_statistics
    // and, when an item becomes hidden, can move them back to the pending set. The choice here
    // follows those moves; reading the other set could give totals that are outdated or already
    // moved away.
    return item.summary_out_of_date || !item.displayed ? item.pending_content_statistics
                                                      : item.content_statistics;
}

// ---- Incremental totals ---------------------------------------------------------------------

bool ZPVindleFoldersDocument::process_differences_summary(ItemPosition position)
{
    // Brings one record up to date and passes the difference to its parent only. The old
    // contribution is subtracted from the parent's totals and the new one added, so siblings are
    // not read again. If one of 3 changed files becomes identical, the parent goes from 3 changed
    // to 2 and gains one unchanged. The result tells the caller whether the parent's totals were
    // touched.
    SFolderItemDiffStatus& item = *position;
    ItemPosition parent = m_items.tree().FatherIterator(position);
    // The root has no parent to be hidden from, so it is forced to be both displayed and counted.
    // This comes before the early return so that it holds even when the summary is up to date.
    if (parent.IsEnd())
        item.displayed = item.displayed_when_counted = true;
    if (item.is_summary_up_to_date())
        return false;
    const bool three_way = is_three_way();
    const bool folder = item.is_folder();
    const SItemResolutionEvaluation evaluation = item.get_prescribed_action(*this, false);
    const bool settled = item.is_listing_settled(*this);
    bool parent_changed = false;
    // An item shown before and now is subtracted and added; one just hidden is only subtracted;
    // one just shown is only added. One hidden both times never entered the parent's totals and
    // must leave them alone.
    if (!parent.IsEnd() && (item.displayed || item.displayed_when_counted))
    {
        // The totals are built from what the record counted last, never from its state now.
        ZubDataSet fresh;
        if (item.displayed)
        {
            fresh = working_copy(item.pending_content_statistics);
            accumulate_item_statistics(folder, item.identities, evaluation, item.error_code,
                                       settled, three_way, fresh);
        }
        ZubDataSet old;
        if (item.displayed_when_counted)
        {
            // This must rebuild exactly what was added last time, hence the counted fields. Using
            // a current value here would leave a remainder in the parent's totals that no later
            // update removes.
            old = working_copy(item.content_statistics);
            accumulate_item_statistics(item.counted_folder, item.counted_identities,
                                       item.counted_prescribed_actions, item.counted_error,
                                       item.counted_listing_settled, three_way, old);
        }
        auto update = [&](ZubDataSet& totals) {
            if (item.displayed_when_counted)
                totals.subtract(old, true);
            if (item.displayed)
                totals.add(fresh, true);
        };
        // A profile on the parent's pending set means changed totals are already waiting there, so
        // this difference joins them. Starting again from content_statistics would lose what other
        // children have added since the parent was last counted.
        if (parent->pending_content_statistics.get_profile())
            update(parent->pending_content_statistics);
        else
        {
            ZubDataSet totals = working_copy(parent->content_statistics);
            update(totals);
            parent->update_differences_summary(*this, &totals);
        }
        parent_changed = true;
    }
    // Records what has just been counted, for the next call to subtract. It must follow the
    // computation of the old contribution, which reads these same fields. An item that turns
    // hidden hands its totals back to the pending set unless newer ones wait there, because
    // item_content_statistics reads that set for hidden items.
    if (item.displayed)
    {
        item.content_statistics = std::move(item.pending_content_statistics);
        item.counted_identities = item.identities;
        item.counted_prescribed_actions = evaluation;
        item.counted_error = item.error_code;
        item.counted_listing_settled = settled;
        item.counted_folder = folder;
    }
    else if (item.displayed_when_counted && !item.pending_content_statistics.get_profile())
        item.pending_content_statistics = std::move(item.content_statistics);
    item.summary_out_of_date = false;
    item.displayed_when_counted = item.displayed;
    return parent_changed;
}

// ---- Pending work ---------------------------------------------------------------------------

bool ZPVindleFoldersDocument::add_pending_work(SFolderItemDiffStatus& item, bool recompute_summary,
                                               bool refresh_display)
{
    // Keeps at most one reachable entry per path, at the end of the queue, with the flags of
    // earlier requests merged in. Moving a folder to the end lets children queued before it be
    // processed first, so it is recomputed once for several changes. The result is true when no
    // recomputation was waiting for the path, whatever this call asks for.
    bool found = false;
    const ZubDescStr& path = item.path;
    PendingIndex::Iterator slot = m_pending_index.FindAlways(path, &found);
    bool asked_before = false;
    if (found)
    {
        const PendingWorkList::iterator old = *slot;
        asked_before = old->recompute_summary;
        // The entry being processed is excluded even when it is last: process_pending_work erases
        // it after use, and flags merged into it late would be lost.
        if (old == std::prev(m_pending.end()) && old != m_processing)
        {
            // Already last: merging in place moves nothing.
            old->recompute_summary = old->recompute_summary || recompute_summary;
            old->refresh_display = old->refresh_display || refresh_display;
            // Another record can now stand at the same path; the entry must follow the one just
            // passed in.
            if (old->get_status() != &item)
                old->status.set_watched_object(&item);
            recompute_summary = old->recompute_summary;
            // The count rises only when a recomputation is first asked for, so repeated requests
            // match the single decrement made when the entry is processed.
            if (recompute_summary && !asked_before)
                propagate_pending_count(m_items.position_of(&item), +1);
            return !asked_before;
        }
        recompute_summary = recompute_summary || old->recompute_summary;
        refresh_display = refresh_display || old->refresh_display;
        // The processing loop still holds a reference to this entry and erases it itself. Its
        // flags are therefore cleared here, and the work they stood for passes to the new entry.
        if (old == m_processing)
            old->recompute_summary = old->refresh_display = false;
        else
            m_pending.erase(old);
    }
    SPendingWork& entry = m_pending.emplace_back();
    entry.path = path;
    entry.recompute_summary = recompute_summary;
    entry.refresh_display = refresh_display;
    entry.status.set_watched_object(&item);
    *slot = std::prev(m_pending.end());
    // This comes after the index points to the new entry. The propagation calls add_pending_work
    // again for the same item, which must find that entry and merge the redraw into it; since the
    // recomputation is then already recorded, the call does not propagate again.
    if (recompute_summary && !asked_before)
        propagate_pending_count(m_items.position_of(&item), +1);
    return !asked_before;
}

// An item's count is its own waiting recomputation plus the number of its children whose counts
// are not zero. The walk goes up only while a count leaves or reaches zero. With two files waiting
// in one folder, the first takes the folder from 0 to 1 and moves on to its parent; the second
// makes it 2 and stops.
void ZPVindleFoldersDocument::propagate_pending_count(ItemPosition item, int delta)
{
    while (!item.IsEnd())
    {
        const std::int32_t before = item->pending_work_count;
        item->pending_work_count += delta;
        if ((before == 0) == (item->pending_work_count == 0))
            return;
        // Passing through zero changes whether the item has work waiting below it, which its view
        // may show, so a redraw is queued. No recomputation is asked for, which keeps this from
        // propagating in turn.
        add_pending_work(*item, false, true);
        item = m_items.tree().FatherIterator(item);
    }
}

// Takes entries from the front until the queue is empty. Processing an item can append its parent,
// so changes climb towards the root within the same call, and the watchers of the document are
// told once at the end.
void ZPVindleFoldersDocument::process_pending_work()
{
    // A watcher told of a change may ask for the summary again: the running call finishes
    // the queue.
    if (m_processing_work)
        return;
    m_processing_work = true;
    // The destructor clears the flag on every way out, an exception included; otherwise later
    // calls would return at once and the queue would never be emptied.
    struct SDone
    {
        bool& flag;
        ~SDone() { flag = false; }
    } running{m_processing_work};
    bool done = false;
    while (!m_pending.empty())
    {
        m_processing = m_pending.begin();
        SPendingWork& entry = *m_processing;
        SFolderItemDiffStatus* status = entry.get_status();
        // An entry whose record is gone or no longer linked is dropped without any work.
        if (status && status->is_linked())
        {
            if (entry.recompute_summary)
            {
                // Cleared before the work starts, so that a new request for this item made
                // meanwhile is seen as a first one, gets its own entry and is counted again.
                entry.recompute_summary = false;
                const ItemPosition position = m_items.position_of(status);
                propagate_pending_count(position, -1);
                if (process_differences_summary(position))
                {
                    // The parent's views redraw, unless it is being written.
                    const ItemPosition parent = m_items.tree().FatherIterator(position);
                    if (!parent.IsEnd() && parent->is_linked())
                        if (const ZPFolderDiffTreeObject* above = object_of(*parent);
                            !above || above->writings_in_progress == 0)
                            add_pending_work(*parent, false, true);
                }
                done = true;
            }
            if (entry.refresh_display)
            {
                // Cleared before the watchers run, for the same reason: a redraw asked for by a
                // watcher goes to a new entry.
                entry.refresh_display = false;
                status->object_link.get_watchable()->notify_watchers(
                    ZPObjectPropertyChangedEvent(fopc_object_changed));
            }
        }
        entry.recompute_summary = entry.refresh_display = false;
        // If the path was queued again during processing, the index already points to the newer
        // entry. Removing it then would cut that entry off from later requests, so it goes only
        // while it still points here.
        const PendingIndex::Iterator slot = m_pending_index.Find(entry.path);
        if (slot != m_pending_index.End() && *slot == m_processing)
            m_pending_index.Remove(entry.path);
        m_pending.erase(m_processing);
        // The end position equals no entry, so between entries add_pending_work takes none for the
        // one being processed.
        m_processing = m_pending.end();
    }
    // Redraws alone change no totals and do not raise this event.
    if (done)
        notify_watchers(ZubWatcherEvent(event_stats_changed));
}

ZubError ZPVindleFoldersDocument::get_comparison_summary(SComparisonSummary& summary,
                                                         NQUserInterface*)
{
    // The queue is emptied first, since the root's totals are complete only once waiting changes
    // have climbed up to it.
    process_pending_work();
    const SFolderItemDiffStatus& root = *m_items.root();
    summary = root.displayed && !root.summary_out_of_date ? root.content_statistics
                                                           : root.pending_content_statistics;
    return ZubError();
}

// ---- Filters and visibility -----------------------------------------------------------------

bool ZPVindleFoldersDocument::is_filtered_out(ZPFolderDiffTreeObject& object)
{
    // The masks are tested ahead of the exception for the root, so they can exclude the root too.
    if (object.is_excluded_by_masks())
        return true;
    // The root stands for the compared folders: filtering it out would hide the whole
    // comparison (a base folder named ".x" under the hidden filter, say).
    if (!object.get_parent_item_object())
        return false;
    const bool presence_read = object.get_item_status() &&
                               (object.get_item_status()->identities.flags &
                                SFolderItemComparisonState::flag_presence) != 0;
    const ItemPosition item = get_item_status(object, !presence_read);
    bool in_use[kRoleCount];
    // A role the item is absent from has no metadata of its own: it reads as deleted. The
    // other records are read in place (the filters are asked whenever an item is compared or
    // shown).
    static const IZPDCFileSystemItem::SFileMetaData absent = [] {
        IZPDCFileSystemItem::SFileMetaData deleted;
        deleted.flags |= IZPDCFileSystemItem::SFileMetaData::present_deleted;
        deleted.deleted = true;
        return deleted;
    }();
    const IZPDCFileSystemItem::SFileMetaData* entries[kRoleCount];
    for (std::int32_t role = 0; role < kRoleCount; ++role)
    {
        in_use[role] = has_role(role);
        entries[role] = item->identities.present[role] ? &item->metadata[role] : &absent;
    }
    const SZPVindleFolderComparisonOptions& comparison = folders_options_ro().comparison;
    return comparison.filters_options.is_item_excluded(entries, in_use, comparison.time_shifts);
}

bool ZPVindleFoldersDocument::is_excluded_by_display_filter(const SFolderItemDiffStatus& item) const
{
    // Listing-pending tests ask the listing filters only: the display filter of a folder
    // itself asks whether its listing is pending.
    ZPFolderDiffTreeObject* object = object_of(item);
    return object && const_cast<ZPVindleFoldersDocument*>(this)->is_filtered_out(*object);
}

// True when at least one role in use has answered and none of the answers is a folder. Roles that
// have not answered are ignored, so the result can turn from true to false: a file on the left
// gives true until the right side answers that it is a folder.
bool ZPVindleFoldersDocument::compares_single_files() const
{
    bool answered = false;
    for (std::int32_t role = 0; role < kRoleCount; ++role)
    {
        if (!has_role(role) || std::uint32_t(role) >= m_source_caches.nb_elem())
            continue;
        const SSourceCachedInformation& cache = m_source_caches[role];
        if (!cache.folder_answered)
            continue;
        if (cache.is_folder)
            return false;
        answered = true;
    }
    return answered;
}

// A request counts as failed once it is complete with an error code of 1000 or more; lower codes
// count as success, as in static_item_children_completion_changed. A role outside the valid range
// asks about the request as a whole. Links whose request no longer exists are skipped.
bool ZPVindleFoldersDocument::has_failed_listing(ZPFolderDiffTreeObject& object,
                                                 std::int32_t role) const
{
    auto* key = static_cast<ZPObject*>(static_cast<ZPDiffTreeObject*>(&object));
    const auto found = m_diff_feeder.object_requests.Find(SWatchedKey<ZPObject>(key));
    if (found == m_diff_feeder.object_requests.End())
        return false;
    // The request answers for one side under that side's context.
    const ZPObjectPtr side = role >= 0 && role < kRoleCount ? ZPObjectPtr(new ZPDiffRequestContext(role))
                                                           : ZPObjectPtr();
    for (auto link = found->Begin(); link != found->End(); ++link)
        if (ZPRequest* request = link->get_watched_object())
        {
            ZubDescriptiveError error;
            if (request->is_completion_reached(&error, side.pointer()) && error.code() >= 1000)
                return true;
        }
    return false;
}

// The order of the tests decides. A failed listing is shown whatever the filters say, so the error
// stays visible; then come the listing filters, single files, folders and finally files. The
// verdict starts as final and is withdrawn where pending work or a missing comparison could still
// change the answer.
bool ZPVindleFoldersDocument::is_item_displayed(ZPFolderDiffTreeObject& object, bool* final_verdict)
{
    if (final_verdict)
        *final_verdict = true;
    if (has_failed_listing(object))
        return true;
    if (is_filtered_out(object))
        return false;
    if (compares_single_files())
        return true;
    SFolderItemDiffStatus& item = *get_item_status(object, false);
    const SZPVindleFoldersFiltersOptions& filters = folders_options_ro().comparison.filters_options;
    const bool three_way = is_three_way();
    if (item.is_folder())
    {
        const ZubDataSet& content = item_content_statistics(item);
        // A folder's contents are known when its own listing is not pending and no folder counted
        // below it waits to be listed. Until then it stays shown, because an unread subfolder may
        // hold a difference.
        const bool known = !item.is_listing_pending(*this) &&
                           value_of(content, fstat_folders_to_list) == 0;
        if (final_verdict)
            *final_verdict = known && item.pending_work_count == 0;
        if (!filters.hide_empty_identical_folders || !known || roles_differ(item.identities, three_way))
            return true;
        // Only a folder with none of these six statistics in its contents is hidden. Errors and
        // unknown items keep it visible, since identity is not established for them.
        for (std::uint32_t id : {fstat_changed, fstat_conflicting, fstat_inserted, fstat_deleted,
                                 fstat_in_error, fstat_unknown})
            if (value_of(content, id) != 0)
                return true;
        return false;
    }
    const bool any_hiding = filters.hide_identical_source_target ||
                            filters.hide_identical_source_ancestor ||
                            filters.hide_identical_target_ancestor;
    // When the three display choices agree, the comparison state cannot matter: all off hides the
    // file, all on shows it. With all on and a rule that hides identical pairs, the equality is
    // still needed and the tests go on.
    if (filters.display_identical == filters.display_different &&
        filters.display_different == filters.display_conflicts &&
        (!filters.display_identical || !any_hiding))
        return filters.display_identical;
    const SSidesEqualityMatrix* block = item.identities.block_in_force();
    if (final_verdict)
        *final_verdict = item.is_summary_computed(*this);
    if (three_way && block)
    {
        // Each rule needs a known equality, so a file whose pair is undetermined stays subject to
        // the choices below.
        if ((filters.hide_identical_source_ancestor && known_identical(*block, E3WayAncestor, E3WayLeft)) ||
            (filters.hide_identical_target_ancestor && known_identical(*block, E3WayAncestor, E3WayRight)) ||
            (filters.hide_identical_source_target && known_identical(*block, E3WayLeft, E3WayRight)))
            return false;
    }
    const bool different = roles_differ(item.identities, three_way);
    // An item not compared yet cannot be in conflict: it shows as different.
    const bool unresolved = block && item.get_resolution_state(*this) == 2;
    // An unresolved item that differs answers to the conflict choice alone: with differences shown
    // and conflicts not, it is hidden. An item that does not differ is shown by the identical
    // choice, unresolved or not.
    return (filters.display_different && different && !unresolved) ||
           (filters.display_identical && !different) || (filters.display_conflicts && unresolved);
}

bool ZPVindleFoldersDocument::static_compute_visibility(const SPContext&, const ItemIterator& node,
                                                        void* data)
{
    auto* document = static_cast<ZPVindleFoldersDocument*>(data);
    ZPFolderDiffTreeObject* object = fnAsFolderDiffTreeObject(node->object.pointer());
    if (!object)
        return true;
    // An object left with no side has nothing to show, and it is hidden even when hidden items are
    // to be shown.
    if (object->count_sides() == 0)
        return false;
    // The evaluation must stand first: it also records the displayed state and queues the recount,
    // which the short-circuit would skip if the option came before it. The option only keeps the
    // row visible; the item stays out of the totals.
    return document->evaluate_item_display(*object) ||
           document->folders_options_ro().comparison.filters_options.show_hidden_items;
}

bool ZPVindleFoldersDocument::evaluate_item_display(ZPFolderDiffTreeObject& object)
{
    SFolderItemDiffStatus& item = *get_item_status(object, !object.get_path().is_empty());
    item.displayed = is_item_displayed(object, nullptr);
    // The comparison is with the state last counted, not the previous displayed value. An item
    // hidden and shown again before the queue runs needs no new request for the change.
    if (item.displayed != item.displayed_when_counted)
        add_pending_work(item, true, false);
    return item.displayed;
}

void ZPVindleFoldersDocument::static_item_children_completion_changed(const SPContext&,
                                                                      const ItemIterator& node,
                                                                      void* data)
{
    if (!node->request)
        return;
    auto* document = static_cast<ZPVindleFoldersDocument*>(data);
    ZPFolderDiffTreeObject* object = fnAsFolderDiffTreeObject(node->object.pointer());
    if (!object)
        return;
    ZubDescriptiveError error;
    const bool complete = node->request->is_completion_reached(&error, nullptr) && error.code() < 1000;
    const ItemPosition item = document->get_item_status(*object, false);
    const bool was = item->children_complete;
    item->children_complete = complete;
    // Only the passage from incomplete to complete revisits the children; a repeated notice of
    // completion does not.
    if (complete && !was)
        document->update_descendants_display(item, false);
    // The listing state is part of the folder's own contribution.
    item->update_differences_summary(*document, nullptr);
}

// Re-evaluates the direct children, or the whole subtree when descend is true. The starting item
// itself is not visited in either case.
void ZPVindleFoldersDocument::update_descendants_display(const ItemPosition& position, bool descend)
{
    if (position.IsEnd())
        return;
    auto visit = [this](const ItemPosition& item) {
        ZPFolderDiffTreeObject* object = object_of(*item);
        if (!object)
            return;
        get_item_status(*object, true);
        item->displayed = is_item_displayed(*object, nullptr);
        // A change of visibility queues a recomputation, as it moves the item in or out of its
        // parent's totals. Otherwise the item still refreshes its summary, because its state may
        // have changed while it stayed shown or hidden.
        if (item->displayed != item->displayed_when_counted)
            add_pending_work(*item, true, false);
        else
            item->update_differences_summary(*this, nullptr);
        object->notify_watchers(ZPObjectPropertyChangedEvent(fopc_object_changed));
    };
    if (!descend)
    {
        for (ItemPosition child = m_items.tree().FirstSonIterator(position); !child.IsEnd(); ++child)
            visit(child);
        return;
    }
    ItemPosition walk = position;
    const ItemPosition limit = position;
    while (walk.DepthMove(true, &limit))
        visit(walk);
}

// ---- Summary text ---------------------------------------------------------------------------

ZubDescStr ZPVindleFoldersDocument::format_summary(const ZPVindleFoldersDocument& document,
                                                   const ZubDataSet& summary,
                                                   const SZPVindleDisplayOptions& display)
{
    // A statistic the set does not hold reads as 0, so an empty summary still gives a complete
    // text.
    const std::uint64_t to_list = value_of(summary, fstat_folders_to_list);
    const std::uint64_t folders = value_of(summary, fstat_folders);
    // The counts are cast to long to match "%ld". Untranslated, 3 folders with 1 unlisted give "3
    // folders (1 to be listed)".
    std::string text = formatted(translated_format("%ld %s (%ld to be listed)"), long(folders),
                                 plural("folder", "folders", folders).c_str(), long(to_list));
    const std::int32_t gui = document.get_gui_type_value();
    // Outside this range of interface types only the folder part is returned, without markup.
    if (gui < gui_type_diff2 || gui > gui_type_merge3)
        return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
    if (const std::int64_t pending = document.m_services->pending_comparisons_count(); pending > 0)
        text += formatted(ZubDescStr(" - %ld %s ", ZUB_STR_END, ZubEnc::utf8), long(pending),
                          utf8(zub_translate("pending comparisons", domain)).c_str());
    struct SEntry
    {
        std::uint32_t id;
        const char* singular;
        const char* plural;
        ZubColour colour;
    };
    const SEntry entries[] = {
        {fstat_changed, "change", "changes",
         fnGetSummaryMarkupColour(display, display.changed_text_bgcolor)},
        {fstat_inserted, "insertion", "insertions",
         fnGetSummaryMarkupColour(display, display.inserted_text_bgcolor)},
        {fstat_deleted, "deletion", "deletions",
         fnGetSummaryMarkupColour(display, display.deleted_text_bgcolor)},
        {fstat_unchanged, "identical", "identical", display.unchanged_text_bgcolor},
    };
    // The markup is not passed for translation; only the words placed in it are. Two changes give
    // " - <S B='...' P='#000'/> 2 changes ", with the entry's colour in B.
    const ZubDescStr entry_format(" - <S B='%s' P='%s'/> %ld %s ", ZUB_STR_END, ZubEnc::utf8);
    // Entries with a count of zero are written too, so the four always appear in the same order.
    for (const SEntry& entry : entries)
    {
        const std::uint64_t count = value_of(summary, entry.id);
        text += formatted(entry_format, utf8(ZubColour::to_string(entry.colour)).c_str(), "#000",
                          long(count), plural(entry.singular, entry.plural, count).c_str());
    }
    // Conflicts are reported only for a document that can be modified.
    if (!document.is_read_only())
    {
        const std::uint64_t conflicts = value_of(summary, fstat_conflicting);
        text += formatted(ZubDescStr(" - <b><s f='%s'>%ld %s</s></b>", ZUB_STR_END, ZubEnc::utf8),
                          utf8(ZubColour::to_string(display.conflict_marker.bgcolor)).c_str(),
                          long(conflicts), plural("conflict", "conflicts", conflicts).c_str());
    }
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}
