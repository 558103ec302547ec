// Byte-text helpers shared by the encoding tests: hex in and out, and a throw catcher.
#pragma once

#include "Zub/zublib/core/ZubError.h"
#include "tests/support/ZubTestText.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace enc_test
{
using Bytes = std::vector<std::uint8_t>;

// "E2 82 AC" -> {0xE2, 0x82, 0xAC}; spaces are optional.
inline Bytes bytes(const std::string& hex)
{
    Bytes out;
    std::string digits;
    for (char c : hex)
    {
        if (c != ' ')
            digits += c;
    }
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return out;
}

// {0xE2, 0x82} -> "E2 82".
inline std::string hex(const std::uint8_t* data, std::size_t size)
{
    std::string out;
    char two[4];
    for (std::size_t i = 0; i < size; ++i)
    {
        std::snprintf(two, sizeof two, i ? " %02X" : "%02X", data[i]);
        out += two;
    }
    return out;
}
inline std::string hex(const Bytes& data)
{
    return hex(data.data(), data.size());
}

using vindle_test::Thrown;
using vindle_test::thrown_by;
} // namespace enc_test
