// String tools: hexadecimal text, unique names, invalid sequences, quoting, URL and
// backslash escaping, lengths of zero-terminated texts.
#include "Zub/zublib/text/ZubStringTools.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubCPIterators.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

namespace
{
// Memory ran out while building a result.
[[noreturn]] void throw_exhausted()
{
    ZubError::clear_thread_description();
    throw ZubError(1024);
}

void check(bool appended)
{
    if (!appended)
        throw_exhausted();
}

// Appends raw bytes in the result's own encoding.
void append_bytes(ZubDescStr& out, const std::uint8_t* bytes, std::uint32_t n)
{
    if (n)
        check(out.concatc_raw(bytes, n, out.get_encoding()));
}

// Code points of one string, walked with a checked cursor (never reads past the end).
class CharWalk
{
public:
    explicit CharWalk(const ZubDescStr& text)
        : m_tool(text.get_table()), m_it(m_tool, text.get_data(), 0), m_end(text.get_byte_length())
    {
    }
    bool at_end() const { return m_it.position() >= m_end; }
    std::uint32_t position() const { return std::min(m_it.position(), m_end); }
    // The next code point, or ZUB_INVALID_CP for an invalid or cut sequence.
    std::uint32_t next() { return m_it.next_checked(m_end); }

private:
    ZubMbcsTool m_tool;
    ZubMbcsTool::CPIterator m_it;
    std::uint32_t m_end;
};

// `text` in `encoding`: itself when no conversion is needed, else a strict conversion.
// False when the text cannot be converted.
bool in_encoding(const ZubDescStr& text, EEncoding encoding, ZubDescStr& out)
{
    if (text.is_empty() || ZubMbcsTool::is_subset_of(text.get_encoding(), encoding))
    {
        out = text;
        return true;
    }
    out = text;
    return out.convert_to(encoding, true) < 1000;
}

} // namespace

// ---- Hexadecimal -----------------------------------------------------------------------

int hex_value(std::uint32_t code_point) noexcept
{
    if (code_point >= '0' && code_point <= '9')
        return static_cast<int>(code_point - '0');
    if (code_point >= 'A' && code_point <= 'F')
        return static_cast<int>(code_point - 'A' + 10);
    if (code_point >= 'a' && code_point <= 'f')
        return static_cast<int>(code_point - 'a' + 10);
    return -1;
}

char hex_digit(int value) noexcept
{
    return "0123456789ABCDEF"[value & 15];
}

namespace
{
void write_hex(const std::uint8_t* bytes, std::uint32_t n, char* out) noexcept
{
    for (std::uint32_t i = 0; i < n; ++i)
    {
        out[2 * i] = hex_digit(bytes[i] >> 4);
        out[2 * i + 1] = hex_digit(bytes[i] & 15);
    }
}

// Decodes the text's digit pairs; `sink (index, byte)` receives each byte. -1 for a
// character that is not a digit or an odd count, else the number of bytes.
template <class Sink>
std::int64_t read_hex(const ZubDescStr& text, Sink&& sink)
{
    if (text.is_empty())
        return 0;
    if (!has_decoder(text))
        return -1;
    CharWalk walk(text);
    std::int64_t count = 0;
    while (!walk.at_end())
    {
        const int high = hex_value(walk.next());
        if (high < 0 || walk.at_end())
            return -1;
        const int low = hex_value(walk.next());
        if (low < 0)
            return -1;
        if (!sink(count, static_cast<std::uint8_t>(high << 4 | low)))
            return -1;
        ++count;
    }
    return count;
}
} // namespace

bool has_decoder(const ZubDescStr& text) noexcept
{
    return text.get_table()->iterator != &ZubUnknownMBCSIterator::instance;
}

