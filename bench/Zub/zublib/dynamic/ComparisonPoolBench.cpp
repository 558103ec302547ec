// Comparisons through the diff controller's pool (a comparison tasks provider over the whole
// range, on a provider task over a pool of two workers, collected on this thread) against the
// direct run of the same matcher over the same inputs, on the seeded families of the
// matchers' benchmarks; and 1,000 providers of small ranges launched together (the cost of
// one comparison on the pool).
#include "bench/Zub/zublib/dynamic/ControllerBenchSupport.h"
#include "bench/Zub/zublib/sequence/SequenceBenchFamilies.h"
#include "tests/support/PoolComparison.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>
#include <string>
#include <vector>

namespace
{

using vindle_test::PoolController;

void BM_PoolComparison(benchmark::State& state)
{
    const vindle_bench::SFamily& family = vindle_bench::sequence_families()[size_t(state.range(0))];
    const uint32_t code = uint32_t(state.range(1));
    wxInitializer wx; // the pool's threads
    PoolController controller;
    size_t changes = 0;
    for (auto _ : state)
    {
        controller.launch_texts(vindle_test::byte_text(family.a), family.a.size(),
                                vindle_test::byte_text(family.b), family.b.size(), code);
        std::vector<std::vector<PoolController::Range>> collected;
        if (!controller.wait_all(collected))
            state.SkipWithError("comparison failed");
        changes = collected.empty() ? 0 : collected[0].size();
    }
    state.SetLabel(std::string(family.name) + " " + vindle_bench::matcher_name(code));
    state.counters["changes"] = double(changes);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(family.a.size() + family.b.size()));
}

void BM_DirectComparison(benchmark::State& state)
{
    const vindle_bench::SFamily& family = vindle_bench::sequence_families()[size_t(state.range(0))];
    const uint32_t code = uint32_t(state.range(1));
    size_t changes = 0;
    for (auto _ : state)
    {
        std::vector<vindle_test::PositionalRun::Range> collected;
        if (vindle_test::direct_changes(family.a, family.b, code, collected).code() != 0)
            state.SkipWithError("comparison failed");
        changes = collected.size();
    }
    state.SetLabel(std::string(family.name) + " " + vindle_bench::matcher_name(code));
    state.counters["changes"] = double(changes);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(family.a.size() + family.b.size()));
}

BENCHMARK(BM_PoolComparison)->Apply(vindle_bench::families_and_matchers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DirectComparison)->Apply(vindle_bench::families_and_matchers)->Unit(benchmark::kMillisecond);

// 1,000 comparisons of 200-byte texts with one byte changed, launched together.
void BM_ThousandSmallProviders(benchmark::State& state)
{
    const uint32_t code = uint32_t(state.range(0));
    std::string a(200, 'a'), b = a;
    b[100] = 'b';
    wxInitializer wx;
    PoolController controller;
    constexpr int count = 1000;
    for (auto _ : state)
    {
        for (int i = 0; i < count; ++i)
            controller.launch_texts(vindle_test::byte_text(a), a.size(), vindle_test::byte_text(b),
                                    b.size(), code, i);
        std::vector<std::vector<PoolController::Range>> collected;
        if (!controller.wait_all(collected) || collected.size() != size_t(count))
            state.SkipWithError("comparison failed");
    }
    state.SetLabel(vindle_bench::matcher_name(code));
    state.counters["per_comparison"] = benchmark::Counter(
        double(count) * double(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ThousandSmallProviders)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
