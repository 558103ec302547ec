#include "tests/support/TestSetup.h"

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>

// Read by ThreadSanitizer builds only: wxWidgets base races on its own thread-bookkeeping
// mutex when its first threads end (seen with plain wxThreads and none of our code).
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libwx_baseu-3.2.so\n";
}

namespace vindle_test
{
void prepare_test_process()
{
    // Tests that need another locale or zone set their own.
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("TZ", "UTC", 1);
    tzset();
    std::setlocale(LC_ALL, "");

    // What the library leaves in the temporary folder (the invalid-character reports, files
    // made by the temporary-name query) goes into a folder of this process, removed at exit,
    // death-test children ending with exit() included.
    static char scratch[] = "/tmp/vindle-tests-XXXXXX";
    if (mkdtemp(scratch) != nullptr)
    {
        setenv("TMPDIR", scratch, 1);
        std::atexit(
            []
            {
                std::error_code ignored;
                std::filesystem::remove_all(scratch, ignored);
            });
    }
}
} // namespace vindle_test
