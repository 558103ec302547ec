// Hand-overs from the file-manager helpers: the message rules, and the run with windows
// (the test build's fake main window, under a private Xvfb) receiving through its socket what
// socat sends, while console runs leave no socket behind.
#include "pallwick/vindle/src/desktop/ZPVindleHandOver.h"
#include "finder/shellext/VindleShellExt.h"
#include "tests/pallwick/vindle/src/app/ZPVindleAppDocumentsTestSupport.h"

#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include <wx/app.h>

namespace
{
using vindle_test::read_file;
using vindle_test::write_file;

std::string run(const std::string& command)
{
    return vindle_test::run_command(command);
}

std::string message(const std::vector<std::string>& paths)
{
    std::string text("odoc\0", 5);
    for (const std::string& path : paths)
        text += path + '\0';
    return text + '\0';
}
// The test build's run with windows in a temporary tree: its folders there, the fake main
// frame, kept open while root/keep exists.
std::string program_environment(const std::string& root, const std::string& runtime)
{
    return "HOME='" + root + "/home' XDG_DATA_HOME='" + root + "/data' XDG_CONFIG_HOME='" + root
           + "/config' XDG_RUNTIME_DIR='" + runtime + "' VINDLE_TEST_FAKE_MAIN_FRAME=1 VINDLE_TEST_KEEP_OPEN='" + root
           + "/keep' ";
}

// Waits up to a minute for `text` in the file.
bool output_shows(const std::string& file, const std::string& text)
{
    for (int i = 0; i < 1200; ++i) {
        if (read_file(file).find(text) != std::string::npos)
            return true;
        usleep(50000);
    }
    return false;
}
} // namespace

TEST(HandOver, MessageRules)
{
    const std::string many_paths = message(std::vector<std::string>(4097, "/a"));
    const std::string big(ZPVindleHandOverReceiver::max_message_bytes, 'x');
    struct SCase
    {
        std::string text;
        bool valid;
        std::size_t paths;
    } cases[] = {
        {message({"/a b", "/c"}), true, 2},
        {message({}), true, 0},
        {message(std::vector<std::string>(4096, "/a")), true, 4096},
        {many_paths, false, 0},
        {std::string("odox\0/a\0\0", 9), false, 0},
        {std::string("odoc\0/a\0", 8), false, 0},
        {message({"/a"}) + "trailing", false, 0},
        {message({big}), false, 0},
    };
    for (const SCase& c : cases) {
        std::vector<std::string> paths;
        EXPECT_EQ(ZPVindleHandOverReceiver::parse_message(c.text, paths), c.valid) << c.text.substr(0, 20);
        EXPECT_EQ(paths.size(), c.valid ? c.paths : paths.size());
    }
    EXPECT_TRUE(ZPVindleHandOverReceiver::peer_allowed(getuid(), getuid()));
    EXPECT_FALSE(ZPVindleHandOverReceiver::peer_allowed(getuid() + 1, getuid()));
}

