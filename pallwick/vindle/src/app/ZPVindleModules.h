// Program modules: parts of the program built as shared modules beside the executable and
// loaded only by the runs that need them, so that a console run never loads the GUI toolkit.
#pragma once

#include <string>

// Loads "<program folder>/../lib/vindle/<name>.so" once per process; the module stays loaded
// until the process ends. Its undefined symbols resolve against the executable, which exports
// the headless core. Null, with the loader's reason in `error`, when it cannot be loaded.
// Any thread.
void* fnLoadProgramModule(const char* name, std::string& error);

// The address of `symbol` in the module `name`, loading the module first; null, with the
// reason in `error`, when either is missing.
void* fnProgramModuleSymbol(const char* name, const char* symbol, std::string& error);

// The same as a function: `Entry` is the entry's function type.
template <class Entry>
Entry* fnProgramModuleEntry(const char* name, const char* symbol, std::string& error)
{
    return reinterpret_cast<Entry*>(fnProgramModuleSymbol(name, symbol, error));
}

// The GUI module: the GUI run host, everything GUI and the crash report (which needs the
// toolkit's debug-report library). The program loads "vindle-gui", its test build
// "vindle-gui-test-hooks".
class wxAppConsole;
namespace ZPVindleGuiModule
{
// "vindle_gui_create_shell": a new GUI run host, which the toolkit takes over as its
// application instance.
using CreateShell = wxAppConsole*();
constexpr const char* create_shell = "vindle_gui_create_shell";
// "vindle_gui_fatal_exception_report": the crash report of fnHandleFatalExceptionReport.
using FatalExceptionReport = void(bool preview);
constexpr const char* fatal_exception_report = "vindle_gui_fatal_exception_report";
} // namespace ZPVindleGuiModule

// The remote module: the transfer library (libcurl), loaded by the first remote job.
struct SZPTransferLibrary;
namespace ZPVindleRemoteModule
{
constexpr const char* name = "vindle-remote";
// "vindle_remote_transfer_library": the module's transfer library services.
using Services = const SZPTransferLibrary*();
constexpr const char* services = "vindle_remote_transfer_library";
} // namespace ZPVindleRemoteModule

// The remote module's services, loading the module: the program's transfer library provider
// (`fnSetTransferLibraryProvider`). Null, with the reason in `error`, when the module is missing.
const SZPTransferLibrary* fnRemoteModuleTransferLibrary(std::string& error);
