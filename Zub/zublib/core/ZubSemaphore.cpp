// ZubSemaphore: the counting semaphore, over a wxSemaphore.
#include "Zub/zublib/core/ZubSemaphore.h"

namespace
{

bool counts_valid(int initial_count, int maximum_count)
{
    return initial_count >= 0 && maximum_count >= 0 &&
           (maximum_count == 0 || initial_count <= maximum_count);
}

int code_of(wxSemaError error)
{
    switch (error)
    {
    case wxSEMA_NO_ERROR:
        return 0;
    case wxSEMA_INVALID:
        return 1028;
    case wxSEMA_BUSY:
        return 1032;
    case wxSEMA_TIMEOUT:
        return 1030;
    case wxSEMA_OVERFLOW:
        return 1005;
    default:
        return 1001;
    }
}

} // namespace

ZubSemaphore::ZubSemaphore(int initial_count, int maximum_count)
    : m_counts_valid(counts_valid(initial_count, maximum_count)),
      m_semaphore(m_counts_valid ? initial_count : 0, m_counts_valid ? maximum_count : 0)
{
}

int ZubSemaphore::check()
{
    return m_counts_valid && m_semaphore.IsOk() ? 0 : 1001;
}

int ZubSemaphore::lock(int32_t time_out)
{
    if (time_out == 0)
        return code_of(m_semaphore.TryWait());
    if (time_out < 0)
        return code_of(m_semaphore.Wait());
    return code_of(m_semaphore.WaitTimeout(static_cast<unsigned long>(time_out)));
}

int ZubSemaphore::unlock()
{
    return code_of(m_semaphore.Post());
}
