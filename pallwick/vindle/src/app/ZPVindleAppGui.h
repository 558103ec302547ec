// ZPVindleAppGui: the user interface of runs with windows, bound to the application.
#pragma once

#include "pallwick/common/src/services/NQProgressUserInterface.h"

#include <memory>

class ZPVindleApp;

// The progress user interface with dialogs parented to the main window. Until the main
// window and the document windows exist, status messages and log flushing are the progress
// interface's own and there is no dialog parent. Main thread only.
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

    // The main window as dialog parent; null without one.
    wxWindow* ui_get_scope() const override { return nullptr; }

    // Whether a progress or no-progress zone is open.
    bool is_busy() const { return get_zone_depth() > 0 || get_no_progress_depth() > 0; }

private:
    ZPVindleApp* m_app = nullptr;
};
