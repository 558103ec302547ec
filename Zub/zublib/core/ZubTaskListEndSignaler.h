// ZubTaskListEndSignaler: tells a target once when every task of a list has ended;
// ZubRunnableDependencies, the same whose target is a runnable made ready at that point;
// ZubWeakCountedRunnable, a runnable count that weak pointers can follow.
#pragma once
#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/core/ZubRunnable.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/core/ZubWeakPtr.h"
#include <atomic>
#include <cstdint>

// Counts listed tasks (`add_task`) and their ends (`signal`, as their end signaler). Once a
// target is set and the ended count equals the added count, the completion is delivered
// exactly once (`do_signal`). Tasks are listed on the owner's thread; ends come from any
// thread. Reference counted through the signaler count (start 0; hold it by `ZubSmartPtr`).
class ZubTaskListEndSignaler : public ZubRunnable::Signaler
{
public:
    ZubTaskListEndSignaler() = default;
    ~ZubTaskListEndSignaler() override;

    // Counts one task ended; delivers when it was the last and a target is set. The subject
    // is not read (it may be a runnable in destruction).
    void signal(ZubRunnable* task) override;

    // Counts `task` as added, then chains this signaler (weakly) to its end: a task that has
    // already finished counts as ended during this call. `keep` also holds a reference to
    // the task until this signaler dies. The caller must hold a reference to this signaler.
    virtual void add_task(const ZubSmartPtr<ZubRunnable>& task, bool keep);

    // Sets the signaler told (with a null runnable) at completion; delivers at once when the
    // list is already complete (no task, or all ended). Owner's thread, at most once.
    void set_target(const ZubRunnable::WeakSignaler& target);

    int32_t get_added_count() const { return m_added.load(std::memory_order_acquire); }
    int32_t get_ended_count() const { return m_ended.load(std::memory_order_acquire); }
    // Whether the completion has been delivered.
    bool is_signalled() const { return m_signalled.load(std::memory_order_acquire); }

protected:
    // Marks that a target exists, then delivers when complete (shared by the set-ups).
    void arm();
    // The delivery proper, run once: signals the target when it is still alive.
    virtual void do_signal();

private:
    void deliver_if_complete();

    std::atomic<bool> m_signalled{false};
    std::atomic<int32_t> m_added{0};
    std::atomic<int32_t> m_ended{0};
    // Set once the owner has given a receiver; deliveries wait for it.
    std::atomic<bool> m_armed{false};
    ZubRunnable::WeakSignaler m_target;
    ZubCriticalSection m_kept_lock;
    CZUBList<ZubSmartPtr<ZubRunnable>> m_kept;
};

// The tasks a runnable must wait for: the runnable is made not ready when it is set as the
// dependent, and ready again when every listed task has ended (at once when none is
// listed). List the tasks first, then set the dependent, so that it is not released early.
class ZubRunnableDependencies : public ZubTaskListEndSignaler
{
public:
    ZubRunnableDependencies() = default;
    // Sets the dependent at once (ready at once: no task is listed yet).
    explicit ZubRunnableDependencies(const ZubWeakPtr<ZubRunnable>& runnable);
    ~ZubRunnableDependencies() override;

    // Clears the live runnable's ready flag, then makes it ready when the list is complete.
    // Owner's thread, at most once.
    void set_runnable(const ZubWeakPtr<ZubRunnable>& runnable);

protected:
    void do_signal() override;

private:
    ZubWeakPtr<ZubRunnable> m_runnable;
};

// Gives a runnable class an atomic reference count kept in a shared weak-count record, so
// that `ZubWeakPtr`s (a dependency list's, for one) can refer to it without keeping it
// alive. The count starts at 0; the last release deletes the object.
template <class Base = ZubRunnable>
class ZubWeakCountedRunnable : public Base
{
public:
    using Base::Base;

    void add_ref(int n) override
    {
        (void)n;
        m_weak_count->counter.fetch_add(1, std::memory_order_relaxed);
    }
    bool release(int n) override
    {
        (void)n;
        if (m_weak_count->counter.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
            return false;
        delete this;
        return true;
    }
    int32_t get_ref_count(int n) const override
    {
        (void)n;
        return m_weak_count->counter.load(std::memory_order_acquire);
    }
    ZubWeakCount* weak_count() const noexcept { return m_weak_count.pointer(); }

private:
    ZubSmartValue<ZubWeakCount> m_weak_count;
};
