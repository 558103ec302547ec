// ZPVFSSiteQueue: what a plug-in with a working thread keeps for it: the sites it made, the
// jobs waiting for the thread, the thread itself, whether threading is over, and the
// recursive lock guarding them. ZPVFSPluginThread: that thread, whose body is the plug-in's.
// ZPVFSLockGuard: a lock held for a scope. ZPVFSPluginInstance: the one instance of such a
// plug-in class.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubLocker.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/core/ZubThreadHelper.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <utility>

// Holds a recursive lock for a scope (an unbounded wait at once).
struct ZPVFSLockGuard
{
    explicit ZPVFSLockGuard(ZubCriticalSection& lock) : held(lock) { (void)held.lock(-1); }
    ~ZPVFSLockGuard() { (void)held.unlock(); }
    ZPVFSLockGuard(const ZPVFSLockGuard&) = delete;
    ZPVFSLockGuard& operator=(const ZPVFSLockGuard&) = delete;
    ZubCriticalSection& held;
};

// Made and joined by the plug-in's queue (`start_thread`, `stop_thread`).
class ZPVFSPluginThread : public ZubThreadHelper
{
public:
    using Body = std::function<std::int32_t(ZPVFSPluginThread& thread)>;

    explicit ZPVFSPluginThread(Body body) : m_body(std::move(body)) {}
    ~ZPVFSPluginThread() override { (void)wait_thread_end(-1); }

protected:
    std::int32_t thread_body() override { return m_body(*this); }

private:
    Body m_body;
};

// `Site` has `running_jobs` (a list) and a reference count; `Job` has `finish`
// (ZubDescriptiveError). The members are the plug-in's and its working thread's; the lock
// guards the lists and the flag, never a job's run.
template <class Site, class Job>
struct ZPVFSSiteQueue
{
    ZPVFSSiteQueue() = default;
    ZPVFSSiteQueue(const ZPVFSSiteQueue&) = delete;
    ZPVFSSiteQueue& operator=(const ZPVFSSiteQueue&) = delete;
    ~ZPVFSSiteQueue() { stop_thread(); }

    using SitePtr = ZubSmartPtr<Site>;
    using JobPtr = ZubSmartPtr<Job>;

    // Keeps `site` unless threading is over; sites nobody else refers to go first, so that
    // the list stays as long as the sites in use.
    void add_site(const SitePtr& site)
    {
        ZPVFSLockGuard guard(lock);
        collect_garbage();
        if (!threading_disabled)
            sites.AddTail(site);
    }

    // Drops the sites that only the list holds and that run nothing (lock held or taken).
    void collect_garbage()
    {
        ZPVFSLockGuard guard(lock);
        for (auto it = sites.Begin(); it != sites.End();)
        {
            auto* node = it.node();
            ++it;
            if (node->value->get_ref_count() == 1 && node->value->running_jobs.is_empty())
                sites.remove_node(node);
        }
    }

    // Makes and runs the thread with `body` unless it runs (0); 1004 once threading is over;
    // the thread error (1110, 1119, 1001) when it cannot be made. Lock held or taken.
    int start_thread(ZPVFSPluginThread::Body body)
    {
        ZubLocker locker(&lock);
        (void)locker.lock(-1, 5);
        if (thread)
            return 0;
        if (threading_disabled)
            return ZubError(1004);
        auto* made = new ZPVFSPluginThread(std::move(body));
        wxThreadError error = made->create_thread(0);
        if (error == wxTHREAD_NO_ERROR)
            error = made->GetThread()->Run();
        if (error != wxTHREAD_NO_ERROR)
        {
            delete made;
            return zub_error_from_thread_error(error);
        }
        thread = made;
        return 0;
    }

    // Threading ends for good: the thread is asked to stop, joined and deleted (never call
    // this from the thread itself).
    void stop_thread()
    {
        ZPVFSPluginThread* ending = nullptr;
        {
            ZPVFSLockGuard guard(lock);
            threading_disabled = true;
            std::swap(ending, thread);
        }
        // Without the lock: the thread takes it in its passes.
        if (ending)
        {
            (void)ending->wait_thread_end(-1);
            delete ending;
        }
    }

    bool has_thread() const
    {
        ZPVFSLockGuard guard(lock);
        return thread != nullptr;
    }

    // Queues a job at the head or the end: 5 immediate tries of the lock before the wait.
    void enqueue(const JobPtr& job, bool at_head)
    {
        ZubLocker locker(&lock);
        (void)locker.lock(-1, 5);
        if (at_head)
            pending.AddHead(job);
        else
            pending.AddTail(job);
    }

    // Empties the queue and the site list. The queued jobs are answered with 1004, nobody
    // serving them any more; `clean_site` runs on every site, outside the lock.
    template <class CleanSite>
    void clear_all(CleanSite&& clean_site)
    {
        CZUBList<JobPtr> dropped;
        CZUBList<SitePtr> kept;
        {
            ZPVFSLockGuard guard(lock);
            dropped = pending;
            kept = sites;
            pending.Empty();
            sites.Empty();
        }
        for (auto it = dropped.Begin(); it != dropped.End(); ++it)
            (*it)->finish(ZubDescriptiveError(1004, nullptr));
        for (auto it = kept.Begin(); it != kept.End(); ++it)
            clean_site(**it);
    }

    CZUBList<JobPtr> pending_copy()
    {
        ZPVFSLockGuard guard(lock);
        return pending;
    }
    // The jobs leave the queue unanswered, released outside the lock.
    void clear_pending()
    {
        CZUBList<JobPtr> dropped;
        ZPVFSLockGuard guard(lock);
        dropped = pending;
        pending.Empty();
    }
    std::size_t site_count()
    {
        ZPVFSLockGuard guard(lock);
        return std::size_t(sites.Count());
    }

    mutable ZubCriticalSection lock;
    bool threading_disabled = false;
    ZPVFSPluginThread* thread = nullptr; // owned
    CZUBList<SitePtr> sites;
    CZUBList<JobPtr> pending;
};

// Made on first use by `get`; the registry's destroy function takes it out and releases it.
template <class Plugin>
struct ZPVFSPluginInstance
{
    // The instance; the first call makes it with `make` and then runs `made`.
    template <class Make, class Made>
    static Plugin* get(Make&& make, Made&& made)
    {
        Plugin* plugin = slot().load(std::memory_order_acquire);
        if (plugin)
            return plugin;
        plugin = make();
        slot().store(plugin, std::memory_order_release);
        made();
        return plugin;
    }
    static Plugin* existing() { return slot().load(std::memory_order_acquire); }
    // The instance taken out (null when none): the next `get` makes a new one.
    static Plugin* take() { return slot().exchange(nullptr); }
    // Forgets `self` when it is still the instance (its destructor); true then.
    static bool forget(Plugin* self) { return slot().compare_exchange_strong(self, nullptr); }

private:
    static std::atomic<Plugin*>& slot()
    {
        static std::atomic<Plugin*> instance{nullptr};
        return instance;
    }
};
