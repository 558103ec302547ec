// The progress user interface with a fake clock and a fake view: zones, scales, the dialog's
// creation, pacing, cancellation, closing, log flushing, the asking forms and workers.
#include "pallwick/common/src/services/NQProgressUserInterface.h"

#include "Zub/zublib/core/ZubThreadData.h"
#include "Zub/zublib/core/ZubWatched.h"
#include "tests/pallwick/common/src/services/NQUserInterfaceFakes.h"

#include <condition_variable>
#include <deque>
#include <gtest/gtest.h>
#include <thread>

namespace
{

// Fake time in milliseconds. It is atomic because the worker test advances it from a second thread
// while the main thread is waiting.
std::atomic<std::int64_t> g_now{0};
// Counted so that YieldIsPaced can prove that a yield which is not due costs a single clock
// reading.
std::atomic<int> g_clock_reads{0};
std::int64_t fake_clock()
{
    ++g_clock_reads;
    return g_now.load();
}

std::thread::id g_main_id;

class FakeView;

// Stands in for the progress window and records what it was told. Tests set stop, can_close,
// auto_close or shown to play the user. Being watchable lets the interface notice its end without
// owning it: FakeView owns the object, and destroy() merely announces the end.
class FakeDialog : public ZubWatchableForwarder<ZubWatchable>, public INQProgressDialog
{
public:
    explicit FakeDialog(FakeView& view) : view(view) {}
    ~FakeDialog() override { kill_watchable(); }

    ZubWatchable* get_watchable() override { return this; }
    bool update(std::int64_t value, const wxString& message) override;
    void set_range(std::int64_t maximum) override { range = maximum; }
    int get_style() const override { return style; }
    void add_style(int bits) override { style |= bits; }
    void set_label(const wxString& text) override { label = text; }
    bool is_shown() const override { return shown; }
    void destroy() override;
    bool can_close_at_once() const override { return can_close; }
    bool get_auto_close() const override { return auto_close; }
    void set_auto_close(bool on) override { auto_close = on; }
    // A false result must leave the entries pending, so the interface can hand them to the log
    // window instead. With a view, next_pending is called until it gives null, and the texts are
    // copied.
    bool flush_into_log_view(NQUILog& log) override
    {
        if (!has_log_view)
            return false;
        while (NQUILog::SLogEntry* entry = log.next_pending())
            logged.push_back(entry->message.utf8_string());
        return true;
    }

    FakeView& view;
    wxString title, message, label;
    std::int64_t range = 0;
    int style = 0;
    bool shown = true, can_close = true, auto_close = false, has_log_view = false;
    // stop is what update() returns, so true there means cancel, the opposite sense of yield().
    bool stop = false, destroyed = false;
    std::vector<std::pair<std::int64_t, std::string>> updates;
    std::vector<std::string> logged;
};

class FakeLogWindow : public ZubWatchableForwarder<ZubWatchable>, public INQLogWindow
{
public:
    ~FakeLogWindow() override { kill_watchable(); }
    ZubWatchable* get_watchable() override { return this; }
    void flush_ui_log(NQUILog& log) override
    {
        ++flushes;
        while (NQUILog::SLogEntry* entry = log.next_pending())
            logged.push_back(entry->message.utf8_string());
    }
    bool is_visible() const override { return visible; }

    bool visible = true;
    int flushes = 0;
    std::vector<std::string> logged;
};

class FakeView : public INQProgressView
{
public:
    // Every window call is made on the main thread.
    void call()
    {
        // Off-main calls are counted rather than asserted here; the worker test checks at its end
        // that the count is still 0.
        ++calls;
        if (std::this_thread::get_id() != g_main_id)
            ++off_main_calls;
    }

    INQProgressDialog* create_dialog(const wxString& title, const wxString& message,
                                     std::int64_t range, wxWindow* parent, int style) override
    {
        call();
        auto dialog = std::make_unique<FakeDialog>(*this);
        dialog->title = title;
        dialog->message = message;
        dialog->range = range;
        dialog->style = style;
        parents.push_back(parent);
        // Ownership goes to dialogs, while created keeps plain pointers in order of creation. Both
        // last as long as the view, so tests may read a dialog after the interface destroyed it.
        created.push_back(dialog.get());
        dialogs.push_back(std::move(dialog));
        return created.back();
    }
    void process_events() override
    {
        call();
        ++events;
    }
    bool main_loop_running() const override { return loop_running; }
    void wait_for_user() override
    {
        call();
        ++waits;
        // The hook plays the user while the interface waits at the end of a zone. It has to hide
        // the dialog at some point, or that wait would not end.
        if (on_wait)
            on_wait();
    }
    // Records the request without sleeping or moving the fake clock. It skips call() because
    // sleeping touches no window and so is not tied to the main thread.
    void sleep_ms(int milliseconds) override { sleeps.push_back(milliseconds); }
    void post_to_main_thread(std::function<void()> work) override
    {
        std::lock_guard<std::mutex> guard(lock);
        posted.push_back(std::move(work));
        ++posts;
        signal.notify_all();
    }
    void run_posted_work() override { drain(); }
    // Runs what was posted, on the calling (main) thread.
    int drain()
    {
        int ran = 0;
        for (;;)
        {
            std::function<void()> work;
            {
                std::lock_guard<std::mutex> guard(lock);
                if (posted.empty())
                    return ran;
                work = std::move(posted.front());
                posted.pop_front();
            }
            // Run after the lock is released: the work may post again, and std::mutex cannot be
            // taken twice by one thread. Work posted meanwhile is picked up by the same loop, in
            // order.
            work();
            ++ran;
        }
    }

    int show_message_box(const wxString& text, const wxString& caption, int style,
                         wxWindow* parent) override
    {
        call();
        asked.push_back({"box", text.utf8_string(), caption.utf8_string(), style, parent});
        if (on_ask)
            on_ask();
        return box_result;
    }
    void show_in_status_bar(const wxString& text, wxWindow* scope) override
    {
        call();
        asked.push_back({"status", text.utf8_string(), "", 0, scope});
    }
    // The hook runs before the result is chosen, so a test can throw from it. With question_error
    // set, the error comes back with a text, and both answer and remember stay as they were.
    ZubError ask_question(const wxString& text, const wxString& caption,
                          const STriStateQuestionAnswers&, ZubTriState, ZubTriState& answer,
                          std::int32_t help, bool* remember, long style, wxWindow* parent) override
    {
        call();
        asked.push_back(
            {"question", text.utf8_string(), caption.utf8_string(), int(style), parent, help});
        if (on_ask)
            on_ask();
        if (question_error != 0)
            return ZubError(question_error, "the box failed");
        answer = question_answer;
        if (remember)
            *remember = question_remember;
        return ZubError();
    }
    wxString get_text_from_user(const wxString& message, const wxString& caption,
                                const wxString& default_value, wxWindow* parent) override
    {
        call();
        asked.push_back({"text", message.utf8_string(), caption.utf8_string(), 0, parent});
        if (on_ask)
            on_ask();
        defaults.push_back(default_value.utf8_string());
        return typed;
    }
    // The initial selection is recorded in the style field. A choice_result of -1 plays the cancel
    // button and returns 1004 without touching the text.
    ZubError ask_choice_with_text(const wxString& message, const wxArrayString&,
                                  const wxString& caption, int initial, wxString& text,
                                  wxWindow* parent) override
    {
        call();
        asked.push_back({"combo", message.utf8_string(), caption.utf8_string(), initial, parent});
        if (choice_result == -1)
            return ZubError(1004);
        text = typed;
        return ZubError();
    }
    int get_single_choice_index(const wxString& message, const wxString& caption,
                                const wxArrayString&, wxWindow* parent) override
    {
        call();
        asked.push_back({"single", message.utf8_string(), caption.utf8_string(), 0, parent});
        if (on_ask)
            on_ask();
        return choice_result;
    }

    struct SAsked
    {
        std::string kind, text, caption;
        int style = 0;
        wxWindow* parent = nullptr;
        int help = 0;
    };

    int calls = 0, off_main_calls = 0, events = 0, waits = 0, posts = 0;
    bool loop_running = true;
    std::function<void()> on_wait, on_ask;
    std::vector<int> sleeps;
    std::vector<wxWindow*> parents;
    std::vector<FakeDialog*> created;
    std::vector<std::unique_ptr<FakeDialog>> dialogs;
    std::vector<SAsked> asked;
    std::vector<std::string> defaults;
    int box_result = 4;
    ZubTriState question_answer = 1;
    bool question_remember = false;
    int question_error = 0;
    wxString typed;
    int choice_result = 0;
    std::mutex lock;
    std::condition_variable signal;
    std::deque<std::function<void()>> posted;
};

bool FakeDialog::update(std::int64_t value, const wxString& text)
{
    view.call();
    updates.push_back({value, text.utf8_string()});
    return stop;
}

void FakeDialog::destroy()
{
    // Kept until the view goes, so tests can still read what it showed.
    view.call();
    destroyed = true;
    shown = false;
    // Tells the watchers that the dialog is gone although the object still exists, so
    // get_progress_dialog() gives null from here on.
    kill_watchable();
}

class TestUI : public NQProgressUserInterface
{
public:
    // Takes ownership of the view, which is why the fixture keeps just a plain pointer and must
    // not delete it.
    explicit TestUI(FakeView* view) : NQProgressUserInterface(std::unique_ptr<FakeView>(view)) {}
    wxWindow* ui_get_scope() const override { return scope; }
    void ui_flushed_logs_hidden() override { ++hidden; }

    wxWindow* scope = reinterpret_cast<wxWindow*>(0x1234);
    int hidden = 0;
};

// A progress object worth a fixed value.
class FixedProgress : public Zub::INoLockProgress
{
public:
    explicit FixedProgress(std::uint64_t value) : value(value) {}
    void add_ref(int) override { ++refs; }
    bool release(int) override
    {
        // The count starts at 0, so the first add_ref brings it to 1 and the matching release to
        // 0, which deletes the object. Nothing of the object may be touched after that.
        if (--refs > 0)
            return false;
        delete this;
        return true;
    }
    int32_t get_ref_count(int) const override { return refs; }
    std::uint64_t get_value() const override { return value; }
    std::uint64_t get_maximum() const override { return 100; }

    std::uint64_t value;
    int refs = 0;
};

bool g_option = false;
int g_option_sets = 0;
int g_async_runs = 0;
bool get_option(int index)
{
    return index == 0 && g_option;
}
void set_option(int index, bool value)
{
    if (index == 0)
    {
        g_option = value;
        ++g_option_sets;
    }
}
void run_async()
{
    ++g_async_runs;
}

class ProgressUITest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_main_id = std::this_thread::get_id();
        g_now = 10'000'000;
        // Clock and hooks are static, so they go in before the interface is constructed: its time
        // gates then start from fake time. The old clock is kept for TearDown.
        previous_clock = NQUserInterface::set_clock(&fake_clock);
        g_option = false;
        g_option_sets = 0;
        g_async_runs = 0;
        NQProgressUserInterface::set_application_hooks({&get_option, &set_option, &run_async});
        view = new FakeView;
        ui = std::make_unique<TestUI>(view);
    }
    void TearDown() override
    {
        // The interface goes first, while the fake clock and hooks are still in place. It takes
        // the view with it, so view dangles from here on.
        ui.reset();
        NQUserInterface::set_clock(previous_clock);
        NQProgressUserInterface::set_application_hooks({});
    }
    void advance(std::int64_t ms) { g_now += ms; }
    FakeDialog* dialog() { return static_cast<FakeDialog*>(ui->get_progress_dialog()); }

    vindle_test::ScopedActiveTarget target{nullptr};
    NQUserInterface::ClockFunction previous_clock = nullptr;
    FakeView* view = nullptr;
    std::unique_ptr<TestUI> ui;
};

} // namespace

TEST_F(ProgressUITest, TotalsGiveDivisorAndRange)
{
    struct SCase
    {
        std::int64_t total, divisor, range;
    };
    // The divisor brings a total into the range of a signed 32-bit int and matches total /
    // 2147483647 + 1 in whole numbers: 10000000000 gives 4 + 1 = 5 and a range of 2000000000,
    // while 2147483647 already gives 2. A zero total still gets a range of 1.
    for (const SCase& c :
         {SCase{10000000000, 5, 2000000000}, SCase{4294967294, 3, 1431655764}, SCase{0, 1, 1},
          SCase{2147483646, 1, 2147483646}, SCase{2147483647, 2, 1073741823}})
    {
        ui->enter_progress_zone(0);
        ui->setup_progress(0, c.total);
        EXPECT_EQ(ui->get_divisor(), c.divisor) << c.total;
        EXPECT_EQ(ui->get_range(), c.range) << c.total;
        ui->leave_progress_zone();
    }
    ui->enter_progress_zone(0);
    ui->setup_progress(0, 10000000000);
    // The full total is 2000000000 after division, yet the value comes out one short of the range.
    ui->report_progress(0, 10000000000);
    EXPECT_EQ(ui->progress_value(), 1999999999);
    ui->setup_progress(1, 50);
    ui->setup_progress(-1, 50);
    EXPECT_EQ(ui->get_range(), 2000000000);
    ui->leave_progress_zone();
}

TEST_F(ProgressUITest, TypeZeroDialogAppearsOnlyAfterOneSecond)
{
    ui->enter_progress_zone(0);
    advance(999);
    EXPECT_TRUE(ui->yield());
    ui->leave_progress_zone();
    EXPECT_TRUE(view->created.empty());

    ui->enter_progress_zone(0);
    // The new zone starts its own second: the 999 ms of the zone before do not count, and this
    // yield at 1001 ms is past the limit.
    advance(1001);
    EXPECT_TRUE(ui->yield());
    ASSERT_EQ(view->created.size(), 1u);
    FakeDialog* shown = dialog();
    EXPECT_EQ(shown->style, 0xb);
    EXPECT_EQ(shown->title, "Work in progress");
    EXPECT_EQ(shown->message, "Working...");
    EXPECT_EQ(shown->range, 100);
    EXPECT_EQ(view->parents[0], ui->scope);
    // A total arriving now adds the time rows and the new maximum.
    ui->setup_progress(0, 500);
    // This is the earlier 0xb with 0x50 added to a dialog that is already open. The second zone
    // below gets the same style at creation, as its total came first.
    EXPECT_EQ(shown->style, 0x5b);
    EXPECT_EQ(shown->range, 500);
    ui->leave_progress_zone();
    EXPECT_TRUE(view->created[0]->destroyed);

    ui->enter_progress_zone(0);
    ui->setup_progress(0, 500);
    advance(1001);
    ui->yield();
    ASSERT_EQ(view->created.size(), 2u);
    EXPECT_EQ(dialog()->style, 0x5b);
    ui->leave_progress_zone();
}

