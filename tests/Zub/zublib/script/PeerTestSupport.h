// Helpers of the tests that compare with python3 and node: program availability, output
// lines, exact double texts.
#pragma once

#include "tests/support/TestProcess.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace script_test
{
inline bool have(const char* program)
{
    return !vindle_test::run_command(std::string("command -v ") + program).empty();
}

inline std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A text that reads back as exactly `x`.
inline std::string exact(double x)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", x);
    return buffer;
}
} // namespace script_test
