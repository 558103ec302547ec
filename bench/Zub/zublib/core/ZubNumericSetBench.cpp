// ZubNumericSet<unsigned>: building a set of many disjoint intervals, then
// membership queries over it.
#include "Zub/zublib/core/ZubNumericSet.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <random>
#include <vector>

namespace
{

// Times an interval set in three ways: filling it with separate intervals in random order,
// querying it, and growing it by consecutive values. The first two share the same shuffled starts,
// and fixed seeds repeat the same work on every run. In the query benchmark the set and the
// queries are built before timing starts.
constexpr int kIntervals = 100000;
constexpr int kQueries = 1000000;

// Disjoint, non-touching intervals [10 k, 10 k + 4] in a shuffled order.
std::vector<unsigned> ShuffledStarts()
{
    std::vector<unsigned> starts(kIntervals);
    // Starts are 10 apart and the callers add 5 values from each, so 5 free values separate
    // neighbours: 30 to 34 is followed by 40 to 44.
    for (int k = 0; k < kIntervals; ++k)
        starts[k] = static_cast<unsigned>(k) * 10u;
    std::shuffle(starts.begin(), starts.end(), std::mt19937(42));
    return starts;
}

void BM_NumericSetDisjointAdd(benchmark::State& state)
{
    const std::vector<unsigned> starts = ShuffledStarts();
    for (auto _ : state)
    {
        ZubNumericSet<unsigned> set;
        for (unsigned s : starts)
            set.add(s, s + 4);
        benchmark::DoNotOptimize(set.GetIntervalCount());
    }
    state.SetItemsProcessed(state.iterations() * kIntervals);
}
BENCHMARK(BM_NumericSetDisjointAdd)->Unit(benchmark::kMillisecond);

void BM_NumericSetContain(benchmark::State& state)
{
    ZubNumericSet<unsigned> set;
    for (unsigned s : ShuffledStarts())
        set.add(s, s + 4);
    std::mt19937 rng(7);
    // Both bounds are included, and 1000000 itself lies past the last interval, which ends at
    // 999994. About half of the queries hit, so both outcomes are measured.
    std::uniform_int_distribution<unsigned> value(0, kIntervals * 10u);
    std::vector<unsigned> queries(kQueries);
    for (unsigned& q : queries)
        q = value(rng);
    for (auto _ : state)
    {
        int hits = 0;
        for (unsigned q : queries)
            hits += set.Contain(q);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_NumericSetContain)->Unit(benchmark::kMillisecond);

// The same joins made one value at a time, each touching the previous interval.
void BM_NumericSetAddNoColideRun(benchmark::State& state)
{
    for (auto _ : state)
    {
        ZubNumericSet<unsigned> set;
        // Ascending order matters here: each value is exactly one above the one before it.
        for (unsigned v = 0; v < static_cast<unsigned>(kIntervals); ++v)
            set.AddNoColide(v);
        benchmark::DoNotOptimize(set.GetIntervalCount());
    }
    state.SetItemsProcessed(state.iterations() * kIntervals);
}
BENCHMARK(BM_NumericSetAddNoColideRun)->Unit(benchmark::kMillisecond);

} // namespace
