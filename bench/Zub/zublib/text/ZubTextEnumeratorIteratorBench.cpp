// Cost per code point of ZubTextEnumerator::Iterator increment (with dereference) and
// decrement over UTF-8, UTF-16 and single-byte texts of 8 Mi code points, read through
// the default aligning wrapper in blocks of 0x4000 units by a context of 4 buffers. The
// counter "buffers" is the number of buffers the context held after the walk.
#include "Zub/zublib/text/ZubMbcsTool.h"
#include "Zub/zublib/text/ZubTextEnumeratorIterationContext.h"
#include "Zub/zublib/text/ZubTextEnumeratorIterator.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <map>
#include <random>
#include <string>

namespace
{
// Builds one random text per encoding, serves it from memory through an enumerator, and times
// iterators crossing the whole of it forwards or backwards. Each benchmark only picks an encoding
// and a direction for walk(), which makes the text before timing starts. One iteration context
// serves all passes of a run, while the begin and end iterators are fetched anew in each pass. The
// code points are summed and the sum is handed to the benchmark library, so the dereferences
// cannot be optimised away.
constexpr std::size_t k_code_points = 8u << 20;

// A text in memory served in raw blocks that may cut characters (not aligning).
class MemoryEnumerator : public ZubTextEnumerator
{
public:
    // Only a reference to the bytes is kept, so the string must outlive the enumerator. The
    // strings from text_in() do, since they sit in a static map whose elements stay put when other
    // encodings are added.
    MemoryEnumerator(const std::string& bytes, EEncoding encoding)
        : m_bytes(bytes), m_encoding(encoding),
          m_unit(static_cast<std::uint32_t>(ZubMbcsTool::get_code_unit_size(encoding)))
    {
    }
    std::uint32_t get_approximate_block_factor() override { return 0x4000; }
    void get_data_at_position(std::uint64_t position, void* buffer, std::uint32_t count,
                              std::uint32_t& read) override
    {
        // Positions and counts are in code units, not bytes. With a UTF-16 text of 10 units, a
        // request for 0x4000 units at position 8 gives read = 2 and copies 4 bytes from byte 16.
        // At or past the end, read is 0.
        const std::uint64_t length = get_length();
        read = position >= length
                   ? 0
                   : static_cast<std::uint32_t>(std::min<std::uint64_t>(count, length - position));
        std::memcpy(buffer, m_bytes.data() + position * m_unit, std::size_t(read) * m_unit);
    }
    std::uint64_t get_length() override { return m_bytes.size() / m_unit; }
    EEncoding get_encoding() override { return m_encoding; }

private:
    const std::string& m_bytes;
    EEncoding m_encoding;
    std::uint32_t m_unit;
};

// Mixed text as in real files: mostly ASCII, some Latin and Greek, CJK and emoji (the
// single-byte text takes the low byte of each).
const std::string& text_in(EEncoding encoding)
{
    static std::map<EEncoding, std::string> texts;
    std::string& bytes = texts[encoding];
    if (!bytes.empty())
        return bytes;
    // Four bytes per code point is the most that UTF-8 or UTF-16 needs, so the writer has room
    // through the raw pointer. The unused tail is cut off after the loop.
    bytes.assign(k_code_points * 4, '\0');
    // The fixed seed gives each encoding the same sequence of draws, so the runs walk the same
    // code points, apart from the single-byte masking.
    std::mt19937 rng(42);
    const ZubMbcsTool tool(encoding);
    ZubMbcsTool::CPWriteIterator out(tool, reinterpret_cast<std::uint8_t*>(bytes.data()), 0);
    for (std::size_t i = 0; i < k_code_points; ++i)
    {
        const unsigned kind = rng() % 100;
        // The four ranges take 1, 2, 3 and 4 bytes in UTF-8, about 1.4 on average; the last needs
        // a surrogate pair in UTF-16. A kind of 80, for example, picks from 0xC0 to 0x3BF.
        std::uint32_t cp = kind < 75   ? 0x20 + rng() % 0x5F
                           : kind < 88 ? 0xC0 + rng() % 0x300
                           : kind < 97 ? 0x4E00 + rng() % 0x5000
                                       : 0x1F300 + rng() % 0x300;
        // UTF-8 also has one-byte units but can hold every code point drawn here, so it must be
        // left out of the masking.
        if (ZubMbcsTool::get_code_unit_size(encoding) == 1 && encoding != ZubEnc::utf8)
            cp &= 0xFF;
        out.write(cp);
    }
    bytes.resize(out.position());
    return bytes;
}

void walk(benchmark::State& state, EEncoding encoding, bool backward)
{
    const std::string& bytes = text_in(encoding);
    ZubSmartPtr<ZubTextEnumerator> text(new MemoryEnumerator(bytes, encoding));
    ZubTextEnumerator::IterationContext context(text.pointer(), 4);
    std::size_t buffers = 0;
    for (auto _ : state)
    {
        ZubTextEnumerator::Iterator begin;
        ZubTextEnumerator::Iterator end;
        context.get_buffer(0, begin);
        context.get_buffer(context.get_end_position(), end);
        std::uint32_t sum = 0;
        if (backward)
        {
            // The end iterator stands past the last code point, so each step decrements before it
            // reads; the loop stops once the first code point has been added.
            for (ZubTextEnumerator::Iterator it = end; !(it == begin);)
                sum += static_cast<std::uint32_t>(*--it);
        }
        else
        {
            for (ZubTextEnumerator::Iterator it = begin; !(it == end); ++it)
                sum += static_cast<std::uint32_t>(*it);
        }
        benchmark::DoNotOptimize(sum);
        buffers = context.get_buffer_count();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(k_code_points));
    state.counters["buffers"] = static_cast<double>(buffers);
}

void BM_IteratorIncrementUtf8(benchmark::State& state)
{
    walk(state, ZubEnc::utf8, false);
}
void BM_IteratorDecrementUtf8(benchmark::State& state)
{
    walk(state, ZubEnc::utf8, true);
}
void BM_IteratorIncrementUtf16(benchmark::State& state)
{
    walk(state, ZubEnc::utf16_le, false);
}
void BM_IteratorDecrementUtf16(benchmark::State& state)
{
    walk(state, ZubEnc::utf16_le, true);
}
void BM_IteratorIncrementSingleByte(benchmark::State& state)
{
    walk(state, ZubEnc::windows_1252, false);
}
void BM_IteratorDecrementSingleByte(benchmark::State& state)
{
    walk(state, ZubEnc::windows_1252, true);
}
BENCHMARK(BM_IteratorIncrementUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IteratorDecrementUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IteratorIncrementUtf16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IteratorDecrementUtf16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IteratorIncrementSingleByte)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IteratorDecrementSingleByte)->Unit(benchmark::kMillisecond);
} // namespace