TEST_F(ProgressUITest, TypesOneAndThreeShowTheDialogAtEntry)
{
    // The styles of the two types differ by 0x800 alone, and both contain 0x5b though no total was
    // set. No time passes here, so the dialog cannot come from the one-second rule.
    for (auto [type, style] : {std::pair{1, 0xd5b}, std::pair{3, 0x55b}})
    {
        ui->enter_progress_zone(type);
        ASSERT_NE(dialog(), nullptr) << type;
        EXPECT_EQ(dialog()->style, style);
        ui->leave_progress_zone();
        EXPECT_EQ(ui->get_progress_dialog(), nullptr);
    }
}

TEST_F(ProgressUITest, OnlyTheOutermostZoneCreatesAndClosesTheDialog)
{
    ui->set_work_type_title(ZubDescStr("ignored before the zone"));
    ui->enter_progress_zone(0);
    // Alone, type 1 would show a dialog at once. Nested, it just raises the depth, and the type of
    // the outer zone stays in force.
    ui->enter_progress_zone(1);
    EXPECT_TRUE(view->created.empty());
    EXPECT_EQ(ui->get_zone_type(), 0);
    advance(1001);
    ui->yield();
    ASSERT_EQ(view->created.size(), 1u);
    ui->set_work_type_title(ZubDescStr("Comparing"));
    EXPECT_EQ(dialog()->label, "Comparing");
    ui->leave_progress_zone();
    EXPECT_NE(dialog(), nullptr);
    EXPECT_EQ(ui->get_zone_depth(), 1);
    ui->leave_progress_zone();
    EXPECT_EQ(ui->get_progress_dialog(), nullptr);
    EXPECT_EQ(ui->get_zone_depth(), 0);
    EXPECT_TRUE(ui->yield());
}

TEST_F(ProgressUITest, ScalesAddUp)
{
    ui->enter_progress_zone(0);
    // The root scale starts at 1, not 0, and this 1 is part of the root sums below.
    EXPECT_EQ(ui->scale_position(0), 1);
    EXPECT_EQ(ui->progress_value(), 1);

    const int sub = ui->enter_progress_scale(0, 1, 1, 0);
    EXPECT_GT(sub, 0);
    // The object's value adds to its scale without a report: 1 for the root plus 40 gives 41, and
    // the 3 reported to inner then makes 44.
    ui->set_progress_scale_object(sub, ZubSmartPtr<Zub::INoLockProgress>(new FixedProgress(40)));
    EXPECT_EQ(ui->scale_position(0), 41);
    const int inner = ui->enter_progress_scale(sub, 10, 0, 0);
    ui->report_progress(inner, 3);
    EXPECT_EQ(ui->scale_position(0), 44);
    // Leaving a scale takes its children along and removes their share, so the root falls from 44
    // to 1.
    ui->leave_progress_scale(sub);
    EXPECT_EQ(ui->scale_position(0), 1);
    ui->report_progress(inner, 7); // gone with its parent: nothing
    EXPECT_EQ(ui->scale_position(inner), 0);

    // The last argument is a starting offset: 10 + 100 reported gives 110 for this scale, and 1 +
    // 110 gives 111 for the root.
    const int big = ui->enter_progress_scale(0, 200, 0, 10);
    ui->report_progress(big, 100);
    EXPECT_EQ(ui->scale_position(big), 110);
    EXPECT_EQ(ui->scale_position(0), 111);
    // Scale of another size: 50 of 100 own units cover half its 200 parent units.
    const int half = ui->enter_progress_scale(big, 100, 0, 0);
    ui->report_progress(half, 50);
    EXPECT_EQ(ui->scale_position(big), 160);
    EXPECT_EQ(ui->enter_progress_scale(99999, 1, 0, 0), -1);
    const int empty = ui->enter_progress_scale(0, 0, 0, 5);
    ui->report_progress(empty, 3);
    EXPECT_EQ(ui->scale_position(empty), 5); // no division by zero

    // Reporting redraws nothing.
    const int calls = view->calls;
    ui->report_progress(0, 5);
    EXPECT_EQ(view->calls, calls);
    ui->leave_progress_scale(0);
    ui->leave_progress_scale(-1);
    ui->leave_progress_zone();

    // A new zone starts from the root alone.
    ui->enter_progress_zone(0);
    EXPECT_EQ(ui->scale_position(0), 1);
    ui->leave_progress_zone();
}

