// The diff controller's runnable step and demand dispatch: steps on controllers without
// pairs, the priority rules, the bound of one batch per files pair, satisfied demands, the
// search of a demand's next work, an association's own ranges, shared preparations, the
// synchronous wait through a refusing breaker, task errors and threads, the synchronous
// preparation of a pair's texts and the re-attachment of items; and, against GNU cmp, two
// 200 KB files compared until no work remains.
#include "Zub/zublib/dynamic/DiffPreparationTasks.h"
#include "Zub/zublib/sequence/TextFilteredInput.h"
#include "tests/Zub/zublib/dynamic/DiffControllerFixture.h"
#include "tests/support/LivePass.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Zub::Differentiation::DynamicText;
using dynobj_test::Association;
using dynobj_test::Demand;
using dynobj_test::Link;
using dynobj_test::Side;
using dynobj_test::Status;
using Zub::Differentiation::Seq::TextSeqInput;
using ull = unsigned long long;
using Range1 = Zub::SRange1<ull>;

// Meets neither special case in TestAlgorithms: the matcher gets outcome 0 and the input pointer
// stays empty.
constexpr uint32_t positional = 1;
constexpr uint32_t failing = 7; // the matcher fails with 1003
constexpr uint32_t stopped = 8; // the matcher ends with 1004
constexpr uint32_t latched = 9; // positional, over inputs whose preparation waits on a latch

// What the test algorithms and inputs saw: the threads they ran on, and the latch the
// latched inputs wait on. Shared with the tasks, which may outlive a test's locals.
struct Seen
{
    // Guards the thread list only; the latch is atomic and is read without it.
    std::mutex lock;
    std::vector<std::thread::id> threads;
    // Open from the start, so latched inputs block only in the tests that close it. Such a test
    // has to open it again, or the preparations waiting on it go on until a breaker stops them.
    std::atomic<bool> open{true};

    void record()
    {
        std::lock_guard<std::mutex> guard(lock);
        threads.push_back(std::this_thread::get_id());
    }
    // Returns a copy made under the lock, so a test can walk through it while workers still
    // record.
    std::vector<std::thread::id> taken()
    {
        std::lock_guard<std::mutex> guard(lock);
        return threads;
    }
};

// The positional matcher, recording its thread; `outcome` other than 0 ends at once with it.
class RecordingMatcher final : public Zub::Differentiation::Seq::PositionalMatchDiffAlgorithm
{
public:
    RecordingMatcher(std::shared_ptr<Seen> seen, int outcome)
        : m_seen(std::move(seen)), m_outcome(outcome)
    {
    }

    ZubError differentiate(Zub::Differentiation::Seq::Input* const inputs[2],
                           const Zub::Differentiation::Seq::SComparisonRange& range,
                           Zub::Differentiation::Seq::IMatchSpace* match,
                           Zub::Differentiation::Seq::IResultSpace* result,
                           Zub::IProgressW* progress, ZubRunnableBreaker* breaker,
                           ZubSmartPtr<SAddendum>* addendum) override
    {
        // Recorded before the outcome is looked at, so failing and stopped runs leave their thread
        // as well.
        m_seen->record();
        // 1004 ends the run without a message; a test below checks that it does not reach the
        // error list, unlike 1003 with its text.
        if (m_outcome == 1004)
            return ZubError(1004);
        if (m_outcome != 0)
            return ZubError(m_outcome, "the failing matcher failed");
        return PositionalMatchDiffAlgorithm::differentiate(inputs, range, match, result, progress,
                                                           breaker, addendum);
    }

private:
    std::shared_ptr<Seen> m_seen;
    int m_outcome;
};

// A filtered input whose preparation records its thread and waits until the latch opens
// (1004 when its breaker says stop meanwhile).
class LatchedInput final : public Zub::Differentiation::Seq::TextFilteredInput
{
public:
    explicit LatchedInput(std::shared_ptr<Seen> seen) : m_seen(std::move(seen)) {}

