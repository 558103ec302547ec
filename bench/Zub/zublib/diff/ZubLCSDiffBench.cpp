// The line comparison engine on the inputs GNU diff and git get: large files with few
// changes, with every line changed, half edited, a handful of distinct lines, one long line
// compared word by word and character by character, and identical files. Reports items
// (lines of both sides) per second and, as counters, the edit count and the changes. Where
// the generator knows the optimal edit count, another count stops the run with an error.
//
// With VINDLE_LCS_BENCH_DIR set, each family's two sides are also written there as
// <family>.a and <family>.b (one item per line) for timing diff and git on them by hand.
#include "Zub/zublib/diff/ZubLCSDiff.h"

#include "tests/support/LCSInputs.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace
{
using vindle_test::Lines;
using vindle_test::SGeneratedPair;

struct SFamily
{
    std::shared_ptr<const Lines> a;
    std::shared_ptr<const Lines> b;
    int64_t optimal = -1;
};

SFamily make_family(const char* name, SGeneratedPair pair)
{
    SFamily family{std::make_shared<const Lines>(std::move(pair.a)),
                   std::make_shared<const Lines>(std::move(pair.b)), pair.optimal};
    if (const char* dir = std::getenv("VINDLE_LCS_BENCH_DIR"))
    {
        vindle_test::write_lines(std::string(dir) + "/" + name + ".a", *family.a);
        vindle_test::write_lines(std::string(dir) + "/" + name + ".b", *family.b);
    }
    return family;
}

const SFamily& one_percent()
{
    static const SFamily family =
        make_family("one-percent", vindle_test::edited_family(1, 1000000, 0.01));
    return family;
}

const SFamily& every_line_changed()
{
    static const SFamily family =
        make_family("every-line", vindle_test::every_line_changed(2, 1000000));
    return family;
}

const SFamily& half_edited()
{
    static const SFamily family =
        make_family("half-edited", vindle_test::edited_family(3, 200000, 0.5));
    return family;
}

const SFamily& handful()
{
    static const SFamily family =
        make_family("handful", vindle_test::handful_family(4, 200000, 8, 20000));
    return family;
}

const std::pair<std::string, std::string>& long_line()
{
    static const auto texts = vindle_test::long_line_family(5, 200000, 20, 200);
    return texts;
}

const SFamily& long_line_words()
{
    static const SFamily family = make_family(
        "long-line-words", SGeneratedPair{vindle_test::split_words_and_blanks(long_line().first),
                                          vindle_test::split_words_and_blanks(long_line().second),
                                          -1});
    return family;
}

const SFamily& long_line_chars()
{
    static const SFamily family = make_family(
        "long-line-chars", SGeneratedPair{vindle_test::split_chars(long_line().first),
                                          vindle_test::split_chars(long_line().second), -1});
    return family;
}

const SFamily& identical()
{
    static const SFamily family = []
    {
        std::mt19937_64 rng(6);
        uint64_t serial = 0;
        Lines lines = vindle_test::distinct_lines(rng, 1000000, serial);
        return make_family("identical", SGeneratedPair{lines, lines, 0});
    }();
    return family;
}

void compare(benchmark::State& state, const SFamily& family)
{
    ZubSmartPtr<vindle_test::StringVectorInput> left(new vindle_test::StringVectorInput(family.a));
    ZubSmartPtr<vindle_test::StringVectorInput> right(new vindle_test::StringVectorInput(family.b));
    ZubLCSDiff engine;
    ZubLCSDiff::SComputeOptions options;
    options.forward_order = true;
    CombStorage<ZubLCSDiff::SChange> list;
    for (auto _ : state)
    {
        if (engine.compute_difference(*left, *right, list, nullptr, &options) != 0)
        {
            state.SkipWithError("comparison failed");
            return;
        }
        benchmark::DoNotOptimize(list.nb_elem());
    }
    const uint64_t edits = vindle_test::edit_count(vindle_test::to_vector(list));
    if (family.optimal >= 0 && edits != uint64_t(family.optimal))
    {
        state.SkipWithError(("edit count " + std::to_string(edits) + " instead of the optimal " +
                             std::to_string(family.optimal))
                                .c_str());
        return;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) *
                            int64_t(family.a->size() + family.b->size()));
    state.counters["edits"] = double(edits);
    state.counters["changes"] = double(list.nb_elem());
}

void BM_LCS_OnePercent(benchmark::State& state) { compare(state, one_percent()); }
void BM_LCS_EveryLineChanged(benchmark::State& state) { compare(state, every_line_changed()); }
void BM_LCS_HalfEdited(benchmark::State& state) { compare(state, half_edited()); }
void BM_LCS_HandfulOfLines(benchmark::State& state) { compare(state, handful()); }
void BM_LCS_LongLineWords(benchmark::State& state) { compare(state, long_line_words()); }
void BM_LCS_LongLineChars(benchmark::State& state) { compare(state, long_line_chars()); }
void BM_LCS_Identical(benchmark::State& state) { compare(state, identical()); }
} // namespace

BENCHMARK(BM_LCS_OnePercent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LCS_EveryLineChanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LCS_HalfEdited)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LCS_HandfulOfLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LCS_LongLineWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LCS_LongLineChars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LCS_Identical)->Unit(benchmark::kMillisecond);
