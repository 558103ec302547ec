// ZubRunnableProviderTask: pulls runnables from providers and hands them to a handler,
// keeping a bounded number of them unfinished.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubMutex.h"
#include "Zub/zublib/core/ZubRunnable.h"
#include "Zub/zublib/core/ZubRunnableBreaker.h"
#include "Zub/zublib/core/ZubRunnableHandler.h"
#include "Zub/zublib/core/ZubRunnableProvider.h"
#include "Zub/zublib/core/ZubSemaphoreRunnableEndSignalerT.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/core/ZubWatched.h"

#include <atomic>
#include <cstdint>

// A threadable runnable whose `run` loops until it is finished or cancelled: it asks its
// providers, in list order, for runnables and gives each to the handler, so that at most
// N handed-out runnables are unfinished at any time (each posts one free slot back through
// its end signaler when it finishes). A provider that reports exhausted is removed; when
// none has anything the task sleeps on its wake semaphore, which providers post when they
// have work, and asks them again after 100 ms. With "finish when idle" it finishes once no
// slot has become free for 100 ms. `cancel` (or a breaker that refuses) makes `run` return
// unfinished within one 100 ms slice; `finish` makes it finish.
//
// The provider list is guarded by the task's lock (a `ZubMutex`); `query_runnable`,
// `cancel_query_runnable` and the handler's `add_runnable` are called under it, so none of
// them may call back into the same task. A provider's exception leaves `run` with the lock
// released and the slot it had taken given back.
//
// Two atomic counts: index 0 strong, index 1 weak (both start at 0). The first strong
// holder also takes a weak reference; when the strong count falls to 0 the task cancels
// itself and gives that weak reference back; the last weak release deletes it. Destroying
// it releases the signalers and the providers (their queries are not cancelled) and tells
// its watchers. Watchers follow the rules of `ZubWatched` (main thread).
//
// Threads: `run` on one thread at a time (a pool worker); `add_provider`,
// `remove_provider`, `cancel`, `finish`, `uncancel` and the counts from any thread;
// `setup` before the task is shared.
class ZubRunnableProviderTask : public ZubWatchableForwarder<ZubRunnable>
{
public:
    using ProviderPtr = ZubSmartPtr<ZubRunnableProvider>;
    using SlotSignaler = ZubSemaphoreRunnableEndSignalerT<ZubRunnable*>;

    // Not set up: `setup` must be called before `run`.
    ZubRunnableProviderTask();
    // Calls `setup`.
    ZubRunnableProviderTask(ZubRunnableHandler* handler, int32_t max_in_flight,
                            bool finish_when_idle);
    ~ZubRunnableProviderTask() override;

    // Stores `handler` (borrowed; it must outlive the task's runs) and N = `max_in_flight`
    // (1 or more), and creates the slots semaphore (N free of N) and the wake semaphore
    // (0 of 65535). Throws ZubError 1023 when N is below 1.
    void setup(ZubRunnableHandler* handler, int32_t max_in_flight, bool finish_when_idle);

    // Appends `provider` (null is ignored) and wakes the task.
    void add_provider(const ProviderPtr& provider);
    // Cancels the provider's kept query (with the wake signaler) and removes its first
    // entry; true when one was removed.
    bool remove_provider(const ProviderPtr& provider);

    // Always true: the task runs on worker threads.
    bool is_threadable() const override;
    // Sets `again` to false and loops as the class comment says. Returns finished, or
    // unfinished when cancelled or when `breaker` (may be null) refuses.
    void run(bool threaded, bool& again, ZubRunnableBreaker* breaker) override;
    // Makes a running `run` return unfinished (at once when it waits for work).
    void cancel() override;
    // Makes `run` finish: it cancels the providers' queries, empties the list and sets the
    // task finished.
    void finish();
    // Undoes `cancel` so that the task may be run again.
    void uncancel();
    // True once `cancel` was called and not undone.
    bool is_cancelled() const { return !m_stop_breaker.get_go_on(); }

    void add_ref(int n) override;
    bool release(int n) override;
    int32_t get_ref_count(int n) const override;

    // Number of providers in the list.
    int provider_count() const;
    // The signaler providers get with `query_runnable`; its semaphore is the wake semaphore.
    const ZubSmartPtr<SlotSignaler>& get_wake_signaler() const { return m_wake; }
    int32_t get_max_in_flight() const { return m_max_in_flight; }

private:
    // Cancels the queries of the providers, empties the list and finishes the task.
    void end_phase();
    // One pass over the providers (Algorithms of the class comment); `slot_in_hand` says on
    // entry that a slot was taken and on return whether it is still unused. True when a
    // runnable was handed out.
    bool pass(bool& slot_in_hand);

    std::atomic<int32_t> m_ref_counts[2]{{0}, {0}};
    mutable ZubMutex m_lock;
    CZUBList<ProviderPtr> m_providers;
    int32_t m_max_in_flight = 0;
    ZubSmartPtr<SlotSignaler> m_slots;
    ZubSmartPtr<SlotSignaler> m_wake;
    ZubRunnableHandler* m_handler = nullptr;
    ZubRunnableNoBreaker m_stop_breaker{true};
    std::atomic<bool> m_finished{false};
    bool m_finish_when_idle = false;
};
