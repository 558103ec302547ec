// The patch parser and applier over the generated families: the unified patch (3 context
// lines) of the 1 % family (about 10,000 runs), of the every-line-changed family (one run
// of 2,000,000 lines), of the half-edited family and of the handful-of-lines family
// (20,000 edits close together), parsed, then applied to the old text at offset 0, to the
// old text displaced by 5 lines (window 10), and backwards to the new text. Reports runs
// (items) and megabytes of patch per second; a text built from the pieces that differs from
// the expected one stops the run with an error. With VINDLE_PATCH_BENCH_DIR set, each
// family's old and new files and patch are written there for the whole-process peers.
#include "Zub/zublib/diff/ZubUnixDiff.h"
#include "Zub/zublib/text/ZubTextArray.h"

#include "tests/support/LCSInputs.h"
#include "tests/support/TextArrayChanges.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace
{
using vindle_test::Lines;

// One generated pair of texts with the patch between them, kept in memory so that the timed loops
// neither generate nor read files. `parse` works from `patch_text`, `apply` from the parsed
// `patch`.
struct SFamily
{
    std::string a, b, displaced; // texts (UTF-8 bytes)
    ZubDescStr patch_text;
    std::unique_ptr<ZubUnixDiff::SPatch> patch = std::make_unique<ZubUnixDiff::SPatch>();
    uint32_t items = 0;
};

ZubDescStr utf8(const std::string& s)
{
    return ZubDescStr(s.data(), s.size(), ZubEnc::utf8);
}

// Runs the whole chain once: join the lines, compare them, prepare and write the patch, then parse
// it back. The applier thus gets items that went through the written form, not those
// `prepare_patch` filled.
std::unique_ptr<SFamily> make_family(const char* name, const vindle_test::SGeneratedPair& pair)
{
    auto family = std::make_unique<SFamily>();
    for (const auto& line : pair.a)
        family->a += line + "\n";
    for (const auto& line : pair.b)
        family->b += line + "\n";
    // Five lines in front push each old line down by 5: the line at index 0 is now at index 5,
    // while the patch still names the old position.
    family->displaced = "top 1\ntop 2\ntop 3\ntop 4\ntop 5\n" + family->a;
    ZubTextArray old_text, new_text;
    old_text.set_text(utf8(family->a));
    new_text.set_text(utf8(family->b));
    CombStorage<ZubLCSDiff::SChange> changes;
    vindle_test::compute_line_changes(old_text, new_text, ZubLCSTextInput::SOptions(), changes);
    const ZubUnixDiff::SWriterOptions options{ZubUnixDiff::format_unified, 3};
    ZubUnixDiff::SPatch patch;
    ZubUnixDiff::prepare_patch(old_text, new_text, changes, options, false, patch.items);
    patch.encoding = 20127; // LF structural lines, as diff writes them
    patch.left_name = utf8("f"); // git apply -p0 patches "f"
    patch.right_name = utf8("f");
    CZUBList<ZubDescStr> pieces;
    ZubUnixDiff::write_patch(options, patch, pieces);
    std::string text;
    for (auto it = pieces.Begin(); it != pieces.End(); ++it)
        text.append(reinterpret_cast<const char*>(it->get_data()), size_t(it->get_byte_length()));
    family->patch_text = utf8(text);
    CZUBList<ZubUnixDiff::SPatch> parsed;
    // The patch is taken over only if the text parses into exactly one. Otherwise `patch` stays as
    // constructed, and it is left to the checks in `parse` and `apply` to report an error.
    if (ZubUnixDiff::parse_patch(family->patch_text, parsed) == 0 && parsed.Count() == 1)
        family->patch->move(*parsed.Begin());
    family->items = family->patch->items.nb_elem();
    // Runs when a family is first built, so a filtered run writes only the families it uses. The
    // directory must exist, as `std::ofstream` does not create it, and binary mode keeps LF from
    // becoming CR LF on Windows.
    if (const char* dir = std::getenv("VINDLE_PATCH_BENCH_DIR"))
    {
        const std::string base = std::string(dir) + "/" + name;
        std::ofstream(base + ".a", std::ios::binary) << family->a;
        std::ofstream(base + ".b", std::ios::binary) << family->b;
        std::ofstream(base + ".displaced", std::ios::binary) << family->displaced;
        std::ofstream(base + ".patch", std::ios::binary) << text;
    }
    return family;
}

// Builds a family on first request and keeps it until the process ends, because Google Benchmark
// may call a benchmark function several times while it looks for an iteration count. `which` must
// be 0 to 3, and the unlocked test and fill expect calls from one thread.
const SFamily& family(int which)
{
    static std::unique_ptr<SFamily> families[4];
    if (!families[which])
        switch (which)
        {
        case 0:
            families[which] = make_family("one-percent", vindle_test::edited_family(1, 1000000, 0.01));
            break;
        case 1:
            families[which] = make_family("every-line", vindle_test::every_line_changed(2, 1000000));
            break;
        case 2:
            families[which] = make_family("half-edited", vindle_test::edited_family(3, 200000, 0.5));
            break;
        default:
            families[which] =
                make_family("handful", vindle_test::handful_family(4, 200000, 8, 20000));
            break;
        }
    return *families[which];
}

void parse(benchmark::State& state, int which)
{
    const SFamily& input = family(which);
    uint32_t items = 0;
    for (auto _ : state)
    {
        CZUBList<ZubUnixDiff::SPatch> patches;
        if (ZubUnixDiff::parse_patch(input.patch_text, patches) != 0 || patches.Count() != 1)
        {
            state.SkipWithError("parse_patch failed");
            // The return is needed: `SkipWithError` does not leave a range-based loop by itself.
            return;
        }
        items = patches.Begin()->items.nb_elem();
    }
    // Both counts come from parsing the same text, here and in `make_family`; the test for 0 keeps
    // an empty patch from passing as 0 equals 0.
    if (items != input.items || items == 0)
    {
        state.SkipWithError("items differ from the writer's");
        return;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(items));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.patch_text.get_byte_length()));
}

