// C-style escape sequences in both directions.
#include "Zub/zublib/text/ZubEscapeSequences.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubStringTools.h"

#include <algorithm>

namespace
{
[[noreturn]] void throw_exhausted()
{
    ZubError::clear_thread_description();
    throw ZubError(1024);
}

// Checked code-point cursor over one string.
class Walk
{
public:
    explicit Walk(const ZubDescStr& text)
        : m_tool(text.get_table()), m_it(m_tool, text.get_data(), 0), m_end(text.get_byte_length())
    {
    }
    bool at_end() const { return m_it.position() >= m_end; }
    std::uint32_t position() const { return std::min(m_it.position(), m_end); }
    void set_position(std::uint32_t position) { m_it.set_position(position); }
    std::uint32_t next() { return m_it.next_checked(m_end); }
    // The next code point without moving; ZUB_INVALID_CP at the end.
    std::uint32_t peek()
    {
        const std::uint32_t at = m_it.position();
        const std::uint32_t c = next();
        m_it.set_position(at);
        return c;
    }

private:
    ZubMbcsTool m_tool;
    ZubMbcsTool::CPIterator m_it;
    std::uint32_t m_end;
};

// The result of decoding, in the source's encoding until a \u escape turns it into
// UTF-32 LE.
class Decoded
{
public:
    explicit Decoded(const ZubDescStr& source)
        : m_source(source), m_source_encoding(source.get_encoding()), m_out(source.get_encoding())
    {
        if (!m_out.ZubDesc::reserve(source.get_byte_length()))
            throw_exhausted();
    }

    // Source bytes [start, end), converted once the result is UTF-32. False when they
    // cannot be converted.
    bool copy(std::uint32_t start, std::uint32_t end)
    {
        if (start >= end)
            return true;
        m_high_surrogate = false;
        const std::uint8_t* bytes = m_source.get_data() + start;
        if (!m_wide)
        {
            if (!m_out.concatc_raw(bytes, end - start, m_source_encoding))
                throw_exhausted();
            return true;
        }
        return m_out.concatc_converted(bytes, end - start, m_source_encoding);
    }

    // One ASCII character.
    bool ascii(char c)
    {
        m_high_surrogate = false;
        return m_out.concatc_char(static_cast<unsigned char>(c), ZubEnc::us_ascii);
    }

    // An octal value: one raw byte in one-byte results, else a code point.
    bool value(std::uint32_t v)
    {
        m_high_surrogate = false;
        if (m_out.get_unit_size() == 1)
        {
            const auto byte = static_cast<std::uint8_t>(v);
            if (!m_out.concatc_raw(&byte, 1, m_out.get_encoding()))
                throw_exhausted();
            return true;
        }
        return m_out.concatc_char(v, m_out.get_encoding());
    }

    // A \x value: a character of the source's encoding, or of UTF-32 LE once wide.
    bool character(std::uint32_t v)
    {
        m_high_surrogate = false;
        return m_out.concatc_char(v, m_wide ? ZubEnc::utf32_le : m_source_encoding);
    }

    // A \u value: a UTF-16 code unit in the UTF-32 LE result; a low surrogate right after
    // a high one completes its character.
    bool unit(std::uint32_t v)
    {
        if (!m_wide)
        {
            if (m_out.convert_to(ZubEnc::utf32_le, true) >= 1000)
                return false;
            m_out.set_encoding(ZubEnc::utf32_le);
            m_wide = true;
        }
        if (m_high_surrogate && v >= 0xDC00 && v <= 0xDFFF)
        {
            m_high_surrogate = false;
            const std::uint32_t length = m_out.get_byte_length();
            std::uint8_t* last = m_out.get_buffer(length - 4, 4);
            if (!last)
                throw_exhausted();
            const std::uint32_t high = last[0] | last[1] << 8;
            write_le(last, 0x10000 + ((high - 0xD800) << 10) + (v - 0xDC00));
            return true;
        }
        std::uint8_t bytes[4];
        write_le(bytes, v);
        if (!m_out.concatc_raw(bytes, 4, ZubEnc::utf32_le))
            throw_exhausted();
        m_high_surrogate = v >= 0xD800 && v <= 0xDBFF;
        return true;
    }

    ZubDescStr& result() { return m_out; }

private:
    static void write_le(std::uint8_t* p, std::uint32_t v)
    {
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
        p[2] = static_cast<std::uint8_t>(v >> 16);
        p[3] = static_cast<std::uint8_t>(v >> 24);
    }

    const ZubDescStr& m_source;
    EEncoding m_source_encoding;
    ZubDescStr m_out;
    bool m_wide = false;
    // The last thing appended is a high surrogate from a \u escape.
    bool m_high_surrogate = false;
};

// Reads `n` hexadecimal digits; false (cursor unchanged) when fewer characters remain or
// one is not a digit.
bool read_hex_digits(Walk& walk, int n, std::uint32_t& value)
{
    const std::uint32_t at = walk.position();
    value = 0;
    for (int i = 0; i < n; ++i)
    {
        const int d = walk.at_end() ? -1 : hex_value(walk.next());
        if (d < 0)
        {
            walk.set_position(at);
            return false;
        }
        value = value << 4 | static_cast<std::uint32_t>(d);
    }
    return true;
}

bool is_octal(std::uint32_t c)
{
    return c >= '0' && c <= '7';
}
} // namespace

