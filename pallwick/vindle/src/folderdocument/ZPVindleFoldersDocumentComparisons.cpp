// The folder document's item comparisons: the tasks it makes for its scheduler and their
// results, item refresh and metadata, comparison requests, comparing at once, resets, and the
// lazy comparisons of collapsed folders.
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"

#include "Zub/zublin/platform/ZubFileSystem.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderComparisonsScheduler.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"

#include <sys/stat.h>

namespace
{
using Activity = SMergeDocumentActivity;

// Built on the first call and then shared. The same value serves twice:
// create_item_comparison_task recognizes a plain comparison by equality with it, and
// record_item_comparison_result looks up the task's document with it, so the two uses must stay on
// one definition.
const Activity& comparison_activity()
{
    static const Activity activity(Activity::kind_merge, merge_format_none, true);
    return activity;
}

// Gives null when the link has no watchable or the watchable is not a ZPObject, so callers test
// the result before using it.
ZPFolderDiffTreeObject* item_object(const SFolderItemDiffStatus& item)
{
    auto* watched = dynamic_cast<ZPObject*>(item.object_link.get_watchable());
    return watched ? fnAsFolderDiffTreeObject(watched) : nullptr;
}

// A map with no role assigned leaves the choice of sides to the document. One assigned role is
// enough to make the map explicit, and it is then used as given.
bool is_automatic(const ZPVindleFoldersDocument::RoleMap& map)
{
    for (const std::int32_t role : map)
        if (role != folder_no_role)
            return false;
    return true;
}

// Some role's listed object is in error.
bool object_in_error(const ZPFolderDiffTreeObject& object)
{
    // Roles without a listed object are passed over, and codes below 1000 do not count as errors.
    for (int role = 0; role < folder_role_count; ++role)
        if (const ZPFspTreeObject* side = object.get_fsp_role_item(role))
            if (side->get_error().code() >= 1000)
                return true;
    return false;
}

// Documents leave a couple's zero counts out and set only its "unchanged" member (readers
// take a missing member as 0), while an absent difference count leaves the pair unknown: a
// couple said unchanged gets its "changed" count of 0 written out.
ZubDataSet with_unchanged_couples_counted(const ZubDataSet& summary)
{
    // Additions go to the copy while the tests read the original, so a count written for one
    // couple cannot influence the tests for the next.
    ZubDataSet counted = summary;
    for (std::uint32_t couple = 0; couple < 3; ++couple)
    {
        const std::uint32_t base = couple * fstat_couple_stride;
        std::uint64_t unchanged = 0, ignored = 0;
        // A missing or zero unchanged count says nothing about the pair, which therefore stays
        // unknown.
        if (!summary.get_value(base + fstat_couple_unchanged, unchanged) || unchanged == 0)
            continue;
        // Presence decides here, not the value: if member 1, 2, 4 or 5 is there, even as 0, the
        // couple keeps its own counts. A couple with 40 unchanged and none of those members gets a
        // changed count of 0; with member 2 present it stays as it is.
        bool counts = false;
        for (const std::uint32_t member : {1u, 2u, 4u, 5u})
            counts = counts || summary.get_value(base + member, ignored);
        if (!counts)
            counted.set_value(base + fstat_couple_changed, 0);
    }
    return counted;
}

// Every mapped role holds a file (the sides a byte task compares).
bool is_byte_pair(const SFolderItemDiffStatus& status, const ZPVindleFoldersDocument::RoleMap& map)
{
    // A mapped role fails the test if it is absent or if either its recorded kind or its metadata
    // says folder. A map without any valid side passes, so the caller counts its local sides as
    // well.
    for (int role = 0; role < kRoleCount; ++role)
    {
        const std::int32_t side = map[role];
        if (side < 0 || side > 3)
            continue;
        if (!status.identities.present[role] || status.identities.kinds[role] ||
            status.metadata[role].is_a_folder())
            return false;
    }
    return true;
}

// With all three filters off, refresh_item starts no comparison and create_item_comparison_task
// makes no level 2 task, since no compared item would be displayed.
bool shows_compared_items(const ZPVDFoldersDiffOptions& options)
{
    const SZPVindleFoldersFiltersOptions& filters = options.comparison.filters_options;
    return filters.display_identical || filters.display_different || filters.display_conflicts;
}
} // namespace

