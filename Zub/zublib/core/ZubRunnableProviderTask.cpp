// ZubRunnableProviderTask: the pulling loop, its passes over the providers and the two counts.
#include "Zub/zublib/core/ZubRunnableProviderTask.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubLocker.h"

#include <utility>

namespace
{

// Slice of the waits for a free slot and for a wake-up, in milliseconds.
constexpr int32_t slice_ms = 100;
// Maximum count of the wake semaphore.
constexpr int wake_maximum = 65535;

} // namespace

ZubRunnableProviderTask::ZubRunnableProviderTask() = default;

ZubRunnableProviderTask::ZubRunnableProviderTask(ZubRunnableHandler* handler, int32_t max_in_flight,
                                                 bool finish_when_idle)
{
    setup(handler, max_in_flight, finish_when_idle);
}

ZubRunnableProviderTask::~ZubRunnableProviderTask()
{
    m_slots.empty();
    m_wake.empty();
    m_providers.Empty();
    m_watched.kill_watchable();
}

void ZubRunnableProviderTask::setup(ZubRunnableHandler* handler, int32_t max_in_flight,
                                    bool finish_when_idle)
{
    if (max_in_flight < 1)
        throw ZubError(1023, "ZubRunnableProviderTask: at least one runnable in flight");
    m_handler = handler;
    m_max_in_flight = max_in_flight;
    m_slots = new SlotSignaler(max_in_flight, max_in_flight);
    m_wake = new SlotSignaler(0, wake_maximum);
    m_finish_when_idle = finish_when_idle;
}

void ZubRunnableProviderTask::add_provider(const ProviderPtr& provider)
{
    if (!provider)
        return;
    {
        ZubLocker locker(&m_lock);
        locker.lock(-1, 0);
        m_providers.AddTail(provider);
    }
    if (m_wake)
        m_wake->signal(this);
}

bool ZubRunnableProviderTask::remove_provider(const ProviderPtr& provider)
{
    // Released after the lock.
    ProviderPtr removed;
    ZubLocker locker(&m_lock);
    locker.lock(-1, 0);
    if (provider)
        provider->cancel_query_runnable(m_wake.pointer());
    for (auto* node = m_providers.Begin().node(); node; node = node->next)
    {
        if (node->value == provider)
        {
            removed = std::move(node->value);
            m_providers.remove_node(node);
            return true;
        }
    }
    return false;
}

bool ZubRunnableProviderTask::is_threadable() const
{
    return true;
}

bool ZubRunnableProviderTask::pass(bool& slot_in_hand)
{
    const ZubSmartPtr<ZubRunnableProvider::Signaler> wake(m_wake);
    const ZubRunnable::WeakSignaler slot_signaler(m_slots.pointer());
    // Exhausted providers, released after the lock.
    CZUBList<ProviderPtr> removed;
    bool obtained = false;
    ZubLocker locker(&m_lock);
    locker.lock(-1, 0);
    for (auto* node = m_providers.Begin().node(); node;)
    {
        auto* next = node->next;
        ZubSmartPtr<ZubRunnable> runnable;
        bool exhausted = false;
        if (node->value->query_runnable(runnable, exhausted, wake) && runnable)
        {
            // The slot in hand now belongs to the runnable, which gives it back at its end.
            runnable->add_end_signaler(slot_signaler);
            slot_in_hand = false;
            m_handler->add_runnable(runnable);
            obtained = true;
            slot_in_hand = m_slots->semaphore().lock(0) == 0;
            if (!slot_in_hand)
                break;
        }
        else if (exhausted)
        {
            removed.AddTail(std::move(node->value));
            m_providers.remove_node(node);
        }
        node = next;
    }
    locker.release();
    return obtained;
}

void ZubRunnableProviderTask::end_phase()
{
    CZUBList<ProviderPtr> providers;
    {
        ZubLocker locker(&m_lock);
        locker.lock(-1, 0);
        for (auto it = m_providers.Begin(); it != m_providers.End(); ++it)
            (*it)->cancel_query_runnable(m_wake.pointer());
        providers = std::move(m_providers);
    }
    providers.Empty();
    set_task_finished();
}

void ZubRunnableProviderTask::run(bool threaded, bool& again, ZubRunnableBreaker* breaker)
{
    (void)threaded;
    set_started(true);
    again = false;
    if (!m_slots || !m_wake)
        throw ZubError(1007, "ZubRunnableProviderTask: run before setup");
    for (;;)
    {
        if (m_finished.load(std::memory_order_acquire))
        {
            end_phase();
            return;
        }
        if (breaker && !breaker->vrb_yield())
            return;
        if (!m_stop_breaker.get_go_on())
            return;
        while (m_wake->semaphore().lock(0) == 0)
        {
        }
        if (m_slots->semaphore().lock(slice_ms) != 0)
        {
            // No slot has become free for a whole slice.
            if (m_finish_when_idle)
                m_finished.store(true, std::memory_order_release);
            continue;
        }
        bool slot_in_hand = true;
        bool obtained = false;
        try
        {
            obtained = pass(slot_in_hand);
        }
        catch (...)
        {
            if (slot_in_hand)
                m_slots->semaphore().unlock();
            throw;
        }
        if (slot_in_hand)
            m_slots->semaphore().unlock();
        if (obtained)
            continue;
        // Nothing now: a provider's post, `cancel` or the end of the slice sends the loop
        // back to the top, which also asks the breakers.
        m_wake->semaphore().lock(slice_ms);
    }
}

void ZubRunnableProviderTask::cancel()
{
    m_stop_breaker.set_go_on(false);
    if (m_wake)
        m_wake->signal(this);
}

void ZubRunnableProviderTask::finish()
{
    m_finished.store(true, std::memory_order_release);
    cancel();
}

void ZubRunnableProviderTask::uncancel()
{
    m_stop_breaker.set_go_on(true);
}

void ZubRunnableProviderTask::add_ref(int n)
{
    if (n == 0)
    {
        if (m_ref_counts[0].fetch_add(1, std::memory_order_relaxed) == 0)
            add_ref(1);
        return;
    }
    m_ref_counts[1].fetch_add(1, std::memory_order_relaxed);
}

bool ZubRunnableProviderTask::release(int n)
{
    if (n == 0)
    {
        if (m_ref_counts[0].fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
            return false;
        cancel();
        return release(1);
    }
    if (m_ref_counts[1].fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
        return false;
    delete this;
    return true;
}

int32_t ZubRunnableProviderTask::get_ref_count(int n) const
{
    return m_ref_counts[n != 0].load(std::memory_order_acquire);
}

int ZubRunnableProviderTask::provider_count() const
{
    ZubLocker locker(&m_lock);
    locker.lock(-1, 0);
    return m_providers.Count();
}
