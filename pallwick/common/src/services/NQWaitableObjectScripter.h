// NQWaitableObjectScripter: the script object "System.Synchronization.Waitable", anything a
// script can wait for: a task (a runnable) whose state says whether it still runs, the
// read-only member "is_running" and the method "cancel" (on the class prototype).
//
// Threads: a script object of one thread's heap; used on that thread only.
#pragma once

#include "Zub/zublib/core/ZubRunnable.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/script/SZubSOITable.h"
#include "Zub/zublib/script/ZubScriptableObject.h"

class NQWaitableObjectScripter : public ZubPrototypedScriptableObject
{
    wxDECLARE_ABSTRACT_CLASS(NQWaitableObjectScripter);

public:
    enum EMember : std::int32_t
    {
        member_is_running = 0
    };
    // The member table: "is_running" (not enumerable, not writable).
    static const SZubSOITable& member_table();

    NQWaitableObjectScripter() = default;

    // The task that tells whether the object is still running (may be null: not running).
    const ZubSmartPtr<ZubRunnable>& get_task() const { return m_task; }
    void set_task(ZubRunnable* task) { m_task.set(task); }

    // True while the task is started and not finished. Asking a process object moves data
    // through its pipes and publishes its results once its child has ended; a failed
    // publication is returned (2017, its exception pending on the stack).
    virtual RuntimeError is_running(ZubInterpretStack& stack, bool& running);
    // The script's "cancel": the task's cancel.
    virtual void cancel_from_script();
    // A failure that the last poll of the task met and kept for the script (2017, raised);
    // 0 here.
    virtual RuntimeError raise_poll_failure(ZubInterpretStack& stack);

    ZubDescStr get_class() const override;
    RuntimeError fill_local_members_map(ZubInterpretStack& stack, CombStorage<SZubSOI>& list,
                                        bool all) override;
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override;
    bool has_local_property(const SZubSOI& id, ZubInterpretStack& stack, bool& enumerable,
                            bool& writable) override;

protected:
    ZubSmartPtr<ZubRunnable> m_task;
};
