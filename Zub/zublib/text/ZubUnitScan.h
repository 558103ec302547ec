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

namespace zub_unit_scan
{
#if defined(__SSE2__)
template <std::uint32_t Unit>
inline __m128i splat(std::uint32_t v)
{
    if constexpr (Unit == 1)
        return _mm_set1_epi8(static_cast<char>(v));
    else if constexpr (Unit == 2)
        return _mm_set1_epi16(static_cast<short>(v));
    else
        return _mm_set1_epi32(static_cast<int>(v));
}

template <std::uint32_t Unit>
inline __m128i equal(__m128i a, __m128i b)
{
    if constexpr (Unit == 1)
        return _mm_cmpeq_epi8(a, b);
    else if constexpr (Unit == 2)
        return _mm_cmpeq_epi16(a, b);
    else
        return _mm_cmpeq_epi32(a, b);
}
#endif

template <std::uint32_t Unit, std::uint32_t Count>
inline std::size_t find(const std::uint8_t* data, std::size_t at, std::size_t end,
                        const std::uint32_t* values)
{
#if defined(__SSE2__)
    if (end - at >= 16)
    {
        __m128i needles[Count];
        for (std::uint32_t i = 0; i < Count; ++i)
            needles[i] = splat<Unit>(values[i]);
        for (; end - at >= 16; at += 16)
        {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
            __m128i hits = equal<Unit>(block, needles[0]);
            for (std::uint32_t i = 1; i < Count; ++i)
                hits = _mm_or_si128(hits, equal<Unit>(block, needles[i]));
            const int mask = _mm_movemask_epi8(hits);
            if (mask != 0)
                return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        }
    }
#endif
    for (; end - at >= Unit; at += Unit)
    {
        const std::uint32_t v = zub_native_unit(data + at, Unit);
        for (std::uint32_t i = 0; i < Count; ++i)
        {
            if (v == values[i])
                return at;
        }
    }
    return end;
}

template <std::uint32_t Unit>
inline std::size_t find_of(const std::uint8_t* data, std::size_t from, std::size_t end,
                           const std::uint32_t* values, std::uint32_t count)
{
    switch (count)
    {
    case 1:
        return find<Unit, 1>(data, from, end, values);
    case 2:
        return find<Unit, 2>(data, from, end, values);
    case 3:
        return find<Unit, 3>(data, from, end, values);
    default:
        return find<Unit, 4>(data, from, end, values);
    }
}
} // namespace zub_unit_scan

// Byte offset of the first whole unit in [from, end) whose native value is one of the
// `count` (1..4) `values`; `end` when there is none (a partial unit at the end is not
// read).
inline std::size_t zub_find_any_unit(const std::uint8_t* data, std::size_t from, std::size_t end,
                                     std::uint32_t unit, const std::uint32_t* values,
                                     std::uint32_t count)
{
    if (unit == 1)
        return zub_unit_scan::find_of<1>(data, from, end, values, count);
    if (unit == 2)
        return zub_unit_scan::find_of<2>(data, from, end, values, count);
    return zub_unit_scan::find_of<4>(data, from, end, values, count);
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
