// Text arrays through the line comparison: the 1 % family (about 56 MB per side, so the
// arrays are compressed) under the default switches (whole-string comparison) and with the
// whitespace switches off (the line cursor); line keys and line comparisons alone; the
// 620 KB line as words and as characters with the case comparator, the mover and the
// joiner. Reports items per second and the edit count; on the 1 % family another count
// than the optimum stops the run with an error.
#include "Zub/zublib/diff/ZubLCSTextArrayChangeJoiner.h"
#include "Zub/zublib/diff/ZubLCSTextArrayChangeMover.h"
#include "Zub/zublib/diff/ZubLCSTextArrayInput.h"
#include "Zub/zublib/diff/ZubTextBreakingCharAlgorithm.h"
#include "Zub/zublib/diff/ZubTextBreakingDefaultWordAlgorithm.h"

#include "tests/support/LCSInputs.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{
using vindle_test::Lines;

std::string joined(const Lines& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

struct STexts
{
    ZubDescStr a;
    ZubDescStr b;
    int64_t optimal = -1;
    size_t lines = 0;
};

const STexts& one_percent()
{
    static const STexts texts = []
    {
        const auto pair = vindle_test::edited_family(1, 1000000, 0.01);
        const std::string a = joined(pair.a), b = joined(pair.b);
        return STexts{ZubDescStr(a.data(), a.size(), ZubEnc::utf8),
                      ZubDescStr(b.data(), b.size(), ZubEnc::utf8), pair.optimal,
                      pair.a.size() + pair.b.size()};
    }();
    return texts;
}

const STexts& long_line()
{
    static const STexts texts = []
    {
        const auto [a, b] = vindle_test::long_line_family(5, 200000, 20, 200);
        return STexts{ZubDescStr(a.data(), a.size(), ZubEnc::utf8),
                      ZubDescStr(b.data(), b.size(), ZubEnc::utf8), -1, a.size() + b.size()};
    }();
    return texts;
}

ZubSmartPtr<ZubLCSTextArrayInput> make_input(const ZubDescStr& text,
                                             ZubLCSTextArrayInput::Comparator* comparator,
                                             ZubTextBreaking::Algorithm* algorithm)
{
    auto* array = new ZubTextArray;
    if (algorithm)
        array->set_algorithm(ZubSmartPtr<ZubTextBreaking::Algorithm>(algorithm));
    array->set_text(text);
    ZubSmartPtr<ZubLCSTextArrayInput> input(new ZubLCSTextArrayInput);
    input->set_array(array, true, false);
    input->comparator = comparator;
    input->side_options.prepare();
    return input;
}

void run(benchmark::State& state, ZubLCSDiff::Input& a, ZubLCSDiff::Input& b, int64_t optimal,
         size_t items, const ZubLCSDiff::SComputeOptions& options)
{
    ZubLCSDiff engine;
    CombStorage<ZubLCSDiff::SChange> list;
    for (auto _ : state)
        if (engine.compute_difference(a, b, list, nullptr, &options) != 0)
        {
            state.SkipWithError("comparison failed");
            return;
        }
    const uint64_t edits = vindle_test::edit_count(vindle_test::to_vector(list));
    if (optimal >= 0 && edits != uint64_t(optimal))
    {
        state.SkipWithError(("edit count " + std::to_string(edits)).c_str());
        return;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(items));
    state.counters["edits"] = double(edits);
}

void one_percent_lines(benchmark::State& state, bool loose)
{
    ZubLCSTextInput::SOptions options;
    if (loose)
    {
        options.match_whitespaces_at_start = false;
        options.match_whitespaces_in_middle = false;
        options.match_whitespaces_at_end = false;
    }
    ZubSmartPtr<ZubLCSTextArrayInput::Comparator> comparator(new ZubLineComparator(options));
    const STexts& texts = one_percent();
    auto a = make_input(texts.a, comparator.pointer(), nullptr);
    auto b = make_input(texts.b, comparator.pointer(), nullptr);
    ZubLCSDiff::SComputeOptions compute;
    compute.forward_order = true;
    // Both texts end with a line end: the final empty tokens match.
    run(state, *a, *b, texts.optimal, texts.lines, compute);
}

void BM_TextArray_OnePercent(benchmark::State& state) { one_percent_lines(state, false); }
void BM_TextArray_OnePercentWhitespaceOff(benchmark::State& state) { one_percent_lines(state, true); }

void line_routines(benchmark::State& state, bool loose, bool compare)
{
    ZubLCSTextInput::SOptions options;
    options.match_whitespaces_in_middle = !loose;
    options.match_whitespaces_at_end = !loose;
    static const Lines lines = []
    {
        std::mt19937_64 rng(9);
        uint64_t serial = 0;
        return vindle_test::distinct_lines(rng, 100000, serial);
    }();
    std::vector<ZubDescStr> texts;
    for (const auto& line : lines)
    {
        const std::string withend = line + "\n";
        texts.emplace_back(withend.data(), withend.size(), ZubEnc::utf8);
    }
    const STextDiffSideOptions side;
    uint64_t sink = 0;
    for (auto _ : state)
        for (size_t i = 0; i < texts.size(); ++i)
        {
            if (compare)
            {
                ZubDescStr one(texts[i]), two(texts[i]);
                sink += ZubLCSTextInput::compare_lines(one, two, options, side, side) == 0;
            }
            else
            {
                uint64_t end = 0;
                sink += ZubLCSTextInput::hash_line(texts[i], end, options, side);
            }
        }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(texts.size()));
}

