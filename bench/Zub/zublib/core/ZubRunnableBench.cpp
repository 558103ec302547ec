// Runnables: queueing and draining trivial runnables through a ZubRunnableList, and firing
// the end signalers of a runnable.
#include "Zub/zublib/core/ZubRunnable.h"
#include "Zub/zublib/core/ZubRunnableList.h"
#include "Zub/zublib/core/ZubWatched.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace
{

// The cheapest runnable: one step, nothing done.
class TrivialRunnable : public ZubWatchableForwarder<ZubCountedRunnable<>>
{
public:
    void run(bool, bool& again, ZubRunnableBreaker*) override { again = false; }
};

class CountingSignaler : public ZubRunnable::Signaler
{
public:
    void signal(ZubRunnable*) override { ++signals; }
    long signals = 0;
};

// add_runnable of n runnables, then one drain (run with threaded false); the runnables are
// created outside the timing.
void BM_AddRunnableThenDrain(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        ZubSmartPtr<ZubRunnableList> list(new ZubRunnableList(false, true));
        std::vector<ZubSmartPtr<ZubRunnable>> runnables;
        runnables.reserve(n);
        for (std::size_t i = 0; i < n; ++i)
            runnables.emplace_back(new TrivialRunnable());
        state.ResumeTiming();

        for (const auto& runnable : runnables)
            list->add_runnable(runnable);
        bool again = true;
        list->run(false, again, nullptr);
        benchmark::DoNotOptimize(again);

        state.PauseTiming();
        runnables.clear();
        list.empty();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_AddRunnableThenDrain)->Arg(100000)->Unit(benchmark::kMillisecond);

// set_task_finished on a runnable with n registered end signalers (all alive).
void BM_SetTaskFinishedWithEndSignalers(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<ZubSmartPtr<CountingSignaler>> signalers;
    for (std::size_t i = 0; i < n; ++i)
        signalers.emplace_back(new CountingSignaler());
    for (auto _ : state)
    {
        state.PauseTiming();
        ZubSmartPtr<ZubRunnable> runnable(new TrivialRunnable());
        for (const auto& signaler : signalers)
            runnable->add_end_signaler(ZubRunnable::WeakSignaler(signaler.pointer()));
        state.ResumeTiming();

        runnable->set_task_finished();

        state.PauseTiming();
        runnable.empty();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(signalers.front()->signals);
}
BENCHMARK(BM_SetTaskFinishedWithEndSignalers)->Arg(100);

} // namespace