// The index is the folder role and the value is the side of the item's document. A writable
// two-way comparison gets 0, 1, none, 3; a read-only three-way one gets 0, 1, 2, none. Side
// numbers may thus have a gap, and code that walks them must skip the unset entry.
bool ZPVindleFoldersDocument::fill_default_role_map(RoleMap& map) const
{
    const std::int32_t gui = get_gui_type_value();
    const bool three_way = gui == gui_type_diff3 || gui == gui_type_merge3;
    map[0] = 0;
    map[1] = 1;
    map[2] = three_way ? 2 : folder_no_role;
    map[3] = is_read_only() ? folder_no_role : 3;
    return true;
}

// ---- Tasks and results ----------------------------------------------------------------------

void ZPVindleFoldersDocument::store_comparison_summary(SFolderItemDiffStatus& status,
                                                       const ZubDataSet& summary,
                                                       const std::int32_t (&sides)[4],
                                                       bool automatic)
{
    // The state is changed in a copy and handed to set_identities, so that the status takes the
    // new flags and blocks together.
    SFolderItemComparisonState copy = status.identities;
    // The sides array is indexed by document side and holds folder roles, the inverse of a
    // RoleMap. The summary counts by document side, and this array brings those counts back to the
    // roles the block is indexed by.
    SFolderItemDiffStatus::identities_from_statistics(copy.content_block,
                                                      with_unchanged_couples_counted(summary),
                                                      false, sides, copy.present);
    // Without this flag the block counts as unknown: compare_item_now would compare the item again
    // and compare_for_copy would not accept the stored answer.
    copy.flags |= SFolderItemComparisonState::flag_content;
    // Stored before the action is evaluated, because get_prescribed_action works on the status and
    // not on the copy. A merge outcome found afterwards needs the second store below.
    status.set_identities(*this, copy, &summary);
    const SItemResolutionEvaluation evaluation = status.get_prescribed_action(*this, false);
    // A three-way text summary leaves its conflicting-files count out when it has none; its
    // count of conflicting blocks is always there.
    constexpr std::uint32_t conflicting_blocks = 101035;
    // An automatic result looks for conflicts only when the action is still unresolved, while an
    // explicit one does so for any three-way merge. The block count is read only if the file count
    // is missing; if both are missing, no merge outcome is recorded.
    std::uint64_t conflicts = 0;
    if (evaluation.need_three_way_merge && (!automatic || evaluation.is_unresolved()) &&
        (summary.get_value(fstat_conflicting, conflicts) ||
         summary.get_value(conflicting_blocks, conflicts)))
    {
        copy.flags |= SFolderItemComparisonState::flag_merge_outcome;
        // True means that conflicts remain. With no file count and 3 conflicting blocks the
        // outcome is true; with 0 blocks it is false, and the flag set above tells that known
        // false from an outcome never computed.
        copy.merge_outcome = conflicts != 0;
        status.set_identities(*this, copy, &summary);
    }
}