TEST_F(ProgressUITest, YieldIsPaced)
{
    FakeLogWindow window;
    ui->set_log_window(&window);
    ui->enter_progress_zone(0);
    advance(1001);
    ui->yield();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(view->events, 1);

    // Not due: one clock reading, no view call.
    const int calls = view->calls;
    for (int i = 0; i < 10; ++i)
    {
        // Ten steps of 20 ms end at exactly 200 ms after the last refresh, which is still not due.
        // The single millisecond after the loop makes it due.
        advance(20);
        g_clock_reads = 0;
        EXPECT_TRUE(ui->yield());
        EXPECT_EQ(g_clock_reads, 1);
    }
    EXPECT_EQ(view->calls, calls);
    advance(1); // 201 ms since the refresh
    ui->yield();
    EXPECT_EQ(view->events, 2);
    EXPECT_EQ(dialog()->updates.size(), 2u);

    // Logs: flushed through yield at most every 5 s (the gate started with the interface).
    ui->log_with_date(5, "first", "", wxDateTime::Now());
    int flushed_at = 0;
    // 1202 ms have passed since the interface was built, so with 201 ms a step a 5 s gate opens at
    // step 19 (5021 ms) and then about 25 steps later.
    for (int step = 1; step <= 60; ++step)
    {
        advance(201);
        ui->yield();
        if (window.flushes > 0 && flushed_at == 0)
            flushed_at = step;
        // A fresh entry per step keeps the log filled, so the flush count is limited by the gate
        // and not by an empty log.
        ui->log_with_date(5, wxString::Format("entry %d", step), "", wxDateTime::Now());
    }
    EXPECT_GT(flushed_at, 0);
    EXPECT_LE(window.flushes, 3); // 60 x 201 ms is about 12 s
    EXPECT_GE(window.flushes, 2);

    // The hint holds everything back for another second.
    ui->probably_leaving_progress_zone_soon();
    const int events = view->events;
    advance(999);
    ui->yield();
    EXPECT_EQ(view->events, events);
    advance(2);
    ui->yield();
    EXPECT_EQ(view->events, events + 1);
    ui->leave_progress_zone();
    ui->set_log_window(nullptr);
}

TEST_F(ProgressUITest, NoProgressStretchKeepsTheDialogAway)
{
    FakeLogWindow window;
    ui->set_log_window(&window);
    ui->enter_progress_zone(0);
    ui->no_progress_zone(true);
    ui->log_with_date(5, "kept", "", wxDateTime::Now());
    // 40 steps of 300 ms make 12 s, well past both the second after which a dialog would appear
    // and the 5 s between log flushes.
    for (int i = 0; i < 40; ++i)
    {
        advance(300);
        EXPECT_TRUE(ui->yield());
    }
    EXPECT_TRUE(view->created.empty());
    EXPECT_EQ(window.flushes, 0);
    EXPECT_GE(view->events, 30); // events still run
    // Ending the stretch starts the one-second wait afresh: the 12 s spent inside it do not count
    // towards the dialog.
    ui->no_progress_zone(false);
    advance(999);
    ui->yield();
    EXPECT_TRUE(view->created.empty());
    advance(2);
    ui->yield();
    EXPECT_EQ(view->created.size(), 1u);
    ui->leave_progress_zone();
    // Closing the zone flushes.
    EXPECT_EQ(window.logged, std::vector<std::string>{"kept"});
}

TEST_F(ProgressUITest, CancelIsStickyUntilTheZoneCloses)
{
    ui->enter_progress_zone(1);
    advance(1001);
    EXPECT_TRUE(ui->yield());
    // The interface learns of this from the return value of update(), which it calls at a due
    // yield, hence the 201 ms before the next check.
    dialog()->stop = true;
    advance(201);
    EXPECT_FALSE(ui->yield());
    advance(1);
    EXPECT_FALSE(ui->yield()); // not due: still false
    // The user's dialog goes; the work stays cancelled.
    dialog()->destroy();
    EXPECT_EQ(ui->get_progress_dialog(), nullptr);
    advance(201);
    EXPECT_FALSE(ui->yield());
    int never = 0;
    // Without limit and with a condition that stays false, this wait ends because the cancelled
    // state is kept apart from the dialog, which is gone by now.
    EXPECT_FALSE(ui->vrb_wait_until([](void*) { return false; }, &never, -1));
    ui->leave_progress_zone();
    EXPECT_FALSE(ui->is_cancelled());

    // A destroyed dialog is made again at the next due yield.
    ui->enter_progress_zone(0);
    advance(1001);
    ui->yield();
    ASSERT_NE(dialog(), nullptr);
    // This time nobody cancelled before the dialog went, so yield stays true and the open zone
    // gets a new dialog.
    dialog()->destroy();
    advance(201);
    EXPECT_TRUE(ui->yield());
    EXPECT_NE(dialog(), nullptr);
    ui->leave_progress_zone();
}

