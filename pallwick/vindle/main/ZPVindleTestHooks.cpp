// Test-only start of the program with windows: when VINDLE_TEST_FAKE_MAIN_FRAME is set, the
// resources count as loaded and the main window is a plain frame that reports what start-up
// asks of it on standard error, then asks the application to quit through "ID_FILE_EXIT".
#include "pallwick/vindle/src/app/ZPVindleApp.h"

#include <wx/app.h>
#include <wx/frame.h>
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
    TestMainFrame() : wxFrame(nullptr, wxID_ANY, "vindle") {}
    ~TestMainFrame() override
    {
        report("main frame gone");
        kill_watchable();
    }
    wxWindow* get_window() override { return this; }
    IZPVindleDocumentFrame* get_current_document_frame() override { return nullptr; }
    bool is_empty_start() override { return false; }
    void open_startup_documents(const CZUBList<ZubSmartPtr<ZPVindleDocument>>& pending,
                                ZPVindleDocument* selected, int) override
    {
        std::fprintf(stderr, "vindle-test-hook: open %d documents, %s selected\n", pending.Count(),
                     selected != nullptr ? "one" : "none");
    }
    int open_urls(const CZUBList<ZPUrlPtr>&) override { return 1; }
    void open_comparison_wizard(bool) override { report("wizard"); }
    INQLogWindow* get_log_view() override { return nullptr; }
    void show_as_top_window() override
    {
        Show();
        wxTheApp->SetTopWindow(this);
        report("main frame shown");
        // Once the main loop runs: the program's own exit command.
        CallAfter([] {
            wxCommandEvent exit(wxEVT_MENU, XRCID("ID_FILE_EXIT"));
            wxTheApp->ProcessEvent(exit);
        });
    }
    bool close(bool force) override
    {
        report(force ? "close forced" : "close");
        return Close(force);
    }
};
} // namespace

void fnInstallTestWindowHooks()
{
    if (std::getenv("VINDLE_TEST_FAKE_MAIN_FRAME") == nullptr)
        return;
    ZPVindleApp::SWindowHooks& hooks = ZPVindleApp::window_hooks();
    hooks.load_ui_resources = [](ZPVindleApp&) { return true; };
    hooks.create_main_frame = [](ZPVindleApp&, bool) -> IZPVindleMainFrame* {
        return new TestMainFrame();
    };
}
