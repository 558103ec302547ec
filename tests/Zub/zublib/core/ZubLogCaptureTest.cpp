// ZubLogCapture: what is logged while it lives is collected, and the thread's previous
// target is back afterwards, on the main thread and on another one.
#include "Zub/zublib/core/ZubLogCapture.h"

#include <gtest/gtest.h>
#include <thread>
#include <wx/log.h>

namespace
{
TEST(ZubLogCaptureTest, CollectsPlainMessagesAndRestoresTheTarget)
{
    wxLogBuffer outer;
    wxLog* const saved = wxLog::SetActiveTarget(&outer);
    {
        ZubLogCapture capture;
        wxLogError("first %d", 1);
        wxLogWarning("second");
        {
            ZubLogCapture inner;
            wxLogMessage("inner");
            EXPECT_EQ("inner", inner.get_text());
        }
        wxLogMessage("third");
        EXPECT_EQ("first 1\nsecond\nthird", capture.get_text());
    }
    EXPECT_EQ(&outer, wxLog::SetActiveTarget(saved));
    EXPECT_TRUE(outer.GetBuffer().empty()) << outer.GetBuffer();
}

TEST(ZubLogCaptureTest, AnotherThreadSwapsOnlyItsOwnTarget)
{
    wxLogBuffer outer;
    wxLog* const saved = wxLog::SetActiveTarget(&outer);
    wxString collected;
    wxLog* thread_target_after = &outer;
    std::thread worker(
        [&]
        {
            {
                ZubLogCapture capture;
                // The main thread's target is not touched.
                EXPECT_EQ(&outer, wxLog::SetActiveTarget(&outer));
                wxLogError("from the worker");
                collected = capture.get_text();
            }
            thread_target_after = wxLog::SetThreadActiveTarget(nullptr);
        });
    worker.join();
    EXPECT_EQ("from the worker", collected);
    EXPECT_EQ(nullptr, thread_target_after);
    EXPECT_EQ(&outer, wxLog::SetActiveTarget(saved));
}
} // namespace
