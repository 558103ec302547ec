// The comparisons scheduler: queuing, launching within the limits, finished tasks,
// suspension, withdrawal and the waits.
#include "pallwick/vindle/src/folderdocument/ZPVDFolderComparisonsScheduler.h"

#include "Zub/zublib/core/ZubRunnableBreaker.h"
#include "Zub/zublib/core/ZubRunnableList.h"
#include "Zub/zublib/core/ZubSemaphoreRunnableEndSignalerT.h"
#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"

#include <algorithm>
#include <chrono>
#include <thread>

// Feeds folder items to comparison tasks and takes the tasks back when they end. An item enters
// m_pending through schedule_comparison, start_pending_tasks turns the head into a task and launch
// hands it to the runnable handler. The end returns through vrw_running_conditions_changed, which
// records the outcome, replaces a byte task by a document task or leaves the entry for a waiter.
// Each list has a map beside it holding list iterators, so a list and its maps must change
// together. The task counters follow launch and erase_scheduled. Waits and suspension pump the
// application's posted runnables themselves, because ends are delivered on the thread that waits.
bool ZPVDFolderComparisonsScheduler::STaskToSchedule::is_automatic() const
{
    for (const std::int32_t role : role_map)
        if (role != 5)
            return false;
    return true;
}

ZPVDFolderComparisonsScheduler::ZPVDFolderComparisonsScheduler(int max_running)
    : m_max_running(max_running)
{
}

// Suspension comes first because it cancels the running tasks and waits for their ends, which
// still need the maps and the list. It also puts the cancelled items back in the queue, so the
// queue is cleared after it.
ZPVDFolderComparisonsScheduler::~ZPVDFolderComparisonsScheduler()
{
    NQNoUserInterface quiet;
    suspend(&quiet);
    m_pending.clear();
    m_index.clear();
    m_scheduled_index.clear();
    m_by_watcher.clear();
    m_scheduled.clear();
    kill_watchable();
}

void ZPVDFolderComparisonsScheduler::initialise(ZPVindleFoldersDocument* document,
                                                ZubRunnableHandler* handler, int level,
                                                const CZUBList<SMergeDocumentActivity>& activities,
                                                TaskHook hook, void* hook_data, int max_running)
{
    m_document = document;
    m_handler = handler;
    m_level = level;
    // Called with the scheduler's own list, Empty would destroy the source before it is copied.
    if (&activities != &m_activities)
    {
        m_activities.Empty();
        for (auto it = activities.Begin(); it != activities.End(); ++it)
            m_activities.AddTail(*it);
    }
    m_hook = hook;
    m_hook_data = hook_data;
    m_max_running = max_running;
}

// ---- Queue --------------------------------------------------------------------------------

void ZPVDFolderComparisonsScheduler::remove_pending(ZPFolderDiffTreeObject* object)
{
    const auto found = m_index.find(object);
    if (found == m_index.end())
        return;
    m_pending.erase(found->second);
    m_index.erase(found);
}

// Queues an item at the head (urgent) or at the tail, with one queue entry per object: an earlier
// entry is merged into the new one and removed. Level 0 or a null object queues nothing. The
// caller has to call start_pending_tasks afterwards, since nothing is launched here.
void ZPVDFolderComparisonsScheduler::schedule_comparison(const ObjectPtr& object, bool urgent,
                                                         const RoleMap& role_map,
                                                         bool needs_document)
{
    if (m_level == 0 || !object)
        return;
    // Asking again lifts an earlier withdrawal, even when the item turns out to be scheduled
    // already and nothing is queued.
    if (SFolderItemDiffStatus* status = object->get_item_status())
        status->comparison_withdrawn = false;
    // An item with a scheduled entry is not queued again. While suspended it is, since that entry
    // is being cancelled and the comparison has to run again after the restart.
    if (!m_suspended && find_scheduled_task(object.pointer()) != m_scheduled.end())
        return;
    STaskToSchedule entry;
    entry.object = object;
    for (int role = 0; role < 4; ++role)
        entry.role_map[role] = role_map[role];
    entry.needs_document = needs_document;
    if (const auto found = m_index.find(object.pointer()); found != m_index.end())
    {
        // An automatic request already in the queue wins over explicit roles asked for later.
        // Example: {5,5,5,5} is pending and {0,1,5,5} arrives, then the merged entry is automatic
        // again.
        if (found->second->is_automatic())
            fnInitSidesStatus(entry.role_map);
        // Once a byte comparison has found differences the need for a document survives later
        // requests, or the item would go through the same byte comparison again.
        entry.needs_document = entry.needs_document || found->second->needs_document;
        m_pending.erase(found->second);
        m_index.erase(found);
    }
    const auto position =
        urgent ? m_pending.insert(m_pending.begin(), entry) : m_pending.insert(m_pending.end(), entry);
    m_index[object.pointer()] = position;
}

