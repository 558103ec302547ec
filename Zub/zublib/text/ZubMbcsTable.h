// ZubMbcsTable: the descriptor of one encoding (unit size, character length from the
// first byte, character properties, code-point iterator).
#pragma once

#include "Zub/zublib/text/EEncoding.h"

#include <array>
#include <cstdint>

class IZubCharacterProperties;
class IZubCPIteratorBase;

// One table per encoding, found through `ZubMbcsTool::get_table`. Built-in tables live
// from their first request (static initialisers included) to process end and are never
// destroyed; tables made on request live until the module exits. Immutable once published: any
// thread may read one without a lock. The field order is fixed; `encoding` comes first because an
// encoded string may hold the table's address in its encoding word and read the encoding through
// it.
struct ZubMbcsTable
{
    // The encoding described.
    EEncoding encoding;
    // 256 entries of 2 bits: for each value of a character's first byte, how many more
    // bytes belong to the character (0..3). Entry b sits in byte b / 4 at bit 2 * (b % 4).
    // For UTF-16LE the byte examined is the unit's second (high) byte.
    std::array<std::uint8_t, 64> trail_counts;
    // Most bytes one character may take (`ZubMbcsTool::get_max_char_bytes`).
    std::int32_t max_char_bytes;
    // Bytes per code unit (`ZubMbcsTool::get_code_unit_size`): 1, 2 or 4.
    std::int32_t code_unit_size;
    // Case mapping and approximation for the encoding; static, shared, not owned.
    const IZubCharacterProperties* properties;
    // Decoder and encoder of code points; static, shared, not owned. Never null.
    const IZubCPIteratorBase* iterator;
    // Next table of the built-in lookup chain; null at its end and for other tables.
    const ZubMbcsTable* next;

    // Trail count (0..3) of the first byte value `byte`.
    constexpr int get_trail_count(std::uint8_t byte) const
    {
        return (trail_counts[byte >> 2] >> ((byte & 3) * 2)) & 3;
    }

    // Offset, inside the first code unit, of the byte whose trail count tells the
    // character's length: 1 for UTF-16LE (the high byte), else 0.
    constexpr std::uint32_t get_lead_byte_offset() const
    {
        return encoding == ZubEnc::utf16_le ? 1u : 0u;
    }

    // Trail count of the character starting at p; p must hold the lead byte
    // (`get_lead_byte_offset() + 1` bytes readable).
    constexpr int get_trail_count_at(const std::uint8_t* p) const
    {
        return get_trail_count(p[get_lead_byte_offset()]);
    }

    // The trail-count table of an encoding: its entries by the fixed rules for 932,
    // 936, 950, the UTF-16/UCS-2 and UTF-32/UCS-4 forms and UTF-8; all zero otherwise.
    static constexpr std::array<std::uint8_t, 64> make_trail_counts(EEncoding encoding);
};

constexpr std::array<std::uint8_t, 64> ZubMbcsTable::make_trail_counts(EEncoding encoding)
{
    std::array<std::uint8_t, 64> packed{};
    auto set = [&packed](int first, int last, int count)
    {
        for (int b = first; b <= last; ++b)
        {
            const int shift = (b & 3) * 2;
            packed[b >> 2] =
                static_cast<std::uint8_t>((packed[b >> 2] & ~(3 << shift)) | (count << shift));
        }
    };
    switch (encoding)
    {
    case 932: // Shift-JIS
        set(0x81, 0x9F, 1);
        set(0xE0, 0xFC, 1);
        break;
    case 936: // GBK
        set(0xA1, 0xFE, 1);
        break;
    case 950: // Big5
        set(0x81, 0xFE, 1);
        break;
    case 1200:
    case 1201:
    case ZubEnc::utf16_le:
    case ZubEnc::utf16_be:
        set(0x00, 0xFF, 1);
        set(0xD8, 0xDB, 3);
        break;
    case 12000:
    case 12001:
    case ZubEnc::utf32_le:
    case ZubEnc::utf32_be:
        set(0x00, 0xFF, 3);
        break;
    case ZubEnc::utf8:
        set(0xC0, 0xDF, 1);
        set(0xE0, 0xEF, 2);
        set(0xF0, 0xFF, 3);
        break;
    default:
        break;
    }
    return packed;
}
