// The lexer table runner over 10 MB of generated UTF-8 (mostly ASCII words, numbers and
// blanks, one letter in twenty of two or three bytes), contiguously and in 64 KiB
// character-aligned chunks; reports bytes per second of input.
#include "Zub/zublib/grammar/ZubLexerTableRunner.h"

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

namespace
{
// Times a table-driven lexer over a fixed pseudo-random text that is built on first use and shared
// by both benchmarks. make_runner ties the matrix, the class map and the wide-character classifier
// together, and scan then drives the runner token by token: begin_token first, then step until the
// token is done or the current chunk runs out. In chunked mode chunk_ends supplies the boundaries,
// and a token that crosses one is carried on by further step calls without a new begin_token.
constexpr std::size_t k_text_bytes = 10u << 20;
constexpr std::uint32_t k_chunk_bytes = 64u << 10;

// Identifiers (1), numbers (2), blank runs (3), "+" (5); classes letter, digit, blank, plus,
// other, then the accept column.
const std::int8_t k_matrix[] = {1, 2, 3, -7, -1, -1, 1, 1, -1, -1, -1, 1,
                                -1, 2, -1, -1, -1, 2, -1, -1, 3, -1, -1, 3};

const std::array<std::uint8_t, 256>& class_map()
{
    static const std::array<std::uint8_t, 256> map = []
    {
        std::array<std::uint8_t, 256> m;
        // Bytes not set below stay in class 4, whose entry in the first matrix row is -1, so no
        // token begins with them.
        m.fill(4);
        for (int c = 'a'; c <= 'z'; ++c)
            m[c] = 0;
        for (int c = 0xC0; c <= 0xFE; ++c)
            m[c] = 0; // Latin-1 letters, through their low byte
        for (int c = '0'; c <= '9'; ++c)
            m[c] = 1;
        m[' '] = m['\n'] = 2;
        m['+'] = 3;
        return m;
    }();
    return map;
}

// The result goes through the class map like a low byte: 0xE0 lies in the 0xC0 to 0xFE range,
// which gives class 0, so U+2160 can begin or extend an identifier.
std::uint8_t classify(std::uint32_t, void*) { return 0xE0; } // wide characters are letters

const std::vector<std::uint8_t>& text()
{
    static const std::vector<std::uint8_t> bytes = []
    {
        std::vector<std::uint8_t> out;
        // The last character can begin one byte short of the limit and take three bytes, ending at
        // k_text_bytes + 2, so the spare 8 bytes avoid a reallocation.
        out.reserve(k_text_bytes + 8);
        std::mt19937 rng(7);
        while (out.size() < k_text_bytes)
        {
            // Of 100 draws about 5 give the two-byte letter, 1 the three-byte one, 64 an ASCII
            // letter, 12 a digit, 15 a blank and 3 a plus.
            const unsigned kind = rng() % 100;
            if (kind < 5)
            {
                out.push_back(0xC3); // é
                out.push_back(0xA9);
            }
            else if (kind < 6)
            {
                out.push_back(0xE2); // U+2160, through the classifier
                out.push_back(0x85);
                out.push_back(0xA0);
            }
            else if (kind < 70)
                out.push_back(static_cast<std::uint8_t>('a' + rng() % 26));
            else if (kind < 82)
                out.push_back(static_cast<std::uint8_t>('0' + rng() % 10));
            else if (kind < 97)
                out.push_back(' ');
            else
                out.push_back('+');
        }
        return out;
    }();
    return bytes;
}

ZubLexerTableRunner make_runner()
{
    // The arrays are static because the table set refers to them by pointer and the runner leaves
    // this function by value.
    static const std::int8_t* const matrices[] = {k_matrix};
    static const std::uint8_t* const maps[] = {class_map().data()};
    static const int columns[] = {6};
    static const SLexerTableSet set = {matrices, maps, columns, 0, 1, 0, nullptr};
    ZubLexerTableRunner runner;
    runner.init(set, classify, nullptr, 254);
    runner.set_encoding_tool(ZubMbcsTool(ZubEnc::utf8));
    return runner;
}

// Chunk ends at or before every k_chunk_bytes, moved back to a character start.
std::vector<std::uint32_t> chunk_ends(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::uint32_t> ends;
    std::uint32_t end = 0;
    while (end < bytes.size())
    {
        end = std::min<std::uint32_t>(end + k_chunk_bytes, static_cast<std::uint32_t>(bytes.size()));
        // Bytes 0x80 to 0xBF continue a UTF-8 character. If the cut falls on the last byte of E2
        // 85 A0, end moves back two bytes to E2 and the whole character opens the next chunk. The
        // size test comes first because the final end is one past the last byte.
        while (end < bytes.size() && (bytes[end] & 0xC0) == 0x80)
            --end;
        ends.push_back(end);
    }
    return ends;
}

void scan(benchmark::State& state, bool chunked)
{
    const auto& bytes = text();
    const std::vector<std::uint32_t> ends =
        chunked ? chunk_ends(bytes)
                : std::vector<std::uint32_t>{static_cast<std::uint32_t>(bytes.size())};
    ZubLexerTableRunner runner = make_runner();
    const auto total = static_cast<std::uint32_t>(bytes.size());
    for (auto _ : state)
    {
        std::uint64_t tokens = 0;
        std::uint32_t position = 0, start = 0, token_start = 0;
        std::size_t chunk = 0;
        bool in_token = false;
        int budget = -1;
        while (position < total)
        {
            if (!in_token)
            {
                runner.begin_token();
                budget = -1;
                token_start = position;
            }
            const std::uint32_t end = ends[chunk];
            // step works with offsets inside the chunk, position with offsets in the whole text:
            // with start 65536 and position 65540, local is 4.
            std::uint32_t local = position - start;
            const bool done = runner.step(bytes.data() + start, local, end - position, budget);
            position = start + local;
            // The last chunk is excluded because no further entry of ends follows it; there the
            // outer loop stops by itself.
            if (position == end && end != total)
            {
                start = end;
                ++chunk;
                if (!done)
                {
                    in_token = true; // the token goes on in the next chunk
                    continue;
                }
            }
            in_token = false;
            // Without this a character that begins no token would leave position unchanged and the
            // loop would not end. The skipped byte still counts as a token.
            if (runner.result() < 0 && position == token_start)
                ++position; // nothing matched: skip the byte
            ++tokens;
        }
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
}

void BM_LexerRunnerContiguous(benchmark::State& state) { scan(state, false); }
void BM_LexerRunnerChunked(benchmark::State& state) { scan(state, true); }
BENCHMARK(BM_LexerRunnerContiguous)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LexerRunnerChunked)->Unit(benchmark::kMillisecond);
} // namespace