void ZPVDFolderComparisonsScheduler::move_pending_comparison(const ObjectPtr& object, bool urgent)
{
    const auto found = m_index.find(object.pointer());
    if (found == m_index.end())
        return;
    // A copy, because schedule_comparison erases the queue entry that the iterator points to.
    const STaskToSchedule entry = *found->second;
    schedule_comparison(object, urgent, entry.role_map, entry.needs_document);
}

bool ZPVDFolderComparisonsScheduler::is_pending_or_running(ZPFolderDiffTreeObject* object) const
{
    return m_index.count(object) != 0 || m_scheduled_index.count(object) != 0;
}

ZPVDFolderComparisonsScheduler::ScheduledPosition
ZPVDFolderComparisonsScheduler::find_scheduled_task(ZPFolderDiffTreeObject* object)
{
    const auto found = m_scheduled_index.find(object);
    // The first entry is the oldest one. front() relies on erase_scheduled removing a vector as
    // soon as it is empty.
    return found == m_scheduled_index.end() ? m_scheduled.end() : found->second.front();
}

// ---- Launching ------------------------------------------------------------------------------

void ZPVDFolderComparisonsScheduler::start_pending_tasks()
{
    // Goes on while either kind of task has a free slot, because the kind of the next task is
    // known only once the document has made it. A free byte slot alone is therefore enough to try
    // the head. An item for which no task is made leaves the queue for good.
    while (!m_suspended && !m_pending.empty() &&
           (m_document_tasks < m_max_running || m_byte_tasks < m_byte_limit))
    {
        STaskToSchedule entry = m_pending.front();
        m_pending.pop_front();
        m_index.erase(entry.object.pointer());
        // Nothing but this launch holds the object: the item has left the document.
        if (!entry.object || entry.object->get_ref_count(0) == 1 || !m_document)
            continue;
        TaskPtr task;
        m_document->create_item_comparison_task(entry.object, task, m_level, entry.role_map,
                                                m_activities, entry.needs_document);
        if (!task)
            continue;
        // Example with limits 5 and 4: five document tasks and one byte task are scheduled and the
        // head yields a document task. 5 >= 5 means full, so the item goes back to the head, the
        // made task is dropped and the loop stops. Byte items behind it wait too, which keeps the
        // queue's order.
        const bool full = task->bytes_only ? m_byte_tasks >= m_byte_limit
                                           : m_document_tasks >= m_max_running;
        if (full)
        {
            // The head waits for a slot of its own kind.
            const auto position = m_pending.insert(m_pending.begin(), entry);
            m_index[entry.object.pointer()] = position;
            break;
        }
        add_scheduled(entry.object, task);
    }
}

ZPVDFolderComparisonsScheduler::ScheduledPosition
ZPVDFolderComparisonsScheduler::add_scheduled(const ObjectPtr& object, const TaskPtr& task)
{
    // The entry is built in place because its address matters: m_by_watcher is keyed by the
    // address of its watcher, and wait_for_item_task passes a pointer to the entry. Both maps are
    // filled before the launch, so that an end finds its entry.
    m_scheduled.emplace_back(this);
    const ScheduledPosition position = std::prev(m_scheduled.end());
    position->object = object;
    m_scheduled_index[object.pointer()].push_back(position);
    m_by_watcher.emplace(&position->watcher, position);
    launch(position, task);
    return position;
}

// Also used to give an existing entry a second task. The caller must then take the old task off
// its counter first, since only the new one is counted here.
void ZPVDFolderComparisonsScheduler::launch(ScheduledPosition position, const TaskPtr& task)
{
    if (log)
        task->get_user_interface()->set_log(log);
    // The entry's own reference keeps the object alive for this plain pointer.
    task->item = position->object.pointer();
    position->task = task;
    position->watcher.set_watched_object(task.pointer());
    ++(task->bytes_only ? m_byte_tasks : m_document_tasks);
    if (m_handler)
        m_handler->add_runnable(ZubSmartPtr<ZubRunnable>(task.pointer()));
}

