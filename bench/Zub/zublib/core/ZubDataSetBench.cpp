// Data sets: adding 10^5 sets of 50 members into one total.
#include "Zub/zublib/core/ZubDataSet.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

namespace
{
// All sets and the total share one profile, and each iteration adds every set into a new total, so
// sums do not build up across iterations.
void BM_Add50MemberSets(benchmark::State& state)
{
    ZubSmartPtr<ZubDataSetProfile> profile(new ZubDataSetProfile());
    for (std::uint32_t k = 0; k < 50; ++k)
        profile->add_member(k + 1, k % 3 == 0 ? 1 : k % 3 == 1 ? 0 : 2, nullptr, ZubDescStr());
    std::vector<ZubDataSet> sets(100000, ZubDataSet(profile));
    // Only even k is written, so 25 of the 50 members, numbers 1, 3 up to 49, get a value in each
    // set.
    for (std::size_t n = 0; n < sets.size(); ++n)
        for (std::uint32_t k = 0; k < 50; k += 2)
            sets[n].set_value(k + 1, n + k);
    for (auto _ : state)
    {
        ZubDataSet total(profile);
        for (const ZubDataSet& set : sets)
            total.add(set);
        benchmark::DoNotOptimize(total.get_block());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * sets.size()));
}
BENCHMARK(BM_Add50MemberSets)->Unit(benchmark::kMillisecond);
} // namespace