TEST_F(ProgressUITest, WaitUntilPollsSleepsAndCounts)
{
    int polls = 0;
    auto never = [](void* data)
    {
        ++*static_cast<int*>(data);
        return false;
    };
    EXPECT_FALSE(ui->vrb_wait_until(never, &polls, 0));
    EXPECT_EQ(polls, 1);
    EXPECT_TRUE(view->sleeps.empty());

    polls = 0;
    // The fake clock stands still, so the limit is used up by the three 1 ms sleeps and not by
    // elapsed time. The asynchronous work hook runs once per round.
    EXPECT_FALSE(ui->vrb_wait_until(never, &polls, 3));
    EXPECT_EQ(view->sleeps, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(g_async_runs, 3);

    // Without limit: waits until the condition holds.
    view->sleeps.clear();
    int left = 500;
    auto countdown = [](void* data) { return --*static_cast<int*>(data) <= 0; };
    EXPECT_TRUE(ui->vrb_wait_until(countdown, &left, -1));
    // The 500th poll is the first to succeed. At two polls a round it falls in round 250, before
    // that round's sleep, which leaves 249.
    EXPECT_EQ(view->sleeps.size(), 249u); // two polls per round
    for (int slept : view->sleeps)
        ASSERT_EQ(slept, 1);
}

TEST_F(ProgressUITest, DialogWithErrorsStaysOpenUntilDismissed)
{
    g_option = true;
    ui->enter_progress_zone(1);
    FakeDialog* shown = dialog();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->auto_close);
    // A dialog that cannot close at once keeps the zone's end waiting for the user. Since
    // auto_close started from the option, unticking it here must be written back as false.
    shown->can_close = false;
    shown->auto_close = false; // the user unticks the box
    ui->report_progress(0, 30);
    view->on_wait = [&]
    {
        if (view->waits == 3)
            shown->shown = false; // the user dismisses it
    };
    ui->leave_progress_zone();
    EXPECT_EQ(view->waits, 3);
    ASSERT_GE(shown->updates.size(), 1u);
    EXPECT_EQ(shown->updates[0].first, 100); // the full range first
    EXPECT_FALSE(g_option);
    EXPECT_EQ(g_option_sets, 1);
    EXPECT_TRUE(view->created[0]->destroyed);

    // The saved false is what the new dialog starts with. It can close at once, so leaving does
    // not wait; a wait would hang, as the hook acts at the third wait alone. The option is written
    // again though its value did not change.
    ui->enter_progress_zone(1);
    EXPECT_FALSE(dialog()->auto_close);
    ui->leave_progress_zone();
    EXPECT_EQ(g_option_sets, 2);

    // Type 3 keeps the option alone; without a main loop nobody waits.
    view->loop_running = false;
    // Two rules at once: a type 3 zone must not write the option, and with no main loop running,
    // leaving must not wait even for a dialog that cannot close at once.
    ui->enter_progress_zone(3);
    dialog()->can_close = false;
    const int waits = view->waits;
    ui->leave_progress_zone();
    EXPECT_EQ(view->waits, waits);
    EXPECT_EQ(g_option_sets, 2);
}

TEST_F(ProgressUITest, FlushGoesToTheDialogLogViewElseTheLogWindow)
{
    FakeLogWindow window;
    ui->set_log_window(&window);
    ui->log_with_date(1, "one", "", wxDateTime::Now());
    ui->flush_logs();
    EXPECT_EQ(window.logged, std::vector<std::string>{"one"});
    EXPECT_EQ(ui->hidden, 0);

    ui->enter_progress_zone(1);
    dialog()->has_log_view = true;
    ui->log_with_date(2, "two", "", wxDateTime::Now());
    ui->flush_logs();
    EXPECT_EQ(dialog()->logged, std::vector<std::string>{"two"});
    ui->leave_progress_zone();

    // Entries are refused at the moment of logging, so ending the stretch does not bring them
    // back.
    ui->no_log_zone(true);
    EXPECT_FALSE(ui->ui_is_logging());
    ui->log_with_date(1, "dropped", "", wxDateTime::Now());
    ui->no_log_zone(false);
    ui->flush_logs();
    EXPECT_EQ(window.logged.size(), 1u);

    window.visible = false;
    ui->log_with_date(1, "hidden", "", wxDateTime::Now());
    ui->flush_logs();
    EXPECT_EQ(ui->hidden, 1);
    EXPECT_EQ(window.logged.back(), "hidden");

    // A destroyed log window is simply absent.
    {
        FakeLogWindow brief;
        ui->set_log_window(&brief);
    }
    EXPECT_EQ(ui->get_log_window(), nullptr);
    ui->log_with_date(1, "nowhere", "", wxDateTime::Now());
    ui->flush_logs();
    EXPECT_TRUE(ui->get_log()->has_pending());
}

