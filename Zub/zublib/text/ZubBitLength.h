// Bit lengths: the number of significant bits of 32- and 64-bit values.
#pragma once

#include <cstdint>

// The number of significant bits of `value`: 0 for 0, 1 for 1, 2 for 2 and 3, 32 for
// 0x80000000 and above. Never fails.
std::uint32_t fnHighestBitIndex32(std::uint32_t value) noexcept;

// The significant bits of the 64-bit value given as two 32-bit words: those of `high`
// plus 32 when `high` is not 0, else those of `low`. Never fails.
std::uint32_t fnHighestBitIndex64(std::uint32_t low, std::uint32_t high) noexcept;
