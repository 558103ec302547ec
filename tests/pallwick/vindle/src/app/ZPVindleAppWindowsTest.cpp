// The run with windows over a fake main window and recording hooks: its order, the cases that
// skip steps, the main window as the application knows it, and the launcher script (written
// into a HOME of the test's own and run by /bin/sh).
#include "pallwick/vindle/src/app/ZPVindleApp.h"

#include "Zub/zublib/core/ZubWatched.h"
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"
#include "pallwick/vindle/src/app/ZPVindleCmdLine.h"
#include "pallwick/vindle/src/app/ZPVindleInertProgressView.h"
#include "tests/pallwick/vindle/src/document/ZPVindleDocumentTestSupport.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempFile.h"

#include <gtest/gtest.h>
#include <wx/cmdline.h>
#include <wx/event.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
using DocumentPtr = ZubSmartPtr<ZPVindleDocument>;

// The list is a function-local static because the fakes hold no pointer to the fixture, yet all
// must append to the same record. It outlives each test, so SetUp clears it. A test may also clear
// it midway to look at the later steps alone.
std::vector<std::string>& events()
{
    static std::vector<std::string> e;
    return e;
}

void note(const std::string& event)
{
    events().push_back(event);
}

// Matches the whole text of one event, so "check on" is not found by a recorded "check off". It
// says nothing of order or repetition; tests that care about those compare the list itself or its
// size.
bool noted(const std::string& event)
{
    return std::find(events().begin(), events().end(), event) != events().end();
}

// Plays the toolkit's part for the application without a display. Most calls only leave an event;
// the rest keep just enough state (loop result, help store, browser parent) for a test to steer
// the run or read back what was handed over.
class WindowsShell : public ZPVindleAppShell
{
public:
    bool base_on_init() override { return true; }
    // Returns at once instead of looping, so OnRun comes back to the test. The result is set by
    // the test to tell it apart from the application's own exit code.
    int base_on_run() override
    {
        note("loop");
        return loop_result;
    }
    void base_clean_up() override {}
    void wake_up_idle() override {}
    bool is_toolkit_gui() const override { return true; }
    void start_awaker(int period_ms) override { note("awaker " + std::to_string(period_ms)); }
    void set_display_names(const wxString& application, const wxString& vendor) override
    {
        note("names " + application.ToStdString() + " " + vendor.ToStdString());
    }
    bool enter_temporary_event_loop() override
    {
        note("loop+");
        return true;
    }
    void leave_temporary_event_loop() override { note("loop-"); }
    // The text is recorded in brackets so that an empty setting still shows, as "gui services []".
    // Setting help_store makes a later save_help_settings succeed, which ties saving to an earlier
    // start of the services.
    void init_gui_services(const ZubDescStr& help_settings) override
    {
        note("gui services [" + help_settings.to_wx().ToStdString() + "]");
        help_store = true;
    }
    void set_help_book_name(const wxString& name) override { note("book " + name.ToStdString()); }
    // Without a store it returns false and leaves the argument alone, so the caller's text
    // survives. With one it gives a fixed "hcW=640", different from the "hcW=500" the tests load,
    // so the saved text shows where it came from.
    bool save_help_settings(ZubDescStr& help_settings) override
    {
        if (help_store)
            help_settings = ZubDescStr(wxString("hcW=640"));
        return help_store;
    }
    // The parent is kept as a pointer for comparison only; the first two texts are ignored.
    bool show_browser_failure(const wxString&, const wxString&, const wxString& address,
                              wxWindow* parent) override
    {
        note("browser failure " + address.ToStdString());
        browser_parent = parent;
        return true;
    }
    int loop_result = 0;
    bool help_store = false;
    wxWindow* browser_parent = nullptr;
};

// Counts idle steps. Clearing `more` reports that no work is left, so one on_idle call is expected
// to add exactly one step.
class FakeCoordinator : public ZPVindleIdleCoordinator
{
public:
    void set_status_message(const wxString&, bool) override {}
    bool is_busy() const override { return false; }
    bool run_step(bool& more) override
    {
        ++steps;
        more = false;
        return true;
    }
    void flush_logs() override {}
    int steps = 0;
};

