// ZubJavaScript number texts: readers, the digit generator and the number writers.
#include "Zub/zublib/script/ZubNumberText.h"

#include "Zub/zublib/script/ZubScriptTextSupport.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <string>

namespace ZubJavaScript
{
namespace
{
using detail::append_ascii;

// r^n (n >= 0) by square-and-multiply in extended precision.
constexpr long double extended_power(long double r, int n)
{
    long double result = 1;
    for (unsigned bits = unsigned(n); bits != 0; bits >>= 1)
    {
        if (bits & 1)
            result *= r;
        if (bits > 1)
            r *= r;
    }
    return result;
}

constexpr SRadixScale scale(int radix, int exponent)
{
    return {exponent, double(extended_power(radix, exponent))};
}

// Integer part of 36.7368005697 / ln r, by radix.
constexpr int kSignificantDigits[37] = {0,  0,  53, 33, 26, 22, 20, 18, 17, 16, 15, 15, 14,
                                        14, 13, 13, 13, 12, 12, 12, 12, 12, 11, 11, 11, 11,
                                        11, 11, 11, 10, 10, 10, 10, 10, 10, 10, 10};

const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Writes the radix-r digits of `value` ending just before `end`; returns where they start.
char* write_digits_backwards(std::uint64_t value, int radix, char* end)
{
    do
    {
        *--end = kDigits[value % unsigned(radix)];
        value /= unsigned(radix);
    } while (value != 0);
    return end;
}

// r^p for the carry test of the generator, saturated at the largest 64-bit value.
std::uint64_t saturated_power(int radix, int p)
{
    std::uint64_t result = 1;
    for (int i = 0; i < p; ++i)
    {
        if (result > std::numeric_limits<std::uint64_t>::max() / unsigned(radix))
            return std::numeric_limits<std::uint64_t>::max();
        result *= unsigned(radix);
    }
    return result;
}

// The C library's text-to-double conversion in the "C" locale, for texts that
// std::from_chars reports out of range (it then leaves the value unset).
double c_locale_strtod(const char* zero_terminated)
{
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return strtod_l(zero_terminated, nullptr, c_locale);
}

// x times r^f, computed in extended precision, dividing for negative powers: the
// reciprocal of the radix raised to a large power (and a double product) drifts by several
// units in the last digit (1e300 would come out as 1.00000000000003e+300). Beyond the
// scaling exponent the table's power is applied separately.
// 10^0 to 10^27, exact in extended precision (5^27 fits 64 bits).
constexpr auto kPowersOf10 = [] {
    struct Table
    {
        long double values[28];
    } table{};
    long double power = 1;
    for (long double& value : table.values)
    {
        value = power;
        power *= 10;
    }
    return table;
}();

long double scaled(double x, int f, int radix)
{
    if (radix == 10 && f >= -27 && f <= 27)
        return f < 0 ? x / kPowersOf10.values[-f] : x * kPowersOf10.values[f];
    const SRadixScale& big = s_radix_scale[radix];
    if (f < 0)
        return x / extended_power(radix, -f);
    if (f <= big.exponent)
        return x * extended_power(radix, f);
    return x * extended_power(radix, f - big.exponent) * big.value;
}

// Length of the decimal number at the start of [p, p + n) by the reader's scan; 0 when
// nothing matched. `complete_exponent` tells whether an "e" was followed by digits (an
// exponent without digits is not part of the match).
std::size_t scan_decimal(const std::uint8_t* p, std::size_t n, bool& has_digit, bool& bad_exponent)
{
    std::size_t i = 0;
    has_digit = false;
    bad_exponent = false;
    if (i < n && (p[i] == '+' || p[i] == '-'))
        ++i;
    while (i < n && p[i] >= '0' && p[i] <= '9')
        ++i, has_digit = true;
    if (i < n && p[i] == '.')
    {
        ++i;
        while (i < n && p[i] >= '0' && p[i] <= '9')
            ++i, has_digit = true;
    }
    if (i < n && (p[i] == 'e' || p[i] == 'E'))
    {
        std::size_t j = i + 1;
        if (j < n && (p[j] == '+' || p[j] == '-'))
            ++j;
        const std::size_t digits = j;
        while (j < n && p[j] >= '0' && p[j] <= '9')
            ++j;
        if (j == digits)
            bad_exponent = true;
        else
            i = j;
    }
    return i;
}

// The double of a matched decimal text (ASCII, at most `length` bytes).
double convert_decimal(const std::uint8_t* bytes, std::size_t length)
{
    const char* first = reinterpret_cast<const char*>(bytes);
    const char* last = first + length;
    if (first != last && *first == '+')
        ++first;
    double value = 0;
    const std::from_chars_result read = std::from_chars(first, last, value);
    if (read.ec == std::errc::result_out_of_range)
    {
        std::string copy(first, last);
        return c_locale_strtod(copy.c_str());
    }
    if (read.ec != std::errc())
        return 0; // «.», «+», «-»: a match without digits
    return value;
}
} // namespace

const SRadixScale s_radix_scale[37] = {
    {0, 0},          {0, 0},          scale(2, 1023),  scale(3, 645),   scale(4, 511),
    scale(5, 440),   scale(6, 395),   scale(7, 363),   scale(8, 340),   scale(9, 322),
    scale(10, 307),  scale(11, 295),  scale(12, 284),  scale(13, 275),  scale(14, 267),
    scale(15, 261),  scale(16, 255),  scale(17, 249),  scale(18, 244),  scale(19, 240),
    scale(20, 235),  scale(21, 232),  scale(22, 228),  scale(23, 225),  scale(24, 222),
    scale(25, 219),  scale(26, 216),  scale(27, 214),  scale(28, 212),  scale(29, 209),
    scale(30, 207),  scale(31, 205),  scale(32, 203),  scale(33, 201),  scale(34, 200),
    scale(35, 198),  scale(36, 197)};

int significant_digits(int radix)
{
    return kSignificantDigits[radix];
}

bool read_integer_text(ZubDescStr& text, double& result, int radix, bool prefix_mode)
{
    if (radix != -1 && (radix < 2 || radix > 36))
        return false;
    if (text.get_length() > 1 && text.get_char_at(0) == '0' && (radix == -1 || radix == 16))
    {
        const std::uint32_t second = text.get_char_at(1);
        ZubDescStr rest;
        if (second == 'x' || second == 'X')
        {
            rest.assign_from(text, 2);
            text = rest;
            radix = 16;
        }
        else if (radix == -1)
        {
            rest.assign_from(text, 1);
            text = rest;
            radix = 8;
        }
    }
    if (radix == -1)
        radix = 10;
    if (!prefix_mode)
        return text.to_double_integer(radix, result);
    std::uint64_t position = 0;
    double value = 0;
    if (!text.to_double_integer(radix, value, &position) || position == 0)
        value = std::numeric_limits<double>::quiet_NaN();
    result = value;
    return true;
}

bool read_decimal_text(ZubDescStr& text, double& result, bool prefix_mode)
{
    // The ASCII characters up to the first other one: nothing beyond can match. Texts of
    // other encodings are walked by character; every ASCII character is one unit there.
    const std::uint8_t* data = text.get_data();
    std::size_t length = text.get_byte_length();
    bool complete = true;
    std::string ascii;
    const EEncoding encoding = text.get_encoding();
    if (encoding != ZubEnc::utf8 && encoding != ZubEnc::us_ascii)
    {
        for (detail::CharCursor cursor(text); !cursor.at_end();)
        {
            const std::uint32_t c = cursor.next();
            if (c >= 0x80)
            {
                complete = false;
                break;
            }
            ascii += char(c);
        }
        data = reinterpret_cast<const std::uint8_t*>(ascii.data());
        length = ascii.size();
    }

    static const char kInfinity[] = "Infinity";
    constexpr std::size_t kInfinityLength = sizeof kInfinity - 1;
    if (length >= kInfinityLength && std::memcmp(data, kInfinity, kInfinityLength) == 0)
    {
        const bool whole = complete && length == kInfinityLength;
        if (!prefix_mode && !whole)
            return false;
        if (!whole)
            text.assign_left(text, kInfinityLength);
        result = std::numeric_limits<double>::infinity();
        return true;
    }

    bool has_digit = false;
    bool bad_exponent = false;
    const std::size_t matched = scan_decimal(data, length, has_digit, bad_exponent);
    const bool whole = complete && matched == length;
    if (!prefix_mode && (bad_exponent || !whole))
        return false;
    if (matched == 0)
        return false;
    result = has_digit ? convert_decimal(data, matched) : 0.0;
    // The match is ASCII, so its byte count is its unit count.
    if (!whole)
        text.assign_left(text, matched);
    return true;
}

double integer_power(double x, int n)
{
    if (n == 0)
        return 1;
    std::uint32_t bits = std::uint32_t(n);
    if (n < 0)
    {
        x = 1 / x;
        bits = 0u - bits;
    }
    double result = 1;
    while (bits != 0)
    {
        if (bits & 1)
            result *= x;
        bits >>= 1;
        if (bits != 0)
            x *= x;
    }
    return result;
}

void generate_digits(double x, int digit_count, std::uint64_t& mantissa, int& exponent, int radix)
{
    int e = int(std::floor(radix == 10 ? std::log10(x) : std::log(x) / std::log(double(radix))));
    long double y = scaled(x, digit_count - e - 1, radix);
    // A logarithm that came out one too high (9.99999999999999e20 gives 21) would leave a
    // digit short: step down.
    if (y < (radix == 10 && digit_count <= 28 ? kPowersOf10.values[digit_count - 1]
                                              : extended_power(radix, digit_count - 1)))
        y = scaled(x, digit_count - --e - 1, radix);

    long double whole = 0;
    const long double fraction = std::modf(y, &whole);
    if (fraction >= 0.5L)
        whole += 1;
    else if (fraction < -0.5L)
        whole -= 1;
    constexpr long double kTwo63 = 9223372036854775808.0L;
    std::uint64_t m;
    if (!(whole >= 0))
        m = 0;
    else if (whole < kTwo63)
        m = std::uint64_t(whole);
    else if (whole < 2 * kTwo63)
        m = std::uint64_t(whole - kTwo63) + (std::uint64_t(1) << 63);
    else
        m = std::numeric_limits<std::uint64_t>::max();

    if (m >= saturated_power(radix, digit_count))
    {
        m /= unsigned(radix);
        ++e;
    }
    mantissa = m;
    exponent = e;
}

void generate_shortest_digits(double x, std::uint64_t& mantissa, int& exponent, int& digit_count,
                              int radix)
{
    if (x == 0)
    {
        mantissa = 0;
        exponent = 0;
        digit_count = 1;
        return;
    }
    int count = significant_digits(radix);
    std::uint64_t m = 0;
    generate_digits(x, count, m, exponent, radix);
    while (m != 0 && count > 1 && m % unsigned(radix) == 0)
    {
        m /= unsigned(radix);
        --count;
    }
    mantissa = m;
    digit_count = count;
}

bool append_exponential(std::uint64_t mantissa, int digit_count, int exponent, ZubDescStr& text,
                        int radix)
{
    char digits[64];
    char* const digits_end = digits + sizeof digits;
    const char* first = write_digits_backwards(mantissa, radix, digits_end);
    // The first digit, ".", 63 more digits (or the zeros of a zero mantissa), "e", a sign
    // and 64 digits of the exponent.
    char buffer[136];
    char* p = buffer;
    *p++ = *first++;
    if (digit_count != 1)
        *p++ = '.';
    if (mantissa == 0)
    {
        for (int i = 1; i < digit_count && i < 64; ++i)
            *p++ = '0';
    }
    else
    {
        std::memcpy(p, first, std::size_t(digits_end - first));
        p += digits_end - first;
    }
    if (exponent != 0)
    {
        *p++ = 'e';
        *p++ = exponent < 0 ? '-' : '+';
        const std::uint64_t magnitude =
            exponent < 0 ? 0 - std::uint64_t(std::int64_t(exponent)) : std::uint64_t(exponent);
        char exponent_digits[64];
        char* const exponent_end = exponent_digits + sizeof exponent_digits;
        const char* e = write_digits_backwards(magnitude, radix, exponent_end);
        std::memcpy(p, e, std::size_t(exponent_end - e));
        p += exponent_end - e;
    }
    return append_ascii(text, buffer, std::size_t(p - buffer));
}

bool append_number(double x, ZubDescStr& text, int radix)
{
    if (text.is_empty() && text.get_encoding() == ZubEnc::unknown)
        text.set_encoding(ZubEnc::utf8);
    if (!text.reserve_more(30, text.get_encoding()))
        return false;
    std::uint64_t mantissa = 0;
    int e = 0;
    int k = 0;
    generate_shortest_digits(x, mantissa, e, k, radix);
    const int n = e + 1;

    // At most 53 digits (radix 2), 21 integer digits or "0." with five zeros.
    char buffer[96];
    char* const end = buffer + 60;
    char* const digits = write_digits_backwards(mantissa, radix, end);
    if (k <= n && n <= 21)
    {
        char* p = end;
        for (int i = k; i < n; ++i)
            *p++ = '0';
        return append_ascii(text, digits, std::size_t(p - digits));
    }
    if (0 < n && n <= 21)
    {
        // Shift the first n digits left by one and put "." after them.
        char* start = digits - 1;
        std::memmove(start, digits, std::size_t(n));
        start[n] = '.';
        return append_ascii(text, start, std::size_t(end - start));
    }
    if (-6 < n && n <= 0)
    {
        char* start = digits;
        for (int i = 0; i < -n; ++i)
            *--start = '0';
        *--start = '.';
        *--start = '0';
        return append_ascii(text, start, std::size_t(end - start));
    }
    return append_exponential(mantissa, k, n - 1, text, radix);
}
} // namespace ZubJavaScript
