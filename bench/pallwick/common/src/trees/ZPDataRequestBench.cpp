// Keyed synchronisation of data requests: n items from n items, half of the keys shared, so
// half of the target's items are kept, the other half removed and as many new ones added.
// The time per item should stay flat as n grows (no lookup walks a whole bucket chain).
#include "pallwick/common/src/trees/ZPDataRequest.h"

#include "tests/pallwick/common/src/trees/TestDataRequest.h"

#include <benchmark/benchmark.h>

#include <string>

using trees_test::TestDataRequest;

static void BM_DataRequest_SynchronizeFrom(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        ZPRequestPtr target_holder(new TestDataRequest());
        ZPRequestPtr source_holder(new TestDataRequest());
        auto& target = static_cast<TestDataRequest&>(*target_holder);
        auto& source = static_cast<TestDataRequest&>(*source_holder);
        target.logging = false;
        target.key_length = std::string::npos;
        for (int i = 0; i < n; ++i)
        {
            const std::string old_key = "item" + std::to_string(2 * i);
            const std::string new_key = "item" + std::to_string(i);
            target.append(old_key, old_key);
            source.append(new_key, new_key);
        }
        state.ResumeTiming();
        target.synchronize_from(source);
        benchmark::DoNotOptimize(target.items.Count());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DataRequest_SynchronizeFrom)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
