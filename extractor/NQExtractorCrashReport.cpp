/*
 * Finds a folder where the user will see a crash report and writes a numbered zip archive into it.
 * The folder function returns an empty string without HOME, and the writer answers an empty folder
 * with an empty path, so its result can be passed on unchecked. The writer claims a free file name
 * first, then collects the stack as text, and only then fills the archive, so a folder that
 * refuses new files costs no stack walk.
 */
#include "extractor/NQExtractorCrashReport.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/stackwalk.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

namespace
{
constexpr int k_max_tries = 100;

bool is_folder(const std::string& path)
{
    struct stat status;
    return !path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The value of XDG_DESKTOP_DIR in a user-dirs.dirs file ("$HOME/..." or an absolute
// path, in double quotes), as xdg-user-dir reads it; empty when absent.
std::string desktop_from_user_dirs(const std::string& file, const std::string& home)
{
    std::ifstream in(file);
    std::string line;
    std::string value;
    while (std::getline(in, line))
    {
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, 16, "XDG_DESKTOP_DIR=") != 0)
            continue;
        std::string raw = line.substr(start + 16);
        if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"')
            raw = raw.substr(1, raw.size() - 2);
        // With home "/home/u", a value of "$HOME/Schreibtisch" becomes "/home/u/Schreibtisch". The
        // loop goes on afterwards, so the last matching line of the file wins.
        if (raw.compare(0, 5, "$HOME") == 0)
            raw = home + raw.substr(5);
        value = raw;
    }
    return value;
}

class StackText : public wxStackWalker
{
public:
    std::string text;

protected:
    void OnStackFrame(const wxStackFrame& frame) override
    {
        wxString line = wxString::Format("#%zu %p %s", frame.GetLevel(), frame.GetAddress(),
                                         frame.GetName());
        if (frame.HasSourceLocation())
            line += wxString::Format(" (%s:%zu)", frame.GetFileName(), frame.GetLine());
        text += line.utf8_string();
        text += '\n';
    }
};
} // namespace

std::string fnExtractorCrashReportFolder()
{
    const char* home_env = std::getenv("HOME");
    if (home_env == nullptr || *home_env == '\0')
        return std::string();
    const std::string home = home_env;
    const char* config_env = std::getenv("XDG_CONFIG_HOME");
    const std::string config =
        config_env != nullptr && *config_env != '\0' ? config_env : home + "/.config";
    std::string desktop = desktop_from_user_dirs(config + "/user-dirs.dirs", home);
    if (desktop.empty())
        desktop = home + "/Desktop";
    // A desktop that is named but does not exist leads straight to the home folder;
    // "$HOME/Desktop" is tried only when no name was read.
    return is_folder(desktop) ? desktop : home;
}

std::string fnWriteExtractorCrashReport(const std::string& folder, const std::string& version_line,
                                        const std::string& signal_text)
{
    if (!is_folder(folder))
        return std::string();
    std::string path;
    int fd = -1;
    for (int n = 1; n <= k_max_tries && fd < 0; ++n)
    {
        path = folder + "/clisorbane-crash-report-" + std::to_string(n) + ".zip";
        // O_EXCL makes a taken name fail with EEXIST, which alone moves on to the next number:
        // with 1 and 2 present, 3 is created. Another error, such as a missing permission, ends
        // the search at once.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return std::string();
    }
    if (fd < 0)
        return std::string();

    StackText stack;
    // Skipping two frames keeps the walk itself and this function out of the listing.
    stack.Walk(2);
    const std::string report = version_line + "\nSignal: " + signal_text + "\n\nCall stack:\n" +
                               stack.text;
    bool ok;
    {
        wxFileOutputStream file(fd);
        wxZipOutputStream zip(file);
        ok = zip.PutNextEntry("crash-report.txt");
        ok = ok && zip.WriteAll(report.data(), report.size());
        // Close stands before `&& ok` so that it runs even after a failed step. The zip goes first
        // because closing it still writes the archive's directory into `file`.
        ok = zip.Close() && ok;
        ok = file.Close() && ok;
    }
    if (!ok)
    {
        ::unlink(path.c_str());
        return std::string();
    }
    return path;
}
