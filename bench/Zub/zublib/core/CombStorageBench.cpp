// Appending 10^6 ints: CombStorage (blocks, no relocation) against
// std::vector (relocating growth).
#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/CombStorageS.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace
{

// Each benchmark starts every iteration with an empty container and appends the same ascending
// ints, so block or buffer allocation and the final release are part of the measured time.
constexpr int kCount = 1000000;

void BM_CombStoragePush(benchmark::State& state)
{
    for (auto _ : state)
    {
        CombStorage<int> comb(uint8_t(state.range(0)), 0, 0);
        for (int i = 0; i < kCount; ++i)
            comb.push(i);
        // Reads the last element, index 999999, so the pushes have a result that is used.
        benchmark::DoNotOptimize(comb[kCount - 1]);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
// The argument goes to the first constructor parameter, so the class is measured with 4 and with
// 10.
BENCHMARK(BM_CombStoragePush)->Arg(4)->Arg(10);

void BM_CombStorageSPush(benchmark::State& state)
{
    for (auto _ : state)
    {
        CombStorageS<int> comb(uint8_t(state.range(0)), 0, 0);
        for (int i = 0; i < kCount; ++i)
            comb.push(i);
        benchmark::DoNotOptimize(comb[kCount - 1]);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_CombStorageSPush)->Arg(4)->Arg(10);

void BM_VectorPushBack(benchmark::State& state)
{
    for (auto _ : state)
    {
        // No reserve here, since the repeated growth is what is being compared.
        std::vector<int> v;
        for (int i = 0; i < kCount; ++i)
            v.push_back(i);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_VectorPushBack);

} // namespace
