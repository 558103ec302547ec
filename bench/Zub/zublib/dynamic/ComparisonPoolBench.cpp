// Comparisons through the diff controller's pool (a comparison tasks provider over the whole
// range, on a provider task over a pool of two workers, collected on this thread) against the
// direct run of the same matcher over the same inputs, on the seeded families of the
// matchers' benchmarks; and 1,000 providers of small ranges launched together (the cost of
// one comparison on the pool).
#include "bench/Zub/zublib/sequence/SequenceBenchFamilies.h"
#include "tests/support/PoolComparison.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>
#include <string>
#include <vector>

namespace
{

using vindle_test::PoolController;

const char* matcher_name(uint32_t code)
{
    return code == vindle_test::rolling_hash_code ? "rolling-hash" : "positional";
}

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
    state.SetLabel(std::string(family.name) + " " + matcher_name(code));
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
    state.SetLabel(std::string(family.name) + " " + matcher_name(code));
    state.counters["changes"] = double(changes);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(family.a.size() + family.b.size()));
}

// Family indexes of sequence_families(); codes 1 (positional) and 2 (rolling hash).
void families(benchmark::internal::Benchmark* b)
{
    for (int family = 0; family < 6; ++family)
        for (int code : {1, 2})
            b->Args({family, code});
}
BENCHMARK(BM_PoolComparison)->Apply(families)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DirectComparison)->Apply(families)->Unit(benchmark::kMillisecond);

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
    state.SetLabel(matcher_name(code));
    state.counters["per_comparison"] = benchmark::Counter(
        double(count) * double(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ThousandSmallProviders)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
