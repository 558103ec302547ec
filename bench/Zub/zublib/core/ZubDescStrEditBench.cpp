// ZubDescStr editing: split of a 1 MiB line, join of its parts, replace on the byte and
// code-point paths, and case mapping with and without changes.
#include "Zub/zublib/core/ZubDescStr.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <random>
#include <string>

namespace
{
// A 1 MiB UTF-8 line of lower-case words of 1 to 15 letters separated by commas.
std::string comma_line()
{
    std::mt19937 rng(1105);
    std::string line;
    line.reserve(1 << 20);
    while (line.size() < (1u << 20) - 16)
    {
        const int n = 1 + int(rng() % 15);
        for (int i = 0; i < n; ++i)
            line += char('a' + rng() % 26);
        line += ',';
    }
    return line;
}

ZubDescStr utf8(const std::string& bytes)
{
    return ZubDescStr(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                      ZubEnc::utf8);
}

void BM_SplitOnComma(benchmark::State& state)
{
    const ZubDescStr line = utf8(comma_line());
    const ZubDescStr comma = utf8(",");
    CZUBList<ZubDescStr> parts;
    for (auto _ : state)
    {
        line.split(parts, comma);
        benchmark::DoNotOptimize(parts.Count());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(line.get_byte_length()));
    state.counters["parts"] = parts.Count();
}
BENCHMARK(BM_SplitOnComma)->Unit(benchmark::kMillisecond);

void BM_JoinParts(benchmark::State& state)
{
    const ZubDescStr line = utf8(comma_line());
    CZUBList<ZubDescStr> parts;
    line.split(parts, utf8(","));
    const ZubDescStr separator = utf8(";");
    for (auto _ : state)
    {
        ZubDescStr joined = ZubDescStr::join(parts, separator);
        benchmark::DoNotOptimize(joined.get_data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(line.get_byte_length()));
}
BENCHMARK(BM_JoinParts)->Unit(benchmark::kMillisecond);

// mode 0: byte path; mode 1: code-point path through find and join.
void BM_Replace(benchmark::State& state)
{
    const ZubDescStr line = utf8(comma_line());
    const ZubDescStr comma = utf8(",");
    const ZubDescStr replacement = utf8(", ");
    const int mode = int(state.range(0));
    for (auto _ : state)
    {
        ZubDescStr s = line;
        s.replace(comma, replacement, mode);
        benchmark::DoNotOptimize(s.get_data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(line.get_byte_length()));
}
BENCHMARK(BM_Replace)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Arg 0: an upper-case text (nothing changes, nothing is copied); 1: lower-case text.
void BM_ToUpper(benchmark::State& state)
{
    ZubDescStr line = utf8(comma_line());
    if (state.range(0) == 0)
        line.to_upper();
    for (auto _ : state)
    {
        ZubDescStr s = line;
        s.to_upper();
        benchmark::DoNotOptimize(s.get_data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(line.get_byte_length()));
}
BENCHMARK(BM_ToUpper)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace
