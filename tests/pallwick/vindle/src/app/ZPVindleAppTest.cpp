// The application core with a fake run host: run modes, errors, idle loop, exit codes,
// plug-in registration and clean-up order, and the small utilities.
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/app/ZPVindleCmdLine.h"
#include "pallwick/vindle/src/app/ZPVindleConsoleShell.h"
#include "pallwick/vindle/src/app/ZPVindleInertProgressView.h"
#include "pallwick/vindle/src/app/ZPVindleUtilities.h"

#include "pallwick/vindle/src/app/ZPVindlePlaceholderPlugin.h"
#include "tests/pallwick/vindle/src/document/ZPVindleDocumentTestSupport.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"
#include "Zub/zublib/core/ZubWatched.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/event.h>
#include <wx/log.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <csignal>
#include <fstream>
#include <stdexcept>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// A function-local static that the shell and plug-in fakes below append to, so calls made by
// different classes end up in one sequence whose order a test can compare. SetUp empties it.
std::vector<std::string>& events()
{
    static std::vector<std::string> e;
    return e;
}

// The inert view, with message boxes recorded as "caption|text".
class RecordingView : public ZPVindleInertProgressView
{
public:
    // Records instead of showing and answers with a constant at once, so nothing waits for a user.
    // The caption and text are joined with "|" so that one string comparison checks both.
    int show_message_box(const wxString& text, const wxString& caption, int, wxWindow*) override
    {
        boxes().push_back(caption + "|" + text);
        return 4;
    }
    // Static because the view's ownership passes to the core, which leaves a test no pointer to
    // it. The fixture does not empty the list, so a test that counts boxes has to clear it first.
    static std::vector<wxString>& boxes()
    {
        static std::vector<wxString> b;
        return b;
    }
};

// Builds a new view per call, since each core takes ownership of the one it is given.
std::unique_ptr<INQProgressView> recording_view()
{
    return std::make_unique<RecordingView>();
}

// Stands in for the toolkit side of the application: start and run succeed without doing anything,
// idle wake-ups are counted, and the toolkit's clean-up leaves an entry in events() so its place
// in the shutdown order can be checked.
class FakeShell : public ZPVindleAppShell
{
public:
    bool base_on_init() override { return true; }
    int base_on_run() override { return 0; }
    void base_clean_up() override { events().push_back("toolkit-cleanup"); }
    void wake_up_idle() override { ++wakes; }
    bool is_toolkit_gui() const override { return false; }
    int wakes = 0;
};

// A runnable that counts its steps and advances the fake clock by `cost` ms per step.
std::int64_t fake_now = 0;
// A plain function reading a global, so its address can be given to NQUserInterface::set_clock.
// Time moves only when StepRunnable::run adds its cost, which makes time-slice results independent
// of the machine's speed.
std::int64_t fake_clock() { return fake_now; }

class StepRunnable : public ZubWatchableForwarder<ZubCountedRunnable<>>
{
public:
    // Ends the watching in the destructor body, which runs before this object's members and bases
    // are destroyed.
    ~StepRunnable() override { m_watched.kill_watchable(); }
    StepRunnable(int steps, int cost, bool threadable = false)
        : m_steps(steps), m_cost(cost), m_threadable(threadable)
    {
    }
    // Asks to be run again until the step count is reached. With 5 steps, calls 1 to 4 set `again`
    // to true; call 5 sets it to false and marks the task finished. With 1 step the first call
    // already finishes.
    void run(bool, bool& again, ZubRunnableBreaker*) override
    {
        ++ran;
        fake_now += m_cost;
        again = ran < m_steps;
        if (!again)
            set_task_finished();
    }
    bool is_threadable() const override { return m_threadable; }
    // Atomic because a threadable runnable is stepped on a pool thread while the counter is
    // readable from the test's thread.
    std::atomic<int> ran{0};

private:
    int m_steps;
    int m_cost;
    bool m_threadable;
};

class FakeCoordinator : public ZPVindleIdleCoordinator
{
public:
    bool is_busy() const override { return busy; }
    // Never asks for more, so the return value alone, set through does_work, tells the idle loop
    // whether the coordinator used its turn.
    bool run_step(bool& more) override
    {
        ++steps;
        more = false;
        return does_work;
    }
    void flush_logs() override { ++flushes; }
    // Folds the log flag into the text so that one comparison covers both: "ready" with logging
    // becomes "ready!", without it stays "ready".
    void set_status_message(const wxString& text, bool log) override
    {
        status = text + (log ? "!" : "");
    }
    int flushes = 0;
    wxString status;
    bool busy = false;
    bool does_work = true;
    int steps = 0;
};

class ZPVindleAppTest : public testing::Test
{
protected:
    // The fake clock is reset and installed before the core is built, so the core never starts on
    // real time.
    void SetUp() override
    {
        events().clear();
        fake_now = 0;
        NQUserInterface::set_clock(&fake_clock);
        app = std::make_unique<ZPVindleApp>(shell, true, recording_view());
    }
    void TearDown() override
    {
        // The core goes first, while the plug-ins, clock and hooks it was running with are still
        // installed. Everything reset after it is process-wide and would otherwise carry over into
        // the next test.
        app.reset();
        IZPDCFileSystemPlugin::uninstall_all();
        NQUserInterface::set_clock(nullptr);
        NQUserInterface::set_main_thread_test(nullptr);
        ZPVindleApp::hooks() = ZPVindleApp::SHooks();
        ZPVindleApp::plugin_factories() = ZPVindleApp::SPluginFactories();
    }
    // A core whose run continues with windows (the GUI interface answers).
    void make_gui_core()
    {
        // The old core is destroyed before the new one is constructed. Assigning directly would
        // construct the new core while the old one and its installed plug-ins still existed.
        app.reset();
        IZPDCFileSystemPlugin::uninstall_all();
        app = std::make_unique<ZPVindleApp>(shell, false, recording_view());
        // Needed besides the constructor argument: while command_line_only is set,
        // get_user_interface() answers with the command-line interface, as RunModes checks.
        app->command_line_only = false;
    }
    // Delivers exactly one idle event by hand, since no event loop runs here. `more` receives
    // whether the core asked the toolkit for another idle event.
    void idle(bool* more = nullptr)
    {
        wxIdleEvent event;
        app->on_idle(event);
        if (more)
            *more = event.MoreRequested();
    }

    // Declared before `app` because members are destroyed in reverse order: the shell has to
    // outlive the core that calls into it.
    FakeShell shell;
    std::unique_ptr<ZPVindleApp> app;
};

TEST_F(ZPVindleAppTest, OptionTableHoldsSixtyThreeEntriesInOrder)
{
    // Counts up to the terminating wxCMD_LINE_NONE entry, which is not included. With 63 entries
    // the last one is d[62], and it must be the positional parameter.
    const wxCmdLineEntryDesc* d = fnGetCommandLineDescription();
    int n = 0;
    while (d[n].kind != wxCMD_LINE_NONE)
        ++n;
    EXPECT_EQ(63, n);
    EXPECT_STREQ("Display usage info", d[0].description);
    EXPECT_EQ(wxCMD_LINE_OPTION_HELP, d[0].flags);
    EXPECT_EQ(wxCMD_LINE_PARAM, d[62].kind);
}

// Checks which host is chosen from the arguments and from whether a display is available, before
// any application object is involved in the choice.
TEST_F(ZPVindleAppTest, RunHostTable)
{
    struct Row
    {
        std::vector<const char*> args;
        bool display;
        ERunHost host;
    };
    const ERunHost C = ERunHost::console, G = ERunHost::gui;
    // The two "--sip" rows differ only in the display flag: without a display the console is
    // chosen, with one the GUI. "-X xml" selects the console but "-X XML" does not, so the format
    // name is matched with its case. An unknown option such as "--bogus" also goes to the console.
    const Row rows[] = {
        {{"--cli"}, true, C},          {{"-q"}, true, C},
        {{"-X", "xml"}, true, C},      {{"-X", "html"}, true, C},
        {{"-X", "unixpatch"}, true, C}, {{"--normal"}, true, C},
        {{"-c"}, true, C},             {{"-u"}, true, C},
        {{"-C", "5"}, true, C},        {{"-U", "5"}, true, C},
        {{"-H"}, true, C},             {{"--version"}, true, C},
        {{"--bogus"}, true, C},        {{"--sip", "a", "b"}, false, C},
        {{}, true, G},                 {{"a", "b"}, true, G},
        {{"--sip", "a", "b"}, true, G}, {{"-l", "a", "b"}, true, G},
        {{"--watch-merge", "a", "b"}, true, G}, {{"-X", "none", "a", "b"}, true, G},
        {{"-X", "XML", "a", "b"}, true, G}, {{"--open-conflict", "f"}, true, G},
    };
    for (const Row& row : rows) {
        // Mirrors what main() receives: the program name first and a null pointer last, which the
        // count leaves out. For {"a", "b"} the vector holds 4 pointers and the count passed is 3.
        std::vector<char*> argv{const_cast<char*>("vindle")};
        for (const char* a : row.args)
            argv.push_back(const_cast<char*>(a));
        argv.push_back(nullptr);
        std::string joined;
        for (const char* a : row.args)
            joined += std::string(a) + " ";
        EXPECT_EQ(row.host, fnChooseRunHost(int(argv.size() - 1), argv.data(), row.display)) << joined;
    }
}

// The run host's parse is handed over once, only for the arguments it parsed and only when
// it succeeded and chose the console; a refused line, a help request or a GUI run parses
// (and prints) again.
TEST_F(ZPVindleAppTest, RunHostParseHandedOverOnce)
{
    // The returned pointers stay valid after the lambda ends because they refer to string
    // literals, not to copies.
    auto args = [](std::vector<const char*> list)
    {
        std::vector<char*> argv{const_cast<char*>("vindle")};
        for (const char* a : list)
            argv.push_back(const_cast<char*>(a));
        argv.push_back(nullptr);
        return argv;
    };
    // Converts the arguments the way the toolkit would before asking for the stored parse, so the
    // comparison is made on the converted strings.
    auto take = [](std::vector<char*> argv)
    {
        wxCmdLineArgsArray array;
        array.Init(int(argv.size() - 1), argv.data());
        return fnTakeParsedCommandLine(array);
    };
    std::vector<char*> line = args({"--cli", "-U", "5", "a b", "b"});
    ASSERT_EQ(ERunHost::console, fnChooseRunHost(int(line.size() - 1), line.data(), false));
    std::unique_ptr<wxCmdLineParser> parser = take(line);
    ASSERT_NE(nullptr, parser);
    long context = 0;
    EXPECT_TRUE(parser->Found("cli"));
    EXPECT_TRUE(parser->Found("U", &context));
    EXPECT_EQ(5, context);
    ASSERT_EQ(2u, parser->GetParamCount());
    EXPECT_EQ("a b", parser->GetParam(0));
    // The same line again yields nothing, because the first take already moved the parser out.
    EXPECT_EQ(nullptr, take(line));

    // Other arguments than those parsed: nothing.
    (void)fnChooseRunHost(int(line.size() - 1), line.data(), false);
    // The line is chosen anew before each of these takes, so the null result comes from the
    // differing arguments and not from an earlier take. Here only the last argument differs.
    EXPECT_EQ(nullptr, take(args({"--cli", "-U", "5", "a b", "c"})));
    (void)fnChooseRunHost(int(line.size() - 1), line.data(), false);
    // A strict prefix of the parsed line must not match either, so the count matters as well as
    // the contents.
    EXPECT_EQ(nullptr, take(args({"--cli", "-U", "5", "a b"})));
    // A refused line, a help request: nothing.
    for (const std::vector<const char*>& refused :
         {std::vector<const char*>{"--bogus"}, {"-H"}, {"-U"}})
    {
        // The three lines fail in different ways: an unknown option, a help request, and "-U"
        // without the value it needs.
        std::vector<char*> argv = args(refused);
        (void)fnChooseRunHost(int(argv.size() - 1), argv.data(), false);
        EXPECT_EQ(nullptr, take(argv)) << refused[0];
    }
    std::vector<char*> gui = args({"a", "b"});
    ASSERT_EQ(ERunHost::gui, fnChooseRunHost(int(gui.size() - 1), gui.data(), true));
    EXPECT_EQ(nullptr, take(gui));
}

TEST_F(ZPVindleAppTest, RunModes)
{
    // SetUp builds the core for a console shell, so the command-line interface is the one in use
    // from the start.
    EXPECT_EQ(&app->cmdline_interface, app->get_user_interface());
    EXPECT_FALSE(app->must_show_gui(true, 0)); // console shell
    make_gui_core();
    app->command_line_only = true;
    EXPECT_EQ(&app->cmdline_interface, app->get_user_interface());
    app->command_line_only = false;
    EXPECT_EQ(&app->gui_interface, app->get_user_interface());
    EXPECT_TRUE(app->is_gui());

    struct Row
    {
        bool quiet, cli;
        int format;
        bool expected;
    };
    // Either flag alone makes it a command-line run, whatever the format. With both flags off the
    // format decides: 3, 4 and 5 do, 0 and 9 do not.
    const Row rows[] = {{true, false, 9, true}, {false, true, 9, true}, {false, false, 3, true},
                        {false, false, 4, true}, {false, false, 5, true}, {false, false, 0, false},
                        {false, false, 9, false}};
    for (const Row& r : rows) {
        app->quiet = r.quiet;
        app->command_line_only = r.cli;
        app->output_format = r.format;
        EXPECT_EQ(r.expected, app->is_command_line_run()) << r.quiet << r.cli << r.format;
    }
    // Sets the three inputs again so that the checks below do not depend on which table row came
    // last.
    app->quiet = false;
    app->command_line_only = false;
    app->output_format = 9;
    EXPECT_TRUE(app->must_show_gui(false, 0));
    // A locked interface turns the answer to false when the first argument is false, but has no
    // effect when it is true.
    app->locked_ui = true;
    EXPECT_FALSE(app->must_show_gui(false, 0));
    EXPECT_TRUE(app->must_show_gui(true, 0));
    app->locked_ui = false;
    // In silent mode the result code decides: 1088 still brings up the window, while 0 and 1001 do
    // not.
    app->silent_if_possible = true;
    EXPECT_TRUE(app->must_show_gui(true, 1088));
    EXPECT_FALSE(app->must_show_gui(true, 0));
    EXPECT_FALSE(app->must_show_gui(true, 1001));
    // Quiet outranks the 1088 case that silent mode lets through.
    app->quiet = true;
    EXPECT_FALSE(app->must_show_gui(true, 1088));
}

TEST_F(ZPVindleAppTest, IdleWakesOncePerCycleAndSlicesWork)
{
    // Adding work to an empty list has to wake the idle loop, otherwise nothing would get it run.
    // The idle event that follows empties the list and ends this cycle.
    app->add_runnable(ZubSmartPtr<ZubRunnable>(new StepRunnable(1, 0)));
    EXPECT_EQ(1, shell.wakes);
    idle();
    EXPECT_EQ(0, app->get_runnables().get_count());
    for (int i = 0; i < 100; ++i)
        app->add_runnable(ZubSmartPtr<ZubRunnable>(new StepRunnable(1, 0)));
    // A hundred additions cost one wake-up: the count goes from 1 to 2, not to 101, because the
    // first of them already requested the idle event that serves the rest.
    EXPECT_EQ(2, shell.wakes);
    idle();

    // Threadable work goes to the pool and wakes nothing.
    ZubSmartPtr<StepRunnable> threaded(new StepRunnable(1, 0, true));
    app->add_runnable(ZubSmartPtr<ZubRunnable>(threaded.pointer()));
    EXPECT_EQ(2, shell.wakes);
    // Polls in real time, at most 200 times 5 ms or about a second, because the pool works on real
    // threads that the fake clock does not drive.
    for (int i = 0; i < 200 && !threaded->is_task_finished(); ++i)
        wxMilliSleep(5);
    EXPECT_TRUE(threaded->is_task_finished());
    EXPECT_EQ(1, app->get_thread_pool().worker_count() > 0 ? 1 : 0);

    // 30 ms runnables: one per idle event, and more idle time is asked for.
    ZubSmartPtr<StepRunnable> a(new StepRunnable(1, 30)), b(new StepRunnable(1, 30));
    app->add_runnable(ZubSmartPtr<ZubRunnable>(a.pointer()));
    app->add_runnable(ZubSmartPtr<ZubRunnable>(b.pointer()));
    bool more = false;
    // The first runnable moves the fake clock by 30 ms, which uses up this event's slice. The
    // second stays queued, so more idle time is requested. The next event runs it, and with the
    // list empty no further request is made.
    idle(&more);
    EXPECT_EQ(1, a->ran);
    EXPECT_EQ(0, b->ran);
    EXPECT_TRUE(more);
    idle(&more);
    EXPECT_EQ(1, b->ran);
    EXPECT_FALSE(more);
}

TEST_F(ZPVindleAppTest, IdleCoordinatorStepAndBusyInterface)
{
    FakeCoordinator coordinator;
    // The core asks this hook for the coordinator, so the test can put its own in place without
    // any main window.
    ZPVindleApp::hooks().current_coordinator = [&] { return &coordinator; };
    ZubSmartPtr<StepRunnable> r(new StepRunnable(5, 0));
    app->add_runnable(ZubSmartPtr<ZubRunnable>(r.pointer()));
    idle(); // the coordinator did work: no list step
    EXPECT_EQ(1, coordinator.steps);
    EXPECT_EQ(0, r->ran);
    // With does_work false the same idle event goes on to the list. The runnable costs 0 ms per
    // step, so its 5 steps all fit into one slice, unlike the 30 ms runnables of the previous
    // test.
    coordinator.does_work = false;
    idle(); // it did nothing: the list runs
    EXPECT_EQ(2, coordinator.steps);
    EXPECT_EQ(5, r->ran);

    ZubSmartPtr<StepRunnable> s(new StepRunnable(1, 0));
    app->add_runnable(ZubSmartPtr<ZubRunnable>(s.pointer()));
    // Set to true on purpose: had the coordinator been asked, it would have claimed the turn and
    // kept the list from running. The unchanged step count and the one run of `s` together show it
    // was passed over.
    coordinator.does_work = true;
    app->gui_interface.enter_progress_zone(0);
    idle(); // busy GUI interface: no coordinator step, the list still runs
    app->gui_interface.leave_progress_zone();
    EXPECT_EQ(2, coordinator.steps);
    EXPECT_EQ(1, s->ran);

    // The GUI interface routes status messages and log flushing to the coordinator.
    app->gui_interface.set_status_message("ready", true);
    EXPECT_EQ("ready!", coordinator.status);
    // Compared against a baseline, because the earlier idle events may have flushed too.
    const int flushes = coordinator.flushes;
    app->gui_interface.flush_logs();
    EXPECT_EQ(flushes + 1, coordinator.flushes);
}

TEST_F(ZPVindleAppTest, LogMessageTable)
{
    make_gui_core();
    std::vector<wxString>& boxes = RecordingView::boxes();
    struct Row
    {
        int code;
        bool show;
        bool main_thread;
        int boxes, entries;
    };
    // Codes 0 and 999 leave no trace. 1004 goes to the log even with `show` set. 1003 opens a box
    // only with `show` set and on the main thread; if either is lacking it becomes a log entry
    // instead. A message is thus seen in one place, never in both.
    const Row rows[] = {{0, true, true, 0, 0},     {999, true, true, 0, 0},
                        {1004, true, true, 0, 1},  {1003, true, false, 0, 1},
                        {1003, true, true, 1, 0},  {1003, false, true, 0, 1}};
    for (const Row& r : rows) {
        boxes.clear();
        // Emptied per row so that the entry count below belongs to this row alone.
        app->gui_interface.get_or_create_log()->clear();
        const bool main = r.main_thread;
        // Static because the lambda given to set_main_thread_test captures nothing, and such a
        // lambda can read a static but not an ordinary local.
        static bool main_answer;
        main_answer = main;
        NQUserInterface::set_main_thread_test([] { return main_answer; });
        app->log_message(ZubDescriptiveError(r.code, ZubDescStr("boom")), r.show, wxString());
        NQUserInterface::set_main_thread_test(nullptr);
        EXPECT_EQ(size_t(r.boxes), boxes.size()) << r.code;
        EXPECT_EQ(std::uint32_t(r.entries), app->gui_interface.get_log()->get_count()) << r.code;
        if (!boxes.empty()) {
            // The caption comes from the toolkit's application name, and "|" is the separator that
            // RecordingView inserts.
            EXPECT_EQ(wxTheApp->GetAppDisplayName() + "|boom", boxes.front());
        }
    }
}