    // Passes the same Seen on, so that an input made from this one waits on the same latch and
    // records in the same list.
    ZubSmartPtr<TextSeqInput> create_similar() override
    {
        return ZubSmartPtr<TextSeqInput>(new LatchedInput(m_seen));
    }
    ZubError prepare(const Range1& range, ZubRunnableBreaker* breaker) override
    {
        m_seen->record();
        // Polls the latch every millisecond and asks the breaker in each round. Without a breaker
        // the latch alone ends the wait.
        while (!m_seen->open.load())
        {
            if (breaker && !breaker->vrb_yield())
                return ZubError(1004);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The real preparation runs after the wait, so a latched comparison gives the same result
        // as a plain one, just later.
        return TextFilteredInput::prepare(range, breaker);
    }

private:
    std::shared_ptr<Seen> m_seen;
};

class TestAlgorithms final : public AlgorithmsController
{
public:
    ZubSmartPtr<Zub::Differentiation::Seq::DiffAlgorithm> get_differentiation_algorithm(
        uint32_t code,
        ZubSmartPtr<Zub::Differentiation::Seq::IndirectMatchSpace>& match_space) const override
    {
        match_space.set(new Zub::Differentiation::Seq::IndirectMatchSpace());
        // 7 gives 1003 and 8 gives 1004; the rest, including the latched code 9, compare normally.
        const int outcome = code == failing ? 1003 : code == stopped ? 1004 : 0;
        return ZubSmartPtr<Zub::Differentiation::Seq::DiffAlgorithm>(
            new RecordingMatcher(seen, outcome));
    }
    ZubSmartPtr<TextSeqInput> get_input_encapsulation(uint32_t code) const override
    {
        // Only code 9 gets an input from here. For the others the pointer is empty, and their
        // comparisons still run.
        return code == latched ? ZubSmartPtr<TextSeqInput>(new LatchedInput(seen))
                               : ZubSmartPtr<TextSeqInput>();
    }

    // Made once for each TestAlgorithms and shared with its matchers and inputs, so controllers in
    // different loop rounds do not mix their records.
    std::shared_ptr<Seen> seen = std::make_shared<Seen>();
};

// Records the new differences of a pair.
struct RecordingReceiver final : DiffController::DiffEvents
{
    void de_new_differences(const DiffController::SNewDifferencesEvent& event) override
    {
        events.push_back(event);
    }
    std::vector<DiffController::SNewDifferencesEvent> events;
};

class Controller : public vindle_test::PoolController
{
public:
    using DiffController::add_diff_events;
    using DiffController::add_pair_record;
    using DiffController::collect_own_ranges;
    using DiffController::create_association;
    using DiffController::demands_by_priority;
    using DiffController::describe_preparation;
    using DiffController::files;
    using DiffController::files_pairs;
    using DiffController::find_work;
    using DiffController::prepare_pair_texts;
    using DiffController::set_enclosing_association;
    using DiffController::started;
    using DiffController::take_errors;
    using SWorkProgress = DiffController::SWorkProgress;
    using SComparisonScope = DiffController::SComparisonScope;
    using SPreparedTextEntry = DiffController::SPreparedTextEntry;

    explicit Controller(const std::vector<std::string>& texts,
                        ZubRunnableHandler* handler = nullptr)
        : PoolController(2, 0, handler)
    {
        // Set before the files are filled, so the algorithms are in place for whatever the tests
        // launch later.
        set_algorithms_controller(&algorithms);
        for (const std::string& text : texts)
        {
            this->texts.push_back(text);
            // add_file_record returns the index of the new file, so file n holds texts[n].
            files[uint32_t(add_file_record())].text = vindle_test::byte_text(text);
        }
    }

    void dispatch_demands() override
    {
        ++dispatches;
        DiffController::dispatch_demands();
    }

    Segmentation& segmentation(int file) { return files[uint32_t(file)].segmentation; }

    // An association with a side over [start, end) in every file, inside `container`, set up
    // on every pair.
    Association* association(ull identifier, ull start, ull end, uint32_t code = positional,
                             Association* container = nullptr)
    {
        // Walks over the files and pairs that exist now. Call it after the pairs have been added,
        // because a pair added later is not set up for this association.
        Association* a = create_association(identifier);
        a->encapsulation_code = uint16_t(code);
        for (uint32_t f = 0; f < files.nb_elem(); ++f)
            dynobj_test::add_side(*this, *a, int(f), start, end, container);
        for (uint32_t p = 0; p < files_pairs.nb_elem(); ++p)
            set_up_excerpts(*a, int(p), files_pairs[p].dependent_index);
        return a;
    }

    // The demand lies in the pair's first file. The default of -1000 is the lowest priority that
    // is still dispatched; the test with -1001 shows the other side of that limit.
    Demand* demand(int pair, ull identifier, ull start, ull end, int32_t priority = -1000)
    {
        SDemandForDifferences model;
        model.priority = priority;
        model.file = files_pairs[uint32_t(pair)].first_file;
        dynobj_test::place(model.start, start);
        dynobj_test::place(model.end, end);
        return add_demand(pair, identifier, model, nullptr, nullptr);
    }

    // Runs synchronously until no work remains; false when work is left that nothing runs for.
    bool settle()
    {
        // A synchronous run waits for its tasks and dispatches again until nothing more can be
        // started. It leaves again true if an active demand remains that it will not serve.
        bool again = true;
        run(false, again, nullptr);
        return !again;
    }

