// Stopping one file's work, step by step through recording doubles: a comparison that
// runs until its breaker stops it, a prepared text of the file, a receiver of new
// differences and the file's text excerpt each log what happens to them, with what the
// controller holds at that moment. The log shows the stop and its wait, then the prepared
// texts dropped, then the collected result applied, then the file released as the prune
// removes its last comparison.
#include "Zub/zublib/dynamic/DiffComparisonTasks.h"
#include "Zub/zublib/dynamic/DiffPreparationTasks.h"

#include "Zub/zublib/sequence/PositionalMatchDiffAlgorithm.h"
#include "Zub/zublib/sequence/TextFilteredInput.h"
#include "Zub/zublib/text/ZubTextEnumeratorExcerpt.h"
#include "tests/Zub/zublib/dynamic/DiffControllerFixture.h"
#include "tests/support/PoolComparison.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace dynobj_test;
namespace seq = Zub::Differentiation::Seq;
using Provider = DiffController::ComparisonTasksProvider;
using Entry = DiffController::SPreparedTextEntry;
using Scope = DiffController::SComparisonScope;

// What the doubles saw, in order; the slow matcher writes from a worker thread.
class Log
{
public:
    void add(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(line);
    }
    std::vector<std::string> lines()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// Code 1: the positional matcher. Code 2: a matcher that runs until its breaker says stop,
// logging when it starts and when it returns.
class RecordingAlgorithms final : public vindle_test::MatcherAlgorithms
{
public:
    explicit RecordingAlgorithms(Log* log) : m_log(log) {}

    ZubSmartPtr<seq::DiffAlgorithm>
    get_differentiation_algorithm(uint32_t code,
                                  ZubSmartPtr<seq::IndirectMatchSpace>& match_space) const override
    {
        match_space.set(new seq::IndirectMatchSpace());
        // Late on purpose after the stop: a stop that did not wait would log its next
        // steps first.
        if (code == 2)
            return ZubSmartPtr<seq::DiffAlgorithm>(new vindle_test::BreakerPollingMatcher(
                [this] { running = true; }, [this] { m_log->add("comparison stopped"); }, 5, 50));
        return ZubSmartPtr<seq::DiffAlgorithm>(new seq::PositionalMatchDiffAlgorithm());
    }

    mutable std::atomic<bool> running{false};

private:
    Log* m_log;
};

class StoppedController;

// A prepared text of file 0 that logs its release.
class RecordingInput final : public seq::TextFilteredInput
{
public:
    RecordingInput(Log* log, StoppedController* controller) : m_log(log), m_controller(controller) {}

protected:
    ~RecordingInput() override;

private:
    Log* m_log;
    StoppedController* m_controller;
};

// File 0's text excerpt, logging its release.
class RecordingExcerpt final : public ZubTextEnumeratorExcerpt
{
public:
    RecordingExcerpt(const ZubSmartPtr<ZubTextEnumerator>& text, Log* log,
                     StoppedController* controller)
        : ZubTextEnumeratorExcerpt(text, 0, ~std::uint64_t(0)), m_log(log), m_controller(controller)
    {
    }

protected:
    ~RecordingExcerpt() override;

private:
    Log* m_log;
    StoppedController* m_controller;
};

// Files 0 and 1, pair 0 between them, associations 1 (positional) and 2 (the slow matcher)
// over both whole texts with their excerpts set up, on the controller's own pool.
class StoppedController : public TestController
{
public:
    using DiffController::comparison_providers;
    using DiffController::create_association;
    using DiffController::end_signaler;
    using DiffController::get_pair_changes;
    using DiffController::preparation_provider;
    using DiffController::providers_task;
    using DiffController::reset;
    using DiffController::set_algorithms_controller;
    using DiffController::set_busy;
    using DiffController::set_up_excerpts;
    using DiffController::set_up_providers;
    using DiffController::stop_file;

    StoppedController() : TestController(2), algorithms(&log), events(this)
    {
        reset();
        set_up_providers();
        pair = add_pair_record(0, 1, false);
        texts[0] = "abcdefgh";
        texts[1] = "abXdefgh";
        for (int f = 0; f < 2; ++f)
            files[uint32_t(f)].text = vindle_test::byte_text(texts[f]);
        for (int a = 0; a < 2; ++a)
        {
            Association* association = create_association(uint64_t(a + 1));
            association->encapsulation_code = uint32_t(a + 1);
            for (int f = 0; f < 2; ++f)
                add_side(*this, *association, f, 0, texts[f].size());
            set_up_excerpts(*association, pair, -1);
            compared[a] = association;
        }
        set_algorithms_controller(&algorithms);
        add_diff_events(SCouple(0, 1), &events);
    }

