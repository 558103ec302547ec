// Small codecs on the paths that meet bulk data: hexadecimal text of 1 MiB blocks, the
// comparison of equal 1 MiB blocks from either end (the common-prefix and common-suffix
// scans of binary comparison), half floats over every pattern (binary value display),
// and colour codes (options and syntax-colouring files).
#include "Zub/zublib/text/ZubByteCompare.h"
#include "Zub/zublib/text/ZubColour.h"
#include "Zub/zublib/text/ZubFloatBytes.h"
#include "Zub/zublib/text/ZubHexBytes.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr std::size_t k_block = 1u << 20;

// The fixed seed gives the same bytes in every run, so timings of different runs compare the same
// work.
const std::vector<std::uint8_t>& random_block()
{
    static const std::vector<std::uint8_t> block = []
    {
        std::vector<std::uint8_t> out(k_block);
        std::mt19937 random(3);
        for (auto& b : out)
            b = static_cast<std::uint8_t>(random());
        return out;
    }();
    return block;
}

void BM_HexEncode1MiB(benchmark::State& state)
{
    const auto& block = random_block();
    // Two digits per byte. The buffer is allocated once, outside the loop, so that the timing
    // covers the encoding alone.
    std::string text(2 * k_block, '\0');
    for (auto _ : state)
    {
        fnHexEncodeBytes(block.data(), text.data(), block.size());
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * k_block));
}
BENCHMARK(BM_HexEncode1MiB);

void BM_HexDecode1MiB(benchmark::State& state)
{
    const auto& block = random_block();
    std::string text(2 * k_block, '\0');
    // Encoding the block first gives the decoder valid digits throughout. The size passed to
    // either function counts bytes, not digits: the decoder gets 1 MiB as its count and reads from
    // a text of 2 MiB.
    fnHexEncodeBytes(block.data(), text.data(), block.size());
    std::vector<std::uint8_t> out(k_block);
    for (auto _ : state)
    {
        fnHexDecodeBytes(text.data(), out.data(), out.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * k_block));
}
BENCHMARK(BM_HexDecode1MiB);

void BM_CompareEqual1MiB(benchmark::State& state)
{
    const auto& block = random_block();
    // A separate allocation with equal contents: there is no differing byte at which a scan could
    // stop early, and the two pointers are not the same.
    const std::vector<std::uint8_t> copy = block;
    const bool backward = state.range(0) != 0;
    for (auto _ : state)
    {
        std::size_t equal = 0;
        // The backward comparison takes pointers one past the end of each block, the forward one
        // pointers to the first byte.
        const int order = backward ? fnCompareBytesBackward(block.data() + k_block,
                                                            copy.data() + k_block, k_block, &equal)
                                   : fnCompareBytes(block.data(), copy.data(), k_block, &equal);
        benchmark::DoNotOptimize(order);
        benchmark::DoNotOptimize(equal);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * k_block));
    state.SetLabel(backward ? "backward" : "forward");
}
BENCHMARK(BM_CompareEqual1MiB)->Arg(0)->Arg(1);

void BM_LoadFloat16AllPatterns(benchmark::State& state)
{
    // Each 16-bit pattern takes two bytes, high byte first: 0x3C00 is stored as 3C 00 at offset 2
    // * 0x3C00.
    std::vector<std::uint8_t> patterns(2 * 0x10000);
    for (unsigned v = 0; v < 0x10000; ++v)
    {
        patterns[2 * v] = static_cast<std::uint8_t>(v >> 8);
        patterns[2 * v + 1] = static_cast<std::uint8_t>(v);
    }
    for (auto _ : state)
    {
        // The sum only keeps the loads from being optimised away. The patterns include those that
        // IEEE half floats use for infinities and NaNs, so its value means nothing.
        double sum = 0;
        for (unsigned v = 0; v < 0x10000; ++v)
        {
            double value;
            fnLoadFloat16(&patterns[2 * v], value, false);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 0x10000));
}
BENCHMARK(BM_LoadFloat16AllPatterns);

void BM_ColourRoundTrip(benchmark::State& state)
{
    // The four bytes of v become the channels, lowest first: 0x12345678 gives red 0x78, green
    // 0x56, blue 0x34 and alpha 0x12.
    std::uint32_t v = 0x12345678;
    for (auto _ : state)
    {
        ZubColour colour;
        colour.red = static_cast<std::uint8_t>(v);
        colour.green = static_cast<std::uint8_t>(v >> 8);
        colour.blue = static_cast<std::uint8_t>(v >> 16);
        colour.alpha = static_cast<std::uint8_t>(v >> 24);
        ZubColour back;
        const int code = ZubColour::from_string(back, ZubColour::to_string(colour)).code();
        benchmark::DoNotOptimize(code);
        benchmark::DoNotOptimize(back);
        // A linear congruential step, wrapping modulo 2^32, gives the next round another colour at
        // the cost of one multiplication and one addition. v must stay outside the loop, or each
        // round would convert the same colour.
        v = v * 1664525u + 1013904223u;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ColourRoundTrip);
} // namespace