    // The preparation of a demand's work, as dispatch makes it.
    bool prepare(const SComparisonScope& description, SPreparedTextEntry (&records)[2],
                 ZubSmartPtr<ZubTaskListEndSignaler>& dependencies, bool first_pass)
    {
        // Starts a new list of dependencies, so its count afterwards covers this preparation
        // alone. With first_pass true the call declines a piece whose inputs are already being
        // prepared.
        dependencies = new ZubRunnableDependencies();
        describe_preparation(description, records);
        return preparation_provider->prepare_pair(description, records, *dependencies, first_pass);
    }

    TestAlgorithms algorithms;
    std::vector<std::string> texts;
    int dispatches = 0;
};

std::string text_of(char c, size_t n)
{
    std::string text;
    // Repeats 23 characters: from 'a' it runs to 'w', and index 23 is 'a' again.
    for (size_t i = 0; i < n; ++i)
        text.push_back(char(c + i % 23));
    return text;
}

// Two files of 100 bytes that differ at 40 and 70.
std::vector<std::string> two_files()
{
    std::string a = text_of('a', 100), b = a;
    // '#' does not occur in the text from 'a' to 'w', so both places differ for certain. The same
    // goes for '%' in the third file.
    b[40] = '#';
    b[70] = '#';
    return {a, b};
}

// A third file for a second pair (0, 2), differing at 10.
std::vector<std::string> three_files()
{
    std::vector<std::string> texts = two_files();
    // Copies the first file, not the second, so the pair (0, 2) differs at 10 and nowhere else.
    texts.push_back(texts[0]);
    texts[2][10] = '%';
    return texts;
}

class Refusing final : public ZubRunnableBreaker
{
public:
    bool vrb_yield() override { return false; }
};

bool is_pending(Controller& c, Demand* d)
{
    // Checks the tree and the flag together, since a demand that is active must be in both states
    // at once.
    return c.demands_by_priority.count(d) != 0 && !d->inactive;
}

bool untouched(const Demand* d)
{
    // Serving a demand moves its marker on, so a marker still at the start means that no dispatch
    // has taken work from it.
    return d->resume_position == reinterpret_cast<uintptr_t>(&d->start);
}

// Three pairs, twelve associations and a demand over each pair's first file: the batches'
// preparations and comparisons reach the pool through an instrumented handler, which never
// holds more unfinished tasks than the machine has online processors (getconf), also when
// the whole run is bound to one processor (the same test under `taskset -c 0`).
TEST(DiffDispatchTest, HandedOverTasksStayWithinTheOnlineProcessors)
{
    const int online = std::stoi(vindle_test::run("getconf _NPROCESSORS_ONLN"));
    // Declared outside the inner block so that it outlives the controller. The counts are read
    // after the controller and its pool are gone.
    vindle_test::CountingHandler handler;
    {
        std::vector<std::string> texts = three_files();
        texts.push_back(texts[1]);
        Controller c(texts, &handler);
        // The pool is created by the controller's constructor, so the handler learns of it only
        // now, before any pair or demand can produce a task.
        handler.pool = c.pool.pointer();
        c.add_pair_record(0, 1, false);
        c.add_pair_record(0, 2, false);
        c.add_pair_record(0, 3, false);
        // Twelve neighbouring sides of 8 bytes: the first covers [0, 8), the last [88, 96). Many
        // small pieces give the bound something to hold back.
        for (ull k = 0; k < 12; ++k)
            c.association(1 + k, 8 * k, 8 * k + 8);
        for (int p = 0; p < 3; ++p)
            c.demand(p, 100 + ull(p), 0, 99);
        ASSERT_TRUE(c.settle());
        CZUBList<DiffController::SError> errors;
        c.take_errors(errors);
        EXPECT_TRUE(errors.is_empty());
    }
    std::lock_guard<std::mutex> guard(handler.mutex);
    EXPECT_GE(handler.handed.size(), 12u);
    // Together with the 12 tasks above this shows that the handler really was used; otherwise the
    // upper bound would hold for an idle one too.
    EXPECT_GE(handler.most, 1);
    EXPECT_LE(handler.most, std::max(1, online));
}

TEST(DiffDispatchTest, AStepWithoutPairsEndsAtOnceAndAFirstStepDispatchesTwice)
{
    for (bool threaded : {true, false})
    {
        SCOPED_TRACE(threaded);
        Controller c(two_files());
        bool again = true;
        const auto before = std::chrono::steady_clock::now();
        c.run(threaded, again, nullptr);
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(100));
        EXPECT_FALSE(again);
        EXPECT_TRUE(c.started);
        // The first step switches the controller on, which dispatches once, and then dispatches
        // itself. The next step finds it started and adds one.
        EXPECT_EQ(c.dispatches, 2);
        c.run(threaded, again, nullptr);
        EXPECT_EQ(c.dispatches, 3);
    }
}

TEST(DiffDispatchTest, OnlyTheFirstPendingPriorityIsServedAndNothingBelowTheAutomaticDemand)
{
    Controller c(three_files());
    c.add_pair_record(0, 1, false);
    c.add_pair_record(0, 2, false);
    // With the latch closed a launched batch stays unfinished, so the number of providers changes
    // only through dispatches.
    c.algorithms.seen->open = false;
    c.association(1, 0, 100, latched);
    // One below the limit of -1000.
    Demand* low = c.demand(0, 10, 5, 95, -1001);
    bool again = false;
    c.run(true, again, nullptr);
    // Below the automatic demand's priority: never dispatched, so work remains.
    EXPECT_TRUE(again);
    EXPECT_TRUE(c.comparison_providers.is_empty());
    EXPECT_TRUE(untouched(low));
    EXPECT_TRUE(is_pending(c, low));

    // A higher priority on pair 0 is served (its only range launched, the second pass finds
    // it satisfied); the lower one of the free pair 1 waits for a later dispatch.
    Demand* first = c.demand(0, 11, 5, 95, 5);
    Demand* second = c.demand(1, 12, 5, 95, 3);
    c.run(true, again, nullptr);
    EXPECT_EQ(c.comparison_providers.Count(), 1);
    // Satisfied means that nothing is left to launch for it: its comparison is still blocked on
    // the latch at this point.
    EXPECT_TRUE(first->inactive);
    EXPECT_TRUE(untouched(second));

    // While a batch runs, a best demand below the threshold stops the dispatch.
    c.launch_threshold = 4;
    c.dispatch_demands();
    EXPECT_EQ(c.comparison_providers.Count(), 1);
    EXPECT_TRUE(untouched(second));
    c.launch_threshold = -1000;
    c.dispatch_demands();
    EXPECT_EQ(c.comparison_providers.Count(), 2);
    EXPECT_FALSE(untouched(second));
    EXPECT_TRUE(untouched(low));

    c.algorithms.seen->open = true;
    // Both batches finish, but settle reports work left because the demand with -1001 is still
    // active.
    EXPECT_FALSE(c.settle()); // the demand below -1000 stays
    EXPECT_TRUE(c.comparison_providers.is_empty());
    EXPECT_EQ(c.launch_threshold, -1000);
    // With nothing running the threshold is -1000 again at the next dispatch.
    c.launch_threshold = 7;
    c.dispatch_demands();
    EXPECT_EQ(c.launch_threshold, -1000);
    EXPECT_TRUE(untouched(low));
}

TEST(DiffDispatchTest, NeverMoreBatchesThanFilesPairsAndUnservedDemandsKeepTheirMarkers)
{
    Controller c(three_files());
    c.add_pair_record(0, 1, false);
    c.add_pair_record(0, 2, false);
    c.algorithms.seen->open = false;
    // Sides [0, 30), [30, 60) and [60, 90). Each demand below lies inside one of them, for example
    // [35, 55) in the second, so it needs exactly one comparison on its pair.
    for (ull k = 0; k < 3; ++k)
        c.association(1 + k, 30 * k, 30 * k + 30, latched);
    std::vector<Demand*> demands;
    for (ull k = 0; k < 3; ++k)
        demands.push_back(c.demand(0, 10 + k, 30 * k + 5, 30 * k + 25));
    for (ull k = 0; k < 2; ++k)
        demands.push_back(c.demand(1, 20 + k, 30 * k + 5, 30 * k + 25));
    bool again = false;
    c.run(true, again, nullptr);
    EXPECT_TRUE(again);
    // Two pairs allow two batches, whatever the number of demands: three wait on pair 0 and two on
    // pair 1.
    EXPECT_EQ(c.comparison_providers.Count(), 2);
    int served = 0;
    for (Demand* d : demands)
    {
        served += untouched(d) ? 0 : 1;
        // Being served does not yet deactivate a demand here, and those not served keep both their
        // place and their marker.
        EXPECT_TRUE(is_pending(c, d)) << d->identifier << " " << d->inactive << " " << untouched(d);
    }
    EXPECT_EQ(served, 2);
    // Both places are still taken by blocked batches, so a further step must add none.
    c.run(true, again, nullptr);
    EXPECT_EQ(c.comparison_providers.Count(), 2);

    c.algorithms.seen->open = true;
    size_t most = 0;
    // Begins with true so that at least one step runs. The wait after it lets the running batch
    // work end before the next count, and its ASSERT keeps a stuck pass from looping for ever.
    for (again = true; again;)
    {
        c.run(true, again, nullptr);
        most = std::max<size_t>(most, size_t(c.comparison_providers.Count()));
        ASSERT_TRUE(c.wait_pass());
    }
    EXPECT_LE(most, 2u);
    for (Demand* d : demands)
        EXPECT_TRUE(d->inactive);
    CZUBList<DiffController::SError> errors;
    c.take_errors(errors);
    EXPECT_TRUE(errors.is_empty());
}

TEST(DiffDispatchTest, ADemandWithoutWorkIsSatisfiedOnlyWhenMarkedToComplete)
{
    Controller c(two_files());
    c.add_pair_record(0, 1, false);
    c.association(1, 0, 100);
    RecordingReceiver receiver;
    c.add_diff_events(Zub::Differentiation::SCouple(0, 1), &receiver);
    Demand* whole = c.demand(0, 10, 5, 95);
    // Compares the whole range once, so the two demands made next over the same range find nothing
    // left to do.
    ASSERT_TRUE(c.settle());
    EXPECT_FALSE(receiver.events.empty());
    EXPECT_TRUE(whole->inactive);

    Demand* completes = c.demand(0, 11, 5, 95);
    Demand* stays = c.demand(0, 12, 5, 95);
    // Both demands are satisfied by the same step; this flag is the only difference between them.
    stays->deactivate_when_satisfied = false;
    const auto& pair = c.files_pairs[0];
    bool again = false;
    c.run(true, again, nullptr);
    EXPECT_TRUE(c.comparison_providers.is_empty());
    EXPECT_TRUE(completes->inactive);
    EXPECT_EQ(c.demands_by_priority.count(completes), 0u);
    EXPECT_TRUE(pair.inactive_demands.find_node(completes));
    EXPECT_FALSE(pair.active_demands.find_node(completes));
    EXPECT_TRUE(is_pending(c, stays));
    EXPECT_TRUE(pair.active_demands.find_node(stays));
    // The marker has moved to the end although the demand is still active, so the search did run.
    // marker_coordinate gives back the address without the tag.
    EXPECT_EQ(DiffController::marker_coordinate(stays->resume_position), &stays->end);
    // An active demand counts as remaining work even when there is nothing to launch for it.
    EXPECT_TRUE(again);
}

TEST(DiffDispatchTest, TheSearchForWorkSkipsWhatNeedsNoComparison)
{
    Controller c(three_files());
    c.add_pair_record(0, 1, false);
    const int dependent = c.add_pair_record(0, 2, true);
    Association* a = c.association(1, 0, 100);
    Demand* d = c.demand(0, 10, 5, 95);
    Controller::SComparisonScope description;
    Controller::SWorkProgress progress;

    EXPECT_TRUE(c.find_work(*d, description, &progress));
    EXPECT_EQ(description.association, a);
    EXPECT_EQ(description.pair, 0u);
    EXPECT_EQ(description.status_index, 0);
    EXPECT_EQ(DiffController::marker_coordinate(progress.reached), &d->end);
    // The position reached carries a tag here, while the untagged end below stands for a search
    // with nothing left, so the two must not be compared as raw numbers.
    EXPECT_TRUE(DiffController::is_tagged(progress.reached));

    // A marker at the demand's end: no work, marker left.
    d->resume_position = DiffController::untagged_marker(&d->end);
    progress = Controller::SWorkProgress();
    EXPECT_FALSE(c.find_work(*d, description, &progress));
    EXPECT_EQ(progress.reached, DiffController::untagged_marker(&d->end));
    EXPECT_EQ(d->resume_position, DiffController::untagged_marker(&d->end));
    d->resume_position = DiffController::untagged_marker(&d->start);

    // Either of the two association flags is enough to exclude it. They are set one at a time and
    // cleared again, so that the next case starts from findable work.
    for (uint32_t flag : {1u, 2u})
    {
        SCOPED_TRACE(flag);
        a->flags |= flag;
        EXPECT_FALSE(c.find_work(*d, description, &progress));
        a->flags &= ~flag;
    }
    Status& status = a->built_in_excerpts[0]->statuses[0];
    // Here the association stays eligible and the range itself is marked busy.
    status.flags |= Status::busy_bit;
    EXPECT_FALSE(c.find_work(*d, description, &progress));
    status.flags &= ~Status::busy_bit;

    // The dependent pair: a passing range without bit 0x08 is taken from its dependent
    // excerpt, one with 0x08 gives no work, one that does not pass leaves the built-in one.
    Demand* e = c.demand(dependent, 20, 5, 95);
    Status& own = a->dependent_excerpts[0]->statuses[0];
    // The built-in range is set to need comparing, so it is there to fall back on. Built-in
    // excerpts are indexed by pair, dependent ones by the pair's dependent index, here 0.
    a->built_in_excerpts[size_t(dependent)]->statuses[0].flags = Status::must_compare_bit;
    own.flags = Status::needs_details_bit;
    EXPECT_TRUE(c.find_work(*e, description, &progress));
    // The extra bit in the pair number tells the receiver that the work is in the dependent
    // excerpt. The last case, taken from the built-in one, comes back without it.
    EXPECT_EQ(description.pair,
              uint32_t(dependent) | DiffController::SComparisonScope::dependent_bit);
    own.flags = Status::must_compare_bit;
    EXPECT_FALSE(c.find_work(*e, description, &progress));
    own.flags = 0;
    EXPECT_TRUE(c.find_work(*e, description, &progress));
    EXPECT_EQ(description.pair, uint32_t(dependent));
}

TEST(DiffDispatchTest, OwnRangesCutNestedSidesOut)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<ull, ull>> nested;
        std::vector<std::pair<ull, ull>> own;
    };
    // The outer side is [0, 50) in each case. Cutting out [10, 20) and [30, 40) leaves three
    // ranges; a cut touching an end leaves no empty range there, and an empty nested side does not
    // split anything.
    const Case cases[] = {
        {"two nested", {{10, 20}, {30, 40}}, {{0, 10}, {20, 30}, {40, 50}}},
        {"nested at the start", {{0, 20}, {30, 40}}, {{20, 30}, {40, 50}}},
        {"nested at the end", {{30, 50}}, {{0, 30}}},
        {"an empty nested side", {{25, 25}}, {{0, 50}}},
        {"none", {}, {{0, 50}}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        Controller c({text_of('a', 60)});
        Association* a = c.create_association(1);
        dynobj_test::add_side(c, *a, 0, 0, 50);
        ull id = 2;
        // Each nested side belongs to an association of its own, numbered from 2, with the outer
        // association as its container.
        for (auto [start, end] : k.nested)
            dynobj_test::add_side(c, *c.create_association(id++), 0, start, end, a);
        CombStorage<Range1> out;
        // An entry from before the call. It is missing from the expected ranges, so the call
        // clears the storage first.
        out.push(Range1(7, 8));
        // Two null bounds mean no narrowing: the whole side is looked at.
        const DiffController::SegmentedCoord* const whole[2] = {nullptr, nullptr};
        c.collect_own_ranges(0, *a, whole, out);
        std::vector<std::pair<ull, ull>> got;
        for (uint32_t i = 0; i < out.nb_elem(); ++i)
            got.emplace_back(out[i].start, out[i].end);
        EXPECT_EQ(got, k.own);
    }
}

TEST(DiffDispatchTest, DemandsOnOneAssociationAndPieceShareOnePreparation)
{
    Controller c(two_files());
    c.add_pair_record(0, 1, false);
    // Keeps the first preparation from completing, so the later requests meet it while it is under
    // way.
    c.algorithms.seen->open = false;
    Association* a = c.association(1, 0, 50, latched);
    Association* b = c.association(2, 50, 100, latched);
    Demand* d1 = c.demand(0, 10, 5, 45);
    Demand* d2 = c.demand(0, 11, 5, 45);
    Demand* d3 = c.demand(0, 12, 55, 95);

    Controller::SComparisonScope description;
    ASSERT_TRUE(c.find_work(*d1, description, nullptr));
    Controller::SPreparedTextEntry first[2];
    ZubSmartPtr<ZubTaskListEndSignaler> first_waits;
    ASSERT_TRUE(c.prepare(description, first, first_waits, true));
    // One preparation task for each of the two files.
    EXPECT_EQ(first_waits->get_added_count(), 2);

    // The same piece again: both inputs and tasks are the first's, so the first pass declines
    // and the second reuses them.
    ASSERT_TRUE(c.find_work(*d2, description, nullptr));
    Controller::SPreparedTextEntry again[2];
    ZubSmartPtr<ZubTaskListEndSignaler> again_waits;
    EXPECT_FALSE(c.prepare(description, again, again_waits, true));
    Controller::SPreparedTextEntry second[2];
    ZubSmartPtr<ZubTaskListEndSignaler> second_waits;
    ASSERT_TRUE(c.prepare(description, second, second_waits, false));
    for (int s = 0; s < 2; ++s)
    {
        EXPECT_EQ(second[s].filtered_input.pointer(), first[s].filtered_input.pointer());
        EXPECT_EQ(second[s].preparation_task.pointer(), first[s].preparation_task.pointer());
    }
    // The second request made no task itself, yet it has to wait for both of the shared ones.
    EXPECT_EQ(second_waits->get_added_count(), 2);

    // Another association on the same files has inputs and tasks of its own.
    ASSERT_TRUE(c.find_work(*d3, description, nullptr));
    EXPECT_EQ(description.association, b);
    Controller::SPreparedTextEntry third[2];
    ZubSmartPtr<ZubTaskListEndSignaler> third_waits;
    // Accepted in the first pass, because sharing goes by association and piece, not by file.
    ASSERT_TRUE(c.prepare(description, third, third_waits, true));
    for (int s = 0; s < 2; ++s)
    {
        EXPECT_NE(third[s].filtered_input.pointer(), first[s].filtered_input.pointer());
        EXPECT_NE(third[s].preparation_task.pointer(), first[s].preparation_task.pointer());
    }
    (void)a;
    // Lets preparations blocked on the latch finish before the controller is destroyed at the end
    // of the test.
    c.algorithms.seen->open = true;
}

