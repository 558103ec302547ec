// The option table of the program and the pre-parse that picks the run host.
#include "pallwick/vindle/src/app/ZPVindleCmdLine.h"

#include "Zub/zublib/core/ZubTranslate.h"

#include <wx/msgout.h>
#include <wx/translation.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace
{
// Kept as int to shorten the macros below, which cast the kind and the value type back because C++
// does not turn an int into an enum by itself.
constexpr int kSwitch = wxCMD_LINE_SWITCH;
constexpr int kOption = wxCMD_LINE_OPTION;
constexpr int kString = wxCMD_LINE_VAL_STRING;
constexpr int kNumber = wxCMD_LINE_VAL_NUMBER;
constexpr int kNone = wxCMD_LINE_VAL_NONE;
constexpr int kNeg = wxCMD_LINE_SWITCH_NEGATABLE;

#define VINDLE_SW(s, l, d) {wxCmdLineEntryType(kSwitch), s, l, d, wxCmdLineParamType(kNone), 0}
// A negatable switch also accepts a trailing minus, so -R- is the negated form of -R. Code that
// reads such a switch has three cases to tell apart: on, negated and not given.
#define VINDLE_SWN(s, l, d) {wxCmdLineEntryType(kSwitch), s, l, d, wxCmdLineParamType(kNone), kNeg}
#define VINDLE_OPT(s, l, d) {wxCmdLineEntryType(kOption), s, l, d, wxCmdLineParamType(kString), 0}
// The parser checks the value of a number option, so --threads=abc makes the whole parse fail,
// whereas a string option takes any text.
#define VINDLE_NUM(s, l, d) {wxCmdLineEntryType(kOption), s, l, d, wxCmdLineParamType(kNumber), 0}

// Drives both the parsing and the usage text. Short names are case-sensitive, so c and C, u and U,
// x and X are different options. The names fnChooseRunHost asks for must stay in this table,
// because the parser knows no others. The last entry has the kind wxCMD_LINE_NONE and ends the
// walk in fnSetupCommandLineParser; new entries go before it.
const wxCmdLineEntryDesc kOptionTable[] = {
    {wxCMD_LINE_SWITCH, "H", "help", "Display usage info", wxCMD_LINE_VAL_NONE,
     wxCMD_LINE_OPTION_HELP},
    VINDLE_SW(nullptr, "version", "Display version info"),
    VINDLE_SW("q", "quiet",
              "Silent, for merges only, if a conflict is detected, returns exit code 1, if merged "
              "OK, exit code 0, other codes are errors"),
    VINDLE_SW(nullptr, "sip",
              "Silent if possible, for merges, show interface only if a conflict is detected, if "
              "merged OK, exit code 0, other codes are errors"),
    VINDLE_SW("l", "lockedui", "Locks user interface for what is asked, only quit or save is available"),
    VINDLE_SW(nullptr, "cli", "Use only command line interface"),
    VINDLE_SW(nullptr, "watch-merge",
              "Enforce result code to be computed from the merge result, even if in simple GUI, if "
              "merged OK, exit code 0, other codes are errors"),
    VINDLE_SW(nullptr, "prompt",
              "When an action needs additional parameters, prompt the user. By default, prompt is "
              "disabled and the default will occur (generally skipping the action)"),
    VINDLE_SW("F", "force",
              "Forces creation of result file in quiet mode/sip mode, even if already existing"),
    VINDLE_SWN("R", "recursive", "When negated, excludes all sub-folders"),
    VINDLE_SW("Z", "sleep", "sleep a bit before starting (may help debugging)"),
    VINDLE_SW(nullptr, "default",
              "Takes options from default options set. If no options set is selected (--default, "
              "--factory, --options-set or --doc-settings), default options set will be used."),
    VINDLE_SW(nullptr, "factory",
              "Takes options from factory settings, else default options set is used for command "
              "line comparison."),
    VINDLE_OPT(nullptr, "options-set",
               "Takes options from named options set, else default options set is used for command "
               "line comparison."),
    VINDLE_OPT("L", "language",
               "User interface language, one from: en, fr, es, de or it. When not set, uses the "
               "language from the user settings."),
    VINDLE_SW(nullptr, "no-macros", "Prevents Corvalen from loading macros/*.js files at startup"),
    VINDLE_SW(nullptr, "open-conflict",
              "Interpret single parameter as a conflict file, opening a merge document if possible"),
    VINDLE_OPT(nullptr, "mode",
               "Start mode, one from: edit, view, diff2, diff3, merge2 or merge3. Note that edit and "
               "view modes are not allowed in pure command line application."),
    VINDLE_OPT(nullptr, "doc-type", "Type of view to use, one of: texts,images,binaries,folders"),
    VINDLE_OPT(nullptr, "script",
               "Execute given script file (after loading and exporting document if any)"),
    VINDLE_OPT(nullptr, "script-text",
               "Specifies a script text to evaluate (after --script was loaded and executed, if any)"),
    VINDLE_OPT(nullptr, "pdl-script", "Execute given script file (just before loading document if any)"),
    VINDLE_OPT(nullptr, "pdl-script-text",
               "Specifies a script text to evaluate (just after --pdl-script was loaded and "
               "executed, if any)"),
    VINDLE_OPT(nullptr, "compile-macros",
               "Compiles the macro files specified (name only, separated by comas, a single star "
               "compiles all macro files)"),
    VINDLE_OPT(nullptr, "encoding0", "Base file should use this as the preferred encoding"),
    VINDLE_OPT(nullptr, "encoding1", "Source file should use this as the preferred encoding"),
    VINDLE_OPT(nullptr, "encoding2", "Target file should use this as the preferred encoding"),
    VINDLE_NUM(nullptr, "threads",
               "Number of threads to use for comparison (default is number of processors plus one)"),
    VINDLE_OPT(nullptr, "title0", "Base file should use this title"),
    VINDLE_OPT(nullptr, "title1", "Source file should use this title"),
    VINDLE_OPT(nullptr, "title2", "Target file should use this title"),
    VINDLE_OPT("o", "to", "Destination path of the current action"),
    VINDLE_OPT("O", "export-to", "Destination path for the export"),
    VINDLE_OPT(nullptr, "to-encoding", "Encoding for the result file"),
    VINDLE_OPT(nullptr, "to-title", "Title for the result file"),
    VINDLE_OPT(nullptr, "stdout-encoding", "Encoding to use when text is generated to stdout"),
    VINDLE_SW(nullptr, "reorder",
              "Reorders all sources, using most ancient as ancestor if any then most recent as left "
              "(currently ignored)"),
    VINDLE_SW(nullptr, "reorder2",
              "Reorders all sources but ancestors, using most recent as left (currently ignored)"),
    VINDLE_OPT(nullptr, "flags0",
               "Comma separated list of additional flags for ancestor from: read_only, no_mru, output"),
    VINDLE_OPT(nullptr, "flags1",
               "Comma separated list of additional flags for left from: read_only, no_mru, output"),
    VINDLE_OPT(nullptr, "flags2",
               "Comma separated list of additional flags for right from: read_only, no_mru, output"),
    VINDLE_OPT(nullptr, "to-flags", "Comma separated list of additional flags for result from: no_mru"),
    VINDLE_OPT(nullptr, "log-to",
               "Destination path for logs (in addition to standard error or log window)"),
    VINDLE_OPT("Y", "yes", "Answers 'yes' to specified settings (comma separated list)"),
    VINDLE_OPT("N", "no", "Answers 'no' to specified settings (comma separated list)"),
    VINDLE_SWN("w", "ignore-all-space", "Ignore all white spaces"),
    VINDLE_SWN("i", "ignore-case", "Ignore case"),
    VINDLE_SWN(nullptr, "ignore-eol", "Ignore end of line marker"),
    VINDLE_OPT("X", "export", "Export format, one from: none, unixpatch, html or xml"),
    VINDLE_SW(nullptr, "normal", "Normal diff, without context"),
    VINDLE_SW("c", nullptr, "Context diff with 3 lines of context"),
    VINDLE_SW("u", nullptr, "Unified diff with 3 lines of context"),
    VINDLE_NUM("C", "context", "Context diff, with specified number of context lines"),
    VINDLE_NUM("U", "unified", "Unified diff, with specified number of unified context lines"),
    VINDLE_OPT(nullptr, "scope",
               "Scope of the report, one from: all or bookmarks. Used in folder comparison reports "
               "only."),
    VINDLE_OPT("T", "report-title", "Title of the report."),
    VINDLE_OPT("x", "sub-export",
               "Export format for sub-reports, one from: unixpatch, html or xml. Used in folder "
               "comparison only."),
    VINDLE_SW("E", "embed",
              "Embed sub-reports, currently exclusive with -x and forces sub-reports to the same "
              "format as top reports. Used in folder comparison only."),
    VINDLE_OPT("S", "xsl",
               "When using post-processed XML output, specifies the XSL stylesheet to use"),
    VINDLE_OPT(nullptr, "doc-settings",
               "Document settings template (.crvt), used to specify comparison, sources, export "
               "options"),
    VINDLE_OPT(nullptr, "app-settings-file",
               "Application settings file to use instead of default location"),
    VINDLE_SW(nullptr, "app-settings-file-read-only",
              "Do not save application settings file when closing the application."),
    {wxCMD_LINE_PARAM, nullptr, nullptr,
     "File(s)/Directory(ies) concerned by operation, for 3 way merges, first is common ancestor, "
     "then source, then target",
     wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL | wxCMD_LINE_PARAM_MULTIPLE},
    {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0},
};

#undef VINDLE_SW
#undef VINDLE_SWN
#undef VINDLE_OPT
#undef VINDLE_NUM

// std::size counts the end marker too, so 63 entries give 64. Adding or removing an option means
// changing this number with it.
static_assert(std::size(kOptionTable) == 64, "63 entries and the end marker");

// Swallows everything the parser would print during the pre-parse.
class DiscardingMessageOutput : public wxMessageOutput
{
protected:
    // The formatted printing of wxMessageOutput ends in this one function, so an empty body is
    // enough to silence it.
    void Output(const wxString&) override {}
};

// Installs the discarding output for its lifetime and gives the previous one back.
class SilentMessageOutput
{
public:
    // Set() returns the output that was active before, which is kept for the destructor. The
    // address of m_discard is handed out here, so it has to be constructed already.
    SilentMessageOutput() : m_previous(wxMessageOutput::Set(&m_discard)) {}
    // Runs before the members are destroyed, so wxWidgets stops pointing to m_discard while it
    // still exists.
    ~SilentMessageOutput() { wxMessageOutput::Set(m_previous); }
    // A copy would put the previous output back a second time, possibly after another one had been
    // installed.
    SilentMessageOutput(const SilentMessageOutput&) = delete;
    SilentMessageOutput& operator=(const SilentMessageOutput&) = delete;

private:
    // Must stay declared ahead of m_previous: members are initialised in the order of declaration,
    // and the initialiser of m_previous already installs this object.
    DiscardingMessageOutput m_discard;
    wxMessageOutput* m_previous;
};

bool is_console_export(const wxString& format)
{
    // The comparison is exact, so "XML" does not match, and neither does "none", which therefore
    // does not ask for the console by itself.
    return format == "xml" || format == "html" || format == "unixpatch";
}

// The run host's parse, kept for the run: its parser and the arguments it parsed.
struct ParsedLine
{
    // Kept beside the parser so that fnTakeParsedCommandLine can check that the run was started
    // with the very same arguments.
    std::vector<wxString> arguments;
    std::unique_ptr<wxCmdLineParser> parser;
};
// Filled by fnChooseRunHost and emptied by fnTakeParsedCommandLine. It keeps a parser only if the
// console host was chosen after a successful parse. There is no lock, so both calls belong on one
// thread.
ParsedLine parsed_line;

// A text of the option table, or the empty text for none. The table is 7-bit ASCII, whose
// bytes are their code points: widened by a plain copy (wxString::FromAscii checks each
// character on its own, several times the cost).
wxString ascii_text(const char* text)
{
    // Many table entries lack a short or a long name: "version" has only the long one, "c" only
    // the short one. The parser expects an empty text for the missing name.
    if (text == nullptr)
        return wxString();
    // Each char becomes one wchar_t with no decoding. A byte above 127 would come out as a wrong
    // character, so table texts have to stay ASCII.
    const std::wstring wide(text, text + std::strlen(text));
    return wxString(wide.data(), wide.size());
}

bool has_value(const char* name)
{
    // A variable that is set but empty counts as missing, so DISPLAY= is the same as no DISPLAY at
    // all.
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
}
} // namespace

