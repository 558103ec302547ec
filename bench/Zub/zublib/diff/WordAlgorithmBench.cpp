// The word and character breakers over 64 Mi units of prose-like text in UTF-8 and UTF-16,
// beside the line breaker on the same text, and over one long line of 200,000 words; all
// report units per second.
#include "Zub/zublib/diff/ZubTextBreakingCharAlgorithm.h"
#include "Zub/zublib/diff/ZubTextBreakingDefaultWordAlgorithm.h"
#include "Zub/zublib/diff/ZubTextBreakingLineAlgorithm.h"

#include <benchmark/benchmark.h>
#include <random>
#include <string>

namespace
{
constexpr std::size_t k_text_units = 64u << 20;

const char* const k_words[20] = {"the",     "comparison", "of",    "two",    "texts",
                                 "finds",   "lines",      "that",  "differ", "and",
                                 "merges",  "changes",    "1996",  "café",   "résumé",
                                 "between", "a",          "block", "into",   "output"};

// Sentences of words with commas and full stops, lines of about 70 characters.
const std::string& prose_text()
{
    static const std::string text = []
    {
        std::string s;
        s.reserve(k_text_units + 64);
        std::mt19937 rng(5130);
        std::size_t line = 0;
        while (s.size() < k_text_units)
        {
            s += k_words[rng() % 20];
            const unsigned r = rng() % 16;
            s += r == 0 ? ". " : r == 1 ? ", " : " ";
            if (s.size() - line > 70)
            {
                s += "\n";
                line = s.size();
            }
        }
        s.resize(k_text_units);
        return s;
    }();
    return text;
}

// 200,000 words drawn from the 20, joined by blanks, no line end (about 620 KB).
const std::string& long_line()
{
    static const std::string text = []
    {
        std::string s;
        std::mt19937 rng(620);
        for (int i = 0; i < 200000; ++i)
        {
            if (i)
                s += ' ';
            s += k_words[rng() % 20];
        }
        return s;
    }();
    return text;
}

template <class Breaker>
void break_text(benchmark::State& state, const std::string& utf8, EEncoding encoding)
{
    const ZubDescStr text =
        ZubDescStr(utf8.data(), utf8.size(), ZubEnc::utf8).converted(encoding, true);
    Breaker breaker;
    std::uint64_t items = 0;
    for (auto _ : state)
    {
        breaker.set_text(text, 0);
        std::uint64_t start, end;
        std::uint8_t type;
        while (breaker.get_next_item(start, end, type) == 0)
            ++items;
        benchmark::DoNotOptimize(items);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * text.get_length()));
}

void BM_WordAlgorithmProseUtf8(benchmark::State& state)
{
    break_text<ZubTextBreaking::DefaultWordAlgorithm>(state, prose_text(), ZubEnc::utf8);
}
BENCHMARK(BM_WordAlgorithmProseUtf8)->Unit(benchmark::kMillisecond);

void BM_WordAlgorithmProseUtf16(benchmark::State& state)
{
    break_text<ZubTextBreaking::DefaultWordAlgorithm>(state, prose_text(), ZubEnc::utf16_le);
}
BENCHMARK(BM_WordAlgorithmProseUtf16)->Unit(benchmark::kMillisecond);

void BM_CharAlgorithmProseUtf8(benchmark::State& state)
{
    break_text<ZubTextBreaking::CharAlgorithm>(state, prose_text(), ZubEnc::utf8);
}
BENCHMARK(BM_CharAlgorithmProseUtf8)->Unit(benchmark::kMillisecond);

void BM_CharAlgorithmProseUtf16(benchmark::State& state)
{
    break_text<ZubTextBreaking::CharAlgorithm>(state, prose_text(), ZubEnc::utf16_le);
}
BENCHMARK(BM_CharAlgorithmProseUtf16)->Unit(benchmark::kMillisecond);

// The reference: the line breaker over the same prose.
void BM_LineAlgorithmProseUtf8(benchmark::State& state)
{
    break_text<ZubTextBreaking::LineAlgorithm>(state, prose_text(), ZubEnc::utf8);
}
BENCHMARK(BM_LineAlgorithmProseUtf8)->Unit(benchmark::kMillisecond);

void BM_LineAlgorithmProseUtf16(benchmark::State& state)
{
    break_text<ZubTextBreaking::LineAlgorithm>(state, prose_text(), ZubEnc::utf16_le);
}
BENCHMARK(BM_LineAlgorithmProseUtf16)->Unit(benchmark::kMillisecond);

void BM_WordAlgorithmLongLine(benchmark::State& state)
{
    break_text<ZubTextBreaking::DefaultWordAlgorithm>(state, long_line(), ZubEnc::utf8);
}
BENCHMARK(BM_WordAlgorithmLongLine)->Unit(benchmark::kMillisecond);

void BM_CharAlgorithmLongLine(benchmark::State& state)
{
    break_text<ZubTextBreaking::CharAlgorithm>(state, long_line(), ZubEnc::utf8);
}
BENCHMARK(BM_CharAlgorithmLongLine)->Unit(benchmark::kMillisecond);
} // namespace