void BM_HashLine(benchmark::State& state) { line_routines(state, false, false); }
void BM_HashLineWhitespaceOff(benchmark::State& state) { line_routines(state, true, false); }
void BM_CompareLines(benchmark::State& state) { line_routines(state, false, true); }
void BM_CompareLinesWhitespaceOff(benchmark::State& state) { line_routines(state, true, true); }

void long_line_items(benchmark::State& state, bool characters)
{
    ZubSmartPtr<ZubLCSTextArrayInput::Comparator> comparator(
        new ZubLCSTextArrayInput::CaseComparator(true));
    const STexts& texts = long_line();
    auto algorithm = [characters]() -> ZubTextBreaking::Algorithm* {
        if (characters)
            return new ZubTextBreaking::CharAlgorithm;
        return new ZubTextBreaking::DefaultWordAlgorithm;
    };
    auto a = make_input(texts.a, comparator.pointer(), algorithm());
    auto b = make_input(texts.b, comparator.pointer(), algorithm());
    ZubLCSTextArrayChangeMover mover;
    CZUBList<SLCSTextDiffOptions::STerminatorWithPriority> terminators;
    terminators.AddTail({ZubDescStr("\r", ZUB_STR_END, ZubEnc::utf8), 0});
    terminators.AddTail({ZubDescStr("\n", ZUB_STR_END, ZubEnc::utf8), 0});
    terminators.AddTail({ZubDescStr(" ", ZUB_STR_END, ZubEnc::utf8), -1});
    mover.setup(&terminators, true);
    ZubLCSTextArrayChangeJoiner joiner(3);
    ZubLCSDiff::SComputeOptions compute;
    compute.forward_order = true;
    compute.mover = &mover;
    compute.joiner = &joiner;
    int32_t count_a = 0, count_b = 0;
    a->get_line_count(count_a);
    b->get_line_count(count_b);
    run(state, *a, *b, -1, size_t(count_a) + size_t(count_b), compute);
}

void BM_TextArray_LongLineWords(benchmark::State& state) { long_line_items(state, false); }
void BM_TextArray_LongLineChars(benchmark::State& state) { long_line_items(state, true); }
} // namespace

BENCHMARK(BM_TextArray_OnePercent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextArray_OnePercentWhitespaceOff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HashLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HashLineWhitespaceOff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareLinesWhitespaceOff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextArray_LongLineWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextArray_LongLineChars)->Unit(benchmark::kMillisecond);
