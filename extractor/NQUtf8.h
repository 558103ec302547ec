// nq_encode_utf8: one code point as UTF-8, for the readers that produce characters.
#pragma once

#include <cstdint>

// Writes the UTF-8 form of `code_point` (at most U+10FFFF; not checked) into `out` and
// returns its length in bytes (1 to 4).
inline std::uint32_t nq_encode_utf8(std::uint32_t code_point, char out[4])
{
    if (code_point < 0x80)
    {
        out[0] = static_cast<char>(code_point);
        return 1;
    }
    if (code_point < 0x800)
    {
        out[0] = static_cast<char>(0xC0 | (code_point >> 6));
        out[1] = static_cast<char>(0x80 | (code_point & 0x3F));
        return 2;
    }
    if (code_point < 0x10000)
    {
        out[0] = static_cast<char>(0xE0 | (code_point >> 12));
        out[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (code_point & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (code_point >> 18));
    out[1] = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 4;
}
