// The application's GUI user interface.
#include "pallwick/vindle/src/app/ZPVindleAppGui.h"

#include "pallwick/vindle/src/app/ZPVindleApp.h"

namespace
{
// A bound application decides alone, even if it has no current coordinator and returns null. The
// process-wide hook is asked only while no application is bound.
ZPVindleIdleCoordinator* current_coordinator(const ZPVindleApp* app)
{
    if (app != nullptr)
        return app->get_current_coordinator();
    const auto& hook = ZPVindleApp::hooks().current_coordinator;
    return hook ? hook() : nullptr;
}
} // namespace

wxWindow* ZPVindleAppGui::ui_get_scope() const
{
    return m_app != nullptr ? m_app->get_main_window() : nullptr;
}

ZPMainFrame* ZPVindleAppGui::ui_get_frame() const
{
    IZPVindleMainFrame* frame = m_app != nullptr ? m_app->get_main_frame() : nullptr;
    // Null can arise at two points, a missing application or a missing main window, and both give
    // a null frame.
    return frame != nullptr ? frame->get_frame_interface() : nullptr;
}

void ZPVindleAppGui::ui_flushed_logs_hidden()
{
    if (IZPVindleMainFrame* frame = m_app != nullptr ? m_app->get_main_frame() : nullptr)
        frame->show_logs_warning();
}

void ZPVindleAppGui::set_status_message(const wxString& text, bool log)
{
    if (ZPVindleIdleCoordinator* coordinator = current_coordinator(m_app))
        coordinator->set_status_message(text, log);
}

void ZPVindleAppGui::flush_logs()
{
    if (ZPVindleIdleCoordinator* coordinator = current_coordinator(m_app))
        coordinator->flush_logs();
    // Runs even without a coordinator, so entries kept by this interface are flushed before any
    // document window exists.
    NQProgressUserInterface::flush_logs();
}
