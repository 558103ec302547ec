// CZUBBTree<int, 3> against std::set<int>: random inserts, finds and removals.
#include "Zub/zublib/core/CZUBBTree.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

namespace
{

// Both benchmarks draw the same keys from a fixed seed before timing starts. Every iteration then
// builds a container from empty, looks up each key, and removes the keys in the order they were
// inserted, so no iteration inherits nodes from the one before.
std::vector<int> RandomKeys(int n)
{
    std::mt19937 rng(1234);
    std::vector<int> keys(n);
    for (int& k : keys)
        k = static_cast<int>(rng());
    return keys;
}

void BM_BTreeInsertFindRemove(benchmark::State& state)
{
    const std::vector<int> keys = RandomKeys(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        CZUBBTree<int, 3> tree;
        for (int k : keys)
            tree.Add(k);
        int64_t found = 0;
        for (int k : keys)
            found += !tree.Find(k, TZBT_EQUAL).IsEnd();
        for (int k : keys)
            tree.Remove(k);
        benchmark::DoNotOptimize(found);
    }
    // Each key counts three times, once per pass: 1 << 20 keys give 3145728 items per iteration.
    state.SetItemsProcessed(state.iterations() * state.range(0) * 3);
}
BENCHMARK(BM_BTreeInsertFindRemove)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_StdSetInsertFindRemove(benchmark::State& state)
{
    const std::vector<int> keys = RandomKeys(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        std::set<int> tree;
        for (int k : keys)
            tree.insert(k);
        int64_t found = 0;
        for (int k : keys)
            found += tree.find(k) != tree.end();
        // Keys are not made distinct, and 2^20 draws from 2^32 values repeat about 128 times, so a
        // few erases meet a key that is already gone and remove nothing.
        for (int k : keys)
            tree.erase(k);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 3);
}
BENCHMARK(BM_StdSetInsertFindRemove)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

} // namespace
