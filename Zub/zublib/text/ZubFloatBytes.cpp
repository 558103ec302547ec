// Floating-point values read from bytes.
#include "Zub/zublib/text/ZubFloatBytes.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace
{
template <class T>
T load_native(const void* bytes)
{
    T value;
    // The copy makes an unaligned address acceptable and avoids reading the bytes through a
    // pointer of another type.
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

std::uint16_t swap_bytes(std::uint16_t value)
{
    return __builtin_bswap16(value);
}
std::uint32_t swap_bytes(std::uint32_t value)
{
    return __builtin_bswap32(value);
}
std::uint64_t swap_bytes(std::uint64_t value)
{
    return __builtin_bswap64(value);
}

template <class T>
T load_big_endian(const void* bytes)
{
    T value = load_native<T>(bytes);
    // On a big-endian machine the loaded value is already in order, so only a little-endian one
    // swaps.
    if constexpr (std::endian::native == std::endian::little)
        value = swap_bytes(value);
    return value;
}
} // namespace

bool zub_is_infinite(double value) noexcept
{
    return std::isinf(value);
}

float fnLoadFloat32(const void* bytes) noexcept
{
    return std::bit_cast<float>(load_native<std::uint32_t>(bytes));
}

float fnLoadFloat32BE(const void* bytes) noexcept
{
    // The swap works on the integer, so a half-swapped pattern never exists as a float, where a
    // NaN could be altered.
    return std::bit_cast<float>(load_big_endian<std::uint32_t>(bytes));
}

double fnLoadDouble(const void* bytes) noexcept
{
    return std::bit_cast<double>(load_native<std::uint64_t>(bytes));
}

double fnLoadDoubleBE(const void* bytes) noexcept
{
    return std::bit_cast<double>(load_big_endian<std::uint64_t>(bytes));
}

void fnLoadFloat16(const void* bytes, double& value, bool native_order) noexcept
{
    const std::uint16_t half =
        native_order ? load_native<std::uint16_t>(bytes) : load_big_endian<std::uint16_t>(bytes);
    const std::uint64_t sign = static_cast<std::uint64_t>(half >> 15) << 63;
    const std::uint32_t exponent = (half >> 10) & 0x1F;
    const std::uint64_t fraction = half & 0x3FF;
    if (exponent == 0x1F)
    {
        // Infinity or NaN: all exponent bits set, the fraction moved to the top.
        value = std::bit_cast<double>(sign | 0x7FF0000000000000ull | fraction << 42);
        return;
    }
    if (exponent == 0)
    {
        // Zero or subnormal: fraction x 2^-24, exact in a double.
        const double magnitude = std::ldexp(static_cast<double>(fraction), -24);
        // Negating the magnitude instead of testing for zero keeps minus zero: 0x8000 gives -0.0,
        // and 0x0001 gives 2^-24.
        value = sign ? -magnitude : magnitude;
        return;
    }
    // Rebiasing from 15 to 1023; for exponents below 15 the unsigned subtraction wraps and the
    // addition wraps back. The shift by 42 aligns 10 fraction bits with the top of 52. Example:
    // 0xC100 has exponent 16 and fraction 256, so biased is 1024 and the value -2.5.
    const std::uint64_t biased = exponent - 15 + 1023;
    value = std::bit_cast<double>(sign | biased << 52 | fraction << 42);
}
