// ZubCriticalSection: the recursive lock that guards most shared objects.
#include "Zub/zublib/core/ZubCriticalSection.h"

#include "Zub/zublib/core/ZubMutex.h"

int ZubCriticalSection::check()
{
    return m_mutex.IsOk() ? 0 : 1001;
}

int ZubCriticalSection::lock(int32_t)
{
    return ZubMutex::code_of(m_mutex.Lock());
}

int ZubCriticalSection::unlock()
{
    return ZubMutex::code_of(m_mutex.Unlock());
}
