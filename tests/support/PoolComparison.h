// Byte texts compared through the diff controller's comparison tasks providers, on the
// controller's own pool (one worker runs the provider task, which keeps one runnable per
// processor in flight), with an algorithms
// controller that names the positional matcher (code 1) or the rolling-hash matcher
// (code 2, minimal_match 16, max_resync_distance 1048576). Header-only, for tests,
// benchmarks and the peer driver.
#pragma once

#include "Zub/zublib/core/ZubRunnableProviderTask.h"
#include "Zub/zublib/core/ZubSemaphoreRunnableEndSignalerT.h"
#include "Zub/zublib/core/ZubThreadPool.h"
#include "Zub/zublib/dynamic/DiffComparisonTasks.h"
#include "Zub/zublin/platform/ZubSystem.h"
#include "tests/support/PositionalComparison.h"
#include "tests/support/RollingHashComparison.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vindle_test
{

constexpr uint32_t positional_code = 1;
constexpr uint32_t rolling_hash_code = 2;

// A matcher that runs until its breaker says stop (polled every `poll_ms`): `started` as
// it begins, then `linger_ms` after the stop, `ended` as it returns 1004. Tests of stops
// and teardowns use it to tell a wait for its end from a stop that did not wait.
class BreakerPollingMatcher final
    : public Zub::AlgorithmSpecificInfoRefCount<Zub::Differentiation::Seq::DiffAlgorithm>
{
public:
    BreakerPollingMatcher(std::function<void()> started, std::function<void()> ended,
                          int poll_ms, int linger_ms)
        : m_started(std::move(started)), m_ended(std::move(ended)), m_poll_ms(poll_ms),
          m_linger_ms(linger_ms)
    {
    }
    ZubError differentiate(Zub::Differentiation::Seq::Input* const[2],
                           const Zub::Differentiation::Seq::SComparisonRange&,
                           Zub::Differentiation::Seq::IMatchSpace*,
                           Zub::Differentiation::Seq::IResultSpace*, Zub::IProgressW*,
                           ZubRunnableBreaker* breaker, ZubSmartPtr<SAddendum>*) override
    {
        m_started();
        while (breaker->vrb_yield())
            std::this_thread::sleep_for(std::chrono::milliseconds(m_poll_ms));
        std::this_thread::sleep_for(std::chrono::milliseconds(m_linger_ms));
        m_ended();
        return ZubError(1004);
    }

private:
    std::function<void()> m_started, m_ended;
    int m_poll_ms, m_linger_ms;
};

// Hands runnables to a pool, recording each and the most that were unfinished at once.
class CountingHandler final : public ZubRunnableHandler
{
public:
    void add_runnable(const ZubSmartPtr<ZubRunnable>& runnable) override
    {
        {
            std::lock_guard<std::mutex> guard(mutex);
            handed.push_back(runnable);
            int unfinished = 0;
            for (const auto& r : handed)
                unfinished += !r->is_task_finished();
            most = std::max(most, unfinished);
        }
        pool->add_runnable(runnable);
    }

    ZubThreadPool* pool = nullptr;
    std::mutex mutex;
    std::vector<ZubSmartPtr<ZubRunnable>> handed;
    int most = 0;
};

// Code 1: the positional matcher; code 2: the rolling-hash matcher; each with a new indirect
// match space as model.
class MatcherAlgorithms : public Zub::Differentiation::DynamicText::AlgorithmsController
{
public:
    ZubSmartPtr<Zub::Differentiation::Seq::DiffAlgorithm> get_differentiation_algorithm(
        uint32_t code,
        ZubSmartPtr<Zub::Differentiation::Seq::IndirectMatchSpace>& match_space) const override
    {
        using namespace Zub::Differentiation::Seq;
        match_space.set(new IndirectMatchSpace());
        if (code == rolling_hash_code)
            return ZubSmartPtr<DiffAlgorithm>(rolling_hash_algorithm(16, 1048576).pointer());
        return ZubSmartPtr<DiffAlgorithm>(new PositionalMatchDiffAlgorithm());
    }
};

// The finest changes of the matcher of `code` run on this thread over the whole texts (the
// direct run the pool's comparisons are measured against).
inline ZubError direct_changes(const std::string& a, const std::string& b, uint32_t code,
                               std::vector<PositionalRun::Range>& changes)
{
    PositionalRun run(a, b);
    MatcherAlgorithms matchers;
    ZubSmartPtr<Zub::Differentiation::Seq::IndirectMatchSpace> model;
    const auto algorithm = matchers.get_differentiation_algorithm(code, model);
    const ZubError outcome = run.run(*algorithm);
    run.collect(changes);
    return outcome;
}

// One side of the comparison of `association` over [start, end) of `text`, read as it stands
// through a filtered input (its top and impoverished input).
inline Zub::Differentiation::DynamicText::DiffController::SPreparedTextEntry
association_side(Zub::Differentiation::DynamicText::DiffController::SAnnotatedTextAssociation* association,
                 const Zub::Differentiation::DynamicText::DiffController::SegmentedCoord* start,
                 const Zub::Differentiation::DynamicText::DiffController::SegmentedCoord* end,
                 const ZubSmartPtr<ZubTextEnumerator>& text)
{
    Zub::Differentiation::DynamicText::DiffController::SPreparedTextEntry side;
    side.item = association;
    side.range_start = start;
    side.range_end = end;
    side.encapsulation_code = association->encapsulation_code;
    side.filtered_input =
        ZubSmartPtr<Zub::Differentiation::Seq::TextSeqInput>(filtered_input(text).pointer());
    side.impoverished_input = side.filtered_input;
    return side;
}

// A controller comparing on its own pool. Without handler and limit, the pool and providers
// are the controller's own set-up (`reset`, `set_up_providers`) with `threads` workers;
// otherwise a provider task keeping at most `in_flight` runnables unfinished (0: one per
// processor) hands them to `handler` (the pool when null), started by `start`. Comparisons
// are launched over whole inputs and waited for on the controller's end signaler; the
// controller's teardown stops them.
class PoolController : public Zub::Differentiation::DynamicText::DiffController
{
public:
    using Provider = ComparisonTasksProvider;
    using Entry = SPreparedTextEntry;
    using Range = Zub::SRange2<unsigned long long>;
    using DiffController::apply_comparison_results;
    using DiffController::collect_delay;
    using DiffController::collect_results;
    using DiffController::comparison_providers;
    using DiffController::end_signaler;
    using DiffController::errors;
    using DiffController::launch_threshold;
    using DiffController::pool;
    using DiffController::preparation_provider;
    using DiffController::providers_task;
    using DiffController::prune_providers;
    using DiffController::set_algorithms_controller;
    using DiffController::stop_comparisons;

    explicit PoolController(int threads = 2, int in_flight = 0,
                            ZubRunnableHandler* handler = nullptr, bool start = true)
    {
        // The construction's own set-up goes: the pool is started again below with the
        // workers asked for.
        providers_task->finish();
        pool->cancel();
        if (!handler && in_flight == 0 && start)
        {
            const int32_t usual = default_thread_count;
            default_thread_count = threads;
            reset();
            set_up_providers();
            default_thread_count = usual;
        }
        else
        {
            reset();
            pool->set_thread_count(threads);
            providers_task = new ZubRunnableProviderTask(
                handler ? handler : pool.pointer(),
                in_flight ? in_flight : ZubSystem::get_online_processor_count(), false);
            end_signaler = new EndSignaler(0, 0);
            providers_task->add_provider(
                ZubRunnableProviderTask::ProviderPtr(preparation_provider.pointer()));
            if (start)
                this->start();
        }
        set_algorithms_controller(&matchers);
    }

    void start() { pool->add_runnable(ZubSmartPtr<ZubRunnable>(providers_task.pointer())); }

    // One side over [0, length) of `input` (its top and impoverished input).
    Entry side(const ZubSmartPtr<Zub::Differentiation::Seq::TextSeqInput>& input,
               unsigned long long length, uint32_t code)
    {
        Entry entry;
        coordinates.emplace_back(SCoord(nullptr, 0, 0));
        entry.range_start = &coordinates.back();
        coordinates.emplace_back(SCoord(nullptr, 0, length));
        entry.range_end = &coordinates.back();
        entry.encapsulation_code = code;
        entry.filtered_input = input;
        entry.impoverished_input = input;
        return entry;
    }

    // A provider set up to compare the two sides as one change, not yet given to the task.
    ZubSmartPtr<Provider>
    make_provider(Entry side0, Entry side1,
                  const ZubSmartPtr<ZubTaskListEndSignaler>& preparations = {},
                  int32_t tag = 0)
    {
        SComparisonScope scope;
        scope.status_flags = SDiffRangeStatus::must_compare_bit;
        scope.status_index = tag;
        ZubSmartPtr<Provider> provider(new Provider());
        provider->set_up(this, scope, std::move(side0), std::move(side1), preparations,
                         ZubRunnable::WeakSignaler(end_signaler.pointer()));
        comparison_providers.AddTail(provider);
        return provider;
    }
    void launch(const ZubSmartPtr<Provider>& provider)
    {
        providers_task->add_provider(ZubRunnableProviderTask::ProviderPtr(provider.pointer()));
    }
    // Waits between two steps; false when the wait was broken.
    bool wait_pass() { return comparison_providers.is_empty() || wait_for_comparisons(nullptr); }
    // Launches the comparison of two byte texts, each read through a filtered input; with
    // `prepare`, each input is first prepared over its whole text by a preparation task the
    // comparison waits for.
    ZubSmartPtr<Provider> launch_texts(const ZubSmartPtr<ZubTextEnumerator>& a,
                                       unsigned long long length_a,
                                       const ZubSmartPtr<ZubTextEnumerator>& b,
                                       unsigned long long length_b, uint32_t code,
                                       int32_t tag = 0, bool prepare = false)
    {
        using Zub::Differentiation::Seq::TextSeqInput;
        Entry sides[2] = {side(ZubSmartPtr<TextSeqInput>(filtered_input(a).pointer()), length_a, code),
                          side(ZubSmartPtr<TextSeqInput>(filtered_input(b).pointer()), length_b, code)};
        ZubSmartPtr<ZubTaskListEndSignaler> preparations;
        if (prepare)
        {
            preparations = new ZubTaskListEndSignaler();
            for (int s = 0; s < 2; ++s)
            {
                const unsigned long long length = s ? length_b : length_a;
                sides[s].preparation_task =
                    new SPreparationTask(sides[s].filtered_input, Zub::SRange1<unsigned long long>(0, length));
                preparations->add_task(ZubSmartPtr<ZubRunnable>(sides[s].preparation_task.pointer()), false);
            }
        }
        ZubSmartPtr<Provider> provider =
            make_provider(std::move(sides[0]), std::move(sides[1]), preparations, tag);
        launch(provider);
        // Queued once the provider waits for them (added to the pool's work afterwards).
        for (int s = 0; prepare && s < 2; ++s)
            preparation_provider->add_task(provider->sides[s].preparation_task);
        return provider;
    }

    // Collects until no provider is left, appending the finest changes of each result to
    // the list of its provider's tag, in collection order; false when a provider failed.
    bool wait_all(std::vector<std::vector<Range>>& changes)
    {
        for (;;)
        {
            CZUBList<SCollectedResult> results;
            while (collect_results(results))
                for (auto it = results.Begin(); it != results.End(); ++it)
                {
                    const size_t tag = size_t(it->scope.status_index);
                    if (changes.size() <= tag)
                        changes.resize(tag + 1);
                    for (uint32_t i = 0; i < it->changes.changes.nb_elem(); ++i)
                        changes[tag].push_back(it->changes.changes[i]);
                }
            if (comparison_providers.is_empty())
                break;
            end_signaler->semaphore().lock(100);
        }
        return errors.is_empty();
    }

    MatcherAlgorithms matchers;
    std::deque<SegmentedCoord> coordinates;
};

} // namespace vindle_test
