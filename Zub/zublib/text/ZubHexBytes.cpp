// Hexadecimal byte blocks.
#include "Zub/zublib/text/ZubHexBytes.h"

namespace
{
constexpr char k_digits[] = "0123456789ABCDEF";

// Unchecked value of one digit, kept in four bits.
unsigned nibble(char digit)
{
    const auto c = static_cast<unsigned char>(digit);
    // Setting bit 0x20 folds upper case onto lower: 'B' becomes 'b' and gives 11. The final mask
    // confines malformed input to four bits, so '/' gives 15 rather than a huge unsigned number.
    return (c <= '9' ? c - '0' : (c | 0x20u) - 'a' + 10) & 0xFu;
}
} // namespace

char fnHexDigit(unsigned value) noexcept
{
    return k_digits[value & 0xF];
}

void fnHexEncodeBytes(const void* bytes, char* output, std::size_t count) noexcept
{
    // Unsigned bytes keep the shifted index within 0 to 15; a negative char would index before the
    // table.
    const auto* in = static_cast<const std::uint8_t*>(bytes);
    for (std::size_t i = 0; i < count; ++i)
    {
        *output++ = k_digits[in[i] >> 4];
        *output++ = k_digits[in[i] & 0xF];
    }
}

void fnHexDecodeBytes(const char* digits, void* output, std::size_t count) noexcept
{
    auto* out = static_cast<std::uint8_t*>(output);
    for (std::size_t i = 0; i < count; ++i, digits += 2)
        out[i] = static_cast<std::uint8_t>(nibble(digits[0]) << 4 | nibble(digits[1]));
}
