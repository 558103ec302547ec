// The line-delimiter kinds of ZubTextStreamIter: names, texts in an encoding, display and
// detection.
#include "Zub/zublib/text/ZubSystemEncoding.h"
#include "Zub/zublib/text/ZubTextStreamIter.h"

#include <cstring>
#include <string>

namespace
{
// Indexed directly by kind, so the order must follow ELineDelimiterKind from 0 to 4. Both the
// lookup by name and the lookup by kind use it; ELineDelimUnknown (100) lies past its end and
// needs its own branch.
const char* const kind_names[] = {"", "dos", "macos", "unix", "ebcdic"};

// Bytes per unit of delimiter texts: the UCS forms hold 16- or 32-bit units too.
int unit_width(EEncoding encoding)
{
    switch (encoding)
    {
    case ZubEnc::ucs2_le:
    case ZubEnc::ucs2_be:
        return 2;
    case ZubEnc::ucs4_le:
    case ZubEnc::ucs4_be:
        return 4;
    default:
        return ZubMbcsTool::get_code_unit_size(encoding);
    }
}

// False also covers the single-byte encodings, where order has no effect: with a width of 1 both
// index formulas used by the callers give 0.
bool big_endian(EEncoding encoding)
{
    return encoding == ZubEnc::ucs2_be || encoding == ZubEnc::utf16_be ||
           encoding == ZubEnc::ucs4_be || encoding == ZubEnc::utf32_be;
}

// The value of unit `index` of `bytes` (width `width`, byte order of `encoding`).
std::uint32_t unit_at(const std::uint8_t* bytes, std::uint64_t index, int width, bool big)
{
    std::uint32_t value = 0;
    const std::uint8_t* p = bytes + index * width;
    // Takes the least significant byte first. For the big-endian bytes 00 0D, k = 0 picks p[1]
    // (0D) and k = 1 picks p[0] (00) shifted by 8, giving 0x0D, the same value as 0D 00 in
    // little-endian order.
    for (int k = 0; k < width; ++k)
        value |= std::uint32_t(p[big ? width - 1 - k : k]) << (8 * k);
    return value;
}

// Kinds 1..4; anything else (0, 100, unknown kinds) means the encoding's default.
int effective_kind(EEncoding encoding, int kind)
{
    if (kind < ZubTextStreamIter::ELineDelimDos || kind > ZubTextStreamIter::ELineDelimEbcdic)
        return ZubTextStreamIter::get_default_line_delimiter_kind(encoding);
    return kind;
}
} // namespace

// Must return a concrete kind from 1 to 4, since effective_kind passes the result on without
// checking it again.
int ZubTextStreamIter::get_default_line_delimiter_kind(EEncoding encoding)
{
    if (ZubMbcsTool::is_ebcdic_encoding(encoding))
        return ELineDelimEbcdic;
    if (ZubMbcsTool::is_unicode_encoding(encoding))
        return ELineDelimDos;
    return ZubMbcsTool::is_ebcdic_encoding(ZubSystemEncoding::get_ansi_encoding())
               ? ELineDelimEbcdic
               : ELineDelimUnix;
}

ZubDescStr ZubTextStreamIter::get_line_delimiter_text(EEncoding encoding, int kind)
{
    if (encoding == ZubEnc::unknown)
        throw ZubError(1023, "wrong encoding in ZubTextStreamIter::get_line_delimiter_text");
    std::uint32_t characters[2] = {};
    int count = 0;
    switch (effective_kind(encoding, kind))
    {
    case ELineDelimDos:
        characters[0] = 0x0D, characters[1] = 0x0A, count = 2;
        break;
    case ELineDelimMacos:
        characters[0] = 0x0D, count = 1;
        break;
    case ELineDelimUnix:
        characters[0] = 0x0A, count = 1;
        break;
    // Reached only for kind 4, as effective_kind has already replaced every value outside 1 to 4.
    // The kind is not tied to the encoding: asked for in utf16_le it gives 0D 00 25 00.
    default:
        characters[0] = 0x0D, characters[1] = 0x25, count = 2;
        break;
    }
    const int width = unit_width(encoding);
    // Keeps the writes below inside the buffer: two units of four bytes fill its eight bytes
    // exactly.
    if (width != 1 && width != 2 && width != 4)
        throw ZubError(1003, "in ZubTextStreamIter::get_line_delimiter_text");
    // Single-byte units are the bytes themselves; wider units hold the characters in the
    // encoding's byte order (every character here is below 0x80, a single unit).
    std::uint8_t bytes[8] = {};
    const bool big = big_endian(encoding);
    for (int c = 0; c < count; ++c)
    {
        std::uint8_t* unit = bytes + c * width;
        // Only the low byte of each unit is set; the rest stay zero from the initializer. CR LF in
        // utf16_be sets bytes 1 and 3, giving 00 0D 00 0A.
        unit[big ? width - 1 : 0] = static_cast<std::uint8_t>(characters[c]);
    }
    ZubDescStr text(encoding);
    if (!text.set_raw(bytes, std::uint64_t(count) * width, encoding))
        throw ZubError(1024);
    return text;
}

