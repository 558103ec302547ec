// The controller's comparison tasks providers and their tasks driven by hand (set-up,
// queries, runs, outcomes), and the controller's collection, pruning and stopping.
#include "Zub/zublib/dynamic/DiffComparisonTasks.h"

#include "Zub/zublib/sequence/ShiftedCoordinateSpace.h"
#include "Zub/zublib/sequence/TChangeList.h"
#include "tests/Zub/zublib/core/ZubRunnableTestSupport.h"
#include "tests/Zub/zublib/dynamic/DiffControllerFixture.h"
#include "tests/support/PoolComparison.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace dynobj_test;
using vindle_test::RecordingSignaler;
using vindle_test::TestRunnable;
namespace seq = Zub::Differentiation::Seq;
using Provider = DiffController::ComparisonTasksProvider;
using Task = DiffController::SComparisonTask;
using Entry = DiffController::SPreparedTextEntry;
using Scope = DiffController::SComparisonScope;
using Range1 = Zub::SRange1<unsigned long long>;
using ull = unsigned long long;

// An input on an identity space that records its preparations and its lower input.
class FakeInput final : public Zub::AlgorithmSpecificInfoRefCount<seq::TextSeqInput>
{
public:
    ZubSmartPtr<ZubTextEnumerator> get_enumerator() override { return {}; }
    uint32_t get_item_size() override { return 1; }
    // A new space on each call: callers get equal mappings but not the same object.
    ZubSmartPtr<seq::ICoordinateSpace> get_coordinate_space() override
    {
        return ZubSmartPtr<seq::ICoordinateSpace>(new seq::ShiftedCoordinateSpace());
    }
    void set_source(const ZubSmartPtr<ZubTextEnumerator>&,
                    const ZubSmartPtr<seq::ICoordinateSpace>&) override
    {
    }
    // Kept so that a test can see which lower input a newly made input was given.
    void set_source_input(const ZubSmartPtr<seq::TextSeqInput>& lower) override { source = lower; }
    int get_kind() override { return 2; }
    // Each input made is also kept in `similar`, so the test can reach objects that the provider
    // creates inside a query.
    ZubSmartPtr<seq::TextSeqInput> create_similar() override
    {
        ZubSmartPtr<FakeInput> made(new FakeInput());
        similar.push_back(made);
        return ZubSmartPtr<seq::TextSeqInput>(made.pointer());
    }
    // Ignores the breaker: a cancelled preparation goes on until `hold` is cleared, then ends with
    // `fail` or success. The stopping test relies on this to tell a cancelled preparation from one
    // that has ended.
    ZubError prepare(const Range1& range, ZubRunnableBreaker*) override
    {
        // The range is recorded before `entered` is raised, so a thread that has seen the flag
        // knows the preparation is under way.
        prepared.push_back(range);
        entered = true;
        while (hold)
            std::this_thread::yield();
        // 0 means success; another value is returned as the error code with a fixed text that the
        // failure test looks for.
        if (fail)
            return ZubError(fail, "trying to reuse more from impoverished text than what was prepared");
        return ZubError(0);
    }

    ZubSmartPtr<seq::TextSeqInput> source;
    std::vector<ZubSmartPtr<FakeInput>> similar;
    std::vector<Range1> prepared;
    std::atomic<bool> entered{false};
    // Atomic because the test thread clears it while prepare spins on it in another thread.
    std::atomic<bool> hold{false};
    int fail = 0;
};

// An algorithm whose run is a callback (none: nothing found, outcome 0).
class ScriptedAlgorithm final : public Zub::AlgorithmSpecificInfoRefCount<seq::DiffAlgorithm>
{
public:
    using Script = std::function<ZubError(const seq::SComparisonRange& range, seq::IResultSpace*,
                                          Zub::IProgressW*, ZubRunnableBreaker*)>;

    ZubError differentiate(seq::Input* const[2], const seq::SComparisonRange& range,
                           seq::IMatchSpace* match, seq::IResultSpace* result,
                           Zub::IProgressW* progress, ZubRunnableBreaker* breaker,
                           ZubSmartPtr<SAddendum>*) override
    {
        ++runs;
        // Notes the code that the task's match space carries, so that a test can check it is the
        // code of the algorithm being run. `match` has to be non-null.
        diff_algo = match->get_changes_diff_algo();
        return script ? script(range, result, progress, breaker) : ZubError(0);
    }

    Script script;
    std::atomic<int> runs{0};
    // -1 until the first run, so a run is told apart from a code of 0.
    std::atomic<int32_t> diff_algo{-1};
};

// Codes 7 and 8 run `main` and `detail`; 8 wants inputs like `model`; 7 is detailed by 8
// when `with_detail` is set. Every other code is the positional matcher.
class ScriptedAlgorithms : public AlgorithmsController
{
public:
    void get_detailing_sub_algorithms(uint32_t code, CombStorageS<unsigned>& codes) const override
    {
        // The array is emptied first, so no codes from an earlier call remain.
        codes.remove(0, codes.nb_elem());
        if (code == 7 && with_detail)
            codes.push(8);
    }
    ZubSmartPtr<seq::DiffAlgorithm>
    get_differentiation_algorithm(uint32_t code,
                                  ZubSmartPtr<seq::IndirectMatchSpace>& match_space) const override
    {
        // Set for each code, since an answer without a match space is an error for the controller.
        match_space.set(new seq::IndirectMatchSpace());
        // The same object is handed out each time, so a script assigned after the controller has
        // cached code 7 still takes effect.
        if (code == 7)
            return ZubSmartPtr<seq::DiffAlgorithm>(main.pointer());
        if (code == 8)
            return ZubSmartPtr<seq::DiffAlgorithm>(detail.pointer());
        return ZubSmartPtr<seq::DiffAlgorithm>(new seq::PositionalMatchDiffAlgorithm());
    }
    ZubSmartPtr<seq::TextSeqInput> get_input_encapsulation(uint32_t code) const override
    {
        // An empty answer means no input of the code's own kind is wanted; with a model, the task
        // creates its inputs through create_similar.
        return code == 8 ? ZubSmartPtr<seq::TextSeqInput>(model.pointer())
                         : ZubSmartPtr<seq::TextSeqInput>();
    }