class FakeDocumentFrame : public IZPVindleDocumentFrame
{
public:
    ZPVindleIdleCoordinator* get_coordinator() override { return &coordinator; }
    // The cast only yields a distinct address to compare. No wxWindow stands behind it, so code
    // under test must pass it along and never call through it.
    wxWindow* get_window() override { return reinterpret_cast<wxWindow*>(this); }
    FakeCoordinator coordinator;
};

// A logs pane that takes every entry; hidden or shown.
class FakeLogWindow : public ZubWatchableForwarder<ZubWatchable>, public INQLogWindow
{
public:
    // Called from the destructor so that watchers learn of the object's end while it still exists
    // as this type.
    ~FakeLogWindow() override { kill_watchable(); }
    ZubWatchable* get_watchable() override { return this; }
    // Takes entries until next_pending gives null, which empties the queue. The messages pile up
    // over all flushes, so their total can be checked at the end of a test.
    void flush_ui_log(NQUILog& log) override
    {
        while (NQUILog::SLogEntry* entry = log.next_pending())
            logged.push_back(entry->message.utf8_string());
    }
    bool is_visible() const override { return visible; }
    bool visible = false;
    std::vector<std::string> logged;
};

// Stands for the main window: the start-up steps leave events, while the getters return what the
// test has put into the public fields. The test owns it, and destroying it plays the window's
// death.
class FakeMainFrame : public ZubWatchableForwarder<IZPVindleMainFrame>
{
public:
    // The application holds the window through a watched pointer; this call is what lets
    // get_main_frame turn to null after frame.reset().
    ~FakeMainFrame() override { kill_watchable(); }
    wxWindow* get_window() override { return reinterpret_cast<wxWindow*>(this); }
    // The address of a member serves as a non-null value that differs from the one get_window
    // returns, so a mix-up of the two would show. It is for comparing only, never for calls.
    ZPMainFrame* get_frame_interface() override { return reinterpret_cast<ZPMainFrame*>(&logs_warnings); }
    // A running total rather than an event, since the log test compares the count after each
    // flush.
    void show_logs_warning() override { ++logs_warnings; }
    IZPVindleDocumentFrame* get_current_document_frame() override { return current; }
    bool is_empty_start() override { return empty_start; }
    // Finds the selected document by pointer identity and records its position, or -1 when it is
    // not in the list. With {first, second} and second selected, the event reads "open 2 selected
    // 1", followed by the start place as it was passed.
    void open_startup_documents(const CZUBList<DocumentPtr>& pending, ZPVindleDocument* selected,
                                int start_place) override
    {
        int index = -1, i = 0;
        for (auto it = pending.Begin(); it != pending.End(); ++it, ++i)
            if (it->pointer() == selected)
                index = i;
        note("open " + std::to_string(pending.Count()) + " selected " + std::to_string(index)
             + " at " + std::to_string(start_place));
    }
    int open_urls(const CZUBList<ZPUrlPtr>& urls) override
    {
        note("urls " + std::to_string(urls.Count()));
        return 1;
    }
    void open_comparison_wizard(bool show) override { note(show ? "wizard" : "wizard hidden"); }
    INQLogWindow* get_log_view() override { return log_view; }
    void show_as_top_window() override { note("show"); }
    // Agrees to close but does not destroy itself; a test that needs the window gone must reset
    // `frame` as well.
    bool close(bool force) override
    {
        note(force ? "close forced" : "close");
        return true;
    }
    IZPVindleDocumentFrame* current = nullptr;
    bool empty_start = true;
    INQLogWindow* log_view = nullptr;
    int logs_warnings = 0;
};

ZPUrlPtr local_url(const char* path)
{
    return ZPUrlPtr(new IZPFileSystemDCUrl(ZubDescStr(path)));
}

using vindle_test::ScopedVariable;

std::string read_file(const std::string& path)
{
    return vindle_test::read_file(path);
}

// Uses lstat, so a symbolic link reports its own type and not that of its target. A missing path
// gives 0, which fails S_ISREG like any other non-file.
mode_t mode_of(const std::string& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_mode : 0;
}

