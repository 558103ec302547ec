// Amended strings: reading a 1 MiB text with every tenth unit hidden.
#include "Zub/zublib/core/ZubAmendedStr.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>

namespace
{
// The text is marked once before timing, and each iteration walks it from begin to is_end, summing
// what the iterator yields.
void BM_IterateHiddenTenth(benchmark::State& state)
{
    const std::string text(1 << 20, 'a');
    ZubAmendedStr s(
        ZubDescStr(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), ZubEnc::utf8));
    // Marks positions 0, 10, 20 up to 1048570, which is 104858 calls.
    for (std::uint64_t k = 0; k < text.size(); k += 10)
        s.set_value(k, 1);
    for (auto _ : state)
    {
        std::uint64_t sum = 0;
        for (ZubAmendedStr::ConstIterator it = s.begin(); !it.is_end(); ++it)
            sum += *it;
        benchmark::DoNotOptimize(sum);
    }
    // Counts the full text length, hidden units included.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_IterateHiddenTenth)->Unit(benchmark::kMillisecond);
} // namespace