    ZubSmartPtr<ScriptedAlgorithm> main{new ScriptedAlgorithm()};
    ZubSmartPtr<ScriptedAlgorithm> detail{new ScriptedAlgorithm()};
    ZubSmartPtr<FakeInput> model{new FakeInput()};
    bool with_detail = false;
};

// Two pairs and associations 1 and 2 (TwoPairsController), the scripted algorithms.
class ComparingController : public TwoPairsController
{
public:
    using DiffController::collect_delay;
    using DiffController::collect_results;
    using DiffController::release_collected_providers;
    using DiffController::errors;
    using DiffController::launch_threshold;
    using DiffController::preparation_provider;
    using DiffController::prune_providers;
    using DiffController::set_algorithms_controller;
    using DiffController::stop_comparisons;

    // `algorithms` is a member and is therefore already constructed when this body passes its
    // address on.
    ComparingController() : TwoPairsController(2) { set_algorithms_controller(&algorithms); }

    // A side over [start, end) of `input` (its top and its impoverished input); no range
    // when start is above end.
    Entry side(const ZubSmartPtr<FakeInput>& input, ull start, ull end, uint32_t code = 7)
    {
        // `start` above `end` leaves both range pointers as a new Entry has them, which is how the
        // tests describe a side without a range.
        Entry entry;
        if (start <= end)
        {
            // The entry keeps pointers to these coordinates. `coordinates` is a deque because
            // emplace_back leaves existing elements where they are; in a vector, growth would
            // invalidate the pointers of earlier sides.
            coordinates.emplace_back(SCoord(nullptr, 0, start));
            entry.range_start = &coordinates.back();
            coordinates.emplace_back(SCoord(nullptr, 0, end));
            entry.range_end = &coordinates.back();
        }
        entry.encapsulation_code = code;
        entry.filtered_input = ZubSmartPtr<seq::TextSeqInput>(input.pointer());
        // All sides share one lower input, which makes it easy to check what a newly made input
        // was placed over.
        entry.impoverished_input = ZubSmartPtr<seq::TextSeqInput>(lower.pointer());
        return entry;
    }
    Scope must_compare(ull association_id = 1, uint32_t pair = 0)
    {
        Scope scope;
        scope.association = association[association_id];
        scope.pair = pair;
        // With this bit the provider seeds a single change over its whole range; without it the
        // scope's change indices select existing changes.
        scope.status_flags = Status::must_compare_bit;
        return scope;
    }
    // A provider over [0, length) of two fresh inputs, listed (its scope busy) when `list`.
    ZubSmartPtr<Provider> provider(const Scope& scope, ull length = 10, bool list = true,
                                   const ZubSmartPtr<ZubTaskListEndSignaler>& preparations = {},
                                   Entry* side0 = nullptr)
    {
        ZubSmartPtr<Provider> p(new Provider());
        // `side0` is moved from, so the caller must not use the entry afterwards. Without it a
        // fresh input over [0, length) is used, as on side 1.
        Entry first = side0 ? std::move(*side0) : side(ZubSmartPtr<FakeInput>(new FakeInput()), 0, length);
        // The end signaler is held weakly; the controller's `ended` member keeps it alive.
        p->set_up(this, scope, std::move(first), side(ZubSmartPtr<FakeInput>(new FakeInput()), 0, length),
                  preparations, ZubRunnable::WeakSignaler(ended.pointer()));
        if (list)
        {
            // Busy is set together with the listing, because collection and pruning clear it again
            // when they let a provider go; the tests check that the counts return to 0.
            set_busy(scope, true);
            comparison_providers.AddTail(p);
        }
        return p;
    }

    std::vector<std::pair<int, std::string>> error_list()
    {
        // Copied into plain pairs, in list order, so that whole lists can be compared.
        std::vector<std::pair<int, std::string>> out;
        for (auto it = errors.Begin(); it != errors.End(); ++it)
            out.emplace_back(it->code, utf8(it->description));
        return out;
    }

    ScriptedAlgorithms algorithms;
    ZubSmartPtr<FakeInput> lower{new FakeInput()};
    ZubSmartPtr<RecordingSignaler> ended{new RecordingSignaler()};
    std::deque<SegmentedCoord> coordinates;
};

struct NoTask final : seq::ResultSpace::DetailingTask
{
    uint64_t get_progression_as_source_text() const override { return 0; }
};

// Every change the space hands out, in order (each recorded as running).
std::vector<seq::SChange> drain(seq::ResultSpace& space)
{
    // The requests are not ended here, so the space may go on referring to the task that took
    // them; being static, the task outlives each space.
    static NoTask task;
    std::vector<seq::SChange> out;
    seq::SComparisonRange request;
    int32_t code = 0;
    // Each request is recorded as running, which is why the loop moves on to the next change and
    // ends once none is pending.
    while (space.next_detailing_request(request, code, &task))
    {
        // Built with no flags and then given the code handed out, so the result shows the request
        // and not the flags of the stored change.
        seq::SChange c(request.change, 0);
        c.set_diff_algo(unsigned(code));
        out.push_back(c);
    }
    return out;
}