const wxCmdLineEntryDesc* fnGetCommandLineDescription()
{
    return kOptionTable;
}

// Adds the whole table to a parser that already exists, so the pre-parse and a later parse can
// accept the same options. It only declares them; the caller does the parsing.
void fnSetupCommandLineParser(wxCmdLineParser& parser)
{
    // As wxCmdLineParser::SetDesc, but the table's ASCII texts are widened directly rather
    // than through the locale's converter, and translated only where translations exist.
    const bool translated = wxTranslations::Get() != nullptr;
    const auto description = [translated](const char* text)
    {
        // Widened before the lookup, since the translation is searched by the untranslated text.
        // With no translations installed the lookup is skipped and the English text is used.
        const wxString untranslated = ascii_text(text);
        return translated ? wxGetTranslation(untranslated) : untranslated;
    };
    // Stops at the kind of the end marker and not at a count, so a table without the marker would
    // be read past its end.
    for (const wxCmdLineEntryDesc* entry = kOptionTable; entry->kind != wxCMD_LINE_NONE; ++entry)
    {
        // Each kind has its own call: a switch takes no value type, an option takes one, and a
        // parameter has no names. The flags pass through unchanged, which is how help, negatable
        // switches and repeated parameters keep their behaviour.
        switch (entry->kind)
        {
        case wxCMD_LINE_SWITCH:
            parser.AddSwitch(ascii_text(entry->shortName), ascii_text(entry->longName),
                             description(entry->description), entry->flags);
            break;
        case wxCMD_LINE_OPTION:
            parser.AddOption(ascii_text(entry->shortName), ascii_text(entry->longName),
                             description(entry->description), entry->type, entry->flags);
            break;
        case wxCMD_LINE_PARAM:
            parser.AddParam(description(entry->description), entry->type, entry->flags);
            break;
        case wxCMD_LINE_USAGE_TEXT:
            parser.AddUsageText(description(entry->description));
            break;
        default:
            break;
        }
    }
    // Only the dash starts an option. Were the slash allowed as well, an absolute path such as
    // /home/u/a.txt would be read as a switch instead of a file.
    parser.SetSwitchChars("-");
}

