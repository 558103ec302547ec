// Walking 64 MiB of UTF-8 with the checked read cursor, beside glibc iconv decoding the
// same bytes; both report bytes per second of UTF-8 input.
#include "Zub/zublib/text/ZubMbcsTool.h"

#include <benchmark/benchmark.h>
#include <cerrno>
#include <iconv.h>
#include <random>
#include <vector>

namespace
{
// Times two decoders over one shared 64 MiB UTF-8 buffer and reports both in input bytes per
// second, so the two rates compare directly. The buffer is generated on first use, ahead of the
// timed loops, and kept for the rest of the process. The cursor benchmark adds up the code points
// it reads, while the iconv benchmark writes them to a small reused buffer.
constexpr std::size_t k_text_bytes = 64u << 20;

// Mixed text: mostly ASCII, some Latin and Greek, CJK and emoji, as in real files.
const std::vector<std::uint8_t>& utf8_text()
{
    static const std::vector<std::uint8_t> text = []
    {
        // The eight spare bytes are room beyond the target size while writing; the resize at the
        // end drops them.
        std::vector<std::uint8_t> bytes(k_text_bytes + 8);
        std::mt19937 rng(42);
        const ZubMbcsTool tool(ZubEnc::utf8);
        ZubMbcsTool::CPWriteIterator out(tool, bytes.data(), 0);
        // A code point takes at most 4 bytes, so this stops before one could cross the target
        // size. At 67108860 a 4-byte character still fits exactly; at 67108861 the loop ends and
        // three spaces fill the rest.
        while (out.position() + 4 <= k_text_bytes)
        {
            const unsigned kind = rng() % 100;
            // The ranges give 1, 2, 3 and 4 byte sequences in shares of 75, 13, 9 and 3 percent,
            // about 1.4 bytes per character. None of them reaches the surrogates, which UTF-8
            // cannot encode.
            const std::uint32_t cp = kind < 75   ? 0x20 + rng() % 0x5F
                                     : kind < 88 ? 0xC0 + rng() % 0x300
                                     : kind < 97 ? 0x4E00 + rng() % 0x5000
                                                 : 0x1F300 + rng() % 0x300;
            out.write(cp);
        }
        while (out.position() < k_text_bytes)
            out.write(' ');
        bytes.resize(k_text_bytes);
        return bytes;
    }();
    return text;
}

void BM_NextCheckedUtf8(benchmark::State& state)
{
    const auto& text = utf8_text();
    const auto end = static_cast<std::uint32_t>(text.size());
    const ZubMbcsTool tool(ZubEnc::utf8);
    for (auto _ : state)
    {
        ZubMbcsTool::CPIterator it(tool, text.data(), 0);
        // Unsigned, so it may wrap; it exists only to make each decoded value count as used.
        std::uint32_t sum = 0;
        while (it.position() < end)
            sum += it.next_checked(end);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_NextCheckedUtf8)->Unit(benchmark::kMillisecond);

// The peer: iconv decoding the same UTF-8 into UTF-32LE code points, 64 KiB at a time.
void BM_IconvDecodeUtf8(benchmark::State& state)
{
    const auto& text = utf8_text();
    iconv_t cd = iconv_open("UTF-32LE", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
    {
        state.SkipWithError("iconv_open failed");
        return;
    }
    std::vector<char> chunk(64 << 10);
    for (auto _ : state)
    {
        // Null buffers put the descriptor back in its initial state, so each pass starts alike.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(reinterpret_cast<const char*>(text.data()));
        std::size_t in_left = text.size();
        while (in_left > 0)
        {
            char* out = chunk.data();
            std::size_t out_left = chunk.size();
            // E2BIG is the normal result here: 64 KiB holds 16384 code points, after which iconv
            // stops with in and in_left already advanced, and the next turn overwrites the chunk.
            // Only other errors end the pass. errno is read only after a -1 return, when it is
            // meaningful.
            if (iconv(cd, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1) &&
                errno != E2BIG)
            {
                state.SkipWithError("iconv failed");
                break;
            }
            benchmark::DoNotOptimize(chunk.data());
        }
    }
    iconv_close(cd);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_IconvDecodeUtf8)->Unit(benchmark::kMillisecond);
} // namespace
