// ZPVindleAppGui: the user interface of runs with windows, bound to the application.
#pragma once

#include "pallwick/common/src/services/NQUserInterface.h"

#include <functional>

class ZPVindleApp;

// Until the progress user interface exists this derives from the plain interface: it counts
// its progress and no-progress zones (the application's idle handler asks whether it is
// busy) and shows messages through a hook the GUI shell installs (the program's message
// dialog); without the hook a message is logged and answered 16. Main thread only.
class ZPVindleAppGui : public NQUserInterface
{
public:
    using MessageHook = std::function<int(const wxString& text, const wxString& caption, int style)>;

    ZPVindleAppGui() = default;

    void set_application(ZPVindleApp* app) { m_app = app; }
    ZPVindleApp* get_application() const { return m_app; }
    static void set_message_hook(MessageHook hook);

    int message(const wxString& text, const wxString& caption, int style, bool unused) const override;
    wxWindow* ui_get_scope() const override { return nullptr; }
    // Entries are kept until the log window takes them.
    bool ui_is_logging() const override { return true; }
    void enter_progress_zone(int type) override;
    void leave_progress_zone() override;
    void no_progress_zone(bool enter) override;

    // Whether a progress or no-progress zone is open.
    bool is_busy() const { return m_progress_depth > 0 || m_no_progress_depth > 0; }

private:
    ZPVindleApp* m_app = nullptr;
    int m_progress_depth = 0;
    int m_no_progress_depth = 0;
};
