// ZPVindleComparisonTask: the common part of the runnables that compare one pair of sources
// away from the main thread (a folder comparison's items). Every document such a task opens
// talks to the task's own silent user interface, so a task never shows a dialog; cancelling
// it makes the work that yields through that interface stop at its next yield.
//
// This is the base the folder comparison's tasks build on: the run itself (opening, loading
// and summarising the documents of its activities) belongs to the concrete task.
//
// Threads: `run` on a pool worker; `cancel` and the counts from any thread.
#pragma once

#include "Zub/zublib/core/ZubRunnable.h"
#include "Zub/zublib/core/ZubWatched.h"
#include "pallwick/common/src/services/NQNoUserInterface.h"

class ZPVindleApp;

// Watched like any object (its watchers hear of its end and death); counted atomically.
class ZPVindleComparisonTask : public ZubCountedRunnable<ZubWatchableForwarder<ZubRunnable>>
{
public:
    explicit ZPVindleComparisonTask(ZPVindleApp* app = nullptr) : m_app(app)
    {
        // Never processes toolkit events: the task runs on a worker thread.
        m_ui.process_events = false;
    }
    ~ZPVindleComparisonTask() override { kill_watchable(); }

    // Always true: tasks go to the application's thread pool.
    bool is_threadable() const override { return true; }
    // Clears the keep-going flag of the task's user interface; nothing sets it back.
    void cancel() override { m_ui.continue_work = false; }

    // The interface every document of the task talks to.
    NQUserInterface* get_user_interface() { return &m_ui; }
    ZPVindleApp* get_application() const { return m_app; }

private:
    NQNoUserInterface m_ui;
    ZPVindleApp* m_app;
};
