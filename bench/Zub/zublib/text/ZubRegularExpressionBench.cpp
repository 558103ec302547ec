// Zub::RegularExpression: forward search for a literal that occurs only near the end of a
// UTF-16LE file (the size in MiB is the argument; 100 MiB by default) through a
// text-stream enumerator and an iteration context of 4 buffers. The counter "buffers" is
// the number of buffers the context held (it never frees one during a search, so this is
// its peak): a handful of 0x4000-unit blocks, however long the file.
#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/text/ZubRegularExpression.h"
#include "Zub/zublib/text/ZubTextEnumeratorIterationContext.h"
#include "Zub/zublib/text/ZubTextEnumeratorIterator.h"
#include "Zub/zublib/text/ZubTextStreamEnumerator.h"
#include "Zub/zublib/text/ZubTextStreamReader.h"
#include "Zub/zublin/platform/CZUBFile.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr std::uint32_t k_block_units = 0x4000;
constexpr char k_needle[] = "vindle-needle";

// A scratch UTF-16LE file of `mebibytes` MiB: lines of 79 letters and an LF, with the
// needle written once, 1000 units before the end. Removed with the object.
struct ScratchFile
{
    std::string path;
    std::uint64_t needle_at = 0;

    explicit ScratchFile(std::uint64_t mebibytes)
    {
        char name[] = "/tmp/vindle-bench-XXXXXX";
        const int fd = mkstemp(name);
        path = name;
        if (fd < 0)
            return;
        const std::uint64_t units = (mebibytes << 20) / 2;
        needle_at = units - 1000;
        const std::string needle = k_needle;
        std::vector<std::uint8_t> chunk;
        constexpr std::uint64_t chunk_units = 1u << 20;
        for (std::uint64_t first = 0; first < units; first += chunk_units)
        {
            const std::uint64_t n = std::min(chunk_units, units - first);
            chunk.assign(2 * n, 0);
            for (std::uint64_t i = 0; i < n; ++i)
            {
                const std::uint64_t unit = first + i;
                std::uint8_t c = unit % 80 == 79 ? '\n' : std::uint8_t('a' + unit % 26);
                if (unit >= needle_at && unit < needle_at + needle.size())
                    c = static_cast<std::uint8_t>(needle[unit - needle_at]);
                chunk[2 * i] = c;
            }
            (void)!write(fd, chunk.data(), chunk.size());
        }
        close(fd);
    }
    ~ScratchFile() { std::remove(path.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
};

void BM_SearchLiteralNearEndOfUtf16File(benchmark::State& state)
{
    const auto mebibytes = static_cast<std::uint64_t>(state.range(0));
    const ScratchFile file(mebibytes);
    ZubByteStream stream;
    if (stream.open_file(ZubDescStr(file.path.c_str()), 1 | CZUBFile::flag_open_existing).code() >=
        1000)
    {
        state.SkipWithError("cannot open the scratch file");
        return;
    }
    Zub::RegularExpression re;
    if (re.compile(ZubDescStr(k_needle)).code() != 0)
    {
        state.SkipWithError("cannot compile the needle");
        return;
    }
    ZubTextStreamReader reader(&stream, 0, ZubEnc::utf16_le, false);
    ZubSmartPtr<ZubTextEnumerator> enumerator(
        new ZubTextStreamEnumerator(reader, ZubEnc::utf16_le, k_block_units));
    std::uint32_t buffers = 0;
    for (auto _ : state)
    {
        ZubTextEnumerator::IterationContext context(enumerator.pointer(), 4);
        {
            ZubTextEnumerator::Iterator begin;
            ZubTextEnumerator::Iterator end;
            context.get_buffer(0, begin);
            context.get_buffer(context.get_end_position(), end);
            Zub::RegularExpression::Ranges ranges;
            if (!re.search(begin, end, &ranges) || ranges[0].start != file.needle_at)
                state.SkipWithError("needle not found where it was written");
        }
        buffers = std::max(buffers, context.get_buffer_count());
    }
    stream.close_io();
    state.counters["buffers"] = buffers;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(mebibytes << 20));
}
BENCHMARK(BM_SearchLiteralNearEndOfUtf16File)
    ->Arg(100)
    ->ArgName("MiB")
    ->Unit(benchmark::kMillisecond);
} // namespace
