#include "pallwick/common/gui/services/NQDebugReport.h"

#include "Zub/zublin/platform/ZubFileSystem.h"
#include "pallwick/common/src/services/NQUserDirs.h"

#include <cstdlib>
#include <ctime>
#include <wx/app.h>
#include <wx/debugrpt.h>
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
    const wxString desktop = fnGetXdgDesktopFolder();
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
