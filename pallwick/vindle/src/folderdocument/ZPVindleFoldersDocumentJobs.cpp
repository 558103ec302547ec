// The folder document's multi-pass jobs: the job context and its statistics, the runner that
// chains the listing, estimating and working passes, the built-in job's comparison kinds,
// the comparison of items and the fully-solved test.
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderComparisonsScheduler.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderItemIterators.h"

#include <memory>

using Document = ZPVindleFoldersDocument;

namespace
{
constexpr const char* domain = "nordtafel-pallwick-vindle";

// One row per job statistic: the untranslated label and the number of the question that belongs to
// it, or -1 where there is none.
struct SStatisticInfo
{
    const char* label;
    std::int32_t question;
};

// Indexed by statistic number, so the order of the rows is part of the contract: index 12 gives
// "Content comparisons" and question 32. A new statistic needs a row at its own index; a missing
// last row would compile and leave a null label and question 0. Labels stay plain literals here
// and are translated at each look-up.
const SStatisticInfo statistic_infos[Document::job_statistics_count] = {
    {"Folder creations", 25},
    {"File creations", 26},
    {"Overwriting older files", 27},
    {"Overwriting newer files", 28},
    {"Overwriting files with same date", 29},
    {"Overwriting files (no date available)", 30},
    {"Folder deletions", 17},
    {"File deletions", 21},
    {"Folder unlocks", -1},
    {"File unlocks", 11},
    {"Access errors", -1},
    {"Plain text file recognitions and conversions", 31},
    {"Content comparisons", 32},
    {"Metadata comparisons", 33},
    {"Text conversions", -1},
    {"Merge result writes", -1},
    {"Operations on masked items", 34},
    {"Unresolved items", -1},
    {"Comparison errors", -1},
    {"Report generations", -1},
};

// Restores a value when the scope ends, on every way out.
template <typename T>
struct SRestore
{
    T& slot;
    T saved;
    // The value is copied when the guard is made, so the guard has to be declared before the slot
    // is changed, and the slot must outlive it.
    explicit SRestore(T& slot) : slot(slot), saved(slot) {}
    ~SRestore() { slot = saved; }
    SRestore(const SRestore&) = delete;
    SRestore& operator=(const SRestore&) = delete;
};

// A progress zone of a kind, left on every way out.
struct SZone
{
    NQUserInterface* ui;
    SZone(NQUserInterface* ui, int kind) : ui(ui)
    {
        if (ui)
            ui->enter_progress_zone(kind);
    }
    ~SZone()
    {
        if (ui)
            ui->leave_progress_zone();
    }
    SZone(const SZone&) = delete;
    SZone& operator=(const SZone&) = delete;
};

// Switches logging off through the interface for as long as the object lives. A null ui makes both
// ends do nothing, as in SZone.
struct SNoLog
{
    NQUserInterface* ui;
    explicit SNoLog(NQUserInterface* ui) : ui(ui)
    {
        if (ui)
            ui->no_log_zone(true);
    }
    ~SNoLog()
    {
        if (ui)
            ui->no_log_zone(false);
    }
    SNoLog(const SNoLog&) = delete;
    SNoLog& operator=(const SNoLog&) = delete;
};

void report_work(NQUserInterface* ui, const char* text)
{
    if (ui)
        ui->report_current_work(zub_translate(text, domain));
}

const SMergeDocumentActivity& item_comparison_activity()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const SMergeDocumentActivity activity(SMergeDocumentActivity::kind_merge,
                                                 merge_format_none, true);
    return activity;
}

// The sizes of the present, not deleted left, right and ancestor sides.
std::uint64_t compared_bytes(const SFolderItemDiffStatus& item)
{
    std::uint64_t bytes = 0;
    for (const int role : {0, 1, 2})
    {
        // A side without a known size adds nothing, and the test for a positive size keeps a
        // negative one from turning into a huge unsigned number. Left 100, right deleted and
        // ancestor 50 give 150.
        const IZPDCFileSystemItem::SFileMetaData& side = item.metadata[role];
        if (side.has(IZPDCFileSystemItem::SFileMetaData::present_size) && !side.is_deleted() &&
            side.size > 0)
            bytes += std::uint64_t(side.size);
    }
    return bytes;
}

