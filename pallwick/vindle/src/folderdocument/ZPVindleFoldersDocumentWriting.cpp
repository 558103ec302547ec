// Writing folder merge results: the writing job over the items, the pre-write checks and
// their questions, the preparation of an item's targets, its copies and folder creations
// role by role, the merged document of a file pair written to every merging role at once,
// the written state, and the items a sub-document wrote by hand.
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderComparisonsScheduler.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderItemIterators.h"
#include "pallwick/vindle/src/folderdocument/ZPVDJobTallyScope.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"

#include <memory>

using Document = ZPVindleFoldersDocument;
using Set = SZPVindleRulesSet;
using Meta = IZPDCFileSystemItem::SFileMetaData;

namespace
{
constexpr const char* domain = "nordtafel-pallwick-vindle";
constexpr std::int32_t question_stop_on_error = 9;
constexpr std::int32_t question_stop_on_unresolved = 10;
constexpr ZubTriState answer_retry = 1;
constexpr ZubTriState answer_stop = 1;

const SMergeDocumentActivity& item_comparison_activity()
{
    static const SMergeDocumentActivity activity(SMergeDocumentActivity::kind_merge,
                                                 merge_format_none, true);
    return activity;
}

ZubRunnableBreaker* breaker_of(NQUserInterface* ui, NQNoUserInterface& quiet)
{
    return ui ? static_cast<ZubRunnableBreaker*>(ui) : &quiet;
}

// The item at `url` exists (bound, not deleted).
bool exists(const ZPUrlPtr& url, NQUserInterface* ui)
{
    try
    {
        const ZubSmartPtr<IZPDCFileSystemItem> item = IZPDCVFSUrl::bind(*url);
        return item && !item->get_metadata(Meta::present_deleted, true, ui).is_deleted();
    }
    catch (const ZubError&)
    {
        return true;
    }
}

bool side_is_folder(const ZPFolderDiffTreeObject& item, std::int32_t role)
{
    const ZPFspTreeObject* side = item.get_fsp_role_item(role);
    return side && side->is_present() && side->is_folder() == 1;
}

SDateComparisonSettings copy_dates(const ZPVDFoldersDiffOptions& options, std::int32_t source,
                                   std::int32_t target)
{
    const SZPDateComparison comparison = options.comparison.get_date_comparison(source, target);
    SDateComparisonSettings dates;
    dates.method = comparison.method;
    dates.tolerance = comparison.n_seconds;
    dates.source_shift = comparison.shift_a;
    dates.target_shift = comparison.shift_b;
    dates.coarse = comparison.coarse;
    return dates;
}
} // namespace

// ---- Places and shown items ---------------------------------------------------------------------

Document::SOutputLocations Document::get_output_locations() const
{
    SOutputLocations locations;
    for (std::int32_t role = 0; role < kRoleCount; ++role)
        locations.roles[role] = get_document_options().get_source(role);
    return locations;
}

ZubDescStr Document::item_path_text(const ZPFolderDiffTreeObject& item) const
{
    for (std::int32_t role = 0; role < kRoleCount; ++role)
    {
        if (!item.get_fsp_role_item(role))
            continue;
        try
        {
            if (const ZPUrlPtr url = get_item_url(role, item))
                return url->get_editable_path();
        }
        catch (const ZubError&)
        {
            ZubError::clear_thread_description();
        }
        return ZubDescStr();
    }
    return ZubDescStr();
}

bool Document::is_item_shown(ZPFolderDiffTreeObject& item)
{
    if (item.count_sides() == 0 || !is_item_displayed(item, nullptr))
        return false;
    return !get_item_status_of(item).is_hidden(*this);
}

bool Document::has_write_actions(ZPFolderDiffTreeObject& item, const SFolderItemDiffStatus& status)
{
    return is_item_shown(item) && has_write_actions(status);
}

// ---- The job -----------------------------------------------------------------------------------