TEST(DiffDispatchTest, ARefusingBreakerEndsTheSynchronousRunAfterOneSlice)
{
    Controller c(two_files());
    c.add_pair_record(0, 1, false);
    c.association(1, 0, 100, latched);
    c.demand(0, 10, 5, 95);
    c.algorithms.seen->open = false;
    bool again = false;
    // A threaded step launches the batch and returns at once; its inputs then block on the closed
    // latch.
    c.run(true, again, nullptr);
    ASSERT_EQ(c.comparison_providers.Count(), 1);
    const int dispatches = c.dispatches;
    Refusing refusing;
    const auto before = std::chrono::steady_clock::now();
    // The synchronous run has a batch to wait for, waits one slice of about 100 ms, asks the
    // breaker and leaves. The single added dispatch shows that it did not go round again.
    c.run(false, again, &refusing);
    const auto took = std::chrono::steady_clock::now() - before;
    EXPECT_TRUE(again);
    EXPECT_EQ(c.dispatches, dispatches + 1);
    // The semaphore's slice, timed on another clock, may end a fraction early.
    EXPECT_GE(took, std::chrono::milliseconds(95));
    EXPECT_LT(took, std::chrono::milliseconds(1000));
    c.algorithms.seen->open = true;
    // Leaving early must not damage anything: with the latch open the same comparison runs to its
    // end.
    EXPECT_TRUE(c.settle());
}

TEST(DiffDispatchTest, TaskErrorsAreListedNotThrownAndTasksRunOnPoolThreads)
{
    for (uint32_t code : {failing, stopped, latched})
    {
        SCOPED_TRACE(code);
        Controller c(two_files());
        c.add_pair_record(0, 1, false);
        c.association(1, 0, 100, code);
        c.demand(0, 10, 5, 95);
        // Declared outside because the assignment happens inside the macro, and the result is
        // checked after it.
        bool settled = false;
        EXPECT_NO_THROW(settled = c.settle());
        EXPECT_TRUE(settled);
        CZUBList<DiffController::SError> errors;
        c.take_errors(errors);
        if (code == failing)
        {
            // An ASSERT, since the next two lines read the first entry. The count of 1 also shows
            // that the failed piece is not tried again.
            ASSERT_EQ(errors.Count(), 1);
            EXPECT_EQ(errors.Begin()->code, 1003);
            EXPECT_EQ(dynobj_test::utf8(errors.Begin()->description), "the failing matcher failed");
        }
        else
            EXPECT_TRUE(errors.is_empty());
        const std::vector<std::thread::id> threads = c.algorithms.seen->taken();
        // The latched inputs record their preparations too.
        EXPECT_GE(threads.size(), code == latched ? 3u : 1u);
        // The run above was synchronous, and still the tasks ran on pool threads, not on the one
        // that waited.
        for (std::thread::id id : threads)
            EXPECT_NE(id, std::this_thread::get_id());
    }
}

TEST(DiffDispatchTest, PreparedPairTextsAndTheirRanges)
{
    Controller c(two_files());
    c.add_pair_record(0, 1, false);
    Association* a = c.association(1, 0, 100, latched);
    // The nested side exists in file 0 alone, so the own ranges of the two files differ.
    dynobj_test::add_side(c, *c.create_association(2), 0, 20, 30, a);
    ZubDescStr texts[2];
    CombStorage<Range1> ranges;
    c.prepare_pair_texts(*a, 0, 0, texts, &ranges);
    EXPECT_EQ(dynobj_test::utf8(texts[0]), c.texts[0]);
    EXPECT_EQ(dynobj_test::utf8(texts[1]), c.texts[1]);
    std::vector<std::pair<ull, ull>> got;
    for (uint32_t i = 0; i < ranges.nb_elem(); ++i)
        got.emplace_back(ranges[i].start, ranges[i].end);
    // The ranges of both files follow one another in one storage: [0, 20) and [30, 100) are file 0
    // without the nested [20, 30), and [0, 100) is file 1.
    const std::vector<std::pair<ull, ull>> own = {{0, 20}, {30, 100}, {0, 100}};
    EXPECT_EQ(got, own);
    EXPECT_THROW(c.prepare_pair_texts(*a, 0, 1, texts, nullptr), ZubError);

    // A preparation blocked on its latch and a breaker that refuses: 1004 after one slice.
    Association* b = c.association(3, 0, 100, latched);
    c.algorithms.seen->open = false;
    Refusing refusing;
    const auto before = std::chrono::steady_clock::now();
    // Stays 0 if nothing is thrown, and the comparison with 1004 then fails.
    int code = 0;
    try
    {
        c.prepare_pair_texts(*b, 0, 0, texts, nullptr, &refusing);
    }
    catch (const ZubError& error)
    {
        code = error.code();
    }
    const auto took = std::chrono::steady_clock::now() - before;
    EXPECT_EQ(code, 1004);
    // The semaphore's slice, timed on another clock, may end a fraction early.
    EXPECT_GE(took, std::chrono::milliseconds(95));
    EXPECT_LT(took, std::chrono::milliseconds(1000));
    c.algorithms.seen->open = true;
}

