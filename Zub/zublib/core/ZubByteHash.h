// zub_hash_bytes: a fast 64-bit hash of a byte range for hash tables. Sixteen bytes a step,
// each mixed by a 64 x 64 -> 128-bit multiplication folded to 64 bits; short ranges are read
// in two overlapping words. Not for security, and not stable across versions: never store it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zub_byte_hash
{
inline std::uint64_t read64(const std::uint8_t* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline std::uint64_t read32(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The product's two halves folded together.
inline std::uint64_t mix(std::uint64_t a, std::uint64_t b)
{
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

constexpr std::uint64_t k0 = 0xa0761d6478bd642full;
constexpr std::uint64_t k1 = 0xe7037ed1a0b428dbull;
constexpr std::uint64_t k2 = 0x8ebc6af09c88c6e3ull;
} // namespace zub_byte_hash

inline std::uint64_t zub_hash_bytes(const void* data, std::size_t length) noexcept
{
    using namespace zub_byte_hash;
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::uint64_t seed = k0;
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (length <= 16)
    {
        if (length >= 4)
        {
            // Two overlapping pairs of 32-bit words cover 4 to 16 bytes.
            const std::size_t step = (length >> 3) << 2;
            a = read32(p) << 32 | read32(p + step);
            b = read32(p + length - 4) << 32 | read32(p + length - 4 - step);
        }
        else if (length > 0)
            a = std::uint64_t(p[0]) << 16 | std::uint64_t(p[length >> 1]) << 8 | p[length - 1];
    }
    else
    {
        std::size_t left = length;
        while (left > 16)
        {
            seed = mix(read64(p) ^ k1, read64(p + 8) ^ seed);
            p += 16;
            left -= 16;
        }
        // The last 16 bytes, overlapping those already mixed when fewer are left.
        a = read64(p + left - 16);
        b = read64(p + left - 8);
    }
    return mix(k2 ^ length, mix(a ^ k1, b ^ seed));
}
