// ZubThreadHelper: stop request, waiting for the end, thread error codes, and the clean-up
// after a body that returns or throws.
#include "Zub/zublib/core/ZubThreadHelper.h"

#include "Zub/zublib/core/ZubError.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <utility>

namespace
{

using namespace std::chrono_literals;

// Runs a given body; waits for its thread before its own members go.
class BodyThread : public ZubThreadHelper
{
public:
    explicit BodyThread(std::function<std::int32_t(BodyThread&)> body) : m_body(std::move(body)) {}
    // The wait can't be left to the base destructor: `m_body` is destroyed before that one runs,
    // and a thread still inside `thread_body` would then be calling a dead std::function.
    ~BodyThread() override { wait_thread_end(-1); }

    // create_thread + Run, asserting both succeed.
    void start()
    {
        // A failed ASSERT returns from `start` alone, not from the calling test. A failed
        // create_thread therefore skips Run, where GetThread could not be relied on, while the
        // test itself goes on to its next check.
        ASSERT_EQ(zub_error_from_thread_error(create_thread()), 0);
        ASSERT_EQ(zub_error_from_thread_error(GetThread()->Run()), 0);
    }

protected:
    std::int32_t thread_body() override { return m_body(*this); }

private:
    std::function<std::int32_t(BodyThread&)> m_body;
};

// Polls until `flag` is set (at most ~5 s, so that a fault fails instead of hanging).
bool wait_for(const std::atomic<bool>& flag)
{
    for (int i = 0; i < 5000 && !flag.load(); ++i)
        std::this_thread::sleep_for(1ms);
    // The flag is read once more after the loop, so one that was set during the last sleep still
    // counts as seen.
    return flag.load();
}

// A body that runs until asked to stop, recording what it saw.
struct LoopRecord
{
    std::atomic<bool> started{false};
    // Starts as true so that EXPECT_FALSE on it can pass only when the body really ran and stored
    // what should_stop() gave it.
    std::atomic<bool> stop_at_start{true};
    std::atomic<bool> returned{false};
    std::atomic<wxThreadIdType> id{0};
};

// The returned body keeps a reference to `record`. The tests declare the record before the helper,
// so the helper's destructor, which joins the thread, runs before the record goes.
std::function<std::int32_t(BodyThread&)> loop_body(LoopRecord& record, std::int32_t code)
{
    return [&record, code](BodyThread& self)
    {
        record.stop_at_start = self.should_stop();
        record.id = wxThread::GetCurrentId();
        // Stored after the two fields above it: a test that has seen `started` may read
        // `stop_at_start` and `id` at once, because these atomic stores keep their order.
        record.started = true;
        while (!self.should_stop())
            std::this_thread::sleep_for(1ms);
        // Tells that the stop request was seen and the loop left; the thread itself may still be
        // on its way out, so tests join it separately.
        record.returned = true;
        return code;
    };
}

TEST(ZubThreadHelper, ThreadErrorCodes)
{
    const std::pair<wxThreadError, int> cases[] = {
        {wxTHREAD_NO_ERROR, 0},       {wxTHREAD_NO_RESOURCE, 1110}, {wxTHREAD_RUNNING, 1119},
        {wxTHREAD_NOT_RUNNING, 1001}, {wxTHREAD_KILLED, 1001},      {wxTHREAD_MISC_ERROR, 1001},
    };
    for (const auto& [error, code] : cases)
        EXPECT_EQ(zub_error_from_thread_error(error), code) << "wxThreadError " << int(error);
}

TEST(ZubThreadHelper, WaitWithoutThreadGivesMinusOne)
{
    BodyThread helper([](BodyThread&) { return 5; });
    // Without a thread there is nothing to poll for, so no polls, a few polls and unlimited polls
    // all give the same answer at once.
    for (std::int32_t polls : {0, 3, -1})
    {
        // A value that the call would not give by itself, so that reading -1 afterwards proves the
        // code was written.
        std::int32_t code = 77;
        EXPECT_TRUE(helper.wait_thread_end(polls, &code)) << polls;
        EXPECT_EQ(code, -1) << polls;
    }
    EXPECT_EQ(helper.thread_id(), wxThreadIdType(0));
}

TEST(ZubThreadHelper, ZeroPollsAsksToStopThenUnlimitedWaitJoins)
{
    LoopRecord record;
    BodyThread helper(loop_body(record, 7));
    helper.start();
    ASSERT_TRUE(wait_for(record.started));
    EXPECT_FALSE(record.stop_at_start);
    EXPECT_EQ(helper.thread_id(), record.id.load());

    std::int32_t code = 0;
    // With zero polls the call only passes the stop request on: it gives false, and the thread
    // object stays for the later call that joins it and fetches the code 7.
    EXPECT_FALSE(helper.wait_thread_end(0, &code));
    ASSERT_TRUE(wait_for(record.returned)) << "the body did not see the stop request";

    EXPECT_TRUE(helper.wait_thread_end(-1, &code));
    EXPECT_EQ(code, 7);
    // After a successful join the helper is back in the state of having no thread, and the ended
    // mark is cleared with it.
    EXPECT_EQ(helper.GetThread(), nullptr);
    EXPECT_FALSE(helper.thread_ended());

    // The stop request was cleared: a new cycle runs until asked again.
    LoopRecord second;
    BodyThread again(loop_body(second, 8));
    again.start();
    ASSERT_TRUE(wait_for(second.started));
    EXPECT_FALSE(second.stop_at_start);
    EXPECT_TRUE(again.wait_thread_end(-1, &code));
    EXPECT_EQ(code, 8);
}

TEST(ZubThreadHelper, SameObjectRunsASecondCycle)
{
    LoopRecord first, second;
    LoopRecord* current = &first;
    // `current` is read on the new thread each time the body starts, which lets one helper fill a
    // different record in each cycle.
    BodyThread helper([&](BodyThread& self) { return loop_body(*current, 1)(self); });
    helper.start();
    ASSERT_TRUE(wait_for(first.started));
    EXPECT_TRUE(helper.wait_thread_end(-1)); // no exit-code pointer
    EXPECT_TRUE(first.returned);

    // Changed only after the first thread was joined, so no body is reading the pointer meanwhile.
    current = &second;
    helper.start();
    ASSERT_TRUE(wait_for(second.started));
    EXPECT_FALSE(second.stop_at_start) << "the stop request outlived the first cycle";
    std::int32_t code = 0;
    EXPECT_TRUE(helper.wait_thread_end(-1, &code));
    EXPECT_EQ(code, 1);
}

TEST(ZubThreadHelper, BoundedPollsRunOutWhileTheBodyIgnoresTheRequest)
{
    std::atomic<bool> release{false};
    std::atomic<bool> started{false};
    // This body never calls should_stop(), so a stop request alone can't end it.
    BodyThread helper(
        [&](BodyThread&)
        {
            started = true;
            while (!release)
                std::this_thread::sleep_for(1ms);
            return 3;
        });
    helper.start();
    ASSERT_TRUE(wait_for(started));
    // Five polls pass, the result is false, and the thread is neither killed nor detached: the
    // later wait still receives its exit code 3.
    EXPECT_FALSE(helper.wait_thread_end(5));
    // Only this store ends the body; the unlimited wait below depends on it.
    release = true;
    std::int32_t code = 0;
    EXPECT_TRUE(helper.wait_thread_end(-1, &code));
    EXPECT_EQ(code, 3);
}

TEST(ZubThreadHelper, CreateThreadStopsAndJoinsALeftoverThread)
{
    LoopRecord first, second;
    LoopRecord* current = &first;
    BodyThread helper([&](BodyThread& self) { return loop_body(*current, 0)(self); });
    helper.start();
    ASSERT_TRUE(wait_for(first.started));
    // The first body took its record before it set `first.started`, so switching the pointer now
    // affects the second thread alone.
    current = &second;
    helper.start(); // the running first thread is asked to stop and joined, not killed
    // Already true when start() returns, which shows that the old body was brought to its end
    // inside create_thread or Run and not at some later time.
    EXPECT_TRUE(first.returned);
    ASSERT_TRUE(wait_for(second.started));
    // The request that ended the first thread must not reach the second, whose loop would
    // otherwise finish on its first check. The second one is stopped by the helper's destructor.
    EXPECT_FALSE(second.stop_at_start);
}

TEST(ZubThreadHelper, CreatedButNeverRunThreadIsReaped)
{
    std::atomic<bool> ran{false};
    {
        BodyThread helper(
            [&](BodyThread&)
            {
                ran = true;
                return 0;
            });
        ASSERT_EQ(helper.create_thread(64 * 1024), wxTHREAD_NO_ERROR);
        EXPECT_NE(helper.thread_id(), wxThreadIdType(0));
        std::int32_t code = 0;
        // A thread that was never run has no body that could see a stop request. The wait
        // therefore ends it even with zero polls, giving true and the code -1, where a running
        // thread gives false.
        EXPECT_TRUE(helper.wait_thread_end(0, &code));
        EXPECT_EQ(code, -1);
        EXPECT_EQ(helper.GetThread(), nullptr);
        // A second created-only thread is left to the destructor.
        ASSERT_EQ(helper.create_thread(), wxTHREAD_NO_ERROR);
    }
    // Checked after the inner block so that the destructor's handling of the second thread is
    // covered as well.
    EXPECT_FALSE(ran);
}

// Uses no members of its own, so the base destructor alone must stop and join it.
std::atomic<int> g_loops{0};
// Globals outlive every helper, so the body may keep touching them while the base destructor waits
// for it.
std::atomic<bool> g_plain_started{false};
class PlainLoop : public ZubThreadHelper
{
protected:
    std::int32_t thread_body() override
    {
        g_plain_started = true;
        while (!should_stop())
        {
            ++g_loops;
            std::this_thread::sleep_for(1ms);
        }
        return 0;
    }
};

TEST(ZubThreadHelper, DestructorStopsAndJoinsARunningThread)
{
    // The flag is global and would still be set from an earlier run in the same process, for
    // instance when the tests are repeated.
    g_plain_started = false;
    {
        PlainLoop helper;
        ASSERT_EQ(helper.create_thread(), wxTHREAD_NO_ERROR);
        ASSERT_EQ(helper.GetThread()->Run(), wxTHREAD_NO_ERROR);
        ASSERT_TRUE(wait_for(g_plain_started));
    }
    // The loop counts about once per millisecond, so a thread that survived the destructor would
    // raise the count several times during the 10 ms sleep.
    const int after = g_loops.load();
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(g_loops.load(), after) << "the body still runs after the destructor";
}

// Records the thread that ran the clean-up.
std::atomic<wxThreadIdType> g_cleanup_thread{0};
// The clean-up is registered as a plain function pointer and can't capture anything, so what it
// sees goes through a global.
void record_cleanup()
{
    g_cleanup_thread = wxThread::GetCurrentId();
}

TEST(ZubThreadHelper, ThrowingBodyStillEndsAndCleansUp)
{
    struct Case
    {
        const char* name;
        std::function<std::int32_t(BodyThread&)> body;
        std::int32_t code;
    };
    // The throwing lambdas spell out their return type: deduced from a body that only throws it
    // would be void, which does not convert to this std::function. A ZubError keeps its own code
    // as the exit code, any other exception becomes 1001.
    const Case cases[] = {
        {"ZubError", [](BodyThread&) -> std::int32_t { throw ZubError(1234); }, 1234},
        {"std::exception", [](BodyThread&) -> std::int32_t { throw std::runtime_error("x"); },
         1001},
        {"int", [](BodyThread&) -> std::int32_t { throw 5; }, 1001},
        {"returns", [](BodyThread&) { return 12; }, 12},
    };
    // The registration is shared by all threads, so the previous one is kept and put back at the
    // end for the tests that follow.
    ZubInterpreterThreadCleanup previous = zub_set_interpreter_thread_cleanup(&record_cleanup);
    for (const Case& c : cases)
    {
        // Zero stands for no thread here; without the reset, the id left by the previous case
        // could hide a clean-up that did not run.
        g_cleanup_thread = 0;
        BodyThread helper(c.body);
        helper.start();
        std::int32_t code = 0;
        EXPECT_TRUE(helper.wait_thread_end(-1, &code)) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_NE(g_cleanup_thread.load(), wxThreadIdType(0)) << c.name;
        // The helper still knows the id after the join, although its thread object is gone by
        // then. Equality shows that the clean-up ran on the worker and not on the waiting thread.
        EXPECT_EQ(g_cleanup_thread.load(), helper.thread_id()) << c.name;
    }
    zub_set_interpreter_thread_cleanup(previous);
}

} // namespace
