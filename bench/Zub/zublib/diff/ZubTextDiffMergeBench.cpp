// The text comparison engine on the inputs GNU diff, diff3 and git get, texts given as
// strings: line comparisons (mode 0) of the 1 % family, whose edit count must equal the
// generator's optimum; multi-level comparisons (mode 1) with lines, words and characters;
// every line changed (in mode 1 20,000 lines by default: the one replaced block is compared
// word by word, then character by character inside the replaced words, and each search
// costs about its kept tokens times the LCS cost limit, the square root of their count, so
// the time grows as n^1.5, as git's word diff does with the same words); the half-edited
// and handful-of-lines families; the one 620 KB line; three-way merges of the three-way
// family in both modes; and the merged text of a line-level merge (plain, inclusive, and of
// the family's clean variant) and inline merges (1,000 one-line conflicts one by one, the
// 620 KB line whole) in bytes per second. Reports lines per second and, as counters, edit
// counts, inline changes and unresolved blocks.
#include "Zub/zublib/diff/ZubTextDiffMerge.h"

#include "tests/support/ThreeWayFamily.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace
{
using vindle_test::Lines;

std::string joined(const Lines& lines)
{
    std::string text;
    size_t size = 0;
    for (const auto& line : lines)
        size += line.size() + 1;
    text.reserve(size);
    for (const auto& line : lines)
    {
        text += line;
        text += '\n';
    }
    return text;
}

ZubDescStr utf8(const std::string& text)
{
    return ZubDescStr(reinterpret_cast<const uint8_t*>(text.data()), text.size(), ZubEnc::utf8);
}

struct STexts
{
    ZubDescStr a, b;
    size_t lines = 0;
    int64_t optimal = -1;
};

STexts make(const vindle_test::SGeneratedPair& pair)
{
    return STexts{utf8(joined(pair.a)), utf8(joined(pair.b)), pair.a.size() + pair.b.size(),
                  pair.optimal};
}

// 100,000 lines of words where 1 % of the lines have one word changed.
STexts word_edits()
{
    std::mt19937_64 rng(21);
    Lines a, b;
    for (size_t i = 0; i < 100000; ++i)
    {
        std::string line;
        for (int w = 0; w < 8; ++w)
            line += (w ? " " : "") + std::string("w") + std::to_string(rng() % 5000);
        a.push_back(line);
        if (rng() % 100 == 0)
        {
            const size_t cut = line.find(' ');
            line = "changed" + line.substr(cut);
        }
        b.push_back(line);
    }
    return make(vindle_test::SGeneratedPair{a, b, -1});
}

uint64_t inline_count(const ZubTextDiffMerge& merge, int couple)
{
    const auto* context = merge.get_multi_level_context();
    if (!context)
        return 0;
    uint64_t total = 0;
    for (uint32_t i = 0; i < context->inline_changes[couple].nb_elem(); ++i)
        total += context->inline_changes[couple][i].changes.nb_elem();
    return total;
}

void compare(benchmark::State& state, const STexts& texts, int mode)
{
    ZubTextDiffMerge merge;
    for (auto _ : state)
    {
        if (merge.realize_diff(texts.a, texts.b, mode, SLCSTextDiffOptions(), nullptr, {}, {},
                               {}) != 0)
        {
            state.SkipWithError("comparison failed");
            return;
        }
    }
    const auto& changes = merge.get_context()->changes[2];
    uint64_t edits = 0;
    for (uint32_t i = 0; i < changes.nb_elem(); ++i)
        edits += uint64_t(changes[i].inserted) + uint64_t(changes[i].deleted);
    if (mode == 0 && texts.optimal >= 0 && edits != uint64_t(texts.optimal))
    {
        state.SkipWithError(("edit count " + std::to_string(edits) + " instead of the optimal " +
                             std::to_string(texts.optimal))
                                .c_str());
        return;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(texts.lines));
    state.counters["edits"] = double(edits);
    state.counters["inline"] = double(inline_count(merge, 2));
}

const STexts& one_percent()
{
    static const STexts texts = make(vindle_test::edited_family(1, 1000000, 0.01));
    return texts;
}

const STexts& words()
{
    static const STexts texts = word_edits();
    return texts;
}

const STexts& every_line(size_t n)
{
    static std::map<size_t, STexts> cache;
    auto it = cache.find(n);
    if (it == cache.end())
    {
        const auto pair = vindle_test::every_line_changed(2, n);
        // The same files for timing the peers by hand.
        if (const char* dir = std::getenv("VINDLE_LCS_BENCH_DIR"))
        {
            const std::string base = std::string(dir) + "/every-line-" + std::to_string(n);
            vindle_test::write_lines(base + ".a", pair.a);
            vindle_test::write_lines(base + ".b", pair.b);
        }
        it = cache.emplace(n, make(pair)).first;
    }
    return it->second;
}

// Lines per side of the multi-level "every line changed" case: 20,000 unless
// VINDLE_BENCH_EVERY_LINE_LINES says otherwise (1,000,000 runs for about half an hour).
size_t every_line_all_levels_lines()
{
    const char* chosen = std::getenv("VINDLE_BENCH_EVERY_LINE_LINES");
    const long lines = chosen != nullptr ? std::atol(chosen) : 0;
    return lines > 0 ? size_t(lines) : 20000;
}

const STexts& half_edited()
{
    static const STexts texts = make(vindle_test::edited_family(3, 200000, 0.5));
    return texts;
}

const STexts& handful()
{
    static const STexts texts = make(vindle_test::handful_family(4, 200000, 8, 20000));
    return texts;
}

// The one 620 KB line, edited in 200 words.
const STexts& long_line()
{
    static const STexts texts = [] {
        const auto pair = vindle_test::long_line_family(5, 200000, 20, 200);
        return STexts{utf8(pair.first), utf8(pair.second), 2, -1};
    }();
    return texts;
}

void merge3(benchmark::State& state, int mode)
{
    static const vindle_test::SThreeWayFamily family =
        vindle_test::three_way_family(35, 1000000, 5000, 100, 100);
    static const ZubDescStr texts[3] = {utf8(joined(family.ancestor)), utf8(joined(family.left)),
                                        utf8(joined(family.right))};
    ZubTextDiffMerge merge;
    for (auto _ : state)
    {
        const int code = merge.realize_3ways_merge(texts[0], texts[1], texts[2], mode,
                                                   SLCSTextDiffOptions(), nullptr, nullptr,
                                                   nullptr);
        if (code != 0 && code != 1088)
        {
            state.SkipWithError("merge failed");
            return;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) *
                            int64_t(family.ancestor.size() + family.left.size() +
                                    family.right.size()));
    state.counters["unresolved"] = double(merge.get_context()->conflicts.nb_elem());
    state.counters["inline"] = double(inline_count(merge, 0) + inline_count(merge, 1));
}

// The merged text after a line-level merge of the three-way family (or of its clean
// variant): plain with unresolved blocks allowed, and inclusive.
void merged_text(benchmark::State& state, bool clean, bool inclusive)
{
    static const vindle_test::SThreeWayFamily families[2] = {
        vindle_test::three_way_family(35, 1000000, 5000, 100, 100),
        vindle_test::three_way_family(36, 1000000, 5000, 0, 100, true)};
    const auto& family = families[clean ? 1 : 0];
    ZubTextDiffMerge merge;
    const int code = merge.realize_3ways_merge(utf8(joined(family.ancestor)),
                                               utf8(joined(family.left)),
                                               utf8(joined(family.right)), 0,
                                               SLCSTextDiffOptions(), nullptr, nullptr, nullptr);
    if (code != 0 && code != 1088)
    {
        state.SkipWithError("merge failed");
        return;
    }
    ZubTextDiffMerge::SMergedTextOutputOptions options;
    options.allow_unresolved_conflicts = true;
    options.inclusive = inclusive;
    ZubDescStr text;
    for (auto _ : state)
    {
        if (merge.get_merged_text(text, &options) != 0)
        {
            state.SkipWithError("merged text failed");
            return;
        }
        benchmark::DoNotOptimize(text.get_byte_length());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.get_byte_length()));
    state.counters["unresolved"] = double(merge.get_context()->conflicts.nb_elem());
}