ZubDescStr encode_hexadecimal(const ZubDescStr& text)
{
    ZubDescStr out(ZubEnc::us_ascii);
    const std::uint32_t n = text.get_byte_length();
    if (n == 0)
        return out;
    if (n > (std::numeric_limits<std::uint32_t>::max() - 8) / 2)
        throw_exhausted();
    std::uint8_t* buffer = out.get_buffer(0, 2 * n);
    if (!buffer)
        throw_exhausted();
    write_hex(text.get_data(), n, reinterpret_cast<char*>(buffer));
    return out;
}

bool encode_hexadecimal_into(const ZubDescStr& text, char* output, std::uint64_t size) noexcept
{
    const std::uint64_t n = text.get_byte_length();
    if (size != 2 * n || (n && !output))
        return false;
    write_hex(text.get_data(), static_cast<std::uint32_t>(n), output);
    return true;
}

bool decode_hexadecimal(const ZubDescStr& text, ZubDescStr& output)
{
    // Each byte takes at least two code units of the text.
    const std::uint64_t most = text.get_length() / 2;
    ZubDescStr out(ZubEnc::raw_bytes);
    std::uint8_t* buffer = nullptr;
    if (most && !(buffer = out.get_buffer(0, static_cast<std::uint32_t>(most))))
        throw_exhausted();
    const std::int64_t n = read_hex(text,
                                    [&](std::int64_t i, std::uint8_t byte)
                                    {
                                        if (static_cast<std::uint64_t>(i) >= most)
                                            return false;
                                        buffer[i] = byte;
                                        return true;
                                    });
    if (n < 0)
        return false;
    out.assign_left(out, static_cast<std::uint64_t>(n));
    out.set_encoding(ZubEnc::raw_bytes);
    output = out;
    return true;
}

bool decode_hexadecimal_into(const ZubDescStr& text, std::uint8_t* output,
                             std::uint64_t size) noexcept
{
    try
    {
        const std::int64_t n = read_hex(text,
                                        [&](std::int64_t i, std::uint8_t byte)
                                        {
                                            if (static_cast<std::uint64_t>(i) >= size)
                                                return false;
                                            output[i] = byte;
                                            return true;
                                        });
        return n >= 0 && static_cast<std::uint64_t>(n) == size;
    }
    catch (const ZubError&)
    {
        return false; // a walking error
    }
}

// ---- Unique names ----------------------------------------------------------------------

ZubDescStr make_unique_name(const CZUBList<ZubDescStr>& names, const ZubDescStr& candidate,
                            const ZubDescStr& prefix, const ZubDescStr& suffix, int mode,
                            std::int32_t* number)
{
    bool taken = false;
    for (auto it = names.Begin(); it != names.End() && !taken; ++it)
        taken = it->compare(candidate, mode) == 0;
    if (!taken)
    {
        if (number)
            *number = -1;
        return candidate;
    }
    return make_numbered_name(names, prefix, suffix, false, mode, number);
}

namespace
{
// The number between prefix and suffix of `name`; false when the name is not of that form.
bool numbered_part(const ZubDescStr& name, const ZubDescStr& prefix, const ZubDescStr& suffix,
                   int mode, std::int32_t& n)
{
    const EEncoding encoding = name.get_encoding();
    ZubDescStr p, s;
    if (!in_encoding(prefix, encoding, p) || !in_encoding(suffix, encoding, s))
        return false;
    std::uint64_t matched = 0;
    if (name.compare(p, mode, true, &matched) != 0 || !name.ends_with(s, 0))
        return false;
    const std::uint64_t length = name.get_length();
    const std::uint64_t suffix_units = s.get_length();
    if (matched + suffix_units > length)
        return false; // prefix and suffix overlap
    ZubDescStr middle;
    middle.assign_range(name, matched, length - suffix_units);
    return middle.to_int32(10, n);
}
} // namespace

