// Test helpers for text arrays: every token's raw range, read in order.
#pragma once

#include "Zub/zublib/text/ZubTextArray.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace vindle_test
{
using TokenRanges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

// Every token's raw range [start, end), read in order through one cursor.
inline TokenRanges tokens_of(const ZubTextArray& array)
{
    TokenRanges out;
    ZubTextArray::UsageCtxt cursor;
    for (std::uint32_t k = 0; k < array.get_token_count(); ++k)
    {
        std::uint64_t start = 0;
        std::uint64_t end = 0;
        std::uint8_t type = 0;
        array.get_token_raw_positions(cursor, k, start, end, type);
        out.emplace_back(start, end);
    }
    return out;
}
} // namespace vindle_test
