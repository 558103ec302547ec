// Process entry of the program vindle: the application factory picks the run host from a
// silent pre-parse of the command line, then the toolkit's entry runs it. The executable is
// headless (wxWidgets base); a run with windows loads the GUI host from the program's GUI
// module.
#include "Zub/zublib/core/ZubLeakCheckHooks.h"
#include "Zub/zublib/core/ZubThreadData.h"
#include "pallwick/common/src/vfs/ZPSpecialFsPlugin.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/app/ZPVindleCmdLine.h"
#include "pallwick/vindle/src/app/ZPVindleModules.h"
#include "pallwick/vindle/src/app/ZPVindleOptionProcessing.h"

#include <wx/app.h>
#include <wx/init.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
#ifdef VINDLE_TEST_HOOKS
constexpr const char* gui_module = "vindle-gui-test-hooks";
#else
constexpr const char* gui_module = "vindle-gui";
#endif

int saved_argc = 0;
char** saved_argv = nullptr;
bool console_run = false;

// A console run that crashes loads the GUI module only then, for the toolkit's debug report.
void console_fatal_exception_report(bool preview)
{
    std::string error;
    if (auto* report = fnProgramModuleEntry<ZPVindleGuiModule::FatalExceptionReport>(
            gui_module, ZPVindleGuiModule::fatal_exception_report, error))
        report(preview);
}

wxAppConsole* create_gui_shell()
{
    std::string error;
    auto* create =
        fnProgramModuleEntry<ZPVindleGuiModule::CreateShell>(gui_module, ZPVindleGuiModule::create_shell, error);
    if (create == nullptr) {
        // No application object exists yet: nothing to clean up but the process.
        std::fprintf(stderr, "vindle: cannot load the GUI module: %s\n", error.c_str());
        std::_Exit(255);
    }
    return create();
}

wxAppConsole* create_application()
{
    if (!wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "your program"))
        return nullptr;
    ZPVindleApp::hooks().fatal_exception_report = &console_fatal_exception_report;
    fnInstallCommandLineProcessing();
    wxAppConsole* app = nullptr;
    console_run =
        fnChooseRunHost(saved_argc, saved_argv, fnHasDisplayVariables()) == ERunHost::console;
    if (console_run)
        app = fnCreateConsoleShell();
    else
        app = create_gui_shell();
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
    // Launching children makes the program ignore SIGPIPE: what it was at the start decides
    // how a closed output ends the run.
    struct sigaction pipe_action = {};
    const bool pipe_default =
        ::sigaction(SIGPIPE, nullptr, &pipe_action) == 0 && pipe_action.sa_handler == SIG_DFL;
    // A closed output is an error of the write, never the end of the process: the run cleans
    // up first (also when it builds no script environment, whose console ignores it too).
    if (pipe_default)
        std::signal(SIGPIPE, SIG_IGN);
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
#ifndef ZUB_LEAK_CHECK_HOOKS
    // A console run has saved its settings, removed its temporary folder and closed its
    // files by now: what static destructors and the unloading of the libraries would add
    // is freeing memory, which the end of the process does at once.
    if (console_run)
    {
        std::fflush(nullptr);
        std::_Exit(status);
    }
#endif
    return status;
}
