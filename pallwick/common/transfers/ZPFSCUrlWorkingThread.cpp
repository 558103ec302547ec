// The working thread's loop with its scheduling passes, start conditions, answers from the
// cache and new options (the transfer library's side: every libcurl call lives here and in
// ZPFSCUrlTransfers.cpp).
#include "pallwick/common/src/remote/ZPFSCUrlFileSystemPlugin.h"

#include "Zub/zublib/core/ZubDummyRunnable.h"
#include "Zub/zublib/core/ZubLocker.h"
#include "Zub/zublib/core/ZubRunnableHandler.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/remote/ZPFSCUrlFileSystem.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/services/ZPApp.h"

#include <curl/curl.h>
#include <curlpp/Easy.hpp>
#include <curlpp/Exception.hpp>
#include <curlpp/Multi.hpp>

#include <mutex>
#include <sys/select.h>
#include <wx/utils.h>

using Job = ZPFSCUrlFileSystemPlugin::Job;

namespace
{
// The test seam called before each start; set from the test's thread.
std::mutex serve_hook_lock;
std::function<void(Job&)> serve_hook;

std::function<void(Job&)> current_serve_hook()
{
    std::lock_guard<std::mutex> held(serve_hook_lock);
    return serve_hook;
}

int site_limit(const ZPFSCUrlFileSystem& site)
{
    // Below 1 no job would ever start: such a limit counts as 1.
    const int limit = site.get_parallel_connections_count();
    return limit < 1 ? 1 : limit;
}
} // namespace

// ---- The loop ----------------------------------------------------------------------------

void ZPFSCUrlFileSystemPlugin::set_serve_hook(std::function<void(Job&)> hook)
{
    std::lock_guard<std::mutex> held(serve_hook_lock);
    serve_hook = std::move(hook);
}

std::int32_t ZPFSCUrlFileSystemPlugin::run_loop(WorkingThread& thread)
{
    m_wake.store(false);
    curlpp::Multi multi;
    int running = 0;
    int last_running = 0;
    std::uint64_t last_handed_over = 0;
    while (!thread.should_stop())
    {
        const std::uint64_t handed_over = m_handed_over.load(std::memory_order_acquire);
        const bool woken = m_wake.exchange(false, std::memory_order_acq_rel);
        const bool due = handed_over != last_handed_over || running != last_running || woken
                         || (!m_wake_date.is_null()
                             && ZubDate::compare(m_wake_date, ZubDate::now()) <= 0);
        bool changed = false;
        if (due)
        {
            last_handed_over = handed_over;
            changed = schedule_jobs(multi, running);
            last_running = running;
        }
        if (!changed)
        {
            if (running == 0)
                wxMilliSleep(1);
            else
            {
                fd_set reads, writes, errors;
                FD_ZERO(&reads);
                FD_ZERO(&writes);
                FD_ZERO(&errors);
                int highest = -1;
                try
                {
                    multi.fdset(&reads, &writes, &errors, &highest);
                }
                catch (const curlpp::RuntimeError&)
                {
                    highest = -1;
                }
                timeval wait{0, 5000};
                (void)select(highest + 1, &reads, &writes, &errors, &wait);
            }
        }
        try
        {
            // curlpp answers true for "done" here (libcurl no longer asks to be called
            // again), so one call per pass.
            int still_running = 0;
            (void)multi.perform(&still_running);
        }
        catch (const curlpp::RuntimeError&)
        {
            // A multi error leaves the transfers where they are; the next pass tries again.
        }
        curlpp::Multi::Msgs messages;
        try
        {
            messages = multi.info();
        }
        catch (const curlpp::RuntimeError&)
        {
        }
        for (const auto& message : messages)
            if (message.second.msg == CURLMSG_DONE)
                on_transfer_done(multi, const_cast<curlpp::Easy*>(message.first),
                                 int(message.second.code), running);
        for (auto it = m_handles_to_destroy.Begin(); it != m_handles_to_destroy.End(); ++it)
            delete *it;
        m_handles_to_destroy.Empty();
    }
    end_running_jobs(multi);
    return 0;
}

CZUBList<ZubSmartPtr<Job>> ZPFSCUrlFileSystemPlugin::stop_running_transfers(curlpp::Multi& multi)
{
    CZUBList<ZubSmartPtr<Job>> stopped;
    for (auto site = m_queue.sites.Begin(); site != m_queue.sites.End(); ++site)
    {
        for (auto it = (*site)->running_jobs.Begin(); it != (*site)->running_jobs.End(); ++it)
        {
            Job& job = **it;
            if (job.easy_handle)
            {
                multi.remove(job.easy_handle);
                delete job.easy_handle;
                job.easy_handle = nullptr;
            }
            stopped.AddTail(*it);
        }
        (*site)->running_jobs.Empty();
    }
    return stopped;
}

void ZPFSCUrlFileSystemPlugin::end_running_jobs(curlpp::Multi& multi)
{
    CZUBList<ZubSmartPtr<Job>> ended;
    {
        ZubLocker locker(&m_queue.lock);
        (void)locker.lock(-1, 0);
        ended = stop_running_transfers(multi);
    }
    for (auto it = ended.Begin(); it != ended.End(); ++it)
        complete_transfer(**it, ZubDescriptiveError(1004, nullptr));
    for (auto it = m_handles_to_destroy.Begin(); it != m_handles_to_destroy.End(); ++it)
        delete *it;
    m_handles_to_destroy.Empty();
}

bool ZPFSCUrlFileSystemPlugin::schedule_jobs(curlpp::Multi& multi, int& running)
{
    ZubLocker locker(&m_queue.lock);
    (void)locker.lock(-1, 0);
    const int before = running;
    restart_flagged_jobs(multi, running);
    for (auto it = m_queue.pending.Begin(); it != m_queue.pending.End();)
    {
        auto* node = it.node();
        ++it;
        const ZubSmartPtr<Job> job = node->value;
        if (job->kind == job_apply_options)
        {
            m_queue.pending.remove_node(node);
            apply_plugin_options(*job, multi, running);
            continue;
        }
        ZPFSCUrlFileSystem* site = job->site.pointer();
        if (!site)
        {
            m_queue.pending.remove_node(node);
            job->finish(ZubDescriptiveError(1023, nullptr));
            continue;
        }
        if (!needs_server(*job, *site))
        {
            m_queue.pending.remove_node(node);
            answer_from_cache(*job);
            continue;
        }
        if (site->reconnect_pending)
        {
            if (ZubDate::compare(site->reconnect_at, ZubDate::now()) <= 0)
            {
                site->reconnect_pending = false;
                site->reconnect_at = ZubDate();
            }
            else if (m_wake_date.is_null() || ZubDate::compare(m_wake_date, site->reconnect_at) < 0)
                m_wake_date = site->reconnect_at;
        }
        if (!can_start(*site, *job))
            continue;
        m_queue.pending.remove_node(node);
        // Whatever goes wrong while one job starts ends that job, never the loop.
        int code = 0;
        try
        {
            if (const std::function<void(Job&)> hook = current_serve_hook())
                hook(*job);
            code = service_job(multi, *site, job, running);
            if (code >= 1000)
                complete_transfer(*job, ZubDescriptiveError(ZubError(code)));
        }
        catch (const ZubError& error)
        {
            complete_transfer(*job, ZubDescriptiveError(error));
        }
        catch (...)
        {
            complete_transfer(*job, ZubDescriptiveError(1001, nullptr));
        }
    }
    return running != before;
}

void ZPFSCUrlFileSystemPlugin::restart_flagged_jobs(curlpp::Multi& multi, int& running)
{
    for (auto site = m_queue.sites.Begin(); site != m_queue.sites.End(); ++site)
    {
        CZUBList<ZubSmartPtr<Job>>& jobs = (*site)->running_jobs;
        for (auto it = jobs.Begin(); it != jobs.End();)
        {
            auto* node = it.node();
            ++it;
            const ZubSmartPtr<Job> job = node->value;
            if (!job->restart_requested)
                continue;
            if (job->easy_handle)
            {
                multi.remove(job->easy_handle);
                --running;
                release_handle(**site, *job);
            }
            job->restart_requested = false;
            m_queue.pending.AddHead(job);
            jobs.remove_node(node);
        }
    }
    m_queue.collect_garbage();
}

