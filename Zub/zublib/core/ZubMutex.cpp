// ZubMutex: the plain, non-recursive lock, over a default wxMutex.
#include "Zub/zublib/core/ZubMutex.h"

#include <algorithm>
#include <vector>

namespace
{

// The mutexes the calling thread holds, latest last; a thread holds few at a time.
thread_local std::vector<const ZubMutex*> t_held;

std::vector<const ZubMutex*>::iterator find_held(const ZubMutex* mutex)
{
    const auto found = std::find(t_held.rbegin(), t_held.rend(), mutex);
    // base() points one past the match, hence the step back: with {A, B} held, finding A gives
    // base() at B and prev() at A. A miss must return first, as its base() is begin().
    return found == t_held.rend() ? t_held.end() : std::prev(found.base());
}

} // namespace

ZubMutex::~ZubMutex()
{
    const auto held = find_held(this);
    // A record left behind would make a later mutex at the same address look held by this thread.
    if (held != t_held.end())
        t_held.erase(held);
}

int ZubMutex::check()
{
    return m_mutex.IsOk() ? 0 : 1001;
}

int ZubMutex::lock(int32_t time_out)
{
    // Must come before Lock(), which could block forever on the thread's own mutex; a try skips
    // this and lets TryLock() answer.
    if (time_out != 0 && is_held_by_current_thread())
        return 1118;
    const int code = code_of(time_out == 0 ? m_mutex.TryLock() : m_mutex.Lock());
    // Recorded only on success, so a failed attempt cannot let unlock() pass its ownership check.
    if (code == 0)
        t_held.push_back(this);
    return code;
}

int ZubMutex::unlock()
{
    const auto held = find_held(this);
    if (held == t_held.end())
        return 1034;
    t_held.erase(held);
    return code_of(m_mutex.Unlock());
}

bool ZubMutex::is_held_by_current_thread() const
{
    return find_held(this) != t_held.end();
}

int ZubMutex::code_of(wxMutexError error)
{
    switch (error)
    {
    case wxMUTEX_NO_ERROR:
        return 0;
    case wxMUTEX_INVALID:
        return 1028;
    case wxMUTEX_DEAD_LOCK:
        return 1118;
    case wxMUTEX_BUSY:
        return 1032;
    case wxMUTEX_UNLOCKED:
        return 1034;
    default:
        return 1001;
    }
}
