// ZubRunnableList: the first-in first-out runnable queue, in step and drain modes.
#include "Zub/zublib/core/ZubRunnableList.h"

#include "Zub/zublib/core/ZubLocker.h"

#include <utility>

namespace
{

// Spin count of the list's lock: worker threads adding and the owner running meet often and
// hold it briefly.
constexpr int32_t list_spin_count = 2;

} // namespace

ZubRunnableList::ZubRunnableList(bool setting1, bool setting2)
    : m_setting1(setting1), m_setting2(setting2)
{
}

ZubRunnableList::~ZubRunnableList()
{
    m_query_signaler.empty();
    {
        // Released outside the member, so a runnable's destructor never meets a queue
        // being emptied.
        CZUBList<ZubSmartPtr<ZubRunnable>> queued(std::move(m_queue));
    }
    m_watched.kill_watchable();
}

void ZubRunnableList::remove_head_if(ZubRunnable* runnable)
{
    auto* head = m_queue.Begin().node();
    if (head && head->value.pointer() == runnable)
        m_queue.remove_node(head);
}

void ZubRunnableList::run(bool threaded, bool& again, ZubRunnableBreaker* breaker)
{
    again = false;
    // Finished runnables taken off the queue; released after the lock (declared first).
    CZUBList<ZubSmartPtr<ZubRunnable>> dropped;
    ZubLocker locker(&m_list_lock);
    locker.lock(-1, list_spin_count);

    auto drop_finished_heads = [this, &dropped]
    {
        while (!m_queue.is_empty() && m_queue.Begin()->pointer()->is_task_finished())
            dropped.chain_at_end(m_queue.unchain(m_queue.Begin().node()));
    };
    drop_finished_heads();
    if (m_queue.is_empty())
    {
        // Fires the end signalers only when the flag was clear.
        set_task_finished();
        return;
    }
    ZubSmartPtr<ZubRunnable> current = *m_queue.Begin();
    locker.release();

    if (threaded)
    {
        bool step_again = false;
        current->run(true, step_again, breaker);
        locker.lock(-1, list_spin_count);
        if (!step_again)
            remove_head_if(current.pointer());
        const bool empty = m_queue.is_empty();
        set_finished_flag(empty);
        again = !empty;
        // The runnable's last reference may go here: never under the list's lock.
        locker.release();
        current.empty();
        return;
    }

    for (;;)
    {
        bool step_again;
        do
        {
            step_again = false;
            current->run(false, step_again, breaker);
        } while (step_again);

        locker.lock(-1, list_spin_count);
        remove_head_if(current.pointer());
        // Runnables that finished while queued are dropped, never run.
        drop_finished_heads();
        if (m_queue.is_empty())
            break;
        ZubSmartPtr<ZubRunnable> next = *m_queue.Begin();
        locker.release();
        current = std::move(next);
    }
    set_finished_flag(true);
    locker.release();
    current.empty();
    again = false;
}

void ZubRunnableList::cancel() {}

void ZubRunnableList::add_ref(int n)
{
    (void)n;
    m_ref_count.fetch_add(1, std::memory_order_relaxed);
}

bool ZubRunnableList::release(int n)
{
    (void)n;
    if (m_ref_count.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
        return false;
    delete this;
    return true;
}

int32_t ZubRunnableList::get_ref_count(int n) const
{
    (void)n;
    return m_ref_count.load(std::memory_order_acquire);
}

void ZubRunnableList::add_runnable(const ZubSmartPtr<ZubRunnable>& runnable)
{
    if (!runnable)
        return;
    ZubLocker locker(&m_list_lock);
    locker.lock(-1, list_spin_count);
    if (runnable->is_task_finished())
        return;
    m_queue.AddTail(runnable);
    set_finished_flag(false);
    if (m_query_signaler)
        m_query_signaler->signal(this);
}

bool ZubRunnableList::query_runnable(ZubSmartPtr<ZubRunnable>& runnable, bool& exhausted,
                                     const ZubSmartPtr<Signaler>& signaler)
{
    ZubLocker locker(&m_list_lock);
    locker.lock(-1, list_spin_count);
    if (!m_queue.is_empty())
    {
        auto* head = m_queue.Begin().node();
        runnable = std::move(head->value);
        m_queue.remove_node(head);
        return true;
    }
    exhausted = m_closed;
    if (!m_closed)
        m_query_signaler = signaler;
    return false;
}

void ZubRunnableList::cancel_query_runnable(Signaler* signaler)
{
    (void)signaler;
    ZubLocker locker(&m_list_lock);
    locker.lock(-1, list_spin_count);
    m_query_signaler.empty();
}

int ZubRunnableList::get_count() const
{
    ZubLocker locker(&m_list_lock);
    locker.lock(-1, list_spin_count);
    return m_queue.Count();
}