bool ZPFSCUrlFileSystemPlugin::jobs_conflict(const Job& added, const Job& running)
{
    if (!added.url || !running.url)
        return false;
    switch (running.kind)
    {
    case job_create_folder:
        return running.url->contains(*added.url, true);
    case job_upload:
        return running.url->compare_values(*added.url);
    case job_remove_file:
        return added.kind == job_remove_folder && added.url->contains(*running.url, true);
    default:
        return false;
    }
}

bool ZPFSCUrlFileSystemPlugin::can_start(ZPFSCUrlFileSystem& site, const Job& job)
{
    if (site.reconnect_pending)
        return false;
    for (auto it = site.running_jobs.Begin(); it != site.running_jobs.End(); ++it)
        if (jobs_conflict(job, **it))
            return false;
    return site.running_jobs.Count() < site_limit(site);
}

bool ZPFSCUrlFileSystemPlugin::needs_server(const Job& job, ZPFSCUrlFileSystem& site)
{
    switch (job.kind)
    {
    case job_create_folder:
    case job_remove_folder:
    {
        IZPDCFileSystemItem::SFileMetaData record;
        if (site.cache().get_metadata(job.url, record) >= 1000)
        {
            ZubError::clear_thread_description();
            return true;
        }
        return record.is_deleted() == (job.kind == job_create_folder);
    }
    case job_list_folder:
    {
        ZPFSCache::SFolderAccess access = site.cache().get_folder(job.url, true, true);
        return !access.folder || !access.folder->is_complete()
               || ZubDate::compare(access.folder->listing_date, job.date) < 0;
    }
    case job_set_dates:
    {
        const SRemoteSiteDefinition definition = site.definition_copy();
        return definition.protocol == ezpcurl_ftp
               && (site.feature_usable(ZPFSCUrlFileSystem::feature_site_utime)
                   || site.feature_usable(ZPFSCUrlFileSystem::feature_mdtm_set));
    }
    default:
        return true;
    }
}

void ZPFSCUrlFileSystemPlugin::answer_from_cache(Job& job)
{
    switch (job.kind)
    {
    case job_create_folder:
        job.finish(ZubDescriptiveError(1049, nullptr));
        break;
    case job_remove_folder:
        job.finish(ZubDescriptiveError(1064, nullptr));
        break;
    case job_list_folder:
    {
        {
            ZPFSCache::SFolderAccess access = job.site->cache().get_folder(job.url, true, true);
            if (access.folder && job.contents)
                access.folder->fill_contents(*job.contents);
        }
        job.finish(ZubDescriptiveError());
        break;
    }
    case job_set_dates:
        job.finish(ZubDescriptiveError(1091, zub_translate("The server does not support this feature")));
        break;
    default:
        job.finish(ZubDescriptiveError());
        break;
    }
}

void ZPFSCUrlFileSystemPlugin::apply_plugin_options(Job& job, curlpp::Multi& multi, int& running)
{
    if (!job.new_options)
    {
        job.finish(ZubDescriptiveError(1003, ZubDescStr("invalid option structure type")));
        return;
    }
    if (ZPFSCUrlRemoteSiteOptions::firewall_settings_differ(*m_options, *job.new_options))
    {
        // Connections go out another way now: every running transfer stops and is handed
        // over again by its waiter, resuming where it stopped.
        const CZUBList<ZubSmartPtr<Job>> stopped = stop_running_transfers(multi);
        for (auto it = stopped.Begin(); it != stopped.End(); ++it)
            (*it)->suspend(ZubDescriptiveError(1013, nullptr));
        for (auto site = m_queue.sites.Begin(); site != m_queue.sites.End(); ++site)
            (*site)->drop_idle_handles();
        running = 0;
    }
    *m_options = *job.new_options;
    job.finish(ZubDescriptiveError());
}