ZubError Document::write_items(const ItemCursor& items, bool estimate_only, NQUserInterface* ui,
                               SMultiPassJobCtxt* given, SNQUserSettings* settings)
{
    SMultiPassJobCtxt own;
    SMultiPassJobCtxt& context = given ? *given : own;
    context.listing_mode = 2;
    context.estimate = true;
    context.work = !estimate_only;
    context.spare = false;
    // The runner's progress zone: kind 3 for an estimate only, else 1.
    context.estimating = estimate_only;
    context.work_title = zub_translate("Writing...", domain);
    context.statistics.set_all_wanted(true);
    context.activities.Empty();
    context.activities.AddTail(item_comparison_activity());
    const ZubSmartPtr<ItemCursor> walk = items.clone();
    if (!walk)
        return ZubError();
    walk->set_visit_limit(SVisitLimiter{&static_merge_visit_limit, this});
    SBuiltinJobCtxt builtin{this, 4, true, &context};
    return run_multi_pass_job(nullptr, *walk, context, &builtin, ui, settings);
}

ZubError Document::write_item(const ZubSmartPtr<ZPFolderDiffTreeObject>& item, bool force,
                              SNQUserSettings* given_settings, NQUserInterface* ui,
                              SMultiPassJobCtxt* context, ZPVindleDocument* comparison_document)
{
    if (!item || item->count_sides() == 0)
        return ZubError();
    SNQUserSettings fresh;
    SNQUserSettings& settings = given_settings ? *given_settings : fresh;
    NQNoUserInterface quiet;
    ZubRunnableBreaker* breaker = breaker_of(ui, quiet);
    const bool estimating = context && context->estimating;
    const bool will_work = estimating && context->work;
    const bool spare = estimating && context->spare;
    const bool working = context && !context->estimating;
    SFolderItemDiffStatus& status = get_item_status_of(*item);

    // An earlier write's failure is tried again without asking.
    if (status.error_code == 1114)
        status.reset_error_state();
    if (!comparison_document)
        refresh_item(*item, false, !context || (estimating && !will_work && !spare), true, ui,
                     nullptr);
    if (working && !status.is_summary_computed(*this) && context->job_scheduler)
    {
        ZubSmartPtr<ZPVDItemComparisonTask> task;
        const ZubError waited =
            context->job_scheduler->wait_for_item_task(item, breaker, task, true, true);
        if (waited.code() >= 1000)
            return waited;
    }
    if (!is_item_shown(*item))
        return ZubError();
    if (status.result_action.action == Set::action_merge && !force)
        return ZubError();
    if (will_work)
        context->writing.push_back(std::make_unique<ZPFolderDiffTreeObject::Writing>(item.pointer()));

    SRule action;
    WriteActions actions;
    std::int32_t role = folder_no_role;
    int count = 0;
    bool skip = false;
    ZubError outcome = check_item_for_job(4, item, skip, settings, ui, context);
    if (outcome.code() == 1004)
        return outcome;
    if (outcome.code() == 1088 || (outcome.code() < 1000 && skip))
        return ZubError();
    if (outcome.code() < 1000)
    {
        try
        {
            outcome = determine_write_actions(*this, status, actions, force, action);
        }
        catch (const ZubError& thrown)
        {
            outcome = thrown;
        }
        if (outcome.code() == 1088)
            return ZubError();
    }
    if (outcome.code() < 1000)
    {
        const SOutputLocations locations = get_output_locations();
        ZubSmartPtr<ZubContinuation> continuation;
        for (;;)
        {
            try
            {
                outcome = apply_write_actions(continuation, *item, status, locations, actions,
                                              settings, ui, context, role, count,
                                              comparison_document);
            }
            catch (const ZubError& thrown)
            {
                outcome = thrown;
            }
            if (outcome.code() >= 1000 || ZubContinuation::is_over(continuation))
                break;
            int waited = 0;
            if (!ZubContinuation::wait_for_tasks(continuation, breaker, waited) && waited >= 1000)
            {
                outcome = ZubError(waited);
                break;
            }
        }
    }

    if (!(outcome.code() == 1004 && count == 0))
    {
        const ZubDescriptiveError failure(outcome);
        if (working)
        {
            // The summary goes out of date first: new identities would clear the error.
            status.invalidate_differences_summary(*this);
            status.serial = ++document_serial;
            status.result_action = action;
            status.set_error_state(failure, SFolderItemDiffStatus::error_writing,
                                   failure.code() >= 1000 ? role : folder_no_role);
            if (failure.code() >= 1000 && context->write_failures++ == 0)
                context->first_write_failure = failure;
        }
        if (failure.code() >= 1000)
            log_line(ui, 1, "While writing for %s: %s", item_path_text(*item), failure.get_full_text());
    }
    if (working)
    {
        if (item->writings_in_progress == 0)
            item->notify_async();
        RoleMap automatic;
        fnInitSidesStatus(automatic);
        m_scheduler->schedule_comparison(item, false, automatic);
        if (ui && context->progress_measure)
            ui->report_progress(0, std::int64_t(context->progress_measure(*context, nullptr)));
    }
    if (ui && !ui->yield())
    {
        ZubError::clear_thread_description();
        return ZubError(1004);
    }
    return ZubError();
}

