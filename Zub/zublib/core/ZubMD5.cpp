// MD5 compression and the padding of the final block.
#include "Zub/zublib/core/ZubMD5.h"

#include <bit>
#include <cstring>

namespace
{
constexpr std::uint32_t sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr int shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

constexpr std::uint32_t rotate_left(std::uint32_t value, int count)
{
    return (value << count) | (value >> (32 - count));
}

// Step `Step` of the 64, then the rest: each step's registers are the previous step's
// rotated by one (a, b, c, d becomes d, a, b, c). Fully unrolled at compile time, so every
// message index, constant and rotation is an immediate.
template <int Step>
[[gnu::always_inline]] inline void steps(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c,
                                         std::uint32_t& d, const std::uint32_t* words) noexcept
{
    constexpr int round = Step / 16;
    constexpr int index = round == 0   ? Step
                          : round == 1 ? (5 * Step + 1) % 16
                          : round == 2 ? (3 * Step + 5) % 16
                                       : (7 * Step) % 16;
    // The constant and the message word do not wait for b, c and d.
    std::uint32_t sum = a + sines[Step] + words[index];
    if constexpr (round == 0)
        sum += d ^ (b & (c ^ d));
    else if constexpr (round == 1)
    {
        // (d & b) | (~d & c): the two halves share no bit, so they add, each on its own.
        sum += ~d & c;
        sum += d & b;
    }
    else if constexpr (round == 2)
        sum += b ^ c ^ d;
    else
        sum += c ^ (b | ~d);
    a = b + rotate_left(sum, shifts[round][Step % 4]);
    if constexpr (Step < 63)
        steps<Step + 1>(d, a, b, c, words);
}

void transform(std::uint32_t state[4], const std::uint8_t block[64]) noexcept
{
    std::uint32_t words[16];
    if constexpr (std::endian::native == std::endian::little)
        std::memcpy(words, block, 64);
    else
        for (int i = 0; i < 16; ++i)
            words[i] = std::uint32_t(block[4 * i]) | std::uint32_t(block[4 * i + 1]) << 8 |
                       std::uint32_t(block[4 * i + 2]) << 16 | std::uint32_t(block[4 * i + 3]) << 24;
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    steps<0>(a, b, c, d, words);
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

std::uint32_t used_bytes(const ZubMD5Context& context)
{
    return (context.bit_count[0] >> 3) & 63;
}
} // namespace

void md5_init(ZubMD5Context& context, std::uint32_t seed) noexcept
{
    context.bit_count[0] = 0;
    context.bit_count[1] = 0;
    context.state[0] = 0x67452301u + 11u * seed;
    context.state[1] = 0xEFCDAB89u + 71u * seed;
    context.state[2] = 0x98BADCFEu + 37u * seed;
    context.state[3] = 0x10325476u + 97u * seed;
}

void md5_update(ZubMD5Context& context, const void* bytes, std::uint64_t length) noexcept
{
    std::uint32_t used = used_bytes(context);
    const std::uint64_t count =
        (std::uint64_t(context.bit_count[1]) << 32 | context.bit_count[0]) + (length << 3);
    context.bit_count[0] = static_cast<std::uint32_t>(count);
    // The length's top bits carry into the high word as well.
    context.bit_count[1] =
        static_cast<std::uint32_t>(count >> 32) + static_cast<std::uint32_t>(length >> 61);
    const std::uint8_t* in = static_cast<const std::uint8_t*>(bytes);
    // Whole blocks run straight from the input; the result is the same as byte by byte.
    while (length > 0)
    {
        if (used == 0 && length >= 64)
        {
            transform(context.state, in);
            in += 64;
            length -= 64;
            continue;
        }
        const std::uint32_t take =
            static_cast<std::uint32_t>(length < 64 - used ? length : 64 - used);
        std::memcpy(context.input + used, in, take);
        used += take;
        in += take;
        length -= take;
        if (used == 64)
        {
            transform(context.state, context.input);
            used = 0;
        }
    }
}

void md5_final(ZubMD5Context& context) noexcept
{
    const std::uint32_t low = context.bit_count[0];
    const std::uint32_t high = context.bit_count[1];
    const std::uint32_t used = used_bytes(context);
    static const std::uint8_t padding[64] = {0x80};
    md5_update(context, padding, used < 56 ? 56 - used : 120 - used);
    std::uint8_t* tail = context.input + 56;
    for (int i = 0; i < 4; ++i)
    {
        tail[i] = static_cast<std::uint8_t>(low >> (8 * i));
        tail[4 + i] = static_cast<std::uint8_t>(high >> (8 * i));
    }
    transform(context.state, context.input);
    for (int word = 0; word < 4; ++word)
        for (int i = 0; i < 4; ++i)
            context.digest[4 * word + i] =
                static_cast<std::uint8_t>(context.state[word] >> (8 * i));
}
