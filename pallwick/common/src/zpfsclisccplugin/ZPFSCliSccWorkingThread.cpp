// The source-control working thread: its loop, the scheduling of pending jobs by site, and
// the steps of a job: its command lines from the site's tool, run one after another as
// external processes that are polled, never waited on, then the tool reading their outputs
// into the job's private listing, merged into the site's cache at the end.
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccFileSystemPlugin.h"

#include "pallwick/common/src/vfs/ZPFSCache.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccFileSystem.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccGlobalOptions.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccRegExParser.h"

#include <mutex>
#include <wx/utils.h>

using Job = ZPFSCliSccFileSystemPlugin::Job;
using Plugin = ZPFSCliSccFileSystemPlugin;

namespace
{
std::mutex step_hook_lock;
std::function<void(Job&)> step_hook;

std::function<void(Job&)> current_step_hook()
{
    std::lock_guard<std::mutex> held(step_hook_lock);
    return step_hook;
}

ZPFSCliSccFileSystem* site_of(const Job& job)
{
    const auto* url = dynamic_cast<const ZPFSCliSccUrl*>(job.url.pointer());
    return url ? url->site().pointer() : nullptr;
}

int site_limit(const ZPFSCliSccFileSystem& site)
{
    // Below 1 no job would ever start: such a limit counts as 1.
    const int limit = site.get_parallel_connections_count();
    return limit < 1 ? 1 : limit;
}

// The item reported existing, a folder or a file.
void report_existing(const ZPUrlPtr& url, bool folder)
{
    ZPFSCliSccRegExParser::signal_item_state(url, false, folder, ~std::uint64_t(0));
}

IZPFSCliScc::ProcessHolder* holder_at(IZPFSCliScc::ProcessHolders& holders, int index)
{
    int i = 0;
    for (auto it = holders.Begin(); it != holders.End(); ++it, ++i)
        if (i == index)
            return it->pointer();
    return nullptr;
}

void remove_job(CZUBList<ZubSmartPtr<Job>>& jobs, const Job* job)
{
    for (auto it = jobs.Begin(); it != jobs.End(); ++it)
        if (it->pointer() == job)
        {
            jobs.remove_node(it.node());
            return;
        }
}
} // namespace

void Plugin::set_step_hook(std::function<void(Job&)> hook)
{
    std::lock_guard<std::mutex> held(step_hook_lock);
    step_hook = std::move(hook);
}

// ---- The loop ----------------------------------------------------------------------------

std::int32_t Plugin::run_working_thread(WorkingThread& thread)
{
    m_reschedule.store(false, std::memory_order_release);
    CZUBList<ZubSmartPtr<Job>> running;
    CZUBList<ZubSmartPtr<ZPFSCliSccFileSystem>> freed;
    std::size_t last_length = 0;
    while (!thread.should_stop())
    {
        std::size_t length = 0;
        {
            ZPVFSLockGuard guard(m_queue.lock);
            length = std::size_t(m_queue.pending.Count());
        }
        if (length != last_length || m_reschedule.load(std::memory_order_acquire))
        {
            schedule_jobs(running, freed);
            ZPVFSLockGuard guard(m_queue.lock);
            last_length = std::size_t(m_queue.pending.Count());
        }
        wxMilliSleep(1);
        for (auto it = running.Begin(); it != running.End();)
        {
            auto* node = it.node();
            ++it;
            bool again = false;
            node->value->run(true, again, nullptr);
            if (again)
                continue;
            const ZubSmartPtr<Job> done = node->value;
            {
                ZPVFSLockGuard guard(m_queue.lock);
                if (ZPFSCliSccFileSystem* site = site_of(*done))
                {
                    remove_job(site->running_jobs, done.pointer());
                    freed.AddTail(ZubSmartPtr<ZPFSCliSccFileSystem>(site));
                }
                running.remove_node(node);
            }
            request_reschedule();
        }
    }
    // Jobs still running or waiting when threading ends are answered; their processes end
    // with them.
    CZUBList<ZubSmartPtr<Job>> ended = running;
    {
        ZPVFSLockGuard guard(m_queue.lock);
        for (auto it = running.Begin(); it != running.End(); ++it)
            if (ZPFSCliSccFileSystem* site = site_of(**it))
                remove_job(site->running_jobs, it->pointer());
        for (auto site = m_queue.sites.Begin(); site != m_queue.sites.End(); ++site)
        {
            for (auto it = (*site)->waiting_jobs.Begin(); it != (*site)->waiting_jobs.End(); ++it)
                ended.AddTail(*it);
            (*site)->waiting_jobs.Empty();
        }
    }
    for (auto it = ended.Begin(); it != ended.End(); ++it)
        if (!(*it)->ZubRunnable::is_task_finished())
            (*it)->finish(ZubDescriptiveError(1004, nullptr));
    running.Empty();
    return 0;
}

