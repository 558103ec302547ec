// The end-of-thread clean-up of the library's per-thread state.
#include "Zub/zublib/core/ZubThreadData.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubGC.h"

#include <atomic>

namespace
{

std::atomic<ZubInterpreterThreadCleanup> g_interpreter_cleanup{nullptr};

} // namespace

ZubInterpreterThreadCleanup zub_set_interpreter_thread_cleanup(ZubInterpreterThreadCleanup cleanup)
{
    return g_interpreter_cleanup.exchange(cleanup, std::memory_order_acq_rel);
}

void zub_release_thread_data()
{
    ZubError::release_thread_state();
    if (ZubInterpreterThreadCleanup cleanup = g_interpreter_cleanup.load(std::memory_order_acquire))
    {
        try
        {
            cleanup();
        }
        catch (...)
        {
            // A failing interpreter clean-up must not keep the collector heap alive.
        }
    }
    Zub::GC::release_thread_heap();
}
