// Byte-text helpers shared by the encoding tests: hex in and out, and a throw catcher.
#pragma once

#include "Zub/zublib/core/ZubError.h"
#include "tests/support/Utf8Text.h"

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

// The code and pending message of the ZubError that `body` throws; code 0 when it
// returns normally.
struct Thrown
{
    int code = 0;
    std::string message;
};
inline Thrown thrown_by(const std::function<void()>& body)
{
    // A stale detail shows whether a bare code clears the pending description.
    ZubError::Description stale;
    stale.message = "stale";
    ZubError::set_thread_description(stale);
    try
    {
        body();
    }
    catch (const ZubError& e)
    {
        return {e.code(), utf8_text(ZubError::get_thread_description().message)};
    }
    return {};
}
} // namespace enc_test
