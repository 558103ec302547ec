// Generic copies between two roles of a folder comparison: the copy kinds and their wanted
// statistics, the copy's context and visit limit, the multi-pass job, and the item job that
// checks an item's content, then deletes, creates or copies it in the target with the
// writing machinery of merge results.
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"

#include "Zub/zublib/core/ZubContinuation.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderItemIterators.h"
#include "pallwick/vindle/src/folderdocument/ZPVDItemComparisonTask.h"
#include "pallwick/vindle/src/folderdocument/ZPVDJobTallyScope.h"

#include <initializer_list>

using Document = ZPVindleFoldersDocument;
using Set = SZPVindleRulesSet;
using Meta = IZPDCFileSystemItem::SFileMetaData;

namespace
{
constexpr const char* domain = "nordtafel-pallwick-vindle";
constexpr std::int32_t question_stop_on_error = 9;
// Any other answer, including the initial 0, means that the item is skipped.
constexpr ZubTriState answer_retry = 1;
// The continuation's steps: the content check, then the preparation and the copy.
constexpr std::int32_t step_idle = -1;
// The steps are kept in the item's continuation between calls. A call that finds step_copy goes
// straight to the writing; anything else starts with the content check.
constexpr std::int32_t step_check = 1;
constexpr std::int32_t step_copy = 3;
// Statistics 0 to 11 tell the copy kinds apart.
constexpr std::int32_t kind_statistics = 12;

// Guards the arrays indexed by role, since a job's roles may be unset.
bool valid_role(std::int32_t role)
{
    return role >= 0 && role < kRoleCount;
}

// Unknown, deleted and negative sizes count as 0 bytes. The sign is tested before the conversion,
// because -1 would become an enormous unsigned number and spoil the tally.
std::uint64_t side_bytes(const Meta& side)
{
    return side.has(Meta::present_size) && !side.is_deleted() && side.size > 0
               ? std::uint64_t(side.size)
               : 0;
}
} // namespace

// ---- Copy kinds ----------------------------------------------------------------------------------

Document::SMultiPassJobCtxt::SMultiPassJobCtxt(std::int32_t copy_kind)
{
    // Comes first because apply_copy_preset returns early for the custom kind and for numbers out
    // of range; those keep what reset has set.
    reset();
    apply_copy_preset(copy_kind);
}

void Document::SMultiPassJobCtxt::apply_copy_preset(std::int32_t kind)
{
    if (kind < 0 || kind >= copy_kinds_count || kind == copy_kind_custom)
        return;
    // Starts from a clean table, so nothing of an earlier preset survives: all on for a mirror,
    // all off for the other kinds, which then add their own.
    for (std::uint8_t& wanted : statistics.wanted)
        wanted = kind == copy_kind_mirror;
    const auto want = [this](std::initializer_list<std::int32_t> list) {
        // The conversion to unsigned lets one test reject both negative numbers and those past the
        // end.
        for (const std::int32_t statistic : list)
            if (std::size_t(statistic) < statistics.size())
                statistics.wanted[statistic] = 1;
    };
    switch (kind)
    {
    case copy_kind_copy:
        want({0, 1, 2, 3, 4, 5, jstat_text_recognitions, jstat_metadata_comparisons});
        break;
    // Differs from the plain copy only in leaving out jstat_text_recognitions.
    case copy_kind_binary: want({0, 1, 2, 3, 4, 5, jstat_metadata_comparisons}); break;
    case copy_kind_update: want({jstat_overwrite_older, jstat_text_recognitions}); break;
    case copy_kind_mirror:
        // A mirror wants everything except masked items, so what the filters hide is not deleted
        // or overwritten.
        if (std::size_t(jstat_masked_items) < statistics.size())
            statistics.wanted[jstat_masked_items] = 0;
        break;
    default: break;
    }
}

// Compares the wanted statistics with a fresh preset of each kind and returns the first match.
// Only numbers 0 to 11 are compared, so a change in a higher statistic does not turn a copy into a
// custom one.
std::int32_t Document::SMultiPassJobCtxt::get_copy_kind() const
{
    for (std::int32_t kind = 0; kind < copy_kinds_count; ++kind)
    {
        const SMultiPassJobCtxt preset(kind);
        bool same = true;
        for (std::int32_t statistic = 0; statistic < kind_statistics && same; ++statistic)
            same = wants(statistic) == preset.wants(statistic);
        if (same)
            return kind;
    }
    return copy_kind_custom;
}

