// ZubSingleByteCodePage: the Unicode mappings of the single-byte sets that are converted
// without iconv: Windows-1252, the Symbol font set (42) and the Wingdings font set (65567).
#pragma once

#include "Zub/zublib/text/EEncoding.h"

#include <cstdint>

// A byte-to-Unicode table with its sorted reverse table. The three instances are
// constant data built at compile time: any thread may use them at any time.
class ZubSingleByteCodePage
{
public:
    // The page of 1252, 42 or 65567; null for every other encoding. Never throws.
    static const ZubSingleByteCodePage* find(EEncoding encoding);

    // The Unicode character of a byte. Windows-1252 maps 0x80..0x9F by the published
    // table (the undefined 0x81, 0x8D, 0x8F, 0x90 and 0x9D map to themselves) and keeps
    // the other bytes; 42 maps 0x22..0xFF and 65567 maps 0x20..0xFF through their font
    // tables and keep the bytes below.
    std::uint32_t to_unicode(std::uint8_t byte) const { return m_to_unicode[byte]; }

    // The byte of a Unicode character, or -1 when the set has none (a binary search of
    // the reverse table; a character with several bytes gets the lowest).
    int from_unicode(std::uint32_t code_point) const;

    struct ReverseEntry
    {
        std::uint32_t code_point;
        std::uint8_t byte;
    };

    // Built by the instances' compile-time initialisers only.
    constexpr ZubSingleByteCodePage(EEncoding encoding, const std::uint32_t* to_unicode,
                                    const ReverseEntry* reverse, int reverse_count)
        : m_encoding(encoding), m_to_unicode(to_unicode), m_reverse(reverse),
          m_reverse_count(reverse_count)
    {
    }

    EEncoding encoding() const { return m_encoding; }

private:
    EEncoding m_encoding;
    const std::uint32_t* m_to_unicode; // 256 entries
    const ReverseEntry* m_reverse;     // sorted by code point, unique
    int m_reverse_count;
};
