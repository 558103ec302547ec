// Block map: 10^6 random 4-byte reads over a 64 MiB stream with a 1 MiB budget.
#include "Zub/zublib/core/ZubByteStreamMap.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <random>
#include <vector>

namespace
{
// The stream and the list of positions are prepared once, and each iteration sends the same
// positions through a new map over that stream.
void BM_RandomSmallRanges(benchmark::State& state)
{
    constexpr std::uint64_t kSize = 64ull << 20;
    ZubByteStream stream;
    {
        const std::vector<std::uint8_t> block(1 << 20, 0x5A);
        for (std::uint64_t done = 0; done < kSize; done += block.size())
            stream.write(done, block.data(), block.size());
    }
    std::mt19937_64 random(1);
    std::vector<std::uint64_t> positions(1000000);
    // The modulo keeps p at or below kSize - 5, so all four bytes from p lie inside the stream.
    for (auto& p : positions)
        p = random() % (kSize - 4);
    for (auto _ : state)
    {
        // Built inside the loop so that blocks held from one iteration cannot speed up the next.
        ZubByteStreamMap map(&stream, 1u << 20, 4096, 0);
        std::uint64_t sum = 0;
        for (std::uint64_t p : positions)
        {
            ZubByteStreamMap::SRange range;
            map.get_range(p, 4, range);
            sum += range.data[0];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * positions.size()));
}
BENCHMARK(BM_RandomSmallRanges)->Unit(benchmark::kMillisecond);
} // namespace