TEST_F(ZPVindleAppTest, HandlerErrorIsLoggedWithoutBox)
{
    make_gui_core();
    RecordingView::boxes().clear();
    // Uses 1003, the code that opens a box in LogMessageTable when showing is allowed, so the
    // empty box list shows that handler errors take the log path.
    app->report_handler_error(ZubError(1003));
    EXPECT_TRUE(RecordingView::boxes().empty());
    EXPECT_EQ(1u, app->gui_interface.get_log()->get_count());
    wxIdleEvent e;
    // In wxWidgets, -1 from FilterEvent means the event goes on to its normal processing.
    EXPECT_EQ(-1, app->FilterEvent(e));
}

// A comparison document whose load, output, solved state and first load error are set.
class FakeDocument : public doc_test::TestDocument
{
public:
    ZubError load(NQUserInterface*) override
    {
        ++loads;
        return load_code;
    }
    // Reports success and leaves the options pointer as it was, so a save goes ahead without
    // options of its own.
    ZubError find_or_create_inout_options(bool, std::int32_t,
                                          ZubSmartPtr<ZPVindleDocumentExportOptions>&,
                                          bool) override
    {
        return 0;
    }
    // Loads and saves share this entry point, so the format is recorded only when saving. The
    // message state is captured during the call because start-up switches messages back on
    // afterwards, when it could no longer be observed.
    ZubError load_or_save(bool saving, int, std::int32_t format, SNQUserSettings*,
                          NQUserInterface* ui, ZPVindleDocumentExportOptions*) override
    {
        if (saving) {
            written_format = format;
            messages_while_writing = ui->get_messages_enabled();
        }
        return write_code;
    }
    bool is_in_fully_solved_state(SNQUserSettings*, NQUserInterface*) override { return solved; }
    // The left side's load error (0: none).
    void set_error(int code) { role_error[0] = code; }
    // Sends "being closed" (2001) to the watchers, as closing the document does.
    void close() { notify_watchers(ZPVDDocumentBeingClosedEvent()); }

    bool solved = true;
    int load_code = 0;
    int write_code = 0;
    int loads = 0;
    // -1 stands for "never written", which keeps that case apart from a write with format 0.
    int written_format = -1;
    bool messages_while_writing = true;
};
using DocumentPtr = ZubSmartPtr<ZPVindleDocument>;

TEST_F(ZPVindleAppTest, ExitCodes)
{
    struct Row
    {
        int result, code;
    };
    // Without a watched document the run result is mapped: 0 gives 0, 1088 gives 1, and the other
    // codes tried, 1001 and 1234, give -1.
    for (const Row& r : {Row{0, 0}, Row{1088, 1}, Row{1001, -1}, Row{1234, -1}}) {
        // Cleared for each row, because settling leaves a fixed code alone, as the 7 below shows.
        app->exit_code_fixed = false;
        app->run_result = r.result;
        app->settle_command_line_exit_code();
        EXPECT_EQ(r.code, app->exit_code) << r.result;
    }
    app->exit_code = 7;
    app->exit_code_fixed = true;
    app->run_result = 1088;
    app->settle_command_line_exit_code();
    EXPECT_EQ(7, app->exit_code);

    // The raw pointer gives access to the fake's own fields, while `held` owns the document and
    // keeps it alive through the change of core below.
    FakeDocument* doc = new FakeDocument();
    const DocumentPtr held(doc);
    EXPECT_EQ(0, app->compute_exit_code(*doc, app->get_user_interface()));
    doc->solved = false;
    EXPECT_EQ(1, app->compute_exit_code(*doc, app->get_user_interface()));
    {
        // A completeness error of 1000 or more: -1, one log entry and no box.
        make_gui_core();
        RecordingView::boxes().clear();
        const std::uint32_t entries = app->gui_interface.get_log()->get_count();
        // 999 lies just below the limit: it is ignored, so the unsolved document still yields 1
        // and nothing is logged. 1000 is the first code that counts as an error and turns the
        // answer to -1.
        doc->set_error(999);
        EXPECT_EQ(1, app->compute_exit_code(*doc, app->get_user_interface()));
        EXPECT_EQ(entries, app->gui_interface.get_log()->get_count());
        doc->set_error(1000);
        EXPECT_EQ(-1, app->compute_exit_code(*doc, app->get_user_interface()));
        EXPECT_EQ(entries + 1, app->gui_interface.get_log()->get_count());
        EXPECT_TRUE(RecordingView::boxes().empty());
    }
    // In a quiet run with a watched document, the document decides and not the run result: 1001
    // would map to -1 by the table above, but a solved document without load errors gives 0, and
    // the code is then fixed.
    app->exit_code_fixed = false;
    app->quiet = true;
    app->watched_document.set_watched_object(doc);
    doc->set_error(0);
    doc->solved = true;
    app->run_result = 1001;
    app->settle_command_line_exit_code();
    EXPECT_EQ(0, app->exit_code);
    EXPECT_TRUE(app->exit_code_fixed);
    app->watched_document.detach();

    // FakeShell's base_on_run returns 0, so the -1 expected from OnRun is the stored exit code and
    // not the toolkit's answer.
    app->exit_code = -1;
    EXPECT_EQ(-1, app->OnRun()); // no main window: at once
}