TEST_F(ProgressUITest, MessageObeysFlagsAndLeavesTheStretch)
{
    int depth_seen = -1;
    // Reads the depth while the box is open, which shows that the box is shown inside a
    // no-progress stretch, with the progress dialog kept away.
    view->on_ask = [&] { depth_seen = ui->get_no_progress_depth(); };

    ui->set_messages_enabled(false);
    EXPECT_EQ(ui->message("text", "cap", wxYES_NO, false), 16);
    EXPECT_TRUE(view->asked.empty());
    ui->set_messages_enabled(true);

    // The 0x40000000 bit sends the text to the status bar, and the call returns 16 as it does with
    // messages off, without opening a box.
    EXPECT_EQ(ui->message("status", "cap", 0x40000000 | wxOK, false), 16);
    ASSERT_EQ(view->asked.size(), 1u);
    EXPECT_EQ(view->asked[0].kind, "status");
    EXPECT_EQ(view->asked[0].parent, ui->scope);

    view->box_result = 2;
    // The top bit is for the interface itself: it is removed, and the box sees 0xa.
    EXPECT_EQ(ui->message("box", "cap", int(0x8000000au), false), 2);
    EXPECT_EQ(view->asked[1].kind, "box");
    EXPECT_EQ(view->asked[1].style, 0xa);
    EXPECT_EQ(depth_seen, 1);
    EXPECT_EQ(ui->get_no_progress_depth(), 0);

    // An exception from the box must pass through and still end the stretch, or later progress
    // dialogs would stay away.
    view->on_ask = [] { throw ZubError(1024); };
    EXPECT_THROW(ui->message("box", "cap", wxOK, false), ZubError);
    EXPECT_EQ(ui->get_no_progress_depth(), 0);
}

TEST_F(ProgressUITest, AskQuestionUsesTheBoxOrTheDefault)
{
    ui->set_prompts_enabled(false);
    ZubTriState answer = 2;
    bool remember = false;
    EXPECT_EQ(int(ui->ask_question(ZubDescStr("Go on?"), STriStateQuestionAnswers(), 0, &remember,
                                   answer, 7)),
              0);
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(remember);
    EXPECT_TRUE(view->asked.empty());

    ui->set_prompts_enabled(true);
    int depth_seen = -1;
    view->on_ask = [&] { depth_seen = ui->get_no_progress_depth(); };
    remember = false;
    view->question_remember = true;
    EXPECT_EQ(int(ui->ask_question(ZubDescStr("Go on?"), STriStateQuestionAnswers(), 0, &remember,
                                   answer, 7)),
              0);
    ASSERT_EQ(view->asked.size(), 1u);
    EXPECT_EQ(view->asked[0].caption, "Nordtafel");
    EXPECT_EQ(view->asked[0].style, 1024);
    EXPECT_EQ(view->asked[0].help, 7);
    EXPECT_EQ(view->asked[0].parent, ui->scope);
    EXPECT_EQ(answer, 1);
    EXPECT_TRUE(remember);
    EXPECT_EQ(depth_seen, 1);
    EXPECT_EQ(ui->get_no_progress_depth(), 0);
}

TEST_F(ProgressUITest, PromptText)
{
    ZubDescStr value("before");
    ui->set_prompts_enabled(false);
    EXPECT_FALSE(ui->prompt_text(ZubDescStr("Name?"), value, ZubDescStr(), ZubDescStr("x")));
    EXPECT_EQ(value.to_wx(), "before");
    ui->set_prompts_enabled(true);

    view->typed = "";
    // Empty input counts as no answer, but it is still stored: value loses its text, unlike with
    // prompts switched off, where it is kept.
    EXPECT_FALSE(ui->prompt_text(ZubDescStr("Name?"), value, ZubDescStr(), ZubDescStr("x")));
    EXPECT_TRUE(value.is_empty());
    EXPECT_EQ(view->asked[0].caption, "Input text");
    EXPECT_EQ(view->defaults[0], "x");

    view->typed = "abc";
    EXPECT_TRUE(ui->prompt_text(ZubDescStr("Name?"), value, ZubDescStr("Own"), ZubDescStr()));
    EXPECT_EQ(value.to_wx(), "abc");
    EXPECT_EQ(view->asked[1].caption, "Own");
    EXPECT_EQ(ui->get_no_progress_depth(), 0);
}

TEST_F(ProgressUITest, AskChoice)
{
    wxArrayString choices;
    choices.Add("a");
    choices.Add("b");
    choices.Add("c");
    int selection = 9;
    ZubDescStr text("typed before");

    ui->set_prompts_enabled(false);
    EXPECT_EQ(
        int(ui->ask_choice(ZubDescStr("Pick"), choices, selection, ZubDescStr("Cap"), 1, &text)),
        1015);
    EXPECT_TRUE(view->asked.empty());
    ui->set_prompts_enabled(true);

    // A text pointer selects the form with free typing, which writes the text and leaves selection
    // at 9. A null pointer, further below, selects the plain list, which writes the index.
    view->typed = "b";
    EXPECT_EQ(
        int(ui->ask_choice(ZubDescStr("Pick"), choices, selection, ZubDescStr("Cap"), 1, &text)),
        0);
    EXPECT_EQ(text.to_wx(), "b");
    EXPECT_EQ(selection, 9);
    EXPECT_EQ(view->asked[0].kind, "combo");
    EXPECT_EQ(view->asked[0].style, 1); // the initial selection

    view->choice_result = -1;
    EXPECT_EQ(
        int(ui->ask_choice(ZubDescStr("Pick"), choices, selection, ZubDescStr("Cap"), 1, &text)),
        1004);
    EXPECT_EQ(text.to_wx(), "b");

    view->choice_result = 2;
    EXPECT_EQ(
        int(ui->ask_choice(ZubDescStr("Pick"), choices, selection, ZubDescStr("Cap"), 1, nullptr)),
        0);
    EXPECT_EQ(selection, 2);
    view->choice_result = -1;
    EXPECT_EQ(
        int(ui->ask_choice(ZubDescStr("Pick"), choices, selection, ZubDescStr("Cap"), 1, nullptr)),
        1004);
    EXPECT_EQ(ui->get_no_progress_depth(), 0);
}

