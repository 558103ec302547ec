// Text helpers of the string tests: strings from bytes, bytes and hex from strings, UTF-8
// from code points, and the capture of a thrown ZubError with its pending message.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "tests/support/Utf8Text.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace vindle_test
{
// A string owning a copy of `bytes`, tagged `encoding` as given (no conversion).
inline ZubDescStr raw(const std::string& bytes, EEncoding encoding = ZubEnc::utf8)
{
    return ZubDescStr(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), encoding);
}

// A string owning a copy of `bytes`, tagged UTF-8.
inline ZubDescStr utf8(const std::string& bytes)
{
    return raw(bytes, ZubEnc::utf8);
}

// The UTF-8 text converted to `encoding` (strict).
inline ZubDescStr in(EEncoding encoding, const std::string& utf8_bytes)
{
    return utf8(utf8_bytes).converted(encoding, true);
}

// The bytes of a string, whatever its tag.
inline std::string bytes_of(const ZubDesc& d)
{
    return d.get_byte_length()
               ? std::string(reinterpret_cast<const char*>(d.get_data()), d.get_byte_length())
               : std::string();
}

// The text as UTF-8, whatever its encoding (strict conversion).
inline std::string utf8_of(const ZubDescStr& s)
{
    return s.is_empty() ? std::string() : bytes_of(s.converted(ZubEnc::utf8, true));
}

// One code point as UTF-8 (surrogates encoded like any other value).
inline std::string utf8_of(std::uint32_t cp)
{
    std::string s;
    if (cp < 0x80)
        s += char(cp);
    else if (cp < 0x800)
    {
        s += char(0xC0 | cp >> 6);
        s += char(0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
        s += char(0xE0 | cp >> 12);
        s += char(0x80 | (cp >> 6 & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
    else
    {
        s += char(0xF0 | cp >> 18);
        s += char(0x80 | (cp >> 12 & 0x3F));
        s += char(0x80 | (cp >> 6 & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
    return s;
}

// Code points as UTF-8.
inline std::string utf8_of(const std::u32string& text)
{
    std::string out;
    for (char32_t c : text)
        out += utf8_of(static_cast<std::uint32_t>(c));
    return out;
}

// The bytes as lower-case hex, two digits each, no separator.
inline std::string hex_of(const std::string& bytes)
{
    std::string out;
    char two[4];
    for (unsigned char c : bytes)
    {
        std::snprintf(two, sizeof two, "%02x", c);
        out += two;
    }
    return out;
}

// Code and pending message of the ZubError that `body` throws (code 0: no throw). A stale
// description is planted first, so that a raiser that should clear it can be seen to.
struct Thrown
{
    int code = 0;
    std::string message;
};
inline Thrown thrown_by(const std::function<void()>& body)
{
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
} // namespace vindle_test
