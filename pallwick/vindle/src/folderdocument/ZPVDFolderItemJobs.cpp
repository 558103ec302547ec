// The item job runner of the folder document, its progress wrapper, the check of already
// resolved and written items and the deletion of items.
#include "pallwick/vindle/src/folderdocument/ZPVDFolderItemJobs.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "pallwick/vindle/src/document/ZPVDDocumentOutputsSupport.h"

#include <algorithm>
#include <memory>
#include <wx/utils.h>

using Document = ZPVindleFoldersDocument;
using ItemIterator = Document::ItemIterator;
using ItemCursor = Document::ItemCursor;

namespace
{
constexpr const char* domain = "nordtafel-pallwick-vindle";

constexpr std::int32_t q_items_resolved = 36;
constexpr std::int32_t q_items_written = 37;
constexpr std::int32_t q_simulate = 45;

// The context of static_delete_document.
struct SDeleteJob
{
    Document* document;
    std::int32_t role;
    bool several;
};

// The accumulator of static_check_item_resolved_and_written: per state 0 none, 1 all, 2 mixed.
struct SResolvedAndWritten
{
    Document* document;
    std::int64_t count = 0;
    int resolved = 2;
    int written = 2;
};

// Sets a flag for the scope; its value before comes back at the end (runs nest).
struct SFlagScope
{
    bool& flag;
    const bool saved;
    explicit SFlagScope(bool& flag) : flag(flag), saved(flag) { flag = true; }
    ~SFlagScope() { flag = saved; }
};

struct SHoldScope
{
    ZPGuiTemplatedObjectManagement& management;
    explicit SHoldScope(ZPGuiTemplatedObjectManagement& management) : management(management)
    {
        management.hold_updates(false);
    }
    ~SHoldScope() { management.hold_updates(true); }
};
} // namespace

// ---- Job slots ----------------------------------------------------------------------------------

bool Document::SAsynchronousJobs::is_empty() const
{
    for (std::uint32_t i = 0; i < nb_elem(); ++i)
        if ((*this)[i].iterator)
            return false;
    return true;
}

bool Document::SAsynchronousJobs::find_free_job(std::uint32_t& index) const
{
    for (std::uint32_t i = 0; i < nb_elem(); ++i)
        if (!(*this)[i].iterator)
        {
            index = i;
            return true;
        }
    return false;
}

bool Document::SAsynchronousJobs::find_ready_job(std::uint32_t& index) const
{
    for (std::uint32_t i = 0; i < nb_elem(); ++i)
    {
        const SAsynchronousJob& job = (*this)[i];
        if (job.iterator && (!job.continuation || ZubContinuation::tasks_finished(*job.continuation)))
        {
            index = i;
            return true;
        }
    }
    return false;
}

bool Document::SAsynchronousJobs::static_check_progress(void* jobs)
{
    std::uint32_t index = 0;
    return static_cast<const SAsynchronousJobs*>(jobs)->find_ready_job(index);
}

ZubError Document::SAsynchronousJobs::wait_for_ready_job(NQUserInterface* ui, std::uint32_t& index,
                                                         std::int64_t wait)
{
    if (wait < 0 && !ZPVDOutputs::wait_breaker(ui)->vrb_wait_until(&static_check_progress, this, -1))
    {
        ZubError::clear_thread_description();
        return ZubError(1004);
    }
    if (find_ready_job(index))
        return ZubError();
    if (wait > 0)
    {
        wxMicroSleep(static_cast<unsigned long>(wait));
        if (find_ready_job(index))
            return ZubError();
    }
    ZubError::clear_thread_description();
    return ZubError(1030);
}

// ---- The runner ---------------------------------------------------------------------------------

std::uint32_t Document::item_job_slots_count() const
{
    int connections = 0;
    for (std::int32_t role = 0; role < kRoleCount; ++role)
    {
        const ZPUrlPtr url = get_role_base_url(role);
        if (!url)
            continue;
        if (const ZubSmartPtr<IZPDCFileSystem> system = url->get_file_system())
            connections = std::max(connections, system->get_parallel_connections_count());
    }
    return std::uint32_t(connections) + 1;
}

ZubError Document::run_items_job(ItemJob job, const ItemCursor& items, ItemIterator& position,
                                 NQUserInterface* ui, SNQUserSettings* settings, void* user)
{
    // Without a job, user data is the built-in job's.
    if (!job && user)
        job = &static_builtin_job;
    const SFlagScope running(item_job_running);
    ZubSmartPtr<ItemCursor> walk = items.clone();
    std::unique_ptr<SNQUserSettings> own_settings;
    if (!settings)
    {
        own_settings.reset(new SNQUserSettings());
        settings = own_settings.get();
    }
    SAsynchronousJobs jobs;
    if (!jobs.allocate(item_job_slots_count()))
        return ZubError(1024, "FixedStorage");
    const SHoldScope hold(m_management);

    for (;;)
    {
        std::uint32_t slot = 0;
        const bool slot_free = jobs.find_free_job(slot);
        std::uint32_t ready = 0;
        ZubError code = jobs.wait_for_ready_job(ui, ready, slot_free && walk ? 0 : -1);
        if (code.code() >= 1000 && code.code() != 1030)
            return code;
        const bool continued = code.code() < 1000;
        ZubSmartPtr<ItemCursor> use;
        if (continued)
        {
            slot = ready;
            use = jobs[slot].iterator;
        }
        else
        {
            ItemIterator next;
            code = walk->next_item(ui, next);
            if (code.code() >= 1000)
                return code;
            position = next;
            if (next.IsEnd() || !get_tree_object(next))
                walk = ZubSmartPtr<ItemCursor>();
            use = walk;
        }

        SAsynchronousJob& entry = jobs[slot];
        if (job && use)
        {
            bool stop = false;
            code = job(entry.continuation, *use, get_tree_object(use->get_current_item()), stop,
                       *settings, ui, user);
            if (code.code() >= 1000 && code.code() != 1015)
                return code;
        }
        if (ZubContinuation::is_over(entry.continuation))
        {
            entry.iterator = ZubSmartPtr<ItemCursor>();
            entry.continuation = ZubSmartPtr<ZubContinuation>();
        }
        else if (!continued && use)
            entry.iterator = use->clone();

        if (!continued && walk && walk->is_job_end(position))
            walk = ZubSmartPtr<ItemCursor>();
        if (!walk && jobs.is_empty())
            return ZubError();
    }
}

