// Main of the GUI test executables (run under xvfb-run): the common set-up, then the GUI
// toolkit started with a plain application object. No main loop runs; modal dialogs run
// their own, and tests answer them with commands queued before ShowModal (CallAfter).
#include "Zub/zublib/core/ZubLeakCheckHooks.h"
#include "tests/support/TestSetup.h"

#include <gtest/gtest.h>
#include <wx/app.h>

int main(int argc, char** argv)
{
    vindle_test::prepare_test_process();
    testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv))
        return 2;
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
