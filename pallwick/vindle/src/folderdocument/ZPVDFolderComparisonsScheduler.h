// ZPVDFolderComparisonsScheduler: the queue of folder items waiting for a content comparison
// and the tasks comparing them. Tasks that open documents are bounded by `max_running`; byte
// tasks (identical local files settled without a document) by a limit of their own. Tasks
// run on the runnable handler's workers; their ends come back on the main thread and go to
// the document, which records the outcome on the item.
//
// Main thread only, without lock; only a task's run is on a worker.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/IZubRunnableWatcher.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/core/ZubWatched.h"
#include "Zub/zublib/core/ZubWatcher.h"
#include "pallwick/common/src/services/NQUILog.h"
#include "pallwick/vindle/src/document/SMergeDocumentActivity.h"
#include "pallwick/vindle/src/folderdocument/ZPFolderDiffTreeObject.h"
#include "pallwick/vindle/src/folderdocument/ZPVDItemComparisonTask.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"

#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

class ZubRunnableBreaker;
class ZubRunnableHandler;

class ZPVDFolderComparisonsScheduler : public ZubWatchableForwarder<ZubWatchable>,
                                       public IZubRunnableWatcher,
                                       public IZPVDFolderDocumentServices
{
public:
    using ObjectPtr = ZubSmartPtr<ZPFolderDiffTreeObject>;
    using TaskPtr = ZubSmartPtr<ZPVDItemComparisonTask>;
    using RoleMap = ZPVindleFoldersDocument::RoleMap;
    // Asked in level 3 whether a finished task stays scheduled for the job.
    using TaskHook = bool (*)(ZPVDFolderComparisonsScheduler* scheduler,
                              ZPVDItemComparisonTask* task, void* data);

    struct STaskToSchedule
    {
        ObjectPtr object;
        RoleMap role_map = {5, 5, 5, 5};
        // A byte comparison found differences: the next launch opens a document.
        bool needs_document = false;
        bool is_automatic() const;
    };
    struct SScheduledTask
    {
        explicit SScheduledTask(IZubWatcher* receiver) : watcher(receiver) {}
        ZubWatcher<ZubRunnable> watcher;
        ObjectPtr object;
        TaskPtr task;
        bool awaited = false;
        bool cancelled = false;
    };
    using ScheduledList = std::list<SScheduledTask>;
    using ScheduledPosition = ScheduledList::iterator;

    explicit ZPVDFolderComparisonsScheduler(int max_running = 5);
    // Suspends (running tasks cancelled and waited for) and drops every entry.
    ~ZPVDFolderComparisonsScheduler() override;

    void initialise(ZPVindleFoldersDocument* document, ZubRunnableHandler* handler, int level,
                    const CZUBList<SMergeDocumentActivity>& activities, TaskHook hook,
                    void* hook_data, int max_running);
    // Byte tasks in flight at most (at least 1).
    void set_byte_task_limit(int limit) { m_byte_limit = limit < 1 ? 1 : limit; }

    void schedule_comparison(const ObjectPtr& object, bool urgent, const RoleMap& role_map,
                             bool needs_document = false);
    void move_pending_comparison(const ObjectPtr& object, bool urgent);
    bool is_pending_or_running(ZPFolderDiffTreeObject* object) const;
    bool is_pending(ZPFolderDiffTreeObject* object) const { return m_index.count(object) != 0; }
    void start_pending_tasks();
    void withdraw_item_comparison(const ObjectPtr& object);
    void set_running(ZubRunnableBreaker* breaker, bool run);
    void suspend(ZubRunnableBreaker* breaker);
    void forget_pending(bool stop, ZubRunnableBreaker* breaker);
    // 0 once nothing is scheduled; 1004 when the breaker ends the wait.
    ZubError wait_until_idle(ZubRunnableBreaker* breaker);
    // Scheduled document tasks (running or kept) reach `max_running`.
    bool is_full() const { return m_document_tasks >= m_max_running; }
    std::int64_t get_pending_comparisons_count() const
    {
        return std::int64_t(m_pending.size() + m_scheduled.size());
    }
    static bool is_task_finished(const SScheduledTask& entry)
    {
        return entry.watcher.get_watchable() == nullptr;
    }
    ScheduledPosition find_scheduled_task(ZPFolderDiffTreeObject* object);
    ScheduledPosition scheduled_end() { return m_scheduled.end(); }
    // 1064 when the item has no task and none may be created; 1004 for a broken wait.
    ZubError wait_for_item_task(const ObjectPtr& object, ZubRunnableBreaker* breaker,
                                TaskPtr& task, bool keep, bool create);
    // The item's task awaited (created at once when missing); below 1000 `document` is
    // the task's document for `activity` (empty when it made none) and `role_map`, per
    // comparison role, the folder role it shows. The task's own outcome is returned; 1007
    // "expected comparison task not found" without a task. `keep` as for wait_for_item_task.
    ZubError get_item_document(const ObjectPtr& object, const SMergeDocumentActivity& activity,
                               ZubRunnableBreaker* breaker,
                               ZubSmartPtr<ZPVindleDocument>& document, RoleMap& role_map,
                               bool keep);

    bool is_suspended() const { return m_suspended; }
    int comparison_level() const { return m_level; }
    const ScheduledList& scheduled() const { return m_scheduled; }
    const std::list<STaskToSchedule>& pending() const { return m_pending; }

    void vrw_running_conditions_changed(ZubWatcher<ZubRunnable>* watcher,
                                        const ZubRunnableEvent& event) override;

    // IZPVDFolderDocumentServices
    void set_scheduler_running(bool running) override;
    void forget_pending_comparisons() override;
    std::int64_t pending_comparisons_count() const override
    {
        return get_pending_comparisons_count();
    }

    ZubSmartPtr<NQUILog> log;

private:
    // Enters a made task in `scheduled` and hands it out.
    ScheduledPosition add_scheduled(const ObjectPtr& object, const TaskPtr& task);
    // Makes the entry watch the task, counts it and hands it out.
    void launch(ScheduledPosition position, const TaskPtr& task);
    void erase_scheduled(ScheduledPosition position);
    void remove_pending(ZPFolderDiffTreeObject* object);
    // Lets the application deliver the tasks' ends.
    void deliver_ends() const;
    // Sleeps until something is posted to the application's runnables, `ms` at most.
    void sleep_until_posted(int ms) const;
    // Through the breaker until `done`, which is tested after the ends are delivered and
    // again as soon as something is posted; false when the breaker ends the wait.
    bool wait_for(ZubRunnableBreaker* breaker, bool (*done)(void* data), void* data) const;

    int m_level = 0;
    CZUBList<SMergeDocumentActivity> m_activities;
    ZPVindleFoldersDocument* m_document = nullptr;
    ZubRunnableHandler* m_handler = nullptr;
    TaskHook m_hook = nullptr;
    void* m_hook_data = nullptr;
    bool m_suspended = false;
    int m_max_running;
    int m_byte_limit = 4;
    int m_document_tasks = 0;
    int m_byte_tasks = 0;
    ScheduledList m_scheduled;
    // The scheduled entries of each object, in the list's order (an item queued while
    // suspended may have a second one), and the entry of each watcher: ends and look-ups
    // cost the same however many entries are kept.
    std::unordered_map<ZPFolderDiffTreeObject*, std::vector<ScheduledPosition>> m_scheduled_index;
    std::unordered_map<const ZubWatcherBase*, ScheduledPosition> m_by_watcher;
    std::list<STaskToSchedule> m_pending;
    std::unordered_map<ZPFolderDiffTreeObject*, std::list<STaskToSchedule>::iterator> m_index;
};