void Plugin::schedule_jobs(CZUBList<ZubSmartPtr<Job>>& running,
                           CZUBList<ZubSmartPtr<ZPFSCliSccFileSystem>>& freed)
{
    ZPVFSLockGuard guard(m_queue.lock);
    m_reschedule.store(false, std::memory_order_release);
    const auto has_room = [](const ZPFSCliSccFileSystem& site)
    { return int(site.running_jobs.Count()) < site_limit(site); };
    // The sites where a job ended first, so that what waits there keeps its turn.
    for (auto it = freed.Begin(); it != freed.End(); ++it)
    {
        ZPFSCliSccFileSystem& site = **it;
        while (!site.waiting_jobs.is_empty() && has_room(site))
        {
            const ZubSmartPtr<Job> job = *site.waiting_jobs.Begin();
            site.waiting_jobs.remove_node(site.waiting_jobs.Begin().node());
            if (!job->ZubRunnable::is_task_finished())
                start_or_finish(job, site, running);
        }
    }
    freed.Empty();
    m_queue.collect_garbage();
    while (!m_queue.pending.is_empty())
    {
        const ZubSmartPtr<Job> job = *m_queue.pending.Begin();
        m_queue.pending.remove_node(m_queue.pending.Begin().node());
        if (job->ZubRunnable::is_task_finished())
            continue; // cancelled while it waited
        if (job->command_kind == job_apply_options)
        {
            run_apply_options(*job);
            continue;
        }
        ZPFSCliSccFileSystem* site = site_of(*job);
        if (!site)
            job->finish(ZubDescriptiveError(1023, nullptr));
        else if (site->waiting_jobs.is_empty() && has_room(*site))
            start_or_finish(job, *site, running);
        else
            site->waiting_jobs.AddTail(job);
    }
}

void Plugin::start_or_finish(const ZubSmartPtr<Job>& job, ZPFSCliSccFileSystem& site,
                             CZUBList<ZubSmartPtr<Job>>& running)
{
    // Whatever goes wrong while one job starts ends that job, never the loop.
    try
    {
        const int code = start_job(job, site, running);
        if (code >= 1000)
            job->finish(ZubDescriptiveError(ZubError(code)));
    }
    catch (const ZubError& error)
    {
        job->finish(ZubDescriptiveError(error));
    }
    catch (...)
    {
        job->finish(ZubDescriptiveError(1001, nullptr));
    }
}

int Plugin::start_job(const ZubSmartPtr<Job>& job, ZPFSCliSccFileSystem& site,
                      CZUBList<ZubSmartPtr<Job>>& running)
{
    job->site_options = &site.site_options();
    const IZPFSCliScc* tool = site.tool();
    if (job->command_kind == job_query_item && tool && !tool->has_fs_command(*job))
    {
        // No folder test of its own: the parent's listing tells.
        ZPUrlPtr parent;
        const int code = IZPDCVFSUrl::get_parent_url(*job->url, parent);
        if (code >= 1000)
            return code;
        job->saved_kind = job_query_item;
        job->saved_url = job->url;
        job->url = parent;
        job->command_kind = job_list_folder;
    }
    if (job->command_kind == job_list_folder)
    {
        job->m_listing.reset(new ZPFSCache(site.case_handling() == ZPFSCliSccFileSystem::case_ignored ? 1 : 0));
        job->listing_cache = job->m_listing.get();
    }
    running.AddTail(job);
    site.running_jobs.AddTail(job);
    return 0;
}

void Plugin::run_apply_options(Job& job)
{
    const auto* options = dynamic_cast<const ZPFSCliSccGlobalOptions*>(job.options.pointer());
    if (!options)
    {
        job.finish(ZubDescriptiveError(ZubError(1003, "invalid option structure type")));
        return;
    }
    apply_options(*options);
    job.finish(ZubDescriptiveError());
}

// ---- The steps of a job ------------------------------------------------------------------

void Job::run(bool threaded, bool& again, ZubRunnableBreaker* breaker)
{
    (void)threaded, (void)breaker;
    again = false;
    if (ZubRunnable::is_task_finished())
        return;
    // A step that throws ends its job with the code, never the thread.
    try
    {
        if (const std::function<void(Job&)> hook = current_step_hook())
            hook(*this);
        again = step();
    }
    catch (const ZubError& error)
    {
        finish(ZubDescriptiveError(error));
    }
    catch (...)
    {
        finish(ZubDescriptiveError(1001, nullptr));
    }
}

