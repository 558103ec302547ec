// Comparisons through the controller's pool: the provider task's bound on runnables in
// flight and its order (preparations first, then comparisons in launch order), and whole
// comparisons of byte texts on the pool against the single-threaded runs of the same
// matchers, GNU cmp -l and GNU diff. Also run under ThreadSanitizer and helgrind.
#include "tests/support/DiffHunks.h"
#include "tests/support/PoolComparison.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

namespace seq = Zub::Differentiation::Seq;
using vindle_test::PoolController;
using Range = PoolController::Range;
using Task = PoolController::SComparisonTask;
using Preparation = PoolController::SPreparationTask;
using vindle_test::CountingHandler;
using ull = unsigned long long;

// Code 7: waits a little, then records one change; every other code as the pool's.
class SlowAlgorithms : public vindle_test::MatcherAlgorithms
{
public:
    // Stands in for a matcher whose run takes noticeable time, so that several tasks can be in
    // flight together and the limit is put to the test.
    class Slow final : public Zub::AlgorithmSpecificInfoRefCount<seq::DiffAlgorithm>
    {
    public:
        ZubError differentiate(seq::Input* const[2], const seq::SComparisonRange& range,
                               seq::IMatchSpace*, seq::IResultSpace* result, Zub::IProgressW*,
                               ZubRunnableBreaker*, ZubSmartPtr<SAddendum>*) override
        {
            // Without the pause a task could end before the next is handed out, and the limit
            // would hardly be reached.
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            // One item on each side at the start of the range: for a range starting at 0 on both
            // sides this is [0, 1) x [0, 1).
            const seq::SChange change(range.change.start[0], range.change.start[1],
                                      range.change.start[0] + 1, range.change.start[1] + 1);
            // The descriptor refers to the local `change`, which stays alive until add_changes has
            // returned.
            ZubConstIArrayDesc<seq::SChange> array(&change, 1);
            result->add_changes(range, array, nullptr, nullptr);
            return ZubError(0);
        }
    };

    ZubSmartPtr<seq::DiffAlgorithm>
    get_differentiation_algorithm(uint32_t code,
                                  ZubSmartPtr<seq::IndirectMatchSpace>& match_space) const override
    {
        if (code != 7)
            return MatcherAlgorithms::get_differentiation_algorithm(code, match_space);
        // A match space has to come with the algorithm even though Slow ignores it, since the
        // controller refuses an answer that lacks either one.
        match_space.set(new seq::IndirectMatchSpace());
        return ZubSmartPtr<seq::DiffAlgorithm>(new Slow());
    }
};

