// The general number formatter over 1 000 000 random doubles in radix 10, and the decimal
// reader over their texts.
#include "Zub/zublib/script/ZubNumberText.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{

// Converts one set of random doubles to text and back, timing each direction by itself. Both
// benchmarks call the same generator with the same fixed seed, so the formatter and the reader
// work on the same values. Formatting builds its texts inside the timed loop, while the reading
// run prepares them first and times the copy and the parse of each one.
std::vector<double> random_doubles(int count)
{
    std::mt19937_64 random(1114);
    std::vector<double> values;
    values.reserve(std::size_t(count));
    while (int(values.size()) < count)
    {
        // Half arbitrary bit patterns, half everyday magnitudes.
        double x = 0;
        if (values.size() % 2)
        {
            const std::uint64_t bits = random() & 0x7FFFFFFFFFFFFFFFull;
            std::memcpy(&x, &bits, sizeof x);
        }
        else
        {
            // Scales an integer below 10^9 down by up to 11 decimal places: 123456789 with
            // exponent 3 becomes 123456.789.
            x = double(random() % 1000000000) / std::pow(10.0, double(random() % 12));
        }
        // Drops zeros, infinities and NaNs. A rejected draw leaves the size, and so its parity,
        // unchanged, so the same kind is drawn again and the two kinds strictly alternate.
        if (std::isfinite(x) && x > 0)
            values.push_back(x);
    }
    return values;
}

void BM_AppendNumberRadix10(benchmark::State& state)
{
    const std::vector<double> values = random_doubles(1000000);
    for (auto _ : state)
    {
        for (double x : values)
        {
            ZubDescStr text(ZubEnc::utf8);
            ZubJavaScript::append_number(x, text, 10);
            benchmark::DoNotOptimize(text.get_data());
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(values.size()));
}
BENCHMARK(BM_AppendNumberRadix10)->Unit(benchmark::kMillisecond);

void BM_ReadDecimalText(benchmark::State& state)
{
    const std::vector<double> values = random_doubles(1000000);
    std::vector<ZubDescStr> texts;
    texts.reserve(values.size());
    for (double x : values)
    {
        ZubDescStr text(ZubEnc::utf8);
        ZubJavaScript::append_number(x, text, 10);
        texts.push_back(text);
    }
    for (auto _ : state)
    {
        for (const ZubDescStr& original : texts)
        {
            ZubDescStr text = original;
            double value = 0;
            ZubJavaScript::read_decimal_text(text, value, false);
            benchmark::DoNotOptimize(value);
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(texts.size()));
}
BENCHMARK(BM_ReadDecimalText)->Unit(benchmark::kMillisecond);

} // namespace