// The walk of the fully-solved test: the answer so far.
struct SFullySolved
{
    Document* document;
    // Starts as true and is only ever lowered by the walk, so a walk that meets no relevant item
    // answers "solved".
    bool solved = true;
};

// Callback for run_items_job, with user pointing to an SFullySolved. An unsolved item is not an
// error: it lowers the flag and returns success, and later items then return at once. Just a real
// failure gives a code of 1000 or more.
ZubError static_fully_solved_item(ZubSmartPtr<ZubContinuation>&, Document::ItemCursor&,
                                  const ZubSmartPtr<ZPFolderDiffTreeObject>& item, bool&,
                                  SNQUserSettings&, NQUserInterface*, void* user)
{
    auto& scan = *static_cast<SFullySolved*>(user);
    if (!scan.solved || !item)
        return ZubError();
    Document& document = *scan.document;
    // Items without a side and items that are not displayed have no influence on the answer.
    if (item->count_sides() == 0 || !document.is_item_displayed(*item, nullptr))
        return ZubError();
    SFolderItemDiffStatus& status = document.get_item_status_of(*item);
    // A recorded result with no write action left means the item is done, so it must not reach the
    // tests below.
    if (status.result_action.action != SZPVindleRulesSet::action_none &&
        !document.has_write_actions(status))
        return ZubError();
    if (status.get_resolution_state(document) == 2)
    {
        scan.solved = false;
        return ZubError();
    }
    SZPVindleRulesSet::SRule per_role[4];
    SZPVindleRulesSet::SRule action;
    const ZubError code = determine_write_actions(document, status, per_role, false, action);
    // Code 1088 from determine_write_actions counts as an unsolved item here, not as a failure;
    // other codes from 1000 up are passed to the caller.
    if (code.code() == 1088)
    {
        scan.solved = false;
        return ZubError();
    }
    if (code.code() >= 1000)
        return code;
    // An action still due for any role means that something remains to be written, so the item is
    // not solved.
    for (const SZPVindleRulesSet::SRule& role_action : per_role)
        if (role_action.action != SZPVindleRulesSet::action_none)
            scan.solved = false;
    return ZubError();
}
} // namespace

// ---- Statistics and the job context -------------------------------------------------------------

ZubDescStr Document::get_statistic_label(std::int32_t statistic)
{
    if (statistic < 0 || statistic >= job_statistics_count)
        return ZubDescStr();
    return zub_translate(statistic_infos[statistic].label, domain);
}

std::int32_t Document::get_statistic_question(std::int32_t statistic)
{
    // An unknown statistic gives the same -1 as a known one that has no question, so callers need
    // a single test.
    if (statistic < 0 || statistic >= job_statistics_count)
        return -1;
    return statistic_infos[statistic].question;
}

Document::SMultiPassJobCtxt::~SMultiPassJobCtxt()
{
    // In list order: each record lowers its item's writes and posts its change.
    while (!writing.empty())
        writing.pop_front();
}

void Document::SMultiPassJobCtxt::reset()
{
    // Clears the results of a run, not its set-up: listing mode, pass switches, hooks and
    // activities stay as the caller chose them.
    statistics.reset();
    first_role = second_role = kRoleUndefined;
    estimating = false;
}

void Document::SMultiPassJobCtxt::copy_from(const SMultiPassJobCtxt& other)
{
    // The counts and sums start afresh; what is taken over is which statistics are wanted, the two
    // roles and the estimating flag. The loop stops at the shorter of the two lists.
    statistics.reset();
    for (std::size_t i = 0; i < statistics.size() && i < other.statistics.size(); ++i)
        statistics.wanted[i] = other.statistics.wanted[i];
    first_role = other.first_role;
    second_role = other.second_role;
    estimating = other.estimating;
}

void Document::SMultiPassJobCtxt::count(std::int32_t statistic, std::uint64_t bytes)
{
    if (statistic < 0 || std::size_t(statistic) >= statistics.size())
        return;
    ++statistics.counts[statistic];
    statistics.sums[statistic] += bytes;
}

std::uint64_t Document::SMultiPassJobCtxt::default_progress_measure(const SMultiPassJobCtxt& context,
                                                                    void*)
{
    // Each wanted operation weighs 1 MiB on top of its bytes, so many small files still move the
    // progress. Three comparisons of 5,000,000 bytes in total give 5,000,000 + 3 * 1,048,576 =
    // 8,145,728.
    return context.statistics.sum_wanted_sums() +
           std::uint64_t(std::uint32_t(context.statistics.sum_wanted_counts())) * (1ull << 20);
}

