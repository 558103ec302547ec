// The command line of the program: its option table, the choice of the run host made from a
// silent pre-parse of it, and the version banner.
#pragma once

#include <wx/cmdargs.h>
#include <wx/cmdline.h>

#include <memory>

// The 63 entries of the option table in the order the usage text lists them, ended by an
// entry of kind wxCMD_LINE_NONE. A constant of the program, valid for its whole run.
const wxCmdLineEntryDesc* fnGetCommandLineDescription();

// Gives `parser` the option table and "-" as the only switch character.
void fnSetupCommandLineParser(wxCmdLineParser& parser);

// Which toolkit application runs the program.
enum class ERunHost
{
    console, // wxWidgets base only; the GUI toolkit is never initialised
    gui,
};

class wxAppConsole;

// A new console run host (the application object of runs without windows); the toolkit
// takes it over as its application instance.
wxAppConsole* fnCreateConsoleShell();

// Parses `argv` (`argc` entries, argv[0] the program) with the option table, printing
// nothing (the parser's output is discarded and the previous message output restored).
// Console for a failed parse or a help request, `--version`, `--cli`, `-q`, `-X` with exactly
// "xml", "html" or "unixpatch", any patch kind (`--normal`, `-c`, `-u`, `-C`, `-U`), and
// `--sip` when `has_display` is false; otherwise the GUI. Main thread, before the toolkit
// application exists or after.
ERunHost fnChooseRunHost(int argc, char** argv, bool has_display);

// The parser of fnChooseRunHost's last successful parse that chose the console, handed over
// once (the record is cleared), so that the run does not parse the same arguments again;
// null when that parse failed, asked for help or chose the GUI, when there is none, or when
// `argv` differs from the arguments it parsed. Main thread.
std::unique_ptr<wxCmdLineParser> fnTakeParsedCommandLine(const wxCmdLineArgsArray& argv);

// Whether DISPLAY or WAYLAND_DISPLAY is set to a non-empty value.
bool fnHasDisplayVariables();

// Prints the four lines of the version banner through the toolkit's message output.
void fnPrintVersionBanner();