// ---- The copy's context and walk --------------------------------------------------------------------

Document::SGenericCopyCtxt::SGenericCopyCtxt()
{
    // Reserved in advance so that a large deletion does not rehash the table again and again.
    deleted.reserve(50000);
}

Document::SGenericCopyCtxt::SGenericCopyCtxt(ZPVindleFoldersDocument& of, SMultiPassJobCtxt* context)
    : SGenericCopyCtxt()
{
    // Without a job the context knows its document only; locations, action and serial are set just
    // when there are roles to copy between.
    document = &of;
    job = context;
    if (!context)
        return;
    const std::int32_t source = context->first_role, target = context->second_role;
    for (const std::int32_t role : {source, target})
        if (valid_role(role))
            locations.roles[role] = of.get_document_options().get_source(role);
    if (valid_role(source))
        locations.roles[source].output = false;
    // The single location marked as output. generic_copy_item derives its outputs array from these
    // marks, and through it which role may be written.
    if (valid_role(target))
        locations.roles[target].output = true;
    copy_action = SRule(Set::action_mimic, source);
    // Taken once for the whole copy: all items it resets carry the same number.
    serial = ++of.document_serial;
}

bool Document::SGenericCopyCtxt::was_deleted(const ZPFolderDiffTreeObject& item) const
{
    return deleted.find(&item) != deleted.end();
}

bool Document::static_generic_copy_visit_limit(const ItemIterator& position, void* data)
{
    // A deleted item is refused before anything else is asked, so the walk does not list the
    // contents of a folder that the copy has just removed or counted as removed.
    auto& copy = *static_cast<SGenericCopyCtxt*>(data);
    const ZubSmartPtr<ZPFolderDiffTreeObject> object = get_tree_object(position);
    if (object && copy.was_deleted(*object))
        return false;
    if (copy.job && copy.job->wants(jstat_masked_items))
        // Masked folders too; a file has nothing to list.
        return object && !position->pending_removal &&
               (object->is_folder() || !object->is_request_complete());
    // Without masked items the walk follows the document's usual limit, which expects the document
    // and not the copy as its data.
    return static_default_visit_limit(position, copy.document);
}

// ---- The job -------------------------------------------------------------------------------------------

ZubError Document::run_generic_copy(const ItemCursor& items, bool estimate_only, NQUserInterface* ui,
                                    SMultiPassJobCtxt& context, SNQUserSettings* settings)
{
    const bool masked = context.wants(jstat_masked_items);
    // The mode follows the masked items, in step with the visit limit, which lets masked folders
    // through under the same condition.
    context.listing_mode = masked ? 0 : 1;
    // The estimating pass is requested in both cases; the working pass is added unless only an
    // estimate is wanted.
    context.estimate = true;
    context.work = !estimate_only;
    context.work_title = zub_translate("Working...", domain);
    context.no_job_scheduler = true;
    // The runner's progress zone: kind 3 for an estimate only, else 1.
    context.estimating = estimate_only;
    // What is not wanted the framework's operations refuse (1015), and the item is skipped.
    for (int kind = 0; kind < SFolderOperationTally::kind_count; ++kind)
        context.tally.kinds[kind].allowed = context.wants(kind);
    // Lives on this stack frame while the limiter and the job hold its address, so the run has to
    // end before this function returns.
    SGenericCopyCtxt copy(*this, &context);
    // A clone, so that the visit limit and the walk leave the caller's cursor as it was.
    const ZubSmartPtr<ItemCursor> walk = items.clone();
    if (!walk)
        return ZubError();
    walk->set_visit_limit(get_generic_copy_limiter(copy));
    return run_multi_pass_job(&static_generic_copy_job, *walk, context, &copy, ui, settings);
}

ZubError Document::static_generic_copy_job(ZubSmartPtr<ZubContinuation>& continuation, ItemCursor&,
                                           const ZubSmartPtr<ZPFolderDiffTreeObject>& item, bool&,
                                           SNQUserSettings& settings, NQUserInterface* ui, void* user)
{
    auto& copy = *static_cast<SGenericCopyCtxt*>(user);
    // Errors thrown by the item are turned into returned codes, so none passes through the runner
    // that called this function.
    try
    {
        return copy.document->generic_copy_item(continuation, item, settings, ui, copy);
    }
    catch (const ZubError& error)
    {
        return error;
    }
}

