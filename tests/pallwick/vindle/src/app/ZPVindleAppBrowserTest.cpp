// Addresses opened for the user: the configured browser commands split on the template alone,
// the placeholders replaced inside each argument, the program started without a shell (a stub
// records its argument vector, strace shows the launches), the desktop's opener when no
// command is set, and the failure shown or logged.
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/app/ZPVindleInertProgressView.h"
#include "pallwick/vindle/src/app/ZPVindleOptionProcessing.h"
#include "pallwick/vindle/src/document/ZPVDDocument.h"
#include "tests/pallwick/vindle/src/app/ZPVindleAppDocumentsTestSupport.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace
{
using Argv = std::vector<std::string>;

// Stands in for the application's shell: instead of showing a dialogue it keeps what the
// application asked for. The returned flag tells the application whether the user saw the failure;
// with false the failure is expected in the log instead, as the end of
// ACommandThatCannotStartIsShownOrLogged shows.
class BrowserShell : public vindle_test::AppTestShell
{
public:
    bool show_browser_failure(const wxString& message, const wxString& caption,
                              const wxString& address, wxWindow* parent) override
    {
        // The three texts are joined with "|" so that one comparison checks message, caption and
        // address together.
        failures.push_back(message + "|" + caption + "|" + address);
        parents.push_back(parent);
        return shows_dialogs;
    }
    bool shows_dialogs = true;
    std::vector<wxString> failures;
    std::vector<wxWindow*> parents;
};

// A stub program (a shell script of built-ins only, so it starts nothing itself) that writes
// its argument vector, NUL-separated and ended by "END", to a record file.
struct Stub
{
    // Creates the script and makes it executable; the record appears when something runs it.
    // printf repeats its format for every argument, so each one ends in a NUL, even one with
    // spaces or line breaks. The record path stands between single quotes in the script, so the
    // folder and the name must not contain a single quote.
    Stub(const std::string& folder, const std::string& name)
        : path(folder + "/" + name), record(folder + "/" + name + ".argv")
    {
        vindle_test::write_file(path,
                                "#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\" END >'" + record + "'\n");
        ::chmod(path.c_str(), 0755);
    }
    // The recorded vector without argv[0] and the end mark; waits up to 30 s for it.
    Argv arguments() const
    {
        // The stub runs in another process, so its record may be absent or half written when this
        // is called. It is read again every 10 ms until the end mark is there.
        for (int i = 0; i < 3000; ++i)
        {
            const std::string bytes = vindle_test::read_file(record);
            // The length is given to the constructor because a plain literal would stop at its NUL
            // and compare three characters instead of four.
            if (bytes.size() >= 4 &&
                bytes.compare(bytes.size() - 4, 4, std::string("END\0", 4)) == 0)
            {
                Argv argv;
                std::size_t at = 0;
                // Splits at every NUL: a record of "/t/browser", "a b", "END" gives three entries,
                // and dropping the last and the first leaves {"a b"}. An empty argument stays as
                // an empty string.
                for (std::size_t end; (end = bytes.find('\0', at)) != std::string::npos;
                     at = end + 1)
                    argv.push_back(bytes.substr(at, end - at));
                argv.pop_back();
                argv.erase(argv.begin());
                // The record goes away once read, so the next call waits for the next launch and
                // cannot take the vector of the one before.
                std::filesystem::remove(record);
                return argv;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // A launch that did not happen gives a vector that no test expects, so the comparison
        // fails with a readable text.
        return {"(no record)"};
    }
    std::string path;
    std::string record;
};

using vindle_test::ScopedVariable;

class ZPVindleAppBrowserTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The application is built on the recording shell, so `shell` has to live as long as
        // `app`; TearDown resets `app` before the members are destroyed.
        app = std::make_unique<ZPVindleApp>(shell, true,
                                            std::make_unique<ZPVindleInertProgressView>());
    }
    void TearDown() override
    {
        // The application goes first, while plug-ins and hooks are still in place. Those are
        // reached through static functions and outlive the fixture, so they are put back for the
        // next test in the same process.
        app.reset();
        IZPDCFileSystemPlugin::uninstall_all();
        ZPVindleApp::hooks() = ZPVindleApp::SHooks();
    }
    SZPEnvironmentOptions& environment() { return app->config->environment_options; }

    // The order of the members matters: the stub's initialiser uses the folder's path, so the
    // folder must be constructed before it.
    vindle_test::TempDir folder;
    Stub browser{folder.path, "browser"};
    BrowserShell shell;
    std::unique_ptr<ZPVindleApp> app;
};

TEST_F(ZPVindleAppBrowserTest, EachPlaceholderBecomesPartOfOneArgument)
{
    const std::string stub = browser.path;
    struct Row
    {
        // `name` labels a failing row. `local` tells which template should be used: the local one
        // when true, the web one when false. Each row fills just that template and leaves the
        // other empty, so a wrong choice would not give the expected record.
        const char* name;
        std::string html_command;
        std::string local_command;
        wxString address;
        bool local;
        Argv expected;
    };
    const Row rows[] = {
        {"an address with a space",
         stub + " $(inputurl)",
         "",
         "http://example.org/a b?q=1&r=2",
         false,
         {"http://example.org/a b?q=1&r=2"}},
        {"a file address, decoded",
         "",
         stub + " $(input)",
         "file:///tmp/my%20report.html",
         true,
         {"/tmp/my report.html"}},
        {"the address itself beside the path",
         "",
         stub + " --url=$(inputurl) $(input)",
         "file:///tmp/my%20report.html",
         true,
         {"--url=file:///tmp/my%20report.html", "/tmp/my report.html"}},
        {"a double quote, a tab and a backslash",
         "",
         stub + " $(input)",
         "file:///tmp/a\"b\tc\\d 'e'.html",
         true,
         {"/tmp/a\"b\tc\\d 'e'.html"}},
        {"the same through the web command",
         stub + " $(inputurl)",
         "",
         "/tmp/a\"b\tc\\d.html",
         false,
         {"/tmp/a\"b\tc\\d.html"}},
        {"a quoted template with options",
         "'" + stub + "' --new-window \"page=$(inputurl)\"",
         "",
         "http://example.org/x y",
         false,
         {"--new-window", "page=http://example.org/x y"}},
        {"a placeholder's text in the address stays",
         stub + " $(inputurl)",
         "",
         "http://example.org/$(input)/$(inputurl)",
         false,
         {"http://example.org/$(input)/$(inputurl)"}},
        {"a path without file:// is decoded too",
         "",
         stub + " $(input)",
         "/tmp/100%25%20sure",
         true,
         {"/tmp/100% sure"}},
        {"UTF-8, encoded and not",
         "",
         stub + " $(input)",
         wxString::FromUTF8("file:///tmp/%C3%A9t%C3%A9 \xc3\xbc.txt"),
         true,
         {"/tmp/\xc3\xa9t\xc3\xa9 \xc3\xbc.txt"}},
    };
    for (const Row& row : rows)
    {
        environment().htmlbrowser_command = ZubDescStr(wxString::FromUTF8(row.html_command));
        environment().localbrowser_command = ZubDescStr(wxString::FromUTF8(row.local_command));
        // The call is followed by arguments(), which waits for the record. The rows share one stub
        // and one record file, so a launch has to be finished and read before the next one starts.
        app->launch_browser(row.address, row.local);
        EXPECT_EQ(row.expected, browser.arguments()) << row.name;
    }
    EXPECT_TRUE(shell.failures.empty());
}

TEST_F(ZPVindleAppBrowserTest, WithoutCommandsTheDesktopOpenerReceivesThePathOrTheAddress)
{
    // The stub takes the name of the desktop's opener, and its folder comes first in PATH, so it
    // is found before an installed xdg-open.
    Stub opener(folder.path, "xdg-open");
    ScopedVariable path("PATH", folder.path + ":" + std::getenv("PATH"));
    app->launch_browser("file:///tmp/my%20notes.txt", true);
    EXPECT_EQ(Argv{"/tmp/my notes.txt"}, opener.arguments());
    app->launch_browser("https://example.org/a b", false);
    EXPECT_EQ(Argv{"https://example.org/a b"}, opener.arguments());
    EXPECT_TRUE(shell.failures.empty());
}

TEST_F(ZPVindleAppBrowserTest, DocumentsOpenTheirReportsThroughTheConfiguredCommands)
{
    // As the program installs it (the command-line processing installs the hook).
    ZPVDDocument::SDesktopHooks saved = ZPVDDocument::desktop_hooks();
    fnInstallCommandLineProcessing();
    // The two templates differ in their arguments, so the recorded vector also tells which command
    // was chosen: an address alone for the web one, "--folder" and a path for the local one.
    environment().htmlbrowser_command =
        ZubDescStr(wxString::FromUTF8(browser.path + " $(inputurl)"));
    environment().localbrowser_command =
        ZubDescStr(wxString::FromUTF8(browser.path + " --folder $(input)"));
    const std::string report = folder.path + "/a \"report\".html";
    vindle_test::write_file(report, "<html><body>report</body></html>\n");
    const ZubDescStr actions(wxString("open;edit"));
    ASSERT_EQ(0, ZPVDDocument::open_with_action(
                     nullptr, IZPFileSystemDCUrl(ZubDescStr(wxString::FromUTF8(report))), actions)
                     .code());
    // The report is a file, so it goes to the web command as an address; the space and the quotes
    // of its name stay as they are.
    EXPECT_EQ(Argv{"file://" + report}, browser.arguments());
    // A folder is local; a "%" in its name is not read as an escape.
    const std::string sub = folder.path + "/x%41 y";
    std::filesystem::create_directory(sub);
    ASSERT_EQ(0, ZPVDDocument::open_with_action(
                     nullptr, IZPFileSystemDCUrl(ZubDescStr(wxString::FromUTF8(sub))), actions)
                     .code());
    // Decoding would have turned "x%41 y" into "xA y", a folder that does not exist.
    EXPECT_EQ((Argv{"--folder", sub}), browser.arguments());
    // Its address keeps the "%" escaped.
    environment().localbrowser_command =
        ZubDescStr(wxString::FromUTF8(browser.path + " $(inputurl)"));
    ASSERT_EQ(0, ZPVDDocument::open_with_action(
                     nullptr, IZPFileSystemDCUrl(ZubDescStr(wxString::FromUTF8(sub))), actions)
                     .code());
    // The "%" becomes "%25", so "x%41 y" reads "x%2541 y" and decodes back to the real name; the
    // space is left alone.
    EXPECT_EQ((Argv{"file://" + folder.path + "/x%2541 y"}), browser.arguments());
    // The hooks are static, so the saved ones are put back for later tests.
    ZPVDDocument::desktop_hooks() = saved;
}

TEST_F(ZPVindleAppBrowserTest, ACommandThatCannotStartIsShownOrLogged)
{
    // Three ways to fail: a program that does not exist, no command, and a command of blanks only.
    for (const char* command : {"/nonexistent/browser $(inputurl)", "", "  "})
    {
        shell.failures.clear();
        environment().htmlbrowser_command = ZubDescStr(wxString(command));
        // Only the empty command falls to the desktop's opener here. PATH is reduced to the test
        // folder, which holds the "browser" stub but no xdg-open.
        if (*command == '\0')
        {
            // No command and no opener in PATH.
            ScopedVariable path("PATH", folder.path);
            app->launch_browser("http://example.org/a b", false);
        }
        else
        {
            app->launch_browser("http://example.org/a b", false);
        }
        // `failures` is cleared in each round, so exactly one entry is expected, and the assertion
        // protects the index below. `parents` keeps growing, which is why its last entry is read.
        ASSERT_EQ(1u, shell.failures.size()) << command;
        EXPECT_EQ("Could not find or launch a default browser|Nordtafel|http://example.org/a b",
                  shell.failures[0]);
        // No main window, no document frame: no parent.
        EXPECT_EQ(nullptr, shell.parents.back());
    }

    // Without windows the failure is an error entry of the log, with the address.
    shell.shows_dialogs = false;
    environment().htmlbrowser_command = ZubDescStr(wxString("/nonexistent/browser $(inputurl)"));
    // Capturing has to begin before the launch, and the logs are flushed before the captured text
    // is taken, so that an entry still held back is not missed.
    testing::internal::CaptureStderr();
    app->launch_browser("http://example.org/a b", false);
    app->get_user_interface()->flush_logs();
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos,
              logged.find("Could not find or launch a default browser: http://example.org/a b"))
        << logged;
}