TEST(HandOver, RunWithWindowsReceivesWhatSocatSends)
{
    char pattern[] = "/tmp/vindle-handover-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    const std::string runtime = root + "/run";
    const std::string folder = runtime + "/com.nordtafel.vindle";
    run("mkdir -p '" + root + "/home' '" + folder + "' && chmod 700 '" + folder + "' && cd '" + root
        + "' && printf 'x\\n' > a.txt && printf 'y\\n' > b.txt && printf 'z\\n' > c.txt");
    const std::string env = program_environment(root, runtime);
    // Console runs never make the socket, nor install anything.
    run("touch '" + root + "/marker' && cd '" + root + "' && " + env + VINDLE_PATH
        " --cli a.txt b.txt >/dev/null 2>&1");
    EXPECT_EQ(run("find '" + root + "' -mindepth 1 -newer '" + root + "/marker' -not -path '" + root
                  + "/config*' | sort"),
              "");
    EXPECT_EQ(run("find '" + folder + "' -mindepth 1"), "");
    // A stale socket file without a listener is replaced.
    run("/usr/bin/python3 -c \"import socket; s=socket.socket(socket.AF_UNIX); s.bind('" + folder + "/odoc')\"");
    ASSERT_EQ(run("stat -c %F '" + folder + "/odoc'"), "socket\n");
    run("touch '" + root + "/keep'");
    run("cd '" + root + "' && " + env + "timeout 120 " VINDLE_WITH_XVFB " " VINDLE_TEST_HOOKS_PATH " >'" + root
        + "/out' 2>&1 & echo $! > '" + root + "/pid'");
    auto wait_for = [&](const std::string& text) { return output_shows(root + "/out", text); };
    ASSERT_TRUE(wait_for("main frame shown")) << read_file(root + "/out");
    EXPECT_EQ(run("stat -c %a '" + folder + "'"), "700\n");
    // A second instance leaves the first one the receiver.
    const std::string second = run("cd '" + root + "' && " + env
                                   + "VINDLE_TEST_KEEP_OPEN= timeout 120 " VINDLE_WITH_XVFB " " VINDLE_TEST_HOOKS_PATH
                                     " 2>&1");
    EXPECT_NE(second.find("main frame shown"), std::string::npos) << second;
    // Too large a message, and one without the tag, are dropped; the good one arrives.
    run("head -c 1100000 /dev/zero | socat -u - UNIX-CONNECT:'" + folder + "/odoc'");
    run("printf 'open\\0/x\\0\\0' | socat -u - UNIX-CONNECT:'" + folder + "/odoc'");
    // A peer of another user: the folder and socket are opened to everyone for the moment, so
    // that only the receiver's credential check stands between them (possible as root only).
    if (geteuid() == 0) {
        run("chmod 711 '" + root + "' '" + runtime + "' '" + folder + "' && chmod 777 '" + folder + "/odoc'");
        const std::string sent = run("printf 'odoc\\0/tmp/other-user\\0\\0' | setpriv --reuid=65534 --regid=65534 "
                                     "--clear-groups socat -u - UNIX-CONNECT:'"
                                     + folder + "/odoc' 2>&1; echo rc=$?");
        run("chmod 700 '" + root + "' '" + folder + "' && chmod 755 '" + folder + "/odoc'");
        // The connection itself succeeds (the receiver closes it unread).
        EXPECT_EQ(sent.find("Permission denied"), std::string::npos) << sent;
        EXPECT_EQ(sent.find("No such file"), std::string::npos) << sent;
    }
    run("printf 'odoc\\0%s/a.txt\\0%s/b.txt\\0%s/c.txt\\0\\0' '" + root + "' '" + root + "' '" + root
        + "' | socat -u - UNIX-CONNECT:'" + folder + "/odoc'");
    EXPECT_TRUE(wait_for("urls opened")) << read_file(root + "/out");
    run("rm -f '" + root + "/keep'");
    EXPECT_TRUE(wait_for("main frame gone")) << read_file(root + "/out");
    run("sleep 1");
    const std::string out = read_file(root + "/out");
    const std::string expected = "vindle-test-hook: open url file://" + root + "/a.txt\nvindle-test-hook: open url file://"
                                 + root + "/b.txt\nvindle-test-hook: open url file://" + root
                                 + "/c.txt\nvindle-test-hook: urls opened\n";
    EXPECT_NE(out.find(expected), std::string::npos) << out;
    EXPECT_EQ(out.find("open url file:///x"), std::string::npos) << out;
    EXPECT_EQ(out.find("other-user"), std::string::npos) << out;
    EXPECT_EQ(run("find '" + folder + "' -mindepth 1"), "");

    run("rm -rf '" + root + "'");
}

