// The diff controller's start-up (defaults, pool and providers), its on/off switch and
// re-initialisation, the error list's taking, its wait between passes, the stop of one
// file's work, and its teardown.
#include "Zub/zublib/dynamic/DiffComparisonTasks.h"
#include "Zub/zublib/dynamic/DiffPreparationTasks.h"

#include "Zub/zublib/core/ZubLocker.h"
#include "Zub/zublin/platform/ZubSystem.h"

#include <cstdint>
#include <limits>

namespace Zub::Differentiation::DynamicText
{

int32_t DiffController::default_thread_count = 2;

void DiffController::reset()
{
    // A document declares one association per field: the registry's buckets grow with it,
    // or every lookup would walk chains as long as the fields.
    identified_items.set_growing(true);
    identifier_counter = 0;
    root_association_identifier = 0;
    started = false;
    compared_pairs_only = true;
    option_int = -1;
    option_byte = 1;
    reparse_distance_divisor = 10;
    reparse_distance_floor = 16384;
    collect_delay = 4611686018427387903ull;
    if (!pool)
        pool = new ZubThreadPool(-1, 0);
    pool->set_thread_count(default_thread_count);
    base_coordinate_space = new Seq::ShiftedCoordinateSpace();
    option_byte_2 = 1;
    option_group_byte = 0;
    second_limit = 4611686018427387903ull;
    option_value = 0;
    for (uint8_t& flag : option_flags)
        flag = 0;
}

void DiffController::set_up_providers()
{
    for (auto a = associations.Begin(); a != associations.End(); ++a)
        identified_items.Remove(a->identifier);
    associations.Empty();
    algorithms_controller = nullptr;

    // A task of an earlier set-up ends on its own.
    if (providers_task)
        providers_task->finish();
    if (!pool)
        pool = new ZubThreadPool(-1, 0);
    providers_task = new ZubRunnableProviderTask();
    providers_task->setup(pool.pointer(), ZubSystem::get_online_processor_count(), false);
    pool->add_runnable(ZubSmartPtr<ZubRunnable>(providers_task.pointer()));
    end_signaler = new EndSignaler(0, 0);
    preparation_provider = new PreparationTasksProvider(this);
    preparation_provider->set_files_count(files.nb_elem());
    providers_task->add_provider(
        ZubRunnableProviderTask::ProviderPtr(preparation_provider.pointer()));
}

bool DiffController::set_active(bool on)
{
    const bool was = started;
    if (was == on)
        return was;
    started = on;
    if (on)
        dispatch_demands();
    else
        stop_comparisons(-1);
    return was;
}

void DiffController::reinitialise()
{
    stop_comparisons(-1);
    // The stopped comparisons refer to the associations that the start-up destroys: they
    // go first, their busy marks cleared.
    release_collected_providers();
    while (auto* node = comparison_providers.Begin().node())
        remove_provider(node);
    launch_threshold = -1000;
    reset();
    set_up_providers();
}

void DiffController::take_errors(CZUBList<SError>& list)
{
    ZubLocker locker(&errors_lock);
    locker.lock(-1, 0);
    list.Empty();
    list = std::move(errors);
    errors.Empty();
}

bool DiffController::wait_for_comparisons(ZubRunnableBreaker* breaker)
{
    constexpr long long never = std::numeric_limits<long long>::max();
    long long deadline = never;
    if (const auto* oldest = comparison_providers.Begin().node())
    {
        if (oldest->value->get_ref_count(0) == 1)
            return true;
        const unsigned long long last = oldest->value->last_collect;
        deadline = last > (unsigned long long)never - collect_delay ? never
                                                                     : (long long)(last + collect_delay);
    }
    if (deadline <= (long long)monotonic_milliseconds())
        return true;
    if (!end_signaler)
        return true;
    ZubSemaphore& ends = end_signaler->semaphore();
    if (breaker)
    {
        if (!breaker->vrb_wait_for_lock(&ends, 100))
            return false;
    }
    else
    {
        while (ends.lock(100) != 0)
        {
        }
    }
    // One wait consumes every end signalled meanwhile.
    while (ends.lock(0) == 0)
    {
    }
    return true;
}

void DiffController::stop_file(int file)
{
    stop_comparisons(file);
    if (preparation_provider && file >= 0)
        preparation_provider->reset_file(uint32_t(file));
    apply_comparison_results();
    prune_providers();
    if (file >= 0 && uint32_t(file) < files.nb_elem())
        release_idle_file(files[uint32_t(file)]);
}

DiffController::~DiffController()
{
    // Tasks hold a plain pointer to the controller: they must all have ended first.
    stop_comparisons(-1);
    objects_receivers.Empty();
    {
        ZubLocker locker(&errors_lock);
        locker.lock(-1, 0);
        errors.Empty();
    }
    // The pool's threads end (the provider task is cancelled), then what they used.
    if (providers_task)
        providers_task->finish();
    pool.empty();
    base_coordinate_space.empty();
    providers_task.empty();
    preparation_provider.empty();
    end_signaler.empty();
    comparison_providers.Empty();
    collected_providers.Empty();
    comparisons_to_report.Empty();
    kill_watchable();
}

} // namespace Zub::Differentiation::DynamicText