ZubError Document::check_item_for_job(std::int32_t kind,
                                      const ZubSmartPtr<ZPFolderDiffTreeObject>& item, bool& skip,
                                      SNQUserSettings& settings, NQUserInterface* ui,
                                      SMultiPassJobCtxt* context)
{
    skip = false;
    if (kind != 4 || !item)
        return ZubError();
    const bool estimating = context && context->estimating;
    SFolderItemDiffStatus& status = get_item_status_of(*item);
    const ZubDescStr path = item_path_text(*item);
    while (status.error_code >= 1000 && status.error_code != 1114)
    {
        const ZubDescriptiveError error(status.error_code, status.error_description);
        log_line(ui, 2, "Item %s is in error (%s)", path, error.get_full_text());
        if (context)
            context->count(jstat_comparison_errors, 0);
        if (estimating)
        {
            skip = true;
            return ZubError();
        }
        ZubTriState answer = 0;
        const int asked =
            ask_item_question(question_stop_on_error, path, error, settings, ui, answer);
        if (asked >= 1000)
            return ZubError(asked);
        if (answer != answer_retry)
        {
            skip = true;
            return ZubError();
        }
        refresh_item(*item, true, true, false, ui, nullptr);
    }
    if (status.get_resolution_state(*this) != 2)
    {
        ZPVDJobTallyScope tally(context);
        return prepare_item_writing(*item, status, skip, settings, ui, estimating, tally.get());
    }
    log_line(ui, 2, "Item %s is not resolved", path);
    if (context)
        context->count(jstat_unresolved_items, 0);
    if (!estimating)
    {
        ZubTriState answer = 0;
        ZubError asked;
        try
        {
            asked = settings.validate_yesno_question(ui, question_stop_on_unresolved, answer, &path,
                                                     1, 2);
        }
        catch (const ZubError& thrown)
        {
            asked = thrown;
        }
        if (asked.code() >= 1000)
            return asked;
        if (answer == answer_stop)
        {
            ZubError::clear_thread_description();
            return ZubError(1004);
        }
    }
    skip = true;
    return ZubError();
}

ZubError Document::prepare_item_writing(ZPFolderDiffTreeObject& item, SFolderItemDiffStatus& status,
                                        bool& skip, SNQUserSettings& settings, NQUserInterface* ui,
                                        bool estimating, SFolderOperationTally* tally)
{
    skip = false;
    WriteActions actions;
    SRule action;
    const ZubError code = determine_write_actions(*this, status, actions, false, action);
    if (code.code() >= 1000)
        return code;
    return prepare_write_targets(action, actions, get_output_locations(), item, skip, settings, ui,
                                 estimating, tally);
}

