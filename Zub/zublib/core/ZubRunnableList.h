// ZubRunnableList: a first-in first-out queue of runnables that is itself a runnable, a
// runnable handler and a runnable provider.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/core/ZubRunnable.h"
#include "Zub/zublib/core/ZubRunnableHandler.h"
#include "Zub/zublib/core/ZubRunnableProvider.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/core/ZubWatched.h"

#include <atomic>
#include <cstdint>

// Runnables in arrival order; `run` runs the head on the calling thread, in single steps or
// until the queue is empty. Other threads may add runnables at any time and may take the
// head through `query_runnable`. The queue and the kept query signaler change only under
// the list's recursive lock (taken with spin count 2); runnables always run without it, so
// a running runnable may add runnables to the same list.
//
// The list's own task-finished flag says whether the queue was empty at the end of the last
// run; every accepted `add_runnable` clears it. Its end signalers fire only when a run finds
// the queue empty while the flag is clear; they are called under the list's lock (so that no
// runnable can be added between the check and the firing) and must not take other locks.
//
// Reference counted (one atomic counter for every index; start 0; the last release deletes
// it). Destroying the list drops the query signaler and the queued runnables without
// running or cancelling them, then tells its watchers that it is gone. Watchers follow the
// rules of `ZubWatched` (main thread).
class ZubRunnableList : public ZubWatchableForwarder<ZubRunnable>,
                        public ZubRunnableHandler,
                        public ZubRunnableProvider
{
public:
    using Signaler = ZubRunnable::Signaler;

    // The two settings are stored for the owner; the list itself does not read them.
    ZubRunnableList(bool setting1 = false, bool setting2 = true);
    ~ZubRunnableList() override;

    // Runs the queue on the calling thread; `again` tells whether runnables remain.
    // Finished runnables at the head are dropped first; an empty queue finishes the list
    // (firing its end signalers when its flag was clear) and returns with `again` false.
    // `threaded` true runs one step of the head (which stays at the head while it asks for
    // more). `threaded` false drains: every runnable runs to its end, including those added
    // meanwhile, and `again` is false. Runnables are run with the same `threaded` and
    // `breaker`. An exception from a runnable leaves with the lock released and the runnable
    // still at the head. Meant for the owning thread.
    void run(bool threaded, bool& again, ZubRunnableBreaker* breaker) override;
    // Does nothing: the queued runnables are not cancelled.
    void cancel() override;

    void add_ref(int n) override;
    bool release(int n) override;
    int32_t get_ref_count(int n) const override;

    // Appends `runnable` unless it is null or has finished; signals the kept query signaler
    // (with the list as subject, under the list's lock: such signalers must not take other
    // locks) and clears the list's task-finished flag. Any thread.
    void add_runnable(const ZubSmartPtr<ZubRunnable>& runnable) override;
    // Moves the head into `runnable` and returns true; on an empty queue sets `exhausted` to
    // the closed flag and, when not closed, keeps `signaler` (replacing the previous one).
    // Any thread.
    bool query_runnable(ZubSmartPtr<ZubRunnable>& runnable, bool& exhausted,
                        const ZubSmartPtr<Signaler>& signaler) override;
    // Drops the kept query signaler, whichever `signaler` is given. Any thread.
    void cancel_query_runnable(Signaler* signaler) override;

    // Number of queued runnables (a snapshot). Any thread.
    int get_count() const;
    // The list's lock, for owners that need to group operations (recursive).
    ZubCriticalSection& get_list_lock() const { return m_list_lock; }
    bool get_setting1() const { return m_setting1; }
    bool get_setting2() const { return m_setting2; }
    // Always false: nothing closes a list; reported as `exhausted` by `query_runnable`.
    bool is_closed() const { return m_closed; }

private:
    // Removes `runnable` when it is still the head (another thread may have taken it).
    void remove_head_if(ZubRunnable* runnable);
    void set_finished_flag(bool finished)
    {
        m_task_finished.store(finished, std::memory_order_release);
    }

    mutable ZubCriticalSection m_list_lock;
    CZUBList<ZubSmartPtr<ZubRunnable>> m_queue;
    ZubSmartPtr<Signaler> m_query_signaler;
    bool m_setting1;
    bool m_setting2;
    bool m_closed = false;
    std::atomic<int32_t> m_ref_count{0};
};
