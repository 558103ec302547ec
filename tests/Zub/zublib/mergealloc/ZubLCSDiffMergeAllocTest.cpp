// The merge and side-output builders when an allocation fails: this executable replaces the
// nothrow operator new (through which the combs allocate) so that exactly the k-th such
// allocation fails, for every k of an operation. Each failure must come back as 1024 (a
// returned code or a thrown ZubError, as the operation reports), never as a success with
// lines or blocks lost, nor as a crash.
#include "Zub/zublib/diff/ZubLCSDiff.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubTextArray.h"
#include "tests/Zub/zublib/diff/MergeSupport.h"
#include "tests/support/ThreeWayFamily.h"
#include "tests/support/FailingAllocations.h"
#include "tests/support/ZubTestText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <new>

using vindle_test::g_fail_countdown;

using namespace vindle_test;

namespace
{
// Runs `operation` with the k-th allocation failing, for k = 0, 1, ... until it succeeds;
// each run must give 0 or 1024 (returned or thrown), and `check` judges the successful one.
// Returns the number of failures seen.
int each_failure(const std::function<int()>& operation, const std::function<void()>& check)
{
    // An operation making three such allocations fails for k = 0, 1 and 2, passes untouched at k =
    // 3, and the function returns 3. Callers expect more than 0, since a count of 0 would mean
    // that no failure was exercised.
    int failures = 0;
    // The bound ends the loop for an operation that keeps reaching its failing allocation.
    for (long k = 0; k < 100000; ++k)
    {
        int code;
        // Arms the countdown immediately before the operation, so setup done by the caller does
        // not use it up.
        g_fail_countdown.store(k);
        try
        {
            code = operation();
        }
        catch (const ZubError& error)
        {
            // A thrown ZubError is folded into the same code as a returned one. Other exception
            // types are not caught here and end the test as a failure.
            code = error.code();
        }
        // A negative countdown means the chosen allocation was reached. It has to be read before
        // the next line, which stores -1 itself.
        const bool reached = g_fail_countdown.load() < 0;
        // Disarms before the expectations and the check run, because these may allocate too and
        // must not meet the injected failure.
        g_fail_countdown.store(-1);
        // The operation finished with the countdown still waiting, so nothing failed in this run
        // and its result can be judged as a normal success.
        if (!reached)
        {
            EXPECT_EQ(0, code);
            check();
            return failures;
        }
        // The failure was injected, so even a plausible result with code 0 is an error here.
        EXPECT_EQ(1024, code) << "allocation " << k;
        ++failures;
    }
    ADD_FAILURE() << "never succeeded";
    return failures;
}

struct SFixture
{
    // The fixture is built while no failure is armed. The constructor uses EXPECT because the
    // fatal ASSERT macros return from the function, which a constructor does not allow.
    SFixture()
        : family(three_way_family(5, 3000, 200, 20, 10)),
          in(family.ancestor, family.left, family.right)
    {
        EXPECT_EQ(0, in.code);
    }
    // Declared before the inputs, since members are initialised in declaration order and the
    // inputs are built from this family.
    SThreeWayFamily family;
    SMergeInputs in;
};
} // namespace

TEST(ZubLCSDiffMergeAlloc, MergeBuildersReportEveryFailedAppend)
{
    SFixture f;
    CombStorage<ZubLCSDiff::SConflict> blocks, reference_blocks;
    // The reference comes from the same call with no failure armed; the surviving run must match
    // it.
    ASSERT_EQ(0, ZubLCSDiff::compute_conflicts(f.in.list_a, f.in.list_b, reference_blocks, false));
    EXPECT_GT(each_failure(
                  [&] {
                      // A new container for each run keeps the partial result of a failed run out
                      // of the next one.
                      CombStorage<ZubLCSDiff::SConflict> fresh;
                      const int code =
                          ZubLCSDiff::compute_conflicts(f.in.list_a, f.in.list_b, fresh, false);
                      // Moved out even after a failure. That does no harm to the comparison, as
                      // the check runs just once, after the successful last run.
                      blocks.move_from(fresh);
                      return code;
                  },
                  [&] { EXPECT_EQ(rows(reference_blocks), rows(blocks)); }),
              0);

    const int32_t order[3] = {1, 0, 2};
    CombStorage<Segment> reference;
    CombStorage<ZubLCSDiff::SConflict> merge_blocks;
    ASSERT_EQ(0, ZubLCSDiff::compute_3ways_merge(f.in.lists, f.in.input_array(), reference,
                                                 merge_blocks, 1, 0, false, 3, order, 43));
    // Both renderings get the same marker texts, so a difference can come only from the segments.
    const std::vector<std::string> markers = {"m0", "m1", "m2", "m3", "m4", "m5"};
    CombStorage<Segment> output;
    EXPECT_GT(each_failure(
                  [&] {
                      CombStorage<Segment> fresh;
                      CombStorage<ZubLCSDiff::SConflict> fresh_blocks;
                      const int code = ZubLCSDiff::compute_3ways_merge(
                          f.in.lists, f.in.input_array(), fresh, fresh_blocks, 1, 0, false, 3,
                          order, 43);
                      output.move_from(fresh);
                      return code;
                  },
                  [&] {
                      // The merges are compared as rendered text, so a lost line or marker shows
                      // up even if the code returned was 0.
                      EXPECT_EQ(render(reference, f.in.texts, markers),
                                render(output, f.in.texts, markers));
                  }),
              0);
}