// Run by the next test under strace, in a process of its own.
TEST_F(ZPVindleAppBrowserTest, StraceSubject)
{
    // The variable is set by the parent test alone; in an ordinary run it is absent and the test
    // skips itself.
    const char* stub = std::getenv("VINDLE_BROWSER_STUB");
    if (stub == nullptr)
        GTEST_SKIP() << "run by LaunchesTheCommandWithoutAShell";
    // Splits the parent's stub path into folder and name and writes the same script there again,
    // so that the record is found beside it. The fixture's own `browser` lies in this process's
    // own temporary folder and is not used.
    Stub traced(std::filesystem::path(stub).parent_path().string(),
                std::filesystem::path(stub).filename().string());
    environment().htmlbrowser_command =
        ZubDescStr(wxString::FromUTF8(std::string(stub) + " $(inputurl)"));
    // A shell would drop these quotes, split at the space and end the command at ";". The argument
    // must arrive as one piece.
    app->launch_browser("http://example.org/\"a\" b;c", false);
    EXPECT_EQ(Argv{"http://example.org/\"a\" b;c"}, traced.arguments());
    // No command: the desktop's opener, found in PATH.
    Stub opener(std::filesystem::path(stub).parent_path().string(), "xdg-open");
    ScopedVariable path("PATH", std::filesystem::path(stub).parent_path().string() + ":" +
                                    std::getenv("PATH"));
    // The "$(c)" would be a command substitution in a shell; it has to arrive as plain text.
    app->launch_browser("file:///tmp/a%20b$(c)", true);
    EXPECT_EQ(Argv{"/tmp/a b$(c)"}, opener.arguments());
}

