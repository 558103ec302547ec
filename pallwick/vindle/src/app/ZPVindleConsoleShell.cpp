// The console run host.
#include "pallwick/vindle/src/app/ZPVindleConsoleShell.h"

#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/stdpaths.h>

void fnSetupApplicationPaths(wxAppConsole& app)
{
    app.SetAppName("vindle");
    wxStandardPaths& paths = wxStandardPaths::Get();
    const wxString folder = paths.GetExecutablePath().BeforeLast('/');
    paths.SetInstallPrefix(folder.BeforeLast('/'));
}

ZPVindleConsoleShell::ZPVindleConsoleShell() : m_core(std::make_unique<ZPVindleApp>(*this, true))
{
    Bind(wxEVT_IDLE, &ZPVindleConsoleShell::on_idle, this);
}

ZPVindleConsoleShell::~ZPVindleConsoleShell() = default;

bool ZPVindleConsoleShell::OnInit()
{
    fnSetupApplicationPaths(*this);
    m_init_loop.reset(GetTraits()->CreateEventLoop());
    wxEventLoopActivator activate(m_init_loop.get());
    return m_core->OnInit();
}

int ZPVindleConsoleShell::OnRun()
{
    return m_core->OnRun();
}

int ZPVindleConsoleShell::OnExit()
{
    m_core->OnExit();
    return wxAppConsole::OnExit();
}

void ZPVindleConsoleShell::CleanUp()
{
    m_core->CleanUp();
    m_init_loop.reset();
}

void ZPVindleConsoleShell::OnFatalException()
{
    m_core->OnFatalException();
}

void ZPVindleConsoleShell::OnInitCmdLine(wxCmdLineParser& parser)
{
    m_core->OnInitCmdLine(parser);
}

bool ZPVindleConsoleShell::OnCmdLineParsed(wxCmdLineParser& parser)
{
    return m_core->OnCmdLineParsed(parser);
}

bool ZPVindleConsoleShell::OnCmdLineHelp(wxCmdLineParser& parser)
{
    return m_core->OnCmdLineHelp(parser);
}

int ZPVindleConsoleShell::FilterEvent(wxEvent& event)
{
    return m_core->FilterEvent(event);
}

void ZPVindleConsoleShell::HandleEvent(wxEvtHandler* handler, wxEventFunction func,
                                       wxEvent& event) const
{
    try {
        wxAppConsole::HandleEvent(handler, func, event);
    } catch (const ZubError& error) {
        m_core->report_handler_error(error);
    }
}

void ZPVindleConsoleShell::ProcessPendingEvents()
{
    if (!NQUserInterface::is_main_thread())
        return;
    wxAppConsole::ProcessPendingEvents();
    wxEventLoopBase* active = wxEventLoopBase::GetActive();
    if (active == nullptr || active == GetMainLoop())
        DeletePendingObjects();
}
