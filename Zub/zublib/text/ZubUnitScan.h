// Fast searches over code units: the first unit equal to one of a few values (the line
// breaker, the text reader's line search and the XML breaker look for CR, LF, "<" and
// the like), and the length of a run of ASCII bytes. 16 bytes at a time with SSE2,
// unit by unit elsewhere.
//
// Units: offsets and lengths are bytes; a unit is 1, 2 or 4 bytes at offsets from + k *
// unit. Values are units as a native load of their bytes sees them (`zub_native_unit`),
// so one search serves both byte orders. Pure functions: any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The value a native load sees for the `unit` bytes at p (1, 2 or 4).
inline std::uint32_t zub_native_unit(const std::uint8_t* p, std::uint32_t unit)
{
    if (unit == 1)
        return p[0];
    if (unit == 2)
    {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The native value of a code unit holding `value` (below 0x100) in the given byte order.
inline std::uint32_t zub_native_unit_of(std::uint32_t value, std::uint32_t unit, bool big_endian)
{
    std::uint8_t bytes[4] = {0, 0, 0, 0};
    bytes[big_endian ? unit - 1 : 0] = static_cast<std::uint8_t>(value);
    return zub_native_unit(bytes, unit);
}

// Byte offset of the first whole unit in [from, end) whose native value is one of the
// `count` (1..4) `values`; `end` when there is none (a partial unit at the end is not
// read).
inline std::size_t zub_find_any_unit(const std::uint8_t* data, std::size_t from, std::size_t end,
                                     std::uint32_t unit, const std::uint32_t* values,
                                     std::uint32_t count)
{
    std::size_t at = from;
#if defined(__SSE2__)
    if (end - at >= 16)
    {
        __m128i needles[4];
        for (std::uint32_t i = 0; i < 4; ++i)
        {
            const std::uint32_t v = values[i < count ? i : 0];
            needles[i] = unit == 1   ? _mm_set1_epi8(static_cast<char>(v))
                         : unit == 2 ? _mm_set1_epi16(static_cast<short>(v))
                                     : _mm_set1_epi32(static_cast<int>(v));
        }
        for (; end - at >= 16; at += 16)
        {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
            __m128i hits;
            if (unit == 1)
            {
                hits = _mm_cmpeq_epi8(block, needles[0]);
                for (std::uint32_t i = 1; i < count; ++i)
                    hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, needles[i]));
            }
            else if (unit == 2)
            {
                hits = _mm_cmpeq_epi16(block, needles[0]);
                for (std::uint32_t i = 1; i < count; ++i)
                    hits = _mm_or_si128(hits, _mm_cmpeq_epi16(block, needles[i]));
            }
            else
            {
                hits = _mm_cmpeq_epi32(block, needles[0]);
                for (std::uint32_t i = 1; i < count; ++i)
                    hits = _mm_or_si128(hits, _mm_cmpeq_epi32(block, needles[i]));
            }
            const int mask = _mm_movemask_epi8(hits);
            if (mask != 0)
                return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        }
    }
#endif
    for (; end - at >= unit; at += unit)
    {
        const std::uint32_t v = zub_native_unit(data + at, unit);
        for (std::uint32_t i = 0; i < count; ++i)
        {
            if (v == values[i])
                return at;
        }
    }
    return end;
}

// Number of bytes from p, at most `length`, before the first byte of 0x80 or above.
inline std::size_t zub_ascii_prefix(const std::uint8_t* p, std::size_t length)
{
    std::size_t at = 0;
#if defined(__SSE2__)
    for (; length - at >= 16; at += 16)
    {
        const int mask =
            _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)));
        if (mask != 0)
            return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    while (at < length && p[at] < 0x80)
        ++at;
    return at;
}

// Number of bytes from p, at most `length`, before the first byte that is 0 or 0x80 and
// above (the plain ASCII run that the Unicode guess skips).
inline std::size_t zub_plain_ascii_prefix(const std::uint8_t* p, std::size_t length)
{
    std::size_t at = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; length - at >= 16; at += 16)
    {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        const int mask = _mm_movemask_epi8(_mm_or_si128(block, _mm_cmpeq_epi8(block, zero)));
        if (mask != 0)
            return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    while (at < length && p[at] != 0 && p[at] < 0x80)
        ++at;
    return at;
}