namespace
{
// A main window that records the URLs it is asked to open.
class UrlRecordingFrame : public ZubWatchableForwarder<IZPVindleMainFrame>
{
public:
    ~UrlRecordingFrame() override { kill_watchable(); }
    wxWindow* get_window() override { return nullptr; }
    ZPMainFrame* get_frame_interface() override { return nullptr; }
    void show_logs_warning() override {}
    IZPVindleDocumentFrame* get_current_document_frame() override { return nullptr; }
    bool is_empty_start() override { return false; }
    void open_startup_documents(const CZUBList<ZubSmartPtr<ZPVindleDocument>>&, ZPVindleDocument*, int) override {}
    int open_urls(const CZUBList<ZPUrlPtr>& urls) override
    {
        opened.push_back(paths_of(urls));
        return 0;
    }
    void open_comparison_wizard(bool) override {}
    INQLogWindow* get_log_view() override { return nullptr; }
    void show_as_top_window() override {}
    bool close(bool) override { return true; }

    static std::string paths_of(const CZUBList<ZPUrlPtr>& urls)
    {
        std::string text;
        for (auto it = urls.Begin(); it != urls.End(); ++it)
            text += std::string((*it)->get_path().to_wx().utf8_str()) + ";";
        return text;
    }
    std::vector<std::string> opened;
};
} // namespace

using HandOverApp = vindle_test::AppDocumentsFixture;

// Before the main window exists the last hand-over waits; afterwards each opens at once. A
// path no file system takes (the empty one) is dropped, the others still handed over.
TEST_F(HandOverApp, QueuedUntilTheMainWindowExists)
{
    wxArrayString first, second;
    first.Add("/tmp/one.txt");
    second.Add("/tmp/a.txt");
    second.Add("");
    second.Add("/tmp/b.txt");
    app->MacOpenFiles(first);
    app->MacOpenFiles(second);
    EXPECT_EQ(UrlRecordingFrame::paths_of(app->queued_open_urls), "/tmp/a.txt;/tmp/b.txt;");
    UrlRecordingFrame frame;
    app->main_frame_watcher.set_watched_object(&frame);
    app->MacOpenFiles(first);
    EXPECT_EQ(frame.opened, std::vector<std::string>{"/tmp/one.txt;"});
    EXPECT_EQ(UrlRecordingFrame::paths_of(app->queued_open_urls), "/tmp/a.txt;/tmp/b.txt;");
    app->main_frame_watcher.detach();
}

// A run started with file arguments opens those itself: a hand-over that arrives before the
// ready flag is dropped, one after it opens as usual.
TEST_F(HandOverApp, IgnoredBeforeReadyWhenStartedWithArguments)
{
    wxAppConsole* const previous = wxAppConsole::GetInstance();
    wxAppConsole process;
    process.argc = 2;
    wxAppConsole::SetInstance(&process);
    UrlRecordingFrame frame;
    app->main_frame_watcher.set_watched_object(&frame);
    wxArrayString paths;
    paths.Add("/tmp/early.txt");
    app->MacOpenFiles(paths);
    EXPECT_TRUE(frame.opened.empty());
    EXPECT_TRUE(app->queued_open_urls.is_empty());
    app->set_ready();
    app->MacOpenFiles(paths);
    EXPECT_EQ(frame.opened, std::vector<std::string>{"/tmp/early.txt;"});
    app->main_frame_watcher.detach();
    wxAppConsole::SetInstance(previous);
}

