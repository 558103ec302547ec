// ZubBase64: the base64 codec (RFC 4648 alphabet, "=" padding, no line breaks).
// Stateless: build one around each use.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"

#include <cstdint>
#include <span>

class ZubBase64
{
public:
    // `out` is emptied, tagged 20127 (US-ASCII) and receives the base64 text of `input`.
    // 1024 when the room for the text cannot be reserved.
    ZubError encode(std::span<const std::uint8_t> input, ZubDescStr& out) const;
    // Decodes the bytes of `text` into `array`, whose size is the room available, and
    // reports the bytes written in `count`. 1090 when the text is not strict base64 (a
    // character outside the alphabet, a misplaced "=", a length not a multiple of 4), 1099
    // when the bytes do not fit the array; on failure nothing is written and `count` is 0.
    // An empty array decodes nothing and reports 0.
    ZubError decode(const ZubDescStr& text, std::span<std::uint8_t> array,
                    std::uint64_t& count) const;
};
