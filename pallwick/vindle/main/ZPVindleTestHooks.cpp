// Test-only start of the program with windows: when VINDLE_TEST_FAKE_MAIN_FRAME is set, the
// main window is a plain frame that reports what start-up asks of it on standard error, then,
// once the main loop runs, asks the application to quit through "ID_FILE_EXIT". Modal
// dialogs are reported with their texts and closed; with VINDLE_TEST_UNTICK set their check
// boxes are cleared first.
#include "pallwick/vindle/src/app/ZPVindleApp.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/xrc/xmlres.h>

#include <string>

#include <cstdio>
#include <cstdlib>

#include "Zub/zublib/core/ZubWatched.h"

namespace
{
void report(const char* text)
{
    std::fprintf(stderr, "vindle-test-hook: %s\n", text);
}

// The texts a dialog shows, each after a "|".
void collect_texts(wxWindow* window, std::string& texts)
{
    for (wxWindow* child : window->GetChildren()) {
        if (auto* text = wxDynamicCast(child, wxTextCtrl))
            texts += "|" + text->GetValue().utf8_string();
        else if (auto* label = wxDynamicCast(child, wxStaticText))
            texts += "|" + label->GetLabel().utf8_string();
        collect_texts(child, texts);
    }
}

void untick(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren()) {
        if (auto* box = wxDynamicCast(child, wxCheckBox))
            box->SetValue(false);
        untick(child);
    }
}

class DialogAnswerer : public wxModalDialogHook
{
protected:
    int Enter(wxDialog* dialog) override
    {
        // Once its own loop runs.
        dialog->CallAfter([dialog] {
            std::string texts;
            collect_texts(dialog, texts);
            std::fprintf(stderr, "vindle-test-hook: dialog %s%s\n",
                         dialog->GetTitle().utf8_string().c_str(), texts.c_str());
            if (std::getenv("VINDLE_TEST_UNTICK") != nullptr)
                untick(dialog);
            dialog->EndModal(wxID_CANCEL);
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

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
    int open_urls(const CZUBList<ZPUrlPtr>&) override { return 1; }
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
    (new DialogAnswerer)->Register();
    ZPVindleApp::SWindowHooks& hooks = ZPVindleApp::window_hooks();
    hooks.create_main_frame = [](ZPVindleApp&, bool) -> IZPVindleMainFrame* {
        return new TestMainFrame();
    };
}
