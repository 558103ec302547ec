// Entries of the program's GUI module, which runs with windows load. Built as a shared
// module whose references to the headless core resolve against the executable.
#include "pallwick/common/gui/services/NQDebugReport.h"
#include "pallwick/vindle/gui/app/ZPVindleGuiShell.h"
#include "pallwick/vindle/src/app/ZPVindleModules.h"

#include <cstdio>
#include <type_traits>

#ifdef VINDLE_TEST_HOOKS
void fnInstallTestWindowHooks();
#endif

extern "C" __attribute__((visibility("default"))) wxAppConsole* vindle_gui_create_shell()
{
    static_assert(std::is_same_v<decltype(vindle_gui_create_shell), ZPVindleGuiModule::CreateShell>);
    ZPVindleApp::hooks().fatal_exception_report = &fnHandleFatalExceptionReport;
#ifdef VINDLE_TEST_HOOKS
    ZPVindleGuiShell::set_on_init_probe([] { std::fprintf(stderr, "vindle-test-hook: GUI OnInit\n"); });
    fnInstallTestWindowHooks();
#endif
    return new ZPVindleGuiShell();
}

extern "C" __attribute__((visibility("default"))) void vindle_gui_fatal_exception_report(bool preview)
{
    static_assert(std::is_same_v<decltype(vindle_gui_fatal_exception_report),
                                 ZPVindleGuiModule::FatalExceptionReport>);
    fnHandleFatalExceptionReport(preview);
}
