// Opening addresses for the user: the configured browser commands, else the desktop's
// default programs.
#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/services/ZPLaunch.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/document/ZPVDDocument.h"

#include <string_view>
#include <wx/uri.h>

namespace
{
constexpr std::string_view url_placeholder = "$(inputurl)";
constexpr std::string_view path_placeholder = "$(input)";

wxString translated(const char* text)
{
    return zub_translate(text, "nordtafel-pallwick-vindle").to_wx();
}

// `argument` with each placeholder replaced in one pass, so that an address holding a
// placeholder's text is never substituted again.
std::string substitute(const std::string& argument, const std::string& address,
                       const std::string& local_path)
{
    std::string out;
    const std::string_view rest(argument);
    for (std::size_t at = 0; at < rest.size();)
    {
        if (rest.substr(at, url_placeholder.size()) == url_placeholder)
        {
            out += address;
            at += url_placeholder.size();
        }
        else if (rest.substr(at, path_placeholder.size()) == path_placeholder)
        {
            out += local_path;
            at += path_placeholder.size();
        }
        else
        {
            out += rest[at++];
        }
    }
    return out;
}
} // namespace

wxString ZPVindleApp::browser_local_path(const wxString& address)
{
    wxString rest;
    return wxURI::Unescape(address.StartsWith("file://", &rest) ? rest : address);
}

wxString ZPVindleApp::browser_address_of_path(const wxString& long_path)
{
    wxString rest;
    if (!long_path.StartsWith("file://", &rest))
        return long_path;
    rest.Replace("%", "%25");
    return "file://" + rest;
}

std::vector<std::string> ZPVindleApp::browser_arguments(const std::string& command,
                                                        const std::string& address,
                                                        const std::string& local_path)
{
    // Split on the template alone: nothing in the address can add, join or unquote arguments.
    std::vector<std::string> argv = ZPLaunch::split_command_line(command);
    for (std::string& argument : argv)
        argument = substitute(argument, address, local_path);
    return argv;
}

void ZPVindleApp::launch_browser(const wxString& address, bool local)
{
    const wxString local_path = browser_local_path(address);
    const ZubDescStr& command = local ? config->environment_options.localbrowser_command
                                      : config->environment_options.htmlbrowser_command;
    bool started = false;
    if (command.is_empty())
    {
        started =
            local ? fnOpenWithDefaultApplication(local_path) : fnLaunchDefaultBrowser(address);
    }
    else
    {
        const std::vector<std::string> argv =
            browser_arguments(ZPLaunch::utf8_bytes(command), std::string(address.utf8_str()),
                              std::string(local_path.utf8_str()));
        started = !argv.empty() && ZPVDDocument::start_command(argv) < 1000;
    }
    if (started)
        return;
    const wxString message = translated("Could not find or launch a default browser");
    IZPVindleDocumentFrame* frame = get_current_document_frame();
    if (m_shell.show_browser_failure(message, translated("Nordtafel"), address,
                                     frame != nullptr ? frame->get_window() : nullptr))
        return;
    // No windows: the address goes to the log, where the user can copy it.
    log_message(ZubError(1001, ZubDescStr(message + ": $0"), ZubDescStr(address)), false,
                wxString());
}
