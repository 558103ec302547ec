// Running a peer program (python3, iconv, locale, the test binary itself) from a test.
#pragma once

#include <gtest/gtest.h>
#include <string>

namespace vindle_test
{
// Runs a shell command and returns what it wrote to standard output; empty when it
// cannot start. `status`, when given, receives pclose's status (0 on a clean exit).
std::string run_command(const std::string& command, int* status = nullptr);

// `text` in single quotes for the shell.
inline std::string shell_quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The output of a command expected to exit cleanly (checked), trailing newlines removed.
inline std::string run(const std::string& command)
{
    int status = -1;
    std::string out = run_command(command, &status);
    EXPECT_EQ(0, status) << command;
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}
} // namespace vindle_test
