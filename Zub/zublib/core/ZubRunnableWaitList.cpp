// ZubRunnableWaitList: runnables held until ready, then handed to a handler.
#include "Zub/zublib/core/ZubRunnableWaitList.h"

#include "Zub/zublib/core/ZubLocker.h"

#include <utility>
#include <vector>

ZubRunnableWaitList::ZubRunnableWaitList(ZubRunnableHandler* handler)
    : m_waiting(ZubSmartPtr<ZubRunnable>(), 80, 4), m_handler(handler)
{
}

ZubRunnableWaitList::~ZubRunnableWaitList() = default;

void ZubRunnableWaitList::set_handler(ZubRunnableHandler* handler)
{
    ZubLocker locker(&m_lock);
    locker.lock(-1, 0);
    m_handler = handler;
}

ZubRunnableHandler* ZubRunnableWaitList::get_handler() const
{
    ZubLocker locker(&m_lock);
    locker.lock(-1, 0);
    return m_handler;
}

void ZubRunnableWaitList::wait_for(const ZubSmartPtr<ZubRunnable>& runnable,
                                   Registration registration)
{
    if (!runnable || !registration)
        return;
    {
        ZubLocker locker(&m_lock);
        locker.lock(-1, 0);
        m_waiting[runnable.pointer()] = runnable;
    }
    // Registered without the lock: a ready runnable signals this list from inside the call.
    ((*runnable).*registration)(ZubRunnable::WeakSignaler(this));
}

void ZubRunnableWaitList::signal(ZubRunnable* runnable)
{
    ZubSmartPtr<ZubRunnable> ready;
    ZubRunnableHandler* handler = nullptr;
    {
        ZubLocker locker(&m_lock);
        locker.lock(-1, 0);
        if (!m_handler)
            return;
        auto it = m_waiting.Find(runnable);
        if (it == m_waiting.End())
            return;
        ready = std::move(*it);
        m_waiting.Remove(it);
        handler = m_handler;
    }
    handler->add_runnable(ready);
}

void ZubRunnableWaitList::cancel_all()
{
    std::vector<ZubSmartPtr<ZubRunnable>> cancelled;
    {
        ZubLocker locker(&m_lock);
        locker.lock(-1, 0);
        cancelled.reserve(static_cast<std::size_t>(m_waiting.Count()));
        for (auto it = m_waiting.Begin(); it != m_waiting.End(); ++it)
            cancelled.push_back(std::move(*it));
        m_waiting.Empty();
    }
    for (const ZubSmartPtr<ZubRunnable>& runnable : cancelled)
        runnable->cancel();
}

int ZubRunnableWaitList::count() const
{
    ZubLocker locker(&m_lock);
    locker.lock(-1, 0);
    return m_waiting.Count();
}
