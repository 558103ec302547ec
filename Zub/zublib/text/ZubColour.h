// ZubColour: the colour code of the options and syntax-colouring files ("#RRGGBB" with an
// optional alpha), its parsing, formatting and blending.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"

#include <cstdint>

// Four bytes in the order blue, green, red, alpha, so that the 32-bit little-endian value
// of the four bytes reads 0xAARRGGBB. Alpha 255 is opaque. Plain value, no invariants.
struct ZubColour
{
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t alpha = 255;

    // Parses "#" followed by 3, 4, 6 or 8 hexadecimal digits of either case (text of any
    // encoding): one or two digits for each of red, green, blue and, with 4 or 8 digits,
    // alpha (255 otherwise); a one-digit channel d means d x 17. Returns 0 on success.
    // Failure (any other length, no leading '#', a character that is not a hexadecimal
    // digit) returns ZubError 1090 with the translated text "invalid colour code" and the
    // text as its parameter. Alpha is set to 0 first and the channels are written in order
    // as they are read, so a failed parse leaves alpha 0 and the channels read before the
    // fault changed. Does not throw.
    static ZubError from_string(ZubColour& colour, const ZubDescStr& text);

    // "#" and red, green, blue as two upper-case hexadecimal digits each, then alpha the
    // same way when it is not 255; tagged UTF-8. Throws ZubError 1024 when memory runs out.
    static ZubDescStr to_string(const ZubColour& colour);

    // Per channel (first x (255 - weight) + second x weight) / 255 in integer arithmetic,
    // clamped to 0..255 (weights outside 0..255 extrapolate); alpha mixes the first
    // colour's alpha with 255 instead of the second's.
    static ZubColour blend(const ZubColour& first, const ZubColour& second, int weight);

    bool operator==(const ZubColour& other) const = default;
};

static_assert(sizeof(ZubColour) == 4, "a colour is four bytes");