TEST(DiffDispatchTest, EnclosingAssociationsAreStoredOnLinksAndSides)
{
    Controller c(two_files());
    c.add_pair_record(0, 1, false);
    Association* outer = c.association(1, 0, 100);
    Association* inner = c.association(2, 10, 90, positional, outer);
    // A link made on the stack is enough, since the containers are stored in the link itself and
    // it need not be part of a pair.
    Link link;
    link.first_container = link.second_container = outer;
    // The coordinate passed in decides which field is set: the link's first side changes
    // first_container and leaves the second one alone.
    c.set_enclosing_association(0, link.first_side, inner, false);
    EXPECT_EQ(link.first_container, inner);
    EXPECT_EQ(link.second_container, outer);
    c.set_enclosing_association(1, link.second_side, inner, false);
    EXPECT_EQ(link.second_container, inner);
    // Setting the same container again must leave it as it is.
    c.set_enclosing_association(1, link.second_side, inner, false);
    EXPECT_EQ(link.second_container, inner);

    Side* side = inner->side(0);
    // A side keeps one container for its start and one for its end. Clearing the end with null
    // must not disturb the start.
    c.set_enclosing_association(0, side->end, nullptr, false);
    EXPECT_EQ(side->start_container, outer);
    EXPECT_EQ(side->end_container, nullptr);
    c.set_enclosing_association(0, side->start, inner, false);
    EXPECT_EQ(side->start_container, inner);

    Demand* d = c.demand(0, 10, 5, 95);
    try
    {
        // A demand's coordinate belongs to neither a link nor a side, so there is no container to
        // store and the call throws 1003.
        c.set_enclosing_association(0, d->start, outer, false);
        // Reached only if nothing was thrown; without it the test would pass silently in that
        // case.
        ADD_FAILURE() << "no error";
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(error.code(), 1003);
        EXPECT_EQ(dynobj_test::utf8(ZubError::get_thread_description().message),
                  "unexpected type of object");
    }
}

// Two 200 KB files of the same length with 1 % of the bytes changed at random places,
// compared synchronously until no work remains: the offsets the pair's changes cover are
// those GNU cmp lists.
TEST(DiffRunPeerTest, TheChangesCoverTheBytesCmpLists)
{
    vindle_test::TempFile a(""), b("");
    // The fixed seed gives the same files on each run. A changed byte gets 1 to 255 added modulo
    // 256, so it cannot end up with its old value, and 204800 // 100 makes 2048 changes.
    vindle_test::run("python3 -c 'import random,sys\n"
                     "r=random.Random(163); n=200*1024\n"
                     "a=bytearray(r.randrange(256) for _ in range(n)); b=bytearray(a)\n"
                     "for i in r.sample(range(n), n//100): b[i]=(b[i]+1+r.randrange(255))%256\n"
                     "open(sys.argv[1],\"wb\").write(a); open(sys.argv[2],\"wb\").write(b)' " +
                     a.path + " " + b.path);
    const std::string left = vindle_test::read_file(a.path), right = vindle_test::read_file(b.path);
    ASSERT_EQ(left.size(), 200u * 1024);
    ASSERT_EQ(right.size(), left.size());
    std::set<ull> listed;
    int status = -1;
    // cmp ends with 1 when the files differ, so the status is fetched separately; shifting the
    // wait status by 8 gives the exit code.
    std::istringstream lines(vindle_test::run_command("cmp -l " + a.path + " " + b.path, &status));
    for (ull offset = 0; lines >> offset;)
    {
        // cmp -l counts bytes from 1 and prints both byte values after the offset. The offset is
        // lowered by 1 and the two values are read and dropped.
        listed.insert(offset - 1);
        std::string x, y;
        lines >> x >> y;
    }
    EXPECT_EQ(status >> 8, 1);
    EXPECT_EQ(listed.size(), left.size() / 100);

    vindle_test::LiveComparison live(left, right, vindle_test::positional_code);
    ASSERT_TRUE(live.run_until_satisfied());
    std::set<ull> covered;
    for (const auto& change : live.pair_changes())
    {
        // The positional matcher compares equal offsets, so a change must cover the same range on
        // both sides.
        EXPECT_EQ(change.start[0], change.start[1]);
        EXPECT_EQ(change.end[0], change.end[1]);
        // The end is exclusive: a change from 5 to 7 covers offsets 5 and 6. Comparing the sets
        // finds both missed bytes and equal bytes reported as changed.
        for (ull i = change.start[0]; i < change.end[0]; ++i)
            covered.insert(i);
    }
    EXPECT_EQ(covered, listed);
}

} // namespace
