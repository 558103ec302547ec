// The patch writer: `prepare_patch` plus `write_patch` in the unified format with 3 context
// lines and in the normal format, over the generated families (1 %, every line changed,
// half edited, a handful of distinct lines). Reports items and megabytes of patch per
// second and the changed lines written; on the first three families another count than
// the optimal edit count stops the run with an error.
#include "Zub/zublib/diff/ZubLCSTextArrayInput.h"
#include "Zub/zublib/diff/ZubUnixDiff.h"

#include "tests/support/LCSInputs.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{
using vindle_test::Lines;

// Two texts and the changes between them, computed once so that the comparison stays out of the
// writer's time. `optimal` is the expected number of deleted plus inserted lines; a negative value
// means it is not known and turns the check off.
struct SCompared
{
    std::unique_ptr<ZubTextArray> a = std::make_unique<ZubTextArray>();
    std::unique_ptr<ZubTextArray> b = std::make_unique<ZubTextArray>();
    CombStorage<ZubLCSDiff::SChange> changes;
    int64_t optimal = -1;
};

std::unique_ptr<SCompared> compared(const vindle_test::SGeneratedPair& pair)
{
    auto result = std::make_unique<SCompared>();
    auto text_of = [](const Lines& lines) {
        std::string text;
        for (const auto& line : lines)
            text += line + "\n";
        return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
    };
    result->a->set_text(text_of(pair.a));
    result->b->set_text(text_of(pair.b));
    result->optimal = pair.optimal;
    // One comparator serves both sides, so a line is judged by the same options on the left and on
    // the right.
    ZubSmartPtr<ZubLCSTextArrayInput::Comparator> lines(
        new ZubLineComparator(ZubLCSTextInput::SOptions()));
    ZubSmartPtr<ZubLCSTextArrayInput> left(new ZubLCSTextArrayInput), right(new ZubLCSTextArrayInput);
    // The inputs get raw pointers only. The arrays stay owned by `result`, which outlives both
    // inputs because it is handed to the caller.
    left->set_array(result->a.get(), false, false);
    right->set_array(result->b.get(), false, false);
    left->comparator = lines;
    right->comparator = lines;
    left->side_options.prepare();
    right->side_options.prepare();
    ZubLCSDiff engine;
    engine.compute_difference(*left, *right, result->changes);
    return result;
}

// Built on first use and kept, so repeated calls of a benchmark function compare nothing again.
// The generator arguments equal those in ZubUnixDiffApplyBench.cpp; change them together if writer
// and parser rates are to stay comparable.
const SCompared& family(int which)
{
    static std::unique_ptr<SCompared> families[4];
    if (!families[which])
        switch (which)
        {
        case 0:
            families[which] = compared(vindle_test::edited_family(1, 1000000, 0.01));
            break;
        case 1:
            families[which] = compared(vindle_test::every_line_changed(2, 1000000));
            break;
        case 2:
            families[which] = compared(vindle_test::edited_family(3, 200000, 0.5));
            break;
        default:
            families[which] = compared(vindle_test::handful_family(4, 200000, 8, 20000));
            break;
        }
    return *families[which];
}

void write(benchmark::State& state, int which, int32_t format)
{
    const SCompared& input = family(which);
    const ZubUnixDiff::SWriterOptions options{format, 3};
    uint64_t bytes = 0, items = 0, changed = 0;
    for (auto _ : state)
    {
        // Preparing and writing are timed together, and so is the walk over the pieces below that
        // counts bytes and changed lines.
        ZubUnixDiff::SPatch patch;
        if (ZubUnixDiff::prepare_patch(*input.a, *input.b, input.changes, options, false,
                                       patch.items) != 0)
        {
            state.SkipWithError("prepare_patch failed");
            return;
        }
        CZUBList<ZubDescStr> out;
        if (ZubUnixDiff::write_patch(options, patch, out) != 0)
        {
            state.SkipWithError("write_patch failed");
            return;
        }
        items = patch.items.nb_elem();
        // Reset in each iteration so that the totals describe one patch. They are multiplied by
        // the iterations at the end, and a running sum would also break the check against
        // `optimal`.
        bytes = 0;
        changed = 0;
        // Changed lines are the stored pieces after a "-"/"+" or "<"/">" prefix.
        bool after_change_prefix = false;
        for (auto it = out.Begin(); it != out.End(); ++it)
        {
            bytes += it->get_byte_length();
            // The flag still tells of the previous piece here, as it is set anew only below. The
            // pieces "-", "old", "+", "new" thus count 2, one for each piece after a prefix.
            if (after_change_prefix)
                ++changed;
            const auto* data = it->get_data();
            const uint64_t length = it->get_byte_length();
            // The length is tested first, so an empty piece is not read, and a longer piece that
            // begins with one of these characters, such as "---", is no prefix.
            after_change_prefix =
                (length == 1 && (data[0] == '-' || data[0] == '+')) ||
                (length == 2 && (data[0] == '<' || data[0] == '>') && data[1] == ' ');
        }
    }
    // A replaced line counts twice, as one deletion and one insertion. An unknown optimum is -1,
    // which as `uint64_t` would be a huge number that no real count equals, hence the sign test.
    if (input.optimal >= 0 && changed != uint64_t(input.optimal))
    {
        state.SkipWithError(("changed lines " + std::to_string(changed)).c_str());
        return;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(items));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["changed_lines"] = double(changed);
}

// The last number goes into `SWriterOptions` as the format, 2 for unified and 0 for normal; the 3
// is passed along with both.
void BM_Patch_OnePercentUnified(benchmark::State& state) { write(state, 0, 2); }
void BM_Patch_OnePercentNormal(benchmark::State& state) { write(state, 0, 0); }
void BM_Patch_EveryLineUnified(benchmark::State& state) { write(state, 1, 2); }
void BM_Patch_EveryLineNormal(benchmark::State& state) { write(state, 1, 0); }
void BM_Patch_HalfEditedUnified(benchmark::State& state) { write(state, 2, 2); }
void BM_Patch_HalfEditedNormal(benchmark::State& state) { write(state, 2, 0); }
void BM_Patch_HandfulUnified(benchmark::State& state) { write(state, 3, 2); }
void BM_Patch_HandfulNormal(benchmark::State& state) { write(state, 3, 0); }
} // namespace

BENCHMARK(BM_Patch_OnePercentUnified)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Patch_OnePercentNormal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Patch_EveryLineUnified)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Patch_EveryLineNormal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Patch_HalfEditedUnified)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Patch_HalfEditedNormal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Patch_HandfulUnified)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Patch_HandfulNormal)->Unit(benchmark::kMillisecond);
