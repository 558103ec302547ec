// ZubThreadPool: the worker loop, lazy start and stop of the workers, the finishing run,
// cancel and run_and_wait.
#include "Zub/zublib/core/ZubThreadPool.h"

#include "Zub/zublib/core/ZubLocker.h"
#include "Zub/zublib/core/ZubRunnableBreaker.h"

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace
{

// Spin count of the queue lock.
constexpr int32_t queue_spin_count = 5;
// Longest wait of an idle worker on the event, in milliseconds.
constexpr int32_t idle_wait_ms = 1000;
// How long the polling worker watches the queue before it waits on the event.
constexpr auto poll_time = std::chrono::microseconds(200);

// Yields the processor until `added` moves away from `seen` or the polling time is over.
void poll_for_addition(const std::atomic<std::uint64_t>& added, std::uint64_t seen)
{
    const auto end = std::chrono::steady_clock::now() + poll_time;
    do
    {
        std::this_thread::yield();
        if (added.load(std::memory_order_acquire) != seen)
            return;
    } while (std::chrono::steady_clock::now() < end);
}

bool snapshot_finished(void* data)
{
    auto& snapshot = *static_cast<ZubThreadPool::RunnableList*>(data);
    for (auto* node = snapshot.Begin().node(); node;)
    {
        auto* next = node->next;
        if (!node->value || node->value->is_task_finished())
            snapshot.remove_node(node);
        node = next;
    }
    return snapshot.is_empty();
}

// Runs `runnable` on the calling thread until it asks for no further step.
void run_to_end(ZubRunnable& runnable, bool threaded, ZubRunnableBreaker* breaker)
{
    bool again = false;
    do
    {
        again = false;
        runnable.run(threaded, again, breaker);
    } while (again);
}

} // namespace

// ---- ZubThreadPool::Thread ---------------------------------------------------------------

ZubThreadPool::Thread::~Thread()
{
    wait_thread_end(-1);
}

std::int32_t ZubThreadPool::Thread::thread_body()
{
    for (;;)
    {
        const int code = m_pool->next_runnable(this, m_current, false, 0);
        if (code >= 1000)
            return code;
        // Only this thread writes m_current (under the queue lock), so it reads it freely.
        ZubRunnable* runnable = m_current.pointer();
        if (!runnable)
            continue;
        try
        {
            run_to_end(*runnable, true, nullptr);
        }
        catch (...)
        {
            // The runnable is dropped; the worker goes on.
        }
    }
}

// ---- ZubThreadPool -------------------------------------------------------------------------

ZubThreadPool::ZubThreadPool(int32_t reserved, int32_t thread_count)
    : m_reserved(reserved), m_thread_count(thread_count)
{
}

ZubThreadPool::~ZubThreadPool()
{
    ZubThreadPool::cancel();
    m_completion_state = ZubDescriptiveError();
    m_queue.Empty();
    m_watched.kill_watchable();
}

void ZubThreadPool::add_ref(int n)
{
    (void)n;
    m_ref_count.fetch_add(1, std::memory_order_relaxed);
}

