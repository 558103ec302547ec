// Text arrays over 64 MiB of 40-unit lines (compressed mode, N = 4): breaking the text
// into lines, and reading token positions through one cursor in order, at random, and
// by position in order, as the line comparison does over texts of hundreds of MB.
#include "Zub/zublib/text/ZubTextArray.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr std::uint32_t k_text_units = 64u << 20;
constexpr std::uint32_t k_line_units = 40;

// 39 letters and an LF per line, shared by every benchmark.
const ZubDescStr& lines_text()
{
    static const ZubDescStr text = []
    {
        auto* bytes = new std::uint8_t[k_text_units];
        std::memset(bytes, 'q', k_text_units);
        for (std::uint32_t i = k_line_units - 1; i < k_text_units; i += k_line_units)
            bytes[i] = '\n';
        ZubDescStr out(ZubEnc::utf8);
        out.adopt(bytes, k_text_units, k_text_units);
        return out;
    }();
    return text;
}

const ZubTextArray& lines_array()
{
    static const ZubTextArray* array = []
    {
        auto* out = new ZubTextArray();
        out->set_text(lines_text());
        return out;
    }();
    return *array;
}

void BM_SetText(benchmark::State& state)
{
    const ZubDescStr& text = lines_text();
    for (auto _ : state)
    {
        ZubTextArray array;
        benchmark::DoNotOptimize(array.set_text(text).code());
        if (!array.is_compressed())
            state.SkipWithError("expected compressed mode");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * k_text_units);
}
BENCHMARK(BM_SetText)->Unit(benchmark::kMillisecond);

// Per token: every token in order through one cursor.
void BM_SequentialLookup(benchmark::State& state)
{
    const ZubTextArray& array = lines_array();
    const std::uint32_t count = array.get_token_count();
    for (auto _ : state)
    {
        ZubTextArray::UsageCtxt cursor;
        std::uint64_t sum = 0;
        for (std::uint32_t k = 0; k < count; ++k)
        {
            std::uint64_t start = 0;
            std::uint64_t end = 0;
            std::uint8_t type = 0;
            array.get_token_raw_positions(cursor, k, start, end, type);
            sum += end - start;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * count);
}
BENCHMARK(BM_SequentialLookup)->Unit(benchmark::kMillisecond);

// Per token: tokens in a random order through one cursor (checkpoint plus up to N - 1
// steps each).
void BM_RandomLookup(benchmark::State& state)
{
    const ZubTextArray& array = lines_array();
    const std::uint32_t count = array.get_token_count();
    std::vector<std::uint32_t> order(1u << 20);
    std::mt19937 random(2111);
    for (std::uint32_t& k : order)
        k = random() % count;
    for (auto _ : state)
    {
        ZubTextArray::UsageCtxt cursor;
        std::uint64_t sum = 0;
        for (std::uint32_t k : order)
        {
            std::uint64_t start = 0;
            std::uint64_t end = 0;
            std::uint8_t type = 0;
            array.get_token_raw_positions(cursor, k, start, end, type);
            sum += start;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(order.size()));
}
BENCHMARK(BM_RandomLookup)->Unit(benchmark::kMillisecond);

// Per position: the token of every 7th position in order through one cursor.
void BM_SequentialFindToken(benchmark::State& state)
{
    const ZubTextArray& array = lines_array();
    std::int64_t lookups = 0;
    for (auto _ : state)
    {
        ZubTextArray::UsageCtxt cursor;
        std::uint64_t sum = 0;
        for (std::uint64_t position = 0; position < k_text_units; position += 7)
        {
            std::uint32_t index = 0;
            array.find_token_at_position(cursor, position, index);
            sum += index;
        }
        lookups += k_text_units / 7 + 1;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(lookups);
}
BENCHMARK(BM_SequentialFindToken)->Unit(benchmark::kMillisecond);

} // namespace
