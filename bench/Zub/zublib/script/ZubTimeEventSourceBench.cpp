// The timers' event source: adding and removing 10^5 timed events, and one notification
// that runs 10^4 due events (a fake clock; the toolkit timer is only armed).
#include "Zub/zublib/script/ZubTimeEventSource.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include <vector>

namespace
{
struct SCounter : ZubTimeEventHandler
{
    void time_event(ZubTimeEventSource&, std::int32_t) override { ++runs; }
    long runs = 0;
};

std::int64_t fake_now = 0;

void BM_AddAndRemoveEvents(benchmark::State& state)
{
    wxInitializer wx;
    const int count = int(state.range(0));
    SCounter handler;
    for (auto _ : state)
    {
        ZubTimeEventSource source([] { return fake_now; });
        std::vector<std::int32_t> identifiers;
        identifiers.reserve(std::size_t(count));
        // Delays spread out so that the tree is exercised, not just its ends.
        for (int i = 0; i < count; ++i)
            identifiers.push_back(source.add_event(std::uint32_t((i * 7919) % 100000), &handler, i % 2 == 0));
        for (const std::int32_t identifier : identifiers)
            source.remove_event(identifier);
        benchmark::DoNotOptimize(source.count());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AddAndRemoveEvents)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_NotificationWithDueEvents(benchmark::State& state)
{
    wxInitializer wx;
    const int count = int(state.range(0));
    SCounter handler;
    for (auto _ : state)
    {
        state.PauseTiming();
        fake_now = 0;
        ZubTimeEventSource source([] { return fake_now; });
        for (int i = 0; i < count; ++i)
            source.add_event(std::uint32_t(i % 50), &handler, i % 2 == 0);
        fake_now = 100;
        state.ResumeTiming();
        source.run_due_events();
    }
    state.SetItemsProcessed(state.iterations() * count);
    benchmark::DoNotOptimize(handler.runs);
}
BENCHMARK(BM_NotificationWithDueEvents)->Arg(10000)->Unit(benchmark::kMicrosecond);
} // namespace