void ZPVindleFoldersDocument::create_item_comparison_task(
    const ZubSmartPtr<ZPFolderDiffTreeObject>& object, ZubSmartPtr<ZPVDItemComparisonTask>& task,
    int level, const RoleMap& role_map, const CZUBList<SMergeDocumentActivity>& activities,
    bool needs_document)
{
    // Emptied first and assigned at the very end, so any early return leaves the caller with a
    // null task, which means that there is nothing to run.
    task = ZubSmartPtr<ZPVDItemComparisonTask>();
    SFolderItemDiffStatus* status = object ? object->get_item_status() : nullptr;
    if (!status)
        return;
    // Level 2 alone is subject to the display filters, the ignore marks and the test for a summary
    // already computed. Other levels get their task regardless; compare_for_copy passes 0 because
    // a copy needs its answer whatever the folder view shows.
    if (level == 2)
    {
        const bool eligible = status->is_linked() && !object_in_error(*object) &&
                              !is_excluded_by_display_filter(*status) && !status->ignored_by_user &&
                              !status->is_ignored_action(*this) &&
                              shows_compared_items(folders_options_ro());
        if (!eligible || status->error_code == 1112 || status->is_summary_computed(*this))
            return;
    }
    // A private copy, since roles are dropped from it below while the caller's map is constant.
    RoleMap map;
    for (int role = 0; role < kRoleCount; ++role)
        map[role] = role_map[role];
    // Must come before the roles are dropped: a map that lost its last role would otherwise look
    // automatic and be filled with the defaults again.
    if (is_automatic(map))
        fill_default_role_map(map);
    // A result the item has no file for yet is written later, never read: the comparison
    // is between the sources that exist.
    if (map[kRoleResult] != folder_no_role && !status->identities.present[kRoleResult])
        map[kRoleResult] = folder_no_role;
    // A source the item is missing from has nothing to read: its present sides are compared.
    if ((status->identities.flags & SFolderItemComparisonState::flag_presence) != 0)
        for (int role = 0; role < kRoleResult; ++role)
            if (map[role] != folder_no_role && !status->identities.present[role])
                map[role] = folder_no_role;
    // A job's tasks (level 3) keep their documents for writing: merges need them editable.
    const int edit_mode = level == 3 ? 2 : 0;
    // Bytes decide when the comparison is all that is asked and every mapped side is a local
    // file; anything else goes to a document.
    bool bytes = !needs_document && activities.Count() == 1 &&
                 *activities.Begin() == comparison_activity();
    // A byte task opens and checks every side itself (a regular file, else 1040): when the
    // records already say file for every side, the status calls asking whether one has
    // become a folder are left to the tasks that open documents.
    bool unchecked = bytes;
    // One side that is absent, marked as a folder or described as one by its metadata is enough to
    // bring the checks back.
    for (int role = 0; unchecked && role < kRoleCount; ++role)
        if (map[role] >= 0 && map[role] <= 3 && has_role(role) &&
            (!status->identities.present[role] || status->identities.kinds[role] ||
             status->metadata[role].is_a_folder()))
            unchecked = false;
    SOptions options(get_gui_type_value());
    // Sources that cannot be filled in end the attempt without an error; the caller just gets no
    // task.
    if (!fill_item_sources(*object, options, map, unchecked, edit_mode))
        return;

    ZubSmartPtr<ZPVDItemComparisonTask> made(new ZPVDItemComparisonTask(get_application()));
    // Counts the sides that got a system path. It decides below whether bytes can be compared and
    // whether a document is being asked for after a byte comparison.
    int local_sides = 0;
    for (int role = 0; role < kRoleCount; ++role)
    {
        // Keeps folder_roles and local_paths within their four entries and passes over unmapped
        // roles.
        const std::int32_t side = map[role];
        if (side < 0 || side > 3)
            continue;
        const ZPUrlPtr& url = options.get_source(side).url;
        if (!url)
            continue;
        // Records the inverse of the map for storing the result later. Copying role 2 to role 0
        // uses the map 1, none, 0, none, which gives folder_roles[0] = 2 and folder_roles[1] = 0.
        made->folder_roles[side] = role;
        const bool local = (url->get_capabilities() & IZPDCFileSystem::cap_local) != 0;
        std::string path;
        // A local URL may still have no system path; codes of 1000 and above then send the pair to
        // a document.
        if (local && ZubFileSystem::get_system_path(url->get_path(), path) < 1000)
        {
            made->local_paths[side] = path;
            ++local_sides;
        }
        else
            bytes = false;
        if (!status->identities.present[role] || status->identities.kinds[role] ||
            status->metadata[role].is_a_folder())
            bytes = false;
    }
    // A single local file has no partner to be compared with, so at least two are required. A side
    // that is not local has already cleared the flag.
    made->bytes_only = bytes && local_sides >= 2;
    // The sources were filled without checks in the hope of a byte task. As the task will open
    // documents after all, they are filled once more with the checks on; only the success of that
    // second fill matters, and the task is still set up from the first set.
    if (unchecked && !made->bytes_only)
    {
        SOptions checked(get_gui_type_value());
        if (!fill_item_sources(*object, checked, map, false, edit_mode))
            return;
    }
    // Only documents read the options: a byte task goes without the copy of the set.
    const std::uint32_t key[4] = {0, 0, 0, 0};
    made->setup(get_application(), options,
                made->bytes_only ? ZubSmartPtr<SZPVindleAllDocumentsOptions>()
                                 : m_full_options->alldocs_options,
                key, activities, status->path);
    // Asked for a document only because a byte task found the sides different.
    made->bytes_differ = !made->bytes_only && needs_document && local_sides == 2 &&
                         activities.Count() == 1 && *activities.Begin() == comparison_activity() &&
                         is_byte_pair(*status, map);
    // Handed out once complete, so the caller cannot see a task that is only partly set up.
    task = made;
}

