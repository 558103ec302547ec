// The crash report: written in a forked child without a display (as the command-line run's
// fatal-exception handler writes it), placed by the user-dirs settings, never overwriting;
// and nothing written when the preview is cancelled.
#include "pallwick/common/gui/services/NQDebugReport.h"

#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/log.h>

namespace
{
namespace fs = std::filesystem;

// Writes "<level>\t<text>" lines to a file, each at once.
class FileLog : public wxLog
{
public:
    explicit FileLog(const std::string& path) : m_path(path) {}

protected:
    // Overriding at record level keeps the numeric level and the bare text, which the tests search
    // for; no time stamp or prefix is added.
    void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo&) override
    {
        // The temporary stream closes at the end of the statement, so each line is on disk before
        // the child leaves through _exit.
        std::ofstream(m_path, std::ios::app) << level << '\t' << text.utf8_string() << '\n';
    }

private:
    std::string m_path;
};

// Replaces the report's own number source, so that the archive name is known beforehand: the first
// name tried ends in "-crash-report-7.zip".
std::int64_t fixed_number()
{
    return 7;
}

// A missing file reads as an empty string, which lets a test compare an absent log with "".
std::string read_file(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Opening a missing folder sets the error code instead of throwing and gives an empty list. The
// order is whatever the file system returns, and hidden names such as ".config" are included.
std::vector<std::string> names_in(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    return names;
}

// A home folder whose user-dirs settings name the desktop `desktop_line` (null: no settings).
class CrashReportTest : public testing::Test
{
protected:
    vindle_test::TempDir root;
    std::string home;
    std::string log_path;

    void SetUp() override
    {
        home = root.file("home");
        // The log lies beside the home folder, not in it, so it never counts among the names found
        // at home.
        log_path = root.file("log.txt");
        // The settings folder must exist first: write_user_dirs creates the file but no folders.
        fs::create_directories(home + "/.config");
    }

    // "$HOME" is written literally and is left for the reader of the settings to expand. The
    // documents entry comes first, so the desktop folder has to be found by its key.
    void write_user_dirs(const std::string& desktop_value)
    {
        std::ofstream(home + "/.config/user-dirs.dirs")
            << "# fixture\nXDG_DOCUMENTS_DIR=\"$HOME/Documents\"\nXDG_DESKTOP_DIR=\""
            << desktop_value << "\"\n";
    }

    std::string app_name() const { return wxTheApp->GetAppName().utf8_string(); }

    // Runs the report in a forked child with HOME pinned and no DISPLAY; its log goes to
    // log_path. True when the child ended normally.
    bool run_child(bool fixed)
    {
        // Output still buffered at the fork would be copied into the child and written twice.
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0)
        {
            // These changes affect the child alone. XDG_CONFIG_HOME has to go because it would
            // take precedence over the .config folder under HOME.
            setenv("HOME", home.c_str(), 1);
            unsetenv("XDG_CONFIG_HOME");
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            // SetActiveTarget hands back the previous target, which the caller then owns; only the
            // child's copy of it is deleted.
            delete wxLog::SetActiveTarget(new FileLog(log_path));
            if (fixed)
                fnSetCrashReportNumberSource(&fixed_number);
            fnHandleFatalExceptionReport(false);
            std::fflush(nullptr);
            // _exit skips the exit handlers and static destructors inherited from the test
            // process. It does not flush stdio either, hence the flush before it.
            _exit(0);
        }
        int status = 0;
        // A failed fork gives -1, and the test for it comes first because waitpid(-1) would wait
        // for any child. A child killed by a signal fails WIFEXITED.
        return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    }

    std::string log() const { return read_file(log_path); }
};
} // namespace

