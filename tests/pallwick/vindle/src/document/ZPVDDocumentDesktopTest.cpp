// Documents and the desktop: opening outputs in their applications (browser content,
// folders, terminal commands, arguments that stay whole), the save dialog's naming rule and
// error reports; against xdg-mime, a real desktop entry and strace.
#include "pallwick/vindle/src/document/ZPVDDocument.h"

#include "Zub/zublin/platform/ZubFileSystem.h"
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"
#include "pallwick/common/src/services/ZPCommandRunners.h"
#include "pallwick/common/src/services/ZPProcess.h"
#include "tests/pallwick/vindle/src/document/ZPVDDocumentTestSupport.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace vindle_test;

namespace
{
// Delivers the ends of children until `done` answers true; false after 20 seconds.
template <class Done>
bool dispatch_until(Done&& done)
{
    // The steady clock does not jump when the system time is set, so the limit stays at 20
    // seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline)
    {
        // Terminations are delivered before `done` is asked, so a condition that depends on them
        // can come true in the same round. The short sleep below keeps the loop from using up a
        // processor.
        fnDispatchProcessTerminations();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// The stream closes when the function returns, so the text is completely written before a caller
// starts a program that reads it. An existing file is replaced.
void write_file(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

ZPUrlPtr local(const std::string& path)
{
    return ZPUrlPtr(new IZPFileSystemDCUrl(u8s(path)));
}

// A fresh folder under the test's temporary folder.
std::string fresh_folder(const std::string& name)
{
    // The process id keeps test runs at the same time apart. Within one process the same name
    // gives the same folder again, which is why it is removed first.
    const std::string folder = testing::TempDir() + "/zpvd-desktop-" + name + "-" +
                               std::to_string(::getpid());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// The name that no argument splitting may break.
const std::string awkward_name = "a b;$(touch x)'\"-q";

// The members steer the fake association: an empty `association` fails the look-ups, and
// `association_by_mime_only` fails just those without a MIME type. What gets started or browsed is
// read from `desktop`.
class Desktop : public ::testing::Test
{
protected:
    Desktop() : folder(fresh_folder("open"))
    {
        // Set in the constructor's body, thus after the member `desktop` has been built. The hook
        // holds `this`, so a test can change the association between two openings and the next
        // look-up sees it.
        ZPVDDocument::desktop_hooks().default_application_command =
            [this](const ZubDescStr& path, ZubDescStr& command, const ZubDescStr& actions,
                   const ZubDescStr& mime) {
                // Noted before any failure is returned, so look-ups that fail are listed too. An
                // empty MIME type leaves nothing after the bar, as in "open;edit|", which marks
                // the look-up by extension.
                lookups.push_back(str8(actions) + "|" + str8(mime));
                if (association_by_mime_only && mime.is_empty())
                    return ZubError(1111, "No default application can open txt extension");
                if (association.empty())
                    return ZubError(1111, "No default application can open text/plain file type");
                // The path is appended without quoting, so keeping it one argument is left to
                // open_with_action, not to this hook.
                command = u8s(association + " " + str8(path));
                return ZubError();
            };
    }
    ~Desktop() override { std::filesystem::remove_all(folder); }

    RecordedDesktop desktop;
    const std::string folder;
    std::string association = "editor --new";
    bool association_by_mime_only = false;
    std::vector<std::string> lookups;
};
} // namespace

TEST_F(Desktop, HtmlReportsAndFoldersGoToTheBrowser)
{
    const std::string report = folder + "/report.html";
    write_file(report, "<!DOCTYPE html><html><head><title>r</title></head><body>r</body></html>\n");
    EXPECT_EQ(0, ZPVDDocument::open_with_action(nullptr, *local(report), u8s("open;edit")).code());
    ASSERT_EQ(1u, desktop.browsed.size());
    EXPECT_EQ("file://" + report, desktop.browsed[0].first);
    // The flag beside the address tells a folder from a file: false for the report, true for the
    // folder opened below.
    EXPECT_FALSE(desktop.browsed[0].second);
    EXPECT_TRUE(lookups.empty()) << "the association of .html is never asked";

    EXPECT_EQ(0, ZPVDDocument::open_with_action(nullptr, *local(folder), u8s("open;edit")).code());
    ASSERT_EQ(2u, desktop.browsed.size());
    EXPECT_EQ("file://" + folder, desktop.browsed[1].first);
    EXPECT_TRUE(desktop.browsed[1].second);
    EXPECT_TRUE(desktop.started.empty());

    // A path that is not there fails before anything starts.
    EXPECT_LE(1000, ZPVDDocument::open_with_action(nullptr, *local(folder + "/missing.txt"),
                                                   u8s("open;edit"))
                        .code());
    // `started` collects over the whole test, so still being empty covers the report, the folder
    // and the missing path together.
    EXPECT_TRUE(desktop.started.empty());
}

TEST_F(Desktop, AssociationsStartWithThePathAsOneArgument)
{
    const std::string path = folder + "/" + awkward_name + ".txt";
    write_file(path, "plain text\n");
    EXPECT_EQ(0, ZPVDDocument::open_with_action(nullptr, *local(path), u8s("open;edit")).code());
    ASSERT_EQ(1u, desktop.started.size());
    // The association's own words are split at the blank, but the path is not, although its name
    // holds blanks, quotes and a semicolon: three arguments, not more.
    EXPECT_EQ((std::vector<std::string>{"editor", "--new", path}), desktop.started[0]);
    // The look-up by extension succeeded, so there is exactly one entry and the MIME type was not
    // asked.
    EXPECT_EQ(std::vector<std::string>{"open;edit|"}, lookups);

    // The extension's look-up failing, the MIME type's is asked.
    association_by_mime_only = true;
    lookups.clear();
    EXPECT_EQ(0, ZPVDDocument::open_with_action(nullptr, *local(path), u8s("open;edit")).code());
    ASSERT_EQ(2u, lookups.size());
    EXPECT_EQ("open;edit|text/plain", lookups[1]);
    // The last argument of the latest start: the path stays whole also when the command came from
    // the second look-up.
    EXPECT_EQ(path, desktop.started.back().back());

    // No association at all: the second look-up's failure comes back.
    association.clear();
    EXPECT_EQ(1111, ZPVDDocument::open_with_action(nullptr, *local(path), u8s("open")).code());
    // The two look-ups fail with different texts. This one names the file type and not the
    // extension, which proves that the message is the second one's.
    EXPECT_EQ("No default application can open text/plain file type", pending_message());

    // A command that cannot start.
    association = "editor";
    association_by_mime_only = false;
    // Makes the recorded desktop refuse the start although a command was found, so the failure
    // comes from starting and not from the look-up.
    desktop.start_result = ZubError(1001);
    EXPECT_EQ(1001, ZPVDDocument::open_with_action(nullptr, *local(path), u8s("open")).code());
    // For the message the path is escaped as an argument, so that the command reads unambiguously
    // in spite of the blanks and quotes in the name.
    EXPECT_EQ("Could not execute command: editor " + fnEscapeCommandArgumentUtf8(path),
              pending_message());
}

TEST_F(Desktop, TerminalCommandsRunInTheTerminalTemplate)
{
    const std::string path = folder + "/" + awkward_name + ".txt";
    write_file(path, "plain text\n");
    // The prefix asks for a terminal and is not part of the command: the expected arguments below
    // begin the command with "vi -R".
    association = "WX_XTERM#vi -R";
    EXPECT_EQ(0, ZPVDDocument::open_with_action(nullptr, *local(path), u8s("open")).code());
    ASSERT_EQ(1u, desktop.started.size());
    // The default template "xterm -e sh -c "$0"": four arguments, the path one shell word.
    const std::string quoted = "'" + folder + "/a b;$(touch x)'\\''\"-q.txt'";
    // Here a shell does read the command, so the path must be quoted for it. The single quote in
    // the name closes the quoted word, is written as \' and opens the word again, which gives
    // '\''.
    EXPECT_EQ((std::vector<std::string>{"xterm", "-e", "sh", "-c", "vi -R " + quoted}),
              desktop.started[0]);

    // "$0" stands once inside single quotes with other text and once alone in double quotes. Both
    // are replaced, and the quotes merely group words and then disappear.
    ZPVDDocument::desktop_hooks().terminal_command = [] {
        return u8s("term --title 'Vindle $0' --exec \"$0\"");
    };
    EXPECT_EQ(0, ZPVDDocument::open_with_action(nullptr, *local(path), u8s("open")).code());
    // Five arguments: the command fills two of them and its blanks split neither, because the
    // template is divided into words as it stands and not after the command was put in.
    EXPECT_EQ((std::vector<std::string>{"term", "--title", "Vindle vi -R " + quoted, "--exec",
                                        "vi -R " + quoted}),
              desktop.started[1]);
}

TEST(DesktopNames, SaveDialogNames)
{
    struct Row
    {
        const char* name;
        const char* extension;
        const char* filter;
        const char* expected;
    };
    // The extension is added when the filter has a single choice that the name does not match:
    // "name.c" becomes "name.c.txt", while "name.crvt" already fits the second pattern. A choice
    // of "*" leaves the name alone. The dot of "/some.dir/name" belongs to the folder and does not
    // count as an extension.
    const Row rows[] = {
        {"name", "txt", "*.txt", "name.txt"},
        {"name.txt", "txt", "*.txt", "name.txt"},
        {"name", ".txt", "Text files (*.txt)|*.txt", "name.txt"},
        {"name.c", "txt", "Text files (*.txt)|*.txt", "name.c.txt"},
        {"name", "txt", "Text files (*.txt)|*.txt|All files (*)|*", "name"},
        {"name.c", "txt", "Text files (*.txt)|*.txt|All files (*)|*", "name.c"},
        {"name", "crvs", "Comparisons (*.crvs;*.crvt)|*.crvs;*.crvt", "name.crvs"},
        {"name.crvt", "crvs", "Comparisons (*.crvs;*.crvt)|*.crvs;*.crvt", "name.crvt"},
        {"name.x", "txt", "Any (*.*)|*.*", "name.x"},
        {"/some.dir/name", "txt", "*.txt", "/some.dir/name.txt"},
        {"name", "", "*.txt", "name"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.expected, ZPVDDocument::complete_save_name(wxString::FromUTF8(row.name),
                                                                 wxString::FromUTF8(row.extension),
                                                                 wxString::FromUTF8(row.filter))
                                    .utf8_string())
            << row.name << " " << row.filter;
}

TEST(DesktopNames, AskSaveLocation)
{
    MemoryRegistry registry;
    RecordedDesktop desktop;
    ZPUrlPtr url;
    // An empty name from the dialog means cancelled: the call answers 1004 and sets no URL.
    desktop.chosen_file = wxString();
    EXPECT_EQ(1004, ZPVDDocument::ask_save_location("Save", "txt", "*.txt", url, nullptr).code());
    EXPECT_FALSE(url);
    desktop.chosen_file = "/tmp/chosen";
    EXPECT_EQ(0, ZPVDDocument::ask_save_location("Save", "txt", "*.txt", url, nullptr).code());
    ASSERT_TRUE(url);
    // The dialog gave "/tmp/chosen"; the ".txt" shows that the naming rule for saving is applied
    // to its answer.
    EXPECT_EQ("/tmp/chosen.txt", str8(url->get_path()));
    // Without a dialog (no windows) the request counts as cancelled.
    ZPVDDocument::desktop_hooks().choose_save_file = nullptr;
    // `url` still holds the result of the earlier call here, so just the code is checked.
    EXPECT_EQ(1004, ZPVDDocument::ask_save_location("Save", "txt", "*.txt", url, nullptr).code());
}

TEST(DesktopNames, ReportError)
{
    RecordedDesktop desktop;
    ScriptedUserInterface ui;
    // 1004 is what a cancelled save dialog returns, so it must not bring up a message. Success and
    // the small code 7 stay silent as well.
    ZPVDDocument::report_error(nullptr, ZubError(1004), &ui);
    ZPVDDocument::report_error(nullptr, ZubError(0), &ui);
    ZPVDDocument::report_error(nullptr, ZubError(7), &ui);
    EXPECT_TRUE(desktop.reported.empty());
    // Leaves its text pending. The error passed on the next line is built from the code alone, so
    // the reported text must come from the pending message.
    ZubError(1064, "Item /x missing");
    ZPVDDocument::report_error(nullptr, ZubError(1064), &ui);
    EXPECT_EQ(std::vector<std::string>{"Item /x missing"}, desktop.reported);
    EXPECT_EQ(0, ui.no_progress);
}

// ---- The real launcher ----------------------------------------------------------------------

TEST(DesktopLauncher, StartsProgramsWithoutWaiting)
{
    const std::string folder = fresh_folder("launch");
    const std::string marker = folder + "/started";
    const ZubDescStr path = u8s(folder + "/x.txt");
    // Through the association of a test desktop: "touch" as the application.
    ZPVDDocument::desktop_hooks().default_application_command =
        [&](const ZubDescStr& placeholder, ZubDescStr& command, const ZubDescStr&,
            const ZubDescStr&) {
            // The suffix is joined directly to the placeholder, so the path must also be put in
            // when it is just a part of a word: "x.txt" becomes "x.txt.done".
            command = u8s("touch " + str8(placeholder) + ".done");
            return ZubError();
        };
    // The file has to exist, because open_with_action fails for a missing path before it starts
    // anything.
    write_file(str8(path), "x\n");
    EXPECT_EQ(0, ZPVDDocument::open_with_action(nullptr, *local(str8(path)), u8s("open")).code());
    // Success says that the program was started, not that it has finished, so the file it makes
    // has to be waited for.
    EXPECT_TRUE(dispatch_until([&] { return std::filesystem::exists(folder + "/x.txt.done"); }));

    ZPVDDocument::desktop_hooks().default_application_command =
        [&](const ZubDescStr& placeholder, ZubDescStr& command, const ZubDescStr&,
            const ZubDescStr&) {
            command = u8s("vindle-no-such-program " + str8(placeholder));
            return ZubError();
        };
    // A program that does not exist is reported by the call itself with 1001, not later through
    // the termination of a child.
    EXPECT_EQ(1001, ZPVDDocument::open_with_action(nullptr, *local(str8(path)), u8s("open")).code());
    EXPECT_EQ("Could not execute command: vindle-no-such-program " + str8(path), pending_message());
    // The hooks stay set after a test ends, so this one is cleared to keep later tests from
    // getting the fake association.
    ZPVDDocument::desktop_hooks().default_application_command = nullptr;
    std::filesystem::remove_all(folder);
}

// Run under strace by the next test, in a desktop of its own (XDG folders of the fixture):
// opens the awkward file through the system's association, then through a terminal
// association whose template is a recording terminal.
TEST(DesktopLauncher, StraceSubject)
{
    // The variable holds the root of the fixture and is set by the test that runs strace. In an
    // ordinary run it is missing and the test skips itself.
    const char* fixture = std::getenv("VINDLE_DESKTOP_FIXTURE");
    if (!fixture)
        GTEST_SKIP() << "run by DesktopLauncher.RealAssociationUnderStrace";
    const std::string root = fixture;
    const std::string path = root + "/files/" + awkward_name + ".txt";
    // If a shell ever expanded the "$(touch x)" in the name, the file "x" would appear in this
    // folder, where the calling test looks for it.
    ASSERT_EQ(0, ::chdir((root + "/files").c_str()));
    ASSERT_EQ(0, ZPVDDocument::open_with_action(nullptr, *local(path), u8s("open;edit")).code())
        << pending_message();
    ASSERT_TRUE(dispatch_until([&] { return std::filesystem::exists(root + "/marker"); }));

    ZPVDDocument::desktop_hooks().default_application_command =
        [&](const ZubDescStr& placeholder, ZubDescStr& command, const ZubDescStr&,
            const ZubDescStr&) {
            // The second script writes "marker2", so the wait below cannot be satisfied by the
            // marker of the first opening.
            command = u8s("WX_XTERM#" + root + "/record-args2 " + str8(placeholder));
            return ZubError();
        };
    ZPVDDocument::desktop_hooks().terminal_command = [&] {
        return u8s(root + "/fake-terminal -e sh -c \"$0\"");
    };
    ASSERT_EQ(0, ZPVDDocument::open_with_action(nullptr, *local(path), u8s("open")).code());
    // Waiting also keeps this process from ending before the terminal's child has written the
    // arguments that the calling test reads.
    ASSERT_TRUE(dispatch_until([&] { return std::filesystem::exists(root + "/marker2"); }));
}

TEST(DesktopLauncher, RealAssociationUnderStrace)
{
    // The child process gets the variable too, so this check keeps the test from starting itself
    // again inside its own run.
    if (std::getenv("VINDLE_DESKTOP_FIXTURE"))
        GTEST_SKIP();
    // The toolkit reads desktop entries in lower case: the fixture's paths are lower case.
    const std::string root = "/tmp/zpvd-desktop-xdg-" + std::to_string(::getpid());
    std::filesystem::remove_all(root);
    // "/system" stays without entries and is later given as the system's data folder, so
    // applications installed on the machine cannot be found in place of the recorder.
    for (const char* sub : {"/data/applications", "/data/mime", "/config", "/system", "/files"})
        std::filesystem::create_directories(root + sub);
    // The application: records its arguments, one per line, after their count.
    write_file(root + "/record-args",
               "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > '" + root +
                   "/marker'\n");
    write_file(root + "/record-args2",
               "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > '" + root +
                   "/marker2'\n");
    // The terminal: runs what follows "-e".
    write_file(root + "/fake-terminal", "#!/bin/sh\nshift\nexec \"$@\"\n");
    // The files were written without the right to execute, and starting them directly would fail
    // without this step.
    for (const char* script : {"/record-args", "/record-args2", "/fake-terminal"})
        std::filesystem::permissions(root + script, std::filesystem::perms::owner_all);
    // "%f" is the desktop entry's place for a single file path, so the script should count one
    // argument.
    write_file(root + "/data/applications/vindle-recorder.desktop",
               "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + root +
                   "/record-args %f\nMimeType=text/plain;\n");
    write_file(root + "/data/mime/globs", "text/plain:*.txt\n");
    write_file(root + "/data/mime/globs2", "50:text/plain:*.txt\n");
    write_file(root + "/files/" + awkward_name + ".txt", "plain text\n");

    // The assignments precede each command in the shell line, so they apply to that command alone.
    // They lead the home, data and configuration folders into the fixture and leave the user's own
    // associations unchanged.
    const std::string environment = "HOME=" + shell_quoted(root) +
                                    " XDG_DATA_HOME=" + shell_quoted(root + "/data") +
                                    " XDG_CONFIG_HOME=" + shell_quoted(root + "/config") +
                                    " XDG_DATA_DIRS=" + shell_quoted(root + "/system");
    run(environment + " xdg-mime default vindle-recorder.desktop text/plain");
    EXPECT_EQ("vindle-recorder.desktop",
              run(environment + " xdg-mime query default text/plain"));

    const std::string log = root + "/strace.txt";
    // The test program runs itself again. The path names this process by number, since
    // "/proc/self" would be resolved by another process. "-f" follows the children and "-s 512"
    // keeps long arguments from being cut in the log. Leak detection is off because it does not
    // work under ptrace, which strace uses.
    const std::string out = run_command(
        environment + " VINDLE_DESKTOP_FIXTURE=" + shell_quoted(root) +
        " ASAN_OPTIONS=detect_leaks=0 strace -f -s 512 -e trace=execve -o " + shell_quoted(log) +
        " /proc/" + std::to_string(::getpid()) +
        "/exe --gtest_filter=DesktopLauncher.StraceSubject 2>&1");
    // A skipped test would be summed up as 0 passed, so the "1 test" also proves that the subject
    // found its fixture and really ran.
    EXPECT_NE(std::string::npos, out.find("[  PASSED  ] 1 test")) << out;

    const std::string file = root + "/files/" + awkward_name + ".txt";
    // The first line is the count of arguments: 1 followed by the whole path. A split name would
    // show a larger count and more lines.
    EXPECT_EQ("1\n" + file + "\n", read_file(root + "/marker"));
    EXPECT_EQ("1\n" + file + "\n", read_file(root + "/marker2"));
    EXPECT_FALSE(std::filesystem::exists(root + "/files/x"));

    // In the log strace writes a double quote inside a string as \", so the text searched for
    // below has a backslash that the real file name does not have.
    const std::string trace = read_file(log);
    // The association starts as a vector; only the terminal's own "sh -c" runs a shell.
    EXPECT_NE(std::string::npos, trace.find("execve(\"" + root + "/record-args\", [\"" + root +
                                            "/record-args\", \"" + root + "/files/a b;$(touch x)'\\\"-q.txt\"]"))
        << trace;
    // The search stops after "-c", as the command that follows is already checked through
    // "marker2".
    EXPECT_NE(std::string::npos, trace.find("[\"" + root + "/fake-terminal\", \"-e\", \"sh\", \"-c\""))
        << trace;
    // Programs started with "-c" (PATH searches that failed left out). With several
    // processes strace may split a call into "<unfinished ...>" and "<... execve resumed>"
    // lines of the same process: the call counts once, by its result.
    std::size_t shells = 0;
    std::set<std::string> pending; // processes whose unfinished execve had "-c"
    std::istringstream lines(trace);
    // A successful call ends with " = 0", while a failed one ends with its error text. The length
    // is tested first, since for a shorter line the subtraction would wrap round and compare would
    // throw.
    const auto succeeded = [](const std::string& line) {
        return line.size() >= 4 && line.compare(line.size() - 4, 4, " = 0") == 0;
    };
    for (std::string line; std::getline(lines, line);) {
        // With "-f" each line of the log starts with the process id, which is what joins the two
        // halves of a split call.
        const std::string pid = line.substr(0, line.find(' '));
        if (line.find("<... execve resumed>") != std::string::npos) {
            // The resumed line no longer shows the arguments, so the set has to remember that
            // there was a "-c". The erase comes first and happens for a failed call too, so the
            // process does not stay pending and get counted for a later one.
            if (pending.erase(pid) && succeeded(line))
                ++shells;
        } else if (line.find("execve(") != std::string::npos &&
                   line.find("\"-c\"") != std::string::npos) {
            if (line.find("<unfinished ...>") != std::string::npos)
                pending.insert(pid);
            else if (succeeded(line))
                ++shells;
        }
    }
    // The fake terminal has "-c" among its own arguments and counts as one. It then drops "-e" and
    // replaces itself with "sh -c", which is the second. A third would mean that a shell had also
    // been used to start an association.
    EXPECT_EQ(2u, shells) << "the terminal's argument list and its sh, nothing else\n" << trace;
    std::filesystem::remove_all(root);
}
