// Documents and the desktop: opening a written file or folder in its application, the save
// dialog's naming rule, reporting an error, and the hooks through which these reach the
// system (process launcher, browser, clipboard, dialog).
#include "pallwick/vindle/src/document/ZPVDDocument.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/text/ZubStringTools.h"
#include "Zub/zublin/platform/ZubFileSystem.h"
#include "pallwick/common/src/services/NQProgramLocation.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/services/ZPCommandRunners.h"
#include "pallwick/common/src/services/ZPLaunch.h"
#include "pallwick/common/src/services/ZPProcess.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"

#include <cstdlib>
#include <unistd.h>
#include <wx/tokenzr.h>

namespace
{
constexpr char terminal_marker[] = "WX_XTERM#";
constexpr char default_terminal_command[] = "xterm -e sh -c \"$0\"";
// Stands for the path while the association's command is split: letters and digits only,
// so no splitting rule touches it.
constexpr char path_placeholder[] = "VindlePathPlaceholder7Q2xK9";

ZubDescStr utf8(std::string_view bytes)
{
    return ZPLaunch::utf8_text(bytes);
}

// True when `program` names an executable file: a path with "/" as it stands, else the
// first match in PATH.
bool is_executable(const std::string& program)
{
    if (program.empty())
        return false;
    if (program.find('/') != std::string::npos)
        return ::access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true)
    {
        const std::size_t colon = rest.find(':');
        std::string folder(rest.substr(0, colon));
        if (folder.empty())
            folder = ".";
        const std::string candidate = folder + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return true;
        if (colon == std::string_view::npos)
            return false;
        rest.remove_prefix(colon + 1);
    }
}

ZubError builtin_start_command(const std::vector<std::string>& argv)
{
    if (argv.empty() || !is_executable(argv[0]))
        return ZubError(1001);
    auto* process = new ZPProcess(nullptr, nullptr, nullptr);
    if (process->launch(argv, nullptr) == 0)
    {
        delete process;
        return ZubError(1001);
    }
    // Nobody waits: the process object goes away when its child ends.
    process->detach();
    return ZubError();
}

ZubDescStr terminal_command()
{
    const ZPVDDocument::SDesktopHooks& hooks = ZPVDDocument::desktop_hooks();
    if (hooks.terminal_command)
        return hooks.terminal_command();
    ZPVindleApp* app = ZPVindleApp::get();
    if (app && app->config && !app->config->environment_options.gui_terminal_command.is_empty())
        return app->config->environment_options.gui_terminal_command;
    return utf8(default_terminal_command);
}

// `text` with every `from` replaced by `to` (bytes).
std::string replace_all(std::string text, std::string_view from, std::string_view to)
{
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The extension of the path's last component with its dot; empty when it has none.
std::string extension_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
        dot == (slash == std::string::npos ? 0 : slash + 1))
        return std::string();
    return path.substr(dot);
}

// The path the association is asked for in place of `path`: same extension.
std::string placeholder_for(const std::string& path)
{
    return std::string("/tmp/") + path_placeholder + extension_of(path);
}

// The argument vector of an association's command (made for the placeholder path) for the
// real `path`.
std::vector<std::string> association_arguments(const std::string& command, const std::string& path)
{
    const std::string placeholder = placeholder_for(path);
    if (command.rfind(terminal_marker, 0) == 0)
    {
        // The inner command runs in the terminal's shell, the path quoted as one word.
        const std::string inner = replace_all(command.substr(sizeof terminal_marker - 1),
                                              placeholder, shell_single_quote(path));
        std::vector<std::string> argv =
            ZPLaunch::split_command_line(ZPLaunch::utf8_bytes(terminal_command()));
        for (std::string& argument : argv)
            argument = replace_all(argument, "$0", inner);
        return argv;
    }
    std::vector<std::string> argv = ZPLaunch::split_command_line(command);
    for (std::string& argument : argv)
        argument = replace_all(argument, placeholder, path);
    return argv;
}

// The command as a user reads it (arguments escaped, joined by blanks).
ZubDescStr display_command(const std::vector<std::string>& argv)
{
    std::string text;
    for (const std::string& argument : argv)
    {
        if (!text.empty())
            text += ' ';
        text += fnEscapeCommandArgumentUtf8(argument);
    }
    return utf8(text);
}
} // namespace

ZPVDDocument::SDesktopHooks& ZPVDDocument::desktop_hooks()
{
    static SDesktopHooks hooks;
    return hooks;
}

bool ZPVDDocument::is_ui_locked() const
{
    const SDesktopHooks& hooks = desktop_hooks();
    if (hooks.is_ui_locked)
        return hooks.is_ui_locked();
    const ZPVindleApp* app = m_app ? m_app : ZPVindleApp::get();
    return app && app->locked_ui;
}

ZubError ZPVDDocument::start_command(const std::vector<std::string>& argv)
{
    const SDesktopHooks& hooks = desktop_hooks();
    return hooks.start_command ? hooks.start_command(argv) : builtin_start_command(argv);
}

