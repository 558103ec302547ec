// ZPVindleGuiShell: the toolkit application of runs with windows, on wxGTK.
#pragma once

#include "pallwick/vindle/src/app/ZPVindleApp.h"

#include <wx/app.h>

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

    bool base_on_init() override { return wxApp::OnInit(); }
    int base_on_run() override { return wxApp::OnRun(); }
    void base_clean_up() override { wxApp::CleanUp(); }
    void wake_up_idle() override { wxWakeUpIdle(); }
    bool is_toolkit_gui() const override { return true; }
    bool has_main_window() const override { return false; }

private:
    void on_idle(wxIdleEvent& event) { m_core->on_idle(event); }

    std::unique_ptr<ZPVindleApp> m_core;
};
