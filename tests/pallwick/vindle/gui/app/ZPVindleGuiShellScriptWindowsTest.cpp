// The GUI host gives the main thread's scripting environment the window module, and feeds
// the registry from its event filter; other threads' environments have no windows.
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpreter.h"
#include "pallwick/common/gui/scriptwindows/ZubJavaScriptWindows.h"
#include "tests/pallwick/vindle/gui/app/ZPVindleGuiShellFixture.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <string>
#include <thread>

namespace
{
// The completion value of `source` as text in the calling thread's environment.
std::string evaluate(SZubJavaScriptEnvironment& environment, const char* source)
{
    ZubVariant completion;
    const SZubInterpretResult result =
        environment.evaluate_text(nullptr, ZubDescStr(wxString(source)), environment.scope_chain,
                                  environment.global_object, &completion, true, nullptr);
    if (result.status != 0)
        return "failed: " + result.exception_text.to_wx().ToStdString();
    ZubDescStr text;
    (void)environment.heap->to_string(environment.stack, completion, text);
    return text.to_wx().ToStdString();
}

using ZPVindleGuiShellScriptWindowsTest = ZPVindleGuiShellFixture;

TEST_F(ZPVindleGuiShellScriptWindowsTest, MainEnvironmentOnlyAndFedByTheHostsFilter)
{
    SZubJavaScriptEnvironment* main = shell->core().get_scripting_environment();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(evaluate(*main, "typeof System.Windows.TopLevelWindow"), "function");

    std::string in_worker;
    std::thread worker(
        [&]
        {
            if (SZubJavaScriptEnvironment* environment = shell->core().get_scripting_environment())
                in_worker = evaluate(*environment, "typeof System.Windows");
            SZubJavaScriptEnvironment::release_thread_environment();
        });
    worker.join();
    EXPECT_EQ(in_worker, "undefined");

    EXPECT_EQ(evaluate(*main, "var seen = ''; System.Windows.TopLevelWindow.on_unknown_shown ="
                              " function (w) { seen += w.label; }; 0"),
              "0");
    ASSERT_NE(ZubJavaScriptWindowingObjectsRegistry::current(), nullptr);
    // The show event given to the shell's filter alone reaches the hook.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "opened");
    wxShowEvent shown(frame->GetId(), true);
    shown.SetEventObject(frame);
    EXPECT_EQ(shell->FilterEvent(shown), -1);
    EXPECT_EQ(evaluate(*main, "seen"), "opened");
    evaluate(*main, "System.Windows.TopLevelWindow.on_unknown_shown = null; 0");
    frame->Destroy();
    shell->ProcessPendingEvents();
    shell->core().release_scripting();
}
} // namespace