bool Job::step()
{
    ZPFSCliSccFileSystem* site = site_of(*this);
    IZPFSCliScc* tool = site ? site->tool() : nullptr;
    if (!tool)
    {
        finish(ZubDescriptiveError(ZubError(1064, "plugin not found")));
        return false;
    }
    if (!m_commands_made)
    {
        m_commands_made = true;
        ZPFSCliSccFileSystemPlugin* plugin = ZPFSCliSccFileSystemPlugin::existing_instance();
        const IZPFSCliScc::ToolIds active = plugin ? plugin->active_tools() : IZPFSCliScc::ToolIds();
        const ZubSmartPtr<ZPFSCliSccGlobalOptions> options =
            plugin ? plugin->options_copy() : ZubSmartPtr<ZPFSCliSccGlobalOptions>();
        const IZPFSCliScc::ToolPathLookup tool_paths = [&](const ZubDescStr& id, ZubDescStr& path)
        {
            const ZubSmartPtr<ZPFSCliSccGlobalOptions::STool> configured =
                options ? options->get_tool(id) : ZubSmartPtr<ZPFSCliSccGlobalOptions::STool>();
            if (!configured)
                return false;
            path = configured->app_path;
            return true;
        };
        const ZubError made = tool->get_command_lines(*this, holders, sequence, &active, tool_paths);
        if (made.code() >= 1000)
        {
            finish(ZubDescriptiveError(made));
            return false;
        }
        if (holders.is_empty())
        {
            finish(ZubDescriptiveError(ZubError(1003, "no command line to execute (CliScc plugin job::run)")));
            return false;
        }
    }
    if (IZPFSCliScc::ProcessHolder* current = holder_at(holders, current_process))
    {
        if (current->pid == -2)
        {
            const ZubError started = current->start();
            if (started.code() >= 1000)
            {
                finish(ZubDescriptiveError(started));
                return false;
            }
        }
        if (current->poll_for_termination())
        {
            const ZubError ended = current->termination_state();
            if (ended.code() >= 1000)
            {
                const ZubDescriptiveError failure(ended);
                if (list_parent_after_failed_test(failure))
                    return true;
                finish(failure);
                return false;
            }
            // The next one starts on the next step.
            ++current_process;
        }
    }
    if (current_process < int(holders.Count()))
        return true;
    const ZubError parsed = tool->parse_output(*this, holders);
    if (parsed.code() >= 1000)
    {
        finish(ZubDescriptiveError(parsed));
        return false;
    }
    complete();
    return false;
}

bool Job::list_parent_after_failed_test(const ZubDescriptiveError& failure)
{
    // A tool's folder test fails alike for a missing name and for a bad revision or an
    // unreachable repository: the parent's listing tells a missing name apart (1064).
    if (command_kind != ZPFSCliSccFileSystemPlugin::job_query_item || saved_kind != 0)
        return false;
    ZPFSCliSccFileSystem* site = site_of(*this);
    ZPUrlPtr parent;
    if (!site || IZPDCVFSUrl::get_parent_url(*url, parent) >= 1000)
    {
        ZubError::clear_thread_description();
        return false;
    }
    m_test_failed = true;
    m_test_failure = failure;
    ZubError::clear_thread_description();
    saved_kind = ZPFSCliSccFileSystemPlugin::job_query_item;
    saved_url = url;
    url = parent;
    command_kind = ZPFSCliSccFileSystemPlugin::job_list_folder;
    m_listing.reset(new ZPFSCache(site->case_handling() == ZPFSCliSccFileSystem::case_ignored ? 1 : 0));
    listing_cache = m_listing.get();
    holders.Empty();
    current_process = 0;
    m_commands_made = false;
    return true;
}

void Job::complete()
{
    if (command_kind != ZPFSCliSccFileSystemPlugin::job_list_folder || !m_listing)
    {
        finish(ZubDescriptiveError());
        return;
    }
    ZPFSCache::SFolderAccess access = m_listing->get_folder(url, true, false);
    const bool listed = access.folder && !access.folder->records.is_empty();
    if (saved_kind == ZPFSCliSccFileSystemPlugin::job_query_item && !listed && m_test_failed)
    {
        // Nothing listed after the tool's own test failed: its failure stands.
        finish(m_test_failure);
        return;
    }
    if (saved_kind == ZPFSCliSccFileSystemPlugin::job_query_item && !listed)
    {
        // Nothing listed in the parent: the tested item is taken for an existing file.
        report_existing(saved_url, false);
        finish(ZubDescriptiveError());
        return;
    }
    if (contents && access.folder)
        access.folder->fill_contents(*contents);
    access = ZPFSCache::SFolderAccess();
    report_existing(url, true);
    if (ZPFSCliSccFileSystem* site = site_of(*this))
        site->cache().merge_from(*m_listing);
    listing_cache = nullptr;
    m_listing.reset();
    finish(ZubDescriptiveError());
}

void Job::finish(const ZubDescriptiveError& outcome)
{
    if (outcome.code() >= 1000 && saved_kind == ZPFSCliSccFileSystemPlugin::job_query_item
        && command_kind != saved_kind && m_test_failed)
        store_completion(m_test_failure); // the parent could not be listed either
    else if (outcome.code() >= 1000 && saved_kind == ZPFSCliSccFileSystemPlugin::job_query_item
        && command_kind != saved_kind)
    {
        // The parent listing that stood in for the folder test failed: the item is taken for
        // an existing file, and the next operation on it shows the tool's failure.
        report_existing(saved_url, false);
        store_completion(ZubDescriptiveError());
    }
    else
        store_completion(outcome);
    set_started();
    set_task_finished();
}