// ---- The runner -------------------------------------------------------------------------------

ZubError Document::run_multi_pass_job(ItemJob job, const ItemCursor& items,
                                      SMultiPassJobCtxt& context, void* user, NQUserInterface* ui,
                                      SNQUserSettings* settings)
{
    // Up to three passes run over the same items, each from a fresh position: listing if
    // listing_mode is not 0, estimating if estimate is set, working if work is set. A code from
    // 1000 up ends the job, and the scope guards undo the state on the way out. quiet is declared
    // first because breaker may point to it and the resume guard still uses breaker in its
    // destructor.
    NQNoUserInterface quiet;
    ZubRunnableBreaker* breaker = ui ? static_cast<ZubRunnableBreaker*>(ui) : &quiet;
    const SZone zone(ui, context.estimating ? 3 : 1);

    // Only the outermost job (and only a running scheduler) is suspended and resumed here.
    const bool suspend = !m_scheduler->is_suspended();
    if (suspend)
        m_scheduler->suspend(breaker);
    // With a null scheduler the destructor does nothing, which leaves the resuming to the outer
    // job that did the suspending.
    struct SResume
    {
        ZPVDFolderComparisonsScheduler* scheduler;
        ZubRunnableBreaker* breaker;
        ~SResume()
        {
            if (scheduler)
                scheduler->set_running(breaker, true);
        }
    } resume{suspend ? m_scheduler.get() : nullptr, breaker};
    const SRestore<bool> job_flag(item_job_running);
    item_job_running = true;
    // The schedulers made below are local to this call, so whichever one was current before has to
    // be put back.
    const SRestore<ZPVDFolderComparisonsScheduler*> current(current_scheduler);
    SNQUserSettings own_settings;
    // One settings object serves all passes, so an answer stored in it while estimating is still
    // there while working.
    if (!settings)
        settings = &own_settings;

    if (context.listing_mode != 0)
    {
        report_work(ui, "Listing and filtering...");
        ZPVDFolderComparisonsScheduler listing(5);
        CZUBList<SMergeDocumentActivity> activities;
        activities.AddTail(item_comparison_activity());
        listing.initialise(this, m_scheduler_handler, context.listing_mode, activities, nullptr,
                           nullptr, 5);
        listing.set_byte_task_limit(m_scheduler_byte_limit);
        // The listing pass has no context of its own: the null pointer makes
        // run_builtin_job_on_item treat it as a non-working run, so nothing is counted for the
        // caller's statistics.
        SBuiltinJobCtxt builtin{this, context.listing_mode, false, nullptr};
        ZubError code;
        {
            // This inner guard puts the previous scheduler back before process_pending_work runs
            // and before listing is destroyed at the end of the outer block.
            const SRestore<ZPVDFolderComparisonsScheduler*> pass(current_scheduler);
            current_scheduler = &listing;
            ItemIterator position;
            code = run_items_job(nullptr, items, position, ui, settings, &builtin);
            // Comparisons asked during the walk end the pass; a refused wait does not fail it.
            if (code.code() < 1000)
                (void)listing.wait_until_idle(breaker);
        }
        if (code.code() >= 1000)
            return code;
        process_pending_work();
    }

    // A hook set by the caller is kept. The default one casts user to SBuiltinJobCtxt, so a call
    // with a null job must pass that type or null.
    if (!job && !context.task_hook)
        context.task_hook = &static_builtin_job_full_doc_needed;
    std::unique_ptr<ZPVDFolderComparisonsScheduler> job_scheduler;
    // The context belongs to the caller and outlives job_scheduler. Declared after it, this guard
    // is destroyed first and clears the pointer before the scheduler is freed.
    struct SForget
    {
        SMultiPassJobCtxt& context;
        ~SForget() { context.job_scheduler = nullptr; }
    } forget{context};
    if (!context.no_job_scheduler)
    {
        job_scheduler = std::make_unique<ZPVDFolderComparisonsScheduler>(5);
        job_scheduler->initialise(this, m_scheduler_handler, context.work ? 3 : 0,
                                  context.activities, context.task_hook, user, 5);
        job_scheduler->set_byte_task_limit(m_scheduler_byte_limit);
        context.job_scheduler = job_scheduler.get();
        current_scheduler = job_scheduler.get();
    }

    if (context.estimate)
    {
        report_work(ui, "Estimating work...");
        // Logging is held back just when a working pass follows and goes over the same items
        // again; an estimate on its own is logged. The zone ends with this block, before the work
        // starts.
        std::unique_ptr<SNoLog> no_log;
        if (context.work)
            no_log = std::make_unique<SNoLog>(ui);
        context.estimating = true;
        ItemIterator position;
        const ZubError code = run_items_job(job, items, position, ui, settings, user);
        if (code.code() >= 1000)
            return code;
        process_pending_work();
    }

    if (context.work)
    {
        if (ui && !context.work_title.is_empty())
            ui->report_current_work(context.work_title);
        // The total comes from what the estimating pass counted, so it must be read before the
        // statistics are reset below.
        if (ui && context.progress_measure)
            ui->setup_progress(0, std::int64_t(context.progress_measure(context, user)));
        // The wanted marks are carried across the reset so that progress is measured over the same
        // statistics as the total. If four comparisons were estimated, the count goes back to 0
        // and climbs again as the work is done.
        const std::vector<std::uint8_t> wanted = context.statistics.wanted;
        context.statistics.reset();
        context.statistics.wanted = wanted;
        if (ui)
            ui->report_progress(0, 0);
        context.estimating = false;
        ItemIterator position;
        const ZubError code = run_items_job(job, items, position, ui, settings, user);
        if (code.code() >= 1000)
            return code;
        process_pending_work();
    }
    return ZubError();
}

