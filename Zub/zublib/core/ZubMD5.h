// The MD5 core (RFC 1321) whose initial state can be moved away from the standard one by a
// seed; seed 0 gives standard MD5.
#pragma once

#include <cstdint>

// One digest computation. Plain data: copy it to fork a computation.
struct ZubMD5Context
{
    // Bits hashed so far: low word, then high word.
    std::uint32_t bit_count[2];
    // A, B, C, D.
    std::uint32_t state[4];
    std::uint8_t input[64];
    // Filled by md5_final.
    std::uint8_t digest[16];
};

// Bit count 0; A = 0x67452301 + 11 x seed, B = 0xEFCDAB89 + 71 x seed, C = 0x98BADCFE +
// 37 x seed, D = 0x10325476 + 97 x seed, all modulo 2^32.
void md5_init(ZubMD5Context& context, std::uint32_t seed) noexcept;
// Adds `length` bytes.
void md5_update(ZubMD5Context& context, const void* bytes, std::uint64_t length) noexcept;
// Pads, adds the bit count and stores A, B, C, D little-endian into the digest.
void md5_final(ZubMD5Context& context) noexcept;
