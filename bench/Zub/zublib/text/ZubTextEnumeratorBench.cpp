// Text enumerators: get_text of whole 0x4000-unit blocks from a text-stream enumerator
// over 64 MiB of UTF-16LE text, in order and at random, from a memory stream and from a
// file read through the byte stream's window over the local file descriptor. Each
// get_text lies in one block, so it answers the block read (no copy but the read itself).
#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/text/ZubTextStreamEnumerator.h"
#include "Zub/zublib/text/ZubTextStreamReader.h"
#include "Zub/zublin/platform/CZUBFile.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr std::uint32_t k_block_units = 0x4000;
constexpr std::uint64_t k_text_bytes = 64u << 20;
constexpr std::uint64_t k_text_units = k_text_bytes / 2;
constexpr std::uint64_t k_blocks = k_text_units / k_block_units;

// UTF-16LE text: 79 letters and an LF per line (no signature).
const std::vector<std::uint8_t>& utf16_text()
{
    static const std::vector<std::uint8_t> bytes = []
    {
        std::vector<std::uint8_t> out(k_text_bytes, 0);
        for (std::uint64_t unit = 0; unit < k_text_units; ++unit)
            out[2 * unit] = unit % 80 == 79 ? '\n' : std::uint8_t('a' + unit % 26);
        return out;
    }();
    return bytes;
}

// The same bytes in a scratch file, removed at exit.
const std::string& utf16_file()
{
    static const struct File
    {
        std::string path;
        File()
        {
            char name[] = "/tmp/vindle-bench-XXXXXX";
            const int fd = mkstemp(name);
            path = name;
            const auto& bytes = utf16_text();
            if (fd >= 0)
            {
                (void)!write(fd, bytes.data(), bytes.size());
                close(fd);
            }
        }
        ~File() { std::remove(path.c_str()); }
    } file;
    return file.path;
}

// Block k of the text for every k, in order or in a shuffled order.
void run(benchmark::State& state, ZubByteStream& stream, bool shuffled)
{
    ZubTextStreamReader reader(&stream, 0, ZubEnc::utf16_le, false);
    ZubSmartPtr<ZubTextEnumerator> e(
        new ZubTextStreamEnumerator(reader, ZubEnc::utf16_le, k_block_units));
    std::vector<std::uint64_t> order(k_blocks);
    for (std::uint64_t k = 0; k < k_blocks; ++k)
        order[k] = k;
    if (shuffled)
        std::shuffle(order.begin(), order.end(), std::mt19937_64(42));
    for (auto _ : state)
    {
        std::uint64_t units = 0;
        for (std::uint64_t k : order)
        {
            const ZubDescStr block = e->get_text(k * k_block_units, (k + 1) * k_block_units);
            units += block.get_length();
        }
        if (units != k_text_units)
            state.SkipWithError("short text");
        benchmark::DoNotOptimize(units);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(k_text_bytes));
}

void BM_TextStreamBlocksMemory(benchmark::State& state)
{
    const auto& bytes = utf16_text();
    ZubByteStream stream;
    stream.attach_memory(bytes.data(), bytes.size());
    run(state, stream, state.range(0) != 0);
}
BENCHMARK(BM_TextStreamBlocksMemory)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("shuffled")
    ->Unit(benchmark::kMillisecond);

void BM_TextStreamBlocksFile(benchmark::State& state)
{
    ZubByteStream stream;
    if (stream.open_file(ZubDescStr(utf16_file().c_str()), 1 | CZUBFile::flag_open_existing)
            .code() >= 1000)
    {
        state.SkipWithError("cannot open the scratch file");
        return;
    }
    run(state, stream, state.range(0) != 0);
    stream.close_io();
}
BENCHMARK(BM_TextStreamBlocksFile)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("shuffled")
    ->Unit(benchmark::kMillisecond);
} // namespace