ZubError Document::run_multi_pass_job_reporting_errors(ItemJob job, const ItemCursor& items,
                                                       SMultiPassJobCtxt& context, void* user,
                                                       NQUserInterface* ui,
                                                       SNQUserSettings* settings)
{
    ZubError code;
    // Thrown and returned errors are brought to one code here, so both are reported in the same
    // way. A cancel, 1004, goes back to the caller without a report.
    try
    {
        code = run_multi_pass_job(job, items, context, user, ui, settings);
    }
    catch (const ZubError& error)
    {
        code = error;
    }
    if (code.code() >= 1000 && code.code() != 1004)
    {
        // The failure is captured before the calls on ui, and this one object is both reported and
        // returned.
        const ZubDescriptiveError failure(code);
        if (ui)
        {
            ui->no_progress_zone(true);
            ui->no_progress_zone(false);
        }
        report_error(this, failure.as_error(), ui);
        return failure.as_error();
    }
    return code;
}

// ---- The built-in job -----------------------------------------------------------------------------

ZubError Document::static_builtin_job(ZubSmartPtr<ZubContinuation>&, ItemCursor&,
                                      const ZubSmartPtr<ZPFolderDiffTreeObject>& item, bool&,
                                      SNQUserSettings& settings, NQUserInterface* ui, void* user)
{
    const auto& builtin = *static_cast<const SBuiltinJobCtxt*>(user);
    ZubError code;
    // An exception becomes a code so that the progress report and the yield below still take
    // place.
    try
    {
        code = builtin.document->run_builtin_job_on_item(builtin.kind, item, false, builtin.flag,
                                                         settings, ui, builtin.context);
    }
    catch (const ZubError& error)
    {
        code = error;
    }
    // Progress and the yield come after the item's work, whatever its outcome.
    const SMultiPassJobCtxt* context = builtin.context;
    // Progress moves in a working pass alone; while estimating, the total it would be measured
    // against is not known yet.
    if (ui && context && !context->estimating && context->progress_measure)
        ui->report_progress(0, std::int64_t(context->progress_measure(*context, user)));
    // A refused yield wins over the item's own outcome: even a failure held in code is replaced by
    // the cancel code 1004.
    if (ui && !ui->yield())
    {
        ZubError::clear_thread_description();
        return ZubError(1004);
    }
    return code;
}

