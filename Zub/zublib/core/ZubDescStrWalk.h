// Code-point walking over the raw bytes of encoded strings, shared by the comparison and
// search operations of ZubDescStr: bounded decoding, folding by comparison mode, and the
// walk that compares two texts character by character.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/text/IZubCharacterProperties.h"
#include "Zub/zublib/text/ZubCPIterators.h"
#include "Zub/zublib/text/ZubTabulatedCharacterProperties.h"

#include <cstdint>

namespace zub_str_walk
{
// One text as the walks see it. Positions and lengths are bytes.
struct Text
{
    const ZubMbcsTable* table = nullptr;
    const std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
    // Every byte is one character whose code point is the byte (single-byte sets).
    bool bytes_are_chars = false;
    // A byte below 0x80 is a one-byte character whose code point is the byte (UTF-8 and
    // the single-byte sets).
    bool ascii_direct = false;
    // The character properties fold ASCII as ASCII does (A-Z to a-z, nothing else), in
    // modes 1 and 2 alike: the Unicode, Windows-1252 and US-ASCII properties.
    bool ascii_folds = false;
};

inline Text text_of(const ZubDescStr& s)
{
    Text t;
    t.table = s.get_table();
    t.data = s.get_data();
    t.length = s.get_byte_length();
    t.bytes_are_chars = t.table->iterator == &ZubSingleByteIterator::instance;
    t.ascii_direct = t.bytes_are_chars || t.table->iterator == &ZubUTF8Iterator::instance;
    const IZubCharacterProperties* properties = t.table->properties;
    t.ascii_folds = properties == zub_unicode_properties() ||
                    properties == zub_windows_1252_properties() ||
                    properties == zub_us_ascii_properties();
    return t;
}

// False for the encodings whose characters cannot be walked (multi-byte sets without a
// decoder, UTF-7, the unset tag): their texts must be converted first.
inline bool is_decodable(const ZubMbcsTable* table)
{
    return table->iterator != &ZubUnknownMBCSIterator::instance;
}

// The mode after resolving 3; every value other than 1 and 2 compares exactly (0).
inline int normalise_mode(int mode)
{
    mode = ZubDescStr::resolve_compare_mode(mode);
    return mode == 1 || mode == 2 ? mode : 0;
}

// The comparison key of a code point under mode 1 or 2, through the properties of the
// encoding it belongs to. The invalid marker is its own key.
inline std::uint32_t fold(const ZubMbcsTable* table, int mode, std::uint32_t code_point)
{
    if (code_point == ZUB_INVALID_CP)
        return code_point;
    return mode == 1 ? table->properties->to_lower(code_point)
                     : table->properties->to_lower_approximated(code_point);
}

// The ASCII lower case of an ASCII character.
inline std::uint32_t ascii_lower(std::uint32_t c)
{
    return c - 'A' < 26 ? c + 0x20 : c;
}

// Code point of the character at byte `position` (< `end`) and, in `next`, the byte
// position after it. Never reads at or past `end`: a character cut by `end` reads as
// ZUB_INVALID_CP and steps one code unit (to `end` when less than a unit is left). Throws
// 1038 for an encoding without a decoder.
inline std::uint32_t decode(const Text& t, std::uint32_t position, std::uint32_t end,
                            std::uint32_t& next)
{
    const std::uint8_t* p = t.data + position;
    if (t.ascii_direct && (*p < 0x80 || t.bytes_are_chars))
    {
        next = position + 1;
        return *p;
    }
    const std::uint32_t remaining = end - position;
    if (remaining < 6)
    {
        const auto unit = static_cast<std::uint32_t>(t.table->code_unit_size);
        if (remaining < unit)
        {
            next = end;
            return ZUB_INVALID_CP;
        }
        if (remaining <= static_cast<std::uint32_t>(t.table->get_trail_count_at(p)))
        {
            next = position + unit;
            return ZUB_INVALID_CP;
        }
    }
    next = position + t.table->iterator->inc(p);
    return t.table->iterator->at(p);
}

// Byte position of the start of the character that ends at `position` (> 0). An invalid
// UTF-8 or UTF-16 sequence steps back one code unit, as the forward walk steps over one:
// a trail byte without its lead (or with a lead claiming another count), a lead byte
// without its trail bytes, a lone surrogate. Never reads before the text's first byte.
// Other encodings step by the iterator's `dec` (throws as it does: 1005, 1101).
inline std::uint32_t step_back(const Text& t, std::uint32_t position)
{
    const std::uint8_t* p = t.data;
    if (t.bytes_are_chars || (t.ascii_direct && p[position - 1] < 0x80))
        return position - 1;
    const IZubCPIteratorBase* iterator = t.table->iterator;
    if (iterator == &ZubUTF8Iterator::instance)
    {
        std::uint32_t start = position;
        while (start > 0 && position - start < 3 && (p[start - 1] & 0xC0) == 0x80)
            --start;
        const std::uint32_t trail = position - start;
        if (trail == 0 || start == 0)
            return position - 1;
        const std::uint8_t lead = p[start - 1];
        const std::uint32_t claimed = lead < 0xC0 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        return claimed == trail ? start - 1 : position - 1;
    }
    if (iterator == &ZubUTF16Iterator::little_endian || iterator == &ZubUTF16Iterator::big_endian)
    {
        if (position < 2)
            return 0;
        const bool big = iterator == &ZubUTF16Iterator::big_endian;
        auto high_byte = [&](std::uint32_t unit_end) { return p[unit_end - (big ? 2 : 1)]; };
        if ((high_byte(position) & 0xFC) == 0xDC && position >= 4 &&
            (high_byte(position - 2) & 0xFC) == 0xD8)
            return position - 4;
        return position - 2;
    }
    return iterator->dec(p, position);
}

// Compares s[s_pos, s_end) with t[t_pos, t_end) code point by code point under `mode`
// (0, 1 or 2), folding only code points that differ. Returns 1 or -1 at the first
// character that still differs (s's greater or smaller, as unsigned numbers), with
// `reached` its byte position in s; else -1 when t is not used up, 0 when s is used up
// or `partial` is set, 1 otherwise, with `reached` the byte position in s after the walk.
int compare_walk(const Text& s, std::uint32_t s_pos, std::uint32_t s_end, const Text& t,
                 std::uint32_t t_pos, std::uint32_t t_end, int mode, bool partial,
                 std::uint32_t& reached);
} // namespace zub_str_walk