TEST_F(ZPVindleAppBrowserTest, LaunchesTheCommandWithoutAShell)
{
    const std::string trace = folder.path + "/trace";
    int status = -1;
    // Runs this same test binary again, limited to StraceSubject. "-f" follows the child
    // processes, where the launches happen, and "-s 4096" keeps strace from shortening the long
    // arguments that are searched for below.
    const std::string output = vindle_test::run_command(
        "VINDLE_BROWSER_STUB=" + vindle_test::shell_quoted(browser.path) +
            " strace -f -qq -s 4096 -e trace=execve -o " + vindle_test::shell_quoted(trace) + " " +
            vindle_test::shell_quoted(std::filesystem::read_symlink("/proc/self/exe").string()) +
            " --gtest_filter=ZPVindleAppBrowserTest.StraceSubject 2>&1",
        &status);
    ASSERT_EQ(0, status) << output;
    std::vector<std::string> execs;
    std::istringstream lines(vindle_test::read_file(trace));
    // Keeps the calls that succeeded: a search along PATH may try several places, and each miss
    // ends in "= -1". A shell between the program and a stub would add a further line and break
    // the count of three.
    for (std::string line; std::getline(lines, line);)
        if (line.find("execve(") != std::string::npos && line.find("= -1") == std::string::npos)
            execs.push_back(line);
    // The test program itself, then each stub straight from it with its arguments.
    ASSERT_EQ(3u, execs.size()) << vindle_test::read_file(trace);
    // strace prints a quote inside a string as \", hence the doubled escaping in the expected
    // text.
    EXPECT_NE(std::string::npos,
              execs[1].find("execve(\"" + browser.path + "\", [\"" + browser.path +
                            "\", \"http://example.org/\\\"a\\\" b;c\"]"))
        << execs[1];
    // The opener was found through PATH, so the file is the full path while argv[0] is the bare
    // name.
    EXPECT_NE(std::string::npos, execs[2].find("execve(\"" + folder.path +
                                               "/xdg-open\", [\"xdg-open\", \"/tmp/a b$(c)\"]"))
        << execs[2];
}
} // namespace