// Handles one item and can be called several times for it. A return without error means finished
// when the continuation's step is idle, and otherwise that the same continuation must be passed in
// again to go on.
ZubError Document::generic_copy_item(ZubSmartPtr<ZubContinuation>& continuation,
                                     const ZubSmartPtr<ZPFolderDiffTreeObject>& item,
                                     SNQUserSettings& settings, NQUserInterface* ui,
                                     SGenericCopyCtxt& copy)
{
    if (!item || !copy.job)
        return ZubError();
    SMultiPassJobCtxt& job = *copy.job;
    const bool estimating = job.estimating;
    const std::int32_t source = job.first_role, target = job.second_role;
    if (!continuation)
        continuation = new ZubContinuation();
    // Held until the function returns, by whichever path.
    const ZPFolderDiffTreeObject::Writing hold(item.pointer());

    // The common end of an item: it clears the continuation, reports progress in the working pass
    // only, and gives the user interface its chance to stop the job, which is returned as 1004.
    const auto finish = [&]() -> ZubError {
        continuation->set_step(step_idle);
        continuation->set_nested(ZubSmartPtr<ZubContinuation>());
        if (!estimating && ui && job.progress_measure)
            ui->report_progress(0, std::int64_t(job.progress_measure(job, &copy)));
        if (ui && !ui->yield())
        {
            ZubError::clear_thread_description();
            return ZubError(1004);
        }
        return ZubError();
    };

    // Masked items only when operations on them are wanted.
    if (!is_item_displayed(*item, nullptr))
    {
        // Counted before the test, so that the tally shows how many masked items there are even
        // when they are left out.
        job.count(jstat_masked_items, 0);
        if (!job.wants(jstat_masked_items))
        {
            continuation->set_step(step_idle);
            return ZubError();
        }
    }
    // One role onto itself copies nothing.
    if (!valid_role(source) || !valid_role(target) || source == target)
        return finish();

    // Presence, kinds and the metadata identities as the file system holds them now.
    reevaluate_item(*item, false);
    // No comparison is requested here: compare_for_copy decides itself whether contents are
    // needed. It runs after reevaluate_item because it builds on the presence and kinds stored
    // there.
    refresh_item(*item, false, false, false, ui, nullptr);
    SFolderItemDiffStatus& status = get_item_status_of(*item);
    // An item missing from the source is to be deleted in the target. Whether deleting is wanted
    // is settled later by the tally, which refuses with 1015.
    const SRule action = status.identities.present[source] ? SRule(Set::action_copy, source)
                                                           : SRule(Set::action_delete, source);
    // The path shown in questions. Without a usable source URL the item's own path takes its
    // place, so a failure here does not stop the copy.
    const ZubDescStr source_path = [&] {
        try
        {
            if (const ZPUrlPtr url = get_item_url(source, *item))
                return url->get_editable_path();
        }
        catch (const ZubError&)
        {
            ZubError::clear_thread_description();
        }
        return item_path_text(*item);
    }();
    // Logs the failure and asks what to do. The returned error concerns the asking itself and must
    // be tested first; retry is meaningful only when that is below 1000.
    const auto ask_retry = [&](const ZubError& failure, const char* format, bool& retry) -> ZubError {
        const ZubDescriptiveError error(failure);
        log_line(ui, 1, format, item_path_text(*item), error.get_full_text());
        ZubTriState answer = 0;
        const int asked = ask_item_question(question_stop_on_error, source_path, error, settings,
                                            ui, answer);
        retry = asked < 1000 && answer == answer_retry;
        return ZubError(asked >= 1000 ? asked : 0);
    };

    // Step 1, the content check, unless a copy is resumed; the force it decided travels with
    // the copy step.
    bool force = false;
    // A copy already under way is not checked again, as its target may be half written. The
    // decision made before the first write is read back instead.
    if (continuation->get_step() == step_copy)
        force = continuation->get_auxiliary() != 0;
    else
        for (;;)
        {
            continuation->set_step(step_check);
            ZubSmartPtr<ZubContinuation> check = continuation->get_nested();
            ZubError checked;
            // Thrown and returned errors end up in the same variable, so both lead to the same
            // question.
            try
            {
                checked = compare_for_copy(check, *item, source, target, ui, estimating, job);
            }
            catch (const ZubError& thrown)
            {
                checked = thrown;
            }
            continuation->set_nested(check);
            // Unfinished: the step stays at step_check and the nested continuation is kept, so the
            // next call carries on with this check.
            if (checked.code() < 1000 && !ZubContinuation::is_over(check))
                return ZubError();
            if (checked.code() < 1000)
            {
                // The estimate cannot compare contents: a pair the metadata leaves open (or
                // that the work will not compare) counts as copied, as the work may copy it.
                const bool decided = (status.identities.flags & SFolderItemComparisonState::flag_metadata) &&
                                     status.identities.metadata_block.known[source][target];
                // In the working pass a completed check leaves force off, and the stored
                // comparison then decides whether something is written.
                force = estimating && (!decided || !job.wants(jstat_metadata_comparisons));
                break;
            }
            // Comparing was not wanted, so whether the sides are equal is unknown, and the item is
            // copied without that knowledge.
            if (checked.code() == 1015)
            {
                ZubError::clear_thread_description();
                force = true;
                break;
            }
            bool retry = false;
            const ZubError asked = ask_retry(checked, "While comparing for %s: %s", retry);
            if (asked.code() >= 1000)
                return asked;
            if (!retry)
                return finish();
            // A second attempt starts with a new nested continuation, not with the state of the
            // failed one.
            continuation->set_nested(ZubSmartPtr<ZubContinuation>());
        }

    // Only the target is an output, so only it can get an action.
    bool outputs[kRoleCount];
    for (std::int32_t role = 0; role < kRoleCount; ++role)
        outputs[role] = copy.locations.roles[role].output;
    WriteActions actions;
    fnRoleWriteActions(status, action, outputs, force, actions);
    // If no role got an action, nothing is prepared, tallied or reset for this item.
    bool acted = false;
    for (const SRule& role_action : actions)
        acted = acted || role_action.action != Set::action_none;
    if (!acted)
        return finish();

    bool skip = false;
    for (;;)
    {
        ZubError code;
        {
            // The scope ends with these braces, before the writing starts; apply_write_actions
            // gets the job itself for its own counting.
            const ZPVDJobTallyScope tally(&job);
            code = prepare_write_targets(action, actions, copy.locations, *item, skip, settings, ui,
                                         estimating, tally.get());
        }
        // Recorded in estimates as well, since the visit limit must keep out of the folder in both
        // passes. A retry finds the entry already there and changes nothing.
        if (action.action == Set::action_delete)
            copy.deleted.emplace(item.pointer(), item);
        if (!skip && code.code() < 1000)
        {
            // On the first entry the step and the force are saved, so that a later call skips the
            // check. On a resumed call the step is already set, and the nested writing must not be
            // dropped.
            if (continuation->get_step() != step_copy)
            {
                continuation->set_step(step_copy);
                continuation->set_auxiliary(force ? 1 : 0);
                continuation->set_nested(ZubSmartPtr<ZubContinuation>());
            }
            ZubSmartPtr<ZubContinuation> writing = continuation->get_nested();
            std::int32_t role = folder_no_role;
            int count = 0;
            try
            {
                code = apply_write_actions(writing, *item, status, copy.locations, actions,
                                           settings, ui, &job, role, count, nullptr);
            }
            catch (const ZubError& thrown)
            {
                code = thrown;
            }
            continuation->set_nested(writing);
            // Not finished yet: step_copy remains set, and the next call comes back here after
            // preparing the targets again.
            if (code.code() < 1000 && !ZubContinuation::is_over(writing))
                return ZubError();
            continuation->set_nested(ZubSmartPtr<ZubContinuation>());
            continuation->set_step(step_idle);
        }
        if (code.code() == 1015)
        {
            // An operation that is not wanted: the item is left as it is.
            ZubError::clear_thread_description();
            skip = true;
        }
        if (skip || code.code() < 1000)
            break;
        bool retry = false;
        const ZubError asked = ask_retry(code, "While writing for %s: %s", retry);
        if (asked.code() >= 1000)
            return asked;
        if (!retry)
        {
            skip = true;
            break;
        }
        // The retry repeats the preparation and the writing. The content check is not repeated, as
        // its decision is still held in force.
        continuation->set_step(step_idle);
        continuation->set_nested(ZubSmartPtr<ZubContinuation>());
    }

    // Listed and compared again, as a new item of the document.
    if (!skip && !estimating)
        item->reset(copy.serial, false, false, false);
    // Skipped items end here too, so they take part in the progress and can be the point at which
    // the job is stopped.
    return finish();
}

