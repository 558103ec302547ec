// ZubRunnable: flags and signaler lists of the unit of asynchronous work.
#include "Zub/zublib/core/ZubRunnable.h"

#include "Zub/zublib/core/ZubLocker.h"

ZubRunnable::ZubRunnable()
    : m_end_signalers(&m_lock, true, &m_task_finished), m_ready_signalers(&m_lock, true, &m_ready)
{
}

ZubRunnable::~ZubRunnable()
{
    // Releases waiters on a runnable destroyed unfinished. A receiver that throws here
    // would end the program; receivers of end signals must not throw.
    try
    {
        set_task_finished();
    }
    catch (...)
    {
    }
}

bool ZubRunnable::is_threadable() const
{
    return false;
}

bool ZubRunnable::is_started() const
{
    return m_started.load(std::memory_order_acquire);
}

bool ZubRunnable::is_ready() const
{
    return m_ready.load(std::memory_order_acquire);
}

void ZubRunnable::add_ready_signaler(const WeakSignaler& signaler)
{
    ZubRunnable* subject = this;
    m_ready_signalers.add_signaler(signaler, &subject);
}

int ZubRunnable::get_execution_class() const
{
    return 0;
}

void ZubRunnable::set_thread_affinity(wxThreadIdType thread_id)
{
    m_thread_affinity.store(thread_id, std::memory_order_relaxed);
}

wxThreadIdType ZubRunnable::get_thread_affinity() const
{
    return m_thread_affinity.load(std::memory_order_relaxed);
}

void ZubRunnable::cancel() {}

bool ZubRunnable::is_task_finished() const
{
    return m_task_finished.load(std::memory_order_acquire);
}

ZubError ZubRunnable::get_completion_state() const
{
    return ZubError(0);
}

ZubSmartPtr<Zub::INoLockProgress> ZubRunnable::get_progress_object() const
{
    return ZubSmartPtr<Zub::INoLockProgress>();
}

bool ZubRunnable::supports_end_signaler() const
{
    return false;
}

void ZubRunnable::set_task_finished()
{
    {
        ZubLocker locker(&m_lock);
        locker.lock(-1, 0);
        const bool was_finished = m_task_finished.exchange(true, std::memory_order_acq_rel);
        if (!was_finished)
            m_end_signalers.send_signal_i(this, locker);
    }
    set_ready(true);
}

void ZubRunnable::set_ready(bool ready)
{
    ZubLocker locker(&m_lock);
    locker.lock(-1, 0);
    if (!ready)
    {
        m_ready.store(false, std::memory_order_release);
        return;
    }
    if (!m_ready.exchange(true, std::memory_order_acq_rel))
        m_ready_signalers.send_signal_i(this, locker);
}

void ZubRunnable::add_end_signaler(const WeakSignaler& signaler)
{
    ZubRunnable* subject = this;
    m_end_signalers.add_signaler(signaler, &subject);
}