ZubError Document::run_items_job_with_progress(ItemJob job, const ZubDescStr& title,
                                               const ItemCursor& items, ItemIterator& position,
                                               NQUserInterface* ui, SNQUserSettings* settings,
                                               void* user)
{
    if (ui)
    {
        ui->enter_progress_zone(0);
        ui->set_work_type_title(title);
    }
    ZubError code;
    try
    {
        code = run_items_job(job, items, position, ui, settings, user);
    }
    catch (const ZubError& error)
    {
        code = error;
    }
    // Leaving the zone may log: the failure keeps its own description.
    const ZubDescriptiveError failure(code);
    if (ui)
        ui->leave_progress_zone();
    report_error(this, failure.as_error(), ui);
    return failure.as_error();
}

// ---- Resolved and written items -----------------------------------------------------------------

ZubError Document::static_check_item_resolved_and_written(
    ZubSmartPtr<ZubContinuation>&, ItemCursor&, const ZubSmartPtr<ZPFolderDiffTreeObject>& item,
    bool& stop, SNQUserSettings&, NQUserInterface* ui, void* context)
{
    stop = false;
    auto& accumulator = *static_cast<SResolvedAndWritten*>(context);
    if (!item)
        return ZubError();
    int resolved = 0, written = 0;
    try
    {
        const ItemPosition record = accumulator.document->get_item_status(*item, false);
        if (record.IsEnd())
            throw ZubError(1003, "in check_items_resolved_and_written, item without status");
        resolved = record->get_resolution_state(*accumulator.document) == 1;
        written = record->result_action.action != SZPVindleRulesSet::action_none;
    }
    catch (const ZubError& error)
    {
        report_error(accumulator.document, error, ui);
        return ZubError();
    }
    if (accumulator.count == 0)
    {
        accumulator.resolved = resolved;
        accumulator.written = written;
    }
    else
    {
        if (accumulator.resolved != resolved)
            accumulator.resolved = 2;
        if (accumulator.written != written)
            accumulator.written = 2;
    }
    ++accumulator.count;
    return ZubError();
}

ZubError Document::check_items_resolved_and_written(NQUserInterface* ui, const ItemCursor& items,
                                                    bool ask_resolved, bool ask_written,
                                                    bool& change_resolved, bool& change_written)
{
    change_resolved = false;
    change_written = false;
    SResolvedAndWritten accumulator{this};
    if (ask_resolved || ask_written)
    {
        ItemIterator position;
        const ZubError code = run_items_job(&static_check_item_resolved_and_written, items,
                                            position, ui, nullptr, &accumulator);
        if (code.code() >= 1000)
            return code;
    }
    if (accumulator.count == 0)
        return ZubError();
    if (accumulator.count == 1)
    {
        change_resolved = true;
        change_written = true;
        return ZubError();
    }
    SNQUserSettings questions;
    return ask_change_resolved_or_written(questions, ui, ask_resolved && accumulator.resolved != 0,
                                          ask_written && accumulator.written != 0,
                                          change_resolved, change_written);
}

// ---- Deleting items -----------------------------------------------------------------------------

ZubError Document::static_delete_document(ZubSmartPtr<ZubContinuation>&, ItemCursor&,
                                          const ZubSmartPtr<ZPFolderDiffTreeObject>& item, bool&,
                                          SNQUserSettings& settings, NQUserInterface* ui,
                                          void* context)
{
    const auto& job = *static_cast<const SDeleteJob*>(context);
    if (!item || job.role < 0 || job.role >= kRoleCount || !item->get_fsp_role_item(job.role))
        return ZubError();
    ZPTargetList targets;
    try
    {
        STargetDescription target;
        target.url = job.document->get_item_url(job.role, *item);
        targets.AddTail(target);
    }
    catch (const ZubError& error)
    {
        return error;
    }
    IZPDCFileSystemItem::SFileMetaData expected;
    expected.flags = IZPDCFileSystemItem::SFileMetaData::present_deleted;
    expected.deleted = true;
    bool skip = false;
    const bool simulate = settings.get_answer(q_simulate) == 1;
    // Several items: each question may skip its item (the keyworded questions), so one refusal
    // does not end the run.
    return ZubError(prepare_targets_for_writing(targets, expected, job.several, skip, settings, ui,
                                                false, simulate, nullptr));
}

ZubError Document::delete_items(ItemCursor& items, std::int32_t role, NQUserInterface* ui,
                                const SNQUserSettings* settings, bool with_progress)
{
    items.set_visit_limit({&visit_recursive_limit_none, nullptr});
    SDeleteJob job{this, role, false};
    const ZubError several = has_several_items(items, ui, job.several);
    if (several.code() >= 1000)
        return several;
    SNQUserSettings answers;
    if (settings)
        answers = *settings;
    ItemIterator position;
    if (with_progress)
        return run_items_job_with_progress(&static_delete_document,
                                           zub_translate("Deleting...", domain), items, position,
                                           ui, &answers, &job);
    return run_items_job(&static_delete_document, items, position, ui, &answers, &job);
}