// 0: the old text; 1: displaced by 5 lines, window 10; 2: reversed on the new text.
void apply(benchmark::State& state, int which, int mode)
{
    const SFamily& input = family(which);
    const std::string& source = mode == 0 ? input.a : mode == 1 ? input.displaced : input.b;
    // Mode 1 expects the five added lines unchanged in front, as the patch was made without them;
    // mode 2 swaps the roles, new text in and old text out.
    const std::string expected =
        mode == 0 ? input.b : mode == 1 ? "top 1\ntop 2\ntop 3\ntop 4\ntop 5\n" + input.b : input.a;
    ZubTextArray text;
    text.set_text(utf8(source));
    // These two live across the iterations, and the check below reads what the last one left. It
    // relies on `apply_patch` starting afresh in them, since appended results would repeat the
    // text.
    CombStorage<ZubLCSDiff::SOutput> output;
    CombStorage<ZubDescStr> inserted;
    for (auto _ : state)
    {
        // The window has to cover the displacement, here 10 for 5 lines; the other modes pass 0,
        // as their lines stand where the patch says.
        if (ZubUnixDiff::apply_patch(text, input.patch->items, output, inserted, 0, mode == 2,
                                     false, mode == 1 ? 10 : 0, 0) != 0)
        {
            state.SkipWithError("apply_patch failed");
            return;
        }
    }
    std::string result;
    result.reserve(expected.size());
    ZubTextArray::UsageCtxt cursor;
    for (uint32_t i = 0; i < output.nb_elem(); ++i)
        for (int32_t k = 0; k < output[i].count; ++k)
        {
            ZubDescStr line;
            if (output[i].side == 1)
                line = inserted[uint32_t(output[i].start + k)];
            else
                text.get_token_text(cursor, uint32_t(output[i].start + k), line);
            result.append(reinterpret_cast<const char*>(line.get_data()),
                          size_t(line.get_byte_length()));
        }
    if (result != expected)
    {
        state.SkipWithError("the pieces do not build the expected text");
        return;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(input.items));
    // The bytes are those of the patch, not of the patched text, so the rate can be set beside
    // that of `parse`.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.patch_text.get_byte_length()));
}

// The first number picks the family and, for `apply`, the second picks the mode; only family 0 is
// run in modes 1 and 2.
void BM_PatchParse_OnePercent(benchmark::State& state) { parse(state, 0); }
void BM_PatchApply_OnePercent(benchmark::State& state) { apply(state, 0, 0); }
void BM_PatchApply_OnePercentDisplaced(benchmark::State& state) { apply(state, 0, 1); }
void BM_PatchApply_OnePercentReversed(benchmark::State& state) { apply(state, 0, 2); }
void BM_PatchParse_EveryLine(benchmark::State& state) { parse(state, 1); }
void BM_PatchApply_EveryLine(benchmark::State& state) { apply(state, 1, 0); }
void BM_PatchParse_HalfEdited(benchmark::State& state) { parse(state, 2); }
void BM_PatchApply_HalfEdited(benchmark::State& state) { apply(state, 2, 0); }
void BM_PatchParse_Handful(benchmark::State& state) { parse(state, 3); }
void BM_PatchApply_Handful(benchmark::State& state) { apply(state, 3, 0); }
} // namespace

BENCHMARK(BM_PatchParse_OnePercent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PatchApply_OnePercent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PatchApply_OnePercentDisplaced)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PatchApply_OnePercentReversed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PatchParse_EveryLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PatchApply_EveryLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PatchParse_HalfEdited)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PatchApply_HalfEdited)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PatchParse_Handful)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PatchApply_Handful)->Unit(benchmark::kMillisecond);
