// The line breaker over 64 Mi units of 40-unit lines in UTF-8, UTF-16 and UTF-32 (the wide
// texts), beside memchr counting the same LFs; all report units per second.
#include "Zub/zublib/diff/ZubTextBreakingLineAlgorithm.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <random>
#include <string>

namespace
{
constexpr std::size_t k_text_units = 64u << 20;

// Lines of 39 printable ASCII characters and a line end (LF, sometimes CR LF).
const std::string& line_text()
{
    static const std::string text = []
    {
        std::string s;
        s.reserve(k_text_units + 64);
        std::mt19937 rng(40);
        while (s.size() < k_text_units)
        {
            for (int i = 0; i < 38; ++i)
                s.push_back(static_cast<char>(0x20 + rng() % 0x5F));
            s += rng() % 8 == 0 ? "\r\n" : "x\n";
        }
        s.resize(k_text_units);
        return s;
    }();
    return text;
}

void break_lines(benchmark::State& state, EEncoding encoding)
{
    const ZubDescStr text =
        ZubDescStr(line_text().data(), line_text().size(), ZubEnc::utf8).converted(encoding, true);
    ZubTextBreaking::LineAlgorithm breaker;
    std::uint64_t lines = 0;
    for (auto _ : state)
    {
        breaker.set_text(text, 0);
        std::uint64_t start, end;
        std::uint8_t type;
        while (breaker.get_next_item(start, end, type) == 0)
            ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * k_text_units));
}

void BM_LineAlgorithmUtf8(benchmark::State& state)
{
    break_lines(state, ZubEnc::utf8);
}
BENCHMARK(BM_LineAlgorithmUtf8)->Unit(benchmark::kMillisecond);

void BM_LineAlgorithmUtf16(benchmark::State& state)
{
    break_lines(state, ZubEnc::utf16_le);
}
BENCHMARK(BM_LineAlgorithmUtf16)->Unit(benchmark::kMillisecond);

void BM_LineAlgorithmUtf32(benchmark::State& state)
{
    break_lines(state, ZubEnc::utf32_le);
}
BENCHMARK(BM_LineAlgorithmUtf32)->Unit(benchmark::kMillisecond);

// The floor: finding every LF with memchr.
void BM_MemchrLineFeeds(benchmark::State& state)
{
    const std::string& text = line_text();
    for (auto _ : state)
    {
        std::uint64_t lines = 0;
        for (const char *p = text.data(), *end = p + text.size();
             (p = static_cast<const char*>(std::memchr(p, '\n', end - p))); ++p)
            ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * k_text_units));
}
BENCHMARK(BM_MemchrLineFeeds)->Unit(benchmark::kMillisecond);
} // namespace