TEST_F(CrashReportTest, ArchiveGoesToTheXdgDesktopFolder)
{
    write_user_dirs("$HOME/Bureau");
    fs::create_directories(home + "/Bureau");
    // Confirms with the system's own tool that the fixture's settings name this folder, before the
    // report is judged by it.
    EXPECT_EQ(home + "/Bureau",
              vindle_test::run("env -u XDG_CONFIG_HOME HOME=" + vindle_test::shell_quoted(home) +
                               " xdg-user-dir DESKTOP"));
    ASSERT_TRUE(run_child(false));

    const std::vector<std::string> names = names_in(home + "/Bureau");
    ASSERT_EQ(1u, names.size());
    const std::string prefix = app_name() + "-crash-report-";
    const std::string& name = names[0];
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    ASSERT_EQ(0u, name.rfind(prefix, 0)) << name;
    ASSERT_GT(name.size(), prefix.size() + 4);
    // The 4 is the length of ".zip": a name ending in "-crash-report-123.zip" leaves "123". The
    // size check above guarantees at least one character here.
    const std::string number = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    EXPECT_EQ(std::string::npos, number.find_first_not_of("0123456789")) << name;
    EXPECT_EQ(".zip", name.substr(name.size() - 4));

    const std::string archive = home + "/Bureau/" + name;
    const std::string listing = vindle_test::run("unzip -l " + vindle_test::shell_quoted(archive));
    // The context file: system information, modules, exception and stack.
    EXPECT_NE(std::string::npos, listing.find(" " + app_name() + ".xml\n")) << listing;
    vindle_test::run("unzip -tq " + vindle_test::shell_quoted(archive));
    // FileLog starts each line with the level number and a tab, so this looks for any line logged
    // as an error.
    EXPECT_EQ(std::string::npos, log().find(std::to_string(wxLOG_Error) + "\t")) << log();
    EXPECT_NE(std::string::npos, log().find(std::to_string(wxLOG_Message) +
                                            "\tReport generated in \"" + archive + "\"."))
        << log();
}

TEST_F(CrashReportTest, WithoutDesktopFolderTheArchiveGoesHome)
{
    write_user_dirs("$HOME/Bureau"); // named, but missing
    ASSERT_TRUE(run_child(true));
    const std::string archive = home + "/" + app_name() + "-crash-report-7.zip";
    EXPECT_TRUE(fs::is_regular_file(archive)) << log();
    EXPECT_NE(std::string::npos, log().find("Report generated in \"" + archive + "\"."));
}

TEST_F(CrashReportTest, TakenNamesAreKeptAndTheNextNumberServes)
{
    write_user_dirs("$HOME/Bureau");
    fs::create_directories(home + "/Bureau");
    const std::string taken = home + "/Bureau/" + app_name() + "-crash-report-7.zip";
    std::ofstream(taken) << "earlier report";
    ASSERT_TRUE(run_child(true));
    // The file already there must keep its content; the report moves on from 7 to 8 instead.
    EXPECT_EQ("earlier report", read_file(taken));
    const std::string archive = home + "/Bureau/" + app_name() + "-crash-report-8.zip";
    EXPECT_TRUE(fs::is_regular_file(archive)) << log();
    EXPECT_NE(std::string::npos, log().find("Report generated in \"" + archive + "\"."));

    // A second crash in the same second draws the same number again.
    std::remove(log_path.c_str());
    // The new child starts at 7 again, since nothing carries over from the first one. It passes
    // the earlier file 7 and the archive 8 and ends at 9, which makes three files.
    ASSERT_TRUE(run_child(true));
    EXPECT_TRUE(fs::is_regular_file(home + "/Bureau/" + app_name() + "-crash-report-9.zip"));
    EXPECT_EQ(3u, names_in(home + "/Bureau").size());
}

TEST_F(CrashReportTest, UnwritableFolderLogsAnErrorAndNoSuccess)
{
    // /proc refuses new files even to the superuser.
    write_user_dirs("/proc");
    ASSERT_TRUE(run_child(true));
    const std::string text = log();
    const std::string path = "/proc/" + app_name() + "-crash-report-7.zip";
    EXPECT_NE(std::string::npos, text.find(std::to_string(wxLOG_Error) + "\t")) << text;
    // The error has to name the full path that could not be written.
    EXPECT_NE(std::string::npos, text.find(path)) << text;
    EXPECT_EQ(std::string::npos, text.find("Report generated")) << text;
}