// The application watches its document through the document events: closing (2001) the
// watched document fixes the exit code once and unchains it; another document's closing
// changes nothing; a code already fixed stays.
TEST_F(ZPVindleAppTest, ClosingTheWatchedDocumentFixesTheExitCode)
{
    FakeDocument* doc = new FakeDocument();
    FakeDocument* other = new FakeDocument();
    DocumentPtr held(doc), held_other(other);
    // Registered too: the closing reaches the application through both links.
    app->register_document(*doc);
    // A value that no computation here produces, so any change to it shows up.
    app->exit_code = 7;
    app->watched_document.set_watched_object(doc);
    doc->solved = false;
    // `other` is neither watched nor registered, so the code, the fixed flag and the link must all
    // stay as they are.
    other->close();
    EXPECT_EQ(7, app->exit_code);
    EXPECT_FALSE(app->exit_code_fixed);
    EXPECT_TRUE(app->watched_document.is_chained());
    // The unsolved document gives 1. The link is dropped in the same step, so a later closing does
    // not come through it again.
    doc->close();
    EXPECT_EQ(1, app->exit_code);
    EXPECT_TRUE(app->exit_code_fixed);
    EXPECT_FALSE(app->watched_document.is_chained());
    // Now solved, the document would compute to 0. The code staying at 1 shows that the second
    // closing, which still arrives through the registration, does not recompute it.
    doc->solved = true;
    doc->close();
    EXPECT_EQ(1, app->exit_code);

    app->exit_code = 3;
    app->watched_document.set_watched_object(other);
    other->close();
    EXPECT_EQ(3, app->exit_code); // fixed before: kept
    EXPECT_FALSE(app->watched_document.is_chained());

    // A watched document that dies leaves the link empty.
    app->watched_document.set_watched_object(other);
    // This was the last owning reference, so `other` is destroyed here. The watch does not keep a
    // document alive; it only notices that it has gone.
    held_other = DocumentPtr();
    EXPECT_FALSE(app->watched_document.is_chained());

    app->exit_code = -1;
    EXPECT_EQ(-1, app->OnRun()); // no main window: at once
}

// Start-up of a command-line run (the option processing is a hook that sets the run modes).
TEST_F(ZPVindleAppTest, StartUpWritesTheCommandLineDocument)
{
    // Inputs first (format, run modes, load and write results, solved state), then what start-up
    // must leave behind. A written_format of -1 means nothing was written.
    struct Row
    {
        const char* name;
        int format;
        bool quiet, sip;
        int load, write;
        bool solved;
        int loads, written_format, run_result, exit_code;
        bool messages_while_writing;
    };
    // A failed load (1039) becomes run result 1001 and skips the write, while a failed write keeps
    // its own code. Format 9 neither loads nor writes. In the quiet rows the solved state sets the
    // exit code: a write result of 1088 still ends in 0 when solved, and a clean write ends in 1
    // when unsolved. Only the "sip" row writes with messages off.
    const Row rows[] = {
        {"merge ok", 0, false, false, 0, 0, true, 1, 0, 0, 0, true},
        {"export conflict", 4, false, false, 0, 1088, true, 1, 4, 1088, 1, true},
        {"export failure", 5, false, false, 0, 1039, true, 1, 5, 1039, -1, true},
        {"load failure", 0, false, false, 1039, 0, true, 1, -1, 1001, -1, true},
        {"no output", 9, false, false, 0, 0, true, 0, -1, 0, 0, true},
        {"quiet solved", 0, true, false, 0, 1088, true, 1, 0, 1088, 0, true},
        {"quiet unsolved", 0, true, false, 0, 0, false, 1, 0, 0, 1, true},
        {"sip silent", 0, false, true, 0, 0, true, 1, 0, 0, 0, false},
    };
    for (const Row& r : rows) {
        // Each row gets a new core, because the run result, the fixed exit code and the watched
        // document would otherwise leak from the row before.
        app.reset();
        IZPDCFileSystemPlugin::uninstall_all();
        app = std::make_unique<ZPVindleApp>(shell, true, recording_view());
        FakeDocument& document = *new FakeDocument();
        const DocumentPtr held(&document);
        document.load_code = r.load;
        document.write_code = r.write;
        document.solved = r.solved;
        // Replaces the real option processing. It has to hand over the document here, since
        // OnInit, called afterwards, loads and writes what it finds in command_line_document.
        ZPVindleApp::hooks().apply_command_line = [&](ZPVindleApp& a, wxCmdLineParser&) {
            a.output_format = r.format;
            a.quiet = r.quiet;
            a.silent_if_possible = r.sip;
            a.command_line_document = held;
            return ZubError(0);
        };
        // The fake shell's toolkit start parses nothing: call the parsed hook as it would.
        wxCmdLineParser parser;
        // The parser holds no arguments, so there is no version request and the hook above is
        // reached. This call must precede OnInit, as in a toolkit start.
        ASSERT_TRUE(app->OnCmdLineParsed(parser)) << r.name;
        ASSERT_TRUE(app->OnInit()) << r.name;
        EXPECT_EQ(r.loads, document.loads) << r.name;
        EXPECT_EQ(r.written_format, document.written_format) << r.name;
        EXPECT_EQ(r.run_result, app->run_result) << r.name;
        EXPECT_EQ(r.exit_code, app->exit_code) << r.name;
        EXPECT_EQ(r.messages_while_writing, document.messages_while_writing) << r.name;
        // Messages have to be back on after the run, also in the silent row that wrote with them
        // off.
        EXPECT_TRUE(app->get_user_interface()->get_messages_enabled()) << r.name;
        // Start-up consumes the document: neither the command-line slot nor the pending list may
        // still refer to it.
        EXPECT_FALSE(app->command_line_document) << r.name;
        EXPECT_TRUE(app->pending_documents.is_empty()) << r.name;
        // A watched run still watches its document until it closes.
        EXPECT_EQ(r.quiet || r.sip, app->watched_document.is_chained()) << r.name;
    }
}

TEST_F(ZPVindleAppTest, ScriptTextAloneLoadsTheDocumentWithoutWritingIt)
{
    FakeDocument& document = *new FakeDocument();
    const DocumentPtr held(&document);
    // Set directly on the core, without the option-processing hook that the previous test
    // installs.
    app->command_line_document = held;
    app->script_text = ZubDescStr(wxString("print(1)"));
    wxCmdLineParser parser;
    ASSERT_TRUE(app->OnCmdLineParsed(parser));
    ASSERT_TRUE(app->OnInit());
    EXPECT_TRUE(app->has_script);
    EXPECT_EQ(1, document.loads);
    // Still the initial -1: the script run gets its document loaded, and writing is left undone.
    EXPECT_EQ(-1, document.written_format);
}

TEST_F(ZPVindleAppTest, VersionEndsTheStartAsAsked)
{
    // Uses the real option table, because "--version" must be a known option for the parse to
    // succeed and the request to be found.
    wxCmdLineParser parser(fnGetCommandLineDescription());
    parser.SetCmdLine("--version");
    // wxCmdLineParser::Parse returns 0 for success; passing false keeps it from printing the usage
    // text on an error.
    ASSERT_EQ(0, parser.Parse(false));
    // The flag is static, so it is cleared before the test, to start from a known state, and again
    // at the end.
    ZPVindleApp::set_ended_by_request(false);
    bool applied = false;
    ZPVindleApp::hooks().apply_command_line = [&](ZPVindleApp&, wxCmdLineParser&) {
        applied = true;
        return ZubError(0);
    };
    // Returning false stops the start. ended_by_request() is what tells this wanted end from a
    // failure, and the option-processing hook must not have run by then.
    EXPECT_FALSE(app->OnCmdLineParsed(parser));
    EXPECT_TRUE(ZPVindleApp::ended_by_request());
    EXPECT_FALSE(applied);
    ZPVindleApp::set_ended_by_request(false);
}

