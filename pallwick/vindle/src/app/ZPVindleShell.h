// ZPVindleShell: what both run hosts share, written once over the toolkit application they
// derive from (wxAppConsole for the console host, wxApp for the GUI host).
#pragma once

#include "pallwick/vindle/src/app/ZPVindleApp.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/thread.h>
#include <wx/timer.h>

#include <memory>

// Owns the core and forwards the toolkit's operations to it; idle events go to its idle
// handler. The shells add what only they do. Main thread.
template <class ToolkitApp>
class ZPVindleShell : public ToolkitApp, public ZPVindleAppShell
{
public:
    ZPVindleShell(bool headless, std::unique_ptr<INQProgressView> view)
        : m_core(std::make_unique<ZPVindleApp>(*this, headless, std::move(view)))
    {
        this->Bind(wxEVT_IDLE, &ZPVindleShell::on_idle, this);
    }

    ZPVindleApp& core() { return *m_core; }

    int OnRun() override { return m_core->OnRun(); }
    int OnExit() override
    {
        m_core->OnExit();
        return ToolkitApp::OnExit();
    }
    void CleanUp() override
    {
        m_awaker.reset();
        m_core->CleanUp();
    }
    void OnFatalException() override { m_core->OnFatalException(); }
    void OnInitCmdLine(wxCmdLineParser& parser) override { m_core->OnInitCmdLine(parser); }
    bool OnCmdLineParsed(wxCmdLineParser& parser) override { return m_core->OnCmdLineParsed(parser); }
    bool OnCmdLineHelp(wxCmdLineParser& parser) override { return m_core->OnCmdLineHelp(parser); }
    int FilterEvent(wxEvent& event) override { return m_core->FilterEvent(event); }
    // A ZubError escaping a handler is reported (no box) and the loop goes on; other
    // exceptions pass.
    void HandleEvent(wxEvtHandler* handler, wxEventFunction func, wxEvent& event) const override
    {
        try {
            ToolkitApp::HandleEvent(handler, func, event);
        } catch (const ZubError& error) {
            m_core->report_handler_error(error);
        }
    }
    // Pending events and deletions stay on the main thread: another thread returns at once.
    void ProcessPendingEvents() override
    {
        if (!NQUserInterface::is_main_thread())
            return;
        ToolkitApp::ProcessPendingEvents();
        wxEventLoopBase* active = wxEventLoopBase::GetActive();
        if (active == nullptr || active == this->GetMainLoop())
            this->DeletePendingObjects();
    }

    bool base_on_init() override { return ToolkitApp::OnInit(); }
    int base_on_run() override { return ToolkitApp::OnRun(); }
    void base_clean_up() override { ToolkitApp::CleanUp(); }
    void wake_up_idle() override { this->WakeUpIdle(); }
    void start_awaker(int period_ms) override
    {
        if (!m_awaker)
            m_awaker = std::make_unique<AwakerTimer>();
        m_awaker->Start(period_ms, wxTIMER_CONTINUOUS);
    }
    void set_display_names(const wxString& application, const wxString& vendor) override
    {
        this->SetAppDisplayName(application);
        this->SetVendorDisplayName(vendor);
    }
    bool enter_temporary_event_loop() override
    {
        if (!wxThread::IsMain() || wxEventLoopBase::GetActive() != nullptr)
            return false;
        m_temporary_loop.reset(this->GetTraits()->CreateEventLoop());
        wxEventLoopBase::SetActive(m_temporary_loop.get());
        return true;
    }
    void leave_temporary_event_loop() override
    {
        wxEventLoopBase::SetActive(nullptr);
        m_temporary_loop.reset();
    }

private:
    // Its events only wake the event loop, so that idle work resumes without user input.
    class AwakerTimer : public wxTimer
    {
    public:
        void Notify() override {}
    };

    void on_idle(wxIdleEvent& event) { m_core->on_idle(event); }

    std::unique_ptr<AwakerTimer> m_awaker;
    std::unique_ptr<wxEventLoopBase> m_temporary_loop;

    std::unique_ptr<ZPVindleApp> m_core;
};
