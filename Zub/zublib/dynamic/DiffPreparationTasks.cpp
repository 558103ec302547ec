// The diff controller's preparation tasks, their provider and the reparse points handlers.
#include "Zub/zublib/dynamic/DiffPreparationTasks.h"

#include "Zub/zublib/core/ZubLocker.h"

#include <new>
#include <utility>

namespace Zub::Differentiation::DynamicText
{

// ---- Reparse points ---------------------------------------------------------------------

DiffController::SAssociationParsingInformation::~SAssociationParsingInformation()
{
    // The cell's own lock is held while the handler is detached and the weak reference dropped.
    // The locker is local to this body, so it is gone before the members, the lock among them, are
    // destroyed.
    ZubLocker locker(&lock);
    locker.lock(-1, 0);
    if (handler)
        handler->detach();
    // Gives up the cell's weak reference. If no strong holder is left this deletes the handler;
    // otherwise the handler lives on with a null cell pointer until its last strong release.
    handler.empty();
}

uint64_t DiffController::AssociationReparsePointsHandler::min_next_sync_point_position(
    uint32_t, uint64_t position) const
{
    return position + min_distance;
}

void DiffController::AssociationReparsePointsHandler::found_sync_point(
    uint32_t, uint64_t, const StreamRestartableAlgorithm::SRestartState&)
{
}

// With one strong holder and the cell, the counts are strong 1 and weak 2: the cell's own
// reference plus the one all strong holders share. A second strong holder changes only the strong
// count.
void DiffController::AssociationReparsePointsHandler::add_ref(int n)
{
    if (n == 1)
    {
        m_weak.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // The holder that makes the strong count leave 0 takes the strong holders' weak one.
    if (m_strong.fetch_add(1, std::memory_order_acq_rel) == 0)
        m_weak.fetch_add(1, std::memory_order_relaxed);
}

// For the strong count, true means that it reached 0, not that the object is gone: the cell's weak
// reference may still keep it for a later revive.
bool DiffController::AssociationReparsePointsHandler::release(int n)
{
    if (n != 1)
    {
        if (m_strong.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
            return false;
        // The last strong holder gives back the weak reference that the strong holders shared,
        // which deletes the handler if the cell has already dropped its own.
        release(1);
        return true;
    }
    if (m_weak.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
        return false;
    delete this;
    return true;
}

int DiffController::AssociationReparsePointsHandler::get_ref_count(int n) const
{
    return (n == 1 ? m_weak : m_strong).load(std::memory_order_acquire);
}

void DiffController::AssociationReparsePointsHandler::query_sync_point(
    uint32_t file_index, uint64_t position, uint64_t& sync_position,
    StreamRestartableAlgorithm::SRestartState& state, const StreamRestartableAlgorithm::LastResult*)
{
    // Both outputs take their "no point" values first, so the return for a detached handler below
    // leaves them defined.
    sync_position = 0;
    state.clear();
    // The pointer is loaded once, so the null test and the search use the same value.
    const SAssociationParsingInformation* parsing = get_parsing();
    if (!parsing)
        return;
    bool found = false;
    auto it = parsing->reparse_points.find_equal_or_next(position, found);
    // Skips points that belong to another file, unless their kind is 0. With points at 100 (file
    // 1, kind 1) and 200 (file 2, kind 1), a query for file 2 from position 50 passes over 100 and
    // yields 200.
    while (!it.is_end() && it->file_index != file_index && it->kind != 0)
        ++it;
    if (it.is_end())
    {
        sync_position = 0;
        state.clear();
        return;
    }
    sync_position = it->position;
    state = it->state;
}

ZubSmartPtr<IOnDemandStreamRestartStates> DiffController::AssociationReparsePointsHandler::revive(
    const ZubSmartPtr<AssociationReparsePointsHandler, 1>& weak)
{
    // The cell's weak reference keeps the object, so a strong count of 0 may rise again.
    return ZubSmartPtr<IOnDemandStreamRestartStates>(weak.pointer());
}

// The distance is a fraction of the text's length but not less than the floor. With divisor 100
// and floor 4096, a length of 1000000 gives 10000, while 100000 gives 1000 and so returns 4096. An
// unknown file or one without text counts as length 0 and gets the floor.
unsigned long long DiffController::get_min_sync_distance(int file) const
{
    unsigned long long length = 0;
    if (file >= 0 && uint32_t(file) < files.nb_elem() && files[uint32_t(file)].text)
        length = files[uint32_t(file)].text->get_length();
    // A divisor of 0 is taken as 1, which avoids a division by zero and makes the distance the
    // whole length.
    const unsigned long long divisor = reparse_distance_divisor ? reparse_distance_divisor : 1;
    const unsigned long long distance = length / divisor;
    return distance > reparse_distance_floor ? distance : reparse_distance_floor;
}

ZubSmartPtr<IOnDemandStreamRestartStates>
DiffController::get_reparse_points_handler(int file, SFileTextPreparationInformation& information,
                                           uint32_t identifier_high,
                                           uint32_t identifier_low) const
{
    // High half 1 and low half 2 give the key 0x100000002 and the hash 3. The hash is passed in
    // ready-made, so other lookups in this dictionary must form it the same way.
    const unsigned long long identifier =
        (static_cast<unsigned long long>(identifier_high) << 32) | identifier_low;
    SAssociationParsingInformation& cell =
        information.get_associations().at_hashed(identifier, identifier_high ^ identifier_low);
    // The lock covers both the test and the creation, so two callers cannot each make a handler
    // for the same cell.
    ZubLocker locker(&cell.lock);
    locker.lock(-1, 0);
    if (cell.handler)
        return AssociationReparsePointsHandler::revive(cell.handler);
    // The distance is fixed here. A handler revived later keeps it, even if the file's text has
    // changed length since.
    auto* handler = new AssociationReparsePointsHandler(&cell, get_min_sync_distance(file));
    // The strong reference is taken first and carries a weak one with it, then the cell adds its
    // own. When the caller lets go, the cell's reference remains and the handler can be revived.
    ZubSmartPtr<IOnDemandStreamRestartStates> strong(handler);
    cell.handler.set(handler);
    return strong;
}

// ---- Entries and per-file information ---------------------------------------------------

DiffController::SPreparedTextEntry::SPreparedTextEntry(SPreparedTextEntry&& other) noexcept
{
    *this = std::move(other);
}

DiffController::SPreparedTextEntry&
DiffController::SPreparedTextEntry::operator=(SPreparedTextEntry&& other) noexcept
{
    if (this == &other)
        return *this;
    // The association pointer and the encapsulation code are copied and stay in the source, while
    // the range pointers are taken and nulled there.
    item = other.item;
    range_start = std::exchange(other.range_start, nullptr);
    range_end = std::exchange(other.range_end, nullptr);
    impoverishments = std::move(other.impoverishments);
    provided_inputs = std::move(other.provided_inputs);
    impoverished_input = std::move(other.impoverished_input);
    subset = std::move(other.subset);
    encapsulation_code = other.encapsulation_code;
    filtered_input = std::move(other.filtered_input);
    preparation_task = std::move(other.preparation_task);
    return *this;
}

// Defined here, where SPreparationTask is complete; the header defines that type only after this
// struct.
DiffController::SPreparedTextEntry::~SPreparedTextEntry() = default;

DiffController::SFileTextPreparationInformation::Associations&
DiffController::SFileTextPreparationInformation::get_associations()
{
    if (!associations)
    {
        // The non-throwing new turns a failed allocation of the dictionary object into a null
        // pointer, reported below as code 1024.
        associations.reset(new (std::nothrow)
                               Associations(SAssociationParsingInformation(), 80, 4));
        if (!associations)
            throw ZubError(1024);
    }
    return *associations;
}

// ---- Preparation task -------------------------------------------------------------------

DiffController::SPreparationTask::SPreparationTask(const ZubSmartPtr<Seq::TextSeqInput>& input,
                                                   const Zub::SRange1<unsigned long long>& range)
    : input(input), range(range)
{
}

DiffController::SPreparationTask::~SPreparationTask()
{
    // Done in the destructor body, while the task's input, dependencies and outcome still exist.
    m_watched.kill_watchable();
}

void DiffController::SPreparationTask::run(bool, bool& again, ZubRunnableBreaker* given)
{
    again = false;
    set_started();
    // Worker threads serve many tasks, so a description left by earlier work on this thread must
    // not be taken for this task's.
    ZubError::clear_thread_description();
    int outcome = 0;
    try
    {
        // A task without input ends with 1003 and prepares nothing. A returned code and a caught
        // exception both end up in `outcome`, so readers need not know which way a failure came.
        outcome = input ? input->prepare(range, given ? given : &breaker).code() : 1003;
    }
    catch (const ZubError& error)
    {
        outcome = error.code();
    }
    catch (const std::bad_alloc&)
    {
        outcome = 1024;
    }
    // Only codes from 1000 up keep a description. It is copied now because it belongs to the
    // worker thread, while the readers may be on another.
    if (outcome >= 1000)
        m_outcome_description = ZubError::get_thread_description();
    // The outcome is stored before the task is marked finished, since the getters read it only
    // after seeing that mark.
    m_outcome = outcome;
    set_task_finished();
}

void DiffController::SPreparationTask::cancel()
{
    breaker.set_go_on(false);
}

// An unfinished task also reports 0, so a caller that must tell success from "still running" has
// to test is_task_finished as well, as prepare_pair does.
ZubError DiffController::SPreparationTask::get_completion_state() const
{
    return is_task_finished() ? ZubError(m_outcome) : ZubError(0);
}

ZubError::Description DiffController::SPreparationTask::get_outcome_description() const
{
    return is_task_finished() ? m_outcome_description : ZubError::Description();
}

// ---- Provider ---------------------------------------------------------------------------

DiffController::PreparationTasksProvider::PreparationTasksProvider(DiffController* controller)
    : controller(controller), ready(new ZubRunnableList(false, true)),
      waiting(new ZubRunnableWaitList())
{
    // Links the two queues: a task whose dependencies have ended passes from `waiting` to `ready`,
    // where query_runnable finds it.
    waiting->set_handler(ready.pointer());
}

DiffController::PreparationTasksProvider::~PreparationTasksProvider()
{
    // The wait list is reference counted and may have other holders, so it must not keep pointing
    // to the ready list that this provider is about to release.
    waiting->set_handler(nullptr);
}

void DiffController::PreparationTasksProvider::add_ref(int)
{
    // The index is ignored, as this class has a single count.
    m_ref_count.fetch_add(1, std::memory_order_relaxed);
}

bool DiffController::PreparationTasksProvider::release(int)
{
    // The acquire-release order makes what other holders wrote before letting go visible to the
    // thread that deletes the provider.
    if (m_ref_count.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
        return false;
    delete this;
    return true;
}

int32_t DiffController::PreparationTasksProvider::get_ref_count(int) const
{
    return m_ref_count.load(std::memory_order_acquire);
}

bool DiffController::PreparationTasksProvider::query_runnable(ZubSmartPtr<ZubRunnable>& runnable,
                                                              bool& exhausted,
                                                              const ZubSmartPtr<Signaler>& signaler)
{
    return ready->query_runnable(runnable, exhausted, signaler);
}

void DiffController::PreparationTasksProvider::cancel_query_runnable(Signaler* signaler)
{
    ready->cancel_query_runnable(signaler);
}

void DiffController::PreparationTasksProvider::set_files_count(uint32_t count)
{
    if (count == files.nb_elem())
        return;
    // Elements are moved because they own their dictionary and their entries. The cells do not
    // change address, so the cell pointers held by handlers stay valid across a resize.
    if (!files.allocate_preserve(count, false, true,
                                 [](SFileTextPreparationInformation& to,
                                    SFileTextPreparationInformation& from)
                                 { to = std::move(from); }))
        throw ZubError(1024);
}

void DiffController::PreparationTasksProvider::reset_file(uint32_t file)
{
    if (file >= files.nb_elem())
        return;
    SFileTextPreparationInformation& information = files[file];
    // Destroying the cells detaches their handlers, so an input that still holds one gets no
    // restart points from then on. The dictionary object itself is kept for reuse.
    if (information.associations)
        information.associations->Empty();
    information.entries.Empty();
}

void DiffController::PreparationTasksProvider::cancel_file_preparations(
    uint32_t file, const ZubRunnable::WeakSignaler& end, int& count)
{
    if (file >= files.nb_elem())
        return;
    // `count` is added to, not reset, so a caller can sum over several files. Tasks that have
    // already finished are counted too; only entries without a task are passed over.
    for (auto* node = files[file].entries.Begin().node(); node; node = node->next)
    {
        const ZubSmartPtr<SPreparationTask>& task = node->value.preparation_task;
        if (!task)
            continue;
        task->cancel();
        task->add_end_signaler(end);
        ++count;
    }
}

void DiffController::PreparationTasksProvider::find_prepared_entry(
    SFileTextPreparationInformation& information, SPreparedTextEntry& target,
    SPreparedTextEntry*& found, CZUBList<ZubSmartPtr<ZubRunnable>>& pending)
{
    found = nullptr;
    for (auto* node = information.entries.Begin().node(); node; node = node->next)
    {
        if (target.impoverished_input && target.filtered_input)
            break;
        SPreparedTextEntry& entry = node->value;
        if (entry.item != target.item)
            continue;
        target.impoverished_input = entry.impoverished_input;
        // Ranges are compared by the addresses of their ends, not by position: two distinct
        // coordinates at the same place count as different pieces. Two sides without range compare
        // equal.
        if (entry.range_start == target.range_start && entry.range_end == target.range_end)
            target.filtered_input = entry.filtered_input;
        found = &entry;
        if (entry.preparation_task && !entry.preparation_task->is_task_finished())
            pending.AddTail(ZubSmartPtr<ZubRunnable>(entry.preparation_task.pointer()));
        // The first entry of the association decides, whatever its range. prepare_pair keeps one
        // entry per association by overwriting the one found.
        break;
    }
}

void DiffController::PreparationTasksProvider::add_task(const ZubSmartPtr<SPreparationTask>& task)
{
    waiting->wait_for(ZubSmartPtr<ZubRunnable>(task.pointer()));
}

// Works in two loops: the first finds or builds both sides' inputs, the second creates and queues
// tasks. The split lets the first pass return after looking at both sides without having queued
// anything.
bool DiffController::PreparationTasksProvider::prepare_pair(
    const SComparisonScope& description, SPreparedTextEntry* records,
    ZubTaskListEndSignaler& comparison_dependencies, bool first_pass)
{
    // The pair index is the low 16 bits of `pair`: 0x00020005 selects pair 5.
    const int p = int(description.pair & 0xFFFF);
    if (uint32_t(p) >= controller->files_pairs.nb_elem())
        throw ZubError(1003, "bad files pair in prepare_pair");
    const SFilesPair& pair = controller->files_pairs[uint32_t(p)];
    const int pair_files[2] = {pair.first_file, pair.second_file};
    CZUBList<ZubSmartPtr<ZubRunnable>> pending[2];
    bool built[2] = {false, false};
    SPreparedTextEntry* found[2] = {nullptr, nullptr};
    bool needs_task = false;
    for (int s = 0; s < 2; ++s)
    {
        const int file = pair_files[s];
        if (file < 0 || uint32_t(file) >= files.nb_elem())
            throw ZubError(1003, "bad file in prepare_pair");
        SFileTextPreparationInformation& information = files[uint32_t(file)];
        const ZubSmartPtr<ZubTextEnumerator> text = controller->get_file_text(file);
        // Entries over another text, or whose preparation failed, serve nobody.
        if (information.text != text.pointer())
        {
            information.entries.Empty();
            information.text = text.pointer();
        }
        for (auto* node = information.entries.Begin().node(); node;)
        {
            // Read before the node may be removed, since the loop cannot go on from a removed
            // node.
            auto* const next = node->next;
            const ZubSmartPtr<SPreparationTask>& task = node->value.preparation_task;
            // Unfinished tasks stay, because their outcome is not known yet.
            if (task && task->is_task_finished() && task->get_completion_state().is_failure())
                information.entries.remove_node(node);
            node = next;
        }
        SPreparedTextEntry& record = records[s];
        if (!(record.impoverished_input && record.filtered_input))
        {
            find_prepared_entry(information, record, found[s], pending[s]);
            // An impoverished input is built once for the range it was first prepared over:
            // it serves another piece only with that piece's top input.
            if (found[s] && !record.filtered_input)
            {
                // Suppose the entry covers A to B and the record A to C: the shared input is
                // dropped, and so is the wait for the old task, as the new inputs do not use its
                // result. `found` stays set, so the new piece replaces the old entry below.
                record.impoverished_input.empty();
                pending[s].Empty();
            }
            else if (found[s])
                record.preparation_task = found[s]->preparation_task;
        }
        controller->prepare_file_text(file, record, information, built[s]);
        if (built[s] && pending[s].is_empty())
            needs_task = true;
    }
    // Later passes go on even with nothing to build, so that unfinished tasks of reused entries
    // still reach the comparison's dependencies.
    if (first_pass && !needs_task)
        return false;

    for (int s = 0; s < 2; ++s)
    {
        SPreparedTextEntry& record = records[s];
        if (built[s])
        {
            // Both ends are needed for a range; a side lacking either is prepared with 0 to 0.
            const bool ranged = record.range_start && record.range_end;
            const Zub::SRange1<unsigned long long> range(
                ranged ? SPositionedTextItem::absolute_position(*record.range_start) : 0,
                ranged ? SPositionedTextItem::absolute_position(*record.range_end) : 0);
            ZubSmartPtr<SPreparationTask> task(new SPreparationTask(record.filtered_input, range));
            task->dependencies.set(new ZubRunnableDependencies());
            for (auto it = pending[s].Begin(); it != pending[s].End(); ++it)
                task->dependencies->add_task(*it, true);
            // The task owns its dependencies, so they refer back to it weakly; a strong reference
            // would form a cycle that keeps both alive.
            task->dependencies->set_runnable(
                ZubWeakPtr<ZubRunnable>(ZubWeakPtr<SPreparationTask>(task.pointer())));
            record.preparation_task = task;
            // The comparison now waits for the new task alone, which itself waits for the earlier
            // ones.
            pending[s].Empty();
            pending[s].AddTail(ZubSmartPtr<ZubRunnable>(task.pointer()));

            // The file's entry for the association: the piece prepared last.
            SFileTextPreparationInformation& information = files[uint32_t(pair_files[s])];
            // The record stays in use by its comparison, so the entry is filled field by field
            // instead of being moved from it. The impoverishments and provided inputs remain with
            // the record only.
            SPreparedTextEntry shared;
            shared.item = record.item;
            shared.range_start = record.range_start;
            shared.range_end = record.range_end;
            shared.impoverished_input = record.impoverished_input;
            shared.subset = record.subset;
            shared.encapsulation_code = record.encapsulation_code;
            shared.filtered_input = record.filtered_input;
            shared.preparation_task = task;
            if (found[s])
                *found[s] = std::move(shared);
            else
                information.entries.NewEmptyTail()->value = std::move(shared);
            // Queued last, when the entry and the record are complete, since a worker may start
            // the task as soon as nothing holds it back.
            add_task(task);
        }
        // For a reused side this list holds the entry's task if it was still running, and is empty
        // if it had finished.
        for (auto it = pending[s].Begin(); it != pending[s].End(); ++it)
            comparison_dependencies.add_task(*it, true);
    }
    return true;
}

} // namespace Zub::Differentiation::DynamicText
