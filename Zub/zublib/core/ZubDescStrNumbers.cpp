// ZubDescStr numbers: integer parsing and formatting in radix 2 to 36.
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/IZubCPIteratorBase.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
constexpr std::uint32_t kNotDigit = 0xFF;
constexpr std::uint32_t kMaxBytes = 0xFFFFFFFFu;
// Radix 2 gives the most digits: one per bit.
constexpr int kMaxDigits = 64;

// Value of a digit character (0..35), kNotDigit for anything else.
constexpr std::uint32_t digit_value(std::uint32_t c)
{
    if (c - '0' < 10)
        return c - '0';
    // Setting bit 5 folds A-Z onto a-z and maps no other code point into a-z.
    const std::uint32_t lower = c | 0x20;
    if (lower - 'a' < 26)
        return lower - 'a' + 10;
    return kNotDigit;
}

constexpr std::array<std::uint8_t, 256> make_byte_digits()
{
    std::array<std::uint8_t, 256> table{};
    for (std::uint32_t b = 0; b < 256; ++b)
        table[b] = static_cast<std::uint8_t>(digit_value(b));
    return table;
}
constexpr std::array<std::uint8_t, 256> kByteDigits = make_byte_digits();

// value = value * radix + digit; false when the result passes 2^64 - 1.
inline bool accumulate(std::uint64_t& value, std::uint32_t radix, std::uint32_t digit)
{
    return !__builtin_mul_overflow(value, radix, &value) &&
           !__builtin_add_overflow(value, digit, &value);
}

// Parses units [start, length) of `text` as an unsigned number. False for an empty range,
// a character that is not a digit below `radix`, or an overflow. Never throws: an encoding
// whose code points cannot be read gives false.
bool parse_unsigned(const ZubDescStr& text, std::uint64_t start, int radix, std::uint64_t& value)
{
    if (radix < 0)
        return false;
    const auto r = static_cast<std::uint32_t>(radix);
    const std::uint8_t* data = text.get_data();
    const std::uint32_t end = text.get_byte_length();
    try
    {
        const ZubMbcsTable* table = text.get_table();
        const auto unit = static_cast<std::uint32_t>(table->code_unit_size);
        const std::uint64_t first = start * unit;
        if (first >= end)
            return false;
        std::uint64_t result = 0;
        if (unit == 1)
        {
            for (std::uint32_t i = static_cast<std::uint32_t>(first); i < end; ++i)
            {
                const std::uint32_t digit = kByteDigits[data[i]];
                if (digit >= r || !accumulate(result, r, digit))
                    return false;
            }
        }
        else
        {
            ZubMbcsTool::CPIterator it(ZubMbcsTool(table), data, static_cast<std::uint32_t>(first));
            while (it.position() < end)
            {
                const std::uint32_t digit = digit_value(it.next_checked(end));
                if (digit >= r || !accumulate(result, r, digit))
                    return false;
            }
        }
        value = result;
        return true;
    }
    catch (const ZubError&)
    {
        return false;
    }
}

// The first character of a non-empty text (a byte for one-byte units); ZUB_INVALID_CP
// when it cannot be read.
std::uint32_t first_char(const ZubDescStr& text)
{
    const ZubMbcsTable* table = text.get_table();
    if (table->code_unit_size == 1)
        return text.get_data()[0];
    ZubMbcsTool::CPIterator it(ZubMbcsTool(table), text.get_data(), 0);
    return it.next_checked(text.get_byte_length());
}

// The EBCDIC byte of an ASCII digit or capital letter.
constexpr std::uint8_t ebcdic_of(std::uint8_t c)
{
    if (c >= '0' && c <= '9')
        return static_cast<std::uint8_t>(0xF0 + (c - '0'));
    if (c >= 'A' && c <= 'I')
        return static_cast<std::uint8_t>(0xC1 + (c - 'A'));
    if (c >= 'J' && c <= 'R')
        return static_cast<std::uint8_t>(0xD1 + (c - 'J'));
    return static_cast<std::uint8_t>(0xE2 + (c - 'S'));
}