// Turns a finished task into the item's state. Identical bytes get a summary made by the task, a
// document supplies its own, and a failure becomes the item's error at the given level. The sides
// go back to roles through task.folder_roles.
void ZPVindleFoldersDocument::record_item_comparison_result(
    const ZubSmartPtr<ZPFolderDiffTreeObject>& object, ZPVDItemComparisonTask& task, int level)
{
    SFolderItemDiffStatus* status = object ? object->get_item_status() : nullptr;
    if (!status)
        return;
    // Starts as the task's own outcome and may still become an error below, when the document is
    // missing or cannot give its summary.
    ZubDescriptiveError outcome = task.get_outcome();
    ZubDataSet summary;
    if (outcome.code() < 1000)
    {
        if (task.bytes_only)
        {
            // Differing bytes never reach here: the scheduler queues them for a document.
            if (!task.is_identical())
                return;
            task.fill_identical_summary(summary);
        }
        else if (const ZubSmartPtr<ZPVindleDocument> document = task.find_document(comparison_activity()))
        {
            // The summary is asked for without a user interface, as this result was not requested
            // by a dialog that could answer questions.
            NQNoUserInterface quiet;
            outcome = ZubDescriptiveError(document->get_comparison_summary(summary, &quiet));
        }
        else
            outcome = ZubDescriptiveError(ZubError(1001, "Could not open document"));
    }
    // Bytes that differ stay a verdict when no document can show the pair (binary data
    // without a document type of its own).
    if (outcome.code() >= 1000 && outcome.code() != 1004 && task.bytes_differ)
    {
        // Reached for codes from 1000 up except 1004, the code generic_copy_item returns when the
        // user interface stops it. A stopped comparison must stay an error and not turn into a
        // verdict of different.
        task.fill_different_summary(summary);
        // Clearing the outcome leads to the branch that stores a summary instead of the one that
        // records an error.
        outcome = ZubDescriptiveError();
    }
    if (outcome.code() >= 1000)
    {
        // Whatever a failing document had already put into the summary is not passed on: the item
        // gets the error and a null summary.
        status->set_error_state(outcome, level, folder_no_role);
        status->update_differences_summary(*this, nullptr);
    }
    else
    {
        store_comparison_summary(*status, summary, task.folder_roles, true);
    }
    // The pointer passed in accounts for one reference. With no other holder there is nobody to
    // tell.
    if (object->get_ref_count(0) > 1)
        object->notify_async();
}

// ---- Refresh and requests -----------------------------------------------------------------------

void ZPVindleFoldersDocument::reevaluate_item(ZPFolderDiffTreeObject& object, bool request_comparison)
{
    // Presence and kinds are taken from the listed objects once. When both are known already, the
    // sole effect left is to ask again for a comparison that had been withdrawn, and that only if
    // the caller wants comparisons.
    SFolderItemDiffStatus* status = object.get_item_status();
    if (!status || object_in_error(object))
        return;
    constexpr std::uint32_t known =
        SFolderItemComparisonState::flag_presence | SFolderItemComparisonState::flag_kinds;
    // Both flags are needed; one alone counts as unknown, and both parts are then read again.
    if ((status->identities.flags & known) != known)
    {
        // A new state carries just these two flags, so metadata and content answers found for an
        // earlier presence are no longer marked as known.
        SFolderItemComparisonState state;
        state.flags = known;
        for (int role = 0; role < kRoleCount; ++role)
        {
            const ZPFspTreeObject* side = object.get_fsp_role_item(role);
            // A role without a listed object is absent and no folder. The kind must answer exactly
            // 1, so an undecided answer is not taken for a folder.
            state.present[role] = side && side->is_present();
            state.kinds[role] = side && side->is_folder() == 1;
        }
        // Stored before the refresh, because refresh_item starts from the identities in the status
        // and adds the metadata answers to them.
        status->set_identities(*this, state, nullptr);
        refresh_item(object, false, false, request_comparison, nullptr, nullptr);
    }
    else if (request_comparison && status->comparison_withdrawn)
        request_item_comparison(object);
}