TEST_F(CrashReportTest, CancelledPreviewWritesNothing)
{
    write_user_dirs("$HOME/Bureau");
    fs::create_directories(home + "/Bureau");
    // This report runs in the test process, because the preview needs the toolkit's event loop.
    // HOME is therefore saved here and put back afterwards.
    const char* saved_home = std::getenv("HOME");
    const std::string previous = saved_home ? saved_home : "";
    setenv("HOME", home.c_str(), 1);
    bool cancelled = false;
    std::function<void(int)> press_cancel = [&](int tries)
    {
        // The callback runs after this call has returned, so tries is captured by value.
        wxTheApp->CallAfter(
            [&, tries]
            {
                for (wxWindow* window : wxTopLevelWindows)
                {
                    auto* dialog = wxDynamicCast(window, wxDialog);
                    if (dialog && dialog->IsModal())
                    {
                        cancelled = true;
                        dialog->EndModal(wxID_CANCEL);
                        return;
                    }
                }
                // Looks again on a later pass while the dialog is not yet modal, 201 times at most
                // (tries 0 to 200).
                if (tries < 200)
                    press_cancel(tries + 1);
            });
    };
    // Queued before the report starts, because the modal preview blocks this function until
    // something ends it; the callback runs on the preview's own loop.
    press_cancel(0);
    fnHandleFatalExceptionReport(true);
    previous.empty() ? unsetenv("HOME") : setenv("HOME", previous.c_str(), 1);
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(names_in(home + "/Bureau").empty());
    EXPECT_TRUE(names_in(home).size() == 2u); // ".config" and "Bureau"
}

TEST_F(CrashReportTest, FolderFollowsXdgUserDir)
{
    struct Row
    {
        const char* settings; // XDG_DESKTOP_DIR value, null: no settings file
        const char* made;     // folder made under home, null: none
        const char* expected; // under home, "" for home itself
    };
    // A trailing slash is dropped, and without settings an existing "Desktop" serves. Once the
    // settings name a folder that is missing, the result is home, even where "Desktop" exists.
    const Row rows[] = {
        {"$HOME/Bureau", "Bureau", "/Bureau"},
        {"$HOME/Bureau/", "Bureau", "/Bureau"},
        {nullptr, "Desktop", "/Desktop"},
        {nullptr, nullptr, ""},
        {"$HOME/Bureau", nullptr, ""},
        {"$HOME/Bureau", "Desktop", ""},
        {"$HOME", "Desktop", ""},
    };
    const char* saved_home = std::getenv("HOME");
    const char* saved_config = std::getenv("XDG_CONFIG_HOME");
    const std::string previous_home = saved_home ? saved_home : "";
    const std::string previous_config = saved_config ? saved_config : "";
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    const std::string log_file = root.file("folder-log.txt");
    // Here the previous target is kept rather than deleted, since it is installed again after the
    // loop.
    wxLog* previous_log = wxLog::SetActiveTarget(new FileLog(log_file));
    for (const Row& row : rows)
    {
        // Each row starts from an empty home, so no settings or folders of the row before can
        // decide its result.
        fs::remove_all(home);
        fs::create_directories(home + "/.config");
        if (row.settings)
            write_user_dirs(row.settings);
        if (row.made)
            fs::create_directories(home + "/" + row.made);
        const std::string folder = fnCrashReportFolder().utf8_string();
        EXPECT_EQ(home + row.expected, folder) << (row.settings ? row.settings : "(none)");
        // The peer names the folder; the home folder serves when it does not exist.
        std::string peer = vindle_test::run("xdg-user-dir DESKTOP");
        // The tool may repeat the trailing slash of the settings, while the expected folder has
        // none. The size check keeps a lone "/" whole.
        while (peer.size() > 1 && peer.back() == '/')
            peer.pop_back();
        EXPECT_EQ(fs::is_directory(peer) ? peer : home, folder) << peer;
    }
    // Puts the previous target back and deletes the FileLog that this call returns.
    delete wxLog::SetActiveTarget(previous_log);
    EXPECT_EQ("", read_file(log_file)); // nothing logged, a missing settings file included
    previous_home.empty() ? unsetenv("HOME") : setenv("HOME", previous_home.c_str(), 1);
    if (!previous_config.empty())
        setenv("XDG_CONFIG_HOME", previous_config.c_str(), 1);
}
