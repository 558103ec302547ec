// Benchmarks of ZubDescStr storage: c_str of 10^6 borrowed literals and of pooled strings
// (neither should allocate), and packing small strings into a pool.
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubDescStrPool.h"
#include "Zub/zublib/core/ZubStaticStrS.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
constexpr int kStrings = 1000000;

// A literal table as the program keeps them.
constexpr ZubStaticStrS kLiterals[] = {
    zub_static_str("Open"),          zub_static_str("Save as"),
    zub_static_str("Compare files"), zub_static_str("text/plain"),
    zub_static_str("UTF-8"),         zub_static_str("The text contains binary characters"),
    zub_static_str(L"wide label"),   zub_static_str("folder"),
};
constexpr int kLiteralCount = sizeof kLiterals / sizeof kLiterals[0];

void BM_CStrOfLiterals(benchmark::State& state)
{
    ZubDescStr s;
    for (auto _ : state)
    {
        for (int i = 0; i < kStrings; ++i)
        {
            s = kLiterals[i % kLiteralCount];
            benchmark::DoNotOptimize(s.c_str());
        }
    }
    state.SetItemsProcessed(state.iterations() * kStrings);
}
BENCHMARK(BM_CStrOfLiterals)->Unit(benchmark::kMillisecond);

// Pooled strings carry their terminator: c_str only examines it.
void BM_CStrOfPooledStrings(benchmark::State& state)
{
    ZubDescStrPool pool(4096, true);
    std::vector<ZubDescStr> strings;
    strings.reserve(1000);
    for (int i = 0; i < 1000; ++i)
    {
        const std::string text = "name-" + std::to_string(i);
        strings.emplace_back(text.data(), text.size(), ZubEnc::utf8);
        pool.store(strings.back(), true);
    }
    for (auto _ : state)
    {
        for (int i = 0; i < kStrings; ++i)
            benchmark::DoNotOptimize(strings[i % 1000].c_str());
    }
    state.SetItemsProcessed(state.iterations() * kStrings);
}
BENCHMARK(BM_CStrOfPooledStrings)->Unit(benchmark::kMillisecond);

// 10^5 borrowed strings of 8 to 32 bytes made to own their bytes in 4 KiB blocks.
void BM_PoolStore(benchmark::State& state)
{
    static const char source[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (auto _ : state)
    {
        ZubDescStrPool pool(4096, true);
        ZubDescStr s;
        for (int i = 0; i < 100000; ++i)
        {
            s.set_static(source + i % 4, 8 + static_cast<std::uint64_t>(i % 25), ZubEnc::utf8);
            pool.store(s, true);
            benchmark::DoNotOptimize(s.get_data());
        }
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_PoolStore)->Unit(benchmark::kMillisecond);
} // namespace