// Queries the provider and runs the task handed out on this thread.
ZubSmartPtr<Task> take_task(Provider& provider, const ZubSmartPtr<RecordingSignaler>& wake = {})
{
    // Returns an empty pointer when the provider hands nothing out, or when the runnable is not a
    // comparison task. A test that needs to see a wake-up passes its own signaler.
    ZubSmartPtr<ZubRunnable> runnable;
    bool exhausted = false;
    ZubSmartPtr<RecordingSignaler> signaler = wake ? wake : ZubSmartPtr<RecordingSignaler>(new RecordingSignaler());
    if (!provider.query_runnable(runnable, exhausted,
                                 ZubSmartPtr<ZubRunnableProvider::Signaler>(signaler.pointer())))
        return {};
    return ZubSmartPtr<Task>(dynamic_cast<Task*>(runnable.pointer()));
}

void run(Task& task)
{
    // Starts as true so that the expectation proves the task cleared it: a comparison task runs
    // once and does not ask to be run again.
    bool again = true;
    task.run(true, again, nullptr);
    EXPECT_FALSE(again);
}

// An algorithm script that records one closed change over [1, 2) on both sides.
ZubError one_change(const seq::SComparisonRange& range, seq::IResultSpace* result)
{
    // [1, 2) lies within the ranges of at least 10 items that the tests using it compare. The
    // descriptor points at this local, which lasts through add_changes.
    const seq::SChange change(1, 1, 2, 2);
    ZubConstIArrayDesc<seq::SChange> array(&change, 1);
    result->add_changes(range, array, nullptr, nullptr);
    return ZubError(0);
}

int error_code_of(const std::function<void()>& f, std::string* description = nullptr)
{
    try
    {
        f();
    }
    catch (const ZubError& error)
    {
        // The text is the thread's current error description and must be read before another error
        // on this thread replaces it.
        if (description)
            *description = utf8(ZubError::get_thread_description().message);
        return error.code();
    }
    return 0;
}

TEST(ComparisonTasksProviderTest, SetUpSeedsOneChangeOrTakesTheScopesChanges)
{
    ComparingController controller;
    // Must compare, no range on side 1: one change over [5, 40) x [0, 0), side 0's code in
    // 16 bits, detail level 1 for a one-entry table.
    {
        // Side 1 is given start 1 and end 0, hence no range, and contributes the empty [0, 0). The
        // comparison still goes ahead, with 35 items against none.
        ZubSmartPtr<Provider> p(new Provider());
        p->set_up(&controller, controller.must_compare(),
                  controller.side(ZubSmartPtr<FakeInput>(new FakeInput()), 5, 40, 0x10007),
                  controller.side(ZubSmartPtr<FakeInput>(new FakeInput()), 1, 0, 0x10007), {},
                  ZubRunnable::WeakSignaler(controller.ended.pointer()));
        EXPECT_EQ(p->algorithms.nb_elem(), 1u);
        // The table is keyed by the full 32-bit code, whereas a change stores 16 bits: 0x10007 &
        // 0xffff = 7, the code the request below returns.
        EXPECT_EQ(p->algorithms[0].code, 0x10007u);
        EXPECT_EQ(p->get_range(), Range2(5, 0, 40, 0));
        NoTask task;
        seq::SComparisonRange request;
        int32_t code = 0;
        ASSERT_TRUE(p->result_space->next_detailing_request(request, code, &task));
        EXPECT_EQ(request.change, Range2(5, 0, 40, 0));
        EXPECT_EQ(code, 7);
        // Ends the request taken by hand, so that the space is not left with a running task that
        // is about to be destroyed.
        p->result_space->detailing_task_done(&task, false);
        // The seed is checked by itself as well, because the request does not show its flags:
        // needs details, code 7, level 1 and no other bit.
        const seq::SChange seed = Provider::seed_change(Range2(5, 0, 40, 0), 0x10007, 1);
        EXPECT_TRUE(seed.needs_details());
        EXPECT_EQ(seed.diff_algo(), 7u);
        EXPECT_EQ(seed.detail_level(), 1u);
        EXPECT_EQ(seed.flags & ~(seq::SChange::needs_details_bit | seq::SChange::diff_algo_mask |
                                 seq::SChange::detail_level_mask),
                  0u);
    }
    // The table's code is the 32-bit one: the change's 16-bit code is not in it. The task
    // handed out for it ends with that error without running (the pool's provider task, which
    // asked for it, goes on).
    {
        ZubSmartPtr<Provider> wide(new Provider());
        wide->set_up(&controller, controller.must_compare(),
                     controller.side(ZubSmartPtr<FakeInput>(new FakeInput()), 0, 4, 0x10007),
                     controller.side(ZubSmartPtr<FakeInput>(new FakeInput()), 0, 4, 0x10007), {},
                     ZubRunnable::WeakSignaler(controller.ended.pointer()));
        ZubSmartPtr<Task> task;
        // Wrapped to show that the lookup failure is not thrown out of the query; it travels in
        // the task and comes out as its completion state when it is run.
        EXPECT_EQ(error_code_of([&] { task = take_task(*wide); }), 0);
        ASSERT_TRUE(task);
        run(*task);
        EXPECT_EQ(task->get_completion_state().code(), 1003);
        // The error must also reach the result space, which would otherwise look like a comparison
        // that found nothing.
        EXPECT_TRUE(wide->result_space->has_failed());
        ASSERT_FALSE(controller.error_list().empty());
        EXPECT_EQ(controller.error_list().back(),
                  (std::pair<int, std::string>(1003, "using un-cached algorithms code 7")));
    }

    // Without bit 3: the pair's excerpt changes [first, end), or the dependent excerpt's.
    Association& a = *controller.association[1];
    a.built_in_excerpts[0]->changes = new seq::TChangeList();
    seq::TChangeList& built_in = *a.built_in_excerpts[0]->changes;
    // Three changes of 2 items against 3: [10, 12) x [10, 13), then the same from 20 and from 30.
    // Each is open and names code 7, so each can be handed out.
    for (ull start : {10, 20, 30})
    {
        seq::SChange c(start, start, start + 2, start + 3);
        c.set_needs_details(true);
        c.set_diff_algo(7);
        built_in.append(c);
    }
    auto& dependent = *a.dependent_excerpts[0];
    dependent.changes = new seq::TChangeList();
    // Placed at 50, away from the built-in changes, so the range alone tells which list a provider
    // read.
    seq::SChange imposed(50, 50, 60, 61);
    imposed.set_needs_details(true);
    imposed.set_diff_algo(7);
    dependent.changes->append(imposed);

    Scope scope;
    scope.association = &a;
    scope.pair = 0;
    // Half-open indices: 1 to 3 takes the changes at 20 and 30 and leaves out the one at 10. No
    // status flag is set, so no seed is made.
    scope.first_change = 1;
    scope.end_change = 3;
    std::vector<seq::SChange> got = drain(*controller.provider(scope, 10, false)->result_space);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(Range2(got[0]), Range2(20, 20, 22, 23));
    EXPECT_EQ(Range2(got[1]), Range2(30, 30, 32, 33));

    // The dependent bit switches the source: index 0 now means the imposed change at 50 and not
    // the built-in one at 10.
    scope.pair = 1 | Scope::dependent_bit;
    scope.first_change = 0;
    scope.end_change = 1;
    got = drain(*controller.provider(scope, 10, false)->result_space);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(Range2(got[0]), Range2(50, 50, 60, 61));

    // A change an edit merged names no algorithm (code 0): the scope's own details it, over
    // the prepared inputs.
    seq::SChange merged(40, 40, 44, 45);
    merged.set_needs_details(true);
    built_in.append(merged);
    scope.pair = 0;
    scope.first_change = 3;
    scope.end_change = 4;
    ZubSmartPtr<Task> task = take_task(*controller.provider(scope, 50, false));
    ASSERT_TRUE(task);
    EXPECT_EQ(task->algorithm.pointer(), controller.algorithms.main.pointer());
    // The algorithm is that of the scope's own code, so the sides' ready inputs fit and nothing
    // has to be prepared again.
    EXPECT_FALSE(task->prepare_needed[0] || task->prepare_needed[1]);
    run(*task);
    EXPECT_EQ(task->get_completion_state().code(), 0);
}