class ZPVindleAppWindowsTest : public testing::Test
{
public:
    // Some tests call TearDown and SetUp by hand to begin again inside one test body. The fixture
    // object stays the same then, so the flags must be reset here. The shell is not rebuilt and
    // keeps its state across such a restart.
    void SetUp() override
    {
        events().clear();
        extensions_match = false;
        close_in_script = false;
        app = std::make_unique<ZPVindleApp>(shell, false,
                                            std::make_unique<ZPVindleInertProgressView>());
        // A reference to hooks shared by the whole class, not by one application object. A test
        // can therefore replace single hooks after SetUp, as long as it does so before start().
        ZPVindleApp::SWindowHooks& w = ZPVindleApp::window_hooks();
        w.load_ui_resources = [](ZPVindleApp&) {
            note("resources");
            return true;
        };
        // The fixture keeps ownership and the application gets a bare pointer, so a test can end
        // the window's life at any moment with frame.reset().
        w.create_main_frame = [this](ZPVindleApp&, bool locked) {
            note(std::string("create") + (locked ? " locked" : ""));
            frame = std::make_unique<FakeMainFrame>();
            return frame.get();
        };
        // Hands back values unlike the ones it is called with in the ordered start (tip 0, showing
        // on), so the test can see that both were stored in the options.
        w.show_tips = [](IZPVindleMainFrame&, bool& show, std::int32_t& next) {
            note("tips " + std::to_string(next));
            show = false;
            next = 4;
        };
        w.check_for_updates = [](ZPVindleApp&, bool forced) {
            note(forced ? "update forced" : "update");
        };
        // Records the zone depth at the moment the script runs; it can't be read afterwards,
        // because the depth is back at 0 once the start is over.
        w.run_script_option = [this](ZPVindleApp& a, ZPVindleDocument* document) {
            note(std::string("script zone ") + std::to_string(a.gui_interface.get_zone_depth())
                 + (document != nullptr ? " with document" : ""));
            // Removes the main window in the middle of the start, so the steps after the script
            // have to notice that it is gone.
            if (close_in_script)
                frame.reset();
            return true;
        };
        ZPVindleApp::SHooks& h = ZPVindleApp::hooks();
        // The result says whether the extensions already are as asked; true makes the application
        // skip the install hook.
        h.check_shell_extensions = [this](NQUserInterface*, bool enabled) {
            note(std::string("check ") + (enabled ? "on" : "off"));
            return extensions_match;
        };
        h.install_shell_extensions = [](NQUserInterface*, bool enabled) {
            note(std::string("install ") + (enabled ? "on" : "off"));
            return true;
        };
    }
    // The application goes first, while the window and the hooks it may still use exist. The hooks
    // are put back to their defaults because several lambdas capture this fixture and would
    // otherwise point to a destroyed object in the next test.
    void TearDown() override
    {
        app.reset();
        frame.reset();
        IZPDCFileSystemPlugin::uninstall_all();
        ZPVindleApp::hooks() = ZPVindleApp::SHooks();
        ZPVindleApp::window_hooks() = ZPVindleApp::SWindowHooks();
    }
    // Gives a reference into the live configuration, so a change made before start() steers that
    // start, and the choices the start stores can be read back here.
    SZPVindleAppOptions& options() { return app->get_config(0)->app_options; }
    // Start-up as after a command line that asked for windows, with `document` (may be
    // null) the command-line document and `pending` the start-up documents.
    bool start(const DocumentPtr& document = DocumentPtr(), std::vector<DocumentPtr> pending = {})
    {
        // The captures by reference hold for the two calls made below, while the parameters of
        // start() exist. A test that parses again later must install a hook of its own.
        ZPVindleApp::hooks().apply_command_line = [&](ZPVindleApp& a, wxCmdLineParser&) {
            a.command_line_only = false;
            a.command_line_document = document;
            for (const DocumentPtr& d : pending)
                a.pending_documents.AddTail(d);
            return ZubError(0);
        };
        // The parser is given no arguments; the hook above supplies what a command line would have
        // set.
        wxCmdLineParser parser(fnGetCommandLineDescription());
        // Parsing has to come before OnInit, whose course depends on the fields the hook fills in,
        // such as command_line_only. A failure in either one makes start() return false.
        if (!app->OnCmdLineParsed(parser))
            return false;
        return app->OnInit();
    }

