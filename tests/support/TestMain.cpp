// Shared main of every test executable: a fixed locale and time zone, and an
// initialised wxWidgets base so that its modules (and ours) run as in the programs.
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <wx/init.h>

// Read by ThreadSanitizer builds only: wxWidgets base races on its own thread-bookkeeping
// mutex when its first threads end (seen with plain wxThreads and none of our code).
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libwx_baseu-3.2.so\n";
}

int main(int argc, char** argv)
{
    // Tests that need another locale or zone set their own.
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("TZ", "UTC", 1);
    tzset();
    std::setlocale(LC_ALL, "");

    testing::InitGoogleTest(&argc, argv);
    wxInitializer wx_init;
    if (!wx_init.IsOk())
        return 2;
    return RUN_ALL_TESTS();
}