TEST(ComparisonTasksProviderTest, QueriesWaitForPreparationsAndReportTheEndOnce)
{
    ComparingController controller;
    ZubSmartPtr<ZubTaskListEndSignaler> preparations(new ZubTaskListEndSignaler());
    ZubSmartPtr<ZubRunnable> preparation(new TestRunnable());
    preparations->add_task(preparation, true);
    // Not listed, since this test drives the provider directly and collection plays no part.
    ZubSmartPtr<Provider> p = controller.provider(controller.must_compare(), 10, false, preparations);
    ZubSmartPtr<RecordingSignaler> wake(new RecordingSignaler());
    const ZubSmartPtr<ZubRunnableProvider::Signaler> signaler(wake.pointer());

    ZubSmartPtr<ZubRunnable> runnable;
    // Set to the opposite of what is expected, so the check shows that the query writes the value
    // itself.
    bool exhausted = true;
    // A preparation is still pending, so there is nothing to hand out yet; that is not the end,
    // and the signaler is kept for later.
    EXPECT_FALSE(p->query_runnable(runnable, exhausted, signaler));
    EXPECT_FALSE(exhausted);
    EXPECT_EQ(wake->count(), 0u);
    // The last preparation's end wakes the kept query; the next query hands a task out.
    preparation->set_task_finished();
    EXPECT_EQ(wake->count(), 1u);
    ZubSmartPtr<Task> task = take_task(*p, wake);
    ASSERT_TRUE(task);
    EXPECT_TRUE(task->is_threadable());
    EXPECT_EQ(task->range.change, Range2(0, 0, 10, 10));

    // Everything handed out, the task running: nothing, not exhausted.
    exhausted = true;
    // The running task may still leave details to be handed out, so the provider must not call
    // itself exhausted before it has ended.
    EXPECT_FALSE(p->query_runnable(runnable, exhausted, signaler));
    EXPECT_FALSE(exhausted);
    run(*task);
    EXPECT_EQ(task->get_completion_state().code(), 0);
    EXPECT_GE(wake->count(), 2u); // the space's completion woke the query
    // Asked repeatedly because the end must be reported by the first exhausted answer alone; the
    // count of 1 below would otherwise be 3.
    for (int i = 0; i < 3; ++i)
    {
        exhausted = false;
        EXPECT_FALSE(p->query_runnable(runnable, exhausted, signaler));
        EXPECT_TRUE(exhausted);
    }
    EXPECT_EQ(controller.ended->count(), 1u);
    EXPECT_TRUE(p->has_reported_finished());

    // Stopped before anything was handed out: exhausted at once, the end reported once.
    ZubSmartPtr<RecordingSignaler> ended(new RecordingSignaler());
    ZubSmartPtr<Provider> stopped(new Provider());
    stopped->set_up(&controller, controller.must_compare(),
                    controller.side(ZubSmartPtr<FakeInput>(new FakeInput()), 0, 4),
                    controller.side(ZubSmartPtr<FakeInput>(new FakeInput()), 0, 4), {},
                    ZubRunnable::WeakSignaler(ended.pointer()));
    // Stopped with its seed change still pending: the space must count as complete although nobody
    // ran it, or whoever waits for the end would wait forever.
    stopped->stop();
    for (int i = 0; i < 3; ++i)
    {
        exhausted = false;
        EXPECT_FALSE(stopped->query_runnable(runnable, exhausted, signaler));
        EXPECT_TRUE(exhausted);
    }
    EXPECT_EQ(ended->count(), 1u);
    EXPECT_TRUE(stopped->result_space->is_complete());
    EXPECT_FALSE(stopped->result_space->will_result_be_used());
}