ZubError Document::prepare_write_targets(const SRule&, const WriteActions& actions,
                                         const SOutputLocations& locations,
                                         ZPFolderDiffTreeObject& item, bool& skip,
                                         SNQUserSettings& settings, NQUserInterface* ui,
                                         bool estimating, SFolderOperationTally* tally)
{
    skip = false;
    ZPTargetList targets;
    bool deletion = false, folder = false;
    for (std::int32_t role = 0; role < kRoleCount; ++role)
    {
        const SRule& action = actions[role];
        if (action.action == Set::action_none)
            continue;
        targets.AddTail(STargetDescription(
            SSourceDescription(get_item_url(role, item), locations.roles[role]), role));
        deletion = deletion || action.action == Set::action_delete;
        folder = folder || (action.action == Set::action_copy && side_is_folder(item, action.source));
    }
    if (targets.is_empty())
        return ZubError();
    Meta expected;
    expected.flags = Meta::present_folder | Meta::present_deleted;
    expected.deleted = deletion;
    expected.is_folder = folder;
    const int code = prepare_targets_for_writing(targets, expected, true, skip, settings, ui, false,
                                                 estimating, tally);
    if (code >= 1000)
        return ZubError(code);
    // A requested deletion that was done leaves nothing to write, yet the item was written:
    // only a target left in place means the user skipped it.
    if (deletion && skip)
    {
        skip = false;
        if (!estimating)
            for (auto it = targets.Begin(); it != targets.End() && !skip; ++it)
                skip = exists(it->url, ui);
    }
    return ZubError();
}

ZubError Document::apply_write_actions(ZubSmartPtr<ZubContinuation>& continuation,
                                       ZPFolderDiffTreeObject& item, SFolderItemDiffStatus& status,
                                       const SOutputLocations& locations,
                                       const WriteActions& actions, SNQUserSettings& settings,
                                       NQUserInterface* ui, SMultiPassJobCtxt* context,
                                       std::int32_t& role, int& count,
                                       ZPVindleDocument* comparison_document)
{
    bool any = false, merges_only = true;
    for (const SRule& action : actions)
        if (action.action != Set::action_none)
        {
            any = true;
            merges_only = merges_only && action.action == Set::action_merge;
        }
    if (any && merges_only)
        return write_merge_result(item, status, locations, actions, settings, ui, context, role,
                                  count, comparison_document);

    const bool estimating = context && context->estimating;
    if (!continuation && !estimating)
        continuation = new ZubContinuation();
    const std::int32_t resume = estimating ? 0 : continuation->get_step();
    // Deletions were done while the targets were prepared.
    for (std::int32_t target = 0; target < kRoleCount; ++target)
    {
        const SRule& action = actions[target];
        if (action.action != Set::action_copy || target < resume)
            continue;
        role = target;
        const std::int32_t source = action.source;
        if (!estimating && continuation->get_step() != target)
        {
            continuation->set_step(target);
            continuation->set_nested(ZubSmartPtr<ZubContinuation>());
            continuation->get_wait_for().Empty();
        }
        ZubSmartPtr<ZubContinuation> inner;
        if (!estimating)
            inner = continuation->get_nested();
        const ZPUrlPtr target_url = get_item_url(target, item);
        const bool folder = side_is_folder(item, source);
        const SSourceDescription source_description(folder ? ZPUrlPtr() : get_item_url(source, item),
                                                    locations.roles[source]);
        const SSourceDescription target_description(target_url, locations.roles[target]);
        const SDateComparisonSettings dates = copy_dates(folders_options_ro(), source, target);
        // A role the item is absent from is a new file for the copy, whatever was last read.
        Meta target_meta = status.metadata[target];
        if (!status.identities.present[target])
        {
            target_meta = Meta();
            target_meta.flags = Meta::present_deleted;
            target_meta.deleted = true;
        }
        ZPVDJobTallyScope tally(context);
        int code = 0;
        for (;;)
        {
            code = folder ? create_folder_async(inner, target_url, ui, 64, 1, estimating, tally.get())
                          : extended_file_copy_async(inner, source_description, target_description,
                                                     status.metadata[source], target_meta,
                                                     ui, estimating, tally.get(), dates);
            // A step whose runnables are done goes on at once.
            if (code >= 1000 || estimating || ZubContinuation::is_over(inner) ||
                !ZubContinuation::tasks_finished(*inner))
                break;
        }
        if (code >= 1000)
            return ZubError(code);
        if (!estimating)
        {
            continuation->set_nested(inner);
            if (!ZubContinuation::is_over(inner))
                return ZubError();
            continuation->set_nested(ZubSmartPtr<ZubContinuation>());
        }
        ++count;
    }
    continuation = ZubSmartPtr<ZubContinuation>();
    return ZubError();
}

