// The diff controller's comparison tasks, their providers, and the controller's collection,
// pruning and stopping of the launched comparisons.
#include "Zub/zublib/dynamic/DiffComparisonTasks.h"

#include "Zub/zublib/core/ZubLocker.h"
#include "Zub/zublib/core/ZubSemaphoreRunnableEndSignalerT.h"
#include "Zub/zublib/sequence/NullChangeList.h"
#include "Zub/zublib/sequence/TChangeList.h"

#include <chrono>
#include <new>
#include <utility>

namespace Zub::Differentiation::DynamicText
{

namespace
{

// The clamp matters because the operands are unsigned: a reversed pair such as (5, 3) would
// otherwise wrap to a huge length instead of giving 0.
unsigned long long extent(unsigned long long start, unsigned long long end)
{
    return end > start ? end - start : 0;
}

// Adds the lengths of the two sides, so a range covering [10, 30) on side 0 and [10, 15) on side 1
// has size 25. Task progress is measured in this summed unit.
unsigned long long size_of(const Zub::SRange2<unsigned long long>& r)
{
    return extent(r.start[0], r.end[0]) + extent(r.start[1], r.end[1]);
}

// Waits on a semaphore in slices of 100 ms until it is taken.
void take(ZubSemaphore& semaphore)
{
    // A non-zero result means the slice ran out, so the loop has no exit but success. Call it only
    // for an end that is certain to be posted.
    while (semaphore.lock(100) != 0)
    {
    }
}

} // namespace

// ---- Comparison task --------------------------------------------------------------------

DiffController::SComparisonTask::~SComparisonTask()
{
    // Handed out but never run (the pool threw it away): the result space must not keep
    // waiting for it.
    report_done(true);
    m_watched.kill_watchable();
}

// Both run and the destructor come here, and the exchange lets just the first one through. The
// null test stands first: a task that got no request has no result space and must report nothing.
void DiffController::SComparisonTask::report_done(bool failed)
{
    if (!result_space || m_reported.exchange(true, std::memory_order_acq_rel))
        return;
    result_space->detailing_task_done(this, failed);
}

// The fields are plain, not atomic, so this has to happen before the task is given to the pool.
// Codes below 1000 have no effect, since run tests for 1000 and above; a second call replaces the
// first.
void DiffController::SComparisonTask::set_failure(int code,
                                                              const ZubDescStr& description)
{
    m_failure = code;
    m_failure_description = description;
}

// One outcome code is carried through the stages, and a value of 1000 or more skips those that
// remain. The two kinds of exception caught here become codes too, so the steps after the try
// block record and report the end in one place.
void DiffController::SComparisonTask::run(bool, bool& again, ZubRunnableBreaker*)
{
    again = false;
    set_started();
    // The description belongs to the thread, not to the task. Clearing it keeps a message left by
    // earlier work on this thread from being attached to a failure of this run.
    ZubError::clear_thread_description();
    int outcome = 0;
    ZubDescStr description;
    try
    {
        // Tested before the members are: a task whose set-up broke off halfway may lack inputs or
        // a match space, and must end with its recorded error rather than with 1007.
        if (m_failure >= 1000)
        {
            outcome = m_failure;
            description = m_failure_description;
        }
        else if (!result_space || !algorithm || !match_space || !inputs[0] || !inputs[1])
            throw ZubError(1007, "comparison task run before it was handed out");
        ZubRunnableBreaker* const breaker = result_space ? result_space->runnables_breaker() : nullptr;
        for (int side = 0; outcome < 1000 && side < 2; ++side)
        {
            // An input shared with the scope's own algorithm was handled by the preparations the
            // provider waited for; one that set_up_task made for this task alone still has to be
            // prepared here.
            if (!prepare_needed[side])
                continue;
            // Just this side's part of the change is prepared: starts (100, 200) with ends (150,
            // 260) give [100, 150) for side 0 and [200, 260) for side 1.
            const Zub::SRange1<unsigned long long> change(range.change.start[side],
                                                          range.change.end[side]);
            const ZubError prepared = inputs[side]->prepare(change, breaker);
            if (prepared.is_failure())
            {
                outcome = prepared.code();
                description = ZubError::get_thread_description().message;
            }
        }
        if (outcome < 1000)
        {
            // The mapping two lines down goes through these spaces, so they are set first, and
            // they are taken from the inputs after any preparation has run.
            match_space->set_coordinate_spaces(inputs[0]->get_coordinate_space(),
                                               inputs[1]->get_coordinate_space());
            range.stretch = match_space->map_to_algorithm_space(range.change);
            const unsigned long long s = size_of(range.stretch);
            const unsigned long long c = size_of(range.change);
            // Algorithm items to source items: the algorithm's stretch may be smaller than
            // the change (filtered items) but its progress counts source text.
            ratio = s ? double(c) / double(s) : 0.0;
            progress.set_maximum(s);
            // Publishes ratio and the progress maximum to threads that read the progress. The
            // release pairs with the acquire load in get_progression_as_source_text; setting the
            // flag before ratio is written would let a reader see a half-made state.
            m_measured.store(true, std::memory_order_release);
            Seq::Input* const sides[2] = {inputs[0].pointer(), inputs[1].pointer()};
            ZubSmartPtr<Seq::DiffAlgorithm::SAddendum> addendum;
            const ZubError result =
                algorithm->differentiate(sides, range, match_space.pointer(), result_space.pointer(),
                                         &progress, breaker, &addendum);
            outcome = result.code();
            if (result.is_failure())
                description = ZubError::get_thread_description().message;
        }
    }
    catch (const ZubError& error)
    {
        outcome = error.code();
        description = ZubError::get_thread_description().message;
    }
    catch (const std::bad_alloc&)
    {
        outcome = 1024;
        description = ZubDescStr("Insufficient memory");
    }
    // Has to precede set_task_finished: get_completion_state reads this plain integer from other
    // threads once the task counts as finished.
    m_outcome = outcome;
    // The error goes to the list before the end is reported: a controller that stops waits
    // only for that report, after which the task no longer touches it.
    if (outcome >= 1000 && outcome != 1004 && controller)
        controller->add_error(outcome, description);
    // Code 1004 is kept out of the error list but still counts as failed here, being at least
    // 1000. The space hears of the end before the task is marked finished, so a complete space
    // does not prove that is_task_finished is already true.
    report_done(outcome >= 1000);
    set_task_finished();
}

// Gives 0 while the task has not finished, so a 0 means success only together with
// is_task_finished.
ZubError DiffController::SComparisonTask::get_completion_state() const
{
    return is_task_finished() ? ZubError(m_outcome) : ZubError(0);
}

uint64_t DiffController::SComparisonTask::get_progression_as_source_text() const
{
    if (!m_measured.load(std::memory_order_acquire))
        return 0;
    // If 160 source items map to a stretch of 80 algorithm items, ratio is 2 and a progress of 40
    // is reported as 80. Fractions are cut off.
    return uint64_t(double(progress.get_value()) * ratio);
}

// ---- Provider ---------------------------------------------------------------------------

// Told when the last preparation of the sides ended; wakes the provider's kept query.
class DiffController::ComparisonTasksProvider::PreparationsEnd final : public ZubRunnable::Signaler
{
public:
    explicit PreparationsEnd(ComparisonTasksProvider* provider)
        : m_provider(static_cast<Seq::ResultSpace::EventSignaler*>(provider))
    {
    }
    void signal(ZubRunnable*) override
    {
        // The promoted pointer keeps the provider alive for the length of the call, or is null
        // when the provider is gone. The downcast is valid because the constructor accepts nothing
        // but a ComparisonTasksProvider.
        if (ZubSmartPtr<Seq::ResultSpace::EventSignaler> alive = m_provider.promote())
            static_cast<ComparisonTasksProvider*>(alive.pointer())->wake_query();
    }

private:
    // Weak because the provider owns this relay through m_preparations_end; a strong pointer back
    // would form a cycle and neither would be freed.
    ZubWeakPtr<Seq::ResultSpace::EventSignaler> m_provider;
};

// The provider owns the result space, so it registers itself there weakly to avoid a cycle.
// Starting last_collect at the current time makes an unfinished comparison wait one full collect
// delay before its first partial collection.
DiffController::ComparisonTasksProvider::ComparisonTasksProvider()
    : last_collect(monotonic_milliseconds()), result_space(new Seq::ResultSpace())
{
    const ZubWeakPtr<Seq::ResultSpace::EventSignaler> self(
        static_cast<Seq::ResultSpace::EventSignaler*>(this));
    result_space->add_detail_signaler(self);
    result_space->add_completion_signaler(self);
}

DiffController::ComparisonTasksProvider::~ComparisonTasksProvider() = default;

// This and the two methods below send every reference to the one count kept by EventSignaler, so
// pointers held through either base class share a single lifetime.
void DiffController::ComparisonTasksProvider::add_ref(int n)
{
    Seq::ResultSpace::EventSignaler::add_ref(n);
}

bool DiffController::ComparisonTasksProvider::release(int n)
{
    return Seq::ResultSpace::EventSignaler::release(n);
}

int32_t DiffController::ComparisonTasksProvider::get_ref_count(int n) const
{
    return Seq::ResultSpace::EventSignaler::get_ref_count(n);
}

// Compares ended with added preparations and does not ask whether they succeeded; a failed one is
// picked up later by set_up_task.
bool DiffController::ComparisonTasksProvider::is_prepared() const
{
    return !preparations || preparations->get_ended_count() == preparations->get_added_count();
}

// The order of the steps counts: the sides must be in place before the algorithms table is filled
// from side 0's code, and the table before the seed change is built from its size. Both entries
// are moved from, so the caller must not go on using them.
int DiffController::ComparisonTasksProvider::set_up(
    DiffController* owner, const SComparisonScope& comparison, SPreparedTextEntry&& side0,
    SPreparedTextEntry&& side1, const ZubSmartPtr<ZubTaskListEndSignaler>& preparation_counter,
    const ZubRunnable::WeakSignaler& end)
{
    sides[0] = std::move(side0);
    sides[1] = std::move(side1);
    preparations = preparation_counter;
    scope = comparison;
    controller = owner;
    m_end_signalers.add_signaler(end, nullptr);
    controller->fill_algorithms(sides[0].encapsulation_code, true, algorithms);

    for (int side = 0; side < 2; ++side)
    {
        const SPreparedTextEntry& entry = sides[side];
        // A side lacking either bound is taken as the empty range [0, 0).
        const bool ranged = entry.range_start && entry.range_end;
        m_range.start[side] =
            ranged ? SPositionedTextItem::absolute_position(*entry.range_start) : 0;
        m_range.end[side] = ranged ? SPositionedTextItem::absolute_position(*entry.range_end) : 0;
    }

    if ((scope.status_flags & SDiffRangeStatus::must_compare_bit) != 0)
    {
        Seq::TChangeList list;
        if (list.append(seed_change(m_range, sides[0].encapsulation_code,
                                    algorithms.nb_elem())) < 0)
            throw ZubError(1024);
        result_space->initialize(0, 1, list, m_range);
    }
    else
    {
        // The low 16 bits index the pair and bit 16 selects the dependent excerpt: 0x10003 means
        // pair 3, dependent. Whenever the association, index or excerpt is missing, list stays
        // null and the empty change list is used instead.
        const int p = int(scope.pair & 0xFFFF);
        SAnnotatedTextAssociation* a = scope.association;
        const Seq::IChangeListConst* list = nullptr;
        if (a && p >= 0 && uint32_t(p) < controller->files_pairs.nb_elem())
        {
            if ((scope.pair & SComparisonScope::dependent_bit) != 0)
            {
                const int d = controller->files_pairs[uint32_t(p)].dependent_index;
                if (d >= 0 && size_t(d) < a->dependent_excerpts.size() &&
                    a->dependent_excerpts[size_t(d)])
                    list = controller->get_dependent_changes(*a, d, p).pointer();
            }
            else if (size_t(p) < a->built_in_excerpts.size() && a->built_in_excerpts[size_t(p)])
            {
                list = controller->get_pair_changes(*a, p).pointer();
            }
        }
        if (!list)
            list = &Seq::NullChangeList::instance();
        const unsigned long count = list->nb_elem();
        // The scope's indices are clamped to the list: with 6 changes, a scope of [4, 9) becomes
        // [4, 6) and one of [8, 9) becomes the empty [6, 6).
        const unsigned long first = scope.first_change < count ? scope.first_change : count;
        const unsigned long last = scope.end_change < count ? scope.end_change : count;
        result_space->initialize(first, last > first ? last : first, *list, m_range);
    }

    if (preparations)
    {
        // The member keeps the relay alive, as the counter receives just a weak reference. It is
        // installed after the result space is initialised, so that a wake-up arriving through it
        // finds a provider ready to be queried.
        m_preparations_end = new PreparationsEnd(this);
        preparations->set_target(ZubRunnable::WeakSignaler(m_preparations_end.pointer()));
    }
    return 0;
}

Seq::SChange
DiffController::ComparisonTasksProvider::seed_change(const Zub::SRange2<unsigned long long>& range,
                                                     uint32_t code, uint32_t entries)
{
    Seq::SChange whole(range);
    whole.set_needs_details(true);
    whole.set_diff_algo(code & 0xFFFF);
    // The level wraps with the table size: 3 entries give level 3, 4 give 0 and 5 give 1.
    whole.set_detail_level(entries % 4);
    return whole;
}

const DiffController::SIdentifiedDiffAlgorithm&
DiffController::ComparisonTasksProvider::find_algorithm(uint32_t code) const
{
    return DiffController::find_algorithm(algorithms, code);
}

// The request is already counted as running, and an error thrown from here would end the
// pool's provider task: a task that cannot be set up ends with the error instead of running.
void DiffController::ComparisonTasksProvider::set_up_task(SComparisonTask& task, int32_t code)
{
    // The changes an edit merged name no algorithm: the scope's own details them.
    if (code == 0)
        code = int32_t(sides[0].encapsulation_code & 0xFFFF);
    try
    {
        const SIdentifiedDiffAlgorithm& entry = find_algorithm(uint32_t(code));
        task.algorithm = entry.algorithm;
        // Each task gets its own match space, because run stores the coordinate spaces of its
        // inputs in it while other tasks may be running.
        ZubSmartPtr<Seq::IMatchSpace> fresh = entry.match_space->new_instance();
        task.match_space.set(dynamic_cast<Seq::IndirectMatchSpace*>(fresh.pointer()));
        if (!task.match_space)
            throw ZubError(1003, "the model match space made no indirect match space");
        // A provisional change it leaves carries this algorithm's own code.
        task.match_space->set_changes_diff_algo(code);
        const bool own = uint32_t(code) == sides[0].encapsulation_code;
        for (int side = 0; side < 2; ++side)
        {
            SPreparedTextEntry& entry_side = sides[side];
            if (own)
            {
                task.inputs[side] = entry_side.filtered_input;
                task.prepare_needed[side] = false;
            }
            else
            {
                if (!entry.input_encapsulation)
                    throw ZubError(1003, "a detailing algorithm without input encapsulation");
                // The table's input serves as a model for a new one, laid over the side's
                // impoverished input. Its preparation is left to run, which does it on the worker
                // and for the requested change alone.
                task.inputs[side] = entry.input_encapsulation->create_similar();
                if (!task.inputs[side])
                    throw ZubError(1024);
                task.inputs[side]->set_source_input(entry_side.impoverished_input);
                task.prepare_needed[side] = true;
            }
            // A failed preparation leaves an incomplete input: the comparison reports that
            // failure instead of running over it.
            const ZubSmartPtr<SPreparationTask>& preparation = entry_side.preparation_task;
            if (preparation && preparation->is_task_finished())
            {
                // The test is made for each side in turn, so if both preparations failed the task
                // ends with side 1's error.
                const ZubError state = preparation->get_completion_state();
                if (state.is_failure())
                    task.set_failure(state.code(), preparation->get_outcome_description().message);
            }
        }
    }
    catch (const ZubError& error)
    {
        task.set_failure(error.code(), ZubError::get_thread_description().message);
    }
    catch (const std::bad_alloc&)
    {
        task.set_failure(1024, ZubDescStr("Insufficient memory"));
    }
}

// Three answers are possible: true with a runnable; false with exhausted clear, where the signaler
// is kept and signalled when it is worth asking again; false with exhausted set, after which
// nothing more will come.
bool DiffController::ComparisonTasksProvider::query_runnable(ZubSmartPtr<ZubRunnable>& runnable,
                                                             bool& exhausted,
                                                             const ZubSmartPtr<Signaler>& signaler)
{
    uint64_t wakes_before;
    {
        ZubLocker locker(&m_lock);
        locker.lock(-1, 0);
        // Read before anything is examined. A wake-up during the search finds no signaler of this
        // query to call, and the changed count is then the one trace it leaves.
        wakes_before = m_wakes;
    }
    bool finished = is_stopped();
    if (!finished && is_prepared())
    {
        // Made before it is known whether there is work, because the result space records the
        // task's address along with the request.
        ZubSmartPtr<SComparisonTask> task(new SComparisonTask());
        int32_t code = 0;
        if (result_space->next_detailing_request(task->range, code, task.pointer()))
        {
            // From here the result space counts the task as running; it reports its end
            // (or its destruction) there.
            task->result_space = result_space;
            if (is_stopped())
            {
                // Stopped while the request was taken: the stop may already have seen the
                // space complete, so no task may run now.
                task.empty();
                // Emptying the pointer above destroys the unrun task, whose destructor reports it
                // as failed; the space can then still complete.
                finished = true;
            }
            else
            {
                task->controller = controller;
                task->scope = scope;
                set_up_task(*task, code);
                runnable = ZubSmartPtr<ZubRunnable>(task.pointer());
                return true;
            }
        }
        else
        {
            // This task was never given the result space, so its destruction reports nothing
            // there.
            task.empty();
            // Having no request now is not the end: tasks still running may lead to further ones,
            // so completeness is asked separately.
            finished = result_space->is_complete();
        }
    }

    if (!finished)
    {
        exhausted = false;
        bool missed;
        {
            ZubLocker locker(&m_lock);
            locker.lock(-1, 0);
            // Storing the signaler and comparing the count under one hold of the lock leaves no
            // gap: a wake-up either came earlier and is seen as missed, or comes later and finds
            // the signaler.
            m_waiting_query = signaler;
            missed = m_wakes != wakes_before;
        }
        // A wake-up came while this query looked: the caller asks again at once.
        if (missed && signaler)
            signaler->signal(nullptr);
        return false;
    }

    // The stopped flag is raised before stop closes the space, so a query may get here in between;
    // closing it here as well keeps this path independent of how far stop has come.
    if (is_stopped())
        result_space->end_of_requests();
    exhausted = true;
    ZubLocker locker(&m_lock);
    locker.lock(-1, 0);
    m_waiting_query.empty();
    // An exhausted provider may be asked again; the exchange lets the first such query alone fire
    // the end signalers.
    if (m_fired.exchange(true, std::memory_order_acq_rel))
        return false;
    m_end_signalers.send_signal_i(nullptr, locker);
    return false;
}

void DiffController::ComparisonTasksProvider::cancel_query_runnable(Signaler*)
{
    // Declared before the locker so that the signaler's reference is dropped after the lock is
    // released, since that release may run a destructor. The argument is ignored: at most one
    // query is kept.
    ZubSmartPtr<Signaler> dropped;
    ZubLocker locker(&m_lock);
    locker.lock(-1, 0);
    dropped = std::move(m_waiting_query);
    locker.release();
}

void DiffController::ComparisonTasksProvider::wake_query()
{
    ZubSmartPtr<Signaler> waiting;
    {
        ZubLocker locker(&m_lock);
        locker.lock(-1, 0);
        // Counted even when no query is waiting, for the sake of one that is searching at this
        // moment. The signaler is copied, not taken, so later events can signal it again until it
        // is replaced or dropped.
        ++m_wakes;
        waiting = m_waiting_query;
    }
    if (waiting)
        waiting->signal(nullptr);
}

void DiffController::ComparisonTasksProvider::signal(const Seq::ResultSpace::SResultSpaceEvent&)
{
    wake_query();
}

void DiffController::ComparisonTasksProvider::stop()
{
    // Raised before the rest: query_runnable looks at it again after taking a request, so a
    // request taken while the stop is under way is dropped instead of run.
    stopped.store(true, std::memory_order_seq_cst);
    result_space->set_will_result_be_used(false);
    result_space->runnables_breaker()->set_go_on(false);
    // No request is handed out any more, so the space completes once its running tasks end.
    result_space->end_of_requests();
    // Lets the kept query come back, find the provider stopped and report it exhausted.
    wake_query();
}

// ---- Controller -------------------------------------------------------------------------

uint64_t DiffController::monotonic_milliseconds()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

void DiffController::remove_provider(ProvidersList::Node* node)
{
    remove_provider(comparison_providers, node);
}

void DiffController::remove_provider(ProvidersList& list, ProvidersList::Node* node)
{
    if (!node)
        return;
    // Holds the provider until the function returns, because scope refers into it and the list's
    // reference may be the last one.
    const ZubSmartPtr<ComparisonTasksProvider> provider = node->value;
    const SComparisonScope& scope = provider->scope;
    // A scope without association marks nothing busy.
    if (scope.association && (scope.pair & 0xFFFF) < files_pairs.nb_elem())
        set_busy(scope, false);
    list.remove_node(node);
}

bool DiffController::collect_results(CZUBList<SCollectedResult>& results)
{
    // Calling again means the results of the previous pass have been dealt with, so the providers
    // that were kept busy for them can go now.
    release_collected_providers();
    results.Empty();
    const uint64_t now = monotonic_milliseconds();
    // Doubles as the identifier of a scope without association; results from such a scope
    // therefore narrow the pass by pair alone.
    constexpr unsigned long long any = ~0ull;
    unsigned long long pattern_association = any;
    uint32_t pattern_pair = ~0u;
    CZUBList<Seq::ResultSpace::SAssociationChanges> taken;
    for (auto* node = comparison_providers.Begin().node(); node;)
    {
        // Read in advance because the node may be removed or moved to the other list below.
        auto* const next = node->next;
        ComparisonTasksProvider& provider = *node->value;
        const SComparisonScope& scope = provider.scope;
        const unsigned long long identifier =
            scope.association ? scope.association->identifier : any;
        if ((pattern_association != any && pattern_association != identifier) ||
            (pattern_pair != ~0u && pattern_pair != scope.pair))
        {
            node = next;
            continue;
        }
        // Asked before the changes are taken. Asked afterwards, a comparison ending in between
        // would be retired with its last changes still uncollected.
        const bool finished = provider.result_space->is_complete();
        if (!finished)
        {
            // Deadlines are compared on the monotonic clock only; one past the clock's
            // range never comes.
            const uint64_t deadline = provider.last_collect > ~0ull - collect_delay
                                          ? ~0ull
                                          : provider.last_collect + collect_delay;
            // The deadline itself still waits: with a last collection at 1000 and a delay of 500,
            // the provider is passed over at 1500 and collected at 1501.
            if (now <= deadline)
            {
                node = next;
                continue;
            }
            provider.last_collect = now;
        }
        if (provider.result_space->has_failed())
        {
            remove_provider(node);
            node = next;
            continue;
        }
        provider.result_space->collect_association_changes(taken);
        // A provider that had nothing to give does not narrow the pass. Those skipped by the
        // narrowing stay listed for a later call.
        if (!taken.is_empty() && pattern_association == any)
        {
            pattern_association = identifier;
            pattern_pair = scope.pair;
        }
        while (auto* changes = taken.Begin().node())
        {
            taken.unchain(changes);
            auto* result = CZUBList<SCollectedResult>::new_node();
            // The scope is copied, since the provider may be released before the result is used.
            result->value.scope = scope;
            result->value.changes = std::move(changes->value);
            CZUBList<Seq::ResultSpace::SAssociationChanges>::free_node(changes);
            results.chain_at_end(result);
        }
        if (finished)
        {
            // Still busy: the file's recorded edits must outlive the check of its results.
            comparison_providers.unchain(node);
            collected_providers.chain_at_end(node);
        }
        node = next;
    }
    return !results.is_empty();
}

void DiffController::release_collected_providers()
{
    // Each removal unlinks the head, which is what ends the loop.
    while (auto* node = collected_providers.Begin().node())
        remove_provider(collected_providers, node);
}

void DiffController::prune_providers()
{
    for (auto* node = comparison_providers.Begin().node(); node;)
    {
        auto* const next = node->next;
        // A count of 1 is the list's own reference. Any other strong pointer to a provider held
        // during this call keeps it from being pruned.
        if (node->value->get_ref_count(0) == 1)
            remove_provider(node);
        node = next;
    }
    if (comparison_providers.is_empty())
        launch_threshold = -1000;
}

void DiffController::stop_provider(const ZubSmartPtr<ComparisonTasksProvider>& provider,
                                   SpaceEndSignaler& ended)
{
    provider->stop();
    if (providers_task)
        providers_task->remove_provider(ZubRunnableProviderTask::ProviderPtr(provider.pointer()));
    // Whether or not the provider task still listed it, tasks of the provider may be
    // running: the space completes when the last of them ended.
    provider->result_space->add_completion_signaler(
        ZubWeakPtr<Seq::ResultSpace::EventSignaler>(&ended));
}

void DiffController::wait_for_stopped(SpaceEndSignaler& ended, int count)
{
    for (int i = 0; i < count; ++i)
        take(ended.semaphore());
}

// All the stops are issued first and the waits come last, so the comparisons wind down side by
// side. The providers stay in the list with their busy marks; removing them is left to the caller.
void DiffController::stop_comparisons(int file)
{
    using TaskEnd = ZubSemaphoreRunnableEndSignalerT<ZubRunnable*>;
    // No maximum: every end posted before the waits begin must be counted.
    ZubSmartPtr<SpaceEndSignaler> spaces_ended(new SpaceEndSignaler(0, 0));
    ZubSmartPtr<TaskEnd> preparations_ended(new TaskEnd(0, 0));
    int space_waits = 0;
    for (auto* node = comparison_providers.Begin().node(); node; node = node->next)
    {
        const ZubSmartPtr<ComparisonTasksProvider>& provider = node->value;
        const int p = int(provider->scope.pair & 0xFFFF);
        // With a file given, a provider whose pair index is out of range or whose pair does not
        // contain the file is left running; with -1 none is passed over.
        if (file != -1)
        {
            if (uint32_t(p) >= files_pairs.nb_elem())
                continue;
            const SFilesPair& pair = files_pairs[uint32_t(p)];
            if (pair.first_file != file && pair.second_file != file)
                continue;
        }
        stop_provider(provider, *spaces_ended);
        ++space_waits;
    }
    int preparation_waits = 0;
    if (preparation_provider)
    {
        // The signalers are handed out by reference or weakly, so the two local pointers must live
        // until the last wait below is over.
        const ZubRunnable::WeakSignaler end(preparations_ended.pointer());
        if (file != -1)
            preparation_provider->cancel_file_preparations(uint32_t(file), end,
                                                           preparation_waits);
        else
            for (uint32_t f = 0; f < preparation_provider->get_files_count(); ++f)
                preparation_provider->cancel_file_preparations(f, end, preparation_waits);
    }
    // One take per stopped provider, then one per preparation counted by the cancellations. A
    // count higher than the ends actually posted would block here for good.
    wait_for_stopped(*spaces_ended, space_waits);
    for (int i = 0; i < preparation_waits; ++i)
        take(preparations_ended->semaphore());
}

} // namespace Zub::Differentiation::DynamicText
