// ZPVindleAppGui: the user interface of runs with windows, bound to the application.
#pragma once

#include "pallwick/common/src/services/NQProgressUserInterface.h"

#include <memory>

class ZPVindleApp;

// The progress user interface routed to what the user looks at: status messages go to the
// current document window's coordinator, whose logs are flushed with this interface's;
// dialogs are parented to the main window (none until it exists), which also signals logs
// flushed into its hidden logs pane. Main thread only.
class ZPVindleAppGui : public NQProgressUserInterface
{
public:
    // `view`: the toolkit's windows in the GUI host, an inert view in the console host.
    explicit ZPVindleAppGui(std::unique_ptr<INQProgressView> view)
        : NQProgressUserInterface(std::move(view))
    {
    }

    void set_application(ZPVindleApp* app) { m_app = app; }
    ZPVindleApp* get_application() const { return m_app; }

    // To the current document window's coordinator when there is one; else nothing.
    void set_status_message(const wxString& text, bool log) override;
    // The current coordinator's logs first, then this interface's.
    void flush_logs() override;
    // The main window as dialog parent; null without one.
    wxWindow* ui_get_scope() const override;
    // The main window's frame interface; null without main window.
    ZPMainFrame* ui_get_frame() const override;
    // Entries went into the hidden logs pane: the main window shows its logs warning
    // (nothing without main window).
    void ui_flushed_logs_hidden() override;

    // Whether a progress or no-progress zone is open.
    bool is_busy() const { return get_zone_depth() > 0 || get_no_progress_depth() > 0; }

private:
    ZPVindleApp* m_app = nullptr;
};
