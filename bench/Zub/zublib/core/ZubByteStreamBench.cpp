// Byte streams: writing in small and large pieces through the descriptor window, MD5 of a
// growable stream, and LEB128 reads from memory.
#include "Zub/zublib/core/CZUBIODummyDesc.h"
#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubMessageDigest.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

namespace
{
constexpr std::uint64_t kTotal = 64ull << 20;

// 64 MiB written to a stream over a null sink in pieces of range(0) bytes.
void BM_WriteToDescriptor(benchmark::State& state)
{
    const auto piece = static_cast<std::uint64_t>(state.range(0));
    const std::vector<std::uint8_t> buffer(piece, 0x5A);
    for (auto _ : state)
    {
        ZubByteStream stream(new CZUBIODummyDesc(), true);
        ZubByteStreamIter out = stream.begin_write();
        for (std::uint64_t done = 0; done < kTotal; done += piece)
            out.write(buffer.data(), piece);
        stream.close_io();
        benchmark::DoNotOptimize(stream.is_ok());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotal));
}
BENCHMARK(BM_WriteToDescriptor)->Arg(1)->Arg(8)->Arg(4096)->Unit(benchmark::kMillisecond);

// MD5 of a 64 MiB growable stream (md5sum of the same size is the yardstick).
void BM_DigestStream(benchmark::State& state)
{
    ZubByteStream stream;
    {
        const std::vector<std::uint8_t> block(1 << 20, 0xA5);
        ZubByteStreamIter out = stream.begin_write();
        for (std::uint64_t done = 0; done < kTotal; done += block.size())
            out.write(block.data(), block.size());
    }
    for (auto _ : state)
    {
        ZubByteStreamConstIter in = stream.begin_read();
        ZubMessageDigest digest;
        benchmark::DoNotOptimize(digest.digest_stream(in, ZubMessageDigest::ALL));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotal));
}
BENCHMARK(BM_DigestStream)->Unit(benchmark::kMillisecond);

// 10^6 unsigned LEB128 values read in order from a memory stream.
void BM_ReadUleb128(benchmark::State& state)
{
    constexpr int kCount = 1000000;
    ZubByteStream stream;
    {
        ZubByteStreamIter out = stream.begin_write();
        for (int i = 0; i < kCount; ++i)
            out.write_uleb128(static_cast<std::uint64_t>(i) * 2654435761u);
    }
    for (auto _ : state)
    {
        ZubByteStreamConstIter in = stream.begin_read();
        std::uint64_t value = 0, sum = 0;
        for (int i = 0; i < kCount && in.read_uleb128(value); ++i)
            sum += value;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_ReadUleb128)->Unit(benchmark::kMillisecond);
} // namespace