ZubDescStr make_numbered_name(const CZUBList<ZubDescStr>& names, const ZubDescStr& prefix,
                              const ZubDescStr& suffix, bool above_maximum, int mode,
                              std::int32_t* number)
{
    std::vector<std::int32_t> found;
    try
    {
        found.reserve(static_cast<std::size_t>(names.Count()));
    }
    catch (const std::bad_alloc&)
    {
        throw_exhausted();
    }
    bool any = false;
    std::int32_t maximum = 0;
    for (auto it = names.Begin(); it != names.End(); ++it)
    {
        std::int32_t n = 0;
        if (!numbered_part(*it, prefix, suffix, mode, n))
            continue;
        maximum = any ? std::max(maximum, n) : n;
        any = true;
        found.push_back(n);
    }

    std::int64_t chosen = 1;
    if (above_maximum && any && maximum < std::numeric_limits<std::int32_t>::max())
    {
        chosen = std::int64_t(maximum) + 1;
    }
    else if (any)
    {
        // The smallest number from 1 up that is not used; the set's size when all are.
        const std::size_t size = static_cast<std::size_t>(names.Count()) + 1;
        std::vector<bool> used;
        try
        {
            used.assign(size, false);
        }
        catch (const std::bad_alloc&)
        {
            throw_exhausted();
        }
        for (std::int32_t n : found)
        {
            if (n >= 0 && static_cast<std::size_t>(n) < size)
                used[static_cast<std::size_t>(n)] = true;
        }
        chosen = static_cast<std::int64_t>(size);
        for (std::size_t i = 1; i < size; ++i)
        {
            if (!used[i])
            {
                chosen = static_cast<std::int64_t>(i);
                break;
            }
        }
    }

    if (number)
        *number = static_cast<std::int32_t>(chosen);
    ZubDescStr digits(ZubEnc::us_ascii);
    check(digits.concat_signed(chosen, 10));
    static const char pattern[] = "$0$1$2";
    const ZubDescStr format(pattern, sizeof pattern - 1, ZubEnc::us_ascii);
    return format.parameterize(3, prefix, digits, suffix);
}

// ---- Invalid sequences and quoting -----------------------------------------------------

ZubDescStr replace_invalid_sequences(const ZubDescStr& text, const ZubDescStr& replacement,
                                     std::uint64_t* count)
{
    std::uint64_t replaced = 0;
    ZubDescStr out;
    ZubDescStr piece;
    if (!text.is_empty())
    {
        const std::uint8_t* data = text.get_data();
        CharWalk walk(text);
        std::uint32_t kept = 0; // start of the valid text not yet copied
        while (!walk.at_end())
        {
            const std::uint32_t start = walk.position();
            if (walk.next() != ZUB_INVALID_CP)
                continue;
            if (replaced == 0)
            {
                out = ZubDescStr(text.get_encoding());
                piece = replacement.converted(text.get_encoding(), false);
            }
            append_bytes(out, data + kept, start - kept);
            append_bytes(out, piece.get_data(), piece.get_byte_length());
            ++replaced;
            kept = walk.position();
        }
        if (replaced)
            append_bytes(out, data + kept, text.get_byte_length() - kept);
    }
    if (count)
        *count = replaced;
    return replaced ? out : text;
}

ZubDescStr quote(const ZubDescStr& text)
{
    const EEncoding encoding = text.get_encoding();
    ZubDescStr out(encoding == ZubEnc::unknown ? ZubEnc::us_ascii : encoding);
    check(out.reserve(text.get_length() + 2, out.get_encoding()));
    check(out.concatc_char('"', ZubEnc::us_ascii));
    check(out.concatc_raw(text.get_data(), text.get_byte_length(), out.get_encoding()));
    check(out.concatc_char('"', ZubEnc::us_ascii));
    return out;
}

// ---- URL escaping ----------------------------------------------------------------------

