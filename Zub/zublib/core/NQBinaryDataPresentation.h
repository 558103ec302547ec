// NQBinary::SDataPresentation: how the binary views present one value, and the decoding of
// an integer of the presentation's width and byte order out of a byte buffer.
#pragma once

#include "Zub/zublib/text/EEncoding.h"

#include <cstdint>

namespace NQBinary
{
// A plain value: copied, compared and stored as a whole.
struct SDataPresentation
{
    std::uint32_t base = 16;
    bool with_sign = false;
    bool floating = false;
    bool little_endian = true;
    // Bytes of one value, 1 to 8.
    std::uint32_t unit = 1;
    std::int32_t characters = 0;
    EEncoding text_encoding = ZubEnc::utf8;
    bool final = false;

    // The first `unit` bytes of `bytes` as an integer: the last byte is the most significant
    // when little_endian, else the first. With with_sign and a unit below 8 the value is
    // sign-extended from bit 8 x unit - 1; an 8-byte value comes back as read. The caller
    // provides `unit` readable bytes; a unit outside 1..8 is taken as the nearest of them.
    std::uint64_t decode_integer(const std::uint8_t* bytes) const noexcept;

    // Member by member.
    bool operator==(const SDataPresentation& other) const noexcept = default;
};
} // namespace NQBinary
