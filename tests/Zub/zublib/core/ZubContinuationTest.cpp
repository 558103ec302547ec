// ZubContinuation: step decisions, nesting, waiting for the step's runnables, and its class
// registration.
#include "Zub/zublib/core/ZubContinuation.h"

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubDummyRunnable.h"
#include "Zub/zublib/core/ZubRunnableBreaker.h"
#include "tests/Zub/zublib/core/ZubRunnableTestSupport.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace
{

using namespace std::chrono_literals;
using vindle_test::TestRunnable;
using RunnablePtr = ZubSmartPtr<ZubRunnable>;
using ContinuationPtr = ZubSmartPtr<ZubContinuation>;

RunnablePtr outcome(int code)
{
    return RunnablePtr(new ZubDummyRunnable(ZubDescriptiveError(code, nullptr)));
}

TEST(ZubContinuationTest, EnterStepAroundTheCurrentStep)
{
    struct Case
    {
        int32_t step;
        bool do_it;
        int code;
        int32_t step_after;
        int waited_after;
    };
    // The continuation is at step 2; its nested one waits for runnables that ended with 0,
    // 1050, 1060.
    const Case cases[] = {
        {2, false, 1050, 2, 3},                     // current: the first failure
        {1, false, 0, 2, 3},                        // below: nothing touched
        {-1, false, 0, 2, 3},   {3, true, 0, 3, 0}, // the first later step: entered, list emptied
        {7, true, 0, 7, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.step);
        ContinuationPtr continuation(new ZubContinuation());
        continuation->set_step(2);
        continuation->set_nested(ContinuationPtr(new ZubContinuation()));
        continuation->get_wait_for().AddTail(outcome(0));
        continuation->get_wait_for().AddTail(outcome(1050));
        continuation->get_wait_for().AddTail(outcome(1060));
        bool do_it = !c.do_it;
        EXPECT_EQ(continuation->enter_step(c.step, do_it).code(), c.code);
        EXPECT_EQ(do_it, c.do_it);
        EXPECT_EQ(continuation->get_step(), c.step_after);
        EXPECT_EQ(continuation->get_wait_for().Count(), c.waited_after);
        EXPECT_EQ(static_cast<bool>(continuation->get_nested()), !c.do_it);
    }
}

TEST(ZubContinuationTest, ANewContinuationIsAtStepZeroAndReportsZeroWithoutFailures)
{
    ContinuationPtr continuation(new ZubContinuation());
    EXPECT_EQ(continuation->get_step(), 0);
    EXPECT_EQ(continuation->get_auxiliary(), 0);
    bool do_it = true;
    EXPECT_EQ(continuation->enter_step(0, do_it).code(), 0);
    EXPECT_FALSE(do_it);
    EXPECT_EQ(continuation->enter_step(1, do_it).code(), 0);
    EXPECT_TRUE(do_it);
    continuation->get_wait_for().AddTail(outcome(0));
    continuation->get_wait_for().AddTail(outcome(7));
    EXPECT_EQ(continuation->enter_step(1, do_it).code(), 0);
    EXPECT_FALSE(do_it);
}

TEST(ZubContinuationTest, ShouldDoStepDecidesWhetherALaterStepIsEntered)
{
    class Refusing : public ZubContinuation
    {
    public:
        bool should_do_step(int32_t) override { return false; }
    };
    ContinuationPtr continuation(new Refusing());
    continuation->get_wait_for().AddTail(outcome(0));
    bool do_it = true;
    EXPECT_EQ(continuation->enter_step(4, do_it).code(), 0);
    EXPECT_FALSE(do_it);
    EXPECT_EQ(continuation->get_step(), 0);
    EXPECT_EQ(continuation->get_wait_for().Count(), 1);
}

TEST(ZubContinuationTest, GetWaitForReturnsTheInnermostList)
{
    ContinuationPtr outer(new ZubContinuation());
    ContinuationPtr middle(new ZubContinuation());
    ContinuationPtr inner(new ZubContinuation());
    outer->set_nested(middle);
    middle->set_nested(inner);
    EXPECT_EQ(&outer->get_wait_for(), &inner->get_wait_for());
    EXPECT_EQ(&middle->get_wait_for(), &inner->get_wait_for());

    inner->get_wait_for().AddTail(outcome(1070));
    bool do_it = true;
    EXPECT_EQ(outer->enter_step(0, do_it).code(), 1070);
}

TEST(ZubContinuationTest, WaitForTasks)
{
    int code = -1;
    ZubRunnableNoBreaker agreeing(true), refusing(false);

    EXPECT_FALSE(ZubContinuation::wait_for_tasks(ContinuationPtr(), &agreeing, code));
    EXPECT_EQ(code, 0);

    ContinuationPtr over(new ZubContinuation());
    over->set_step(-1);
    EXPECT_TRUE(ZubContinuation::is_over(over));
    code = -1;
    EXPECT_FALSE(ZubContinuation::wait_for_tasks(over, &agreeing, code));
    EXPECT_EQ(code, 0);

    ContinuationPtr continuation(new ZubContinuation());
    EXPECT_FALSE(ZubContinuation::is_over(continuation));
    // An empty list counts as finished, even with a refusing breaker.
    code = -1;
    EXPECT_TRUE(ZubContinuation::wait_for_tasks(continuation, &refusing, code));
    EXPECT_EQ(code, 0);

    ZubSmartPtr<TestRunnable> unfinished(new TestRunnable());
    continuation->get_wait_for().AddTail(RunnablePtr(unfinished.pointer()));
    EXPECT_FALSE(ZubContinuation::tasks_finished(*continuation));
    EXPECT_FALSE(ZubContinuation::wait_for_tasks(continuation, &refusing, code));
    EXPECT_EQ(code, 1004);
    EXPECT_FALSE(ZubContinuation::wait_for_tasks(continuation, nullptr, code));
    EXPECT_EQ(code, 1004);

    // Finished by another thread while waiting.
    std::thread finisher(
        [&]
        {
            std::this_thread::sleep_for(20ms);
            unfinished->set_task_finished();
        });
    ZubRunnableBoundedTimeBreaker bounded = ZubRunnableBoundedTimeBreaker::from_now(5000);
    EXPECT_TRUE(ZubContinuation::wait_for_tasks(continuation, &bounded, code));
    EXPECT_EQ(code, 0);
    finisher.join();
}

TEST(ZubContinuationTest, IsRegisteredWithTheClassInformation)
{
    const wxClassInfo* info = wxClassInfo::FindClass("ZubContinuation");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->IsKindOf(wxCLASSINFO(wxObject)));
    EXPECT_EQ(wxString(info->GetBaseClassName1()), "wxObject");
    EXPECT_FALSE(info->IsDynamic());
    ContinuationPtr continuation(new ZubContinuation());
    EXPECT_EQ(continuation->GetClassInfo(), info);
}

} // namespace
