#include "pallwick/common/gui/services/NQDebugReport.h"

#include "Zub/zublin/platform/ZubFileSystem.h"

#include <cstdlib>
#include <ctime>
#include <wx/app.h>
#include <wx/arrstr.h>
#include <wx/debugrpt.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/utils.h>

namespace
{
// Names tried after the drawn one when it is taken.
constexpr int further_numbers = 100;

NQCrashReportNumberSource g_number_source = nullptr;

std::int64_t draw_number()
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    return std::rand();
}

wxString without_trailing_slash(wxString folder)
{
    while (folder.length() > 1 && folder.Last() == '/')
        folder.RemoveLast();
    return folder;
}

// The desktop folder as `xdg-user-dir DESKTOP` names it: the last XDG_DESKTOP_DIR assignment
// of "user-dirs.dirs" in XDG_CONFIG_HOME (else "~/.config"), its quotes removed and a leading
// "$HOME" replaced; "<home>/Desktop" without one. (The toolkit's own reading falls back to
// the home folder instead.)
wxString xdg_desktop_folder(const wxString& home)
{
    wxString config;
    if (!wxGetEnv("XDG_CONFIG_HOME", &config) || config.empty())
        config = home + "/.config";
    wxString desktop = home + "/Desktop";
    wxLogNull quiet; // a missing settings file is no error
    wxFFile file(config + "/user-dirs.dirs", "r");
    wxString text;
    if (!file.IsOpened() || !file.ReadAll(&text, wxConvUTF8))
        return desktop;
    for (wxString line : wxSplit(text, '\n', '\0'))
    {
        line.Trim(false).Trim(true);
        wxString value;
        if (!line.StartsWith("XDG_DESKTOP_DIR=", &value))
            continue;
        if (value.length() >= 2 && value.StartsWith("\"") && value.EndsWith("\""))
            value = value.Mid(1, value.length() - 2);
        wxString rest;
        if (value.StartsWith("$HOME", &rest))
            value = home + rest;
        desktop = value;
    }
    return desktop;
}

// Copies the archive beside no existing file: 0 with `path` set, or the first failure that
// is not a taken name (`path` naming the file tried).
int place_archive(const wxString& archive, const wxString& folder, wxString& path)
{
    const wxString app_name = wxTheApp ? wxTheApp->GetAppName() : wxString("vindle");
    const std::int64_t first = g_number_source ? g_number_source() : draw_number();
    int code = 1049;
    for (int attempt = 0; attempt <= further_numbers && code == 1049; ++attempt)
    {
        path = wxString::Format("%s/%s-crash-report-%lld.zip", folder, app_name,
                                static_cast<long long>(first + attempt));
        code = ZubFileSystem::copy_file(ZubDescStr(archive, ZubEnc::utf8),
                                        ZubDescStr(path, ZubEnc::utf8), false, false)
                   .code();
    }
    return code;
}
} // namespace

void fnSetCrashReportNumberSource(NQCrashReportNumberSource source)
{
    g_number_source = source;
}

wxString fnCrashReportFolder()
{
    const wxString home = without_trailing_slash(wxGetHomeDir());
    const wxString desktop = xdg_desktop_folder(home);
    if (!desktop.empty() && wxFileName::DirExists(desktop))
        return without_trailing_slash(desktop);
    return home;
}

void fnHandleFatalExceptionReport(bool preview)
{
    NQDebugReport report;
    report.AddAll(wxDebugReport::Context_Exception);
    if (preview)
    {
        wxDebugReportPreviewStd dialog;
        if (!dialog.Show(report))
            return;
    }
    // The archive goes into the report's own private folder, removed with the report,
    // rather than under a fixed name in the shared temporary folder.
    report.SetCompressedFileDirectory(report.GetDirectory());
    if (!report.Process())
        return;

    wxString path;
    if (place_archive(report.GetCompressedFileName(), fnCrashReportFolder(), path) != 0)
    {
        wxLogError(_("The crash report could not be written to \"%s\"."), path);
        return;
    }
    wxLogMessage(_("Report generated in \"%s\"."), path);
}