ZubDescStr ZubTextStreamIter::get_line_delimiter_display(EEncoding encoding, int kind)
{
    // Runs first so that its exceptions for a bad encoding or width leave here before the width is
    // used as a divisor.
    const ZubDescStr text = get_line_delimiter_text(encoding, kind);
    const int width = unit_width(encoding);
    const bool big = big_endian(encoding);
    const bool ebcdic = ZubMbcsTool::is_ebcdic_encoding(encoding);
    const std::uint64_t units = text.get_byte_length() / width;
    std::string shown;
    for (std::uint64_t i = 0; i < units; ++i)
    {
        const std::uint32_t value = unit_at(text.get_data(), i, width, big);
        if (i == 1)
            shown += ' ';
        // 0x25 counts as a line feed in EBCDIC only; elsewhere it is the percent sign, so kind 4
        // in UTF-8 is shown as "CR %".
        if (value == 0x0D)
            shown += "CR";
        else if (value == 0x0A || (ebcdic && value == 0x25))
            shown += "LF";
        else
            shown += static_cast<char>(value);
    }
    return ZubDescStr(shown.data(), shown.size(), ZubEnc::utf8);
}

int ZubTextStreamIter::detect_line_delimiter(const ZubDescStr& text)
{
    const EEncoding encoding = text.get_encoding();
    // Decided by the encoding alone: an EBCDIC text gives kind 4 even when it is empty or has no
    // delimiter.
    if (ZubMbcsTool::is_ebcdic_encoding(encoding))
        return ELineDelimEbcdic;
    const int width = unit_width(encoding);
    const bool big = big_endian(encoding);
    const std::uint64_t units = text.get_byte_length() / width;
    // Start of the trailing run of CR and LF units.
    std::uint64_t start = units;
    // Goes back over the whole run, so the kind is judged by its first units, not its last: a text
    // ending in CR LF CR LF gives 1, one ending in LF CR gives 3.
    while (start > 0)
    {
        const std::uint32_t value = unit_at(text.get_data(), start - 1, width, big);
        if (value != 0x0D && value != 0x0A)
            break;
        --start;
    }
    // Covers the empty text too, and ensures that a unit exists at start for the read below.
    if (start == units)
        return ELineDelimUnknown;
    const std::uint32_t first = unit_at(text.get_data(), start, width, big);
    if (first == 0x0A)
        return ELineDelimUnix;
    // A lone CR must be answered here, because the next read would lie past the end of the text.
    // With two or more units left, CR CR LF gives 100, as its second unit is not LF.
    if (start + 1 == units)
        return ELineDelimMacos;
    return unit_at(text.get_data(), start + 1, width, big) == 0x0A ? ELineDelimDos
                                                                   : ELineDelimUnknown;
}

int ZubTextStreamIter::get_line_delimiter_kind(const ZubDescStr& name)
{
    // Starts at 1 so that an empty name cannot match the empty entry of kind 0.
    for (int kind = ELineDelimDos; kind <= ELineDelimEbcdic; ++kind)
    {
        if (name.compare(kind_names[kind], std::strlen(kind_names[kind]), ZubEnc::us_ascii) == 0)
            return kind;
    }
    return ELineDelimUnknown;
}

ZubDescStr ZubTextStreamIter::get_line_delimiter_name(int kind)
{
    ZubDescStr name;
    // Negative kinds also become "unknown". Looking that name up again gives 100, and so does the
    // empty name of kind 0, so kind 0 does not survive a round trip through its name.
    const char* text = kind >= 0 && kind <= ELineDelimEbcdic ? kind_names[kind] : "unknown";
    name.set_static(text, std::strlen(text), ZubEnc::us_ascii);
    return name;
}
