// The console run host.
#include "pallwick/vindle/src/app/ZPVindleConsoleShell.h"

#include "pallwick/vindle/src/app/ZPVindleCmdLine.h"
#include "pallwick/vindle/src/app/ZPVindleInertProgressView.h"
#include "pallwick/vindle/src/app/ZPVindleUtilities.h"

#include <wx/apptrait.h>

ZPVindleConsoleShell::ZPVindleConsoleShell()
    : ZPVindleShell<wxAppConsole>(true, std::make_unique<ZPVindleInertProgressView>())
{
}

wxAppConsole* fnCreateConsoleShell()
{
    return new ZPVindleConsoleShell();
}

bool ZPVindleConsoleShell::OnInit()
{
    fnSetupApplicationPaths(*this);
    // The activator makes this loop the active one until OnInit returns and then restores the
    // previous one. The loop object itself stays in m_init_loop until CleanUp.
    m_init_loop.reset(GetTraits()->CreateEventLoop());
    wxEventLoopActivator activate(m_init_loop.get());
    return core().OnInit();
}

bool ZPVindleConsoleShell::base_on_init()
{
    // A successful parse goes on as wxAppConsoleBase::OnInit goes on after its own.
    if (const std::unique_ptr<wxCmdLineParser> parser = fnTakeParsedCommandLine(argv))
        return OnCmdLineParsed(*parser);
    // A failed parse or a help request also ends here, since fnTakeParsedCommandLine keeps
    // neither. The choice of the host printed nothing, so this second parse gives the user the
    // message.
    return ZPVindleShell<wxAppConsole>::base_on_init();
}

void ZPVindleConsoleShell::CleanUp()
{
    ZPVindleShell<wxAppConsole>::CleanUp();
    // The loop goes last, so it still exists while the base class cleans up.
    m_init_loop.reset();
}