// The one place where an entry leaves the list one by one and gives its slot back. The caller
// starts pending tasks afterwards if the slot is to be used. References into the entry are dead
// after this call.
void ZPVDFolderComparisonsScheduler::erase_scheduled(ScheduledPosition position)
{
    if (position->task)
        --(position->task->bytes_only ? m_byte_tasks : m_document_tasks);
    const auto entries = m_scheduled_index.find(position->object.pointer());
    if (entries != m_scheduled_index.end())
    {
        std::vector<ScheduledPosition>& positions = entries->second;
        positions.erase(std::find(positions.begin(), positions.end(), position));
        if (positions.empty())
            m_scheduled_index.erase(entries);
    }
    // The key is the address of a member of the list entry, so it must go before the entry itself
    // is destroyed.
    m_by_watcher.erase(&position->watcher);
    m_scheduled.erase(position);
}

// ---- Ends -----------------------------------------------------------------------------------

void ZPVDFolderComparisonsScheduler::vrw_running_conditions_changed(ZubWatcher<ZubRunnable>* watcher,
                                                                    const ZubRunnableEvent&)
{
    // A watcher without an entry belongs to a comparison already dropped, and a change that does
    // not end the task is of no interest here.
    const auto found = m_by_watcher.find(watcher);
    if (found == m_by_watcher.end())
        return;
    const ScheduledPosition position = found->second;
    if (!position->task || !position->task->is_task_finished())
        return;
    // Holds the task beyond erase_scheduled, which releases the entry's reference while the
    // outcome is still being read.
    const TaskPtr task = position->task;
    // An empty watcher is what is_task_finished tests, so from here on a waiter sees the entry as
    // finished, unless launch sets a new task below.
    position->watcher.set_watched_object(nullptr);
    if (!position->cancelled && task->bytes_only && task->get_outcome().code() < 1000 &&
        !task->is_identical())
    {
        // The bytes differ: a document decides (under its rules they may still be equal).
        // An awaited entry gets its document task at once, in place, so that the waiter
        // receives the document's outcome; any other item is queued next, at the head.
        const ObjectPtr object = position->object;
        RoleMap automatic;
        fnInitSidesStatus(automatic);
        if (position->awaited && m_document)
        {
            TaskPtr made;
            m_document->create_item_comparison_task(object, made, m_level, automatic,
                                                    m_activities, true);
            if (made)
            {
                // The entry stays and its task is replaced, so the byte slot is given back by
                // hand. The document task is launched whatever the document limit, and `awaited`
                // stays set for the waiter.
                --m_byte_tasks;
                launch(position, made);
                return;
            }
        }
        // Must come before the queuing: schedule_comparison refuses an item that still has a
        // scheduled entry.
        if (!position->awaited)
            erase_scheduled(position);
        schedule_comparison(object, true, automatic, true);
        start_pending_tasks();
        return;
    }
    // A cancelled task leaves no result on the item, even if it managed to finish.
    if (!position->cancelled && m_document)
        m_document->record_item_comparison_result(position->object, *task, m_level);
    // In level 3 the finished entry stays when there is no hook or the hook agrees. It still
    // counts against its limit, so no slot is free and nothing is started. The entry goes later
    // through a withdrawal, a wait without `keep` or a suspension.
    if (m_level == 3 && !position->cancelled && !m_suspended &&
        (!m_hook || m_hook(this, task.pointer(), m_hook_data)))
        return;
    // An awaited entry is left in the list because wait_for_item_task still reads its task, and
    // erases it itself.
    if (!position->awaited)
        erase_scheduled(position);
    start_pending_tasks();
}

// ---- Suspension and withdrawal ------------------------------------------------------------------

void ZPVDFolderComparisonsScheduler::deliver_ends() const
{
    if (ZPVindleApp* app = m_document ? m_document->get_application() : nullptr)
        app->process_asynchronous_tasks();
}

// The shortest pause that does not delay an end: it finishes as soon as something is posted.
// Without an application there is nothing to be woken by and it simply sleeps.
void ZPVDFolderComparisonsScheduler::sleep_until_posted(int ms) const
{
    ZPVindleApp* app = m_document ? m_document->get_application() : nullptr;
    if (!app)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    using Wake = ZubSemaphoreRunnableEndSignalerT<ZubRunnable*>;
    ZubRunnableList& posted = app->get_runnables();
    // Counted by reference, since the runnables list also uses the signaler until the query is
    // cancelled below.
    const ZubSmartPtr<Wake> wake(new Wake(0, 1));
    ZubSmartPtr<ZubRunnable> head;
    bool exhausted = false;
    // Posted since the last delivery: run at once, as the delivery would.
    if (posted.query_runnable(head, exhausted, wake))
    {
        bool again = false;
        if (head && !head->is_task_finished())
            head->run(false, again, nullptr);
        return;
    }
    wake->semaphore().lock(ms);
    // Takes the signaler back after a wake-up as well as after a timeout, so no registration
    // outlives this call.
    posted.cancel_query_runnable(wake.pointer());
}