TEST_F(ZPVindleAppTest, GlobalOptionsAndMruRoles)
{
    EXPECT_EQ(0, app->get_bool_global_options(ZPApp::AUTO_CLOSE_PROGRESS_IF_NO_ERROR));
    app->set_bool_global_options(ZPApp::AUTO_CLOSE_PROGRESS_IF_NO_ERROR, 1);
    EXPECT_EQ(1, app->get_bool_global_options(ZPApp::AUTO_CLOSE_PROGRESS_IF_NO_ERROR));
    // Setting 2 reads back as 0 through this option, while option 1 then reads 2, so the two are
    // not independent switches.
    app->set_bool_global_options(ZPApp::AUTO_CLOSE_PROGRESS_IF_NO_ERROR, 2);
    EXPECT_EQ(0, app->get_bool_global_options(ZPApp::AUTO_CLOSE_PROGRESS_IF_NO_ERROR));
    EXPECT_EQ(2, app->get_bool_global_options(ZPApp::EGlobalOption(1)));

    app->set_default_options_set_key(ZubDescStr("mine"));
    // The set is found under the key given just before. Looking it up in the configuration must
    // return the same object, so changes made through either path are shared.
    SZPVindleAllDocumentsOptions* set = app->get_default_options_set(0);
    ASSERT_NE(nullptr, set);
    EXPECT_EQ(set, app->get_config(0)->get_options_set(ZubDescStr("mine"), false));
    EXPECT_EQ(&app->get_config(0)->get_workspaces(), &app->get_workspaces_sessions());

    EXPECT_NO_THROW(app->get_mru_list(ZubDescStr("text"), 3, true));
    // Compares addresses, not contents: the function has to return the stored list itself, since
    // callers could not update it through a copy. Role 0 maps to url_single.
    EXPECT_EQ(&app->get_config(0)->get_mru(ZubDescStr("text")).url_single,
              &app->get_mru_list(ZubDescStr("text"), 0, false));
    try {
        // Role 3 is accepted above and 4 is the first one refused. If nothing is thrown, the next
        // line fails the test.
        app->get_mru_list(ZubDescStr("text"), 4, true);
        FAIL() << "no throw";
    } catch (const ZubError& e) {
        EXPECT_EQ(1003, int(e));
    }
}

// Kept apart from events() so that the creation order is checked on its own and clearing one log
// leaves the other alone.
std::vector<std::string>& plugin_log()
{
    static std::vector<std::string> log;
    return log;
}

// One class per slot number, so each slot has its own static instance and its own make and destroy
// functions, whose addresses fit the factory table without captured state.
template <int Slot>
class RecordingPlugin : public ZPVindlePlaceholderPlugin
{
public:
    void clean_plugin_up() override { events().push_back("clean" + std::to_string(Slot)); }
    void disable_any_threading() override { events().push_back("nothreads" + std::to_string(Slot)); }
    static IZPDCFileSystemPlugin* make(ZPVindleApp*)
    {
        plugin_log().push_back("make" + std::to_string(Slot));
        inst() = new RecordingPlugin<Slot>();
        // The reference taken here belongs to the slot and is given back in destroy().
        inst()->add_ref();
        return inst();
    }
    // Logs even when no instance was made, releases the slot's reference if there is one, and
    // clears the pointer so that a repeated call cannot release it twice.
    static void destroy()
    {
        events().push_back("destroy" + std::to_string(Slot));
        if (inst())
            inst()->release();
        inst() = nullptr;
    }
    // Returns a reference to the static pointer, so make() and destroy() can assign through it.
    static IZPDCFileSystemPlugin*& inst()
    {
        static IZPDCFileSystemPlugin* p = nullptr;
        return p;
    }
};

TEST_F(ZPVindleAppTest, PluginOrderPoolPriorityAndCleanUpOrder)
{
    // The core from SetUp was built with the default factories, so it is replaced after the
    // recording ones are in the table.
    app.reset();
    IZPDCFileSystemPlugin::uninstall_all();
    auto& f = ZPVindleApp::plugin_factories();
    f.factory[0] = &RecordingPlugin<0>::make;
    f.destroy[0] = &RecordingPlugin<0>::destroy;
    f.factory[1] = &RecordingPlugin<1>::make;
    f.destroy[1] = &RecordingPlugin<1>::destroy;
    f.factory[2] = &RecordingPlugin<2>::make;
    f.destroy[2] = &RecordingPlugin<2>::destroy;
    f.factory[3] = &RecordingPlugin<3>::make;
    f.destroy[3] = &RecordingPlugin<3>::destroy;
    plugin_log().clear();
    app = std::make_unique<ZPVindleApp>(shell, true, recording_view());
    app->load_plugins_configuration();
    EXPECT_EQ((std::vector<std::string>{"make0", "make1", "make2", "make3"}), plugin_log());
    EXPECT_TRUE(app->plugins_configured);

    EXPECT_EQ(10, app->get_thread_pool().get_priority());
    EXPECT_EQ(2, app->get_thread_pool().get_thread_count());
    // Two threads are configured but none is running. The first threadable runnable starts them,
    // which takes the worker count from 0 to 2.
    EXPECT_EQ(0, app->get_thread_pool().worker_count());
    ZubSmartPtr<StepRunnable> t(new StepRunnable(1, 0, true));
    app->add_runnable(ZubSmartPtr<ZubRunnable>(t.pointer()));
    EXPECT_EQ(2, app->get_thread_pool().worker_count());

    ZPVindleApp::hooks().save_configuration = [](ZPVindleApp&) {
        events().push_back("save");
        return ZubError(0);
    };
    events().clear();
    app->CleanUp();
    // Plug-ins stop their threading before the configuration is saved, are cleaned up after that
    // while their instances still exist, and are destroyed only when every one has been cleaned.
    // The toolkit comes last, and within each phase the slots run in ascending order.
    const std::vector<std::string> expected = {"nothreads0", "nothreads1", "nothreads2", "nothreads3",
                                               "save",       "clean0",     "clean1",     "clean2",
                                               "clean3",     "destroy0",   "destroy1",   "destroy2",
                                               "destroy3",   "toolkit-cleanup"};
    EXPECT_EQ(expected, events());
    EXPECT_EQ(0, app->get_thread_pool().worker_count()); // cancelled last
}

