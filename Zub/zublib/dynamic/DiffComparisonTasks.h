// The diff controller's comparison tasks: one provider per launched comparison (a couple of
// files of one association over one range), owning the result space that cuts the work into
// changes that need details, and the tasks that detail one such change each on a worker
// thread with the algorithm its code names; and the collected results the controller
// applies.
//
// Units: positions are unsigned 64-bit indices of the files' texts; ranges half-open.
// Lock order: a provider's lock and its result space's lock are never held together, and
// every signal goes out after the lock that guarded it is released. Ownership: the
// controller's list holds the providers strongly, the result space and the wake-up
// forwarder weakly; a task holds a plain controller pointer, so the controller's teardown
// waits for its tasks (`stop_comparisons`).
#pragma once

#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/NoLockProgress.h"
#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/core/ZubRunnable.h"
#include "Zub/zublib/core/ZubRunnableProvider.h"
#include "Zub/zublib/core/ZubSignalersList.h"
#include "Zub/zublib/core/ZubTaskListEndSignaler.h"
#include "Zub/zublib/dynamic/DiffController.h"
#include "Zub/zublib/dynamic/DiffPreparationTasks.h"
#include "Zub/zublib/sequence/ResultSpace.h"

#include <atomic>
#include <cstdint>

namespace Zub::Differentiation::DynamicText
{

// One result taken from a finished comparison: its scope and one replacement of its result
// space (the compared range and the finest changes found over it).
struct DiffController::SCollectedResult
{
    SComparisonScope scope;
    Seq::ResultSpace::SAssociationChanges changes;
};

// Details one change of a comparison: runs the algorithm of the change's code over the two
// sides' inputs and gives the changes found to the result space. Handed out by the provider
// already recorded by the result space as running, it reports its end there exactly once
// (also when it is destroyed unrun). Runs once on a worker thread; the progress is read from
// any thread.
class DiffController::SComparisonTask final
    : public ZubCountedRunnable<ZubWatchableForwarder<ZubRunnable>>,
      public Seq::ResultSpace::DetailingTask
{
public:
    SComparisonTask() = default;
    ~SComparisonTask() override;

    // Prepares the sides that need it over the change, measures the stretch, runs the
    // algorithm and reports the outcome (failures other than 1004 to the controller's error
    // list); the breaker argument is not used (the result space's breaker is polled).
    void run(bool threaded, bool& again, ZubRunnableBreaker* breaker) override;
    bool is_threadable() const override { return true; }
    bool supports_end_signaler() const override { return true; }
    ZubError get_completion_state() const override;
    // The algorithm's progress converted to items of the source texts (0 until it reports).
    uint64_t get_progression_as_source_text() const override;
    // Makes the task end with `code` without running the algorithm (a side's preparation
    // failed, or the task could not be set up); before the task runs.
    void set_failure(int code, const ZubDescStr& description);

    DiffController* controller = nullptr;
    SComparisonScope scope;
    ZubSmartPtr<Seq::TextSeqInput> inputs[2];
    bool prepare_needed[2] = {false, false};
    ZubSmartPtr<Seq::DiffAlgorithm> algorithm;
    Seq::SComparisonRange range;
    ZubSmartPtr<Seq::ResultSpace> result_space;
    ZubSmartPtr<Seq::IndirectMatchSpace> match_space;
    Zub::NoLockProgress progress;
    // Items of the source texts per item of the algorithm's stretch.
    double ratio = 0;

private:
    // Tells the result space once that this task ended.
    void report_done(bool failed);

    std::atomic<bool> m_measured{false};
    std::atomic<bool> m_reported{false};
    int m_outcome = 0;
    int m_failure = 0;
    ZubDescStr m_failure_description;
};

// The source of one comparison's tasks for the controller's pool. Waits until the sides'
// preparations ended, then hands out one task per change its result space offers; reports
// itself exhausted (and fires its end signalers once) when the result space is finished or
// the comparison was stopped. Also the receiver of its result space's events, which wake a
// pool query that found nothing. Reference counted (atomic, start 0) through its signaler
// count, so that weak pointers can follow it.
class DiffController::ComparisonTasksProvider final
    : public ZubRunnableProvider,
      public Seq::ResultSpace::EventSignaler
{
public:
    using EndSignalers = Zub::SignalersList<ZubRunnable::SignalerTraits>;
    using Signaler = ZubRunnableProvider::Signaler;

    ComparisonTasksProvider();

    void add_ref(int n = 0) override;
    bool release(int n = 0) override;
    int32_t get_ref_count(int n = 0) const override;
    bool query_runnable(ZubSmartPtr<ZubRunnable>& runnable, bool& exhausted,
                        const ZubSmartPtr<Signaler>& signaler) override;
    void cancel_query_runnable(Signaler* signaler) override;
    // A result-space event: wakes the kept query (its content is not read).
    void signal(const Seq::ResultSpace::SResultSpaceEvent& event) override;

    // Prepares the provider for one comparison: takes the two side entries, the scope and
    // the counter of the sides' preparations (null: nothing to wait for; the provider becomes
    // its target), adds `end` to the end signalers, fills the algorithms table from side 0's
    // code and initialises the result space (one change over the range for a scope that
    // must be compared, else the excerpt's changes of the scope). Controller's thread; 0.
    int set_up(DiffController* owner, const SComparisonScope& comparison,
               SPreparedTextEntry&& side0, SPreparedTextEntry&& side1,
               const ZubSmartPtr<ZubTaskListEndSignaler>& preparation_counter,
               const ZubRunnable::WeakSignaler& end);
    // The change a comparison that must be compared starts from: the whole range, needing
    // details with the low 16 bits of `code`, at detail level `entries` modulo 4.
    static Seq::SChange seed_change(const Zub::SRange2<unsigned long long>& range, uint32_t code,
                                    uint32_t entries);
    // The entry of `code` in the table; 1003 "using un-cached algorithms code N".
    const SIdentifiedDiffAlgorithm& find_algorithm(uint32_t code) const;
    // Gives a task handed out for a change of `code` (0: the scope's own algorithm) its
    // algorithm, match space and inputs; a task that cannot be set up ends with the error.
    void set_up_task(SComparisonTask& task, int32_t code);
    // The comparison's results will not be used: no more task is handed out, running
    // algorithms stop at their next poll, the kept query is woken.
    void stop();
    bool is_stopped() const { return stopped.load(std::memory_order_acquire); }
    // Preparations ended (or none).
    bool is_prepared() const;
    // Whether the end signalers have fired.
    bool has_reported_finished() const { return m_fired.load(std::memory_order_acquire); }
    // The two-sided range compared (starts, then ends).
    const Zub::SRange2<unsigned long long>& get_range() const { return m_range; }

    // Monotonic milliseconds of the last time-driven collection (construction first).
    uint64_t last_collect = 0;
    const ZubSmartPtr<Seq::ResultSpace> result_space;
    std::atomic<bool> stopped{false};
    DiffController* controller = nullptr;
    AlgorithmsTable algorithms;
    SComparisonScope scope;
    SPreparedTextEntry sides[2];
    ZubSmartPtr<ZubTaskListEndSignaler> preparations;

private:
    // Relays the end of the preparations to the provider, which it follows weakly.
    class PreparationsEnd;

    ~ComparisonTasksProvider() override;

    // The kept query's signaler, taken under the lock and signalled after it.
    void wake_query();

    mutable ZubCriticalSection m_lock;
    // Guarded by m_lock.
    ZubSmartPtr<Signaler> m_waiting_query;
    // Counts the wake-ups, so that a query can tell it missed one while it looked.
    uint64_t m_wakes = 0;
    std::atomic<bool> m_fired{false};
    EndSignalers m_end_signalers{&m_lock, true, &m_fired};
    Zub::SRange2<unsigned long long> m_range;
    ZubSmartPtr<ZubRunnable::Signaler> m_preparations_end;
};

} // namespace Zub::Differentiation::DynamicText
