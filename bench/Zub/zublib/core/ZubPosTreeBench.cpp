// ZubPosTree::find over 10^5 segments (random lengths 1..100), against a
// binary search in a vector of prefix sums, the static form of the same
// question; and building the tree by inserts at random positions.
#include "Zub/zublib/core/ZubPosTree.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <random>
#include <vector>

namespace
{

constexpr int kSegments = 100'000;

struct Fixture
{
    ZubPosTree<long long, int> tree;
    std::vector<long long> ends; // prefix sums: end of each segment
    std::vector<long long> probes;

    Fixture()
    {
        std::mt19937 rng(4242);
        long long total = 0;
        for (int i = 0; i < kSegments; ++i)
        {
            long long length = 1 + (long long)(rng() % 100);
            tree.insert(total, length, i);
            total += length;
            ends.push_back(total);
        }
        probes.resize(1 << 16);
        for (long long& p : probes)
            p = (long long)(rng() % uint64_t(total));
    }
};

const Fixture& fixture()
{
    static const Fixture f;
    return f;
}

void BM_ZubPosTree_Find(benchmark::State& state)
{
    const Fixture& f = fixture();
    size_t i = 0;
    for (auto _ : state)
    {
        long long start;
        benchmark::DoNotOptimize(f.tree.find(f.probes[i], &start));
        benchmark::DoNotOptimize(start);
        i = (i + 1) & (f.probes.size() - 1);
    }
}
BENCHMARK(BM_ZubPosTree_Find);

void BM_PrefixSums_UpperBound(benchmark::State& state)
{
    const Fixture& f = fixture();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(std::upper_bound(f.ends.begin(), f.ends.end(), f.probes[i]));
        i = (i + 1) & (f.probes.size() - 1);
    }
}
BENCHMARK(BM_PrefixSums_UpperBound);

// 10^5 inserts at random positions (each may split a segment).
void BM_ZubPosTree_RandomInserts(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::mt19937 rng(99);
        ZubPosTree<long long, int> tree;
        long long total = 0;
        for (int i = 0; i < kSegments; ++i)
        {
            long long length = 1 + (long long)(rng() % 100);
            tree.insert(total ? (long long)(rng() % uint64_t(total + 1)) : 0, length, i);
            total += length;
        }
        benchmark::DoNotOptimize(tree.total());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSegments);
}
BENCHMARK(BM_ZubPosTree_RandomInserts)->Unit(benchmark::kMillisecond);

} // namespace