    // The settings and the launcher script go into a home of the test's own.
    vindle_test::TempDir home;
    // `home` must be declared before the variables, whose initialisers read its path.
    ScopedVariable home_variable{"HOME", home.path};
    ScopedVariable config_variable{"XDG_CONFIG_HOME", home.path + "/.config"};
    // Declared ahead of `app`, which is built on it: members are destroyed in reverse order, so
    // the shell outlives the application.
    WindowsShell shell;
    std::unique_ptr<ZPVindleApp> app;
    std::unique_ptr<FakeMainFrame> frame;
    bool extensions_match = false;
    bool close_in_script = false;
};

TEST_F(ZPVindleAppWindowsTest, RunsTheStartWithWindowsInOrder)
{
    const DocumentPtr first(new doc_test::TestDocument());
    const DocumentPtr second(new doc_test::TestDocument());
    ASSERT_TRUE(start(second, {first, second}));
    // The whole list is compared, so a step that is missing, doubled, added or moved fails the
    // test. "selected 1" comes from `second` being at index 1, and the script runs between "loop+"
    // and "loop-" at zone depth 1.
    const std::vector<std::string> expected = {
        "gui services []", "book " + fnGetResourcesDir().ToStdString() + "/vindle_en",
        "awaker 2000", "names Corvalen Nordtafel", "resources", "create", "open 2 selected 1 at -10",
        "show",        "check on",                 "install on", "tips 0", "update",
        "loop+",       "script zone 1 with document", "loop-",   "wizard"};
    EXPECT_EQ(expected, events());
    EXPECT_TRUE(app->gui_interface.get_messages_enabled());
    EXPECT_TRUE(app->gui_interface.get_prompts_enabled());
    EXPECT_EQ(0, app->gui_interface.get_zone_depth());
    // The tips' choices are kept in the options.
    EXPECT_FALSE(options().show_tip);
    EXPECT_EQ(4, options().last_tip);
    // The expected code is worked out from the document: 0 when it is read-only or a mono file,
    // otherwise 1.
    EXPECT_EQ(second->is_read_only() || second->is_mono_file() ? 0 : 1, app->exit_code);
    // The path of the running test program varies, so only the first line and the slash that
    // begins an absolute path are checked.
    EXPECT_NE(std::string::npos, read_file(home.path + "/bin/corvalen").find("#!/bin/sh\n/"));
    EXPECT_FALSE(app->command_line_document);
    EXPECT_EQ(frame.get(), app->get_main_frame());
    EXPECT_EQ(frame->get_window(), app->get_main_window());
    EXPECT_EQ(frame->get_window(), app->gui_interface.ui_get_scope());

    // The loop runs while the main window exists; its non-zero result wins.
    events().clear();
    // With loop_result still 0 the exit code of the start comes through; the 7 set next replaces
    // it. The two calls leave two "loop" events, the count that must still stand after the window
    // is gone.
    EXPECT_EQ(app->exit_code, app->OnRun());
    shell.loop_result = 7;
    EXPECT_EQ(7, app->OnRun());
    EXPECT_EQ(2u, events().size());
    // Once the window died the application no longer knows it, and runs no loop.
    frame.reset();
    EXPECT_EQ(nullptr, app->get_main_frame());
    EXPECT_EQ(nullptr, app->get_main_window());
    EXPECT_EQ(nullptr, app->gui_interface.ui_get_scope());
    EXPECT_EQ(app->exit_code, app->OnRun());
    EXPECT_EQ(2u, events().size());
}

