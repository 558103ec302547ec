/*
 * Drives the base interface through a fake and checks its default answers, its own log, and its
 * part in the chain of log targets. Entering the outermost zone makes the interface the active
 * target and chains the one before; leaving it puts that one back. A message logged in between
 * goes to the interface and, with chain logging on, further to the chained log, where a recording
 * target shows what arrived. The clock, the main-thread test and the active target are shared by
 * the whole process, so each test that replaces one restores it.
 */
#include "pallwick/common/src/services/NQUserInterface.h"
#include "tests/pallwick/common/src/services/NQUserInterfaceFakes.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <map>
#include <memory>

using vindle_test::FakeUserInterface;
using vindle_test::RecordingLog;
using vindle_test::ScopedActiveTarget;

namespace
{

// The interface is headless: nothing here may need a display.
[[maybe_unused]] const int g_no_display = (unsetenv("DISPLAY"), unsetenv("WAYLAND_DISPLAY"), 0);

TEST(NQUserInterfaceTest, LogLevelOfAnOutcome)
{
    // The codes sit on both sides of the borders: 999 still gives level 2 while 1000 and 1004 give
    // 1. Only 0 gives 5, and a negative code ranks with the small positive ones.
    const std::pair<int, int> cases[] = {{999, 2}, {1000, 1}, {1004, 1}, {0, 5}, {-5, 2}, {1, 2}};
    for (const auto& [code, level] : cases)
        EXPECT_EQ(level, fnLogLevelFromError(code)) << code;
}

// Lives at namespace scope so that the captureless lambda handed to set_clock can read it.
std::int64_t g_fake_now = 0;

TEST(NQUserInterfaceTest, YieldModeratorWaitsFirstDelayThenInterval)
{
    // The replaced clock is kept because it is static: without putting it back, later tests would
    // run on the frozen time.
    const NQUserInterface::ClockFunction previous =
        NQUserInterface::set_clock([] { return g_fake_now; });
    g_fake_now = 50000;
    NQUserInterface::YieldModerator gate(1000, 200);
    gate.reset();
    EXPECT_EQ(50000, gate.last);
    // Both limits are strict. After the reset at 50000, 51000 is exactly 1000 later and not yet
    // due, but 51001 is. From then on the interval of 200 counts from the last due time: 51201 is
    // refused, 51202 is due, and 51402 is again exactly 200 later and refused.
    const std::pair<std::int64_t, bool> steps[] = {
        {51000, false}, {51001, true}, {51201, false}, {51202, true}, {51402, false}};
    for (const auto& [now, due] : steps)
    {
        g_fake_now = now;
        const std::int64_t last_before = gate.last;
        EXPECT_EQ(due, gate.is_due()) << now;
        // Only a due answer moves the time stamp. If a refusal moved it too, frequent polling
        // would postpone the next due time again and again.
        EXPECT_EQ(due ? now : last_before, gate.last) << now;
    }
    EXPECT_FALSE(gate.first);
    gate.reset();
    EXPECT_TRUE(gate.first);
    // The reset took 51402 as its start, so the time is now 52402. That is well past the interval
    // of 200 but exactly the first delay of 1000, so a refusal proves which of the two applies.
    g_fake_now += 1000;
    EXPECT_FALSE(gate.is_due()) << "after a reset the first delay applies again";
    NQUserInterface::set_clock(previous);
    EXPECT_NE(g_fake_now, NQUserInterface::now_millis());
}

TEST(NQUserInterfaceTest, MainThreadSeam)
{
    EXPECT_TRUE(NQUserInterface::is_main_thread());
    // The setter returns the test it replaces, which is put back below so that the rest of the
    // process sees the real answer again.
    const NQUserInterface::MainThreadTest previous =
        NQUserInterface::set_main_thread_test([] { return false; });
    EXPECT_FALSE(NQUserInterface::is_main_thread());
    NQUserInterface::set_main_thread_test(previous);
    EXPECT_TRUE(NQUserInterface::is_main_thread());
}

TEST(NQUserInterfaceTest, BaseBehaviour)
{
    FakeUserInterface ui;
    EXPECT_TRUE(ui.get_messages_enabled());
    EXPECT_TRUE(ui.get_prompts_enabled());
    EXPECT_FALSE(ui.get_chain_logging());
    EXPECT_EQ(nullptr, ui.get_chained_log());
    EXPECT_FALSE(ui.is_chained_log_installed());

    // The starting values differ from the expected results, so an output left untouched would
    // fail. The base asks nobody: it reports success, turns the 2 into the 1 passed in, and sets
    // the remember flag.
    ZubTriState answer = 2;
    bool remember = false;
    EXPECT_EQ(0, ui.ask_question(ZubDescStr("Go?"), STriStateQuestionAnswers::no_yes, 1, &remember,
                                 answer, 0)
                     .code());
    EXPECT_EQ(1, answer);
    EXPECT_TRUE(remember);

    ZubDescStr value("kept");
    // Without a dialog the prompt is refused, and neither the old value nor the default text is
    // written over it.
    EXPECT_FALSE(ui.prompt_text(ZubDescStr("Name"), value, ZubDescStr("Caption"),
                                ZubDescStr("default")));
    EXPECT_EQ(ZubDescStr("kept"), value);

    (void)ZubError(1023, "stale detail");
    int selection = 7;
    // The refusal has its own code and leaves the selection at 7, so a caller must check the code
    // before using the selection.
    EXPECT_EQ(1091, ui.ask_choice(ZubDescStr("Pick"), wxArrayString(), selection,
                                  ZubDescStr(), 0, nullptr)
                        .code());
    EXPECT_EQ(7, selection);
    // The detail of the error built before the call must be gone, or it would be shown as the
    // explanation of 1091.
    EXPECT_TRUE(ZubError::get_thread_description().message.is_empty());

    EXPECT_EQ(0, ui.enter_progress_scale(0, 10, 0, 0));
    EXPECT_EQ(nullptr, ui.ui_get_frame());
    EXPECT_FALSE(ui.ui_is_logging());

    // The call without a scale must record the same pair as an explicit scale of 0.
    ui.viod_report_progress(1234);
    ui.report_progress(0, 1234);
    ASSERT_EQ(2u, ui.progress.size());
    EXPECT_EQ(ui.progress[0], ui.progress[1]);
}

// yield's answer reaches every breaker the interface stands for, the interpreter's included.
TEST(NQUserInterfaceTest, BreakersReturnYield)
{
    // Overrides only yield, so whatever the other entry points answer has to come from it. Both
    // values are tried because a constant answer would pass with one.
    struct StoppingUserInterface : FakeUserInterface
    {
        bool yield() override { return go_on; }
        bool go_on = true;
    } ui;
    IZubScriptUserInterface& script = ui;
    for (bool go_on : {true, false})
    {
        ui.go_on = go_on;
        EXPECT_EQ(go_on, ui.viod_yield());
        EXPECT_EQ(go_on, ui.vrb_yield());
        EXPECT_EQ(go_on, script.yield());
        EXPECT_EQ(go_on, script.get_breaker()->vrb_yield());
    }
    // The script's zones reach the interface's own.
    script.enter_progress_zone(2, 0.0);
    // The script's two-argument call ends in the fake's one-argument override, which moves the
    // counter from 0 to 1 and back.
    EXPECT_EQ(1, ui.zones);
    script.leave_progress_zone();
    EXPECT_EQ(0, ui.zones);
}

TEST(NQUserInterfaceTest, LogWithDateKeepsEntriesOnlyWhileLogging)
{
    FakeUserInterface ui;
    const wxDateTime date(wxLongLong(1767261600000)); // 2026-01-01 10:00:00 UTC
    ui.log_with_date(2, "not kept", "Origin", date);
    // The log object exists even while logging is off; the entry is dropped, not the log.
    EXPECT_EQ(0u, ui.get_log()->get_count());

    ui.logging = true;
    ui.log_with_date(2, "kept", "Origin", date);
    NQUILog::SLogEntry* entry = ui.get_log()->next_pending();
    // next_pending answers null when nothing is waiting, so this must stop the test before the
    // entry is used.
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(2, entry->level);
    EXPECT_EQ("kept", entry->message);
    EXPECT_EQ("Origin", entry->origin);
    EXPECT_EQ(date, entry->first_time);
}

TEST(NQUserInterfaceTest, LogWithDateForwardsTheMessageAloneAtInformationLevel)
{
    const wxDateTime date(wxLongLong(1767261600000));
    struct SCase
    {
        const char* name;
        bool install;
        bool chain_logging;
        bool forwarded;
    };
    // Forwarding needs both a chained log and the switch, and each of the last two rows takes one
    // of them away.
    const SCase cases[] = {
        {"installed and enabled", true, true, true},
        {"chain logging off", true, false, false},
        {"no chained log", false, true, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeUserInterface ui;
        auto* chained = new RecordingLog();
        // The interface takes ownership of a log it is given, so the test deletes only the one it
        // did not hand over. The raw pointer stays usable below because the interface lives to the
        // end of the pass.
        ui.set_chained_log(c.install ? chained : nullptr);
        if (!c.install)
            delete chained;
        ui.do_chain_logging(c.chain_logging);
        ui.log_with_date(1, "disk full", "Save", date);
        // Logging is off in this fake, so its own log stays empty while the record is still
        // forwarded: the two paths do not depend on each other.
        EXPECT_EQ(0u, ui.get_log()->get_count());
        if (c.forwarded)
        {
            ASSERT_EQ(1u, chained->records.size());
            // Level 1 went in, but the chained log sees an information record, and the origin
            // "Save" is not added to its text.
            EXPECT_EQ(wxLOG_Info, chained->records[0].level);
            EXPECT_EQ("disk full", chained->records[0].message);
            EXPECT_EQ(1767261600000, chained->records[0].timestamp_ms);
            // An invalid date travels as time stamp -1 (seconds).
            ui.log_with_date(5, "undated", "", wxDefaultDateTime);
            ASSERT_EQ(2u, chained->records.size());
            EXPECT_EQ(-1000, chained->records[1].timestamp_ms);
        }
        else if (c.install)
        {
            // Only looked at when installed; in the remaining case the log has already been
            // deleted.
            EXPECT_TRUE(chained->records.empty());
        }
    }
}

// As a log target the interface keeps the record with its time in whole seconds.
TEST(NQUserInterfaceTest, ActsAsLogTarget)
{
    FakeUserInterface ui;
    ui.logging = true;
    wxLogRecordInfo info;
    info.timestampMS = 1767261600789;
    // Calls the target directly, so the interface need not be the active one and no zone is
    // opened.
    ui.LogRecord(wxLOG_Warning, "careful", info);
    info.timestampMS = -1000;
    ui.LogRecord(wxLOG_Error, "undated", info);
    NQUILog::SLogEntry* entry = ui.get_log()->next_pending();
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(wxLOG_Warning, entry->level);
    EXPECT_EQ("", entry->origin);
    // The 789 ms are cut off, not rounded: 1767261600789 becomes 1767261600000.
    EXPECT_EQ(wxDateTime(wxLongLong(1767261600000)), entry->first_time);
    entry = ui.get_log()->next_pending();
    ASSERT_NE(nullptr, entry);
    // A time stamp of -1000 ms, which is what an undated entry is forwarded with, turns back into
    // an invalid date.
    EXPECT_FALSE(entry->first_time.IsValid());
}

TEST(NQUserInterfaceTest, ChainedLogNullDeletesTheOldOneAndReleaseLeavesNoTarget)
{
    ScopedActiveTarget scope(new RecordingLog());
    FakeUserInterface ui;
    bool deleted = false;
    auto* chained = new RecordingLog(&deleted);
    // The call returns the log now in effect, not the replaced one, as the null below shows as
    // well.
    EXPECT_EQ(chained, ui.set_chained_log(chained));
    EXPECT_TRUE(ui.owns_chained_log());
    EXPECT_EQ(nullptr, ui.set_chained_log(nullptr));
    EXPECT_TRUE(deleted);
    // Setting null still counts as an installed chain. Being installed and having a log are
    // separate states, so a caller must test the pointer before using it.
    EXPECT_TRUE(ui.is_chained_log_installed());
    EXPECT_EQ(nullptr, ui.get_chained_log());

    ui.enter_progress_zone(0);
    EXPECT_EQ(&ui, ScopedActiveTarget::active());
    // Inside the zone the interface owns the captured target, so replacing it by null destroys
    // what would have been given back. Leaving the zone then has to restore null rather than a
    // dangling pointer, and the scope finds nothing left to delete.
    ui.set_chained_log(nullptr); // deletes the captured default target
    ui.leave_progress_zone();
    EXPECT_EQ(nullptr, ScopedActiveTarget::active());
    EXPECT_FALSE(ui.is_chained_log_installed());
}

TEST(NQUserInterfaceTest, CaptureChainsThePreviousTargetAndReleaseGivesItBack)
{
    bool deleted = false;
    auto* previous = new RecordingLog(&deleted);
    ScopedActiveTarget scope(previous);
    FakeUserInterface ui;
    // Must be on before the message inside the zone, or that message would stop at the interface.
    ui.do_chain_logging(true);
    ui.enter_progress_zone(0);
    EXPECT_EQ(&ui, ScopedActiveTarget::active());
    EXPECT_EQ(previous, ui.get_chained_log());
    // The interface owns the captured target only until the release, which hands it back undeleted
    // and clears the chain.
    EXPECT_TRUE(ui.owns_chained_log());
    wxLogMessage("inside");
    ui.leave_progress_zone();
    EXPECT_EQ(previous, ScopedActiveTarget::active());
    EXPECT_FALSE(deleted);
    EXPECT_EQ(nullptr, ui.get_chained_log());
    wxLogMessage("outside");
    ASSERT_EQ(2u, previous->records.size());
    EXPECT_EQ("inside", previous->records[0].message);
    // wxLogMessage logs at message level; the information level shows that the record came through
    // the interface, not directly.
    EXPECT_EQ(wxLOG_Info, previous->records[0].level);
    EXPECT_EQ("outside", previous->records[1].message);
}

TEST(NQUserInterfaceTest, SharedLogHoldsEachEntryOnce)
{
    FakeUserInterface a;
    FakeUserInterface b;
    a.logging = b.logging = true;
    ZubSmartPtr<NQUILog> shared = a.get_log();
    b.set_log(shared);
    // Setting the log it already has must change nothing: a leaked reference would make the count
    // below 4.
    b.set_log(shared);
    EXPECT_EQ(shared.pointer(), b.get_log().pointer());
    EXPECT_EQ(3, shared->get_ref_count()); // a, b and this test
    const wxDateTime now = wxDateTime::Now();
    a.log_with_date(5, "from a", "", now);
    b.log_with_date(5, "from b", "", now);
    EXPECT_EQ(2u, shared->get_count());
    EXPECT_EQ("from a", shared->next_pending()->message);
    EXPECT_EQ("from b", shared->next_pending()->message);
    EXPECT_EQ(nullptr, shared->next_pending());
}

// Zones of two interfaces overlap and end in any order, or an interface is destroyed inside
// its zone: no interface deletes the other, none stays a target once destroyed, and the
// target active before is active again at the end, having received each record once.
TEST(NQUserInterfaceTest, OverlappingZonesOfTwoInterfaces)
{
    // Each step is an interface and an action: + enters its zone, - leaves it, ~ destroys it. In
    // "A+ B+ A- B-", A leaves while B, which captured it, is still active, so A has to drop out of
    // the middle of the chain.
    const char* const orders[] = {
        "A+ B+ A- B-", "A+ B+ B- A-", "A+ B+ B~ A-", "A+ B+ A~ B-",
        "A+ B+ A~ B~", "A+ B+ B~ A~", "A+ A- B+ B-", "A+ B+ A- A+ B- A-",
    };
    for (const char* order : orders)
    {
        SCOPED_TRACE(order);
        bool previous_deleted = false;
        auto* previous = new RecordingLog(&previous_deleted);
        ScopedActiveTarget scope(previous);
        std::map<char, bool> deleted; // outlives the interfaces, which write into it
        std::map<char, std::unique_ptr<FakeUserInterface>> uis;
        for (char name : {'A', 'B'})
        {
            // The address stays valid while the other name is added, because a map does not move
            // its elements.
            uis[name] = std::make_unique<FakeUserInterface>(&deleted[name]);
            uis[name]->do_chain_logging(true);
        }
        int logged = 0;
        for (const char* step = order; *step; ++step)
        {
            // Reads two characters, which leaves the pointer on the blank or on the terminator.
            // The loop's own increment skips a blank, and the break below keeps it from running
            // past the terminator.
            const char name = *step++;
            const char action = *step++;
            FakeUserInterface* ui = uis[name].get();
            if (action == '+')
                ui->enter_progress_zone(0);
            else if (action == '-')
                ui->leave_progress_zone();
            else
                uis[name].reset();
            // One record after each step tests the chain in every intermediate state, also once
            // the last zone has closed. "A+ B+ A- B-" gives four records.
            wxLogMessage("record %d", ++logged);
            if (*step == '\0')
                break;
        }
        EXPECT_EQ(previous, ScopedActiveTarget::active());
        EXPECT_FALSE(previous_deleted);
        for (const auto& [name, ui] : uis)
        {
            // Interfaces destroyed by a step are null here; the rest must have survived the
            // other's release.
            if (!ui)
                continue;
            EXPECT_FALSE(deleted[name]) << name;
            EXPECT_FALSE(ui->is_chained_log_installed()) << name;
            EXPECT_EQ(nullptr, ui->get_chained_log()) << name;
        }
        // The exact count catches a lost record as well as one delivered twice through both
        // interfaces, and the loop checks the order.
        ASSERT_EQ(std::size_t(logged), previous->records.size());
        for (int i = 0; i < logged; ++i)
            EXPECT_EQ("record " + std::to_string(i + 1), previous->records[i].message);
    }
}

// An extra log attached while no zone is open is replaced (and deleted) by the next capture.
TEST(NQUserInterfaceTest, ExtraLogAttachedOutsideAZoneIsDeletedByTheNextCapture)
{
    bool previous_deleted = false;
    auto* previous = new RecordingLog(&previous_deleted);
    ScopedActiveTarget scope(previous);
    FakeUserInterface ui;
    bool extra_deleted = false;
    ui.set_chained_log(new RecordingLog(&extra_deleted));
    ui.enter_progress_zone(0);
    // A chain has room for one log, so the capture deletes the owned extra log before the active
    // target takes its place.
    EXPECT_TRUE(extra_deleted);
    EXPECT_EQ(previous, ui.get_chained_log());
    ui.leave_progress_zone();
    EXPECT_EQ(previous, ScopedActiveTarget::active());
    EXPECT_FALSE(previous_deleted);
}

} // namespace

namespace
{

// Destroyed outside any zone, the interface deletes the extra log it owns and leaves the
// active target alone.
TEST(NQUserInterfaceTest, DestructionOutsideZonesDeletesTheOwnedExtraLog)
{
    auto* previous = new RecordingLog();
    ScopedActiveTarget scope(previous);
    bool extra_deleted = false;
    {
        // The inner block ends the interface's life before the checks, while the previous target
        // is still active.
        FakeUserInterface ui;
        ui.set_chained_log(new RecordingLog(&extra_deleted));
    }
    EXPECT_TRUE(extra_deleted);
    EXPECT_EQ(previous, ScopedActiveTarget::active());
}

} // namespace
