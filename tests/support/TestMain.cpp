// Shared main of every headless test executable: the common set-up and an initialised
// wxWidgets base so that its modules (and ours) run as in the programs.
#include "Zub/zublib/core/ZubLeakCheckHooks.h"
#include "tests/support/TestSetup.h"

#include <gtest/gtest.h>
#include <wx/init.h>

int main(int argc, char** argv)
{
    vindle_test::prepare_test_process();
    testing::InitGoogleTest(&argc, argv);
    int result = 2;
    {
        wxInitializer wx_init;
        if (wx_init.IsOk())
            result = RUN_ALL_TESTS();
    }
    return result;
}
