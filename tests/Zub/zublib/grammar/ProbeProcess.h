// Running one test of this program in a child process and reading what it printed.
#pragma once

#include "tests/support/TestProcess.h"

#include <climits>
#include <sstream>
#include <string>
#include <unistd.h>

namespace grammar_test
{

// The lines starting with `prefix` that this test program prints when it runs only `test`
// in a child process with the environment variable `variable` set (address-space
// randomisation differs from run to run).
inline std::string probe_lines(const std::string& variable, const std::string& test,
                               const std::string& prefix)
{
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    EXPECT_GT(length, 0);
    const std::string command =
        variable + "=1 '" + self + "' --gtest_filter=" + test + " 2>&1";
    std::string lines;
    std::istringstream in(vindle_test::run(command));
    for (std::string line; std::getline(in, line);)
    {
        if (line.rfind(prefix, 0) == 0)
            lines += line + "\n";
    }
    return lines;
}

} // namespace grammar_test
