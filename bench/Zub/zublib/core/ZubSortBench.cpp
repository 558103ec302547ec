// quick_sort of 10^6 random ints against std::sort.
#include "Zub/zublib/core/ZubSort.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <random>
#include <vector>

namespace
{

// Compares quick_sort, under two ways of ordering, with std::sort on identical input. The fixed
// seed gives each benchmark the same numbers, and every iteration sorts a new copy of them.
std::vector<int> random_ints()
{
    std::mt19937 rng(1113);
    std::vector<int> v(1000000);
    for (int& x : v)
        x = int(rng());
    return v;
}

void BM_QuickSort(benchmark::State& state)
{
    const std::vector<int> input = random_ints();
    for (auto _ : state)
    {
        // Sorting happens in place, so without a new copy later iterations would get sorted data.
        // The copy is made with the clock stopped.
        state.PauseTiming();
        std::vector<int> v = input;
        state.ResumeTiming();
        ZubExchanger<int> swapper;
        quick_sort(v.data(), int(v.size()), ZubComparator<int>(), swapper);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(input.size()));
}
BENCHMARK(BM_QuickSort)->Unit(benchmark::kMillisecond);

void BM_QuickSortInlineOrder(benchmark::State& state)
{
    const std::vector<int> input = random_ints();
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<int> v = input;
        state.ResumeTiming();
        ZubExchanger<int> swapper;
        // The order is three-way: 5 and 3 give 1, 3 and 5 give -1, equal values give 0.
        // Subtracting the values instead could overflow, as with 2000000000 and -2000000000.
        quick_sort(
            v.data(), int(v.size()), [](int a, int b) { return (a > b) - (a < b); }, swapper);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(input.size()));
}
BENCHMARK(BM_QuickSortInlineOrder)->Unit(benchmark::kMillisecond);

void BM_StdSort(benchmark::State& state)
{
    const std::vector<int> input = random_ints();
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<int> v = input;
        state.ResumeTiming();
        // Uses the default less-than order, a yes-or-no test rather than a three-way result.
        std::sort(v.begin(), v.end());
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(input.size()));
}
BENCHMARK(BM_StdSort)->Unit(benchmark::kMillisecond);

} // namespace
