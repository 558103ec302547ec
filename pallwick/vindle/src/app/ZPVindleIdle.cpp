// The application's main-thread work: runnables handed over, the idle handler and the event
// filter.
#include "pallwick/vindle/src/app/ZPVindleApp.h"

#include "pallwick/common/src/services/ZPProcess.h"

#include <wx/event.h>

void ZPVindleApp::add_runnable(const ZubSmartPtr<ZubRunnable>& runnable)
{
    if (!runnable)
        return;
    if (runnable->is_threadable()) {
        m_thread_pool->add_runnable(runnable);
        return;
    }
    m_runnables->add_runnable(runnable);
    if (!m_wake_posted.exchange(true))
        m_shell.wake_up_idle();
}

void ZPVindleApp::process_asynchronous_tasks()
{
    bool again = false;
    m_runnables->run(false, again, nullptr);
}

void ZPVindleApp::on_idle(wxIdleEvent& event)
{
    if (fatal_exception_happened())
        return;
    m_wake_posted = false;
    // Detached children are drained and the stop deadlines of stopped ones kept.
    fnDispatchProcessTerminations();
    bool more = false;
    bool step_done = false;
    ZPVindleIdleCoordinator* coordinator = get_current_coordinator();
    if (coordinator != nullptr && !gui_interface.is_busy() && !coordinator->is_busy()) {
        step_done = coordinator->run_step(more);
        coordinator->flush_logs();
    }
    if (!step_done) {
        // Slices of about 20 ms: a step is never cut short, the time is checked after it.
        const std::int64_t start = NQUserInterface::now_millis();
        do
            m_runnables->run(true, more, nullptr);
        while (more && NQUserInterface::now_millis() - start < 20);
    }
    get_user_interface()->flush_logs();
    if (collect_garbage_requested.exchange(false) && hooks().collect_garbage)
        hooks().collect_garbage();
    if (more || m_runnables->get_count() > 0)
        event.RequestMore();
}

int ZPVindleApp::FilterEvent(wxEvent&)
{
    return -1;
}
