// Base64 through lookup tables: twelve bits per lookup when encoding; decoding checks the
// whole text before it writes a byte.
#include "Zub/zublib/core/ZubBase64.h"

#include <array>
#include <cstring>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint32_t not_in_alphabet = 0xFF000000u;

// For each byte, its six bits placed where character k of a group puts them in the
// group's 24 bits; a byte outside the alphabet sets bits above 24 instead.
constexpr std::array<std::array<std::uint32_t, 256>, 4> make_group_tables()
{
    std::array<std::array<std::uint32_t, 256>, 4> tables{};
    for (auto& table : tables)
        table.fill(not_in_alphabet);
    for (std::uint32_t value = 0; value < 64; ++value)
    {
        const auto byte = static_cast<std::uint8_t>(alphabet[value]);
        for (int k = 0; k < 4; ++k)
            tables[k][byte] = value << (18 - 6 * k);
    }
    return tables;
}
constexpr auto group_tables = make_group_tables();

// The two characters of each 12-bit value, first one in the low byte of the pair as it
// lies in memory.
constexpr std::array<std::array<std::uint8_t, 2>, 4096> make_pair_table()
{
    std::array<std::array<std::uint8_t, 2>, 4096> pairs{};
    for (std::uint32_t value = 0; value < 4096; ++value)
        pairs[value] = {static_cast<std::uint8_t>(alphabet[value >> 6]),
                        static_cast<std::uint8_t>(alphabet[value & 63])};
    return pairs;
}
constexpr auto pair_table = make_pair_table();

// RFC 4648 text of `length` bytes (at least 1) into `out`, which holds
// (length + 2) / 3 * 4 characters: twelve bits at a time, "=" padding at the end.
void encode_into(const std::uint8_t* in, std::size_t length, std::uint8_t* out)
{
    const std::uint8_t* const whole_end = in + length / 3 * 3;
    for (; in < whole_end; in += 3, out += 4)
    {
        const std::uint32_t bits = std::uint32_t(in[0]) << 16 | std::uint32_t(in[1]) << 8 | in[2];
        std::memcpy(out, pair_table[bits >> 12].data(), 2);
        std::memcpy(out + 2, pair_table[bits & 0xFFF].data(), 2);
    }
    const std::size_t rest = length % 3;
    if (rest == 0)
        return;
    const std::uint32_t bits = std::uint32_t(in[0]) << 16 | (rest == 2 ? std::uint32_t(in[1]) << 8 : 0);
    out[0] = static_cast<std::uint8_t>(alphabet[bits >> 18]);
    out[1] = static_cast<std::uint8_t>(alphabet[(bits >> 12) & 63]);
    out[2] = rest == 2 ? static_cast<std::uint8_t>(alphabet[(bits >> 6) & 63]) : '=';
    out[3] = '=';
}

struct SScan
{
    bool valid = true;        // every byte is in the alphabet
    bool equals_sign = false; // some byte is "="
};

SScan scan_tail(const std::uint8_t* bytes, std::size_t length)
{
    SScan scan;
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < length; ++i)
    {
        bits |= group_tables[3][bytes[i]];
        scan.equals_sign |= bytes[i] == '=';
    }
    scan.valid = bits < 64;
    return scan;
}

// Whether `length` bytes are all in the alphabet, and whether one of them is "=".
SScan scan_alphabet(const std::uint8_t* bytes, std::size_t length)
{
#if defined(__SSE2__)
    // Sixteen bytes at a time; every byte of the alphabet is below 0x80, so signed
    // comparisons see the bytes above as outside every range.
    const auto in_range = [](__m128i v, char low, char high)
    {
        return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(low - 1))),
                             _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(high + 1))));
    };
    __m128i all_valid = _mm_set1_epi8(-1);
    __m128i any_equals = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 16 <= length; i += 16)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i valid = _mm_or_si128(
            _mm_or_si128(in_range(v, 'A', 'Z'), in_range(v, 'a', 'z')),
            _mm_or_si128(in_range(v, '0', '9'),
                         _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('+')),
                                      _mm_cmpeq_epi8(v, _mm_set1_epi8('/')))));
        all_valid = _mm_and_si128(all_valid, valid);
        any_equals = _mm_or_si128(any_equals, _mm_cmpeq_epi8(v, _mm_set1_epi8('=')));
    }
    SScan scan = scan_tail(bytes + i, length - i);
    scan.valid &= _mm_movemask_epi8(all_valid) == 0xFFFF;
    scan.equals_sign |= _mm_movemask_epi8(any_equals) != 0;
    return scan;
