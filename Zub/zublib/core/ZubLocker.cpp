// ZubLocker: the scoped holder through which every lock is taken.
#include "Zub/zublib/core/ZubLocker.h"

#include <wx/utils.h>

namespace
{

thread_local uint64_t t_yield_count = 0;

// A sleep rather than a busy loop: the short sections behind spinning locks get the
// processor back to their owner.
void yield_processor()
{
    ++t_yield_count;
    wxMilliSleep(0);
}

} // namespace

int ZubLocker::lock(int32_t time_out, int32_t spin_count)
{
    if (m_mechanism == nullptr)
        return 1028;
    const int checked = m_mechanism->check();
    if (checked >= 1000)
        return checked;
    for (int32_t attempt = 0; attempt < spin_count; ++attempt)
    {
        const int code = m_mechanism->lock(0);
        if (code < 1000)
        {
            m_state = code;
            return code;
        }
        yield_processor();
    }
    m_state = m_mechanism->lock(time_out);
    return m_state;
}

int ZubLocker::release()
{
    if (!is_held())
        return 1120;
    m_state = 1120;
    return m_mechanism->unlock();
}

uint64_t ZubLocker::yield_count()
{
    return t_yield_count;
}