std::uint32_t ZPVindleFoldersDocument::metadata_request_mask() const
{
    const SZPVindleFolderComparisonOptions& criteria = folders_options_ro().comparison;
    // The two base masks differ in bit 0x80, requested when sizes or one of the checksums count.
    // With MD5 and a date criterion the mask is 0x1C9 | 0x2 | 0x20 = 0x1EB; with none of these
    // criteria it stays 0x149.
    std::uint32_t mask = criteria.use_crc32 || criteria.use_md5 || criteria.use_size ||
                                 criteria.equal_size_mean_equal_files
                             ? 0x1C9
                             : 0x149;
    if (criteria.different_date_mean_different_files || criteria.equal_date_mean_equal_files)
        mask |= 0x2;
    if (criteria.use_crc32)
        mask |= 0x10;
    if (criteria.use_md5)
        mask |= 0x20;
    return mask;
}

void ZPVindleFoldersDocument::refresh_item(ZPFolderDiffTreeObject& object, bool force,
                                           bool open_at_once, bool request_comparison,
                                           NQUserInterface* ui,
                                           ZubSmartPtr<ZPVindleDocument>* comparison_document)
{
    // Works from cheap to costly: metadata first, then the identities drawn from it, and contents
    // only if the question is still open. Without force, an item whose summary is computed is left
    // alone.
    SFolderItemDiffStatus* status = object.get_item_status();
    if (!status || (!force && status->is_summary_computed(*this)))
        return;
    // An error left from an earlier run would make compare_item_now give up when it is not forced,
    // so it is cleared before anything is read.
    status->reset_error_state();
    refresh_item_metadata(object, metadata_request_mask());
    // Copied after the metadata has been read and before it is evaluated; the new block is then
    // stored together with the presence and kinds already known.
    SFolderItemComparisonState state = status->identities;
    fnComputeMetadataIdentities(state, status->metadata, folders_options_ro().comparison);
    status->set_identities(*this, state, nullptr);
    // A comparison of single files ends with the metadata; no content comparison is started from
    // here.
    if (compares_single_files())
        return;
    // An answer already in force makes the contents unnecessary, except for a three-way merge,
    // whose conflicts can be found only by comparing them.
    if (state.block_in_force() && !status->get_prescribed_action(*this, false).need_three_way_merge)
        return;
    if (object_in_error(object) || object.is_excluded_by_masks() || is_filtered_out(object) ||
        status->ignored_by_user || status->is_ignored_action(*this) ||
        !shows_compared_items(folders_options_ro()))
        return;
    // Comparing at once wins when both are asked for. With neither, the item keeps what its
    // metadata told.
    if (open_at_once)
        compare_item_now(object, force, ui, comparison_document);
    else if (request_comparison)
        request_item_comparison(object);
}

