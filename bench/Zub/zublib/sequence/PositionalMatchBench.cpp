// The positional matcher end to end (filtered inputs, indirect match space, result space)
// on the seeded line families: 1,000,000 lines with 1 % scattered edits (insertions and
// deletions lose the positional alignment after the first), the same with same-length
// replacements only, every line changed, half the lines edited, lines from 8 distinct
// texts, and one 620 KB line with scattered byte edits; each with min_matched_units 1 and
// 4, reporting bytes per second and the change count. Then the cost of the chain alone:
// 1,000,000 associations fed through SMatchSpaceFeeder into the spaces, nothing read.
#include "bench/Zub/zublib/sequence/SequenceBenchFamilies.h"

#include <benchmark/benchmark.h>
#include <random>
#include <string>
#include <vector>

namespace
{

using namespace Zub::Differentiation::Seq;

void BM_PositionalMatch(benchmark::State& state)
{
    const vindle_bench::SFamily& family = vindle_bench::sequence_families()[size_t(state.range(0))];
    const uint32_t min_matched = uint32_t(state.range(1));
    ZubSmartPtr<PositionalMatchDiffAlgorithm> algorithm(new PositionalMatchDiffAlgorithm());
    ZubSmartPtr<PositionalMatchDiffAlgorithm::SParameters> params(
        new PositionalMatchDiffAlgorithm::SParameters());
    params->min_matched_units = min_matched;
    algorithm->set_parameters(ZubSmartPtr<Zub::AlgorithmSpecificInfo>(params.pointer()));
    size_t changes = 0;
    for (auto _ : state)
    {
        vindle_test::PositionalRun run(family.a, family.b);
        if (run.run(*algorithm).code() != 0)
            state.SkipWithError("comparison failed");
        std::vector<vindle_test::PositionalRun::Range> collected;
        run.collect(collected);
        changes = collected.size();
    }
    state.SetLabel(family.name);
    state.counters["changes"] = double(changes);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(family.a.size() + family.b.size()));
}
BENCHMARK(BM_PositionalMatch)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {1, 4}})
    ->Unit(benchmark::kMillisecond);

void BM_FeederChain(benchmark::State& state)
{
    const unsigned long long n = 1000000;
    const std::string text(2 * n, 'a'); // never read
    for (auto _ : state)
    {
        vindle_test::PositionalRun run(text, text);
        SMatchSpaceFeeder feeder;
        feeder.match_space = run.match.pointer();
        feeder.result_space = run.space.pointer();
        feeder.pending = run.request;
        for (unsigned long long i = 0; i < n; ++i)
            feeder.feed(vindle_test::PositionalRun::Range(2 * i, 2 * i, 2 * i + 1, 2 * i + 1));
        feeder.finish();
        std::vector<vindle_test::PositionalRun::Range> collected;
        run.collect(collected);
        benchmark::DoNotOptimize(collected.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_FeederChain)->Unit(benchmark::kMillisecond);

} // namespace
