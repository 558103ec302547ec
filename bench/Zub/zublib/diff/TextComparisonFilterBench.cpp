// Whole-string amending by the text comparison filter over 50 MB of text with every
// whitespace switch off and case not compared; reports units per second.
#include "Zub/zublib/core/ZubAmendedStr.h"
#include "Zub/zublib/diff/ZubTextComparisonFilter.h"

#include <benchmark/benchmark.h>
#include <random>
#include <string>

namespace
{
constexpr std::size_t k_text_bytes = 50u * 1000 * 1000;

// Indented code-like lines with runs of blanks inside and at the end, CR LF line ends.
const std::string& spaced_text()
{
    static const std::string text = []
    {
        std::string s;
        s.reserve(k_text_bytes + 128);
        std::mt19937 rng(5114);
        while (s.size() < k_text_bytes)
        {
            s.append(rng() % 8, rng() % 2 ? ' ' : '\t');
            const int words = 1 + rng() % 8;
            for (int w = 0; w < words; ++w)
            {
                if (w)
                    s.append(1 + rng() % 3, ' ');
                for (int n = 2 + rng() % 7; n > 0; --n)
                    s.push_back(static_cast<char>((rng() % 2 ? 'a' : 'A') + rng() % 26));
            }
            s.append(rng() % 3, ' ');
            s += "\r\n";
        }
        s.resize(k_text_bytes);
        return s;
    }();
    return text;
}

void BM_TextComparisonFilterAmending(benchmark::State& state)
{
    const ZubDescStr text(spaced_text().data(), spaced_text().size(), ZubEnc::utf8);
    ZubLCSTextInput::SOptions options;
    options.match_whitespaces_at_start = false;
    options.match_whitespaces_in_middle = false;
    options.match_whitespaces_at_end = false;
    options.blank_lines_as_empty_lines = true;
    options.match_case = false;
    ZubTextComparisonFilter filter(options);
    ZubSmartPtr<ZubTextFilter::SAmendingState> amending;
    for (auto _ : state)
    {
        ZubAmendedStr amended(text);
        benchmark::DoNotOptimize(filter.filter(amended, amending));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * k_text_bytes));
}
BENCHMARK(BM_TextComparisonFilterAmending)->Unit(benchmark::kMillisecond);
} // namespace
