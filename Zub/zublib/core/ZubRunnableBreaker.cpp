// ZubRunnableBreaker: the polling and signalled waits, the deadline breaker and the runnable
// waits built on them.
#include "Zub/zublib/core/ZubRunnableBreaker.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubRunnable.h"
#include "Zub/zublib/core/ZubSemaphoreRunnableEndSignalerT.h"

#include <memory>
#include <new>
#include <wx/time.h>
#include <wx/utils.h>

namespace
{

using EndSignaler = ZubSemaphoreRunnableEndSignalerT<ZubRunnable*>;

// Slice of a semaphore wait between two questions to the breaker.
constexpr int32_t wait_slice_ms = 100;

bool runnable_finished(void* data)
{
    return static_cast<ZubRunnable*>(data)->is_task_finished();
}

} // namespace

bool ZubRunnableBreaker::vrb_wait_until(bool (*predicate)(void* data), void* data,
                                        int32_t max_polls)
{
    for (;;)
    {
        if (predicate(data))
            return true;
        if (max_polls == 0 || !vrb_yield())
            return false;
        wxMilliSleep(1);
        if (max_polls != -1)
            --max_polls;
    }
}

bool ZubRunnableBreaker::vrb_wait_for_runnables(ZubRunnable* const* runnables, int32_t count)
{
    if (!vrb_yield())
        return false;
    if (count <= 0)
        return true;
    ZubSmartPtr<EndSignaler> signaler(new EndSignaler(0, count));
    int32_t posts_expected = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        if (!runnables[i])
            continue;
        // A finished runnable posts at once.
        runnables[i]->add_end_signaler(ZubRunnable::WeakSignaler(signaler.pointer()));
        ++posts_expected;
    }
    for (int32_t i = 0; i < posts_expected; ++i)
    {
        if (!vrb_wait_for_lock(&signaler->semaphore(), wait_slice_ms))
            return false;
    }
    return true;
}

bool ZubRunnableBreaker::vrb_wait_for_lock(ZubLockingMechanism* mechanism, int32_t time_out)
{
    int result = mechanism->lock(time_out);
    while (result == 1030)
    {
        if (!vrb_yield())
            return false;
        result = mechanism->lock(time_out);
    }
    return result < 1000;
}

ZubRunnableBoundedTimeBreaker ZubRunnableBoundedTimeBreaker::from_now(int64_t milliseconds)
{
    return ZubRunnableBoundedTimeBreaker(now() + milliseconds);
}

int64_t ZubRunnableBoundedTimeBreaker::now()
{
    return static_cast<int64_t>(wxGetLocalTimeMillis().GetValue());
}

bool ZubRunnableBoundedTimeBreaker::vrb_yield()
{
    return now() < get_deadline();
}

bool zub_wait_for_runnable(const ZubSmartPtr<ZubRunnable>& runnable, ZubRunnableBreaker* breaker,
                           int32_t max_polls)
{
    if (!runnable || runnable->is_task_finished())
        return true;
    if (!breaker)
        return false;
    if (runnable->supports_end_signaler())
    {
        ZubRunnable* one = runnable.pointer();
        return breaker->vrb_wait_for_runnables(&one, 1);
    }
    return breaker->vrb_wait_until(&runnable_finished, runnable.pointer(), max_polls);
}

bool zub_wait_for_runnable_list(ZubRunnableBreaker* breaker,
                                const CZUBList<ZubSmartPtr<ZubRunnable>>& runnables)
{
    const int count = runnables.Count();
    std::unique_ptr<ZubRunnable*[]> array(new (std::nothrow) ZubRunnable*[count > 0 ? count : 1]);
    if (!array)
        throw ZubError(1024, "FixedStorage");
    int i = 0;
    for (auto it = runnables.Begin(); it != runnables.End(); ++it)
        array[i++] = it->pointer();
    if (!breaker)
    {
        for (int j = 0; j < count; ++j)
        {
            if (array[j] && !array[j]->is_task_finished())
                return false;
        }
        return true;
    }
    return breaker->vrb_wait_for_runnables(array.get(), count);
}