TEST_F(ZPVindleAppTest, FrameworkReachesTheResourcesFolderThroughTheApplication)
{
    vindle_test::TempDir resources;
    // The override is process-wide, so it is set back to empty once the path has been compared.
    fnSetResourcesDirOverride(wxString::FromUTF8(resources.path));
    ZPApp* services = IZPDCFileSystemPlugin::get_application_services();
    // The cast makes both sides the same base pointer type, as a base part may sit at another
    // address than the whole object.
    ASSERT_EQ(static_cast<ZPApp*>(app.get()), services);
    EXPECT_EQ(resources.path, std::string(services->get_resources_dir().utf8_str()));
    fnSetResourcesDirOverride(wxString());
    // Destroying the core must also withdraw it from the framework, which would otherwise keep a
    // dangling pointer.
    app.reset();
    EXPECT_EQ(nullptr, IZPDCFileSystemPlugin::get_application_services());
}

TEST_F(ZPVindleAppTest, FatalSignalInCommandLineRunStopsIdleAndReportsWithoutPreview)
{
    // The flag is process-wide and never cleared: the run happens in a child, whose
    // application is a console shell with the toolkit's fatal-signal handling on.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child inherits a copy of the fixture's core. It is removed so that the console
        // shell's own core is the one application in this process.
        app.reset();
        IZPDCFileSystemPlugin::uninstall_all();
        // Static so that the captureless lambda below can use it, and never deleted, because the
        // child leaves through _exit.
        static ZPVindleConsoleShell* shell = new ZPVindleConsoleShell();
        wxApp::SetInstance(shell);
        // Runs while the fatal signal is being handled. It queues a runnable and sends an idle
        // event by hand to show that the idle loop does nothing once the flag is up.
        ZPVindleApp::hooks().fatal_exception_report = [](bool preview) {
            ZPVindleApp& core = shell->core();
            ZubSmartPtr<StepRunnable> r(new StepRunnable(1, 0));
            core.add_runnable(ZubSmartPtr<ZubRunnable>(r.pointer()));
            wxIdleEvent event;
            core.on_idle(event);
            const bool idle_did_nothing = r->ran == 0 && !event.MoreRequested();
            // _exit ends the forked copy without running destructors or the test framework's exit
            // work. 42 means all conditions held and 43 that the report ran but one of them
            // failed; 44 below means that no report ended the child.
            _exit(!preview && ZPVindleApp::fatal_exception_happened() && idle_did_nothing ? 42 : 43);
        };
        // A second "true" would switch the handling off again: earlier start-ups in this
        // process may have switched it on already.
        wxHandleFatalExceptions(false);
        wxHandleFatalExceptions(true);
        ::raise(SIGSEGV);
        _exit(44);
    }
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    // False if the signal itself killed the child instead of being handled, in which case there
    // would be no exit code to read.
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(42, WEXITSTATUS(status));
}

TEST_F(ZPVindleAppTest, EscapeCommandArgument)
{
    EXPECT_EQ("a\\ b\\\\c\\'d", fnEscapeCommandArgument("a b\\c'd"));
    // Double quotes, the dollar sign and parentheses pass through unchanged.
    EXPECT_EQ("plain\"$(x)", fnEscapeCommandArgument("plain\"$(x)"));
    EXPECT_EQ("", fnEscapeCommandArgument(""));
}

TEST_F(ZPVindleAppTest, SourceDescriptions)
{
    // The flag tells which stream is wanted: true for input, false for output. The two results
    // have different paths, so the checks below can tell them apart.
    const auto stream_url = [](bool input) {
        return ZPUrlPtr(new IZPFileSystemDCUrl(ZubDescStr(input ? "stdin" : "stdout"),
                                               IZPDCVFSUrl::SFlags()));
    };
    const wxString stdin_path = stream_url(true)->get_long_path().to_wx();
    const wxString stdout_path = stream_url(false)->get_long_path().to_wx();
    fnSetStandardStreamUrlHook(stream_url);
    // As an output, "-" becomes the standard output stream and the given encoding is stored as the
    // saving encoding. As an input, below, the saving encoding reads 0xffff instead of the 65001
    // passed in.
    const SSourceDescription out =
        fnMakeSourceDescription(ZubDescStr("-"), false, 65001, IZPDCVFSUrl::SFlags());
    ASSERT_TRUE(out.url);
    EXPECT_EQ(stdout_path, out.url->get_long_path().to_wx());
    EXPECT_EQ(65001, int(out.saving_encoding->encoding));
    EXPECT_TRUE(out.output);
    const SSourceDescription in =
        fnMakeSourceDescription(ZubDescStr("-"), true, 65001, IZPDCVFSUrl::SFlags());
    EXPECT_EQ(stdin_path, in.url->get_long_path().to_wx());
    EXPECT_FALSE(in.output);
    EXPECT_EQ(0xffff, int(in.saving_encoding->encoding));
    // With the hook emptied, "-" has no stream to stand for and must throw. This also keeps the
    // hook from reaching other tests.
    fnSetStandardStreamUrlHook({});
    EXPECT_THROW(fnMakeSourceDescription(ZubDescStr("-"), true, 0xffff, IZPDCVFSUrl::SFlags()),
                 ZubError);
}

TEST_F(ZPVindleAppTest, OrderByLabel)
{
    SFileTypeInOptionsSetDesc a, b, B;
    a.label = ZubDescStr("a");
    b.label = ZubDescStr("b");
    // Besides the label, this is what sets `b` apart from `a`, and it makes `b` sort first
    // although its label comes later in the alphabet.
    b.options_set = ZubGuid(ZubGuid::EZero);
    B = b;
    B.label = ZubDescStr("B");
    SFileTypeInOptionsSetDesc::OrderByLabel less;
    EXPECT_TRUE(less(b, a));
    EXPECT_FALSE(less(a, b));
    // Neither is less than the other, so "b" and "B" count as equal: letter case does not take
    // part in the order.
    EXPECT_FALSE(less(b, B));
    EXPECT_FALSE(less(B, b));
}

// A stub "xdg-open" first on PATH that records "<argument count>:<first argument>" lines
// into `record` and fails for the argument "fail"; the old PATH comes back at the end.
struct StubOpener
{
    StubOpener()
    {
        ::mkdir(bin.c_str(), 0700);
        {
            // The inner block closes the script before it is run, as Linux refuses to execute a
            // file that is still open for writing.
            std::ofstream stub(bin + "/xdg-open");
            // $# is the argument count, so a path split at its spaces would show up as a number
            // above 1. The last command sets the script's exit status: failure for "fail", success
            // otherwise.
            stub << "#!/bin/sh\necho \"$#:$1\" >> '" << record << "'\n[ \"$1\" != fail ]\n";
        }
        ::chmod((bin + "/xdg-open").c_str(), 0700);
        ::setenv("PATH", (bin + ":" + old_path).c_str(), 1);
    }
    ~StubOpener() { ::setenv("PATH", old_path.c_str(), 1); }
    // Members are initialised in declaration order, so the folder has to come before the two paths
    // built from it. old_path is read here too, before the constructor body changes PATH, which
    // must be set in the environment.
    vindle_test::TempDir dir;
    const std::string bin = dir.path + "/bin";
    const std::string record = dir.path + "/args";
    const std::string old_path = std::getenv("PATH");
};

