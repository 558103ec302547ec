// ZubDummyRunnable: a finished runnable carrying an outcome.
#include "Zub/zublib/core/ZubDummyRunnable.h"

ZubDummyRunnable::ZubDummyRunnable(const ZubDescriptiveError& outcome) : m_outcome(outcome)
{
    set_started();
    set_task_finished();
}

ZubDummyRunnable::~ZubDummyRunnable()
{
    m_watched.kill_watchable();
}

void ZubDummyRunnable::notify_watchers(const ZubWatcherEvent& event)
{
    m_watched.notify_watchers(event);
}

void ZubDummyRunnable::notify_watchers_async(ZubRunnableHandler* handler,
                                             const ZubWatcherEvent& event)
{
    m_watched.notify_watchers_async(handler, event);
}

void ZubDummyRunnable::kill_watchable()
{
    m_watched.kill_watchable();
}

void ZubDummyRunnable::chain_watcher(ZubWatcherBase* watcher, ZubWatchable* watchable)
{
    m_watched.chain_watcher(watcher, watchable);
}

void ZubDummyRunnable::unchain_watcher(ZubWatcherBase* watcher)
{
    m_watched.unchain_watcher(watcher);
}

void ZubDummyRunnable::run(bool threaded, bool& again, ZubRunnableBreaker* breaker)
{
    (void)threaded;
    (void)breaker;
    again = false;
}

ZubError ZubDummyRunnable::get_completion_state() const
{
    return m_outcome.as_error();
}

void ZubDummyRunnable::add_ref(int n)
{
    (void)n;
    m_ref_count.fetch_add(1, std::memory_order_relaxed);
}

bool ZubDummyRunnable::release(int n)
{
    (void)n;
    if (m_ref_count.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
        return false;
    delete this;
    return true;
}

int32_t ZubDummyRunnable::get_ref_count(int n) const
{
    (void)n;
    return m_ref_count.load(std::memory_order_acquire);
}
