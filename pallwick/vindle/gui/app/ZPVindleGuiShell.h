// ZPVindleGuiShell: the toolkit application of runs with windows, on wxGTK.
#pragma once

#include "pallwick/vindle/src/app/ZPVindleApp.h"

#include <wx/app.h>
#include <wx/html/helpctrl.h>

#include <memory>

// Hosts the core for runs that may show windows: forwards the toolkit's operations to it.
class ZPVindleGuiShell : public wxApp, public ZPVindleAppShell
{
public:
    ZPVindleGuiShell();
    ~ZPVindleGuiShell() override;

    ZPVindleApp& core() { return *m_core; }

    // Test seam: called at the start of OnInit (null: nothing).
    using OnInitProbe = void (*)();
    static void set_on_init_probe(OnInitProbe probe);

    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;
    void CleanUp() override;
    void OnFatalException() override;
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;
    bool OnCmdLineHelp(wxCmdLineParser& parser) override;
    int FilterEvent(wxEvent& event) override;
    void HandleEvent(wxEvtHandler* handler, wxEventFunction func, wxEvent& event) const override;
    // Pending events and deletions stay on the main thread: another thread returns at once.
    void ProcessPendingEvents() override;

    bool base_on_init() override { return wxApp::OnInit(); }
    int base_on_run() override { return wxApp::OnRun(); }
    void base_clean_up() override { wxApp::CleanUp(); }
    void wake_up_idle() override { wxWakeUpIdle(); }
    bool is_toolkit_gui() const override { return true; }
    bool has_main_window() const override { return false; }
    // The help provider bound to the help controller, the GIF and PNG handlers and the
    // archive file system (resources inside ui.zip).
    void init_gui_services() override;
    bool show_help_section(int section) override;

private:
    void on_idle(wxIdleEvent& event) { m_core->on_idle(event); }
    // Asks the main window, when there is one, to close without forcing it.
    void on_file_exit(wxCommandEvent& event);

    std::unique_ptr<ZPVindleApp> m_core;
    // Made by init_gui_services only; null in command-line runs.
    std::unique_ptr<wxHtmlHelpController> m_help_controller;
};
