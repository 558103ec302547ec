// Process entry of the program vindle: the application factory picks the run host from a
// silent pre-parse of the command line, then the toolkit's entry runs it.
#include "Zub/zublib/core/ZubThreadData.h"
#include "pallwick/common/gui/services/NQDebugReport.h"
#include "pallwick/common/src/vfs/ZPSpecialFsPlugin.h"
#include "pallwick/vindle/gui/app/ZPVindleGuiShell.h"
#include "pallwick/vindle/src/app/ZPVindleCmdLine.h"
#include "pallwick/vindle/src/app/ZPVindleOptionProcessing.h"

#include <wx/app.h>
#include <wx/init.h>

#include <csignal>
#include <cstdio>

#ifdef VINDLE_TEST_HOOKS
void fnInstallTestWindowHooks();
#endif

namespace
{
int saved_argc = 0;
char** saved_argv = nullptr;

wxAppConsole* create_application()
{
    if (!wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "your program"))
        return nullptr;
    ZPVindleApp::hooks().fatal_exception_report = &fnHandleFatalExceptionReport;
    fnInstallCommandLineProcessing();
    wxAppConsole* app = nullptr;
    if (fnChooseRunHost(saved_argc, saved_argv, fnHasDisplayVariables()) == ERunHost::console)
        app = fnCreateConsoleShell();
    else
        app = new ZPVindleGuiShell();
#ifdef VINDLE_TEST_HOOKS
    std::fprintf(stderr, "vindle-test-hook: IsGUI=%d\n", app->IsGUI() ? 1 : 0);
#endif
    return app;
}
} // namespace

int main(int argc, char** argv)
{
    saved_argc = argc;
    saved_argv = argv;
#ifdef VINDLE_TEST_HOOKS
    ZPVindleGuiShell::set_on_init_probe([] { std::fprintf(stderr, "vindle-test-hook: GUI OnInit\n"); });
    fnInstallTestWindowHooks();
#endif
    // Launching children makes the program ignore SIGPIPE: what it was at the start decides
    // how a closed output ends the run.
    struct sigaction pipe_action = {};
    const bool pipe_default =
        ::sigaction(SIGPIPE, nullptr, &pipe_action) == 0 && pipe_action.sa_handler == SIG_DFL;
    wxApp::SetInitializerFunction(&create_application);
    int status = wxEntry(argc, argv);
    // --version and the usage text end the start-up as asked: a success.
    if (ZPVindleApp::ended_by_request())
        status = 0;
    zub_release_thread_data();
    // A reader that stopped reading ends the run as it ends GNU diff, once everything is
    // cleaned up: by SIGPIPE, or with status 2 where SIGPIPE was ignored from the start.
    if (fnStandardOutputClosed())
    {
        if (!pipe_default)
            return 2;
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
    }
    return status;
}