TEST(ComparisonTasksProviderTest, TasksUseThePreparedInputsOrMakeTheirOwnOverTheChange)
{
    ComparingController controller;
    // Has to be set before set_up, which fills the provider's table with code 7 and its detailing
    // code 8.
    controller.algorithms.with_detail = true;
    // Each side 2^32 + 2 items: s = 2^33 + 4, a progress shift of 2.
    const ull length = (1ull << 32) + 2;
    ZubSmartPtr<FakeInput> top0(new FakeInput()), top1(new FakeInput());
    ZubSmartPtr<Provider> p(new Provider());
    p->set_up(&controller, controller.must_compare(), controller.side(top0, 0, length),
              controller.side(top1, 0, length), {},
              ZubRunnable::WeakSignaler(controller.ended.pointer()));
    ASSERT_EQ(p->algorithms.nb_elem(), 2u);
    EXPECT_EQ(p->algorithms[1].code, 8u);

    ZubSmartPtr<Task> task = take_task(*p);
    ASSERT_TRUE(task);
    // Code 7 is the code the sides were made for, so the task takes their inputs as they are,
    // without copying or preparing.
    EXPECT_EQ(task->inputs[0].pointer(), static_cast<seq::TextSeqInput*>(top0.pointer()));
    EXPECT_EQ(task->inputs[1].pointer(), static_cast<seq::TextSeqInput*>(top1.pointer()));
    EXPECT_FALSE(task->prepare_needed[0]);
    EXPECT_FALSE(task->prepare_needed[1]);
    EXPECT_EQ(task->get_progression_as_source_text(), 0u);
    uint64_t before = 99, value = 0, converted = 0;
    Range2 stretch;
    // Captures by reference, `task` included; this works because the script runs on this thread,
    // inside run(*task) below.
    controller.algorithms.main->script = [&](const seq::SComparisonRange& range,
                                             seq::IResultSpace* result, Zub::IProgressW* progress,
                                             ZubRunnableBreaker*)
    {
        stretch = range.stretch;
        before = task->get_progression_as_source_text();
        // With a shift of 2 the low two bits are lost: 1001 >> 2 = 250 and 250 << 2 = 1000, the
        // value read back on the next lines.
        progress->set_value(1001);
        value = task->progress.get_value();
        converted = task->get_progression_as_source_text();
        // One detail left for code 8.
        seq::SChange detail(3, 4, 9, 12);
        detail.set_needs_details(true);
        detail.set_diff_algo(8);
        ZubConstIArrayDesc<seq::SChange> array(&detail, 1);
        result->add_changes(range, array, nullptr, nullptr);
        return ZubError(0);
    };
    run(*task);
    EXPECT_EQ(stretch, Range2(0, 0, length, length));
    // Until the algorithm reports something the progress is 0, even though the run has begun.
    EXPECT_EQ(before, 0u);
    EXPECT_EQ(task->progress.get_shift(), 2u);
    EXPECT_EQ(value, 1000u);
    EXPECT_EQ(converted, 1000u);
    // The task's own match space names its code for what it leaves pending.
    EXPECT_EQ(controller.algorithms.main->diff_algo.load(), 7);
    // The provider's ready input was used directly; a preparation here would repeat work already
    // done.
    EXPECT_TRUE(top0->prepared.empty());

    // Another code: each side a new input like the model's, over the impoverished input,
    // prepared over the change first.
    ZubSmartPtr<Task> detail = take_task(*p);
    // The detail recorded by the first run is available to the next query of the same provider.
    ASSERT_TRUE(detail);
    EXPECT_TRUE(detail->prepare_needed[0]);
    EXPECT_TRUE(detail->prepare_needed[1]);
    // One input per side, made when the task is handed out, while their preparation waits for the
    // run.
    ASSERT_EQ(controller.algorithms.model->similar.size(), 2u);
    for (int side = 0; side < 2; ++side)
    {
        FakeInput& made = *controller.algorithms.model->similar[size_t(side)];
        EXPECT_EQ(detail->inputs[side].pointer(), static_cast<seq::TextSeqInput*>(&made));
        // The new inputs are placed over the impoverished input and not over the top input that
        // code 7 used.
        EXPECT_EQ(made.source.pointer(), static_cast<seq::TextSeqInput*>(controller.lower.pointer()));
    }
    run(*detail);
    EXPECT_EQ(controller.algorithms.detail->runs.load(), 1);
    EXPECT_EQ(controller.algorithms.detail->diff_algo.load(), 8);
    const auto& made = controller.algorithms.model->similar;
    // Just the detail's own range is prepared on each side, [3, 9) and [4, 12), and not the 2^32 +
    // 2 items of the whole text.
    EXPECT_EQ(made[0]->prepared, (std::vector<Range1>{Range1(3, 9)}));
    EXPECT_EQ(made[1]->prepared, (std::vector<Range1>{Range1(4, 12)}));
    // Both requests have ended and the second left nothing pending, so the space closes.
    EXPECT_TRUE(p->result_space->is_complete());
    EXPECT_TRUE(controller.error_list().empty());
}

