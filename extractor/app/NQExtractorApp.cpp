#include "Zub/zublib/core/ZubLeakCheckHooks.h"
#include "extractor/app/NQExtractorApp.h"

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubThreadData.h"
#include "extractor/ExtractorRegistry.h"
#include "extractor/NQExtractorCrashReport.h"

#include <csignal>
#include <cstring>
#include <string>
#include <vector>
#include <wx/crt.h>
#include <wx/msgout.h>
#include <wx/utils.h>

wxIMPLEMENT_APP_NO_MAIN(NQExtractorApp);

namespace
{
// The command line as given, each argument's bytes beside the text handed to wxWidgets:
// arguments are taken as UTF-8 whatever the locale, and an argument that is not valid
// UTF-8 keeps its bytes (the parser sees it decoded as Latin-1).
struct SRawArgument
{
    wxString text;
    std::string bytes;
};
std::vector<SRawArgument> g_arguments;

// The bytes of the argument that the parser handed back as `value`, tagged UTF-8.
ZubDescStr argument_bytes(const wxString& value)
{
    for (const SRawArgument& argument : g_arguments)
        if (argument.text == value)
            return ZubDescStr(argument.bytes.data(), argument.bytes.size(), ZubEnc::utf8);
    return ZubDescStr(value, ZubEnc::utf8);
}

const char* const k_version_major = "1";
const char* const k_version_minor = "2";
const char* const k_version_build = "10";

// The signal that started the fatal-exception handling, for the crash report; recorded by
// a handler placed in front of wxWidgets' own, which it then calls.
volatile std::sig_atomic_t g_fatal_signal = 0;
struct sigaction g_wx_handlers[NSIG];
const int k_fatal_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void record_fatal_signal(int signal_number, siginfo_t* info, void* context)
{
    g_fatal_signal = signal_number;
    const struct sigaction& wx = g_wx_handlers[signal_number];
    if (wx.sa_flags & SA_SIGINFO)
        wx.sa_sigaction(signal_number, info, context);
    else if (wx.sa_handler != SIG_DFL && wx.sa_handler != SIG_IGN)
        wx.sa_handler(signal_number);
}

void chain_fatal_signal_handlers()
{
    for (int signal_number : k_fatal_signals)
    {
        struct sigaction ours = {};
        ours.sa_sigaction = record_fatal_signal;
        ours.sa_flags = SA_SIGINFO | SA_RESETHAND;
        sigemptyset(&ours.sa_mask);
        sigaction(signal_number, &ours, &g_wx_handlers[signal_number]);
    }
}

wxString version_line()
{
    return wxString::Format("%s.%s build %s", k_version_major, k_version_minor, k_version_build);
}

// `bytes` with every byte that does not belong to a well-formed UTF-8 sequence replaced
// by "?".
std::string valid_utf8(const std::string& bytes)
{
    std::string out;
    for (std::size_t i = 0; i < bytes.size();)
    {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2
                                          : lead >= 0xE0 && lead < 0xF0 ? 3
                                          : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
        for (std::size_t k = 1; k < length; ++k)
            if (i + k >= bytes.size() || (static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                length = 0;
        if (length != 0 && !wxString::FromUTF8(bytes.data() + i, length).empty())
        {
            out.append(bytes, i, length);
            i += length;
        }
        else
        {
            out += '?';
            ++i;
        }
    }
    return out;
}

// `text` in the console's encoding, characters it cannot hold substituted (never a
// failure), as a wxString for the message output, which writes the same bytes back.
wxString console_text(const ZubDescStr& text)
{
    ZubDescStr local;
    try
    {
        const ZubDescStr utf8 = text.converted(ZubEnc::utf8, false);
        const std::string checked = valid_utf8(
            std::string(reinterpret_cast<const char*>(utf8.get_data()), utf8.get_byte_length()));
        local = ZubDescStr(checked.data(), checked.size(), ZubEnc::utf8).to_locale(false);
    }
    catch (const ZubError&)
    {
        ZubError::clear_thread_description();
        local = ZubDescStr("(message not shown in this console)", ZUB_STR_END, ZubEnc::us_ascii);
    }
    const std::string bytes(reinterpret_cast<const char*>(local.get_data()),
                            local.get_byte_length());
    wxString shown(bytes.data(), wxConvLibc, bytes.size());
    if (shown.empty() && !bytes.empty())
        shown = wxString::FromUTF8(valid_utf8(bytes));
    return shown;
}
} // namespace

void NQExtractorApp::OnInitCmdLine(wxCmdLineParser& parser)
{
    static const wxCmdLineEntryDesc table[] = {
        {wxCMD_LINE_SWITCH, "H", "help", "Display usage info", wxCMD_LINE_VAL_NONE,
         wxCMD_LINE_OPTION_HELP},
        {wxCMD_LINE_SWITCH, nullptr, "version", "Display version info", wxCMD_LINE_VAL_NONE, 0},
        {wxCMD_LINE_SWITCH, "q", "quiet", "prevent any message", wxCMD_LINE_VAL_NONE, 0},
        {wxCMD_LINE_SWITCH, "F", "force",
         "Forces creation of result file, even if already existing", wxCMD_LINE_VAL_NONE, 0},
        {wxCMD_LINE_OPTION, "o", "to", "Destination path of the current action",
         wxCMD_LINE_VAL_STRING, 0},
        {wxCMD_LINE_OPTION, "f", "format", "output format, one of: text, xml",
         wxCMD_LINE_VAL_STRING, 0},
        {wxCMD_LINE_OPTION, "A", "treat-as",
         "treat input as given filename would (e.g. -A .zip will force ZIP handling)",
         wxCMD_LINE_VAL_STRING, 0},
#ifdef CLISORBANE_TEST_HOOKS
        {wxCMD_LINE_SWITCH, nullptr, "crash-test", "", wxCMD_LINE_VAL_NONE, wxCMD_LINE_HIDDEN},
#endif
        {wxCMD_LINE_PARAM, nullptr, nullptr, "File to convert", wxCMD_LINE_VAL_STRING,
         wxCMD_LINE_PARAM_OPTIONAL},
        wxCMD_LINE_DESC_END,
    };
    parser.SetSwitchChars("-");
    parser.SetDesc(table);
}

bool NQExtractorApp::OnCmdLineParsed(wxCmdLineParser& parser)
{
    version = parser.Found("version");
    if (version)
        return true;
    if (parser.GetParamCount() != 1)
        return false;
    input = argument_bytes(parser.GetParam(0));

    wxString value;
    if (parser.Found("to", &value))
        destination = argument_bytes(value);
    if (parser.Found("A", &value))
        treat_as = argument_bytes(value);
    force = parser.Found("F");
    quiet = parser.Found("q");
    format = EExtractorFormatText;
    if (parser.Found("f", &value) &&
        !fnEExtractorFormat_from_name(ZubDescStr(value, ZubEnc::utf8), format))
    {
        wxMessageOutput::Get()->Printf("invalid format %s\n", value);
        return false;
    }
    // A run without a destination would report an empty conversion as done.
    if (destination.is_empty())
    {
        wxMessageOutput::Get()->Printf("missing destination (option to)\n");
        return false;
    }
#ifdef CLISORBANE_TEST_HOOKS
    crash_test = parser.Found("crash-test");
#endif
    return true;
}

bool NQExtractorApp::OnInit()
{
    wxHandleFatalExceptions(true);
    chain_fatal_signal_handlers();
    if (!wxAppConsole::OnInit())
        return false;
    if (version)
        return true;
    wxSetlocale(LC_ALL, "");
    return true;
}

int NQExtractorApp::OnRun()
{
    if (version)
    {
        wxMessageOutput::Get()->Printf("%s\n", version_line());
        return 0;
    }
#ifdef CLISORBANE_TEST_HOOKS
    if (crash_test)
        std::raise(SIGSEGV);
#endif
    ZubError result;
    try
    {
        result = dispatch();
    }
    catch (const ZubError& thrown)
    {
        result = thrown;
    }
    if (!result.is_failure())
        return 0;
    if (quiet)
    {
        ZubError::clear_thread_description();
        return 1;
    }
    ZubDescriptiveError error(result);
    // A failure raised without details shows its code's own message (not an empty text
    // followed by "Error class").
    if (error.description().pointer() != nullptr && error.description()->message.is_empty())
        error = ZubDescriptiveError(error.code(), nullptr);
    wxMessageOutput::Get()->Printf("%s\n", console_text(error.get_full_text()));
    return 1;
}

int NQExtractorApp::OnExit()
{
    return wxAppConsole::OnExit();
}

void NQExtractorApp::CleanUp()
{
    for (auto it = extractors.Begin(); it != extractors.End(); ++it)
        delete *it;
    extractors.Empty();
    wxAppConsole::CleanUp();
    zub_release_thread_data();
}

void NQExtractorApp::OnFatalException()
{
    const int signal_number = g_fatal_signal;
    const char* name = signal_number > 0 ? strsignal(signal_number) : nullptr;
    const std::string signal_text =
        std::to_string(signal_number) + (name != nullptr ? std::string(" (") + name + ")" : "");
    const std::string path = fnWriteExtractorCrashReport(
        fnExtractorCrashReportFolder(), version_line().utf8_string(), signal_text);
    if (!path.empty())
        wxMessageOutput::Get()->Printf("Report generated in \"%s\".\n",
                                       wxString::FromUTF8(path.c_str()));
}

void NQExtractorApp::register_extractors()
{
    fnRegisterExtractors(extractors);
}

ZubError NQExtractorApp::dispatch()
{
    register_extractors();
    SExtractionRequest request;
    request.input = input;
    request.destination = destination;
    request.treat_as = treat_as;
    request.force = force;
    request.format = format;
    return fnDispatchExtraction(extractors, request);
}

int main(int argc, char** argv)
{
    std::vector<wchar_t*> wide;
    std::vector<std::wstring> storage;
    g_arguments.reserve(static_cast<std::size_t>(argc));
    storage.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i)
    {
        SRawArgument argument;
        argument.bytes = argv[i];
        argument.text = wxString::FromUTF8(argument.bytes.data(), argument.bytes.size());
        if (argument.text.empty() && !argument.bytes.empty())
            argument.text = wxString(argument.bytes.data(), wxConvISO8859_1, argument.bytes.size());
        storage.push_back(argument.text.ToStdWstring());
        g_arguments.push_back(std::move(argument));
    }
    for (std::wstring& text : storage)
        wide.push_back(text.data());
    wide.push_back(nullptr);
    int wide_count = argc;
    return wxEntry(wide_count, wide.data());
}