// Writes the digits of `value` (most significant first) into `digits`; returns their
// number. `radix` is 2..36.
int format_digits(std::uint64_t value, std::uint32_t radix, char (&digits)[kMaxDigits])
{
    char reversed[kMaxDigits];
    int n = 0;
    do
    {
        const auto d = static_cast<std::uint32_t>(value % radix);
        reversed[n++] = static_cast<char>(d < 10 ? '0' + d : 'A' + (d - 10));
        value /= radix;
    } while (value != 0);
    for (int i = 0; i < n; ++i)
        digits[i] = reversed[n - 1 - i];
    return n;
}
} // namespace

// ---- Parsing --------------------------------------------------------------------------

bool ZubDescStr::to_uint64(int radix, std::uint64_t& value) const
{
    if (is_empty())
        return false;
    return parse_unsigned(*this, 0, radix, value);
}

bool ZubDescStr::to_uint32(int radix, std::uint32_t& value) const
{
    std::uint64_t wide = 0;
    if (!to_uint64(radix, wide) || wide > std::numeric_limits<std::uint32_t>::max())
        return false;
    value = static_cast<std::uint32_t>(wide);
    return true;
}

bool ZubDescStr::to_int64(int radix, std::int64_t& value) const
{
    if (is_empty())
        return false;
    constexpr std::uint64_t kLimit = std::uint64_t(1) << 63;
    std::uint64_t magnitude = 0;
    bool negative = false;
    try
    {
        const std::uint32_t first = first_char(*this);
        if (first != '-' && first != '+')
        {
            if (!parse_unsigned(*this, 0, radix, magnitude) || magnitude >= kLimit)
                return false;
            value = static_cast<std::int64_t>(magnitude);
            return true;
        }
        negative = first == '-';
        if (get_unit_size() == 1)
        {
            // Blanks after the sign: space, tab, CR and LF only.
            const std::uint8_t* data = get_data();
            std::uint32_t i = 1;
            while (i < m_length &&
                   (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
                ++i;
            if (!parse_unsigned(*this, i, radix, magnitude))
                return false;
        }
        else
        {
            // The sign is one unit in every encoding of wider units.
            ZubDescStr rest;
            rest.assign_from(*this, 1);
            rest.trim_spaces(true, false);
            if (!parse_unsigned(rest, 0, radix, magnitude))
                return false;
        }
    }
    catch (const ZubError&)
    {
        return false;
    }
    if (magnitude >= kLimit)
        return false;
    value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

bool ZubDescStr::to_int32(int radix, std::int32_t& value) const
{
    std::int64_t wide = 0;
    if (!to_int64(radix, wide) || wide < std::numeric_limits<std::int32_t>::min() ||
        wide > std::numeric_limits<std::int32_t>::max())
        return false;
    value = static_cast<std::int32_t>(wide);
    return true;
}

bool ZubDescStr::to_double_integer(int radix, double& value, std::uint64_t* position) const
{
    value = 0;
    if (position)
        *position = 0;
    if (is_empty())
        return false;
    const std::uint32_t r = radix < 0 ? 0 : static_cast<std::uint32_t>(radix);
    const double factor = static_cast<double>(r);
    const std::uint8_t* data = get_data();
    double result = 0;
    std::uint32_t stop = m_length;
    try
    {
        const ZubMbcsTable* table = get_table();
        if (table->code_unit_size == 1)
        {
            for (std::uint32_t i = 0; i < m_length; ++i)
            {
                const std::uint32_t digit = kByteDigits[data[i]];
                if (digit >= r)
                {
                    stop = i;
                    break;
                }
                result = result * factor + digit;
            }
        }
        else
        {
            ZubMbcsTool::CPIterator it(ZubMbcsTool(table), data, 0);
            while (it.position() < m_length)
            {
                const std::uint32_t at = it.position();
                const std::uint32_t digit = digit_value(it.next_checked(m_length));
                if (digit >= r)
                {
                    stop = at;
                    break;
                }
                result = result * factor + digit;
            }
        }
    }
    catch (const ZubError&)
    {
        return false;
    }
    value = result;
    if (position)
    {
        *position = stop / get_unit_size();
        return true;
    }
    return stop == m_length;
}

// ---- Formatting -----------------------------------------------------------------------

bool ZubDescStr::concat_unsigned(std::uint64_t value, int radix)
{
    if (radix < 2 || radix > 36)
        return false;
    char digits[kMaxDigits];
    const int n = format_digits(value, static_cast<std::uint32_t>(radix), digits);

    const ZubEncodingWord old_word = get_encoding_word();
    const std::uint32_t old_length = m_length;
    if (is_empty() && get_encoding() == ZubEnc::unknown)
        set_encoding(ZubEnc::utf8);
    const auto restore = [&]
    {
        m_length = old_length;
        m_encoding.store(old_word, std::memory_order_relaxed);
        return false;
    };

    try
    {
        const ZubMbcsTable* table = get_table();
        if (table->code_unit_size == 2)
        {
            // Made as wide text; an empty string adopts 65565 through `concatc`.
            ZubDescStr wide(ZubEnc::wide);
            if (!wide.concat_unsigned(value, radix) || !concatc(wide))
                return restore();
            return true;
        }
        if (table->code_unit_size == 4)
        {
            std::uint8_t units[kMaxDigits * 4];
            std::uint32_t used = 0;
            for (int i = 0; i < n; ++i)
                used = table->iterator->write_at(units, used, static_cast<std::uint8_t>(digits[i]));
            return concatc_raw(units, used, get_encoding()) || restore();
        }
        if (ZubMbcsTool::is_ebcdic_encoding(get_encoding()))
        {
            // EBCDIC digits are not the ASCII bytes; digits and capitals are invariant
            // across the EBCDIC code pages.
            for (int i = 0; i < n; ++i)
                digits[i] = static_cast<char>(ebcdic_of(static_cast<std::uint8_t>(digits[i])));
        }
        if (m_length > kMaxBytes - static_cast<std::uint32_t>(n))
            return restore();
        std::uint8_t* out = get_buffer(m_length, static_cast<std::uint32_t>(n));
        if (!out)
            return restore();
        std::memcpy(out, digits, static_cast<std::size_t>(n));
        return true;
    }
    catch (const ZubError&)
    {
        return restore();
    }
}

bool ZubDescStr::concat_signed(std::int64_t value, int radix)
{
    if (value >= 0)
        return concat_unsigned(static_cast<std::uint64_t>(value), radix);
    if (radix < 2 || radix > 36)
        return false;
    const ZubEncodingWord old_word = get_encoding_word();
    const std::uint32_t old_length = m_length;
    if (is_empty())
        set_encoding(ZubEnc::utf16_le);
    // Two's complement negation read as unsigned: exact also for -2^63.
    const std::uint64_t magnitude = 0 - static_cast<std::uint64_t>(value);
    bool done = false;
    try
    {
        // The EBCDIC hyphen-minus is the invariant 0x60.
        static const std::uint8_t ebcdic_minus = 0x60;
        const bool sign = ZubMbcsTool::is_ebcdic_encoding(get_encoding())
                              ? concatc_raw(&ebcdic_minus, 1, get_encoding())
                              : concatc_char('-', ZubEnc::utf16_le);
        done = sign && concat_unsigned(magnitude, radix);
    }
    catch (const ZubError&)
    {
        done = false;
    }
    if (!done)
    {
        m_length = old_length;
        m_encoding.store(old_word, std::memory_order_relaxed);
    }
    return done;
}

ZubDescStr ZubDescStr::from_integer(std::uint64_t value, int radix)
{
    ZubDescStr result;
    if (!result.concat_unsigned(value, radix))
        return ZubDescStr();
    return result;
}