ZubError Document::write_merge_result(ZPFolderDiffTreeObject& item, SFolderItemDiffStatus&,
                                      const SOutputLocations& locations,
                                      const WriteActions& actions, SNQUserSettings&,
                                      NQUserInterface* ui, SMultiPassJobCtxt* context,
                                      std::int32_t& role, int& count,
                                      ZPVindleDocument* comparison_document)
{
    log_line(ui, 5, "Writing merge results for %s", item_path_text(item));
    const ZubSmartPtr<ZPFolderDiffTreeObject> object(&item);
    if (context && context->estimating)
    {
        for (const SRule& action : actions)
            if (action.action == Set::action_merge)
                context->count(jstat_merge_result_writes, 0);
        // The merged document is made while the estimate goes on, ready for the work.
        if (context->work && context->job_scheduler)
        {
            RoleMap automatic;
            fnInitSidesStatus(automatic);
            context->job_scheduler->schedule_comparison(object, false, automatic);
            context->job_scheduler->start_pending_tasks();
        }
        return ZubError();
    }

    ZubSmartPtr<ZPVindleDocument> document;
    // Per comparison role, the folder role it shows.
    std::int32_t shown[4] = {0, 1, 2, 3};
    if (context)
    {
        ZubSmartPtr<ZPVDItemComparisonTask> task;
        if (context->job_scheduler)
        {
            NQNoUserInterface quiet;
            const ZubError waited = context->job_scheduler->wait_for_item_task(
                object, breaker_of(ui, quiet), task, false, true);
            if (waited.code() >= 1000)
                return waited;
        }
        if (!task)
            return ZubError(1007, "expected comparison task not found");
        if (task->get_outcome().code() >= 1000)
            return task->get_outcome().as_error();
        document = task->find_document(item_comparison_activity());
        for (int side = 0; side < 4; ++side)
            shown[side] = task->folder_roles[side];
        if (!document)
            return ZubError(1007, "expected comparison task not found");
    }
    else
    {
        if (!comparison_document)
            return ZubError(1003, "no document at hand to save merge result!");
        document = comparison_document;
    }

    ZPTargetList targets;
    for (std::int32_t target = 0; target < kRoleCount; ++target)
    {
        if (actions[target].action == Set::action_none)
            continue;
        role = target;
        if (context)
            context->count(jstat_merge_result_writes, 0);
        STargetDescription description(
            SSourceDescription(get_item_url(target, item), locations.roles[target]), target);
        // The comparison role showing this folder role lends its encodings.
        for (int side = 0; side < 4; ++side)
            if (shown[side] == target)
            {
                const SSourceDescription& source = document->get_document_options().get_source(side);
                description.loading_encoding->copy_from(*source.loading_encoding);
                description.saving_encoding->copy_from(*source.saving_encoding);
                break;
            }
        targets.AddTail(description);
    }
    // Answers given earlier in the job are not reused for the merged document.
    SNQUserSettings fresh;
    bool skipped = false;
    const ZubError code = write_targets(*document, targets, merge_format_result, true, skipped,
                                        &fresh, ui, nullptr);
    if (code.code() >= 1000)
        return code;
    if (!skipped)
        count += int(targets.Count());
    return ZubError();
}

