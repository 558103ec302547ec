// Running a peer program (python3, iconv, locale, the test binary itself) from a test.
#pragma once

#include "tests/support/TempFile.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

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

// Runs the python3 `script` over `input` (a UTF-8 file it gets as argv[1]); returns its
// output lines, empty when python3 fails.
inline std::vector<std::string> run_python(const std::string& script, const std::string& input)
{
    TempFile code(script);
    TempFile data(input);
    int status = -1;
    const std::string out = run_command("python3 " + code.path + " " + data.path, &status);
    std::vector<std::string> lines;
    if (status != 0)
        return lines;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}
} // namespace vindle_test
