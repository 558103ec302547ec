// ZubRunnable: the unit of asynchronous work, run in steps, with its ready and end signalers;
// ZubCountedRunnable, the usual atomic reference count of concrete runnables.
#pragma once

#include "Zub/zublib/core/INoLockProgress.h"
#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubSignaler.h"
#include "Zub/zublib/core/ZubSignalersList.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/core/ZubWatchable.h"
#include "Zub/zublib/core/ZubWeakPtr.h"

#include <atomic>
#include <cstdint>
#include <wx/thread.h>

class ZubRunnableBreaker;

// Work that whoever holds it runs in steps (`run`), asking for another step through `again`.
// It tells signalers when it becomes ready to run and when its task has finished.
//
// Flags: started (false), task finished (false, set once), ready (true). They and both
// signaler lists change only under the runnable's critical section; the flags are read
// without it. Signalers are held weakly and always called without that lock, on the thread
// that readied or finished the runnable.
//
// Reference counting is left to the concrete class (atomic; see `ZubCountedRunnable`); held
// through `ZubSmartPtr<ZubRunnable>`. The destructor calls `set_task_finished`, so waiters on
// a runnable destroyed unfinished are released; those end signals come while the object is
// being destroyed, so receivers must use the subject as an identity only.
class ZubRunnable : public ZubWatchable
{
public:
    using SignalerTraits = Zub::SignalerTraitsObj<ZubRunnable*>;
    // Receiver of a runnable's events; the subject is the runnable.
    using Signaler = Zub::Signaler<SignalerTraits>;
    using WeakSignaler = ZubWeakPtr<Signaler>;
    using SignalersList = Zub::SignalersList<SignalerTraits>;

    ZubRunnable();
    ZubRunnable(const ZubRunnable&) = delete;
    ZubRunnable& operator=(const ZubRunnable&) = delete;
    ~ZubRunnable() override;

    // Does one step. `threaded` is true on a worker thread, or when the caller wants single
    // steps; the step sets `again` to ask for another one. `breaker` (may be null) says
    // whether waits inside the step may go on. Exceptions propagate to the caller.
    virtual void run(bool threaded, bool& again, ZubRunnableBreaker* breaker) = 0;
    // Whether it may run on a worker thread; false here.
    virtual bool is_threadable() const;
    virtual bool is_started() const;
    virtual bool is_ready() const;
    // Registers a receiver of the next readiness. The list is one-shot: a receiver added
    // while the runnable is ready (as it is after construction) is signalled at once on
    // this thread and not kept.
    virtual void add_ready_signaler(const WeakSignaler& signaler);
    // Scheduling class; 0 here.
    virtual int get_execution_class() const;
    // Id of the thread that should run it; 0 means any.
    virtual void set_thread_affinity(wxThreadIdType thread_id);
    virtual wxThreadIdType get_thread_affinity() const;
    // Asks the work to stop early; nothing here.
    virtual void cancel();
    virtual bool is_task_finished() const;
    // The outcome once finished; code 0 here.
    virtual ZubError get_completion_state() const;
    // A progress value read by the user interface; empty here.
    virtual ZubSmartPtr<Zub::INoLockProgress> get_progress_object() const;
    // True when the runnable is sure to call `set_task_finished` at the end of its work, so
    // that waiters may block on an end signaler instead of polling; false here.
    virtual bool supports_end_signaler() const;

    // Reference count (atomic). `n` is the count index (0, or 1 for runnables with a second
    // count); `release` returns true when it deleted the runnable.
    virtual void add_ref(int n) = 0;
    virtual bool release(int n) = 0;
    virtual int32_t get_ref_count(int n) const = 0;

    // Marks the task finished (successful or not). The first call fires the end signalers
    // once; every call then makes the runnable ready. Any thread. Exceptions from a
    // receiver propagate, with the lock already released.
    void set_task_finished();
    // Clears the ready flag (no signal), or sets it, firing the ready signalers registered
    // since the previous readiness when it was clear. Any thread.
    void set_ready(bool ready);
    // Registers a receiver of the end of the task; one added after the end is signalled at
    // once on this thread and not kept.
    void add_end_signaler(const WeakSignaler& signaler);

    // The runnable's critical section (guards the flags and the signaler lists).
    ZubCriticalSection& get_lock() const { return m_lock; }

protected:
    // Set by implementations when their first step begins.
    void set_started(bool started = true) { m_started.store(started, std::memory_order_release); }

    std::atomic<bool> m_started{false};
    std::atomic<bool> m_task_finished{false};
    std::atomic<bool> m_ready{true};
    std::atomic<wxThreadIdType> m_thread_affinity{0};
    mutable ZubCriticalSection m_lock;
    SignalersList m_end_signalers;
    SignalersList m_ready_signalers;
};

// Gives a runnable class the usual reference count: one atomic counter for every index,
// starting at 0; the last release deletes the object. `Base` is ZubRunnable or a class
// derived from it; its constructors are inherited.
template <class Base = ZubRunnable>
class ZubCountedRunnable : public Base
{
public:
    using Base::Base;

    void add_ref(int n) override
    {
        (void)n;
        m_ref_count.fetch_add(1, std::memory_order_relaxed);
    }
    bool release(int n) override
    {
        (void)n;
        if (m_ref_count.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
            return false;
        delete this;
        return true;
    }
    int32_t get_ref_count(int n) const override
    {
        (void)n;
        return m_ref_count.load(std::memory_order_acquire);
    }

private:
    std::atomic<int32_t> m_ref_count{0};
};
