// The positional matcher end to end (filtered inputs, indirect match space, result space)
// on the seeded line families: 1,000,000 lines with 1 % scattered edits (insertions and
// deletions lose the positional alignment after the first), the same with same-length
// replacements only, every line changed, half the lines edited, lines from 8 distinct
// texts, and one 620 KB line with scattered byte edits; each with min_matched_units 1 and
// 4, reporting bytes per second and the change count. Then the cost of the chain alone:
// 1,000,000 associations fed through SMatchSpaceFeeder into the spaces, nothing read.
#include "tests/support/PositionalComparison.h"

#include <benchmark/benchmark.h>
#include <random>
#include <string>
#include <vector>

namespace
{

using namespace Zub::Differentiation::Seq;

struct SFamily
{
    const char* name;
    std::string a, b;
};

const std::vector<SFamily>& families()
{
    static const std::vector<SFamily> all = []
    {
        using namespace vindle_test;
        std::vector<SFamily> made;
        const auto add = [&made](const char* name, const SGeneratedPair& pair)
        { made.push_back({name, joined(pair.a), joined(pair.b)}); };
        add("one-percent", edited_family(1, 1000000, 0.01));
        add("same-length", same_length_family(3, 1000000, 0.01));
        add("every-line", every_line_changed(2, 100000));
        add("half", edited_family(5, 100000, 0.5));
        add("eight-texts", handful_family(4, 100000, 8, 10000));
        SFamily line{"long-line", long_line_family(6, 100000, 500, 0).first, {}};
        line.a.resize(620 * 1024, 'x');
        line.b = line.a;
        std::mt19937_64 rng(6);
        for (size_t i = 0; i < line.b.size() / 1000; ++i)
            line.b[rng() % line.b.size()] ^= 0x20;
        made.push_back(line);
        return made;
    }();
    return all;
}

void BM_PositionalMatch(benchmark::State& state)
{
    const SFamily& family = families()[size_t(state.range(0))];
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
