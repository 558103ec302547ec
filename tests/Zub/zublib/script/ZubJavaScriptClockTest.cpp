// System.Clock's timers on a fake millisecond clock, the notification called by hand; and once
// with the real toolkit timer in a console event loop.
#include "Zub/zublib/script/ZubJavaScriptClock.h"
#include "tests/Zub/zublib/script/ScriptHost.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>

#include <string>
#include <vector>

namespace
{
// The fake time in milliseconds, shared by the timer source's clock lambda, the script functions
// now() and advance(), and notify_at(). make_clock() puts it back to 1000 before each test, so a
// delay of 5 set at the start is due at 1005.
std::int64_t fake_now = 0;

// advance(ms) moves the fake clock on; now() reads it; quit() leaves the running event loop.
RuntimeError advance_function(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                              ZubVariant& result, std::uint32_t selector, bool)
{
    // Set first, so that advance() and quit() answer undefined; the now() branch overwrites it.
    // Selector 0, advance(), has no branch of its own and falls through to the end.
    result.set_undefined();
    if (selector == 1)
    {
        result.set_number(double(fake_now));
        return 0;
    }
    if (selector == 2)
    {
        // GetActive() is null while no event loop runs, so quit() called outside one does nothing.
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            loop->Exit();
        return 0;
    }
    std::int32_t ms = 0;
    // A failed conversion returns here, before fake_now changes, so the clock stays put when the
    // argument throws.
    if (const RuntimeError error = stack.get_heap()->to_int32(stack, stack.get_parameter(0, argc), ms))
        return error;
    fake_now += ms;
    return 0;
}

const ZubInterpreter::SModuleDesc& clock_test_module()
{
    // The second value in each row is the selector that advance_function receives. Both tables are
    // static because the module keeps a pointer to the rows and is itself handed out by reference;
    // the 3 below must match the number of rows.
    static const ZubInterpreter::SObjectDesc objects[] = {
        {zub_static_str("advance"), 0, 15, advance_function, nullptr, 1, zub_static_str(""), nullptr, nullptr, 0,
         nullptr, 0, nullptr},
        {zub_static_str("now"), 1, 15, advance_function, nullptr, 0, zub_static_str(""), nullptr, nullptr, 0,
         nullptr, 0, nullptr},
        {zub_static_str("quit"), 2, 15, advance_function, nullptr, 0, zub_static_str(""), nullptr, nullptr, 0,
         nullptr, 0, nullptr}};
    static const ZubInterpreter::SModuleDesc module = {objects, 3, nullptr, 0};
    return module;
}

class LoggingInterface : public IZubScriptUserInterface
{
public:
    void log_script_error(int code, const ZubDescStr& text) override
    {
        logs.push_back(std::to_string(code) + " " + script_test::utf8(text));
    }
    std::vector<std::string> logs;
};

// Fixture that installs Clock on the script global with the fake time source. ui stands before
// host so that it is destroyed after it, and the environment's pointer to it stays good until
// then.
class ClockTest : public testing::Test
{
protected:
    void SetUp() override { make_clock(ZubTimeEventSource::Clock([] { return fake_now; })); }
    void make_clock(ZubTimeEventSource::Clock now)
    {
        fake_now = 1000;
        SZubJavaScriptEnvironment& env = host.env;
        auto* global = dynamic_cast<ZubInterpretObject*>(env.get_global_object());
        ASSERT_NE(global, nullptr);
        env.register_module(clock_test_module(), global);
        ASSERT_EQ(ZubJavaScriptClock::install(env, global, std::move(now), &clock), 0);
        env.ui_provider = &SZubJavaScriptEnvironment::get_ui_from_data;
        env.ui_data = static_cast<IZubScriptUserInterface*>(&ui);
    }
    std::string run(const std::string& source)
    {
        host.output.clear();
        host.run(source);
        return host.output;
    }
    // One notification at `at`; what the timers wrote.
    std::string notify_at(std::int64_t at)
    {
        fake_now = at;
        host.output.clear();
        // The timers' code runs outside host.run(), so out() needs its sink pointed at host.output
        // for the length of this notification.
        script_test::t_out_sink = &host.output;
        clock->source().run_due_events();
        script_test::t_out_sink = nullptr;
        return host.output;
    }