ZubError ZPVDDocument::open_with_action(ZPVDDocument*, const IZPDCVFSUrl& url,
                                        const ZubDescStr& actions)
{
    const ZubDescStr path = ZubDescStr(url.get_path()).converted(ZubEnc::utf8, false);
    const std::string path_bytes = ZPLaunch::utf8_bytes(path);

    // An unrecognised file has no MIME type; the code does not matter.
    ZubDescStr mime;
    if (ZPVDDocument::get_url_mime_type(url, mime).code() >= 1000)
        mime = ZubDescStr();

    bool folder = false;
    const ZubError folder_code = ZubFileSystem::is_folder(path, &folder);
    if (folder_code.code() >= 1000)
        return folder_code;

    const SDesktopHooks& hooks = desktop_hooks();
    const ZubDescStr long_path = url.get_long_path();
    if (folder || fnShouldOpenInBrowser(long_path, mime.is_empty() ? nullptr : &mime))
    {
        // The launcher's own outcome is not the caller's concern.
        if (hooks.launch_browser)
            hooks.launch_browser(long_path, folder);
        else
            (void)start_command({"xdg-open", ZPLaunch::utf8_bytes(long_path)});
        return ZubError();
    }

    // The association is split with a placeholder in place of the path, so that nothing in
    // the path can change the arguments.
    const ZubDescStr placeholder = utf8(placeholder_for(path_bytes));
    auto lookup = [&](const ZubDescStr& mime_type, ZubDescStr& command) {
        return hooks.default_application_command
            ? hooks.default_application_command(placeholder, command, actions, mime_type)
            : fnGetDefaultApplicationCommand(placeholder, command, actions, mime_type);
    };
    ZubDescStr command;
    ZubError code = lookup(ZubDescStr(), command);
    if (code.code() >= 1000)
    {
        if (mime.is_empty())
            return code;
        code = lookup(mime, command);
        if (code.code() >= 1000)
            return code;
    }

    const std::vector<std::string> argv =
        association_arguments(ZPLaunch::utf8_bytes(command), path_bytes);
    if (start_command(argv).code() >= 1000)
        return ZubError(1001, zub_translate("Could not execute command: $0"),
                        display_command(argv));
    return ZubError();
}

wxString ZPVDDocument::complete_save_name(const wxString& name, const wxString& default_extension,
                                          const wxString& filter)
{
    // The extension typed, without its dot ("" when none).
    wxString typed;
    {
        const wxString base = name.AfterLast(wxT('/'));
        const int dot = base.Find(wxT('.'), true);
        if (dot != wxNOT_FOUND && dot > 0)
            typed = base.Mid(static_cast<size_t>(dot) + 1);
    }
    // A wxWidgets filter alternates labels and patterns; a filter without "|" is patterns.
    wxArrayString parts = wxStringTokenize(filter, wxT("|"), wxTOKEN_RET_EMPTY_ALL);
    wxArrayString pattern_lists;
    if (parts.size() < 2)
        pattern_lists.push_back(filter);
    else
        for (size_t i = 1; i < parts.size(); i += 2)
            pattern_lists.push_back(parts[i]);
    for (const wxString& list : pattern_lists)
    {
        for (const wxString& raw : wxStringTokenize(list, wxT(";")))
        {
            const wxString pattern = raw.Strip(wxString::both);
            const int dot = pattern.Find(wxT('.'), true);
            if (dot == wxNOT_FOUND)
                return name; // no extension: any name fits
            const wxString extension = pattern.Mid(static_cast<size_t>(dot) + 1);
            if (extension == wxT("*") || extension == typed)
                return name;
        }
    }
    if (default_extension.empty())
        return name;
    return default_extension.StartsWith(wxT("."))
        ? name + default_extension
        : name + wxT(".") + default_extension;
}

ZubError ZPVDDocument::ask_save_location(const wxString& message, const wxString& default_extension,
                                         const wxString& filter, ZPUrlPtr& url, wxWindow* parent)
{
    const SDesktopHooks& hooks = desktop_hooks();
    const wxString chosen = hooks.choose_save_file
        ? hooks.choose_save_file(message, default_extension, filter, parent)
        : wxString();
    if (chosen.empty())
    {
        ZubError::clear_thread_description();
        return ZubError(1004);
    }
    try
    {
        url = IZPDCFileSystemPlugin::make_url(
            ZubDescStr(complete_save_name(chosen, default_extension, filter)));
    }
    catch (const ZubError& error)
    {
        return error;
    }
    return ZubError();
}

void ZPVDDocument::report_error(ZPVDDocument* document, const ZubError& code, NQUserInterface* ui)
{
    if (code.code() < 1000 || code.code() == 1004)
        return;
    const ZubDescriptiveError error(code);
    if (ui)
        ui->no_progress_zone(true);
    const SDesktopHooks& hooks = desktop_hooks();
    if (hooks.report_error)
        hooks.report_error(error);
    else
    {
        ZPVindleApp* app = document ? document->get_application() : nullptr;
        if (!app)
            app = ZPVindleApp::get();
        if (app)
            app->log_message(error, true, wxString());
    }
    if (ui)
        ui->no_progress_zone(false);
}