#else
    return scan_tail(bytes, length);
#endif
}

std::uint32_t group_bits(const std::uint8_t* in)
{
    return group_tables[0][in[0]] | group_tables[1][in[1]] | group_tables[2][in[2]] |
           group_tables[3][in[3]];
}

// Decodes a text already checked: `length` a multiple of 4, the padding only at its end.
void decode_checked(const std::uint8_t* in, std::size_t length, std::uint8_t* out)
{
    const std::size_t padding = in[length - 1] != '=' ? 0 : in[length - 2] != '=' ? 1 : 2;
    const std::uint8_t* const last = in + length - 4;
    for (; in < last; in += 4, out += 3)
    {
        const std::uint32_t bits = group_bits(in);
        out[0] = static_cast<std::uint8_t>(bits >> 16);
        out[1] = static_cast<std::uint8_t>(bits >> 8);
        out[2] = static_cast<std::uint8_t>(bits);
    }
    // The last group: its "=" count as zero bits.
    std::uint8_t group[4];
    std::memcpy(group, in, 4);
    for (std::size_t k = 4 - padding; k < 4; ++k)
        group[k] = 'A';
    const std::uint32_t bits = group_bits(group);
    const std::uint8_t decoded[3] = {static_cast<std::uint8_t>(bits >> 16),
                                     static_cast<std::uint8_t>(bits >> 8),
                                     static_cast<std::uint8_t>(bits)};
    std::memcpy(out, decoded, 3 - padding);
}

// A failure without details: no stale description travels with it.
ZubError bare_failure(int code)
{
    ZubError::clear_thread_description();
    return ZubError(code);
}
} // namespace

ZubError ZubBase64::encode(std::span<const std::uint8_t> input, ZubDescStr& out) const
{
    out.empty();
    out.set_encoding(ZubEnc::us_ascii);
    if (input.empty())
        return ZubError(0);
    const std::uint64_t text_length = (std::uint64_t(input.size()) + 2) / 3 * 4;
    if (text_length > std::numeric_limits<std::uint32_t>::max())
        return bare_failure(1024);
    std::uint8_t* buffer = nullptr;
    if (!out.get_buffer(buffer, 0, static_cast<std::uint32_t>(text_length)))
        return bare_failure(1024);
    encode_into(input.data(), input.size(), buffer);
    return ZubError(0);
}

ZubError ZubBase64::decode(const ZubDescStr& text, std::span<std::uint8_t> array,
                           std::uint64_t& count) const
{
    count = 0;
    if (array.empty())
        return ZubError(0);
    const std::uint8_t* bytes = text.get_data();
    const std::uint64_t length = text.get_byte_length();
    if (length == 0)
        return ZubError(0);
    // Strict form: whole groups of four, "=" only as the last one or two characters.
    if (length % 4 != 0)
        return bare_failure(1090);
    std::uint64_t padding = 0;
    if (bytes[length - 1] == '=')
        padding = bytes[length - 2] == '=' ? 2 : 1;
    // Everything before the padding is checked before a byte is written, so that a
    // failure leaves the array as it was.
    const SScan scan = scan_alphabet(bytes, static_cast<std::size_t>(length - padding));
    if (scan.equals_sign)
        return bare_failure(1090);
    const std::uint64_t needed = length / 4 * 3 - padding;
    if (needed > array.size())
        return bare_failure(1099);
    if (!scan.valid)
        return bare_failure(1090);
    decode_checked(bytes, static_cast<std::size_t>(length), array.data());
    count = needed;
    return ZubError(0);
}
