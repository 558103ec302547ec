// The text comparison on several threads (texts broken, lines hashed and a merge's couples
// compared at once) gives exactly what one thread gives, over the generated families of
// real-history-style edits, in both modes.
#include "Zub/zublib/diff/ZubTextDiffMerge.h"

#include "Zub/zublib/core/ZubRunnableBreaker.h"
#include "tests/Zub/zublib/diff/MergeSupport.h"
#include "tests/support/LCSInputs.h"
#include "tests/support/ThreeWayFamily.h"
#include "tests/support/ZubTestText.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace
{
using vindle_test::joined;
using vindle_test::rows;
using vindle_test::to_vector;
using vindle_test::utf8;

using OutputRow = std::tuple<int32_t, int32_t, int32_t, bool, bool, bool, int32_t>;
using InlineRow = std::tuple<int32_t, int32_t, int32_t, int32_t, int, uint32_t,
                             std::vector<ZubLCSDiff::SChange>>;

// Everything a finished comparison holds, in comparable form.
struct SResult
{
    // The value returned by the realize call. When the merge has no context afterwards, this is
    // the one field run() fills.
    int code = 0;
    std::vector<ZubLCSDiff::SChange> changes[3];
    std::vector<InlineRow> inline_changes[3];
    std::vector<vindle_test::BlockRow> conflicts;
    std::vector<OutputRow> outputs;
    std::vector<OutputRow> inclusive_outputs;

    // Vectors compare element by element, so the same changes found in a different order count as
    // a difference. That matters here because several workers may finish their shares in any
    // order.
    bool operator==(const SResult& other) const
    {
        for (int k = 0; k < 3; ++k)
            if (changes[k] != other.changes[k] || inline_changes[k] != other.inline_changes[k])
                return false;
        return code == other.code && conflicts == other.conflicts && outputs == other.outputs &&
               inclusive_outputs == other.inclusive_outputs;
    }
};

// Copies each piece into a tuple, which brings its own equality. The change index is part of the
// row, so two pieces covering the same lines but tied to different changes still differ.
std::vector<OutputRow> output_rows(const CombStorage<ZubLCSDiff::SOutput>& outputs)
{
    std::vector<OutputRow> out;
    for (uint32_t i = 0; i < outputs.nb_elem(); ++i)
    {
        const ZubLCSDiff::SOutput& o = outputs[i];
        out.emplace_back(o.side, o.start, o.count, o.is_filler, o.is_ignored, o.is_changed,
                         o.change_index);
    }
    return out;
}

// Runs one comparison on a new merge object, so nothing carries over from one thread count to the
// next. Two texts go to the plain diff; otherwise texts must hold three, in the order ancestor,
// left, right.
SResult run(const std::vector<std::string>& texts, int mode, int32_t threads)
{
    ZubTextDiffMerge merge;
    merge.set_thread_count(threads);
    SResult result;
    if (texts.size() == 2)
        result.code = merge.realize_diff(utf8(texts[0]), utf8(texts[1]), mode,
                                         SLCSTextDiffOptions(), nullptr, nullptr, nullptr, nullptr);
    else
        result.code = merge.realize_3ways_merge(utf8(texts[0]), utf8(texts[1]), utf8(texts[2]),
                                                mode, SLCSTextDiffOptions(), nullptr, nullptr,
                                                nullptr);
    const ZubTextDiffMerge::SLCSMergeContext* context = merge.get_context();
    // Without a context there is nothing to copy, and two such runs compare equal as soon as their
    // codes agree. The caller therefore has to check the reference run's code itself.
    if (!context)
        return result;
    // All three slots are copied even for a two-text diff, so a stray entry in a slot that should
    // be unused also shows up as a difference.
    for (int k = 0; k < 3; ++k)
    {
        result.changes[k] = to_vector(context->changes[k]);
        // With no multi-level context the inline rows stay empty, so a run that has such rows
        // never equals one that lacks them.
        if (const auto* levels = merge.get_multi_level_context())
            for (uint32_t i = 0; i < levels->inline_changes[k].nb_elem(); ++i)
            {
                const ZubTextDiffMerge::SInlineChanges& r = levels->inline_changes[k][i];
                result.inline_changes[k].emplace_back(r.inserted, r.deleted, r.line0, r.line1,
                                                      r.flags, r.line_change_index,
                                                      to_vector(r.changes));
            }
    }
    result.conflicts = rows(context->conflicts);
    result.outputs = output_rows(context->outputs);
    result.inclusive_outputs = output_rows(context->inclusive_outputs);
    return result;
}

// Large enough that every parallel stage runs (more than 1 MiB of text, 20,000 lines a side).
constexpr size_t k_lines = 24000;

// The one-thread run is the reference for each case and mode. Six cases in two modes, less the one
// skipped, make 11 combinations of four runs each.
TEST(ZubTextDiffMergeThreads, SeveralThreadsAnswerAsOne)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> texts;
        bool refined; // mode 1 too (a family without common lines is compared by lines only)
    };
    const auto pair = [](const vindle_test::SGeneratedPair& p)
    { return std::vector<std::string>{joined(p.a), joined(p.b)}; };
    // The order ancestor, left, right is the one run() hands to realize_3ways_merge.
    const auto three = [](const vindle_test::SThreeWayFamily& f)
    { return std::vector<std::string>{joined(f.ancestor), joined(f.left), joined(f.right)}; };
    const std::vector<Case> cases = {
        {"1 % edited", pair(vindle_test::edited_family(1, k_lines, 0.01)), true},
        {"a third edited", pair(vindle_test::edited_family(2, k_lines, 0.3)), true},
        {"repeated lines", pair(vindle_test::handful_family(3, k_lines, 40, 300)), true},
        {"no common line", pair(vindle_test::every_line_changed(4, k_lines)), false},
        {"clean merge", three(vindle_test::three_way_family(5, k_lines, 300, 0, 20, true)), true},
        {"conflicting merge", three(vindle_test::three_way_family(6, k_lines, 300, 150, 20)), true},
    };
    for (const Case& c : cases)
        for (const int mode : {0, 1})
        {
            if (mode == 1 && !c.refined)
                continue;
            SCOPED_TRACE(std::string(c.name) + ", mode " + std::to_string(mode));
            const SResult one = run(c.texts, mode, 1);
            // Code 1088 is accepted although it lies above the limit; any other code from 1000 up
            // ends the test. Without this check, runs that all failed alike would pass as equal.
            ASSERT_LT(one.code == 1088 ? 0 : one.code, 1000);
            // A pair is checked through slot 2 and a three-way merge through slot 0. This keeps
            // the equality below from holding merely because nothing was found.
            EXPECT_FALSE(one.changes[c.texts.size() == 2 ? 2 : 0].empty());
            for (const int32_t threads : {2, 3, 8})
                EXPECT_TRUE(run(c.texts, mode, threads) == one) << threads << " threads";
        }
}

// A stop asked for while the workers run ends the comparison as cancelled, on any thread
// count.
TEST(ZubTextDiffMergeThreads, BreakerStopsEveryThread)
{
    // Refuses on every call and keeps no state, so calls from several workers have nothing to
    // share or change.
    struct Refusing : ZubRunnableBreaker
    {
        bool vrb_yield() override { return false; }
    } refusing;
    const vindle_test::SThreeWayFamily family =
        vindle_test::three_way_family(7, k_lines, 300, 0, 0, true);
    // One thread is included so that the same code, 1004, is required with and without extra
    // workers, in both modes.
    for (const int32_t threads : {1, 3})
        for (const int mode : {0, 1})
        {
            ZubTextDiffMerge merge;
            merge.set_thread_count(threads);
            // The joined strings are temporaries that live until the end of the full expression,
            // so they outlast the call even if utf8() only points into them.
            EXPECT_EQ(1004, merge.realize_3ways_merge(utf8(joined(family.ancestor)),
                                                      utf8(joined(family.left)),
                                                      utf8(joined(family.right)), mode,
                                                      SLCSTextDiffOptions(), &refusing, nullptr,
                                                      nullptr))
                << threads << " threads, mode " << mode;
        }
}
} // namespace
