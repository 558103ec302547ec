// The rolling-hash block matcher end to end (filtered inputs, indirect match space, result
// space) on the seeded families: 1,000,000 lines with 1 % scattered edits, every line
// changed, half the lines edited, lines from 8 distinct texts (long runs of equal windows:
// the adversarial case for bucket chains) and one 620 KB line with scattered byte edits;
// each with minimal_match 4 and 16 and max_resync_distance 16384 and 1048576, reporting
// bytes per second, zones fed and changes.
#include "bench/Zub/zublib/sequence/SequenceBenchFamilies.h"
#include "tests/support/RollingHashComparison.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace
{

void BM_RollingHashMatch(benchmark::State& state)
{
    const vindle_bench::SFamily& family = vindle_bench::sequence_families()[size_t(state.range(0))];
    const auto algorithm =
        vindle_test::rolling_hash_algorithm(uint32_t(state.range(1)), uint32_t(state.range(2)));
    size_t changes = 0, zones = 0;
    for (auto _ : state)
    {
        vindle_test::RollingRun run(family.a, family.b);
        if (run.run(*algorithm).code() != 0)
            state.SkipWithError("comparison failed");
        std::vector<vindle_test::RollingRun::Range> collected;
        run.collect(collected);
        changes = collected.size();
        zones = run.recording->fed.size();
    }
    state.SetLabel(family.name);
    state.counters["zones"] = double(zones);
    state.counters["changes"] = double(changes);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(family.a.size() + family.b.size()));
}
// Family indexes of sequence_families(): the same-length family (1) is the positional
// matcher's own.
BENCHMARK(BM_RollingHashMatch)
    ->ArgsProduct({{0, 2, 3, 4, 5}, {4, 16}, {16384, 1048576}})
    ->Unit(benchmark::kMillisecond);

} // namespace