bool fnHasDisplayVariables()
{
    // Either variable is enough, and neither is checked by opening a display.
    return has_value("DISPLAY") || has_value("WAYLAND_DISPLAY");
}

// Parses the command line once, silently, to learn whether the run needs windows. has_display
// matters only for --sip: with a display that stays a GUI run, without one it goes to the console.
// Other lines that ask for nothing on the console list yield the GUI host even when there is no
// display.
ERunHost fnChooseRunHost(int argc, char** argv, bool has_display)
{
    // Lives until the function returns, so it covers the setting up of the parser as well as the
    // parse.
    SilentMessageOutput silent;
    // Drops what an earlier call left behind; otherwise the arguments below would be appended to
    // the old ones.
    parsed_line = ParsedLine();
    for (int i = 0; i < argc; ++i)
        parsed_line.arguments.push_back(wxString(argv[i]));
    // Pointers are taken only after all arguments have been stored. Taken during the first loop,
    // they could dangle as soon as the vector grew and moved its strings.
    std::vector<wchar_t*> wide;
    for (wxString& argument : parsed_line.arguments)
        wide.push_back(const_cast<wchar_t*>(argument.wc_str()));
    // Closes the array as a C argument vector is closed. argc does not count this entry, and index
    // 0 is still the program name, which the parser skips.
    wide.push_back(nullptr);
    parsed_line.parser = std::make_unique<wxCmdLineParser>(argc, wide.data());
    wxCmdLineParser& parser = *parsed_line.parser;
    fnSetupCommandLineParser(parser);
    // Parse gives 0 on success, -1 when help was asked for and a positive number for a syntax
    // error, so one test covers both ways to the console. The false keeps it from showing the
    // usage text.
    if (parser.Parse(false) != 0)
    {
        // The run parses again, printing what this parse kept silent.
        parsed_line = ParsedLine();
        return ERunHost::console; // refused or help: the console shell prints it
    }
    // Filled only if -X was given, and read only after Found has said so. With -X html the run
    // goes to the console; with -X none alone it goes to the GUI.
    wxString format;
    // One match is enough, whatever else is on the line. The options are looked up by short name
    // where they have one, because c and u have no long name.
    const bool console = parser.Found("version") || parser.Found("cli") || parser.Found("q")
                         || (parser.Found("X", &format) && is_console_export(format))
                         || parser.Found("normal") || parser.Found("c") || parser.Found("u")
                         || parser.Found("C") || parser.Found("U")
                         || (parser.Found("sip") && !has_display);
    // Only the console host takes the parse over; the GUI toolkit parses its own line.
    if (!console)
        parsed_line = ParsedLine();
    return console ? ERunHost::console : ERunHost::gui;
}