// The return code says whether the check could be made, not what it found: the verdict is in the
// item's status. 1015 stands for a comparison that is not wanted, which the caller answers by
// copying without one.
ZubError Document::compare_for_copy(ZubSmartPtr<ZubContinuation>& continuation,
                                    ZPFolderDiffTreeObject& item, std::int32_t source,
                                    std::int32_t target, NQUserInterface* ui, bool estimating,
                                    SMultiPassJobCtxt& job)
{
    SFolderItemDiffStatus& status = get_item_status_of(item);
    // References into the status, so an answer stored during this call is seen through them
    // without fetching it again.
    const SFolderItemComparisonState& identities = status.identities;
    // With the item on one side only, its presence already decides between creating and deleting.
    if (identities.present[source] != identities.present[target])
        return ZubError();
    // Counted before it may be refused, so the tally includes comparisons that are not wanted. The
    // estimate is not refused here; generic_copy_item sets its force by the same test.
    job.count(jstat_metadata_comparisons, 0);
    if (!estimating && !job.wants(jstat_metadata_comparisons))
    {
        ZubError::clear_thread_description();
        return ZubError(1015);
    }
    // Both conditions are needed: the flag says that the block was computed, and the matrix entry
    // says that it has an answer for this pair.
    const auto decided = [&](std::uint32_t flag, const SSidesEqualityMatrix& block) {
        return (identities.flags & flag) != 0 && block.known[source][target];
    };
    if (decided(SFolderItemComparisonState::flag_metadata, identities.metadata_block))
        return ZubError();
    // The weight is what would be read from both sides: 3000 and 5000 bytes count as 8000. The
    // estimate ends right after this and reads no contents.
    job.count(jstat_content_comparisons,
              side_bytes(status.metadata[source]) + side_bytes(status.metadata[target]));
    if (estimating || decided(SFolderItemComparisonState::flag_content, identities.content_block))
        return ZubError();
    if (!job.wants(jstat_content_comparisons))
    {
        ZubError::clear_thread_description();
        return ZubError(1015);
    }
    if (!continuation)
        continuation = new ZubContinuation();
    // A positive step means that a comparison on this continuation has not ended, and starting a
    // second one is refused.
    if (continuation->get_step() > 0)
        return ZubError(1002, "in ZPVindleFoldersDocument::compare_for_copy, a comparison step "
                              "is already running");
    continuation->set_step(step_idle);
    // The source shown as left, the target as right.
    RoleMap map;
    // Roles are the index and sides the value: copying role 2 to role 0 gives 1, none, 0, none,
    // and the result comes back to the right roles through the task's folder_roles.
    fnInitSidesStatus(map);
    map[source] = 0;
    map[target] = 1;
    // Two local files: their bytes decide, since the copy is to reproduce them; any other
    // pair goes to its comparison document.
    CZUBList<SMergeDocumentActivity> activities;
    // Exactly this one activity, because create_item_comparison_task considers bytes only for a
    // list holding nothing but the plain comparison.
    activities.AddTail(SMergeDocumentActivity(SMergeDocumentActivity::kind_merge, merge_format_none, true));
    ZubSmartPtr<ZPVDItemComparisonTask> task;
    create_item_comparison_task(ZubSmartPtr<ZPFolderDiffTreeObject>(&item), task, 0, map, activities,
                                false);
    // Without a task, or with one that needs documents, the comparison goes on to
    // open_item_document below.
    if (task && task->bytes_only)
    {
        NQNoUserInterface quiet;
        // The user interface doubles as the breaker so that the user can stop a long read; without
        // one, the quiet object, which outlives the loop, takes its place.
        ZubRunnableBreaker* breaker = ui ? static_cast<ZubRunnableBreaker*>(ui) : &quiet;
        // The task is run again as long as it sets the flag, so the outcome is read only after its
        // last pass.
        for (bool again = true; again;)
        {
            again = false;
            task->run(false, again, breaker);
        }
        const ZubDescriptiveError outcome = task->get_outcome();
        if (outcome.code() >= 1000)
            return outcome.as_error();
        ZubDataSet summary;
        if (task->is_identical())
            task->fill_identical_summary(summary);
        else
            task->fill_different_summary(summary);
        // Stored as an explicit result, not an automatic one, so conflicts of a three-way merge
        // are looked for even when the action is already resolved.
        store_comparison_summary(status, summary, task->folder_roles, false);
        return ZubError();
    }
    // Released on return: computing in mode 0 has stored the summary in the item, which is all the
    // copy needs.
    ZubSmartPtr<ZPVindleDocument> document;
    return open_item_document(item, map, false, true, true, 0, nullptr, document, ui);
}
