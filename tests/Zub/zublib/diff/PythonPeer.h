// Running a python3 script as the peer of a diff test, and reading the hex it prints.
#pragma once

#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>
#include <string>

namespace vindle_test
{
// What `script` prints when run by python3 with `arguments`; an unclean exit fails the test.
inline std::string python_output(const char* script, const std::string& arguments)
{
    const TempFile file(script);
    int status = -1;
    std::string output = run_command("python3 " + file.path + " " + arguments, &status);
    EXPECT_EQ(status, 0) << "python3 failed";
    return output;
}

// Bytes from lower- or upper-case hex digits; "-" stands for no bytes.
inline std::string from_hex(const std::string& hex)
{
    std::string bytes;
    if (hex == "-")
        return bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}
} // namespace vindle_test
