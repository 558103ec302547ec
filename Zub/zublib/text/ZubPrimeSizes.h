// Prime table sizes: the largest prime below each power of two, for hash tables.
#pragma once

#include <cstdint>

// The largest prime below 2^n for n = 2..31 (3, 7, 13, 31, 61, ..., 65521 for 16, ...,
// 2147483647 for 31); 1 for n = 0 and 2 for n = 1. An `n` above 31 is taken as 31, the
// largest table size offered. Never fails.
std::uint32_t fnPrimeBelowPowerOfTwo(std::uint32_t n) noexcept;
