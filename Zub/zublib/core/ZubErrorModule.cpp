// The wx module of the error-code range registry. ZubError.cpp calls
// `get_registry_lock`, which keeps this object file (and so the module's class
// information) in every program that uses the error model.
#include "Zub/zublib/core/ZubErrorModule.h"

#include "Zub/zublib/core/ZubCriticalSection.h"

#include <atomic>
#include <new>

namespace
{
std::atomic<ZubCriticalSection*> g_registry_lock{nullptr};
} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(ZubErrorModule, wxModule);

bool ZubErrorModule::OnInit()
{
    if (g_registry_lock.load(std::memory_order_acquire))
        return true;
    auto* lock = new (std::nothrow) ZubCriticalSection();
    ZubCriticalSection* expected = nullptr;
    if (lock && !g_registry_lock.compare_exchange_strong(expected, lock, std::memory_order_acq_rel))
        delete lock;
    return true;
}

void ZubErrorModule::OnExit()
{
    delete g_registry_lock.exchange(nullptr, std::memory_order_acq_rel);
}

ZubCriticalSection* ZubErrorModule::get_registry_lock()
{
    return g_registry_lock.load(std::memory_order_acquire);
}
