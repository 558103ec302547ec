// ZPVindleConsoleShell: the toolkit application of runs without windows, on wxWidgets base.
#pragma once

#include "pallwick/vindle/src/app/ZPVindleApp.h"

#include <wx/app.h>
#include <wx/evtloop.h>

#include <memory>

class wxEventLoopBase;

// Hosts the core for command-line runs: never initialises the GUI toolkit. Forwards the
// toolkit's operations to the core and keeps a console event loop active while OnInit runs,
// so that timers, idle wake-ups and the ends of child processes arrive.
class ZPVindleConsoleShell : public wxAppConsole, public ZPVindleAppShell
{
public:
    ZPVindleConsoleShell();
    ~ZPVindleConsoleShell() override;

    ZPVindleApp& core() { return *m_core; }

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

    bool base_on_init() override { return wxAppConsole::OnInit(); }
    int base_on_run() override { return wxAppConsole::OnRun(); }
    void base_clean_up() override { wxAppConsole::CleanUp(); }
    void wake_up_idle() override { WakeUpIdle(); }
    bool is_toolkit_gui() const override { return false; }

private:
    void on_idle(wxIdleEvent& event) { m_core->on_idle(event); }

    std::unique_ptr<ZPVindleApp> m_core;
    std::unique_ptr<wxEventLoopBase> m_init_loop;
};

// Sets the application name ("vindle") and the install prefix, the parent of the
// executable's folder, so that the resources folder is <prefix>/share/vindle in an
// installation and in the build tree alike.
void fnSetupApplicationPaths(wxAppConsole& app);
