// Colour codes: parsing, formatting and blending.
#include "Zub/zublib/text/ZubColour.h"

#include "Zub/zublib/core/ZubTranslate.h"

#include <algorithm>
#include <cstring>

namespace
{
// Value of a hexadecimal digit of either case; -1 for any other code point.
int digit_value(std::uint32_t c)
{
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c - 'A' + 10);
    return -1;
}

// One-byte encodings whose bytes below 0x80 are ASCII.
bool is_ascii_compatible_bytes(EEncoding encoding)
{
    return encoding == ZubEnc::utf8 || encoding == ZubEnc::us_ascii ||
           encoding == ZubEnc::windows_1252 || encoding == ZubEnc::raw_bytes;
}

// Parses the code points c[0..count). False on any fault; see ZubColour::from_string.
bool parse(ZubColour& colour, const std::uint32_t* c, std::uint64_t count)
{
    colour.alpha = 0;
    int width; // digits per channel
    bool has_alpha;
    switch (count)
    {
    case 4:
        width = 1, has_alpha = false;
        break;
    case 5:
        width = 1, has_alpha = true;
        break;
    case 7:
        width = 2, has_alpha = false;
        break;
    case 9:
        width = 2, has_alpha = true;
        break;
    default:
        return false;
    }
    if (c[0] != '#')
        return false;
    std::uint8_t* channels[4] = {&colour.red, &colour.green, &colour.blue, &colour.alpha};
    const int channel_count = has_alpha ? 4 : 3;
    const std::uint32_t* p = c + 1;
    for (int i = 0; i < channel_count; ++i)
    {
        int value = 0;
        for (int d = 0; d < width; ++d)
        {
            const int digit = digit_value(*p++);
            if (digit < 0)
                return false;
            value = value * 16 + digit;
        }
        *channels[i] = static_cast<std::uint8_t>(width == 1 ? value * 17 : value);
    }
    if (!has_alpha)
        colour.alpha = 255;
    return true;
}

// Longest valid code: "#" and eight digits.
constexpr std::uint64_t k_max_code = 9;

bool parse_text(ZubColour& colour, const ZubDescStr& text)
{
    // The first code points (at most one more than a valid code holds) and their count.
    std::uint32_t c[k_max_code + 1];
    std::uint64_t count = 0;
    const std::uint8_t* bytes = text.get_data();
    const std::uint64_t byte_length = text.get_byte_length();
    bool ascii = is_ascii_compatible_bytes(text.get_encoding());
    for (std::uint64_t i = 0; i < byte_length && ascii; ++i)
        ascii = bytes[i] < 0x80;
    if (ascii)
    {
        // Read as it stands: one byte, one character.
        count = byte_length;
        for (std::uint64_t i = 0; i < count && i <= k_max_code; ++i)
            c[i] = bytes[i];
    }
    else
    {
        // Read as code points, so that the length counts characters in any encoding.
        ZubDescStr wide;
        try
        {
            wide = text.converted(ZubEnc::utf32_le, false);
        }
        catch (const ZubError&)
        {
            colour.alpha = 0;
            return false;
        }
        count = wide.get_byte_length() / 4;
        if (count != 0) // an empty text has no data address
            std::memcpy(c, wide.get_data(), 4 * std::min(count, k_max_code + 1));
    }
    return parse(colour, c, count);
}

char upper_digit(unsigned value)
{
    return "0123456789ABCDEF"[value & 0xF];
}

std::uint8_t mix(std::int64_t first, std::int64_t second, std::int64_t weight)
{
    const std::int64_t value = (first * (255 - weight) + second * weight) / 255;
    return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}
} // namespace

ZubError ZubColour::from_string(ZubColour& colour, const ZubDescStr& text)
{
    if (parse_text(colour, text))
        return ZubError();
    return ZubError(1090, zub_translate("invalid colour code", zub_catalog_domain), text);
}

ZubDescStr ZubColour::to_string(const ZubColour& colour)
{
    char digits[9];
    std::uint64_t length = 0;
    digits[length++] = '#';
    for (std::uint8_t channel : {colour.red, colour.green, colour.blue})
    {
        digits[length++] = upper_digit(channel >> 4);
        digits[length++] = upper_digit(channel);
    }
    if (colour.alpha != 255)
    {
        digits[length++] = upper_digit(colour.alpha >> 4);
        digits[length++] = upper_digit(colour.alpha);
    }
    return ZubDescStr(digits, length, ZubEnc::utf8);
}

ZubColour ZubColour::blend(const ZubColour& first, const ZubColour& second, int weight)
{
    ZubColour out;
    out.blue = mix(first.blue, second.blue, weight);
    out.green = mix(first.green, second.green, weight);
    out.red = mix(first.red, second.red, weight);
    out.alpha = mix(first.alpha, 255, weight);
    return out;
}
