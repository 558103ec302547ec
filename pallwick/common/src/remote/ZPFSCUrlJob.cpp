// Remote jobs: their reference counts, completion, cancellation and suspension. The working
// thread that serves them is the transfer library's (transfers/ZPFSCUrlWorkingThread.cpp).
#include "pallwick/common/src/remote/ZPFSCUrlFileSystemPlugin.h"

#include "Zub/zublib/core/ZubDummyRunnable.h"
#include "Zub/zublib/core/ZubLocker.h"
#include "Zub/zublib/core/ZubRunnableHandler.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/remote/ZPFSCUrlFileSystem.h"
#include "pallwick/common/src/remote/ZPFSCUrlTransferLibrary.h"
#include "pallwick/common/src/services/NQUILog.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/services/ZPApp.h"

using Job = ZPFSCUrlFileSystemPlugin::Job;

namespace
{
// The main thread wakes and its waiters poll their jobs again.
void wake_main_thread()
{
    ZPApp* app = ZPFSCUrlFileSystemPlugin::application();
    ZubRunnableHandler* handler = app ? app->get_runnable_handler() : nullptr;
    // Without an application or a handler the wake-up is skipped; the callers have already
    // published the job's state, so a later poll still finds it.
    if (handler)
        handler->add_runnable(ZubSmartPtr<ZubRunnable>(new ZubDummyRunnable()));
}

} // namespace

// ---- Jobs --------------------------------------------------------------------------------

Job::Job(EJobKind job_kind, NQUserInterface* ui) : kind(job_kind), user_interface(ui)
{
}

Job::~Job()
{
    m_watched.kill_watchable();
    // The transfer's own resources go back through the transfer library that made them.
    fnDeleteTransferHandle(easy_handle);
    // Freed after the handle, which may still point at this list.
    fnFreeTransferCommands(commands);
    delete local_stream;
}

ZubSmartPtr<Zub::INoLockProgress> Job::get_progress_object() const
{
    return ZubSmartPtr<Zub::INoLockProgress>(progress.pointer());
}

void Job::finish(const ZubDescriptiveError& outcome)
{
    // Comes before the flags: a waiter that sees one of them must also find this outcome.
    store_completion(outcome);
    // A poll between this store and set_task_finished sees neither flag and answers false; the
    // wake-up at the end brings the waiter back.
    m_waiting.store(false, std::memory_order_release);
    set_started();
    set_task_finished();
    wake_main_thread();
}

// The finished flag stays unset, so the waiter keeps polling, and its next is_task_finished call
// deals with the outcome.
void Job::suspend(const ZubDescriptiveError& outcome)
{
    store_completion(outcome);
    m_waiting.store(true, std::memory_order_release);
    wake_main_thread();
}

void Job::cancel()
{
    // A job that has already ended keeps its own outcome instead of 1004.
    if (ZubRunnable::is_task_finished())
        return;
    if (ZPFSCUrlFileSystemPlugin* plugin = ZPFSCUrlFileSystemPlugin::existing_instance())
        plugin->wake();
    store_completion(ZubDescriptiveError(1004, nullptr));
    set_started();
    set_task_finished();
}

// Although const, this poll can resubmit the job or block in a dialog, so call it only from the
// waiter's thread.
bool Job::is_task_finished() const
{
    if (ZubRunnable::is_task_finished())
        return true;
    if (!m_waiting.load(std::memory_order_acquire))
        return false;
    // Suspended: dealt with here, on the waiter's thread, where dialogs may be shown.
    Job& self = *const_cast<Job*>(this);
    // Keeps the job alive through the dialogs below, and is the counted pointer that submit_job
    // takes.
    const ZubSmartPtr<Job> keep(&self);
    ZPFSCUrlFileSystemPlugin* plugin = ZPFSCUrlFileSystemPlugin::existing_instance();
    const ZubDescriptiveError outcome = stored_completion();
    const auto hand_over = [&]
    {
        // Cleared before the hand-over, because the working thread may suspend the job again at
        // once and a later clear would wipe out that new request.
        self.m_waiting.store(false, std::memory_order_release);
        if (!plugin || plugin->submit_job(keep) >= 1000)
            self.finish(ZubDescriptiveError(1004, nullptr));
        // Usually false, so the waiter goes on waiting for the new attempt; true when the job has
        // ended meanwhile, as after a refused submission.
        return ZubRunnable::is_task_finished();
    };
    if (outcome.code() == 1013)
        return hand_over();
    if (outcome.code() != 1095 || !plugin || !site)
    {
        self.finish(outcome);
        return true;
    }
    wxWindow* window = user_interface ? user_interface->ui_get_scope() : nullptr;
    if (!window)
    {
        self.finish(outcome);
        return true;
    }
    if (!asks_credentials)
    {
        // The exchange lets one job claim the site's prompt. The first job moves the count from 0
        // to 1; another that finds 1 ends with its own outcome and shows no dialog. If the first
        // is refused again, it takes the else branch and makes it 2.
        int expected = 0;
        if (!site->credentials_prompt_count.compare_exchange_strong(expected, 1))
        {
            self.finish(outcome);
            return true;
        }
        self.asks_credentials = true;
    }
    else
        ++site->credentials_prompt_count; // asked again after a refused new attempt
    // The dialogue that failed, for the dialog to show.
    wxString transcript;
    if (self.transcript)
    {
        CombStorage<NQUILog::SLogEntry> entries;
        self.transcript->copy_pending(entries);
        for (unsigned long i = 0; i < entries.nb_elem(); ++i)
            transcript << entries[i].message << "\n";
    }
    const ZPFSCUrlFileSystemPlugin::SDialogHooks& hooks = ZPFSCUrlFileSystemPlugin::dialog_hooks();
    bool accepted = false;
    const ZubError::Description* detail = outcome.description().pointer();
    // Sub-code 100 leads to the proxy dialog; any other, or no description, leads to the site's
    // credentials.
    if (detail && detail->sub_code == 100)
    {
        ZPFSCUrlRemoteSiteOptions options = plugin->options_copy();
        NQUri* proxy = nullptr;
        if (options.choose_proxy(site->definition_copy(), proxy) && proxy && hooks.edit_proxy
            && hooks.edit_proxy(window, *proxy, transcript))
        {
            // The working thread alone changes the plug-in's options, so the new ones travel as a
            // job of their own. It is waited for before the failed job is handed over again; its
            // result does not affect the retry.
            ZubSmartPtr<Job> apply(new Job(job_apply_options, user_interface));
            apply->new_options = new ZPFSCUrlRemoteSiteOptions(options);
            (void)plugin->submit_job_and_wait(apply, user_interface);
            accepted = true;
        }
    }
    else
    {
        // The dialog edits a local copy, so cancelling it leaves the site's definition as it was.
        SRemoteSiteDefinition definition = site->site_definition();
        if (hooks.edit_site_credentials && hooks.edit_site_credentials(window, definition, transcript))
        {
            site->set_site_definition(definition);
            accepted = true;
        }
    }
    if (accepted)
        return hand_over();
    // Reached when the dialog was declined or its hook is not registered: the site records the
    // error and the job ends with it.
    site->set_refused_error(outcome);
    self.finish(outcome);
    return true;
}