// Runs one item through the step chosen by kind: 1 evaluates its display, 2 re-evaluates and
// refreshes it, 3 compares its content, 4 writes it, and anything else gives 1091. For kinds 2 and
// 3 an estimating or context-free call starts the comparison, and a working call waits for the
// task started earlier, so the two passes belong together.
ZubError Document::run_builtin_job_on_item(std::int32_t kind,
                                           const ZubSmartPtr<ZPFolderDiffTreeObject>& item,
                                           bool force, bool flag, SNQUserSettings& settings,
                                           NQUserInterface* ui, SMultiPassJobCtxt* context)
{
    if (!item || item->count_sides() == 0)
        return ZubError();
    NQNoUserInterface quiet;
    ZubRunnableBreaker* breaker = ui ? static_cast<ZubRunnableBreaker*>(ui) : &quiet;
    SFolderItemDiffStatus& status = get_item_status_of(*item);
    // Takes three facts about the item, called once before and once after the work to see whether
    // observers need to be told. status is held by reference, so the second call reads the new
    // values. From (true, false, true) to (true, true, false) counts as a change.
    const auto facts = [&] {
        return std::make_tuple(status.is_summary_computed(*this),
                               (status.identities.flags & SFolderItemComparisonState::flag_content) != 0 ||
                                   status.error_code >= 1000,
                               has_write_actions(status));
    };
    const auto before = facts();
    // A missing context counts as not working, which sends single-item calls such as
    // refresh_item_visibility down the branch that starts comparisons.
    const bool working = context && !context->estimating;

    // A working pass waits for the item's task; 1064 (no task) means it has none to wait for.
    const auto wait_for_task = [&]() -> ZubError {
        if (!current_scheduler)
            return ZubError();
        ZubSmartPtr<ZPVDItemComparisonTask> task;
        const ZubError code = current_scheduler->wait_for_item_task(item, breaker, task, false, false);
        if (code.code() == 1064)
        {
            ZubError::clear_thread_description();
            return ZubError();
        }
        return code;
    };

    ZubError code;
    switch (kind)
    {
    case 1:
        evaluate_item_display(*item);
        break;
    case 2:
        if (!working)
        {
            reevaluate_item(*item, true);
            refresh_item(*item, force, flag, !context || context->work, ui, nullptr);
            if (current_scheduler)
            {
                current_scheduler->start_pending_tasks();
                // Counted just if a task is still waiting or running after the start; an item
                // settled by the refresh itself adds nothing to the estimate.
                if (context && current_scheduler->is_pending_or_running(item.pointer()))
                    context->count(jstat_content_comparisons, compared_bytes(status));
            }
        }
        else
        {
            code = wait_for_task();
            if (code.code() < 1000 && !status.identities.metadata_block.complete)
                context->count(jstat_content_comparisons, compared_bytes(status));
        }
        break;
    case 3:
        if (working)
        {
            // The sizes are counted after a successful wait, so progress follows finished
            // comparisons rather than scheduled ones.
            code = wait_for_task();
            if (code.code() < 1000)
                context->count(jstat_content_comparisons, compared_bytes(status));
        }
        else if (flag)
            compare_item_now(*item, false, ui, nullptr);
        else if (current_scheduler)
        {
            current_scheduler->schedule_comparison(item, false, {folder_no_role, folder_no_role,
                                                                 folder_no_role, folder_no_role});
            current_scheduler->start_pending_tasks();
            if (context)
                context->count(jstat_content_comparisons, compared_bytes(status));
        }
        break;
    case 4:
        code = write_item(item, force, &settings, ui, context, nullptr);
        break;
    default:
        ZubError::clear_thread_description();
        return ZubError(1091);
    }
    if (code.code() >= 1000)
        return code;
    // A failed item has already returned above, so it is not announced here even if its facts
    // changed. While writes are in progress the notification is left to the write records, which
    // post the change when they are dropped.
    if (facts() != before && item->writings_in_progress == 0)
        item->notify_async();
    return ZubError();
}

bool Document::static_builtin_job_full_doc_needed(ZPVDFolderComparisonsScheduler*,
                                                  ZPVDItemComparisonTask* task, void* user)
{
    // Called with the job's user pointer. Just a writing job, kind 4, can answer true, and then
    // only for a displayed item whose current action is a merge; a null user, task or document
    // gives false.
    const auto* builtin = static_cast<const SBuiltinJobCtxt*>(user);
    if (!builtin || builtin->kind != 4 || !task || !builtin->document)
        return false;
    Document& document = *builtin->document;
    // The scheduled entry holding the task holds its item.
    auto* object = const_cast<ZPFolderDiffTreeObject*>(
        static_cast<const ZPFolderDiffTreeObject*>(task->item));
    if (!object || !object->get_item_status() || !document.is_item_displayed(*object, nullptr))
        return false;
    SZPVindleRulesSet::SRule action;
    return object->get_item_status()->get_action(document, action) &&
           action.action == SZPVindleRulesSet::action_merge;
}

