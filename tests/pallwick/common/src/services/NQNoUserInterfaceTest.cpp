/*
 * Checks that an interface without a window lets background work run, stop and log while showing
 * and printing nothing. Work polls yield() between steps and treats false as the order to stop, so
 * the tests flip the switches continue_work, process_events and logging and watch what the next
 * calls do. Questions must come back at once with fixed answers, and console input that is ready
 * must stay unread.
 */
#include "pallwick/common/src/services/NQNoUserInterface.h"

#include "tests/pallwick/common/src/services/NQUserInterfaceFakes.h"
#include "tests/pallwick/common/src/services/ScopedConsole.h"

#include <gtest/gtest.h>
#include <wx/app.h>

using vindle_test::RecordingLog;
using vindle_test::ScopedActiveTarget;
using vindle_test::ScopedConsole;

namespace
{

// The comma expression clears both variables during static initialization, before main and so
// before a test runs; the constant exists to carry the calls.
[[maybe_unused]] const int g_no_display = (unsetenv("DISPLAY"), unsetenv("WAYLAND_DISPLAY"), 0);

// A long operation as background work runs it: one yield per step, 1004 when told to stop.
ZubError run_steps(NQUserInterface& ui, int steps, int& done)
{
    // The caller's done is the loop counter itself, so after a stop it holds the steps that were
    // finished: 0 when the first yield already fails.
    for (done = 0; done < steps; ++done)
    {
        if (!ui.yield())
        {
            ZubError::clear_thread_description();
            return ZubError(1004);
        }
    }
    return ZubError();
}

TEST(NQNoUserInterfaceTest, YieldReturnsContinueWorkAndStopsTheWork)
{
    NQNoUserInterface ui;
    EXPECT_TRUE(ui.continue_work);
    EXPECT_TRUE(ui.logging);
    EXPECT_TRUE(ui.process_events);
    int done = -1;
    EXPECT_EQ(0, run_steps(ui, 10, done).code());
    EXPECT_EQ(10, done);

    ui.continue_work = false;
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(ui.yield());
    EXPECT_FALSE(ui.vrb_yield());
    EXPECT_FALSE(ui.viod_yield());
    EXPECT_EQ(1004, run_steps(ui, 10, done).code());
    EXPECT_EQ(0, done);
    // The condition stays false and -1 sets no limit, so this returns just because continue_work
    // is off; otherwise the test would hang.
    EXPECT_FALSE(ui.get_breaker()->vrb_wait_until([](void*) { return false; }, nullptr, -1));
}

TEST(NQNoUserInterfaceTest, YieldProcessesPendingEventsOnlyWhenAsked)
{
    ASSERT_NE(nullptr, wxTheApp);
    NQNoUserInterface ui;
    bool ran = false;
    wxTheApp->CallAfter([&ran] { ran = true; });
    ui.process_events = false;
    EXPECT_TRUE(ui.yield());
    EXPECT_FALSE(ran);
    ui.process_events = true;
    EXPECT_TRUE(ui.yield());
    EXPECT_TRUE(ran);
}

TEST(NQNoUserInterfaceTest, ShowsNothingAndAnswersWithDefaults)
{
    NQNoUserInterface ui;
    ScopedConsole console("y\n");
    EXPECT_EQ(16, ui.message("Shown?", "Caption", wxYES_NO, false));
    EXPECT_EQ(nullptr, ui.ui_get_scope());

    // The start values differ from the expected 0 and true, which shows that the call writes both
    // outputs though nobody was asked.
    ZubTriState answer = 99;
    bool remember = false;
    EXPECT_EQ(0, ui.ask_question(ZubDescStr("Go on?"), STriStateQuestionAnswers::no_yes_cancel, 0,
                                 &remember, answer, 0)
                     .code());
    EXPECT_EQ(0u, answer);
    EXPECT_TRUE(remember);
    ZubDescStr value("kept");
    EXPECT_FALSE(ui.prompt_text(ZubDescStr("Name?"), value, ZubDescStr(), ZubDescStr()));
    int selection = -1;
    EXPECT_EQ(1091, ui.ask_choice(ZubDescStr("Pick"), wxArrayString(), selection, ZubDescStr(), 0,
                                  nullptr)
                        .code());
    EXPECT_EQ("y\n", console.unread_input());
    EXPECT_EQ("", console.finish());
}

TEST(NQNoUserInterfaceTest, KeepsEntriesOnlyWhileLoggingAndNeverPrintsThem)
{
    ScopedActiveTarget scope(new RecordingLog());
    ScopedConsole console("");
    {
        // The interface ends inside this block, so output from its destructor would also reach the
        // console check.
        NQNoUserInterface ui;
        ui.logging = false;
        EXPECT_FALSE(ui.ui_is_logging());
        ui.log_with_date(1, "dropped", wxString(), wxDateTime::Now());
        EXPECT_EQ(0u, ui.get_or_create_log()->get_count());
        ui.logging = true;
        EXPECT_TRUE(ui.ui_is_logging());
        ui.log_with_date(1, "kept", wxString(), wxDateTime::Now());
        ui.set_status_message("status", true);
        ui.flush_logs();
        EXPECT_EQ(1u, ui.get_log()->get_count());
        EXPECT_TRUE(ui.get_log()->has_pending());
    }
    EXPECT_EQ("", console.finish());
}

} // namespace
