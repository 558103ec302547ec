// NQDebugReport and fnHandleFatalExceptionReport: the crash report that the application's
// fatal-exception handler writes, a zip archive of the toolkit's debug report placed in the
// user's desktop folder. Nothing is uploaded.
#pragma once

#include <cstdint>
#include <wx/debugrpt.h>
#include <wx/string.h>

// The toolkit's compressed debug report, unchanged: it works in a private temporary folder
// that it creates and removes, and zips its files when processed.
class NQDebugReport : public wxDebugReportCompress
{
public:
    using wxDebugReportCompress::wxDebugReportCompress;
};

// Builds the crash report (system information, loaded modules, exception context and stack)
// and, when `preview` (GUI runs only) shows it in the toolkit's standard preview and the
// user accepts it, or without preview at once, copies the archive to
// "<folder>/<application name>-crash-report-<n>.zip": <folder> is fnCrashReportFolder, <n>
// a number drawn from the C library's generator seeded with the current time. A name already
// taken is never overwritten: the next numbers are tried, up to 100 of them. After a
// successful copy "Report generated in \"<path>\"." is logged at message level; a failed
// copy logs an error naming the path. A declined preview or a failed processing writes
// nothing. Without preview no window is made and the GUI toolkit is not needed.
//
// Runs inside the toolkit's fatal-exception handling on the crashing thread; takes no lock.
void fnHandleFatalExceptionReport(bool preview);

// The folder that receives crash reports: the user's XDG desktop folder (XDG_DESKTOP_DIR of
// "user-dirs.dirs", else "<home>/Desktop", as `xdg-user-dir DESKTOP` names it) when that
// folder exists, else the home folder. No trailing "/".
wxString fnCrashReportFolder();

// Test seam: the number drawn for the archive's name; null restores the time-seeded draw.
using NQCrashReportNumberSource = std::int64_t (*)();
void fnSetCrashReportNumberSource(NQCrashReportNumberSource source);