// Reads the metadata again for all roles and returns true if any of it changed. A role whose item
// cannot be reached is recorded as deleted.
bool ZPVindleFoldersDocument::refresh_item_metadata(ZPFolderDiffTreeObject& object, std::uint32_t mask)
{
    SFolderItemDiffStatus* status = object.get_item_status();
    if (!status)
        return false;
    using Meta = IZPDCFileSystemItem::SFileMetaData;
    bool changed = false;
    NQNoUserInterface quiet;
    for (int role = 0; role < kRoleCount; ++role)
    {
        Meta& stored = status->metadata[role];
        ZubSmartPtr<IZPDCFileSystemItem> item;
        // A local bind has just read the item from disk: asking again would only repeat the
        // status call.
        bool read_again = true;
        // A role without a listed object is still asked if it has a side and a base URL, so a file
        // created since the listing is found.
        if (object.get_fsp_role_item(role) || (has_side(role) && get_role_base_url(role)))
        {
            try
            {
                if (const ZPUrlPtr url = get_item_url(role, object))
                {
                    // A bind that throws leaves the item null; the role then takes the path for
                    // deleted items below instead of failing the whole refresh.
                    item = IZPDCVFSUrl::bind(*url);
                    read_again = (url->get_capabilities() & IZPDCFileSystem::cap_local) == 0;
                }
            }
            catch (const ZubError&)
            {
            }
        }
        if (item)
        {
            // Deletion is requested on top of the caller's mask, because the code below and the
            // byte tests rely on knowing whether the file is there.
            const Meta read = item->get_metadata(mask | Meta::present_deleted, read_again, &quiet);
            // Flags are compared too: equal values with a different set of known fields are a
            // change.
            if (!(read.path == stored.path) || !read.same_values(stored) || read.flags != stored.flags)
            {
                stored = read;
                changed = true;
            }
            continue;
        }
        // Already recorded as deleted, so it is not reported as a change again.
        if (stored.is_deleted())
            continue;
        // Replaced as a whole, so that no size or date of the vanished file survives next to the
        // deletion mark.
        stored = Meta();
        stored.flags = Meta::present_deleted;
        stored.deleted = true;
        changed = true;
    }
    return changed;
}

// Queues the item if its contents are still needed; otherwise it marks the comparison as
// withdrawn, which reevaluate_item and set_children_lazy later take as a reason to ask again.
// Without a scheduler, or for a masked or filtered item, not even the mark is set.
void ZPVindleFoldersDocument::request_item_comparison(ZPFolderDiffTreeObject& object)
{
    SFolderItemDiffStatus* status = object.get_item_status();
    if (!status || !current_scheduler || object.is_excluded_by_masks() || is_filtered_out(object))
        return;
    if (status->needs_content_comparison(*this))
    {
        // The map is left without assigned roles, which create_item_comparison_task replaces with
        // the default sides.
        RoleMap automatic;
        fnInitSidesStatus(automatic);
        current_scheduler->schedule_comparison(ZubSmartPtr<ZPFolderDiffTreeObject>(&object), false,
                                               automatic);
    }
    else
        status->comparison_withdrawn = true;
}

void ZPVindleFoldersDocument::compare_item_now(ZPFolderDiffTreeObject& object, bool force,
                                               NQUserInterface* ui,
                                               ZubSmartPtr<ZPVindleDocument>* comparison_document)
{
    SFolderItemDiffStatus* status = object.get_item_status();
    if (!status)
        return;
    // Without force, a content answer or an earlier error is final: a file that failed is not
    // opened again at each refresh.
    if (!force && ((status->identities.flags & SFolderItemComparisonState::flag_content) != 0 ||
                   status->error_code >= 1000))
        return;
    // Force does not override this: an ignored item is not compared in either case.
    if (status->ignored_by_user || status->is_ignored_action(*this))
        return;
    RoleMap automatic;
    fnInitSidesStatus(automatic);
    ZubSmartPtr<ZPVindleDocument> local;
    // A caller that passes a pointer keeps the document open after the return. Otherwise the local
    // pointer releases it here, and only the result stored in the status remains.
    ZubSmartPtr<ZPVindleDocument>& document = comparison_document ? *comparison_document : local;
    const ZubError result = open_item_document(object, automatic, false, true, false, 0, nullptr,
                                               document, ui);
    // The function returns nothing, so this is how a failure becomes visible. On success the
    // summary has already been stored inside open_item_document.
    status->set_error_state(ZubDescriptiveError(result), SFolderItemDiffStatus::error_detailed,
                            folder_no_role);
}

