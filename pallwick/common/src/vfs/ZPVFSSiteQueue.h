// ZPVFSSiteQueue: what a plug-in with a working thread keeps for it: the sites it made, the
// jobs waiting for the thread, whether threading is over, and the recursive lock guarding
// them. ZPVFSLockGuard: that lock held for a scope.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubLocker.h"
#include "Zub/zublib/core/ZubSmartPtr.h"

#include <cstddef>

// Holds a recursive lock for a scope (an unbounded wait at once).
struct ZPVFSLockGuard
{
    explicit ZPVFSLockGuard(ZubCriticalSection& lock) : held(lock) { (void)held.lock(-1); }
    ~ZPVFSLockGuard() { (void)held.unlock(); }
    ZPVFSLockGuard(const ZPVFSLockGuard&) = delete;
    ZPVFSLockGuard& operator=(const ZPVFSLockGuard&) = delete;
    ZubCriticalSection& held;
};

// `Site` has `running_jobs` (a list) and a reference count; `Job` has `finish`
// (ZubDescriptiveError). The members are the plug-in's and its working thread's; the lock
// guards the lists and the flag, never a job's run.
template <class Site, class Job>
struct ZPVFSSiteQueue
{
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
    CZUBList<SitePtr> sites;
    CZUBList<JobPtr> pending;
};