ZubDescStr url_escape(const ZubDescStr& text, bool escape_spaces, bool escape_non_ascii,
                      bool escape_slashes)
{
    if (text.is_empty())
        return text;
    const ZubDescStr utf8 = text.converted(ZubEnc::utf8, true);
    const std::uint8_t* data = utf8.get_data();
    const std::uint32_t n = utf8.get_byte_length();
    static const char digits[] = "0123456789abcdef";
    std::string out;
    try
    {
        out.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i)
        {
            const std::uint8_t byte = data[i];
            const bool kept = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                              (byte >= '0' && byte <= '9') || std::strchr("-._$&,:@~", byte) ||
                              (byte == ' ' && !escape_spaces) ||
                              (byte >= 0x80 && !escape_non_ascii) ||
                              ((byte == '/' || byte == '\\') && !escape_slashes);
            if (kept && byte != 0)
            {
                out += static_cast<char>(byte);
            }
            else
            {
                out += '%';
                out += digits[byte >> 4];
                out += digits[byte & 15];
            }
        }
    }
    catch (const std::bad_alloc&)
    {
        throw_exhausted();
    }
    return ZubDescStr(out.data(), out.size(), ZubEnc::utf8);
}

// ---- Backslash escaping ----------------------------------------------------------------

ZubDescStr escape_characters(const ZubDescStr& text, const std::uint32_t* set, std::size_t count,
                             const ZubDescStr& prefix)
{
    if (text.is_empty() || count == 0)
        return text;
    const std::uint32_t* const set_end = set + count;
    const std::uint8_t* data = text.get_data();
    ZubDescStr out;
    ZubDescStr before;
    bool escaped = false;
    std::uint32_t kept = 0;
    CharWalk walk(text);
    while (!walk.at_end())
    {
        const std::uint32_t start = walk.position();
        const std::uint32_t c = walk.next();
        if (c == ZUB_INVALID_CP || std::find(set, set_end, c) == set_end)
            continue;
        if (!escaped)
        {
            escaped = true;
            out = ZubDescStr(text.get_encoding());
            check(out.ZubDesc::reserve(text.get_byte_length() + text.get_byte_length() / 8 + 8));
            before = prefix.converted(text.get_encoding(), true);
        }
        append_bytes(out, data + kept, start - kept);
        append_bytes(out, before.get_data(), before.get_byte_length());
        kept = start;
    }
    if (!escaped)
        return text;
    append_bytes(out, data + kept, text.get_byte_length() - kept);
    return out;
}

namespace
{
const ZubDescStr& backslash()
{
    static const ZubDescStr text("\\", 1, ZubEnc::us_ascii);
    return text;
}
} // namespace

ZubDescStr shell_escape(const ZubDescStr& text)
{
    // The twenty characters a shell treats specially, then TAB and LF (which split words)
    // and '~' (home-folder expansion at the start of a word).
    static const std::uint32_t set[] = {' ', '\\', '\'', '#', ';',  '$',  '"', '`',
                                        '*', '?',  '(',  ')', '{',  '}',  '[', ']',
                                        '<', '>',  '|',  '&', '\t', '\n', '~'};
    return escape_characters(text, set, std::size(set), backslash());
}

ZubDescStr shell_escape_minimal(const ZubDescStr& text)
{
    static const std::uint32_t set[] = {' ', '\\', '\'', '"', '\t', '\n'};
    return escape_characters(text, set, std::size(set), backslash());
}

std::string shell_single_quote(std::string_view text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string_view("'\\''") : std::string_view(&c, 1);
    return quoted + "'";
}

// ---- Zero-terminated texts -------------------------------------------------------------

namespace
{
template <class Unit>
std::uint64_t units_before_zero(const Unit* text) noexcept
{
    if (!text)
        return 0;
    const Unit* p = text;
    while (*p)
        ++p;
    return static_cast<std::uint64_t>(p - text);
}
} // namespace

std::uint64_t zub_strlen(const char* text) noexcept
{
    return text ? std::strlen(text) : 0;
}

std::uint64_t zub_u16_strlen(const char16_t* text) noexcept
{
    return units_before_zero(text);
}

std::uint64_t zub_u32_strlen(const char32_t* text) noexcept
{
    return units_before_zero(text);
}

std::uint64_t zub_wcslen(const wchar_t* text) noexcept
{
    return units_before_zero(text);
}