TEST_F(ZPVindleAppTest, OpenersRunXdgOpenWithOneArgument)
{
    StubOpener opener;
    const std::string& record = opener.record;
    // Spaces, both kinds of quotes and a command substitution in one name: if a shell took part,
    // the recorded line would differ.
    EXPECT_TRUE(fnOpenWithDefaultApplication("/tmp/a b 'q' \"$(touch x)\".txt"));
    EXPECT_TRUE(fnLaunchDefaultBrowser("https://example.org/?a=1&b=2"));
    // The stub's failure status has to come back as false, so the opener waits for the program.
    // That is also why the record can be read right after the calls.
    EXPECT_FALSE(fnOpenWithDefaultApplication("fail"));
    std::ifstream in(record);
    std::string l1, l2, l3;
    std::getline(in, l1);
    std::getline(in, l2);
    std::getline(in, l3);
    EXPECT_EQ("1:/tmp/a b 'q' \"$(touch x)\".txt", l1);
    EXPECT_EQ("1:https://example.org/?a=1&b=2", l2);
    EXPECT_EQ("1:fail", l3);
}
} // namespace

namespace
{
TEST(ZPVindleConsoleShellTest, NoHelpAndPendingEventsStayOnTheMainThread)
{
    // Constructing a shell makes it the toolkit's current application. The earlier one is put back
    // at the end, after the inner block has destroyed the shell.
    auto* previous = wxApp::GetInstance();
    {
        ZPVindleConsoleShell shell;
        EXPECT_FALSE(shell.IsGUI());
        EXPECT_FALSE(shell.core().show_help_section(1));
        EXPECT_TRUE(shell.core().headless);
        EXPECT_EQ(&shell.core().cmdline_interface, shell.core().get_user_interface());
        // Unlike the core made by make_gui_core, one inside a console shell keeps the command-line
        // interface even with this flag off.
        shell.core().command_line_only = false;
        EXPECT_EQ(&shell.core().cmdline_interface, shell.core().get_user_interface());
        EXPECT_FALSE(shell.core().is_gui());

        int ran = 0;
        shell.CallAfter([&] { ++ran; });
        NQUserInterface::set_main_thread_test([] { return false; });
        // The thread test answers "not the main thread", so the queued call must be neither run
        // nor lost: the count is still 0 here and becomes 1 at the next call, with the normal test
        // back in place.
        shell.ProcessPendingEvents();
        NQUserInterface::set_main_thread_test(nullptr);
        EXPECT_EQ(0, ran);
        shell.ProcessPendingEvents();
        EXPECT_EQ(1, ran);
    }
    IZPDCFileSystemPlugin::uninstall_all();
    wxApp::SetInstance(previous);
}
} // namespace

namespace
{
// Run under strace by the next test.
TEST(ZPVindleOpenerTest, StraceSubject)
{
    // In an ordinary run this test skips itself; the variable is set on the command line that the
    // next test builds.
    if (!std::getenv("VINDLE_STRACE_SUBJECT"))
        GTEST_SKIP() << "run by ZPVindleOpenerTest.ExecutesTheOpenerWithoutShell";
    StubOpener opener;
    // The stub's folder is made anew in this process, so it is printed for the tracing test to
    // build the expected path from.
    std::cout << "STUB " << opener.bin << std::endl;
    EXPECT_TRUE(fnOpenWithDefaultApplication("/tmp/a b $(ls)"));
}

TEST(ZPVindleOpenerTest, ExecutesTheOpenerWithoutShell)
{
    if (std::getenv("VINDLE_STRACE_SUBJECT"))
        GTEST_SKIP();
    const std::string log = testing::TempDir() + "/vindle-opener-strace.txt";
    // /proc/<pid>/exe starts this same test program; the number is written out because "self"
    // would refer to the process that resolves it, not to this one. -f follows the child processes
    // that start the opener, and -s 512 keeps long arguments from being cut short in the log.
    const std::string out = vindle_test::run(
        "VINDLE_STRACE_SUBJECT=1 strace -f -s 512 -e trace=execve -o " + vindle_test::shell_quoted(log)
        + " /proc/" + std::to_string(::getpid()) + "/exe --gtest_filter=ZPVindleOpenerTest.StraceSubject");
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    const std::string trace = text.str();
    const auto at = out.find("STUB ");
    ASSERT_NE(std::string::npos, at) << out;
    // Takes the text between the 5-character marker and the line end. For "STUB /t/bin" at
    // position 0 the newline is at 11, so 11 - 0 - 5 = 6 characters, "/t/bin", are taken.
    const std::string bin = out.substr(at + 5, out.find('\n', at) - at - 5);
    // The whole argument list is matched: the program name and one unsplit argument, with "$(ls)"
    // still in its literal form.
    EXPECT_NE(std::string::npos,
              trace.find("execve(\"" + bin + "/xdg-open\", [\"xdg-open\", \"/tmp/a b $(ls)\"]"))
        << trace;
    // "-c" is how a command string is given to a shell, so its absence from every traced start
    // shows that none was used in between.
    EXPECT_EQ(std::string::npos, trace.find("\"-c\"")) << trace;
}
} // namespace

namespace
{
// Two handlers that differ only in the type thrown: the application's own error and a standard
// exception.
struct ThrowingHandler : wxEvtHandler
{
    void zub_error(wxEvent&) { throw ZubError(1003); }
    void other(wxEvent&) { throw std::runtime_error("other"); }
};

TEST(ZPVindleConsoleShellTest, HandlerZubErrorIsLoggedOthersPropagate)
{
    auto* previous = wxApp::GetInstance();
    {
        ZPVindleConsoleShell shell;
        ThrowingHandler handler;
        wxIdleEvent event;
        // The cast turns a member function of the derived handler into the toolkit's general
        // handler type, which HandleEvent calls on the object passed in.
        EXPECT_NO_THROW(shell.HandleEvent(
            &handler, static_cast<wxEventFunction>(&ThrowingHandler::zub_error), event));
        // Exceptions of other types must leave HandleEvent untouched, so that failures the
        // application does not know are not swallowed.
        EXPECT_THROW(shell.HandleEvent(&handler,
                                       static_cast<wxEventFunction>(&ThrowingHandler::other), event),
                     std::runtime_error);
        EXPECT_EQ(-1, shell.FilterEvent(event));
    }
    IZPDCFileSystemPlugin::uninstall_all();
    wxApp::SetInstance(previous);
}
} // namespace