TEST(ComparisonTasksProviderTest, FailuresAreListedAndTheirProvidersDroppedWithoutChanges)
{
    ComparingController controller;
    controller.algorithms.main->script = [](const seq::SComparisonRange& range,
                                            seq::IResultSpace* result, Zub::IProgressW*,
                                            ZubRunnableBreaker*)
    {
        // A change is recorded before the failure, so the checks below show that a failed
        // provider's changes are dropped even when there are some.
        one_change(range, result);
        return ZubError(1003, "scripted failure");
    };
    ZubSmartPtr<Provider> failing = controller.provider(controller.must_compare());
    run(*take_task(*failing));
    EXPECT_TRUE(failing->result_space->has_failed());
    using Errors = std::vector<std::pair<int, std::string>>;
    EXPECT_EQ(controller.error_list(), (Errors{{1003, "scripted failure"}}));
    CZUBList<DiffController::SCollectedResult> results;
    // False means no results were gathered, yet the call has an effect: the failed provider leaves
    // the list and its scope is no longer busy.
    EXPECT_FALSE(controller.collect_results(results));
    EXPECT_TRUE(controller.comparison_providers.is_empty());
    EXPECT_EQ(controller.files[0].busy_comparisons, 0);
    EXPECT_EQ(controller.association[1]->built_in_excerpts[0]->statuses[0].flags & Status::busy_bit,
              0u);

    // Stopped: nothing listed.
    controller.algorithms.main->script = [](const seq::SComparisonRange&, seq::IResultSpace*,
                                            Zub::IProgressW*, ZubRunnableBreaker*)
    { return ZubError(1004); };
    // Not listed, so the later collections do not meet this provider.
    ZubSmartPtr<Provider> stopped = controller.provider(controller.must_compare(), 10, false);
    ZubSmartPtr<Task> task = take_task(*stopped);
    run(*task);
    // 1004 is the outcome of a stopped run: the task keeps it as its state, but the error list
    // stays at the one entry from before.
    EXPECT_EQ(task->get_completion_state().code(), 1004);
    EXPECT_EQ(controller.error_list().size(), 1u);

    // A side whose preparation failed: the algorithm does not run, the failure is listed.
    ZubSmartPtr<FakeInput> broken(new FakeInput());
    broken->fail = 1003;
    Entry side0 = controller.side(broken, 0, 10);
    // The same task object is known to the entry, which lets the comparison see its outcome, and
    // to the end signaler, which holds the comparison back until it has ended.
    side0.preparation_task = new DiffController::SPreparationTask(
        ZubSmartPtr<seq::TextSeqInput>(broken.pointer()), Range1(0, 10));
    ZubSmartPtr<ZubTaskListEndSignaler> preparations(new ZubTaskListEndSignaler());
    preparations->add_task(ZubSmartPtr<ZubRunnable>(side0.preparation_task.pointer()), false);
    bool again = false;
    // Run by hand before the provider exists, so the preparation has already ended, with an error,
    // when the first query comes.
    side0.preparation_task->run(true, again, nullptr);
    // Remembered so that the check below can show the algorithm was not entered again.
    const int runs = controller.algorithms.main->runs;
    ZubSmartPtr<Provider> unprepared =
        controller.provider(controller.must_compare(), 10, true, preparations, &side0);
    // A failed preparation still counts as ended, so the task is handed out; the failure shows
    // when it is run.
    task = take_task(*unprepared);
    ASSERT_TRUE(task);
    run(*task);
    EXPECT_EQ(controller.algorithms.main->runs.load(), runs);
    EXPECT_EQ(task->get_completion_state().code(), 1003);
    EXPECT_TRUE(unprepared->result_space->has_failed());
    ASSERT_EQ(controller.error_list().size(), 2u);
    EXPECT_EQ(controller.error_list()[1],
              (std::pair<int, std::string>(
                  1003, "trying to reuse more from impoverished text than what was prepared")));
    // Again nothing to gather, and the provider is removed from the list.
    EXPECT_FALSE(controller.collect_results(results));
    EXPECT_TRUE(controller.comparison_providers.is_empty());

    // A task handed out but dropped unrun ends its request as failed.
    ZubSmartPtr<Provider> dropped = controller.provider(controller.must_compare(), 10, false);
    // The returned pointer is dropped at the end of this statement, which destroys the task before
    // it has run. Its request must end all the same, or the space would wait for it for good.
    take_task(*dropped);
    EXPECT_TRUE(dropped->result_space->is_complete());
    EXPECT_TRUE(dropped->result_space->has_failed());
}

