// Main of the GUI test executables (run under a private Xvfb): the common set-up with a home and
// XDG folders of the process's own, then the GUI toolkit started with a plain application
// object. No main loop runs; modal dialogs run their own, and tests answer them with commands
// queued before ShowModal (CallAfter) or a modal-dialog hook (DialogAnswerer.h).
#include "Zub/zublib/core/ZubLeakCheckHooks.h"
#include "tests/support/TestSetup.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include <cstdlib>
#include <filesystem>

namespace
{
// The toolkit and the program keep files in the home and XDG folders: a GUI test gets fresh
// ones inside the process's temporary folder.
void isolate_home()
{
    const char* tmp = std::getenv("TMPDIR");
    const std::filesystem::path home = std::filesystem::path(tmp != nullptr ? tmp : "/tmp") / "home";
    std::error_code ignored;
    std::filesystem::create_directories(home, ignored);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
}
} // namespace

int main(int argc, char** argv)
{
    vindle_test::prepare_test_process();
    isolate_home();
    testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv))
        return 2;
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