TEST_F(ProgressUITest, WorkersPostWindowWorkToTheMainThread)
{
    ui->enter_progress_zone(0);
    advance(1001);
    ui->yield();
    ASSERT_NE(dialog(), nullptr);
    const int posts_before = view->posts;

    std::atomic<bool> done{false};
    ZubTriState answer = 2;
    bool remember = false;
    ZubError question_result(1099);
    bool yielded = false;
    std::thread worker(
        [&]
        {
            ui->setup_progress(0, 1000);
            ui->set_work_type_title(ZubDescStr("Copying"));
            ui->report_progress(0, 400);
            ui->report_current_work(ZubDescStr("file 1"));
            ui->report_current_work(ZubDescStr("file 2"));
            advance(201);
            yielded = ui->yield();
            for (int i = 0; i < 5; ++i)
            {
                ui->report_progress(0, 500 + i);
                advance(201);
                ui->yield();
            }
            // The worker blocks here until the main thread has run the question and handed back
            // the result, so the main thread must be serving posted work by then.
            question_result = ui->ask_question(ZubDescStr("Overwrite?"), STriStateQuestionAnswers(),
                                               0, &remember, answer, 0);
            zub_release_thread_data();
            done = true;
        });
    // These are read when the question runs on this thread, inside the wait below, so setting them
    // after the worker started comes in time.
    view->question_answer = 1;
    view->question_remember = true;
    // The main thread waits the way work does: through the breaker's wait, which serves the
    // worker's posted work.
    auto is_set = [](void* flag) { return static_cast<std::atomic<bool>*>(flag)->load(); };
    EXPECT_TRUE(ui->vrb_wait_until(is_set, &done, -1));
    worker.join();
    // Work posted after the wait's last round may still be in the queue. It is run first, so the
    // due yield that follows shows the final state: 504, the last of 500 to 504.
    view->drain();
    advance(201);
    ui->yield();

    EXPECT_TRUE(yielded);
    EXPECT_EQ(int(question_result), 0);
    EXPECT_EQ(answer, 1);
    EXPECT_TRUE(remember);
    EXPECT_EQ(view->off_main_calls, 0);
    EXPECT_GT(view->posts, posts_before);
    FakeDialog* shown = dialog();
    EXPECT_EQ(shown->range, 1000);
    EXPECT_EQ(shown->style, 0x5b);
    EXPECT_EQ(shown->label, "Copying");
    bool saw_work_text = false;
    for (const auto& [value, text] : shown->updates)
        saw_work_text = saw_work_text || text == "file 2";
    EXPECT_TRUE(saw_work_text);
    EXPECT_EQ(shown->updates.back().first, 504); // the latest value wins
    ui->leave_progress_zone();
}

TEST_F(ProgressUITest, WorkerQuestionFailuresReachTheWorker)
{
    auto ask_on_worker = [&](ZubError& result, ZubDescStr& detail, bool& threw)
    {
        // The outcome goes out through references and the thread is joined before the return, so
        // result, detail and threw outlive the worker.
        std::atomic<bool> done{false};
        std::thread worker(
            [&]
            {
                ZubTriState answer = 2;
                try
                {
                    result = ui->ask_question(ZubDescStr("Go?"), STriStateQuestionAnswers(), 0,
                                              nullptr, answer, 0);
                    // The description belongs to a thread and was set by the fake on the main one,
                    // so finding it here shows that it was carried over to the worker.
                    detail = ZubError::get_thread_description().message;
                }
                catch (const ZubError& error)
                {
                    threw = true;
                    result = error;
                }
                zub_release_thread_data();
                // Set after the catch, so the main thread's wait ends whether the question
                // returned or threw.
                done = true;
            });
        auto is_set = [](void* flag) { return static_cast<std::atomic<bool>*>(flag)->load(); };
        ui->vrb_wait_until(is_set, &done, -1);
        worker.join();
    };

    view->question_error = 1002;
    ZubError result;
    ZubDescStr detail;
    bool threw = false;
    ask_on_worker(result, detail, threw);
    EXPECT_EQ(int(result), 1002);
    EXPECT_EQ(detail.to_wx(), "the box failed");
    EXPECT_FALSE(threw);

    view->question_error = 0;
    // The throw happens on the main thread inside posted work. It must not leave the main thread's
    // wait but come out of ask_question on the worker.
    view->on_ask = [] { throw ZubError(1024); };
    ask_on_worker(result, detail, threw);
    EXPECT_TRUE(threw);
    EXPECT_EQ(int(result), 1024);
    EXPECT_EQ(ui->get_no_progress_depth(), 0);
}