bool ZPVDFolderComparisonsScheduler::wait_for(ZubRunnableBreaker* breaker, bool (*done)(void*),
                                              void* data) const
{
    // The slice is passed as a plain function with a data pointer, so it cannot capture anything;
    // the structure carries the state. It lives on the stack for the length of the wait.
    struct STest
    {
        const ZPVDFolderComparisonsScheduler* self;
        bool (*done)(void*);
        void* data;
    } test{this, done, data};
    // Slices of 20 ms between the breaker's own polls; inside one, every post wakes the test.
    auto slice = [](void* raw) {
        const auto* t = static_cast<STest*>(raw);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
        for (;;)
        {
            t->self->deliver_ends();
            // Tested before the clock, so each slice tests at least once, even when delivering the
            // ends took longer than 20 ms.
            if (t->done(t->data))
                return true;
            if (std::chrono::steady_clock::now() >= end)
                return false;
            t->self->sleep_until_posted(1);
        }
    };
    NQNoUserInterface quiet;
    return (breaker ? breaker : &quiet)->vrb_wait_until(slice, &test, -1);
}

void ZPVDFolderComparisonsScheduler::suspend(ZubRunnableBreaker* breaker)
{
    if (m_suspended)
        return;
    // Set before anything else: schedule_comparison then accepts items that are still scheduled,
    // start_pending_tasks launches nothing when the ends come in, and level 3 entries are not
    // kept.
    m_suspended = true;
    RoleMap automatic;
    fnInitSidesStatus(automatic);
    for (auto it = m_scheduled.begin(); it != m_scheduled.end();)
    {
        const ObjectPtr object = it->object;
        const bool needs_document = it->task && !it->task->bytes_only;
        // Advanced before the entry may be erased. Each item goes to the head in turn, so A, B
        // scheduled and C pending become B, A, C.
        auto current = it++;
        // A task that has finished but whose end is not delivered yet counts as finished. Its
        // entry is dropped without recording a result, and the item is compared again after the
        // restart.
        if (!is_task_finished(*current) && !current->task->is_task_finished())
        {
            current->cancelled = true;
            current->task->cancel();
        }
        else
            erase_scheduled(current);
        schedule_comparison(object, true, automatic, needs_document);
    }
    // Cancelled tasks leave the list when their ends are delivered, so delivery has to happen
    // inside this loop. The breaker is given its turn, but its answer does not end the wait.
    while (!m_scheduled.empty())
    {
        if (breaker)
            breaker->vrb_yield();
        deliver_ends();
        if (m_scheduled.empty())
            break;
        sleep_until_posted(1);
    }
}

void ZPVDFolderComparisonsScheduler::set_running(ZubRunnableBreaker* breaker, bool run)
{
    if (!run)
    {
        suspend(breaker);
        return;
    }
    if (!m_suspended)
        return;
    // The flag must fall first, as start_pending_tasks stops at once while it is set.
    m_suspended = false;
    start_pending_tasks();
}

// Three cases. An item that is not scheduled just leaves the queue. A running task is cancelled,
// and its entry keeps its slot until the end is delivered. A finished entry that was kept is
// erased and its slot goes to the next pending item; the record is not marked as withdrawn then,
// since the comparison did take place.
void ZPVDFolderComparisonsScheduler::withdraw_item_comparison(const ObjectPtr& object)
{
    if (!object)
        return;
    SFolderItemDiffStatus* status = object->get_item_status();
    const auto position = find_scheduled_task(object.pointer());
    if (position == m_scheduled.end())
    {
        remove_pending(object.pointer());
        if (status)
            status->comparison_withdrawn = true;
        return;
    }
    if (!is_task_finished(*position))
    {
        position->cancelled = true;
        position->task->cancel();
        if (status)
            status->comparison_withdrawn = true;
        return;
    }
    erase_scheduled(position);
    start_pending_tasks();
}

