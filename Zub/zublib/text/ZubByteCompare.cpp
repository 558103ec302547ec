// Byte-block comparison, eight bytes a step while the blocks agree.
#include "Zub/zublib/text/ZubByteCompare.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace
{
std::uint64_t load64(const std::uint8_t* p)
{
    std::uint64_t value;
    // Copying through memcpy allows any alignment of p. The value depends on the machine's byte
    // order, so it serves only for equality tests, not for ordering.
    std::memcpy(&value, p, sizeof value);
    return value;
}

// Expects two different bytes; equal ones would give 1.
int order(std::uint8_t a, std::uint8_t b)
{
    return a < b ? -1 : 1;
}
} // namespace

int fnCompareBytes(const void* first, const void* second, std::size_t count,
                   std::size_t* prefix) noexcept
{
    const auto* a = static_cast<const std::uint8_t*>(first);
    const auto* b = static_cast<const std::uint8_t*>(second);
    std::size_t i = 0;
    // i never passes count, so count - i cannot wrap. A step with a difference is left to the byte
    // loop, which finds the exact index: a first difference at 11 leaves i at 8 here.
    while (count - i >= 8 && load64(a + i) == load64(b + i))
        i += 8;
    for (; i < count; ++i)
    {
        if (a[i] != b[i])
        {
            if (prefix)
                *prefix = i;
            return order(a[i], b[i]);
        }
    }
    if (prefix)
        *prefix = count;
    return 0;
}

int fnCompareBytesBackward(const void* first_end, const void* second_end, std::size_t count,
                           std::size_t* suffix) noexcept
{
    const auto* a = static_cast<const std::uint8_t*>(first_end);
    const auto* b = static_cast<const std::uint8_t*>(second_end);
    // n: equal bytes found at the ends so far.
    std::size_t n = 0;
    while (count - n >= 8 && load64(a - n - 8) == load64(b - n - 8))
        n += 8;
    for (; n < count; ++n)
    {
        // With n = 0 this is the last byte, just before the end pointer. The cast to a signed type
        // keeps the negative index from wrapping.
        const std::uint8_t x = a[-1 - static_cast<std::ptrdiff_t>(n)];
        const std::uint8_t y = b[-1 - static_cast<std::ptrdiff_t>(n)];
        if (x != y)
        {
            if (suffix)
                *suffix = n;
            return order(x, y);
        }
    }
    if (suffix)
        *suffix = count;
    return 0;
}