// The sender's message builder and the receiver's parser agree, and the limits match.
TEST(HandOver, SenderMessageReadByTheReceiver)
{
    const std::vector<std::vector<std::string>> lists = {
        {}, {"/a"}, {"/t/b c.txt", "/t/\xc3\xa9.txt", "/line\nfeed", "file:///x"},
        std::vector<std::string>(ZPVindleHandOverReceiver::max_paths, "/p")};
    for (const auto& list : lists) {
        std::vector<const char*> pointers;
        for (const std::string& path : list)
            pointers.push_back(path.c_str());
        std::size_t length = 0;
        char* message = fnBuildHandOverMessage(pointers.data(), int(pointers.size()), &length);
        ASSERT_NE(message, nullptr);
        std::vector<std::string> paths;
        EXPECT_TRUE(ZPVindleHandOverReceiver::parse_message(std::string(message, length), paths));
        EXPECT_EQ(paths, list);
        std::free(message);
    }
    std::vector<const char*> too_many(ZPVindleHandOverReceiver::max_paths + 1, "/p");
    std::size_t length = 0;
    EXPECT_EQ(fnBuildHandOverMessage(too_many.data(), int(too_many.size()), &length), nullptr);
    const std::string long_path(ZPVindleHandOverReceiver::max_message_bytes - 7, 'x');
    const char* near_limit[] = {long_path.c_str()};
    char* largest = fnBuildHandOverMessage(near_limit, 1, &length);
    ASSERT_NE(largest, nullptr);
    EXPECT_EQ(length, ZPVindleHandOverReceiver::max_message_bytes);
    std::vector<std::string> paths;
    EXPECT_TRUE(ZPVindleHandOverReceiver::parse_message(std::string(largest, length), paths));
    std::free(largest);
    const std::string longer(ZPVindleHandOverReceiver::max_message_bytes - 6, 'x');
    const char* over_limit[] = {longer.c_str()};
    EXPECT_EQ(fnBuildHandOverMessage(over_limit, 1, &length), nullptr);
    EXPECT_EQ(fnGetHandOverSocketFolder() == nullptr, false);
}

// The desktop entry's command line with no program running: the sender starts the program,
// and the two files reach its main window through the hand-over. The sender runs from a copy
// in a temporary tree whose bin/vindle is the test build of the program.
TEST(HandOver, DesktopEntryStartsTheProgramAndHandsTheFilesOver)
{
    char pattern[] = "/tmp/vindle-handover-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    const std::string runtime = root + "/run";
    const std::string sender = root + "/lib/vindle/corvalen-ext-send";
    run("mkdir -p '" + root + "/home' '" + root + "/bin' '" + root + "/lib/vindle' '" + runtime + "' && chmod 700 '"
        + runtime + "' && cd '" + root + "' && printf 'x\\n' > 'a one.txt' && printf 'y\\n' > b.txt && cp '"
        CORVALEN_EXT_SEND_PATH "' '" + sender + "' && ln -s '" VINDLE_TEST_HOOKS_PATH "' '" + root + "/bin/vindle'");
    // The entry's Exec line, naming the tree's copy of the sender.
    std::string exec;
    {
        const std::string entry = read_file(CORVALEN_SEND_DESKTOP);
        const std::size_t at = entry.find("\nExec=");
        ASSERT_NE(at, std::string::npos);
        exec = entry.substr(at + 6, entry.find('\n', at + 1) - at - 6);
    }
    ASSERT_EQ(exec.rfind(CORVALEN_EXT_SEND_PATH " %F", 0), 0u) << exec;
    const std::string command = "'" + sender + "' '" + root + "/a one.txt' '" + root + "/b.txt'";
    const std::string env = program_environment(root, runtime);
    run("touch '" + root + "/keep'");
    // The display lives as long as the started program keeps the keep file's wait going.
    run("cd '" + root + "' && " + env + "timeout 120 " VINDLE_WITH_XVFB " sh -c \"" + command + " >>'" + root
        + "/out' 2>&1; while [ -e '" + root + "/keep' ]; do sleep 0.1; done; sleep 2\" >/dev/null 2>&1 &");
    auto wait_for = [&](const std::string& text) { return output_shows(root + "/out", text); };
    EXPECT_TRUE(wait_for("urls opened")) << read_file(root + "/out");
    run("rm -f '" + root + "/keep'");
    EXPECT_TRUE(wait_for("main frame gone")) << read_file(root + "/out");
    const std::string out = read_file(root + "/out");
    EXPECT_NE(out.find("vindle-test-hook: open url file://" + root + "/a one.txt\nvindle-test-hook: open url file://"
                       + root + "/b.txt\nvindle-test-hook: urls opened\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("AESendMessage"), std::string::npos) << out;
    run("sleep 2; rm -rf '" + root + "'");
}