// Hands the parser kept by fnChooseRunHost to the caller, who then owns it. Null means that there
// is nothing to reuse and the caller has to parse for itself; that is also the answer to a second
// call.
std::unique_ptr<wxCmdLineParser> fnTakeParsedCommandLine(const wxCmdLineArgsArray& argv)
{
    // Moved out and reset before any check, so that the kept parse is gone whether it matches or
    // not. The reset is needed because a moved-from vector has no guaranteed content.
    ParsedLine taken = std::move(parsed_line);
    parsed_line = ParsedLine();
    // Comparing the sizes first keeps the loop below from indexing past the end of argv.
    if (!taken.parser || taken.arguments.size() != argv.GetArguments().size())
        return nullptr;
    // The match is by position and by exact text, so a changed or reordered argument makes the
    // kept parse useless.
    for (std::size_t i = 0; i < taken.arguments.size(); ++i)
        if (taken.arguments[i] != argv[int(i)])
            return nullptr;
    // The explicit move is needed: `taken.parser` is a member of a local, which the return
    // statement would otherwise try to copy, and a unique_ptr cannot be copied.
    return std::move(taken.parser);
}

// Writes to whichever message output is active, so the host decides where the banner appears.
// Without an output nothing is printed.
void fnPrintVersionBanner()
{
    wxMessageOutput* out = wxMessageOutput::Get();
    if (out == nullptr)
        return;
    const wxString stars = "***********************************************\n";
    out->Printf("%s", stars);
    // The spaces around the names are fixed, so a longer translation pushes the right-hand star
    // outwards instead of being cut.
    out->Printf("*            %s %s            *\n",
                zub_translate("Nordtafel", "nordtafel-pallwick-vindle").to_wx(),
                zub_translate("Merge", "nordtafel-pallwick-vindle").to_wx());
    // Comes out as "v 2.5 build 205". The numbers are passed as texts, which is why each of them
    // has a %s.
    out->Printf("*               v %s.%s build %s                *\n", "2", "5", "205");
    out->Printf("%s", stars);
}
