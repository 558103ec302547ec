// Prime table sizes.
#include "Zub/zublib/text/ZubPrimeSizes.h"

namespace
{
// Entry n: the largest prime below 2^n (entries 0 and 1 by convention).
constexpr std::uint32_t k_primes[32] = {
    1,        2,        3,        7,         13,        31,        61,         127,
    251,      509,      1021,     2039,      4093,      8191,      16381,      32749,
    65521,    131071,   262139,   524287,    1048573,   2097143,   4194301,    8388593,
    16777213, 33554393, 67108859, 134217689, 268435399, 536870909, 1073741789, 2147483647};
} // namespace

std::uint32_t fnPrimeBelowPowerOfTwo(std::uint32_t n) noexcept
{
    return k_primes[n < 32 ? n : 31];
}