    LoggingInterface ui;
    script_test::ScriptHost host;
    ZubJavaScriptClock* clock = nullptr;
};

TEST_F(ClockTest, TimeoutsRunOnceAndIdentifiersCountUp)
{
    EXPECT_EQ(run("out(Clock.setTimeout(function () { out('a'); }, 0));"
                  "out(Clock.setTimeout('out(\"b\")'));"),
              "1\n2\n");
    // Both timers are due at 1000, which is now, so the wait left is 0; the source still arms 1
    // ms.
    EXPECT_EQ(clock->source().armed_interval(), 1);
    EXPECT_EQ(notify_at(1000), "a\nb\n");
    EXPECT_EQ(notify_at(1001), "");
    EXPECT_EQ(clock->source().armed_interval(), -1) << "the toolkit timer stops with the last timer";
    EXPECT_TRUE(clock->timers().empty());
    // Identifiers are shared by both kinds and never reused.
    EXPECT_EQ(run("out(Clock.setInterval('x', 10)); out(Clock.setTimeout('x', 5));"), "3\n4\n");
    // The time is 1001 here: the interval is due at 1011 and the timeout at 1006, and the nearer
    // one sets the wait, 1006 - 1001 = 5.
    EXPECT_EQ(clock->source().armed_interval(), 5);
    // A delay of 2^31 ms or more is added as a negative number: due at once.
    EXPECT_EQ(run("Clock.clearInterval(3); Clock.clearTimeout(4); out(Clock.setTimeout('out(\"late\")', 2147483648));"),
              "5\n");
    EXPECT_EQ(notify_at(1001), "late\n");
    // Members of its own: none; writes are ignored.
    EXPECT_EQ(run("Clock.x = 1; out(Clock.x); out(typeof Clock.setTimeout); out(Object.prototype.toString.call(Clock));"),
              "undefined\nfunction\n[object System.Clock]\n");
}

TEST_F(ClockTest, IntervalsStayOnTheirGridOneActivationANotification)
{
    // The first run takes 250 ms: the missed activations follow back to back, one a turn.
    EXPECT_EQ(run("var slow = true;"
                  "Clock.setInterval(function () { out(now()); if (slow) { slow = false; advance(250); } }, 100);"),
              "");
    EXPECT_EQ(notify_at(1099), "");
    EXPECT_EQ(clock->source().armed_interval(), 1);
    // The code prints 1100 and then moves the clock on by 250. The next due time still counts from
    // 1100, not from the end of the run.
    EXPECT_EQ(notify_at(1100), "1100\n");
    EXPECT_EQ(clock->source().armed_interval(), 1) << "1200 is already past at 1350";
    // This run stands for 1200 and the one at 1352 for 1300; each moves the due time on by 100, so
    // 1400 is left and 1400 - 1352 = 48.
    EXPECT_EQ(notify_at(1351), "1351\n");
    EXPECT_EQ(notify_at(1352), "1352\n");
    EXPECT_EQ(clock->source().armed_interval(), 48) << "next on the grid: 1400";
    EXPECT_EQ(notify_at(1400), "1400\n");
    // A 0 ms interval runs once per notification, never holding one up.
    EXPECT_EQ(run("Clock.clearInterval(1); var zero = Clock.setInterval('out(\"z\")', 0);"), "");
    EXPECT_EQ(notify_at(1400), "z\n");
    EXPECT_EQ(notify_at(1401), "z\n");
    EXPECT_EQ(clock->source().armed_interval(), 1);
}

TEST_F(ClockTest, ClearingByKindAndFromInsideTheCode)
{
    // Both intervals are due every 10 ms. clearTimeout(other) names an interval, so it has no
    // effect and the o lines below still come.
    EXPECT_EQ(run("var n = 0; var id = Clock.setInterval(function () { out(++n); if (n == 2) Clock.clearInterval(id); }, 10);"
                  "var other = Clock.setInterval('out(\"o\")', 10); Clock.clearTimeout(other);"),
              "");
    EXPECT_EQ(notify_at(1010), "1\no\n");
    // The second run clears its own interval while the source is working through the due timers;
    // the other one still gets its turn in the same notification.
    EXPECT_EQ(notify_at(1020), "2\no\n");
    EXPECT_EQ(notify_at(1030), "o\n");
    EXPECT_EQ(run("Clock.clearInterval(other); out(Clock.setTimeout('', 1));"), "3\n");
    EXPECT_EQ(run("Clock.clearInterval(3);"), "");
    EXPECT_TRUE(clock->source().has_event(3)) << "a timeout is not cleared by clearInterval";
    EXPECT_EQ(run("Clock.clearTimeout(3);"), "");
    EXPECT_EQ(clock->source().armed_interval(), -1);
}

TEST_F(ClockTest, FailuresAreLoggedAndTimersGoOn)
{
    EXPECT_EQ(run("var t = Clock.setTimeout('var = ;', 0);"
                  "var i = Clock.setInterval('throw new Error(\"boom\")', 10);"
                  "var j = Clock.setInterval('if (', 10);"),
              "");
    EXPECT_EQ(notify_at(1010), "");
    ASSERT_EQ(ui.logs.size(), 3u);
    EXPECT_NE(ui.logs[0].find("timeout script"), std::string::npos) << ui.logs[0];
    EXPECT_NE(ui.logs[1].find("boom"), std::string::npos) << ui.logs[1];
    EXPECT_NE(ui.logs[2].find("interval timer script"), std::string::npos) << ui.logs[2];
    EXPECT_FALSE(clock->source().has_event(1)) << "a failing timeout is removed all the same";
    EXPECT_EQ(notify_at(1020), "");
    EXPECT_EQ(ui.logs.size(), 5u) << "failing intervals keep running";
    // Argument conversions fail in the call and make no timer.
    EXPECT_EQ(run("try { Clock.setTimeout({ toString: function () { throw 7; } }, 1); } catch (e) { out(e); }"), "7\n");
    EXPECT_EQ(clock->timers().size(), 2u);
}

TEST_F(ClockTest, TimerFunctionsSurviveCollection)
{
    EXPECT_EQ(run("Clock.setTimeout(function () { out('kept'); }, 5);"), "");
    // No script variable refers to the function, so at this point the timer alone has to keep it
    // reachable.
    host.env.heap->collect_garbage();
    EXPECT_EQ(notify_at(1005), "kept\n");
}

// The real toolkit timer in a console event loop: a 10 ms timeout runs and an interval runs
// at least three times before it clears itself.
TEST(ClockLoop, RealTimerInAConsoleEventLoop)
{
    script_test::ScriptHost host;
    SZubJavaScriptEnvironment& env = host.env;
    auto* global = dynamic_cast<ZubInterpretObject*>(env.get_global_object());
    ASSERT_NE(global, nullptr);
    env.register_module(clock_test_module(), global);
    ASSERT_EQ(ZubJavaScriptClock::install(env, global), 0);
    // The interval quits the loop once it has run three times and the timeout has fired. The
    // 10-second timeout is a backstop: it ends the loop if that does not happen, and the checks
    // after it fail instead of the test hanging.
    host.run("var fired = false, runs = 0;"
             "Clock.setTimeout(function () { fired = true; }, 10);"
             "var id = Clock.setInterval(function () { if (++runs >= 3 && fired) { Clock.clearInterval(id); quit(); } }, 5);"
             "Clock.setTimeout(function () { quit(); }, 10000);");
    wxEventLoop loop;
    // Blocks until a script calls quit(), which finds this loop through
    // wxEventLoopBase::GetActive().
    loop.Run();
    host.run("out(fired); out(runs >= 3);");
    EXPECT_EQ(host.output, "true\ntrue\n");
}
} // namespace