bool ZubThreadPool::release(int n)
{
    (void)n;
    if (m_ref_count.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
        return false;
    delete this;
    return true;
}

int32_t ZubThreadPool::get_ref_count(int n) const
{
    (void)n;
    return m_ref_count.load(std::memory_order_acquire);
}

void ZubThreadPool::start_workers_locked()
{
    for (int32_t i = 0; i < m_thread_count; ++i)
    {
        auto* worker = new Thread(this);
        if (m_workers.push(worker) < 0)
        {
            delete worker;
            return;
        }
        int code = zub_error_from_thread_error(worker->create_thread(0));
        if (code == 0)
            code = zub_error_from_thread_error(worker->GetThread()->Run());
        if (code != 0)
        {
            // The failed worker's object stays, so no new start is tried before a stop.
            worker->m_leaving = true;
            return;
        }
    }
}

void ZubThreadPool::add_runnable(const RunnablePtr& runnable)
{
    if (!runnable)
        return;
    bool suspended = false;
    {
        ZubLocker locker(&m_queue_lock);
        locker.lock(-1, queue_spin_count);
        if (m_workers.is_empty())
            start_workers_locked();
        m_queue.AddTail(runnable);
        // A polling worker takes it (and wakes another one when more are queued).
        suspended = m_suspended || m_polling > 0;
    }
    // Told after the lock is given back, so that the polling worker does not find it held.
    m_added.fetch_add(1, std::memory_order_release);
    if (!suspended)
        m_event.signal();
}

int ZubThreadPool::next_runnable(Thread* worker, RunnablePtr& output, bool only_affine,
                                 wxThreadIdType affinity)
{
    // Released after the lock, so that a destructor it runs may use the pool.
    RunnablePtr previous;
    int code = 0;
    bool wake_another = false;
    {
        ZubLocker locker(&m_queue_lock);
        locker.lock(-1, queue_spin_count);
        previous = std::move(output);
        bool polled = false;
        for (;;)
        {
            if (m_cancelling)
            {
                code = 1004;
                break;
            }
            auto* picked = m_queue.null();
            if (!m_suspended)
            {
                if (affinity != 0)
                {
                    for (auto* node = m_queue.Begin().node(); node; node = node->next)
                    {
                        if (node->value->get_thread_affinity() == affinity)
                        {
                            picked = node;
                            break;
                        }
                    }
                }
                else
                {
                    picked = m_queue.Begin().node();
                }
            }
            if (picked)
            {
                output = std::move(picked->value);
                m_queue.remove_node(picked);
                code = 0;
                wake_another = m_idle_polling && !m_queue.is_empty() && m_waiting > 0 &&
                               m_polling == 0 && !m_suspended;
                break;
            }
            if (m_closing || only_affine)
            {
                code = 1121;
                break;
            }
            if (worker && m_idle_polling && !m_suspended && m_polling == 0 && !polled)
            {
                // Polled without the lock, once per idle spell; the queue is looked at again
                // under it (what was queued while the worker polled did not wake anyone).
                ++m_polling;
                const std::uint64_t seen = m_added.load(std::memory_order_acquire);
                locker.release();
                poll_for_addition(m_added, seen);
                locker.lock(-1, queue_spin_count);
                --m_polling;
                polled = true;
                continue;
            }
            // The wait releases the queue lock and holds it again on return, whatever the
            // result.
            ++m_waiting;
            ZubLocker wait(&m_event);
            const int waited = wait.lock(idle_wait_ms, 0);
            --m_waiting;
            polled = false;
            if (waited >= 1000 && waited != 1030)
            {
                code = waited;
                break;
            }
        }
        if (code >= 1000 && worker)
            worker->m_leaving = true;
    }
    if (wake_another)
        m_event.signal();
    if (code >= 1000)
        ZubError::clear_thread_description();
    return code;
}

void ZubThreadPool::take_snapshot(RunnableList& snapshot)
{
    ZubLocker locker(&m_queue_lock);
    locker.lock(-1, queue_spin_count);
    for (uint32_t i = 0; i < m_workers.nb_elem(); ++i)
    {
        Thread* worker = m_workers[i];
        if (worker->m_current && worker->GetThread())
            snapshot.AddTail(worker->m_current);
    }
    for (auto it = m_queue.Begin(); it != m_queue.End(); ++it)
        snapshot.AddTail(*it);
}

void ZubThreadPool::stop_workers()
{
    std::vector<Thread*> workers;
    {
        ZubLocker locker(&m_queue_lock);
        locker.lock(-1, queue_spin_count);
        workers.reserve(m_workers.nb_elem());
        for (uint32_t i = 0; i < m_workers.nb_elem(); ++i)
            workers.push_back(m_workers[i]);
    }
    m_event.broadcast();
    // Waited for without the lock, which the workers need to end; the objects stay in the
    // storage meanwhile, so that no new set is started before these have ended.
    for (Thread* worker : workers)
        worker->wait_thread_end(-1);
    {
        ZubLocker locker(&m_queue_lock);
        locker.lock(-1, queue_spin_count);
        m_workers.empty();
    }
    for (Thread* worker : workers)
        delete worker;
}

void ZubThreadPool::run(bool threaded, bool& again, ZubRunnableBreaker* breaker)
{
    if (threaded)
    {
        again = queued_count(true) > 0;
        return;
    }
    {
        ZubLocker locker(&m_queue_lock);
        locker.lock(-1, queue_spin_count);
        m_closing = true;
    }
    if (breaker)
    {
        RunnableList snapshot;
        take_snapshot(snapshot);
        if (breaker->vrb_wait_until(&snapshot_finished, &snapshot, -1))
        {
            m_completion_state = ZubDescriptiveError();
        }
        else
        {
            m_completion_state = ZubDescriptiveError(1004, nullptr);
            ZubThreadPool::cancel();
        }
    }
    stop_workers();
    {
        ZubLocker locker(&m_queue_lock);
        locker.lock(-1, queue_spin_count);
        m_closing = false;
    }
    again = false;
    set_task_finished();
}

void ZubThreadPool::cancel()
{
    RunnableList snapshot;
    take_snapshot(snapshot);
    RunnableList dropped;
    {
        ZubLocker locker(&m_queue_lock);
        locker.lock(-1, queue_spin_count);
        dropped = std::move(m_queue);
    }
    dropped.Empty();
    for (auto it = snapshot.Begin(); it != snapshot.End(); ++it)
        (*it)->cancel();
    snapshot.Empty();
    {
        ZubLocker locker(&m_queue_lock);
        locker.lock(-1, queue_spin_count);
        m_cancelling = true;
    }
    stop_workers();
    {
        ZubLocker locker(&m_queue_lock);
        locker.lock(-1, queue_spin_count);
        m_cancelling = false;
    }
}

ZubError ZubThreadPool::get_completion_state() const
{
    return ZubError(m_completion_state);
}

void ZubThreadPool::set_priority(int priority)
{
    m_priority.store(priority, std::memory_order_relaxed);
    ZubLocker locker(&m_queue_lock);
    locker.lock(-1, queue_spin_count);
    for (uint32_t i = 0; i < m_workers.nb_elem(); ++i)
    {
        Thread* worker = m_workers[i];
        // A leaving worker's thread may already have exited, where wxWidgets refuses a
        // priority; it cannot leave while the lock is held otherwise.
        if (worker->m_leaving)
            continue;
        if (wxThread* thread = worker->GetThread())
        {
            thread->SetPriority(static_cast<unsigned int>(priority));
            worker->m_applied_priority.store(priority);
        }
    }
}

void ZubThreadPool::set_idle_polling(bool on)
{
    ZubLocker locker(&m_queue_lock);
    locker.lock(-1, queue_spin_count);
    m_idle_polling = on;
}

void ZubThreadPool::suspend()
{
    ZubLocker locker(&m_queue_lock);
    locker.lock(-1, queue_spin_count);
    m_suspended = true;
}

void ZubThreadPool::resume()
{
    {
        ZubLocker locker(&m_queue_lock);
        locker.lock(-1, queue_spin_count);
        m_suspended = false;
    }
    m_event.broadcast();
}

int ZubThreadPool::queued_count(bool take_lock)
{
    ZubLocker locker(&m_queue_lock);
    if (take_lock)
        locker.lock(-1, queue_spin_count);
    return m_queue.Count();
}

int ZubThreadPool::worker_count()
{
    ZubLocker locker(&m_queue_lock);
    locker.lock(-1, queue_spin_count);
    return static_cast<int>(m_workers.nb_elem());
}

ZubThreadPool::Thread* ZubThreadPool::find_worker()
{
    const wxThreadIdType self = wxThread::GetCurrentId();
    ZubLocker locker(&m_queue_lock);
    locker.lock(-1, queue_spin_count);
    for (uint32_t i = 0; i < m_workers.nb_elem(); ++i)
    {
        if (m_workers[i]->thread_id() == self)
            return m_workers[i];
    }
    return nullptr;
}

int ZubThreadPool::run_and_wait(const RunnableList& runnables, ZubRunnableBreaker* breaker)
{
    if (runnables.is_empty())
        return 0;
    const wxThreadIdType self = wxThread::GetCurrentId();
    Thread* worker = find_worker();
    for (auto it = runnables.Begin(); it != runnables.End(); ++it)
    {
        if (!*it)
            continue;
        (*it)->set_thread_affinity(self);
        add_runnable(*it);
    }
    if (worker)
    {
        for (;;)
        {
            RunnablePtr taken;
            const int code = next_runnable(nullptr, taken, true, self);
            if (code >= 1000)
            {
                if (code != 1121)
                    return code;
                break;
            }
            run_to_end(*taken, false, breaker);
        }
    }
    if (zub_wait_for_runnable_list(breaker, runnables))
        return 0;
    ZubError::clear_thread_description();
    return 1004;
}

void ZubThreadPool::vrw_running_conditions_changed(ZubWatcher<ZubRunnable>* watcher,
                                                   const ZubRunnableEvent& event)
{
    (void)watcher;
    (void)event;
}

void ZubThreadPool::vw_destroyed(ZubWatcherBase* watcher)
{
    (void)watcher;
}
