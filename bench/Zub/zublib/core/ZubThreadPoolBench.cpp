// ZubThreadPool: 10^5 trivial runnables queued and run to the end by pools of 2 and 16
// workers (worker start and stop included).
#include "Zub/zublib/core/ZubThreadPool.h"

#include <benchmark/benchmark.h>
#include <vector>
#include <wx/init.h>

namespace
{

// The cheapest runnable: one step, nothing done.
class TrivialRunnable : public ZubWatchableForwarder<ZubCountedRunnable<>>
{
public:
    void run(bool, bool& again, ZubRunnableBreaker*) override { again = false; }
};

// Arguments: number of runnables, number of workers. The runnables are created outside the
// timing; add_runnable starts the workers and the non-threaded run waits for the queue.
void BM_PoolRunsTrivialRunnables(benchmark::State& state)
{
    // wxWidgets threads need the library initialised.
    wxInitializer wx;
    if (!wx.IsOk())
    {
        state.SkipWithError("wxWidgets could not be initialised");
        return;
    }
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto workers = static_cast<int32_t>(state.range(1));
    ZubSmartPtr<ZubThreadPool> pool(new ZubThreadPool(0, workers));
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<ZubSmartPtr<ZubRunnable>> runnables;
        runnables.reserve(n);
        for (std::size_t i = 0; i < n; ++i)
            runnables.emplace_back(new TrivialRunnable());
        state.ResumeTiming();

        for (const auto& runnable : runnables)
            pool->add_runnable(runnable);
        bool again = true;
        pool->run(false, again, nullptr);
        benchmark::DoNotOptimize(again);

        state.PauseTiming();
        runnables.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_PoolRunsTrivialRunnables)
    ->Args({100000, 2})
    ->Args({100000, 16})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
