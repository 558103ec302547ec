// ZPVindleComparisonTask: a runnable that compares one pair of sources away from the main
// thread (a folder comparison's items): for each of its activities it opens (or reuses) a
// document through the application, loads it and computes its comparison summary, then
// tells its watchers (event 50) on the main thread that it is done. Every document such a
// task opens talks to the task's own silent user interface, so a task never shows a dialog;
// cancelling it makes the work that yields through that interface stop at its next yield.
//
// Threads: `run` on a pool worker (or any one thread); `cancel` and the counts from any
// thread; the members are the creator's before the run and the watchers' after the end
// event, never both at once. Documents stay alive across threads through their atomic
// counts.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubRunnable.h"
#include "Zub/zublib/core/ZubWatched.h"
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/document/SMergeDocumentActivity.h"
#include "pallwick/vindle/src/document/ZPVindleDocument.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"

#include <cstdint>

class ZPVindleApp;

// Watched like any object (its watchers hear of its end and death); counted atomically.
class ZPVindleComparisonTask : public ZubCountedRunnable<ZubWatchableForwarder<ZubRunnable>>
{
public:
    using DocumentPtr = ZubSmartPtr<ZPVindleDocument>;

    // Makes the scripts of the calling thread report to `ui` while it lives (also when left
    // by an exception). Each thread has its own scripting environment, so scripts that other
    // threads run meanwhile are never redirected.
    class ScriptInterfaceScope
    {
    public:
        ScriptInterfaceScope(ZPVindleApp* app, NQUserInterface* ui);
        ~ScriptInterfaceScope();
        ScriptInterfaceScope(const ScriptInterfaceScope&) = delete;
        ScriptInterfaceScope& operator=(const ScriptInterfaceScope&) = delete;

    private:
        SZubJavaScriptEnvironment* m_environment;
        ZubScriptUserInterfaceProvider m_provider = nullptr;
        void* m_data = nullptr;
    };

    explicit ZPVindleComparisonTask(ZPVindleApp* app = nullptr) : m_app(app)
    {
        // Never processes toolkit events: the task runs on a worker thread.
        m_ui.process_events = false;
        m_options = new ZPVindleDocument::SFullDocOptions();
    }
    ~ZPVindleComparisonTask() override { kill_watchable(); }

    // Opens, loads and summarises the documents of the activities in order, stopping at the
    // first outcome of 1000 or more; always finishes in one call (`again` false). Failures
    // never escape: they become the outcome. The end is announced through the application's
    // runnable handling (event 50 on the main thread). Scripts evaluated meanwhile on this
    // thread report to the task's interface; the thread's previous interface is back after.
    void run(bool threaded, bool& again, ZubRunnableBreaker* breaker) override;
    // Always true: tasks go to the application's thread pool.
    bool is_threadable() const override { return true; }
    // Clears the keep-going flag of the task's user interface; nothing sets it back.
    void cancel() override { m_ui.continue_work = false; }
    // The outcome, code and description (the code 0 before the end).
    ZubError get_completion_state() const override;

    // The interface every document of the task talks to.
    NQUserInterface* get_user_interface() { return &m_ui; }
    ZPVindleApp* get_application() const { return m_app; }

    ZubDescStr label;
    // Given by the creator and stored unchanged.
    std::uint32_t item_key[4] = {0, 0, 0, 0};
    const ZubSmartPtr<ZPVindleDocument::SFullDocOptions>& get_options() const { return m_options; }
    CZUBList<SMergeDocumentActivity> activities;
    // The document produced for each activity done, in the same order.
    CZUBList<DocumentPtr> documents;
    const ZubDescriptiveError& get_outcome() const { return m_outcome; }

protected:
    NQNoUserInterface m_ui;
    ZPVindleApp* m_app;
    ZubSmartPtr<ZPVindleDocument::SFullDocOptions> m_options;
    ZubDescriptiveError m_outcome;
};