TEST(ComparisonPoolTest, InFlightStaysWithinTheLimitPreparationsFirst)
{
    // Limit 1 forces strictly one task after another; limit 3 lets tasks overlap.
    for (int limit : {1, 3})
    {
        SCOPED_TRACE(limit);
        // Declared outside the inner block, as are the algorithms: the controller is destroyed
        // first, and the handler's records are read after that.
        CountingHandler handler;
        SlowAlgorithms algorithms;
        {
            // Two more workers than the limit, so that the number of workers cannot be what keeps
            // the count down. The final false leaves the start of the provider task to the test,
            // which calls start() once everything is queued.
            PoolController controller(limit + 2, limit, &handler, false);
            handler.pool = controller.pool.pointer();
            controller.set_algorithms_controller(&algorithms);
            const std::string text(64, 'a');
            // A ready preparation and ten comparisons, all there before the task starts.
            ZubSmartPtr<Preparation> preparation(new Preparation(
                ZubSmartPtr<seq::TextSeqInput>(vindle_test::filtered_input(vindle_test::byte_text(text)).pointer()),
                Zub::SRange1<ull>(0, text.size())));
            // Queued on its own, tied to none of the comparisons, so its place in the order comes
            // from the provider task's preference and not from a dependency.
            controller.preparation_provider->add_task(preparation);
            for (int tag = 0; tag < 10; ++tag)
                controller.launch_texts(vindle_test::byte_text(text), text.size(),
                                        vindle_test::byte_text(text), text.size(), 7, tag);
            // Starting only now makes the order checkable: with the preparation and the ten
            // comparisons all waiting, the first choice is a real one.
            controller.start();
            std::vector<std::vector<Range>> changes;
            ASSERT_TRUE(controller.wait_all(changes));
            ASSERT_EQ(changes.size(), 10u);
        }
        // The handler's records are written under this mutex by other threads.
        std::lock_guard<std::mutex> guard(handler.mutex);
        EXPECT_LE(handler.most, limit);
        // Guards against a count that never moved, which would satisfy the upper bound trivially.
        EXPECT_GE(handler.most, 1);
        // The provider task itself is handed to the pool directly, not through the handler.
        ASSERT_EQ(handler.handed.size(), 11u);
        // One preparation and ten comparisons make eleven; the preparation must be at index 0.
        EXPECT_TRUE(dynamic_cast<Preparation*>(handler.handed[0].pointer()));
        for (int tag = 0; tag < 10; ++tag)
        {
            // Index 0 holds the preparation, so the comparison launched with tag 4 is expected at
            // index 5. The tag given to launch_texts is found again in the scope's status_index.
            const auto* task = dynamic_cast<Task*>(handler.handed[size_t(tag) + 1].pointer());
            ASSERT_TRUE(task);
            EXPECT_EQ(task->scope.status_index, tag);
        }
    }
}

// The finest changes of a single-threaded run of the matcher over the whole texts.
std::vector<Range> alone(const std::string& a, const std::string& b, uint32_t code)
{
    // Serves as the reference for the pool runs. A failing run is reported by the expectation, but
    // the function still returns whatever changes it has.
    std::vector<Range> changes;
    EXPECT_EQ(vindle_test::direct_changes(a, b, code, changes).code(), 0);
    return changes;
}

using vindle_test::rebuilt;

struct SPair
{
    std::string a, b;
};

std::vector<SPair> pairs()
{
    using namespace vindle_test;
    // Pairs of different shapes, from sparse edits to a change in every line, each joined from
    // lines into one text per side.
    std::vector<SPair> made;
    for (const SGeneratedPair& p : {edited_family(1, 4000, 0.01), every_line_changed(2, 1000),
                                    handful_family(4, 2000, 8, 200), same_length_family(3, 4000, 0.01)})
        made.push_back({joined(p.a), joined(p.b)});
    return made;
}

TEST(ComparisonPoolTest, ComparisonsOnThePoolEqualTheSingleThreadedRuns)
{
    const std::vector<SPair> texts = pairs();
    for (uint32_t code : {vindle_test::positional_code, vindle_test::rolling_hash_code})
    {
        // Computed once per code and compared with both pool runs, so the two pool sizes are also
        // held to the same result.
        std::vector<std::vector<Range>> expected;
        for (const SPair& p : texts)
            expected.push_back(alone(p.a, p.b, code));
        // The pool as the controller builds it, then one of processors + 1 workers; the
        // second time each side is prepared first by a preparation task.
        for (int threads : {2, ZubSystem::get_online_processor_count() + 1})
        {
            SCOPED_TRACE(std::to_string(code) + " on " + std::to_string(threads));
            PoolController controller(threads);
            // The pair's index is the launch tag, which lets got[i] be matched with expected[i] in
            // whatever order the comparisons end.
            for (size_t i = 0; i < texts.size(); ++i)
                controller.launch_texts(vindle_test::byte_text(texts[i].a), texts[i].a.size(),
                                        vindle_test::byte_text(texts[i].b), texts[i].b.size(), code,
                                        int32_t(i), threads != 2);
            std::vector<std::vector<Range>> got;
            ASSERT_TRUE(controller.wait_all(got));
            // Must hold before the loop indexes `got` by the positions of `texts`.
            ASSERT_EQ(got.size(), texts.size());
            for (size_t i = 0; i < texts.size(); ++i)
            {
                EXPECT_EQ(got[i], expected[i]) << "pair " << i;
                // Equality with the single-threaded run only shows that the two agree; rebuilding
                // b from a and the changes shows that no difference was missed.
                EXPECT_EQ(rebuilt(texts[i].a, texts[i].b, got[i]), texts[i].b) << "pair " << i;
            }
        }
    }
}

