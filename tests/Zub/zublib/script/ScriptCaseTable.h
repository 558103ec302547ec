// Tables of script cases for the built-ins' tests: each source runs at top level in a fresh
// environment (after an optional prelude) and must end with status 0 and print exactly its
// expected output through `out`.
#pragma once

#include "tests/Zub/zublib/script/ScriptHost.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <string>

namespace script_test
{
// Rows of {source, expected output}.
using ScriptCase = const char* const[2];

inline void run_script_cases(const ScriptCase* cases, std::size_t count,
                             const std::string& prelude = std::string())
{
    for (std::size_t i = 0; i < count; ++i)
    {
        ScriptHost host;
        const SZubInterpretResult result = host.run(prelude + cases[i][0]);
        EXPECT_EQ(result.status, 0) << cases[i][0] << "\n" << utf8(result.exception_text);
        EXPECT_EQ(host.output, cases[i][1]) << cases[i][0];
    }
}
} // namespace script_test
