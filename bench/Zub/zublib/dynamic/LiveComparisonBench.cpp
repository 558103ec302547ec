// The live comparison of two texts on the diff controller: collected results spliced into a
// pair's excerpt, the controller run until no demand is active on the matchers' families, and
// one-byte edits made while a comparison runs, with the result then carried or dropped.
#include "bench/Zub/zublib/dynamic/ControllerBenchSupport.h"
#include "bench/Zub/zublib/sequence/SequenceBenchFamilies.h"
#include "tests/support/LivePass.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

using vindle_test::LiveComparison;
namespace seq = Zub::Differentiation::Seq;

// Applies one collected result at a time, as apply_comparison_results does.
class ApplyingComparison : public LiveComparison
{
public:
    using LiveComparison::LiveComparison;
    using DiffController::apply_collected_result;
    using DiffController::SCollectedResult;

    // The pair's excerpt holds `changes`, those of `detailed` needing details.
    void set_changes(const std::vector<Range>& changes, const std::vector<bool>& detailed)
    {
        auto& excerpt = *association->built_in_excerpts[size_t(pair)];
        ChangeListPtr list(new seq::TChangeList());
        for (size_t i = 0; i < changes.size(); ++i)
        {
            seq::SChange c(changes[i].start[0], changes[i].start[1], changes[i].end[0],
                           changes[i].end[1]);
            c.set_needs_details(detailed[i]);
            list->append(c);
        }
        excerpt.changes = list;
        excerpt.statuses[0].flags = SDiffRangeStatus::needs_details_bit;
    }
};

// The 1,000,000-line 1 % pair compared by the rolling hash; each iteration splices 10,000
// results into its excerpt, each the finest change of a range whose coarse change needed
// details.
void BM_ApplyComparisonResults(benchmark::State& state)
{
    const vindle_bench::SFamily& family = vindle_bench::sequence_families()[0];
    std::vector<vindle_test::PositionalRun::Range> direct;
    if (vindle_test::direct_changes(family.a, family.b, vindle_test::rolling_hash_code, direct)
            .code() != 0)
    {
        state.SkipWithError("comparison failed");
        return;
    }
    wxInitializer wx; // the pool's threads
    ApplyingComparison live(vindle_test::byte_text(family.a), family.a.size(),
                            vindle_test::byte_text(family.b), family.b.size(),
                            vindle_test::rolling_hash_code);
    const size_t count = std::min<size_t>(10000, direct.size());
    std::vector<bool> detailed(direct.size(), false);
    for (size_t k = 0; k < count; ++k)
        detailed[k * direct.size() / count] = true;
    for (auto _ : state)
    {
        state.PauseTiming();
        live.set_changes(direct, detailed);
        std::vector<ApplyingComparison::SCollectedResult> results(count);
        for (size_t k = 0; k < count; ++k)
        {
            const auto& change = direct[k * direct.size() / count];
            results[k].scope.association = live.association;
            results[k].scope.pair = uint32_t(live.pair);
            results[k].changes.range = change;
            results[k].changes.changes.push(seq::SChange(change.start[0], change.start[1],
                                                         change.end[0], change.end[1]));
        }
        state.ResumeTiming();
        for (auto& result : results)
            live.apply_collected_result(result);
    }
    state.counters["results"] = double(count);
    state.counters["per_result"] = benchmark::Counter(
        double(count) * double(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ApplyComparisonResults)->Unit(benchmark::kMillisecond);

// The controller run until no demand is active, the controller's start-up and teardown included.
void BM_LivePass(benchmark::State& state)
{
    const vindle_bench::SFamily& family = vindle_bench::sequence_families()[size_t(state.range(0))];
    const uint32_t code = uint32_t(state.range(1));
    wxInitializer wx;
    size_t changes = 0;
    for (auto _ : state)
    {
        LiveComparison live(vindle_test::byte_text(family.a), family.a.size(),
                            vindle_test::byte_text(family.b), family.b.size(), code);
        if (!live.run_until_satisfied())
            state.SkipWithError("comparison failed");
        changes = live.pair_changes().size();
    }
    state.SetLabel(std::string(family.name) + " " + vindle_bench::matcher_name(code));
    state.counters["changes"] = double(changes);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(family.a.size() + family.b.size()));
}
BENCHMARK(BM_LivePass)->Apply(vindle_bench::families_and_matchers)->Unit(benchmark::kMillisecond)->UseRealTime();

// 100,000 lines with 1 % of them edited, compared; then, while the comparison of an edit runs,
// 10,000 one-byte overwrites at random places of both texts (each recorded for the comparison
// in flight), and the comparison's result applied once it ended (carried or dropped). The
// comparison's own run is not timed.
void BM_EditsWhileComparing(benchmark::State& state)
{
    const uint32_t code = uint32_t(state.range(0));
    const vindle_test::SGeneratedPair lines = vindle_test::edited_family(7, 100000, 0.01);
    const std::string a = vindle_test::joined(lines.a), b = vindle_test::joined(lines.b);
    wxInitializer wx;
    std::mt19937_64 rng(14);
    for (auto _ : state)
    {
        state.PauseTiming();
        auto live = std::make_unique<LiveComparison>(a, b, code);
        if (!live->run_until_satisfied())
            state.SkipWithError("comparison failed");
        live->edit(0, 1, 1, "#");
        live->launch_pass();
        state.ResumeTiming();
        for (int k = 0; k < 10000; ++k)
        {
            const int f = int(rng() % 2);
            live->edit(f, 1 + rng() % (live->texts[f].size() - 1), 1, "#");
        }
        state.PauseTiming();
        while (!live->comparison_providers.is_empty() &&
               live->comparison_providers.Begin().node()->value->get_ref_count(0) > 1)
            live->wait_pass();
        state.ResumeTiming();
        live->apply_comparison_results();
        state.PauseTiming();
        live.reset();
        state.ResumeTiming();
    }
    state.SetLabel(vindle_bench::matcher_name(code));
    state.counters["per_edit"] = benchmark::Counter(
        10000.0 * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EditsWhileComparing)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
