// ZubJavaScript string literals: the escape decoder and encoder.
#include "Zub/zublib/script/ZubStringLiteral.h"

#include "Zub/zublib/script/ZubScriptTextSupport.h"

#include <cstring>

namespace ZubJavaScript
{
namespace
{
using detail::append_ascii;
using detail::CharCursor;

// Gives 0 to 15, or -1 for a character that is no hexadecimal digit: 'c' is 'c' - 'a' + 10 = 12.
int hex_value(std::uint32_t c)
{
    if (c >= '0' && c <= '9')
        return int(c - '0');
    if (c >= 'a' && c <= 'f')
        return int(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return int(c - 'A' + 10);
    return -1;
}

// Reads `count` hexadecimal digits at the cursor; on success the cursor is past them.
bool read_hex(CharCursor& cursor, int count, std::uint32_t& value)
{
    // Reading goes through a copy, so a failure after some digits leaves the caller's cursor and
    // `value` as they were. `unescape_string` relies on this to take up the text again right after
    // the letter.
    CharCursor probe = cursor;
    std::uint32_t result = 0;
    for (int i = 0; i < count; ++i)
    {
        if (probe.at_end())
            return false;
        const int digit = hex_value(probe.next());
        if (digit < 0)
            return false;
        // The first digit is the most significant: "41" gives 4, then 4 * 16 + 1 = 65. The callers
        // ask for 2 or 4 digits, which cannot overflow 32 bits.
        result = result * 16 + std::uint32_t(digit);
    }
    cursor = probe;
    value = result;
    return true;
}

// After the escape of a high surrogate `value`: takes the escape of the low surrogate that
// must follow and makes `value` the character of the pair; false for a lone surrogate.
bool read_low_surrogate(CharCursor& cursor, std::uint32_t& value)
{
    // Values above 0xDBFF are low surrogates, which cannot begin a pair.
    if (value > 0xDBFF)
        return false;
    CharCursor probe = cursor;
    std::uint32_t low = 0;
    // The order of the tests matters: each `next` runs only after `at_end` has ruled out the end,
    // and the caller's cursor moves only once the whole second escape has been accepted.
    if (probe.at_end() || probe.next() != '\\' || probe.at_end() || probe.next() != 'u' ||
        !read_hex(probe, 4, low) || low < 0xDC00 || low > 0xDFFF)
        return false;
    cursor = probe;
    // Each half carries ten bits. For 0xD83D and 0xDE00 this is 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600.
    value = 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00);
    return true;
}

// Appends a code point to an output in any encoding (UTF-8 and UTF-32 directly).
bool append_code_point(ZubDescStr& out, std::uint32_t code_point)
{
    const EEncoding encoding = out.get_encoding();
    if (encoding == ZubEnc::utf32_le)
        return out.concatc_raw(&code_point, 4, ZubEnc::utf32_le);
    // Below 0x80 the UTF-8 form is the same single byte, so no conversion is needed. Other cases
    // are handed over as one UTF-32 unit for the output to convert.
    if (encoding == ZubEnc::utf8 && code_point < 0x80)
    {
        const char byte = char(code_point);
        return out.concatc_raw(&byte, 1, ZubEnc::utf8);
    }
    return out.concatc_char(code_point, ZubEnc::utf32_le);
}

bool has_backslash(const ZubDescStr& text)
{
    const EEncoding encoding = text.get_encoding();
    // In UTF-8 the bytes of a longer sequence are all 0x80 or above, so a byte search finds only
    // real backslashes. In other encodings that byte may be part of a wider character, hence the
    // search by character below.
    if (encoding == ZubEnc::utf8 || encoding == ZubEnc::us_ascii)
        return text.get_byte_length() != 0 &&
               std::memchr(text.get_data(), '\\', text.get_byte_length()) != nullptr;
    for (CharCursor cursor(text); !cursor.at_end();)
    {
        if (cursor.next() == '\\')
            return true;
    }
    return false;
}

// The output of the escape routines: copies the untouched runs of the source by unit
// ranges (converted once the output is UTF-32) between the decoded or encoded pieces.
class RunCopier
{
public:
    RunCopier(const ZubDescStr& source, ZubDescStr& out) : m_source(source), m_out(out)
    {
        // The output is emptied and takes the source's encoding here, so a copier must be made
        // before anything is reserved in or appended to it.
        m_out = ZubDescStr(source.get_encoding());
    }
    // Copies the source's units [copied, end).
    bool flush(std::uint64_t end)
    {
        // Nothing is pending, as between two adjacent escapes, where the run is empty.
        if (end <= m_copied)
            return true;
        const bool ok = m_out.concatc_range(m_source, m_copied, end - m_copied);
        m_copied = end;
        return ok;
    }
    // The source's units before `position` need no copy (they were replaced).
    void skip_to(std::uint64_t position) { m_copied = position; }

private:
    const ZubDescStr& m_source;
    ZubDescStr& m_out;
    std::uint64_t m_copied = 0;
};
} // namespace

bool unescape_string(const ZubDescStr& text, ZubDescStr& out)
{
    if (!has_backslash(text))
    {
        out = text;
        return true;
    }
    const EEncoding source = text.get_encoding();
    const bool unicode = ZubMbcsTool::is_unicode_encoding(source);
    ZubDescStr result;
    RunCopier copier(text, result);
    result.reserve(text.get_length(), source);
    bool ok = true;
    CharCursor cursor(text);
    while (ok && !cursor.at_end())
    {
        const std::uint64_t backslash = cursor.unit_position();
        if (cursor.next() != '\\' || cursor.at_end())
            continue; // a final backslash is copied with the rest
        // The run before the backslash must be written before the decoded character to keep the
        // order. For "a\nb" this copies [0, 1), the line feed is appended, and the last flush
        // copies [3, 4).
        ok = copier.flush(backslash);
        const std::uint64_t letter = cursor.unit_position();
        const std::uint32_t escape = cursor.next();
        // By default the copy resumes after the letter, which is right for the one-letter escapes.
        // The other cases below move the mark again.
        copier.skip_to(cursor.unit_position());
        std::uint32_t value = 0;
        switch (escape)
        {
        case '0': ok = ok && append_code_point(result, 0); break;
        case 'b': ok = ok && append_code_point(result, 0x08); break;
        case 'f': ok = ok && append_code_point(result, 0x0C); break;
        case 'n': ok = ok && append_code_point(result, 0x0A); break;
        case 'r': ok = ok && append_code_point(result, 0x0D); break;
        case 't': ok = ok && append_code_point(result, 0x09); break;
        case 'v': ok = ok && append_code_point(result, 0x0B); break;
        case 'u':
            if (!read_hex(cursor, 4, value))
            {
                copier.skip_to(letter);
                break;
            }
            // Texts are UTF-8 or UTF-32, which hold no surrogate: a pair of escapes names
            // one character, a lone surrogate nothing.
            if (value >= 0xD800 && value <= 0xDFFF && !read_low_surrogate(cursor, value))
                return false;
            // What has been decoded so far is converted once, at the first such escape. Later runs
            // are converted as they are copied, so the output stays in one encoding.
            if (ok && result.get_encoding() != ZubEnc::utf32_le)
                ok = result.convert_to(ZubEnc::utf32_le, true) < 1000;
            ok = ok && append_code_point(result, value);
            copier.skip_to(cursor.unit_position());
            break;
        case 'x':
            if (!read_hex(cursor, 2, value))
            {
                copier.skip_to(letter);
                break;
            }
            // With a Unicode source or a UTF-32 output the two digits are a code point, so "\xE9"
            // is U+00E9. Otherwise they are a character value in the source's own encoding, which
            // may name another character.
            if (unicode || result.get_encoding() == ZubEnc::utf32_le)
                ok = ok && append_code_point(result, value);
            else
                ok = ok && result.concatc_char(value, source);
            copier.skip_to(cursor.unit_position());
            break;
        default:
            // The character itself, copied with the run that follows.
            copier.skip_to(letter);
            break;
        }
    }
    ok = ok && copier.flush(text.get_length());
    if (!ok)
        return false;
    // `out` is assigned only after every step has succeeded, so a false result leaves it
    // untouched.
    out = result;
    return true;
}

// The result is also the number of characters the escape adds, and `escape_string` sums it to size
// its output: a two-character escape adds 1, a four-character one 3.
int escape_kind(std::uint32_t code_point)
{
    if (code_point == 0 || (code_point >= 0x08 && code_point <= 0x0D) || code_point == '"' ||
        code_point == '\'' || code_point == '\\')
        return 1;
    return code_point < 0x20 ? 3 : 0;
}

bool escape_string(const ZubDescStr& text, ZubDescStr& out)
{
    // The first pass only measures. A letter, a double quote and U+0001 give 0 + 1 + 3 = 4 extra,
    // so three units grow to seven.
    std::uint64_t extra = 0;
    for (CharCursor cursor(text); !cursor.at_end();)
        extra += std::uint64_t(escape_kind(cursor.next()));
    if (extra == 0)
    {
        out = text;
        return true;
    }
    ZubDescStr result;
    RunCopier copier(text, result);
    bool ok = result.reserve(text.get_length() + extra, text.get_encoding());
    for (CharCursor cursor(text); ok && !cursor.at_end();)
    {
        const std::uint64_t position = cursor.unit_position();
        const std::uint32_t c = cursor.next();
        const int kind = escape_kind(c);
        if (kind == 0)
            continue;
        ok = copier.flush(position);
        copier.skip_to(cursor.unit_position());
        if (kind == 3)
        {
            // `append_hex_escape` writes the body without its backslash, so that is appended
            // first: U+0001 becomes "\x01".
            ok = ok && append_ascii(result, "\\", 1) && append_hex_escape(c, result);
            continue;
        }
        static const char kLetters[] = "0.......btnvfr";
        char escape[2] = {'\\', char(c)};
        // The table is indexed by code point: 0 gives '0', 8 gives 'b', 13 gives 'r'. The dots
        // stand at 1 to 7, which are of kind 3 and never get here. Quotes and the backslash lie
        // beyond the table and keep their own character.
        if (c < sizeof kLetters - 1)
            escape[1] = kLetters[c];
        ok = ok && append_ascii(result, escape, 2);
    }
    ok = ok && copier.flush(text.get_length());
    if (!ok)
        return false;
    out = result;
    return true;
}

bool append_hex_escape(std::uint32_t code_point, ZubDescStr& out, bool no_x)
{
    static const char kHex[] = "0123456789ABCDEF";
    char buffer[12];
    char* const end = buffer + sizeof buffer;
    char* p = end;
    const int width = code_point < 256 ? 2 : 4;
    // Digits are written backwards from the end of the buffer until the width is reached and no
    // value is left: 0x0A gives "0A", 0x1F600 gives five digits. Eight digits and the letter fit
    // in the 12 bytes.
    for (int written = 0; written < width || code_point != 0; ++written)
    {
        *--p = kHex[code_point & 15];
        code_point >>= 4;
    }
    // `no_x` affects only the two-digit form; the 'u' is always written.
    if (width == 4)
        *--p = 'u';
    else if (!no_x)
        *--p = 'x';
    return append_ascii(out, p, std::size_t(end - p));
}

bool is_uri_reserved(std::uint32_t code_point)
{
    // Both range tests are needed. `strchr` finds the terminating zero for code point 0, and it
    // narrows its argument to a char, so U+013F would otherwise match '?' (0x3F).
    return code_point < 0x80 && code_point != 0 && std::strchr(";/?:@&=+$,", int(code_point));
}

bool is_white_space(std::uint32_t c)
{
    if (c < 0x80)
        return c == ' ' || (c >= 0x09 && c <= 0x0D);
    return c == 0xA0 || c == 0x1680 || c == 0x180E || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

void trim_white_space(ZubDescStr& text, bool leading, bool trailing)
{
    if (!ZubMbcsTool::is_unicode_encoding(text.get_encoding()))
    {
        text.trim_spaces(leading, trailing);
        return;
    }
    // Kept: [after the leading white space, end of the last other character).
    std::uint64_t start = 0;
    // For two spaces, "ab" and one space, `start` ends at 2 and `end` at 4.
    std::uint64_t end = 0;
    bool kept = false;
    for (CharCursor cursor(text); !cursor.at_end();)
    {
        if (is_white_space(cursor.next()))
        {
            // `start` follows the leading white space and stands still once another character has
            // been seen, so inner white space is kept.
            if (!kept)
                start = cursor.unit_position();
            continue;
        }
        kept = true;
        end = cursor.unit_position();
        // Without trailing trimming only the start matters, and the first kept character settles
        // it.
        if (!trailing)
            break;
    }
    if (!kept)
    {
        // A text of white space alone becomes empty whichever end was asked for, keeping its
        // encoding; with neither end chosen it stays as it is.
        if (leading || trailing)
            text = ZubDescStr(text.get_encoding());
        return;
    }
    // The range is taken from a temporary copy because `text` is itself the destination.
    text.assign_range(ZubDescStr(text), leading ? start : 0, trailing ? end : text.get_length());
}
} // namespace ZubJavaScript