// ---- Comparing items and the fully-solved test ---------------------------------------------------

ZubError Document::compare_items(const ItemCursor& items, bool full_documents, NQUserInterface* ui)
{
    const NQProgressZoneScope zone(ui);
    SMultiPassJobCtxt context;
    // No listing pass is needed. The estimating pass starts the comparisons and counts their
    // sizes, and the working pass then waits for them item by item.
    context.listing_mode = 0;
    context.estimate = true;
    context.work = true;
    for (const std::int32_t wanted : {jstat_text_recognitions, jstat_content_comparisons,
                                      jstat_metadata_comparisons, jstat_report_generations})
        context.statistics.wanted[wanted] = 1;
    context.activities.AddTail(item_comparison_activity());
    // Kind 3 compares content for full documents, kind 2 refreshes the items. builtin points to
    // the local context, which is fine because the job ends before this method returns.
    SBuiltinJobCtxt builtin{this, full_documents ? 3 : 2, false, &context};
    return run_multi_pass_job_reporting_errors(nullptr, items, context, &builtin, ui, nullptr);
}

ZubError Document::is_fully_solved(const ItemCursor& items, NQUserInterface* ui, bool& solved)
{
    // Set first, so that each early return, including a cancel or an incomplete document, leaves
    // the answer at false.
    solved = false;
    // Pending steps are run to the end before judging, since the statuses read below depend on
    // them. A refused yield gives up with 1004.
    while (run_step(ui))
        if (ui && !ui->yield())
        {
            ZubError::clear_thread_description();
            return ZubError(1004);
        }
    ZubDescriptiveError incomplete;
    (void)get_completeness_error(incomplete, &ZPVDDocument::completeness_error_any);
    // An incomplete document is an answer, not a failure: the code is success and solved stays
    // false.
    if (incomplete.code() >= 1000)
        return ZubError();
    SFullySolved scan{this};
    ItemIterator position;
    const ZubError code = run_items_job(&static_fully_solved_item, items, position, ui, nullptr, &scan);
    if (code.code() >= 1000)
        return code;
    solved = scan.solved;
    return ZubError();
}

bool Document::is_in_fully_solved_state(SNQUserSettings*, NQUserInterface* ui)
{
    if (!is_loaded())
        return false;
    const ZubSmartPtr<ItemCursor> compared = make_item_iterator(*this, scope_document);
    const ZubSmartPtr<ItemCursor> scanned = make_item_iterator(*this, scope_document);
    // The comparison comes first so that the scan reads current statuses. Failure, cancel and a
    // missing iterator all read as "not solved", because the caller gets a plain bool.
    if (!compared || !scanned || compare_items(*compared, false, ui).code() >= 1000)
        return false;
    bool solved = false;
    return is_fully_solved(*scanned, ui, solved).code() < 1000 && solved;
}

bool Document::get_side_load_error(std::int32_t role, ZubDescriptiveError& error) const
{
    // The return value is true on each path; the finding is in error, which stays empty for a good
    // side, an unknown role and a role without a URL.
    error = ZubDescriptiveError();
    if (role < 0 || role >= kRoleCount || !get_document_options().get_source(role).url)
        return true;
    // A result output that does not exist yet is made when the merge is saved.
    if (role == kRoleResult && get_document_options().get_source(role).output)
        if (const ZPUrlPtr base = get_role_base_url(role))
        {
            ZubSmartPtr<IZPDCFileSystemItem> item;
            try
            {
                item = IZPDCVFSUrl::bind(*base);
            }
            catch (const ZubError&)
            {
                ZubError::clear_thread_description();
            }
            // A failed bind and an empty result are treated alike, as an output that has yet to be
            // created, so no error is set. An output that does exist goes on to the ordinary
            // folder check.
            if (!item)
                return true;
        }
    // The check reads (and fills) the role's cached source information.
    const ZubError code = const_cast<Document*>(this)->check_base_folder(role, nullptr);
    if (code.code() >= 1000)
        error = ZubDescriptiveError(code);
    return true;
}
