// ZubThreadPool: runnables run on a fixed number of lazily started worker threads.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/IZubRunnableWatcher.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubMutex.h"
#include "Zub/zublib/core/ZubRunnable.h"
#include "Zub/zublib/core/ZubRunnableHandler.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/core/ZubSyncEvent.h"
#include "Zub/zublib/core/ZubThreadHelper.h"
#include "Zub/zublib/core/ZubWatched.h"

#include <atomic>
#include <cstdint>
#include <wx/thread.h>

// A first-in first-out queue of runnables run by `thread count` worker threads, which the
// first `add_runnable` starts (and every `add_runnable` after the workers were stopped).
// Workers take the head of the queue whatever its thread affinity and run it in threaded
// steps until it asks for no more; an exception from a step is swallowed and the runnable
// dropped. Running the pool itself (not threaded) waits until the queue has been run empty,
// then stops the workers; `cancel` throws the queue away, cancels what runs and stops the
// workers. The pool can be used again after either.
//
// The queue, the cancelling, closing and suspended flags and each worker's current runnable
// are guarded by the queue lock (a `ZubMutex` taken with spin count 5); runnables run
// without it. Idle workers wait on an event bound to that lock, in slices of at most 1000 ms
// so that they notice the cancelling and closing flags. With idle polling on, one idle
// worker at a time first polls the queue for a short while (yielding its processor) before
// it waits: a runnable queued meanwhile is taken without waking a thread, which costs the
// adding thread a system call and a processor wake-up each time runnables come one by one;
// a worker that takes a runnable while more are queued then wakes a waiting one, so that
// none is left behind. It suits a pool fed one short runnable at a time by one thread; a
// pool whose workers feed each other loses more processor time to the polling than it saves.
//
// Threads: `add_runnable`, `suspend`, `resume`, `queued_count`, `find_worker`,
// `set_priority` and threaded `run` from any thread; `run_and_wait` from any thread (a worker
// of this pool runs its own sub-runnables itself). The non-threaded `run`, `cancel` and the
// last `release` wait for the workers' end and so must not come from one of this pool's
// workers, nor two of them at once. Watchers follow the rules of `ZubWatched` (main thread).
//
// Reference counted: one atomic counter for every index (start 0; the last release deletes
// the pool, cancelling it first).
class ZubThreadPool : public ZubWatchableForwarder<ZubRunnable>,
                      public IZubRunnableWatcher,
                      public ZubRunnableHandler
{
public:
    using RunnablePtr = ZubSmartPtr<ZubRunnable>;
    using RunnableList = CZUBList<RunnablePtr>;

    // A worker: one thread of the pool, running the pool's worker loop.
    class Thread : public ZubThreadHelper
    {
    public:
        // `pool` is borrowed and outlives the worker.
        explicit Thread(ZubThreadPool* pool) : m_pool(pool) {}
        // Waits for the end of a thread still running (the loop uses this object).
        ~Thread() override;

        ZubThreadPool* get_pool() const { return m_pool; }
        // The priority the pool last gave this worker's thread through `set_priority`
        // (WXTHREAD_DEFAULT_PRIORITY when none). wxWidgets keeps its own record only for
        // threads not yet started, and on Linux a running thread's scheduling may not
        // change at all. Any thread.
        int get_applied_priority() const { return m_applied_priority.load(); }

    protected:
        // Takes runnables from the pool until it returns a failure (1004 while cancelling,
        // 1121 when nothing is left while closing), which becomes the exit code.
        std::int32_t thread_body() override;

    private:
        friend class ZubThreadPool;

        ZubThreadPool* m_pool;
        // The runnable this worker is running or last ran; under the pool's queue lock.
        RunnablePtr m_current;
        // Set under the queue lock once the loop has decided to end.
        bool m_leaving = false;
        std::atomic<int> m_applied_priority{WXTHREAD_DEFAULT_PRIORITY};
    };

    // `reserved` is stored and not used; `thread_count` is the number of workers started on
    // first use (0 starts none: queued runnables then wait for a later setting).
    ZubThreadPool(int32_t reserved, int32_t thread_count);
    // Cancels (as `cancel`), then releases the queue and the workers.
    ~ZubThreadPool() override;

    void add_ref(int n) override;
    bool release(int n) override;
    int32_t get_ref_count(int n) const override;

    // Queues `runnable` (not checked; null is ignored) and wakes one waiting worker unless
    // suspended. Starts the workers first when none exist; a start failure leaves fewer
    // workers (possibly none) and does not reach the caller.
    void add_runnable(const RunnablePtr& runnable) override;
    // Threaded: `again` tells whether runnables are queued, nothing else happens.
    // Not threaded: finishes all work and stops the workers. With `breaker`, first waits
    // (1 ms polls) until the runnables running or queued at the start have all finished
    // (`is_task_finished`); the outcome, 0 or 1004 when the breaker refused (the pool is
    // then cancelled), becomes the completion state. Without a breaker the completion state
    // stays and stopping the workers waits until they have run the queue empty (with no
    // worker the queue stays as it is). Then `again` is false and the pool is finished.
    void run(bool threaded, bool& again, ZubRunnableBreaker* breaker) override;
    // Empties the queue (the runnables are released unrun), calls `cancel` on the running
    // and the queued runnables, and stops the workers, waiting for the running steps.
    void cancel() override;
    // The outcome of the last non-threaded `run` with a breaker; code 0 before. Read it on
    // the thread that runs the pool.
    ZubError get_completion_state() const override;

    // Stores the priority (the wxWidgets scale 0 to 100; 50 at construction) and applies it
    // to every worker that has a thread now. Workers started later keep the default.
    void set_priority(int priority);
    int get_priority() const { return m_priority.load(std::memory_order_relaxed); }
    // Idle polling (off at construction); any thread.
    void set_idle_polling(bool on);
    // While suspended, workers take nothing from the queue (they keep waiting); `resume`
    // wakes them all.
    void suspend();
    void resume();
    // Number of queued runnables; `take_lock` false when the caller holds the queue lock.
    int queued_count(bool take_lock = true);
    // The worker whose thread is the calling thread, or null. The pointer is valid while
    // the workers are not stopped.
    Thread* find_worker();
    // Runs `runnables` and waits for them all: each gets the caller's thread id as affinity
    // and is queued. A worker of this pool then runs the queued ones with its affinity
    // itself (to their end, with `breaker`), so that workers waiting for their own
    // sub-runnables never dead-lock the pool; 1004 when the pool is cancelled meanwhile.
    // Then waits through `zub_wait_for_runnable_list`: 0 when all have finished, 1004
    // (pending description cleared) when the breaker refused, or without a breaker when one
    // has not finished yet. An empty list gives 0. Exceptions from a runnable run here
    // propagate.
    int run_and_wait(const RunnableList& runnables, ZubRunnableBreaker* breaker);

    // The number of workers started on first use; takes effect at the next start. Only while
    // no other thread uses the pool (before first use, as the comparison controller does).
    void set_thread_count(int32_t thread_count) { m_thread_count = thread_count; }
    int32_t get_thread_count() const { return m_thread_count; }
    int32_t get_reserved() const { return m_reserved; }
    // Number of worker objects (0 while stopped).
    int worker_count();

    // Runnable watcher events: ignored.
    void vrw_running_conditions_changed(ZubWatcher<ZubRunnable>* watcher,
                                        const ZubRunnableEvent& event) override;
    void vw_destroyed(ZubWatcherBase* watcher) override;

private:
    // Takes the next runnable into `output` (emptied first), under the queue lock: with
    // `affinity` not 0 the first queued one with that affinity, else the head; nothing while
    // suspended. Waits on the event while there is nothing, unless closing or `only_affine`
    // (then 1121). 1004 while cancelling. `worker` (may be null) is marked leaving when the
    // result is a failure. Failures clear the pending description.
    int next_runnable(Thread* worker, RunnablePtr& output, bool only_affine,
                      wxThreadIdType affinity);
    // Starts `m_thread_count` workers; the queue lock is held.
    void start_workers_locked();
    // Wakes all workers, waits for the end of each, then deletes them.
    void stop_workers();
    // The workers' current runnables (those with a thread) followed by the queued ones.
    void take_snapshot(RunnableList& snapshot);

    std::atomic<int32_t> m_ref_count{0};
    CombStorage<Thread*> m_workers;
    ZubMutex m_queue_lock;
    ZubSyncEvent m_event{m_queue_lock};
    RunnableList m_queue;
    // Runnables ever queued: the polling worker watches it without the lock.
    std::atomic<std::uint64_t> m_added{0};
    // Workers polling the queue (at most one) and workers waiting on the event; under the
    // queue lock.
    int32_t m_polling = 0;
    int32_t m_waiting = 0;
    bool m_idle_polling = false;
    bool m_cancelling = false;
    bool m_closing = false;
    bool m_suspended = false;
    int32_t m_reserved;
    int32_t m_thread_count;
    std::atomic<int> m_priority{WXTHREAD_DEFAULT_PRIORITY};
    ZubDescriptiveError m_completion_state;
};