// ---- Sub-documents that wrote an item's result --------------------------------------------------

void Document::static_link_item_output(ZPVindleFoldersDocument& folders, ZPVindleDocument& document,
                                       SFolderItemDiffStatus& item, NQUserInterface*)
{
    if (!folders.is_output_role(kRoleResult))
        return;
    auto* object = dynamic_cast<ZPObject*>(item.object_link.get_watchable());
    ZPFolderDiffTreeObject* tree_object = object ? fnAsFolderDiffTreeObject(object) : nullptr;
    if (!tree_object)
        return;
    ZPUrlPtr url;
    try
    {
        url = folders.get_item_url(kRoleResult, *tree_object);
    }
    catch (const ZubError&)
    {
        ZubError::clear_thread_description();
        return;
    }
    // The document saves into the item's result place and tells this comparison.
    SOptions& options = document.get_document_options_w();
    options.container_document = &folders;
    SSourceDescription& result = options.get_source_w(kRoleResult);
    result = SSourceDescription(url, folders.get_document_options().get_source(kRoleResult));
    result.output = true;
    auto& linked = folders.m_linked_documents;
    std::erase_if(linked, [](const std::unique_ptr<ZubWatcher<ZPVindleDocument>>& watcher) {
        return !watcher->get_watched_object();
    });
    linked.push_back(std::make_unique<ZubWatcher<ZPVindleDocument>>(nullptr, &document));
}

void Document::detach_linked_documents()
{
    for (const std::unique_ptr<ZubWatcher<ZPVindleDocument>>& watcher : m_linked_documents)
    {
        ZPVindleDocument* document = watcher->get_watched_object();
        if (!document || document->get_document_options().container_document != this)
            continue;
        try
        {
            detach_sub_document(document);
        }
        catch (const ZubError&)
        {
            ZubError::clear_thread_description();
            document->get_document_options_w().container_document = nullptr;
        }
    }
    m_linked_documents.clear();
}

void Document::notify_sub_document_output_end(ZPVDDocument* sub_document, bool success)
{
    auto* document = dynamic_cast<ZPVindleDocument*>(sub_document);
    if (!success || !document || document->get_document_options().container_document != this)
        return;
    // The item is the one whose result place the document wrote.
    const SSourceDescription& output = document->get_document_options().get_source(kRoleResult);
    if (!output.url || !output.output)
        return;
    std::int32_t role = kRoleResult;
    ItemIterator node;
    if (!find_item_by_url(output.url, role, false, nullptr, node) || role != kRoleResult ||
        node.IsEnd())
        return;
    const ZubSmartPtr<ZPFolderDiffTreeObject> item(fnAsFolderDiffTreeObject(node->object.pointer()));
    if (!item)
        return;
    const ZPFolderDiffTreeObject::Writing hold(item.pointer());
    SFolderItemDiffStatus& status = get_item_status_of(*item);
    SZPVindleRulesSet merge;
    merge.set_rule(Set::situation_always, SRule(Set::action_merge, folder_no_role));
    (void)status.apply_rules(merge, status.ignored_by_user, document_serial, true, true, true, false);
    status.identities = SFolderItemComparisonState();
    status.invalidate_differences_summary(*this);
    if (ZPVindleApp* app = get_application())
        app->process_asynchronous_tasks();
    status.result_action = SRule(Set::action_merge, folder_no_role);
    status.serial = document_serial;
    reevaluate_item(*item, true);
}
