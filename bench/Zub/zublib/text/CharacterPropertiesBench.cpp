// Character properties: the cost of the comparison key (to_lower_approximated) per
// character for Unicode and Windows-1252 text, and of the category and mirroring lookups,
// with towlower as the baseline.
#include "Zub/zublib/text/ZubTabulatedCharacterProperties.h"
#include "Zub/zublib/text/ZubUnicode.h"

#include <benchmark/benchmark.h>
#include <clocale>
#include <cstdint>
#include <cwctype>
#include <random>
#include <vector>

namespace
{
// Measures per-character lookups by applying one function to every element of a prebuilt array of
// about a million code points. Two seeded arrays are built on first use and then shared: a mixed
// one for the Unicode lookups and towlower, and one of byte values for Windows-1252. All
// benchmarks go through the same loop, so their rates differ by the function called and, for
// Windows-1252, by the text.
constexpr std::size_t kCharacters = 1 << 20;

// Mostly Latin text with some accented, Greek, Cyrillic and CJK characters, the mix a
// case- and accent-insensitive comparison meets in European texts.
const std::vector<std::uint32_t>& mixed_text()
{
    static const std::vector<std::uint32_t> text = []
    {
        // A fixed seed and plain remainders, rather than a standard distribution, give the same
        // text with every standard library.
        std::mt19937 random(42);
        std::vector<std::uint32_t> out(kCharacters);
        for (auto& c : out)
        {
            // One draw picks the range and a second the character within it: 70 percent fall in
            // 0x20..0x7E, 15 in 0xC0..0xFF, 7 in 0x391..0x3C8, 5 in 0x410..0x44F and 3 in
            // 0x4E00..0x9DFF.
            const unsigned pick = random() % 100;
            if (pick < 70)
                c = 0x20 + random() % 0x5F;
            else if (pick < 85)
                c = 0xC0 + random() % 0x40;
            else if (pick < 92)
                c = 0x391 + random() % 0x38;
            else if (pick < 97)
                c = 0x410 + random() % 0x40;
            else
                c = 0x4E00 + random() % 0x5000;
        }
        return out;
    }();
    return text;
}

// Values spread evenly over 0..0xFF, so the single-byte properties are asked only about values
// that fit in a byte, and high values come up as often as ASCII ones.
const std::vector<std::uint32_t>& byte_text()
{
    static const std::vector<std::uint32_t> text = []
    {
        std::mt19937 random(7);
        std::vector<std::uint32_t> out(kCharacters);
        for (auto& c : out)
            c = random() % 0x100;
        return out;
    }();
    return text;
}

// The callable is a template parameter so that the compiler can inline it and add little overhead
// of its own. Its result must convert to a 32-bit number, because the results are summed to keep
// the calls from being optimized away.
template <class F>
void run_over(benchmark::State& state, const std::vector<std::uint32_t>& text, F&& f)
{
    for (auto _ : state)
    {
        std::uint32_t sum = 0;
        for (std::uint32_t c : text)
            sum += f(c);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

void BM_UnicodeToLowerApproximated(benchmark::State& state)
{
    const IZubCharacterProperties* p = zub_unicode_properties();
    run_over(state, mixed_text(), [p](std::uint32_t c) { return p->to_lower_approximated(c); });
}
BENCHMARK(BM_UnicodeToLowerApproximated);

void BM_Windows1252ToLowerApproximated(benchmark::State& state)
{
    const IZubCharacterProperties* p = zub_windows_1252_properties();
    run_over(state, byte_text(), [p](std::uint32_t c) { return p->to_lower_approximated(c); });
}
BENCHMARK(BM_Windows1252ToLowerApproximated);

// Baseline: the C library's lower-casing under C.UTF-8 (no approximation).
void BM_TowlowerBaseline(benchmark::State& state)
{
    // towlower follows the LC_CTYPE locale, and a program starts in the "C" locale. The setting is
    // process-wide and is not restored afterwards.
    std::setlocale(LC_ALL, "C.UTF-8");
    run_over(state, mixed_text(),
             [](std::uint32_t c) { return std::uint32_t(std::towlower(wint_t(c))); });
}
BENCHMARK(BM_TowlowerBaseline);

void BM_GeneralCategory(benchmark::State& state)
{
    // The lookup takes this by address, so it is a local that outlives the whole run.
    const int unknown = kZubCatUnknown;
    run_over(state, mixed_text(),
             [&unknown](std::uint32_t c)
             { return std::uint32_t(ZubUnicode::get_general_category(c, &unknown)); });
}
BENCHMARK(BM_GeneralCategory);

void BM_IsInCategoryLo(benchmark::State& state)
{
    run_over(state, mixed_text(),
             [](std::uint32_t c)
             { return std::uint32_t(ZubUnicode::is_in_category(kZubCatLo, c)); });
}
BENCHMARK(BM_IsInCategoryLo);

void BM_GetMirrored(benchmark::State& state)
{
    run_over(state, mixed_text(), [](std::uint32_t c) { return ZubUnicode::get_mirrored(c); });
}
BENCHMARK(BM_GetMirrored);
} // namespace
