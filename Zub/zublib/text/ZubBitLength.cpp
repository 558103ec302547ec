// Bit lengths.
#include "Zub/zublib/text/ZubBitLength.h"

#include <bit>

std::uint32_t fnHighestBitIndex32(std::uint32_t value) noexcept
{
    return static_cast<std::uint32_t>(std::bit_width(value));
}

std::uint32_t fnHighestBitIndex64(std::uint32_t low, std::uint32_t high) noexcept
{
    // Once the high word has a set bit the low word cannot matter: low 0, high 1 gives 1 + 32 =
    // 33.
    return high != 0 ? fnHighestBitIndex32(high) + 32 : fnHighestBitIndex32(low);
}
