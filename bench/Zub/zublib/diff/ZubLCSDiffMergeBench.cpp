// The three-way merge on the inputs diff3 and git merge-file get: a 1,000,000-line ancestor
// of distinct lines, left and right each editing 5,000 scattered sites, 100 of the right's
// sites being left sites edited differently and 100 more edited identically. Times the
// merge of the two change lists, the side output with the three-side numbering, and the
// whole way from the three texts (two comparisons and the merge). Reports changes per
// second and, as a counter, the unresolved blocks.
//
// With VINDLE_LCS_BENCH_DIR set, the family is also written there as three-way.base,
// three-way.left and three-way.right for timing diff3 and git on them by hand.
#include "Zub/zublib/diff/ZubLCSDiff.h"

#include "tests/support/ThreeWayFamily.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace
{
using vindle_test::Lines;
using vindle_test::StringVectorInput;

struct SMerge
{
    ZubSmartPtr<StringVectorInput> inputs[3];
    ZubLCSDiff::Input* raw[3] = {nullptr, nullptr, nullptr};
    CombStorage<ZubLCSDiff::SChange> lists[2];
    const CombStorage<ZubLCSDiff::SChange>* list_pointers[2] = {&lists[0], &lists[1]};
    size_t lines[3] = {0, 0, 0};
    bool ok = false;
};

const SMerge& family()
{
    static const SMerge merge = [] {
        vindle_test::SThreeWayFamily texts =
            vindle_test::three_way_family(35, 1000000, 5000, 100, 100);
        if (const char* dir = std::getenv("VINDLE_LCS_BENCH_DIR"))
        {
            vindle_test::write_lines(std::string(dir) + "/three-way.base", texts.ancestor);
            vindle_test::write_lines(std::string(dir) + "/three-way.left", texts.left);
            vindle_test::write_lines(std::string(dir) + "/three-way.right", texts.right);
        }
        SMerge m;
        Lines* sides[3] = {&texts.ancestor, &texts.left, &texts.right};
        for (int s = 0; s < 3; ++s)
        {
            m.lines[s] = sides[s]->size();
            m.inputs[s] = ZubSmartPtr<StringVectorInput>(new StringVectorInput(std::move(*sides[s])));
            m.raw[s] = m.inputs[s].pointer();
        }
        ZubLCSDiff engine;
        ZubLCSDiff::SComputeOptions options;
        options.forward_order = true;
        m.ok = engine.compute_difference(*m.raw[0], *m.raw[1], m.lists[0], nullptr, &options) == 0 &&
               engine.compute_difference(*m.raw[0], *m.raw[2], m.lists[1], nullptr, &options) == 0;
        return m;
    }();
    return merge;
}

constexpr int32_t order[3] = {1, 0, 2};

int64_t change_count(const SMerge& m)
{
    return int64_t(m.lists[0].nb_elem() + m.lists[1].nb_elem());
}

void BM_Merge_ThreeWayMerge(benchmark::State& state)
{
    const SMerge& m = family();
    if (!m.ok)
    {
        state.SkipWithError("comparison failed");
        return;
    }
    CombStorage<ZubLCSDiff::SOutput> output;
    CombStorage<ZubLCSDiff::SConflict> blocks;
    for (auto _ : state)
    {
        if (ZubLCSDiff::compute_3ways_merge(m.list_pointers, m.raw,
                                            output, blocks, 1, 0, false, 3, order, 43) != 0)
        {
            state.SkipWithError("merge failed");
            return;
        }
        benchmark::DoNotOptimize(output.nb_elem());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * change_count(m));
    state.counters["unresolved"] = double(blocks.nb_elem());
    state.counters["changes"] = double(change_count(m));
}

void BM_Merge_SideOutputAndNumbering(benchmark::State& state)
{
    const SMerge& m = family();
    if (!m.ok)
    {
        state.SkipWithError("comparison failed");
        return;
    }
    CombStorage<ZubLCSDiff::SOutput> output, fillers;
    CombStorage<ZubLCSDiff::SConflict> blocks;
    for (auto _ : state)
    {
        for (int k = 0; k < 2; ++k)
            if (ZubLCSDiff::build_side_output(m.lists[k], int32_t(m.lines[0]),
                                              int32_t(m.lines[k + 1]), output, 0, true, true, 27,
                                              &blocks, false, -1) != 0)
            {
                state.SkipWithError("side output failed");
                return;
            }
        fillers.set_nb_elem(0);
        ZubLCSDiff::get_common_line_numbering(m.lists[0], m.lists[1], fillers, true);
        benchmark::DoNotOptimize(fillers.nb_elem());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * change_count(m));
    state.counters["fillers"] = double(fillers.nb_elem());
}

// What diff3 and git merge-file do: both comparisons, then the merge.
void BM_Merge_FromTexts(benchmark::State& state)
{
    const SMerge& m = family();
    ZubLCSDiff engine;
    ZubLCSDiff::SComputeOptions options;
    options.forward_order = true;
    CombStorage<ZubLCSDiff::SChange> lists[2];
    const CombStorage<ZubLCSDiff::SChange>* pointers[2] = {&lists[0], &lists[1]};
    CombStorage<ZubLCSDiff::SOutput> output;
    CombStorage<ZubLCSDiff::SConflict> blocks;
    for (auto _ : state)
    {
        if (engine.compute_difference(*m.raw[0], *m.raw[1], lists[0], nullptr, &options) != 0 ||
            engine.compute_difference(*m.raw[0], *m.raw[2], lists[1], nullptr, &options) != 0 ||
            ZubLCSDiff::compute_3ways_merge(pointers, m.raw,
                                            output, blocks, 1, 0, false, 3, order, 43) != 0)
        {
            state.SkipWithError("merge failed");
            return;
        }
        benchmark::DoNotOptimize(output.nb_elem());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) *
                            int64_t(m.lines[0] + m.lines[1] + m.lines[2]));
    state.counters["unresolved"] = double(blocks.nb_elem());
}
} // namespace

BENCHMARK(BM_Merge_ThreeWayMerge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Merge_SideOutputAndNumbering)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Merge_FromTexts)->Unit(benchmark::kMillisecond);
