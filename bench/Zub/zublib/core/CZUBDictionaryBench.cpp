// Benchmarks of CZUBDictionary<int, int> built with (50000, 4), 7142 buckets:
// 10^5 inserts and 10^6 lookups, beside std::unordered_map for reference.
#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/NoFreeAllocator.h"

#include <benchmark/benchmark.h>
#include <random>
#include <unordered_map>
#include <vector>

namespace
{

// Two shared tables, one of keys to insert and one of keys to look up, are built on first use and
// then feed all the benchmarks, so the containers work on identical data. The insert benchmarks
// construct and destroy their container inside the timed loop. The lookup benchmarks fill theirs
// once beforehand and time the searches alone.
constexpr int kInserts = 100000;
constexpr int kLookups = 1000000;

// Distinct pseudo-random keys, the same in every run.
const std::vector<int>& keys()
{
    static const std::vector<int> k = []
    {
        // The standard fixes the output of mt19937 for a given seed, and plain modulo is used in
        // place of a library distribution, so the keys do not depend on the standard library.
        std::mt19937 rng(42);
        std::vector<int> v;
        v.reserve(kInserts);
        // The low five decimal digits hold i, which makes each key unique whatever the random part
        // is: a draw of 123 at i = 7 gives 12300007. The largest possible key is 19999 * 100000 +
        // 99999 = 1999999999, which still fits a 32-bit int.
        for (int i = 0; i < kInserts; ++i)
            v.push_back(static_cast<int>(rng() % 20000) * kInserts + i);
        return v;
    }();
    return k;
}

// Lookup keys: half present, half absent.
const std::vector<int>& probes()
{
    static const std::vector<int> p = []
    {
        std::mt19937 rng(7);
        std::vector<int> v;
        v.reserve(kLookups);
        // Odd i picks an inserted key. Even i gives a value from -1 to -100000, which is absent
        // because inserted keys are never negative; the final -1 keeps a draw of 0 from becoming
        // key 0.
        for (int i = 0; i < kLookups; ++i)
            v.push_back(i % 2 ? keys()[rng() % kInserts] : -static_cast<int>(rng() % kInserts) - 1);
        return v;
    }();
    return p;
}

using Dict = CZUBDictionary<int, int>;
using PooledDict = CZUBDictionary<int, int, CZUBDictionaryHash<int>, CZUBDictionaryEqual<int>,
                                  Zub::NoFreeAllocator<CZUBDictionaryCell<int, int>>>;

void BM_CZUBDictionaryInsert(benchmark::State& state)
{
    for (auto _ : state)
    {
        Dict d(0, 50000, 4);
        for (int k : keys())
            d.Add(k, k);
        benchmark::DoNotOptimize(d.Count());
    }
    state.SetItemsProcessed(state.iterations() * kInserts);
}
BENCHMARK(BM_CZUBDictionaryInsert)->Unit(benchmark::kMillisecond);

void BM_CZUBDictionaryInsertNoFree(benchmark::State& state)
{
    for (auto _ : state)
    {
        PooledDict d(0, 50000, 4, {}, {}, Zub::NoFreeAllocator<CZUBDictionaryCell<int, int>>(4096));
        for (int k : keys())
            d.Add(k, k);
        benchmark::DoNotOptimize(d.Count());
    }
    state.SetItemsProcessed(state.iterations() * kInserts);
}
BENCHMARK(BM_CZUBDictionaryInsertNoFree)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapInsert(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::unordered_map<int, int> m;
        for (int k : keys())
            m.emplace(k, k);
        benchmark::DoNotOptimize(m.size());
    }
    state.SetItemsProcessed(state.iterations() * kInserts);
}
BENCHMARK(BM_UnorderedMapInsert)->Unit(benchmark::kMillisecond);

void BM_CZUBDictionaryLookup(benchmark::State& state)
{
    // Filled outside the timed loop, so insertion cost stays out of the lookup figure.
    Dict d(0, 50000, 4);
    for (int k : keys())
        d.Add(k, k);
    for (auto _ : state)
    {
        long long found = 0;
        // Half of the probes hit, so found ends at 500000 in each iteration.
        for (int k : probes())
            found += d.Find(k) != d.End();
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_CZUBDictionaryLookup)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapLookup(benchmark::State& state)
{
    std::unordered_map<int, int> m;
    for (int k : keys())
        m.emplace(k, k);
    for (auto _ : state)
    {
        long long found = 0;
        for (int k : probes())
            found += m.find(k) != m.end();
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_UnorderedMapLookup)->Unit(benchmark::kMillisecond);

} // namespace
