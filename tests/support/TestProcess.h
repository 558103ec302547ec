// Running a peer program (python3, iconv, locale, the test binary itself) from a test.
#pragma once

#include <string>

namespace vindle_test
{
// Runs a shell command and returns what it wrote to standard output; empty when it
// cannot start. `status`, when given, receives pclose's status (0 on a clean exit).
std::string run_command(const std::string& command, int* status = nullptr);
} // namespace vindle_test