TEST(ComparisonTasksProviderTest, CollectionTakesFinishedProvidersOfOneAssociationAndPair)
{
    ComparingController controller;
    controller.algorithms.main->script = [](const seq::SComparisonRange& range,
                                            seq::IResultSpace* result, Zub::IProgressW*,
                                            ZubRunnableBreaker*)
    { return one_change(range, result); };
    // Finished: p1 (association 1), p2 (association 2), p3 (association 1); p4 (association
    // 1) has its task running.
    ZubSmartPtr<Provider> p[4];
    const ull owner[4] = {1, 2, 1, 1};
    // Lengths of 10, 11, 12 and 13 give each provider a distinct range end, by which the collected
    // results are recognised.
    for (int i = 0; i < 4; ++i)
        p[i] = controller.provider(controller.must_compare(owner[i]), 10 + i);
    for (int i = 0; i < 3; ++i)
        run(*take_task(*p[i]));
    // Taken but not run until later, which keeps p[3] unfinished; holding the task also prevents
    // its request from ending as failed.
    ZubSmartPtr<Task> running = take_task(*p[3]);
    ASSERT_TRUE(running);

    CZUBList<DiffController::SCollectedResult> results;
    auto ranges = [&]
    {
        // Lists the providers by their range end on side 0 and checks on the way that each result
        // carries the one scripted change.
        std::vector<ull> ends;
        for (auto it = results.Begin(); it != results.End(); ++it)
        {
            EXPECT_EQ(it->changes.changes.nb_elem(), 1u);
            ends.push_back(it->changes.range.end[0]);
        }
        return ends;
    };
    ASSERT_TRUE(controller.collect_results(results));
    // The first finished provider settles association and pair, here association 1; p[2] with end
    // 12 joins it. p[1], finished too, belongs to association 2 and waits for another pass.
    EXPECT_EQ(ranges(), (std::vector<ull>{10, 12}));
    EXPECT_EQ(results.Begin()->scope.association, controller.association[1]);
    // Left are p[1], of association 2, and p[3], still running.
    EXPECT_EQ(controller.comparison_providers.Count(), 2);
    // Taken out of the list, the finished providers stay busy until their results are
    // applied, so that the edits recorded meanwhile are there to check them against.
    EXPECT_EQ(controller.files[0].busy_comparisons, 4);
    controller.release_collected_providers();
    // The two taken providers are released, while the two still listed keep the file busy.
    EXPECT_EQ(controller.files[0].busy_comparisons, 2);
    ASSERT_TRUE(controller.collect_results(results));
    EXPECT_EQ(ranges(), (std::vector<ull>{11}));
    // Only the unfinished provider is left, so there is nothing to take and it stays listed.
    EXPECT_FALSE(controller.collect_results(results));
    EXPECT_EQ(controller.comparison_providers.Count(), 1);

    // Not finished: collected only once its deadline passed, and kept.
    controller.collect_delay = 5;
    // Read before the wait, to show that the late pass visits the provider and moves its time
    // forward.
    const uint64_t last = p[3]->last_collect;
    // Longer than the delay set above, so the provider's deadline has passed by the next
    // collection.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(controller.collect_results(results));
    EXPECT_GT(p[3]->last_collect, last);
    EXPECT_EQ(controller.comparison_providers.Count(), 1);
    run(*running);
    ASSERT_TRUE(controller.collect_results(results));
    // Once its task has ended, p[3] is taken like the others, with end 13.
    EXPECT_EQ(ranges(), (std::vector<ull>{13}));
    EXPECT_TRUE(controller.comparison_providers.is_empty());
    // The next pass releases what the last one took.
    EXPECT_FALSE(controller.collect_results(results));
    for (int f = 0; f < 2; ++f)
        EXPECT_EQ(controller.files[uint32_t(f)].busy_comparisons, 0);
}

TEST(ComparisonTasksProviderTest, PruningDropsProvidersOnlyTheListHolds)
{
    ComparingController controller;
    controller.launch_threshold = 7;
    // The local pointer is a second owner besides the list, which is what keeps this provider
    // through the first pruning.
    ZubSmartPtr<Provider> held = controller.provider(controller.must_compare());
    // The returned pointer is discarded, leaving the list as the sole owner; that makes the
    // provider removable.
    controller.provider(controller.must_compare(2));
    controller.prune_providers();
    ASSERT_EQ(controller.comparison_providers.Count(), 1);
    EXPECT_EQ(controller.comparison_providers.Begin()->pointer(), held.pointer());
    // The threshold is untouched while a provider remains and is reset to -1000 only when pruning
    // empties the list.
    EXPECT_EQ(controller.launch_threshold, 7);
    // Gives up the second reference, so the next pruning may drop this provider as well.
    held.empty();
    controller.prune_providers();
    EXPECT_TRUE(controller.comparison_providers.is_empty());
    EXPECT_EQ(controller.launch_threshold, -1000);
    EXPECT_EQ(controller.files[0].busy_comparisons, 0);
}

TEST(ComparisonTasksProviderTest, StoppingWaitsForRunningTasksAndPreparations)
{
    {
        // With no comparisons and no preparations both calls must return at once; a wait for an
        // end that nobody signals would hang here.
        ComparingController idle;
        idle.stop_comparisons(-1);
        idle.stop_comparisons(0);
    }
    ComparingController controller;
    std::atomic<bool> entered{false}, left{false};
    controller.algorithms.main->script = [&](const seq::SComparisonRange&, seq::IResultSpace*,
                                             Zub::IProgressW*, ZubRunnableBreaker* breaker)
    {
        entered = true;
        // Keeps the task running until the stop reaches it: the loop ends when the breaker says
        // not to go on.
        while (breaker->vrb_yield())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // A gap between noticing the stop and leaving. If stop_comparisons returned without
        // waiting for the task, `left` would most likely still be false at the check below.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        left = true;
        return ZubError(1004);
    };
    ZubSmartPtr<Provider> p = controller.provider(controller.must_compare());
    ZubSmartPtr<Task> task = take_task(*p);
    std::thread worker([&] { run(*task); });
    // The stop must come while the algorithm is running; earlier it would test a provider whose
    // task had not begun.
    while (!entered)
        std::this_thread::yield();
    controller.stop_comparisons(1);
    // Checked before the join, as the join itself would wait for the task and hide a stop that
    // returned too early.
    EXPECT_TRUE(left);
    worker.join();
    // A run ended by a stop is not reported as an error.
    EXPECT_TRUE(controller.error_list().empty());
    EXPECT_TRUE(p->is_stopped());

    // A running preparation of file 0 is cancelled but not stopped; the stop waits for it.
    ZubSmartPtr<FakeInput> slow(new FakeInput());
    // Raised before the thread starts, so that the preparation is sure to be held.
    slow->hold = true;
    // Entered straight into file 0's entries, where the stop looks for preparations to cancel and
    // wait for.
    Entry* entry = &controller.preparation_provider->files[0].entries.NewEmptyTail()->value;
    entry->preparation_task = new DiffController::SPreparationTask(
        ZubSmartPtr<seq::TextSeqInput>(slow.pointer()), Range1(0, 50));
    // A reference of the test's own, so the task can be examined after the stop whatever happens
    // to the entry.
    ZubSmartPtr<DiffController::SPreparationTask> preparation = entry->preparation_task;
    std::thread preparing([&] {
        bool again = false;
        preparation->run(true, again, nullptr);
    });
    while (!slow->entered)
        std::this_thread::yield();
    std::atomic<bool> stopped{false};
    // Run on its own thread because the call is expected to block; this thread then looks at the
    // state while it waits.
    std::thread stopping([&] {
        controller.stop_comparisons(0);
        stopped = true;
    });
    // Gives the stopping thread time to cancel the preparation and begin its wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The two checks belong together: the breaker has been told to stop, yet the stop has not
    // returned because the preparation has not ended.
    EXPECT_FALSE(stopped);
    EXPECT_FALSE(preparation->breaker.get_go_on());
    // Lets the preparation end, which in turn lets the stop return; joining `stopping` before this
    // would never finish.
    slow->hold = false;
    stopping.join();
    preparing.join();
    EXPECT_TRUE(stopped);
    // The input ignores the breaker and returns 0, so the cancelled preparation still ends as a
    // success.
    EXPECT_EQ(preparation->get_completion_state().code(), 0);
}

