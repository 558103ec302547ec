// ZubSyncEvent: the condition that threads wait on under a ZubMutex.
#include "Zub/zublib/core/ZubSyncEvent.h"

#include "Zub/zublib/core/ZubMutex.h"

namespace
{

int code_of(wxCondError error)
{
    switch (error)
    {
    case wxCOND_NO_ERROR:
        return 0;
    case wxCOND_INVALID:
        return 1028;
    case wxCOND_TIMEOUT:
        return 1030;
    default:
        return 1001;
    }
}

} // namespace

ZubSyncEvent::ZubSyncEvent(ZubMutex& mutex) : m_mutex(mutex), m_condition(mutex.m_mutex) {}

int ZubSyncEvent::check()
{
    return m_condition.IsOk() ? 0 : 1001;
}

int ZubSyncEvent::lock(int32_t time_out)
{
    // Waiting on a mutex one does not hold is undefined in pthreads; refuse it. The
    // waiter's record of holding the mutex stays: it holds it again on return.
    if (!m_mutex.is_held_by_current_thread())
        return 1034;
    return code_of(time_out < 0 ? m_condition.Wait()
                                : m_condition.WaitTimeout(static_cast<unsigned long>(time_out)));
}

int ZubSyncEvent::unlock()
{
    return 0;
}

int ZubSyncEvent::signal()
{
    return code_of(m_condition.Signal());
}

int ZubSyncEvent::broadcast()
{
    return code_of(m_condition.Broadcast());
}
