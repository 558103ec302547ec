/*
 * Joins a relative fixture name to $VINDLE_TEST_DATA, or to tests/data under the working directory
 * when unset.
 */
#include "tests/support/TestData.h"

#include <cstdlib>

namespace vindle_test
{
std::string data_path(const std::string& relative)
{
    const char* root = std::getenv("VINDLE_TEST_DATA");
    std::string base = root ? root : "tests/data";
    return relative.empty() ? base : base + "/" + relative;
}
} // namespace vindle_test