// Checks from another thread, while a signal is delivered, that neither the provider's lock
// nor its result space's lock is held by the signalling thread.
class LockProbe final : public ZubRunnable::Signaler
{
public:
    // Keeps a plain pointer: the provider must outlive the probe's threads, so join() has to be
    // called before it goes.
    explicit LockProbe(Provider* provider) : m_provider(provider) {}
    void signal(ZubRunnable*) override
    {
        // Shared and captured by value, because the probe thread may finish after this call has
        // given up waiting and returned.
        auto done = std::make_shared<std::atomic<bool>>(false);
        Provider* provider = m_provider;
        std::thread probe([provider, done] {
            // These two calls take the provider's lock and the space's lock in turn. If the
            // signalling thread held either, the probe thread would stay blocked and `done` would
            // not be set in time.
            provider->cancel_query_runnable(nullptr);
            provider->result_space->is_complete();
            *done = true;
        });
        // The wait is bounded because a held lock is freed only after this function returns;
        // waiting without limit would turn a failure into a deadlock.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!*done && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        if (!*done)
            ++blocked;
        ++signals;
        // Taken only now, after the wait, and just for the list of threads, as signals may come
        // from several threads.
        std::lock_guard<std::mutex> guard(m_mutex);
        m_threads.push_back(std::move(probe));
    }
    // Must run before the probe is destroyed: destroying a std::thread that is still joinable ends
    // the program.
    void join()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        for (auto& t : m_threads)
            t.join();
        m_threads.clear();
    }

    std::atomic<int> signals{0};
    std::atomic<int> blocked{0};

private:
    Provider* m_provider;
    std::mutex m_mutex;
    std::vector<std::thread> m_threads;
};

TEST(ComparisonTasksProviderTest, NoSignalGoesOutUnderTheProvidersOrTheSpacesLock)
{
    ComparingController controller;
    ZubSmartPtr<ZubTaskListEndSignaler> preparations(new ZubTaskListEndSignaler());
    ZubSmartPtr<ZubRunnable> preparation(new TestRunnable());
    preparations->add_task(preparation, true);
    ZubSmartPtr<Provider> p(new Provider());
    // Serves both as the weak end signaler and as the wake-up signaler of the queries, so both
    // kinds of signal are checked.
    ZubSmartPtr<LockProbe> probe(new LockProbe(p.pointer()));
    p->set_up(&controller, controller.must_compare(),
              controller.side(ZubSmartPtr<FakeInput>(new FakeInput()), 0, 8),
              controller.side(ZubSmartPtr<FakeInput>(new FakeInput()), 0, 8), preparations,
              ZubRunnable::WeakSignaler(probe.pointer()));
    const ZubSmartPtr<ZubRunnableProvider::Signaler> wake(probe.pointer());
    ZubSmartPtr<ZubRunnable> runnable;
    bool exhausted = false;
    // Each wake-up is taken once: the probe's lock-taking call forgets the kept query.
    EXPECT_FALSE(p->query_runnable(runnable, exhausted, wake));
    preparation->set_task_finished(); // the preparations' end
    ASSERT_TRUE(p->query_runnable(runnable, exhausted, wake));
    // Queried again while the task runs so that a signaler is kept for the space's completion; the
    // previous one was used up or forgotten.
    EXPECT_FALSE(p->query_runnable(runnable, exhausted, wake));
    run(*ZubSmartPtr<Task>(dynamic_cast<Task*>(runnable.pointer()))); // the space's completion
    // Drops this reference to the finished task before the next query reuses the variable.
    runnable.empty();
    // The exhausted answer is also where the provider reports its end, so this signal comes from
    // within the query itself.
    EXPECT_FALSE(p->query_runnable(runnable, exhausted, wake)); // the end signalers
    EXPECT_TRUE(exhausted);
    p->stop(); // the stop's wake-up
    // Collects the probe threads before the counters are read and before the provider goes away.
    probe->join();
    // At least the preparations' end, the space's completion and the provider's end; without this
    // bound `blocked` could be 0 simply because nothing was signalled.
    EXPECT_GE(probe->signals.load(), 3);
    EXPECT_EQ(probe->blocked.load(), 0);
}

} // namespace