TEST_F(ZPVindleAppWindowsTest, StepsThatDependOnTheStart)
{
    // `setup` runs on a fresh fixture before start(). Events in `present` must then have been
    // recorded and those in `absent` must not; `name` only labels failures.
    struct Row
    {
        const char* name;
        std::function<void(ZPVindleAppWindowsTest&)> setup;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // Each row changes the default start in one respect and lists only the events that the change
    // bears on, so a row is no full record of its run.
    const Row rows[] = {
        {"a start-up script skips the desktop steps and the wizard",
         [](ZPVindleAppWindowsTest& t) { t.app->script_text = ZubDescStr(wxString("1")); },
         {"show", "loop+", "script zone 1", "loop-"},
         {"check on", "install on", "tips 0", "update", "wizard", "launcher"}},
        {"extensions already as asked",
         [](ZPVindleAppWindowsTest& t) { t.extensions_match = true; },
         {"check on", "wizard"},
         {"install on"}},
        {"extensions switched off",
         [](ZPVindleAppWindowsTest& t) {
             t.options().enable_shell_extensions = false;
         },
         {"check off", "install off"},
         {}},
        {"no tips", [](ZPVindleAppWindowsTest& t) { t.options().show_tip = false; }, {"update"}, {"tips 0"}},
        {"no launcher script",
         [](ZPVindleAppWindowsTest& t) { t.options().want_home_dir_corvalen = false; },
         {"update"},
         {"launcher"}},
        {"another start content",
         [](ZPVindleAppWindowsTest& t) { t.options().default_workspace_content = 1; },
         {"update"},
         {"wizard"}},
        {"queued files go before the wizard",
         [](ZPVindleAppWindowsTest& t) {
             // Two files give a single "urls 2", which shows that the queue is handed over in one
             // call.
             t.app->queued_open_urls.AddTail(local_url("/tmp/a"));
             t.app->queued_open_urls.AddTail(local_url("/tmp/b"));
         },
         {"urls 2"},
         {"wizard"}},
        {"the script closes the main window",
         [](ZPVindleAppWindowsTest& t) {
             // The window dies inside the temporary loop. "loop-" must still follow, while the
             // queued file and the wizard, which both need the window, are dropped.
             t.close_in_script = true;
             t.app->queued_open_urls.AddTail(local_url("/tmp/a"));
         },
         {"loop-"},
         {"urls 1", "wizard"}},
    };
    for (const Row& r : rows) {
        // Every row needs a new application and fresh hooks. The home folder belongs to the
        // fixture and lasts through all rows, so a launcher script left by the row before has to
        // be deleted too, or "launcher" would be noted wrongly.
        TearDown();
        SetUp();
        (void)::unlink((home.path + "/bin/corvalen").c_str());
        r.setup(*this);
        ASSERT_TRUE(start()) << r.name;
        for (const std::string& e : r.present)
            EXPECT_TRUE(noted(e)) << r.name << ": " << e;
        // Turns the existence of the file into an event so that rows can name it under `absent`.
        // It is noted after the `present` checks, so listing it there would always fail.
        if (::access((home.path + "/bin/corvalen").c_str(), F_OK) == 0)
            note("launcher");
        for (const std::string& e : r.absent)
            EXPECT_FALSE(noted(e)) << r.name << ": " << e;
    }
}

TEST_F(ZPVindleAppWindowsTest, WizardOnlyForAnEmptyStart)
{
    // Differs from the default factory in what counts here: the window reports that its start was
    // not empty. Everything else would lead to the wizard, as the ordered start shows.
    ZPVindleApp::window_hooks().create_main_frame = [this](ZPVindleApp&, bool) {
        frame = std::make_unique<FakeMainFrame>();
        frame->empty_start = false;
        return frame.get();
    };
    ASSERT_TRUE(start());
    EXPECT_FALSE(noted("wizard"));
}

TEST_F(ZPVindleAppWindowsTest, StartFailsWithoutResourcesOrMainWindow)
{
    // No resources: nothing is created; asking again retries the loading.
    int loads = 0;
    // Fails on the first call and succeeds from the second on.
    ZPVindleApp::window_hooks().load_ui_resources = [&](ZPVindleApp&) { return ++loads >= 2; };
    EXPECT_FALSE(start());
    EXPECT_FALSE(noted("create"));
    EXPECT_FALSE(app->resources_available);
    // The failed start was load 1, and this call makes load 2, which succeeds. The next call finds
    // the resources there and loads nothing, so the count stays at 2.
    EXPECT_TRUE(app->ensure_resources_available());
    EXPECT_TRUE(app->ensure_resources_available());
    EXPECT_EQ(2, loads);

    // No main window: the loop would never end.
    TearDown();
    SetUp();
    // SetUp has just put the working resource hook back, so the missing window is the only reason
    // for this start to fail.
    ZPVindleApp::window_hooks().create_main_frame = [](ZPVindleApp&, bool) {
        return static_cast<IZPVindleMainFrame*>(nullptr);
    };
    EXPECT_FALSE(start());
    EXPECT_FALSE(noted("loop+"));
    EXPECT_FALSE(app->has_main_window());
}

TEST_F(ZPVindleAppWindowsTest, LockedInterfaceReachesTheFactory)
{
    const DocumentPtr document(new doc_test::TestDocument());
    // Written out instead of using start(), which has no way to set locked_ui. The pending list is
    // left empty on purpose.
    ZPVindleApp::hooks().apply_command_line = [&](ZPVindleApp& a, wxCmdLineParser&) {
        a.command_line_only = false;
        a.locked_ui = true;
        a.command_line_document = document;
        return ZubError(0);
    };
    wxCmdLineParser parser(fnGetCommandLineDescription());
    ASSERT_TRUE(app->OnCmdLineParsed(parser));
    ASSERT_TRUE(app->OnInit());
    EXPECT_TRUE(noted("create locked"));
    // The command-line document alone is the start-up document, and the selected one.
    EXPECT_TRUE(noted("open 1 selected 0 at -10"));
    // The application goes on watching the document after the start; the local pointer above keeps
    // it alive for this check.
    EXPECT_TRUE(app->watched_document.is_chained());
}

TEST_F(ZPVindleAppWindowsTest, CurrentDocumentFrameDrivesTheIdleStep)
{
    // Two separate counters, this one and the page's, show which coordinator an idle event
    // reached.
    FakeCoordinator hooked;
    ZPVindleApp::hooks().current_coordinator = [&]() -> ZPVindleIdleCoordinator* { return &hooked; };
    ASSERT_TRUE(start());
    // A main window without selection: no frame, no coordinator step (not the hook's).
    EXPECT_EQ(nullptr, app->get_current_document_frame());
    wxIdleEvent idle;
    app->on_idle(idle);
    EXPECT_EQ(0, hooked.steps);

    FakeDocumentFrame page;
    frame->current = &page;
    EXPECT_EQ(&page, app->get_current_document_frame());
    app->on_idle(idle);
    // The selected page's coordinator gets the step as soon as `current` is set, with no new start
    // needed.
    EXPECT_EQ(1, page.coordinator.steps);

    // The exit command asks the main window to close, without forcing it.
    events().clear();
    app->on_file_exit();
    EXPECT_EQ(std::vector<std::string>{"close"}, events());
    // The fake agreed to close but still exists, so the test removes it by hand before trying the
    // same calls without a window.
    frame.reset();
    EXPECT_EQ(nullptr, app->get_current_document_frame());
    app->on_file_exit();
    EXPECT_EQ(1u, events().size());
    // Without main window the hook's coordinator still serves.
    app->on_idle(idle);
    // Only this last idle event reached the hook: while a main window exists, even one without a
    // selected page, the hook is not asked.
    EXPECT_EQ(1, hooked.steps);
}

TEST_F(ZPVindleAppWindowsTest, GuiInterfaceReachesTheMainWindowWhileItExists)
{
    ZPVindleAppGui& gui = app->gui_interface;
    // Before the main window: no frame, and a hidden flush has nobody to tell.
    EXPECT_EQ(nullptr, gui.ui_get_frame());
    // There is nothing to compare here; the call only has to return without a window to warn.
    gui.ui_flushed_logs_hidden();

    FakeLogWindow pane;
    // The pane is attached inside the factory, so the window already has it when the start goes on
    // to ask for its log view.
    ZPVindleApp::window_hooks().create_main_frame = [&](ZPVindleApp&, bool) {
        frame = std::make_unique<FakeMainFrame>();
        frame->log_view = &pane;
        return frame.get();
    };
    ASSERT_TRUE(start());
    EXPECT_EQ(frame->get_frame_interface(), gui.ui_get_frame());

    // One warning per flush into the hidden pane; none without entries or when it shows.
    struct Row
    {
        // `warnings` is the running total after the row, not the number the row adds.
        bool visible;
        int entries;
        int warnings;
    };
    // The totals run 1, 2, 2, 2, 3: three entries in one hidden flush add a single warning, the
    // empty flush and the visible pane add none, and the last hidden entry adds one more.
    const Row rows[] = {{false, 1, 1}, {false, 3, 2}, {false, 0, 2}, {true, 1, 2}, {false, 1, 3}};
    int logged = 0;
    for (const Row& row : rows) {
        pane.visible = row.visible;
        for (int i = 0; i < row.entries; ++i)
            gui.log_with_date(1, wxString::Format("entry %d", ++logged), "", wxDateTime::Now());
        // Flushed by hand so that each row makes up one flush, however many entries it logs.
        gui.flush_logs();
        EXPECT_EQ(row.warnings, frame->logs_warnings) << row.visible << " " << row.entries;
    }
    // 1 + 3 + 0 + 1 + 1 entries: a hidden pane still receives them, and the warning comes on top.
    EXPECT_EQ(6u, pane.logged.size());

    // `pane` is a local and is destroyed before TearDown drops the application, so the interface
    // is told to let go of it here.
    gui.set_log_window(nullptr);
    frame.reset();
    EXPECT_EQ(nullptr, gui.ui_get_frame());
    gui.ui_flushed_logs_hidden();
}

TEST_F(ZPVindleAppWindowsTest, HelpSettingsComeFromAndGoBackToTheConfiguration)
{
    std::vector<std::string> saved;
    // Replaces the writing of the configuration and records the help text as it stands at that
    // moment. `saved` collects the texts of both halves of the test.
    ZPVindleApp::hooks().save_configuration = [&](ZPVindleApp& a) {
        saved.push_back(a.config->layout.help_settings.to_wx().ToStdString());
        return ZubError(0);
    };
    // A run with windows restores the store from the text and writes it back at clean-up.
    app->config->layout.help_settings = ZubDescStr(wxString("hcW=500"));
    ASSERT_TRUE(start());
    EXPECT_EQ("gui services [hcW=500]", events().front());
    app->CleanUp();
    // The loaded 500 has given way to the 640 from the shell's store.
    EXPECT_EQ(std::vector<std::string>{"hcW=640"}, saved);

    // A command-line run has no store: the loaded text is saved as it was.
    TearDown();
    SetUp();
    // The first half left this true, and SetUp does not rebuild the shell. Without the reset the
    // second run would seem to have a store and would save "hcW=640".
    shell.help_store = false;
    // TearDown put the default hooks back, so the recording one has to be installed again.
    ZPVindleApp::hooks().save_configuration = [&](ZPVindleApp& a) {
        saved.push_back(a.config->layout.help_settings.to_wx().ToStdString());
        return ZubError(0);
    };
    app->config->layout.help_settings = ZubDescStr(wxString("hcW=500"));
    // start() would set command_line_only to false, so this run goes through the parse and OnInit
    // by itself.
    ZPVindleApp::hooks().apply_command_line = [](ZPVindleApp& a, wxCmdLineParser&) {
        a.command_line_only = true;
        return ZubError(0);
    };
    wxCmdLineParser parser(fnGetCommandLineDescription());
    ASSERT_TRUE(app->OnCmdLineParsed(parser));
    ASSERT_TRUE(app->OnInit());
    app->CleanUp();
    EXPECT_FALSE(noted("gui services [hcW=500]"));
    EXPECT_EQ((std::vector<std::string>{"hcW=640", "hcW=500"}), saved);
}

TEST_F(ZPVindleAppWindowsTest, BrowserFailureCentresOnTheCurrentDocumentFrame)
{
    ASSERT_TRUE(start());
    // A command that cannot be started forces the failure path, which hands the address and the
    // parent window to the shell.
    app->config->environment_options.htmlbrowser_command = ZubDescStr(wxString("/nonexistent/browser $(inputurl)"));
    FakeDocumentFrame page;
    frame->current = &page;
    app->launch_browser("http://example.org/", false);
    EXPECT_TRUE(noted("browser failure http://example.org/"));
    EXPECT_EQ(page.get_window(), shell.browser_parent);
    // A main window without a selected page: no parent.
    frame->current = nullptr;
    app->launch_browser("http://example.org/", false);
    // The first launch left the page's window in this field, so null here proves that the second
    // launch reported a failure of its own.
    EXPECT_EQ(nullptr, shell.browser_parent);
}

// ---- Launcher script ---------------------------------------------------------------------

class ZPVindleLauncherScriptTest : public testing::Test
{
protected:
    vindle_test::TempDir home;
    ScopedVariable home_variable{"HOME", home.path};
    std::string script() const { return home.path + "/bin/corvalen"; }
};

TEST_F(ZPVindleLauncherScriptTest, WritesReplacesOrKeepsTheScript)
{
    // The path holds nothing special to the shell and appears unquoted; the quoted "$@" passes the
    // arguments on one by one.
    const std::string expected = "#!/bin/sh\n/opt/vindle/bin/vindle \"$@\"\n";
    // Absent (with its folder): written, executable by its owner only.
    ASSERT_EQ(0, ZPVindleApp::update_launcher_script("/opt/vindle/bin/vindle").code());
    EXPECT_EQ(expected, read_file(script()));
    mode_t mode = mode_of(script());
    EXPECT_TRUE(S_ISREG(mode));
    // Only the three execute bits are compared; the read and write bits are left open.
    EXPECT_EQ(S_IXUSR, mode & (S_IXUSR | S_IXGRP | S_IXOTH));

    // The same text: left alone (its mode shows it was not touched).
    ASSERT_EQ(0, ::chmod(script().c_str(), 0600));
    ASSERT_EQ(0, ZPVindleApp::update_launcher_script("/opt/vindle/bin/vindle").code());
    // Writing the script again would have brought back the owner's execute bit.
    EXPECT_EQ(0600u, mode_of(script()) & 07777);

    // Another text, with every execute bit set: replaced, owner-executable only.
    vindle_test::write_file(script(), "#!/bin/sh\nold \"$@\"\n");
    ASSERT_EQ(0, ::chmod(script().c_str(), 0777));
    ASSERT_EQ(0, ZPVindleApp::update_launcher_script("/opt/vindle/bin/vindle").code());
    EXPECT_EQ(expected, read_file(script()));
    EXPECT_EQ(S_IXUSR, mode_of(script()) & (S_IXUSR | S_IXGRP | S_IXOTH));

    // A link there is replaced, never written through.
    const std::string other = home.path + "/other";
    vindle_test::write_file(other, "keep");
    // symlink fails when the name already exists, so the old script has to go first.
    ASSERT_EQ(0, ::unlink(script().c_str()));
    ASSERT_EQ(0, ::symlink(other.c_str(), script().c_str()));
    ASSERT_EQ(0, ZPVindleApp::update_launcher_script("/opt/vindle/bin/vindle").code());
    // This relies on lstat in mode_of: following the link would find the regular file "other" and
    // pass even if the link were still there.
    EXPECT_TRUE(S_ISREG(mode_of(script())));
    EXPECT_EQ("keep", read_file(other));

    // An executable path outside US-ASCII cannot be written: the script stays as it was.
    EXPECT_GE(ZPVindleApp::update_launcher_script(wxString::FromUTF8("/opt/v\xC3\xA9/vindle")).code(),
              1000);
    // The two bytes \xC3\xA9 are one accented letter in UTF-8. The failed call must leave the text
    // written by the step before, neither cut short nor removed.
    EXPECT_EQ(expected, read_file(script()));
}

TEST_F(ZPVindleLauncherScriptTest, ScriptRunsTheExecutableWithAllItsArguments)
{
    // An executable in a folder whose name the shell would otherwise split or expand.
    vindle_test::TempDir place;
    // The name holds a space, a command substitution, single quotes and backquotes. If the script
    // left them unquoted, the path would break apart or `touch` would create a file named pwned.
    const std::string folder = place.path + "/my dir $(touch pwned) 'q' `x`";
    ASSERT_EQ(0, ::mkdir(folder.c_str(), 0700));
    const std::string program = folder + "/prog";
    // Prints each argument in its own brackets, so split, joined and empty arguments can be told
    // apart in the output.
    vindle_test::write_file(program, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done\n");
    ASSERT_EQ(0, ::chmod(program.c_str(), 0700));
    ASSERT_EQ(0, ZPVindleApp::update_launcher_script(wxString::FromUTF8(program)).code());

    // Changing to `place` first means that a `touch` run by mistake would leave its file where the
    // last check looks. The three arguments hold a space, a quote and nothing at all.
    const std::string command = "cd '" + place.path + "' && /bin/sh '" + script() + "' 'a b' \"c'd\" ''";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    std::string output;
    char buffer[256];
    // Reads to the end before pclose, in pieces that are joined, so the output may be longer than
    // the buffer.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    EXPECT_EQ(0, ::pclose(pipe));
    EXPECT_EQ("[a b][c'd][]", output);
    // access returns non-zero when the file is absent, which shows that the folder name was never
    // run as a command.
    EXPECT_NE(0, ::access((place.path + "/pwned").c_str(), F_OK));
}
} // namespace