void BM_TextDiff_MergedTextPlain(benchmark::State& state) { merged_text(state, false, false); }
void BM_TextDiff_MergedTextInclusive(benchmark::State& state) { merged_text(state, false, true); }
void BM_TextDiff_MergedTextClean(benchmark::State& state) { merged_text(state, true, false); }

// Inline merges: every block of a file with 1,000 one-line conflicts, one at a time, and the
// one 620 KB line edited differently on both sides, merged whole.
void BM_TextDiff_InlineBlocks(benchmark::State& state)
{
    std::mt19937_64 rng(37);
    Lines base, left, right;
    for (size_t i = 0; i < 20000; ++i)
    {
        base.push_back(vindle_test::random_line(rng, i));
        left.push_back(base.back());
        right.push_back(base.back());
        if (i % 20 == 10)
        {
            left.back()[5] = 'L';
            right.back()[6] = 'R';
            right.back()[5] = 'X';
        }
    }
    ZubTextDiffMerge merge;
    if (merge.realize_3ways_merge(utf8(joined(base)), utf8(joined(left)), utf8(joined(right)), 0,
                                  SLCSTextDiffOptions(), nullptr, nullptr, nullptr) != 1088)
    {
        state.SkipWithError("merge failed");
        return;
    }
    const auto& conflicts = merge.get_context()->conflicts;
    const int order[3] = {0, 2, 1};
    uint64_t bytes = 0;
    for (auto _ : state)
    {
        bytes = 0;
        for (uint32_t b = 0; b < conflicts.nb_elem(); ++b)
        {
            ZubTextDiffMerge::PieceList pieces;
            bool unterminated = false;
            if (merge.merge_block_inline(nullptr, order, 3, conflicts[b], pieces, unterminated,
                                         nullptr) != 0)
            {
                state.SkipWithError("inline merge failed");
                return;
            }
            for (auto it = pieces.Begin(); it != pieces.End(); ++it)
                bytes += it->get_byte_length();
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["conflicts"] = double(conflicts.nb_elem());
}

void BM_TextDiff_InlineLongLine(benchmark::State& state)
{
    const auto pair = vindle_test::long_line_family(5, 200000, 20, 200);
    const auto other = vindle_test::long_line_family(5, 200000, 20, 400);
    ZubTextDiffMerge merge;
    const int code = merge.realize_3ways_merge(utf8(pair.first), utf8(pair.second),
                                               utf8(other.second), 0, SLCSTextDiffOptions(),
                                               nullptr, nullptr, nullptr);
    if (code != 0 && code != 1088)
    {
        state.SkipWithError("merge failed");
        return;
    }
    const int order[3] = {0, 2, 1};
    uint64_t bytes = 0;
    for (auto _ : state)
    {
        ZubTextDiffMerge::PieceList pieces;
        bool unterminated = false;
        if (merge.merge_all_inline(nullptr, order, 3, pieces, unterminated, nullptr) != 0)
        {
            state.SkipWithError("inline merge failed");
            return;
        }
        bytes = 0;
        for (auto it = pieces.Begin(); it != pieces.End(); ++it)
            bytes += it->get_byte_length();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_TextDiff_OnePercentLines(benchmark::State& state) { compare(state, one_percent(), 0); }
void BM_TextDiff_WordEditsAllLevels(benchmark::State& state) { compare(state, words(), 1); }
void BM_TextDiff_EveryLineChangedLines(benchmark::State& state)
{
    compare(state, every_line(1000000), 0);
}
void BM_TextDiff_EveryLineChangedAllLevels(benchmark::State& state)
{
    compare(state, every_line(every_line_all_levels_lines()), 1);
}
void BM_TextDiff_HalfEditedLines(benchmark::State& state) { compare(state, half_edited(), 0); }
void BM_TextDiff_HalfEditedAllLevels(benchmark::State& state) { compare(state, half_edited(), 1); }
void BM_TextDiff_HandfulLines(benchmark::State& state) { compare(state, handful(), 0); }
void BM_TextDiff_HandfulAllLevels(benchmark::State& state) { compare(state, handful(), 1); }
void BM_TextDiff_LongLineAllLevels(benchmark::State& state) { compare(state, long_line(), 1); }
void BM_TextDiff_ThreeWayLines(benchmark::State& state) { merge3(state, 0); }
void BM_TextDiff_ThreeWayAllLevels(benchmark::State& state) { merge3(state, 1); }
} // namespace

BENCHMARK(BM_TextDiff_OnePercentLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextDiff_WordEditsAllLevels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextDiff_EveryLineChangedLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextDiff_EveryLineChangedAllLevels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextDiff_HalfEditedLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextDiff_HalfEditedAllLevels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextDiff_HandfulLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextDiff_HandfulAllLevels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextDiff_LongLineAllLevels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextDiff_MergedTextPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextDiff_MergedTextInclusive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextDiff_MergedTextClean)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextDiff_InlineBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextDiff_InlineLongLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextDiff_ThreeWayLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextDiff_ThreeWayAllLevels)->Unit(benchmark::kMillisecond);
