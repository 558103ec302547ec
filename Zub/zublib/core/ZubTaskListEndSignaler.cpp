// ZubTaskListEndSignaler and ZubRunnableDependencies: task counting and the one delivery.
#include "Zub/zublib/core/ZubTaskListEndSignaler.h"

#include "Zub/zublib/core/ZubLocker.h"

ZubTaskListEndSignaler::~ZubTaskListEndSignaler()
{
    m_kept.Empty();
}

void ZubTaskListEndSignaler::signal(ZubRunnable*)
{
    m_ended.fetch_add(1, std::memory_order_acq_rel);
    deliver_if_complete();
}

void ZubTaskListEndSignaler::add_task(const ZubSmartPtr<ZubRunnable>& task, bool keep)
{
    if (!task)
        return;
    // Counted before the registration: a finished task signals during it, and counting it
    // afterwards would let it complete a list whose other tasks still run.
    m_added.fetch_add(1, std::memory_order_acq_rel);
    if (keep)
    {
        ZubLocker locker(&m_kept_lock);
        locker.lock(-1, 0);
        m_kept.AddTail(task);
    }
    task->add_end_signaler(ZubRunnable::WeakSignaler(this));
}

void ZubTaskListEndSignaler::set_target(const ZubRunnable::WeakSignaler& target)
{
    m_target = target;
    arm();
}

void ZubTaskListEndSignaler::arm()
{
    m_armed.store(true, std::memory_order_seq_cst);
    deliver_if_complete();
}

void ZubTaskListEndSignaler::deliver_if_complete()
{
    // Both the owner (arming) and the last task's end come here; seq_cst makes at least one
    // of them see the other's write, and the exchange lets only one deliver.
    if (!m_armed.load(std::memory_order_seq_cst))
        return;
    if (m_ended.load(std::memory_order_seq_cst) != m_added.load(std::memory_order_seq_cst))
        return;
    if (m_signalled.exchange(true, std::memory_order_acq_rel))
        return;
    do_signal();
}

void ZubTaskListEndSignaler::do_signal()
{
    if (ZubSmartPtr<ZubRunnable::Signaler> target = m_target.promote())
        target->signal(nullptr);
}

ZubRunnableDependencies::ZubRunnableDependencies(const ZubWeakPtr<ZubRunnable>& runnable)
{
    set_runnable(runnable);
}

ZubRunnableDependencies::~ZubRunnableDependencies() = default;

void ZubRunnableDependencies::set_runnable(const ZubWeakPtr<ZubRunnable>& runnable)
{
    m_runnable = runnable;
    if (ZubSmartPtr<ZubRunnable> alive = m_runnable.promote())
        alive->set_ready(false);
    arm();
}

void ZubRunnableDependencies::do_signal()
{
    if (ZubSmartPtr<ZubRunnable> alive = m_runnable.promote())
        alive->set_ready(true);
}