TEST(ZubLCSDiffMergeAlloc, SideOutputsNumberingAndCompositionReportEveryFailure)
{
    SFixture f;
    CombStorage<Segment> reference, output;
    // The reference is built without a block list, while the runs below pass one. Their
    // allocations for blocks are thereby put to the test as well, and the line count must still
    // agree.
    ASSERT_EQ(0, ZubLCSDiff::build_side_output(f.in.list_a, int32_t(f.family.ancestor.size()),
                                               int32_t(f.family.left.size()), reference, 0,
                                               true, true, 27, nullptr, false, -1));
    EXPECT_GT(each_failure(
                  [&] {
                      CombStorage<Segment> fresh;
                      CombStorage<ZubLCSDiff::SConflict> blocks;
                      const int code = ZubLCSDiff::build_side_output(
                          f.in.list_a, int32_t(f.family.ancestor.size()),
                          int32_t(f.family.left.size()), fresh, 0, true, true, 27, &blocks,
                          false, -1);
                      output.move_from(fresh);
                      return code;
                  },
                  [&] { EXPECT_EQ(ZubLCSDiff::get_output_line_count(reference),
                                  ZubLCSDiff::get_output_line_count(output)); }),
              0);

    EXPECT_GT(each_failure(
                  [&] {
                      CombStorage<Segment> fresh;
                      // Nothing is returned to the helper but 0, so a failed allocation can
                      // satisfy it only by throwing a ZubError with 1024.
                      ZubLCSDiff::get_common_line_numbering(f.in.list_a, fresh, true, true);
                      return 0;
                  },
                  [] {}),
              0);
    CombStorage<Segment> fillers;
    EXPECT_GT(each_failure(
                  [&] {
                      CombStorage<Segment> fresh;
                      ZubLCSDiff::get_common_line_numbering(f.in.list_a, f.in.list_b, fresh,
                                                            true);
                      // The result of the successful run is kept, because the split by side
                      // further down takes it as input.
                      fillers.move_from(fresh);
                      return 0;
                  },
                  [&] { EXPECT_GT(fillers.nb_elem(), 0u); }),
              0);
    EXPECT_GT(each_failure(
                  [&] {
                      // Three new outputs per run, one for each side; here the failure must be
                      // thrown as well.
                      CombStorage<Segment> by_side[3];
                      CombStorage<Segment>* const sides[3] = {&by_side[0], &by_side[1],
                                                              &by_side[2]};
                      ZubLCSDiff::split_output_by_side(fillers, sides);
                      return 0;
                  },
                  [] {}),
              0);

    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "line " + std::to_string(i) + "\n";
    ZubTextArray array;
    ASSERT_EQ(0, array.set_text(utf8(text)));
    const ZubTextArray* const arrays[1] = {&array};
    CombStorage<Segment> pieces;
    pieces.push(Segment{0, 10, 50});
    pieces.push(Segment{0, 0, 40});
    CombStorage<ZubDescStr> lines;
    EXPECT_GT(each_failure(
                  [&] {
                      // The output is shared by the runs, so the exact count of 90 also shows that
                      // leftovers of failed runs are not added to the final result.
                      ZubLCSDiff::compose(1, arrays, pieces, lines);
                      return 0;
                  },
                  [&] { EXPECT_EQ(90u, lines.nb_elem()); }),
              0);
    CombStorage<Segment> copy;
    copy.push(pieces[0]);
    CombStorage<ZubDescStr> collected;
    EXPECT_GT(each_failure(
                  [&] {
                      // The collecting call may change the segment it is given, as the check on
                      // its start shows, so each run begins from the unmodified piece.
                      copy[0] = pieces[0];
                      // Cleared for the same reason: lines collected before a failure would
                      // otherwise raise the final count above 50.
                      collected.empty();
                      ZubLCSDiff::collect_side_outputs(0, copy, array, collected);
                      return 0;
                  },
                  [&] {
                      EXPECT_EQ(50u, collected.nb_elem());
                      EXPECT_EQ(0, copy[0].start);
                  }),
              0);
}