    // Launches the comparison of the association's status 0 on the pool.
    void launch(Association* association)
    {
        Scope scope;
        scope.association = association;
        scope.pair = uint32_t(pair);
        scope.status_index = 0;
        scope.status_flags = association->built_in_excerpts[0]->statuses[0].flags;
        Entry sides[2];
        for (int f = 0; f < 2; ++f)
            sides[f] = vindle_test::association_side(association,
                                                     &association->sides[size_t(f)]->start,
                                                     &association->sides[size_t(f)]->end,
                                                     files[uint32_t(f)].text);
        ZubSmartPtr<Provider> provider(new Provider());
        provider->set_up(this, scope, std::move(sides[0]), std::move(sides[1]), {},
                         ZubRunnable::WeakSignaler(end_signaler.pointer()));
        set_busy(scope, true);
        comparison_providers.AddTail(provider);
        providers_task->add_provider(ZubRunnableProviderTask::ProviderPtr(provider.pointer()));
    }

    // What the controller holds for file 0 and its comparisons, as the doubles log it
    // (the prepared count unless the prepared texts are being dropped).
    std::string state(bool prepared = true)
    {
        std::string out = " (providers " + std::to_string(comparison_providers.Count()) +
                          ", busy " + std::to_string(files[0].busy_comparisons);
        if (prepared)
            out += ", prepared " + std::to_string(preparation_provider->files[0].entries.Count());
        return out + ")";
    }

    class RecordingEvents : public DiffEvents
    {
    public:
        explicit RecordingEvents(StoppedController* controller) : m_controller(controller) {}
        void de_new_differences(const SNewDifferencesEvent& e) override
        {
            m_controller->log.add("new differences of association " +
                                  std::to_string(e.association ? e.association->identifier : 0) +
                                  m_controller->state());
        }

    private:
        StoppedController* m_controller;
    };

    Log log;
    RecordingAlgorithms algorithms;
    RecordingEvents events;
    int pair = -1;
    std::string texts[2];
    Association* compared[2] = {nullptr, nullptr};
};

RecordingInput::~RecordingInput()
{
    m_log->add("prepared text dropped" + m_controller->state(false));
}

RecordingExcerpt::~RecordingExcerpt()
{
    m_log->add("excerpt released" + m_controller->state());
}

TEST(DiffControllerStopFileTest, StopsAndWaitsThenDropsPreparedTextsThenAppliesThenReleasesTheFile)
{
    StoppedController controller;
    // A prepared text of file 0, and file 0's excerpt with a recorded edit.
    {
        Entry prepared;
        prepared.item = controller.compared[0];
        ZubSmartPtr<RecordingInput> input(new RecordingInput(&controller.log, &controller));
        prepared.filtered_input = ZubSmartPtr<seq::TextSeqInput>(input.pointer());
        controller.preparation_provider->files[0].entries.NewEmptyTail()->value = std::move(prepared);
    }
    controller.files[0].text_excerpt.set(
        new RecordingExcerpt(controller.files[0].text, &controller.log, &controller));

    // Association 1 compared to its end but not collected; association 2 running.
    controller.launch(controller.compared[0]);
    while (controller.providers_task->provider_count() > 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    controller.launch(controller.compared[1]);
    while (!controller.algorithms.running)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    *controller.files[0].recorded_actions.new_top() = DiffController::SAction{3, 1, 1};

    controller.stop_file(0);
    controller.log.add("stop_file returned" + controller.state());

    // The running comparison ends before anything else happens. The result is applied
    // while its provider, taken from the list, still keeps both files busy, as does the
    // stopped one. The prune removes the stopped provider, the last comparison of file 0:
    // clearing its busy mark releases the file, before its node leaves the list.
    EXPECT_EQ(controller.log.lines(),
              (std::vector<std::string>{
                  "comparison stopped",
                  "prepared text dropped (providers 2, busy 2)",
                  "new differences of association 1 (providers 1, busy 2, prepared 0)",
                  "excerpt released (providers 1, busy 0, prepared 0)",
                  "stop_file returned (providers 0, busy 0, prepared 0)",
              }));
    // The collected result is in the pair's changes; the file keeps no edit for
    // comparisons in flight.
    const seq::TChangeList& changes = *controller.get_pair_changes(*controller.compared[0], controller.pair);
    ASSERT_EQ(changes.nb_elem(), 1u);
    EXPECT_EQ(Range2(changes[0]), Range2(2, 2, 3, 3));
    EXPECT_EQ(controller.files[0].recorded_actions.nb_elem(), 0u);
    EXPECT_FALSE(controller.files[0].text_excerpt);
}

} // namespace