// Opens the item in a document and, with compute, loads it and stores its summary in the item.
// Mode 0 just computes, 1 opens for viewing, and 2 looks for a viewing type only while the item is
// unresolved. Success does not promise a document: without a status, an application or sources it
// returns no error and leaves the pointer empty.
ZubError ZPVindleFoldersDocument::open_item_document(ZPFolderDiffTreeObject& object,
                                                     const RoleMap& role_map, bool map_option,
                                                     bool compute, bool source_option, int mode,
                                                     const ZPVindleDocumentType* type,
                                                     ZubSmartPtr<ZPVindleDocument>& document,
                                                     NQUserInterface* ui)
{
    document = ZubSmartPtr<ZPVindleDocument>();
    SFolderItemDiffStatus* status = object.get_item_status();
    ZPVindleApp* app = get_application();
    if (!status || !app)
        return ZubError();
    // Only mode 1 without compute gives a viewing activity. The reopening at the end relies on
    // this, since it is limited to the merge kind.
    const Activity activity(compute || mode != 1 ? Activity::kind_merge : Activity::kind_view,
                            merge_format_none, compute);
    SOptions options(get_gui_type_value());
    options.document_type = type;
    RoleMap map;
    for (int role = 0; role < kRoleCount; ++role)
        map[role] = role_map[role];
    if (is_automatic(map) && !fill_default_role_map(map))
        return ZubError();
    if (!fill_item_sources(object, options, map, map_option && !source_option, 0))
        return ZubError();
    // Opening a pipe or a device for reading would stall the main thread: only regular
    // files (and folders) are handed to a document.
    for (int side = 0; side < kRoleCount; ++side)
    {
        // Remote sources, paths without a system form and files stat cannot find are let through,
        // and opening them reports what is wrong. As stat follows symbolic links, a link to a
        // regular file passes.
        const ZPUrlPtr& url = options.get_source(side).url;
        std::string path;
        struct stat status_of {};
        if (url && (url->get_capabilities() & IZPDCFileSystem::cap_local) != 0 &&
            ZubFileSystem::get_system_path(url->get_path(), path) < 1000 &&
            ::stat(path.c_str(), &status_of) == 0 && !S_ISREG(status_of.st_mode) &&
            !S_ISDIR(status_of.st_mode))
            return ZubError(1040, zub_translate("$0 is not a regular file"),
                            url->get_editable_path());
    }
    bool check_type = false;
    try
    {
        bool found = false;
        document = app->open_document(options, activity, false, found, ui, false,
                                      m_full_options->alldocs_options);
        if (!document)
            return ZubError(1001, "Could not open document");
        // Folder items have no text or byte summary to compute and are only opened.
        if (compute && !document->is_folder())
        {
            // Loading comes before the completeness test and the summary, both of which speak
            // about loaded sources.
            if (const ZubError loaded = document->load(ui); loaded.code() >= 1000)
                return loaded;
            // A side of the item that can no longer be read fails the comparison, as in a
            // background task, instead of being compared as empty.
            bool listed_everywhere = true;
            // A mapped role for which the item has no file turns the completeness test off, since
            // an empty side is then expected.
            for (int role = 0; role < kRoleCount; ++role)
                if (map[role] >= 0 && map[role] < 4 && !status->identities.present[role])
                    listed_everywhere = false;
            ZubDescriptiveError unread;
            if (listed_everywhere &&
                document->get_completeness_error(unread, &ZPVDDocument::completeness_error_any) &&
                unread.code() >= 1000)
                return unread.as_error();
            const std::int32_t gui = document->get_gui_type_value();
            // Other gui types are opened but leave the item's stored comparison as it was.
            if (gui >= 3 && gui <= 6)
            {
                ZubDataSet summary;
                // Thrown so that it leaves the nested blocks at once; the handler at the end
                // returns it as an ordinary error.
                if (const ZubError failed = document->get_comparison_summary(summary, ui);
                    failed.code() >= 1000)
                    throw failed;
                // The inverse of the map, as folder_roles is for a task: store_comparison_summary
                // needs to know which role each document side stands for.
                std::int32_t sides[4];
                fnInitSidesStatus(sides);
                for (int role = 0; role < kRoleCount; ++role)
                    if (map[role] >= 0 && map[role] < 4)
                        sides[map[role]] = role;
                store_comparison_summary(*status, summary, sides, false);
                // While something is being written to the item its observers are not told, as its
                // state is still in between.
                if (object.writings_in_progress == 0)
                    object.notify_async();
                // Mode 0 never asks for another type, since nobody is going to look at the
                // document.
                if (mode == 2)
                    check_type = status->get_prescribed_action(*this, false).is_unresolved();
                else if (mode != 0)
                    check_type = true;
            }
            // The item's own output place, for a writable folder comparison.
            if (item_output_hook && !is_read_only() && status->displayed)
                item_output_hook(*this, *document, *status, ui);
        }
        // Shown to the user: the type proposed for viewing the sources wins over the one that
        // computed, by opening the item once more for viewing.
        if ((mode == 1 || check_type) && activity.kind == Activity::kind_merge)
        {
            ZPSourcesCache storage;
            const Activity view(Activity::kind_view, merge_format_none, false);
            const ZPVindleDocumentType* proposed =
                document->find_document_type_for_usage(view, ui, storage);
            // Ends after one extra round: mode 1 without compute makes a viewing activity, which
            // fails the merge test above. The inner call first empties the document pointer, then
            // gets the caller's own map, so automatic sides are worked out afresh.
            if (proposed && proposed != document->get_document_type())
                return open_item_document(object, role_map, map_option, false, source_option, 1,
                                          type, document, ui);
        }
    }
    catch (const ZubError& error)
    {
        return error;
    }
    return ZubError();
}