void ZPVDFolderComparisonsScheduler::forget_pending(bool stop, ZubRunnableBreaker* breaker)
{
    // With `stop` the suspension puts the running items back in the queue, so clearing afterwards
    // drops them as well. Without it running tasks carry on. A scheduler that was suspended before
    // the call stays suspended.
    const bool was_suspended = m_suspended;
    if (stop)
        suspend(breaker);
    m_pending.clear();
    m_index.clear();
    if (stop && !was_suspended)
        set_running(breaker, true);
}

void ZPVDFolderComparisonsScheduler::set_scheduler_running(bool running)
{
    NQNoUserInterface quiet;
    set_running(&quiet, running);
}

void ZPVDFolderComparisonsScheduler::forget_pending_comparisons()
{
    NQNoUserInterface quiet;
    forget_pending(true, &quiet);
}

// ---- Waits ------------------------------------------------------------------------------------

ZubError ZPVDFolderComparisonsScheduler::wait_until_idle(ZubRunnableBreaker* breaker)
{
    // Tests the scheduled entries and not the queue. Ends launch further pending items, so a
    // running scheduler normally works through its queue first, while a suspended one becomes idle
    // with items still pending.
    const bool idle = wait_for(
        breaker,
        [](void* data) { return static_cast<ZPVDFolderComparisonsScheduler*>(data)->m_scheduled.empty(); },
        this);
    return idle ? ZubError() : ZubError(1004);
}

// Returns the item's finished task, using the scheduled one, launching the pending one, or making
// one when `create` is set. With `keep` the entry stays scheduled and holds its slot for a later
// call.
ZubError ZPVDFolderComparisonsScheduler::wait_for_item_task(const ObjectPtr& object,
                                                            ZubRunnableBreaker* breaker,
                                                            TaskPtr& task, bool keep, bool create)
{
    task = TaskPtr();
    auto position = find_scheduled_task(object.pointer());
    if (position == m_scheduled.end())
    {
        const auto pending = m_index.find(object.pointer());
        if (!create && pending == m_index.end())
            return ZubError(1064);
        STaskToSchedule entry;
        entry.object = object;
        if (pending != m_index.end())
        {
            entry.needs_document = pending->second->needs_document;
            m_pending.erase(pending->second);
            m_index.erase(pending);
        }
        // Launched at once, whatever the limits.
        TaskPtr made;
        if (m_document && object)
            m_document->create_item_comparison_task(object, made, m_level, entry.role_map,
                                                    m_activities, entry.needs_document);
        // No error is reported here: the caller recognises the case by the null task, and
        // get_item_document turns it into 1007.
        if (!made)
            return ZubError();
        position = add_scheduled(object, made);
    }
    if (!is_task_finished(*position))
    {
        // Tells the end handler to leave the entry in the list; otherwise the pointer given to the
        // wait would dangle once the task ends.
        position->awaited = true;
        const bool done = wait_for(
            breaker, [](void* data) { return is_task_finished(*static_cast<SScheduledTask*>(data)); },
            &*position);
        if (!done)
        {
            // The task runs on after a broken wait. With the flag cleared its end is handled like
            // that of any other item.
            position->awaited = false;
            return ZubError(1004);
        }
    }
    // Read after the wait, because a byte task may have been replaced by a document task
    // meanwhile.
    task = position->task;
    if (keep)
    {
        position->awaited = false;
        return ZubError();
    }
    erase_scheduled(position);
    start_pending_tasks();
    return ZubError();
}

ZubError ZPVDFolderComparisonsScheduler::get_item_document(const ObjectPtr& object,
                                                           const SMergeDocumentActivity& activity,
                                                           ZubRunnableBreaker* breaker,
                                                           ZubSmartPtr<ZPVindleDocument>& document,
                                                           RoleMap& role_map, bool keep)
{
    // Cleared up front, so that an early return leaves no document from a previous call.
    // `role_map` is written only on success.
    document = ZubSmartPtr<ZPVindleDocument>();
    TaskPtr task;
    if (const ZubError waited = wait_for_item_task(object, breaker, task, keep, true);
        waited.code() >= 1000)
        return waited;
    if (!task)
        return ZubError(1007, "expected comparison task not found");
    const ZubError outcome = task->get_outcome().as_error();
    if (outcome.code() >= 1000)
        return outcome;
    document = task->find_document(activity);
    for (int side = 0; side < 4; ++side)
        role_map[side] = task->folder_roles[side];
    return outcome;
}