TEST(ComparisonPoolTest, PositionalChangesAreTheBytesCmpLists)
{
    const vindle_test::SGeneratedPair lines = vindle_test::same_length_family(7, 20000, 0.01);
    const std::string a = vindle_test::joined(lines.a), b = vindle_test::joined(lines.b);
    PoolController controller;
    controller.launch_texts(vindle_test::byte_text(a), a.size(), vindle_test::byte_text(b),
                            b.size(), vindle_test::positional_code);
    std::vector<std::vector<Range>> got;
    ASSERT_TRUE(controller.wait_all(got));
    ASSERT_EQ(got.size(), 1u);
    std::set<ull> changed;
    for (const Range& c : got[0])
    {
        // A positional matcher compares equal offsets, so both sides of a change must name the
        // same range.
        EXPECT_EQ(c.start[0], c.start[1]);
        EXPECT_EQ(c.end[0], c.end[1]);
        // Ranges are half-open: a change over [10, 13) adds the offsets 10, 11 and 12.
        for (ull p = c.start[0]; p < c.end[0]; ++p)
            changed.insert(p);
    }
    vindle_test::TempFile fa(a), fb(b);
    std::istringstream out(vindle_test::run_command("cmp -l " + fa.path + " " + fb.path));
    std::set<ull> listed;
    // `cmp -l` prints the byte's number counted from 1, then the two byte values in octal. The
    // number 12 becomes offset 11; x and y are read just to move on to the next line.
    for (ull offset = 0, x = 0, y = 0; out >> offset >> x >> y;)
        listed.insert(offset - 1);
    // Keeps the comparison of sets from passing on two nearly empty ones, for instance if the
    // command printed nothing.
    EXPECT_GT(listed.size(), 100u);
    EXPECT_EQ(changed, listed);
}

TEST(ComparisonPoolTest, RollingHashChangesMeetTheLinesDiffReports)
{
    const vindle_test::SGeneratedPair lines = vindle_test::edited_family(9, 20000, 0.01);
    const std::string a = vindle_test::joined(lines.a), b = vindle_test::joined(lines.b);
    PoolController controller(ZubSystem::get_online_processor_count() + 1);
    controller.launch_texts(vindle_test::byte_text(a), a.size(), vindle_test::byte_text(b),
                            b.size(), vindle_test::rolling_hash_code);
    std::vector<std::vector<Range>> got;
    ASSERT_TRUE(controller.wait_all(got));
    ASSERT_EQ(got.size(), 1u);
    // Byte offsets of the line starts on each side, needed to relate diff's line numbers to the
    // byte ranges of the changes.
    const std::vector<ull> starts[2] = {vindle_test::line_starts(a), vindle_test::line_starts(b)};
    vindle_test::TempFile fa(a), fb(b);
    const std::vector<Range> hunks =
        vindle_test::line_hunks(vindle_test::run_command("diff " + fa.path + " " + fb.path), false);
    // Ensures the loop below has enough to check. It goes one way only, from diff's lines to the
    // changes; extra changes would not fail it. A hunk with no lines on one side has nothing to
    // check there.
    ASSERT_GT(hunks.size(), 100u);
    // Every line diff reports overlaps a change on its side.
    for (const Range& h : hunks)
        for (int s = 0; s < 2; ++s)
            for (ull line = h.start[s]; line < h.end[s]; ++line)
                ASSERT_TRUE(vindle_test::line_meets_a_change(got[0], starts[s], s, line))
                    << "side " << s << " line " << line + 1;
}

} // namespace