bool decode_escape_sequences(const ZubDescStr& source, ZubDescStr& destination)
{
    if (!source.is_empty() && !has_decoder(source))
        return false;
    std::uint64_t first = 0;
    if (source.is_empty() || !source.find_char('\\', first))
    {
        destination = source;
        return true;
    }
    Decoded out(source);
    Walk walk(source);
    std::uint32_t kept = 0; // source bytes before this are in the result
    while (!walk.at_end())
    {
        const std::uint32_t at = walk.position();
        if (walk.next() != '\\')
            continue;
        if (!out.copy(kept, at))
            return false;
        if (walk.at_end())
            return false;
        const std::uint32_t escaped_at = walk.position();
        const std::uint32_t c = walk.next();
        bool ok = true;
        std::uint32_t v = 0;
        switch (c)
        {
        case 'b':
            ok = out.ascii('\b');
            break;
        case 'f':
            ok = out.ascii('\f');
            break;
        case 'n':
            ok = out.ascii('\n');
            break;
        case 'r':
            ok = out.ascii('\r');
            break;
        case 't':
            ok = out.ascii('\t');
            break;
        case 'v':
            ok = out.ascii('\v');
            break;
        case 'u':
            ok = read_hex_digits(walk, 4, v) ? out.unit(v) : out.ascii('u');
            break;
        case 'x':
            ok = read_hex_digits(walk, 2, v) ? out.character(v) : out.ascii('x');
            break;
        default:
            if (is_octal(c))
            {
                v = c - '0';
                while (!walk.at_end() && is_octal(walk.peek()))
                {
                    v = v * 8 + (walk.next() - '0');
                    if (v > 0x10FFFF)
                        return false;
                }
                ok = out.value(v);
            }
            else
            {
                ok = out.copy(escaped_at, walk.position());
            }
            break;
        }
        if (!ok)
            return false;
        kept = walk.position();
    }
    if (!out.copy(kept, source.get_byte_length()))
        return false;
    destination = out.result();
    return true;
}

bool encode_escape_sequences(const ZubDescStr& source, ZubDescStr& destination,
                             const SZubEscapeOptions& options)
{
    if (source.is_empty())
    {
        destination = source;
        return true;
    }
    if (!has_decoder(source))
        return false;
    const EEncoding encoding =
        source.get_encoding() == ZubEnc::unknown ? ZubEnc::us_ascii : source.get_encoding();
    ZubDescStr out(encoding);
    if (!out.ZubDesc::reserve(source.get_byte_length() + source.get_byte_length() / 4 + 8))
        throw_exhausted();
    const std::uint8_t* data = source.get_data();
    auto flush = [&](std::uint32_t start, std::uint32_t end)
    {
        if (end > start && !out.concatc_raw(data + start, end - start, encoding))
            throw_exhausted();
    };
    // Appends an escape written in US-ASCII; false when the text's encoding cannot hold it
    // (a code page without a backslash), which refuses the text. Only exhaustion throws.
    auto emit = [&](const char* text, std::uint32_t n)
    {
        ZubDescStr piece;
        piece.set_static(text, n, ZubEnc::us_ascii);
        const int code = piece.convert_to(encoding, true);
        if (code == 1024 ||
            (code < 1000 && !out.concatc_raw(piece.get_data(), piece.get_byte_length(), encoding)))
            throw_exhausted();
        if (code >= 1000)
            ZubError::clear_thread_description();
        return code < 1000;
    };

    Walk walk(source);
    std::uint32_t kept = 0;
    bool after_hex = false;
    while (!walk.at_end())
    {
        const std::uint32_t at = walk.position();
        const std::uint32_t c = walk.next();
        if (c == ZUB_INVALID_CP)
            return false;
        const bool was_after_hex = after_hex;
        after_hex = false;
        const bool quote_like = c == '\'' || c == '"' || c == '\\';
        if (was_after_hex && c < 0x80 && hex_value(c) >= 0)
        {
            // Written plainly, a digit would extend the escape for a C reader; after a
            // backslash it would read as an octal escape ("\\0".."\\7") or a control letter
            // ("\\b", "\\f"). An escape of its own reads back as the digit everywhere.
            flush(kept, at);
            const char digit[4] = {'\\', 'x', hex_digit(static_cast<int>(c >> 4)),
                                   hex_digit(static_cast<int>(c))};
            if (!emit(digit, 4))
                return false;
            kept = walk.position();
            after_hex = true;
            continue;
        }
        if (c >= 32 && c <= 127 && !quote_like)
            continue;
        if (quote_like)
        {
            if (options.quotes)
            {
                flush(kept, at);
                if (!emit("\\", 1))
                    return false;
                kept = at;
            }
            continue;
        }
        flush(kept, at);
        kept = walk.position();
        char buffer[16];
        std::uint32_t n = 0;
        buffer[n++] = '\\';
        if (options.control_letters && c >= 8 && c <= 13)
        {
            buffer[n++] = "btnvfr"[c - 8];
        }
        else if (options.octal && c <= 255)
        {
            char digits[3];
            int count = 0;
            std::uint32_t v = c;
            do
            {
                digits[count++] = static_cast<char>('0' + (v & 7));
                v >>= 3;
            } while (v);
            if (is_octal(walk.peek()))
            {
                while (count < 3)
                    digits[count++] = '0';
            }
            while (count)
                buffer[n++] = digits[--count];
        }
        else if (options.hexadecimal)
        {
            buffer[n++] = 'x';
            int shift = 28;
            while (shift > 0 && (c >> shift) == 0)
                shift -= 4;
            for (; shift >= 0; shift -= 4)
                buffer[n++] = hex_digit(static_cast<int>(c >> shift));
            after_hex = true;
        }
        else
        {
            return false;
        }
        if (!emit(buffer, n))
            return false;
    }
    flush(kept, source.get_byte_length());
    destination = out;
    return true;
}