// ---- Resets and lazy comparisons ------------------------------------------------------------------

void ZPVindleFoldersDocument::reset_subtree(const ItemPosition& position, bool keep_user_action,
                                            bool keep_result_action, bool descend)
{
    if (position.IsEnd())
        return;
    // One serial for the whole subtree, so all objects reset by this call carry the same number.
    const std::uint64_t serial = ++document_serial;
    // Positions whose object is gone are passed over without stopping the walk.
    auto visit = [&](const ItemPosition& item) {
        if (ZPFolderDiffTreeObject* object = item_object(*item))
            object->reset(serial, keep_user_action, keep_result_action, false);
    };
    visit(position);
    if (!descend)
        return;
    ItemPosition walk = position;
    // The walk is bounded by the starting position and so does not run on into the folder's
    // siblings. The start itself has been visited above.
    const ItemPosition limit = position;
    while (walk.DepthMove(true, &limit))
        visit(walk);
}

// Collapsing withdraws the children's queued comparisons; folder_expanded clears the mark and asks
// again for those that were withdrawn.
void ZPVindleFoldersDocument::folder_collapsed(const ItemIterator& folder)
{
    set_children_lazy(folder, true);
}

void ZPVindleFoldersDocument::folder_expanded(const ItemIterator& folder)
{
    set_children_lazy(folder, false);
}

// Affects the direct children only, not deeper levels. A folder at the end position or without an
// object is ignored.
void ZPVindleFoldersDocument::set_children_lazy(const ItemIterator& folder, bool lazy)
{
    ZPFolderDiffTreeObject* object =
        folder.IsEnd() ? nullptr : fnAsFolderDiffTreeObject(folder->object.pointer());
    if (!object)
        return;
    const ItemPosition position = get_item_status(*object, false);
    // Paired with hold_updates(true) after the loop. The loop leaves children with continue and
    // never returns, and any exit added to it has to keep the pair complete.
    m_management.hold_updates(false);
    for (ItemPosition child = m_items.tree().FirstSonIterator(position); !child.IsEnd(); ++child)
    {
        // Set even for a child without an object, so that the mark matches the folder's state for
        // all its children.
        child->lazy_content_comparison = lazy;
        ZPFolderDiffTreeObject* item = item_object(*child);
        if (!item)
            continue;
        // Collapsing needs a scheduler to withdraw from. Expanding asks only for children marked
        // as withdrawn, so items already compared are not queued again.
        if (lazy && current_scheduler)
            current_scheduler->withdraw_item_comparison(ZubSmartPtr<ZPFolderDiffTreeObject>(item));
        else if (!lazy && child->comparison_withdrawn)
            request_item_comparison(*item);
    }
    m_management.hold_updates(true);
}
