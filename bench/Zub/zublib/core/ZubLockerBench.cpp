// ZubLocker: the cost of an uncontended lock and release, against the bare primitive.
#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/core/ZubLocker.h"
#include "Zub/zublib/core/ZubMutex.h"

#include <benchmark/benchmark.h>
#include <wx/thread.h>

namespace
{

// The common case: every shared object's critical section, spin count 0.
void BM_LockerOnCriticalSection(benchmark::State& state)
{
    ZubCriticalSection section;
    const auto spin_count = static_cast<int32_t>(state.range(0));
    for (auto _ : state)
    {
        ZubLocker locker(&section);
        benchmark::DoNotOptimize(locker.lock(-1, spin_count));
    }
}
BENCHMARK(BM_LockerOnCriticalSection)->Arg(0)->Arg(2);

// The pool's queue lock: a mutex with spin count 5.
void BM_LockerOnMutex(benchmark::State& state)
{
    ZubMutex mutex;
    for (auto _ : state)
    {
        ZubLocker locker(&mutex);
        benchmark::DoNotOptimize(locker.lock(-1, 5));
    }
}
BENCHMARK(BM_LockerOnMutex);

// Baseline: the recursive wxMutex under the critical section, locked directly.
void BM_BareRecursiveWxMutex(benchmark::State& state)
{
    wxMutex mutex(wxMUTEX_RECURSIVE);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(mutex.Lock());
        mutex.Unlock();
    }
}
BENCHMARK(BM_BareRecursiveWxMutex);

} // namespace
