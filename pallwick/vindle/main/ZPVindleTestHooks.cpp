// Test-only start of the program with windows: when VINDLE_TEST_FAKE_MAIN_FRAME is set, the
// main window is a plain frame that reports what start-up asks of it on standard error, then,
// once the main loop runs, asks the application to quit through "ID_FILE_EXIT" (while the
// file named by VINDLE_TEST_KEEP_OPEN exists, it waits). Modal
// dialogs are reported with their texts and closed; with VINDLE_TEST_UNTICK set their check
// boxes are cleared first.
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "tests/support/DialogAnswerer.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/xrc/xmlres.h>

#include <cstdio>
#include <cstdlib>

#include "Zub/zublib/core/ZubWatched.h"

namespace
{
void report(const char* text)
{
    std::fprintf(stderr, "vindle-test-hook: %s\n", text);
}

class TestMainFrame : public wxFrame, public ZubWatchableForwarder<IZPVindleMainFrame>
{
public:
    TestMainFrame() : wxFrame(nullptr, wxID_ANY, "vindle"), m_exit_timer(this)
    {
        Bind(wxEVT_TIMER, &TestMainFrame::on_exit_timer, this);
    }
    ~TestMainFrame() override
    {
        report("main frame gone");
        kill_watchable();
    }
    wxWindow* get_window() override { return this; }
    ZPMainFrame* get_frame_interface() override { return nullptr; }
    void show_logs_warning() override { report("logs warning"); }
    IZPVindleDocumentFrame* get_current_document_frame() override { return nullptr; }
    bool is_empty_start() override { return false; }
    void open_startup_documents(const CZUBList<ZubSmartPtr<ZPVindleDocument>>& pending,
                                ZPVindleDocument* selected, int) override
    {
        std::fprintf(stderr, "vindle-test-hook: open %d documents, %s selected\n", pending.Count(),
                     selected != nullptr ? "one" : "none");
    }
    int open_urls(const CZUBList<ZPUrlPtr>& urls) override
    {
        for (auto it = urls.Begin(); it != urls.End(); ++it)
            std::fprintf(stderr, "vindle-test-hook: open url %s\n",
                         (*it)->get_browser_path().to_wx().utf8_string().c_str());
        report("urls opened");
        return 1;
    }
    void open_comparison_wizard(bool) override { report("wizard"); }
    INQLogWindow* get_log_view() override { return nullptr; }
    void show_as_top_window() override
    {
        Show();
        wxTheApp->SetTopWindow(this);
        report("main frame shown");
        m_exit_timer.Start(20);
    }
    bool close(bool force) override
    {
        report(force ? "close forced" : "close");
        return Close(force);
    }

private:
    // Once the main loop runs (not a dialog's during start-up): the program's exit command.
    void on_exit_timer(wxTimerEvent&)
    {
        wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        if (loop == nullptr || !loop->IsMain())
            return;
        // VINDLE_TEST_KEEP_OPEN names a file: the window stays while it exists.
        if (const char* keep = std::getenv("VINDLE_TEST_KEEP_OPEN"); keep != nullptr && wxFileExists(keep))
            return;
        m_exit_timer.Stop();
        wxCommandEvent exit(wxEVT_MENU, XRCID("ID_FILE_EXIT"));
        wxTheApp->ProcessEvent(exit);
    }

    wxTimer m_exit_timer;
};
} // namespace

void fnInstallTestWindowHooks()
{
    if (std::getenv("VINDLE_TEST_FAKE_MAIN_FRAME") == nullptr)
        return;
    // Lives as long as the process: dialogs may come until the end.
    new vindle_test::DialogAnswerer([](wxDialog& dialog) {
        std::fprintf(stderr, "vindle-test-hook: dialog %s%s\n", dialog.GetTitle().utf8_string().c_str(),
                     vindle_test::dialog_texts(&dialog).c_str());
        if (std::getenv("VINDLE_TEST_UNTICK") != nullptr)
            vindle_test::untick_check_boxes(&dialog);
    });
    ZPVindleApp::SWindowHooks& hooks = ZPVindleApp::window_hooks();
    hooks.create_main_frame = [](ZPVindleApp&, bool) -> IZPVindleMainFrame* {
        return new TestMainFrame();
    };
}
