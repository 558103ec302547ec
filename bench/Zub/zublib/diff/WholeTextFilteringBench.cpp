// filter_whole_text over 50 MB with a filter that makes one piece per character, in both
// collecting modes, against copying the text once; and the token reader over 50 MB of
// identifiers and blanks served in 64 KiB blocks. All report bytes per second.
#include "Zub/zublib/diff/ZubTextFilterWholeText.h"
#include "Zub/zublib/diff/ZubTokenReader.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"
#include "Zub/zublib/text/ZubTextAutoAlignEnumerator.h"

#include <array>
#include <benchmark/benchmark.h>
#include <random>
#include <string>

namespace
{
constexpr std::size_t k_text_bytes = 50u * 1000 * 1000;

// Identifiers of 1 to 12 letters and digits separated by one or two blanks.
const std::string& identifier_text()
{
    static const std::string text = []
    {
        std::string s;
        s.reserve(k_text_bytes + 32);
        std::mt19937 rng(5133);
        while (s.size() < k_text_bytes)
        {
            for (int n = 1 + rng() % 12; n > 0; --n)
                s.push_back(
                    static_cast<char>(n == 1 || rng() % 4 ? 'a' + rng() % 26 : '0' + rng() % 10));
            s.append(1 + rng() % 2, ' ');
        }
        s.resize(k_text_bytes);
        return s;
    }();
    return text;
}

// One piece per character of single-byte text, sharing the input's buffer.
class CharPieceFilter : public ZubTextFilter
{
public:
    void apply_restart_state(std::uint64_t p, const SRestartState&) override
    {
        reset_filtering_state(p);
    }
    void reset_filtering_state(std::uint64_t) override
    {
        m_input = ZubDescStr();
        m_at = 0;
        m_end = false;
    }
    int get_next_packet(ZubDescStr& output, ZubDescStr& input, std::uint64_t*, std::uint64_t*,
                        bool*, bool*, bool*) override
    {
        if (!input.is_empty())
        {
            m_input = input;
            m_at = 0;
            input = ZubDescStr();
        }
        if (m_at >= m_input.get_byte_length())
            return m_end ? 1 : 1039;
        output.assign_mid(m_input, m_at++, 1);
        return 0;
    }
    void set_end_of_file() override { m_end = true; }

private:
    ZubDescStr m_input;
    std::uint64_t m_at = 0;
    bool m_end = false;
};

void filter_whole(benchmark::State& state, int mode)
{
    const ZubDescStr text(identifier_text().data(), identifier_text().size(), ZubEnc::utf8);
    CharPieceFilter filter;
    for (auto _ : state)
        benchmark::DoNotOptimize(ZubTextFilter::filter_whole_text(filter, text, mode).get_data());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * k_text_bytes));
}

void BM_FilterWholeTextMerging(benchmark::State& state)
{
    filter_whole(state, 1);
}
BENCHMARK(BM_FilterWholeTextMerging)->Unit(benchmark::kMillisecond);

void BM_FilterWholeTextOneBuffer(benchmark::State& state)
{
    filter_whole(state, 2);
}
BENCHMARK(BM_FilterWholeTextOneBuffer)->Unit(benchmark::kMillisecond);

// The floor: one copy of the text.
void BM_CopyTextOnce(benchmark::State& state)
{
    const ZubDescStr text(identifier_text().data(), identifier_text().size(), ZubEnc::utf8);
    for (auto _ : state)
    {
        ZubDescStr copy(text.get_data(), text.get_byte_length(), ZubEnc::utf8);
        benchmark::DoNotOptimize(copy.get_data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * k_text_bytes));
}
BENCHMARK(BM_CopyTextOnce)->Unit(benchmark::kMillisecond);

// Identifiers (1) and blanks (2): classes 0 letter or digit, 1 blank, 2 other.
const std::int8_t k_matrix[] = {1, 2, -1, -1, 1, -1, -1, 1, -1, 2, -1, 2};
std::array<std::uint8_t, 256> make_classes()
{
    std::array<std::uint8_t, 256> map;
    map.fill(2);
    for (int c = 'a'; c <= 'z'; ++c)
        map[c] = 0;
    for (int c = '0'; c <= '9'; ++c)
        map[c] = 0;
    map[' '] = 1;
    return map;
}
const std::array<std::uint8_t, 256> k_classes = make_classes();
const std::int8_t* const k_matrices[] = {k_matrix};
const std::uint8_t* const k_class_maps[] = {k_classes.data()};
const int k_columns[] = {4};
const SLexerTableSet k_lexer = {k_matrices, k_class_maps, k_columns, 0, 1, 0, nullptr};

void BM_TokenReaderScan(benchmark::State& state)
{
    const ZubDescStr text(identifier_text().data(), identifier_text().size(), ZubEnc::utf8);
    ZubSmartPtr<ZubTextEnumerator> source(new ZubTextAutoAlignEnumerator(
        new ZubDescStrTextEnumerator(text), ZubEnc::utf8, 64 * 1024));
    ZubTokenReader reader;
    reader.scanner.init(k_lexer, nullptr, nullptr, 0x7F);
    reader.set_source(source);
    std::uint64_t tokens = 0;
    for (auto _ : state)
    {
        reader.set_position(0);
        int token = 0;
        while (reader.scan_token(token) == 0)
            ++tokens;
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * k_text_bytes));
}
BENCHMARK(BM_TokenReaderScan)->Unit(benchmark::kMillisecond);
} // namespace
