// Benchmarks of ZubDescStr numbers and placeholders: parameterize of a three-placeholder
// message 10^5 times, to_uint64 of 10^6 decimal texts, and formatting of 10^6 numbers.
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubStaticStrS.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace
{
// Benchmarks three ZubDescStr operations on inputs prepared before the timed loops, so random
// numbers and source texts cost nothing in the results. The helper here passes a std::string's
// bytes with their explicit length and the UTF-8 tag, and supplies both the placeholder values and
// the decimal texts. The parsing and formatting benchmarks seed their generators alike and draw in
// the same way, so they work on the same sequence of numbers.
ZubDescStr utf8(const std::string& bytes)
{
    return ZubDescStr(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                      ZubEnc::utf8);
}

void BM_ParameterizeThreePlaceholders(benchmark::State& state)
{
    ZubDescStr templ;
    templ = zub_static_str("Cannot copy $0 to $1: $2 (see the log for details)");
    const ZubDescStr params[] = {utf8("/home/user/projects/left/file.txt"),
                                 utf8("/home/user/projects/right/file.txt"),
                                 utf8("permission denied")};
    constexpr int kCalls = 100000;
    for (auto _ : state)
    {
        for (int i = 0; i < kCalls; ++i)
        {
            // The message is built and destroyed within the inner loop, so its construction and
            // release count towards each call. The 3 must match the length of params.
            ZubDescStr message = templ.parameterize(params, 3);
            benchmark::DoNotOptimize(message.get_data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_ParameterizeThreePlaceholders)->Unit(benchmark::kMillisecond);

// 10^6 decimal texts of 1 to 20 digits, all below 2^64.
std::vector<ZubDescStr> decimal_texts()
{
    std::mt19937_64 rng(1106);
    std::vector<ZubDescStr> texts;
    texts.reserve(1000000);
    // The shift lies in 0 to 63, which keeps it valid for 64 bits and spreads the lengths: a shift
    // of 0 can leave 20 digits, one of 63 leaves just 0 or 1.
    for (int i = 0; i < 1000000; ++i)
        texts.push_back(utf8(std::to_string(rng() >> (rng() % 64))));
    return texts;
}

void BM_ToUint64Decimal(benchmark::State& state)
{
    const std::vector<ZubDescStr> texts = decimal_texts();
    for (auto _ : state)
    {
        // The sum may wrap modulo 2^64, which is harmless: it exists so that the parsed values are
        // used.
        std::uint64_t sum = 0;
        for (const ZubDescStr& text : texts)
        {
            std::uint64_t value = 0;
            text.to_uint64(10, value);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(texts.size()));
}
BENCHMARK(BM_ToUint64Decimal)->Unit(benchmark::kMillisecond);

void BM_ConcatUnsignedDecimal(benchmark::State& state)
{
    std::mt19937_64 rng(1106);
    std::vector<std::uint64_t> values(1000000);
    for (std::uint64_t& v : values)
        v = rng() >> (rng() % 64);
    ZubDescStr text(ZubEnc::utf8);
    for (auto _ : state)
    {
        for (std::uint64_t v : values)
        {
            // One string serves all the numbers, so it has to be emptied first or the digits would
            // pile up into one growing text.
            text.clear();
            text.concat_unsigned(v, 10);
        }
        benchmark::DoNotOptimize(text.get_data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(values.size()));
}
BENCHMARK(BM_ConcatUnsignedDecimal)->Unit(benchmark::kMillisecond);
} // namespace
