// Tables of script expressions and the output they must print, run each in a fresh
// environment with the built-ins.
#pragma once

#include "tests/Zub/zublib/script/ScriptHost.h"

#include <gtest/gtest.h>
#include <string>

namespace script_test
{
// What `source` printed through out(), followed by the status and exception text when the
// run fails.
inline std::string run_script(const std::string& source)
{
    ScriptHost host;
    const SZubInterpretResult result = host.run(source);
    if (result.status != 0)
        return host.output + "status " + std::to_string(result.status) + ": " +
               utf8(result.exception_text);
    return host.output;
}

struct SScriptCase
{
    const char* expression;
    const char* expected;
};

// Each expression printed alone must give its expected line.
inline void expect_script_cases(const SScriptCase* cases, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        EXPECT_EQ(run_script(std::string("out(") + cases[i].expression + ");"),
                  std::string(cases[i].expected) + "\n")
            << cases[i].expression;
}
} // namespace script_test
