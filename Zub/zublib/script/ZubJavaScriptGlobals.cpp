// The global functions: number parsing, number tests, and the percent and URI codings.
#include "Zub/zublib/script/ZubJavaScriptGlobals.h"

#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubScriptTextSupport.h"
#include "Zub/zublib/script/ZubStringLiteral.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <string>
#include <string_view>
#include <vector>

namespace
{
using ZubJavaScript::detail::CharCursor;

constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

enum ESelector : std::uint32_t
{
    sel_parse_int = 121,
    sel_parse_float = 122,
    sel_is_nan = 123,
    sel_is_finite = 124,
    sel_decode_uri = 127,
    sel_decode_uri_component = 128,
    sel_unescape = 129,
    sel_encode_uri = 130,
    sel_encode_uri_component = 131,
    sel_escape = 132
};

// The text as UTF-8 (shared when it is UTF-8 or ASCII already); false when it cannot be
// converted.
bool utf8_of(const ZubDescStr& text, ZubDescStr& utf8)
{
    utf8 = text;
    const EEncoding encoding = text.get_encoding();
    if (text.is_empty() || encoding == ZubEnc::utf8 || encoding == ZubEnc::us_ascii)
        return true;
    return utf8.convert_to(ZubEnc::utf8, true) < 1000;
}

std::string_view bytes_of(const ZubDescStr& text)
{
    return {reinterpret_cast<const char*>(text.get_data()), std::size_t(text.get_byte_length())};
}

constexpr std::uint32_t invalid_code_point = 0xFFFFFFFF;

// The UTF-8 character at `i` (advanced past it): shortest forms only, but surrogates
// (ED A0..BF xx) are taken as code points, as texts hold them when "\\u" escapes wrote
// them. `invalid_code_point` for anything else.
std::uint32_t decode_utf8(std::string_view bytes, std::size_t& i)
{
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 1;
    std::uint32_t c = lead;
    std::uint32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, c = lead & 0x1F, minimum = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, c = lead & 0x0F, minimum = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, c = lead & 0x07, minimum = 0x10000;
    else if (lead >= 0x80)
        return invalid_code_point;
    if (i + length > bytes.size())
        return invalid_code_point;
    for (std::size_t k = 1; k < length; ++k)
    {
        const auto next = static_cast<unsigned char>(bytes[i + k]);
        if ((next & 0xC0) != 0x80)
            return invalid_code_point;
        c = (c << 6) | (next & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF)
        return invalid_code_point;
    i += length;
    return c;
}

// The code points of a text as it holds them. The units of UTF-16 and UTF-32 texts are read
// raw, so the surrogates that "\\u" escapes write into a text stay code points of their
// own; other texts must be valid (UTF-8 checked, others converted to it).
bool code_points_of(const ZubDescStr& text, std::vector<std::uint32_t>& out)
{
    const EEncoding encoding = text.get_encoding();
    const std::uint8_t* data = text.get_data();
    const std::size_t size = text.is_empty() ? 0 : std::size_t(text.get_byte_length());
    const bool big = encoding == ZubEnc::utf16_be || encoding == ZubEnc::utf32_be ||
                     encoding == ZubEnc::ucs4_be;
    std::size_t unit = 0;
    if (encoding == ZubEnc::utf16_le || encoding == ZubEnc::utf16_be)
        unit = 2;
    else if (encoding == ZubEnc::utf32_le || encoding == ZubEnc::utf32_be ||
             encoding == ZubEnc::ucs4_le || encoding == ZubEnc::ucs4_be)
        unit = 4;
    if (unit != 0)
    {
        if (size % unit != 0)
            return false;
        for (std::size_t i = 0; i < size; i += unit)
        {
            std::uint32_t c = 0;
            for (std::size_t b = 0; b < unit; ++b)
                c |= std::uint32_t(data[i + b]) << (8 * (big ? unit - 1 - b : b));
            if (c > 0x10FFFF)
                return false;
            out.push_back(c);
        }
        return true;
    }
    ZubDescStr utf8;
    if (!utf8_of(text, utf8))
        return false;
    const std::string_view bytes = bytes_of(utf8);
    for (std::size_t i = 0; i < bytes.size();)
    {
        const std::uint32_t c = decode_utf8(bytes, i);
        if (c == invalid_code_point)
            return false;
        out.push_back(c);
    }
    return true;
}

// The UTF-8 form of a text to decode; `unchanged` when it holds no "%" (it is then its own
// decoding). False when it cannot be converted.
bool decoding_input(const ZubDescStr& text, ZubDescStr& utf8, bool& unchanged)
{
    if (!utf8_of(text, utf8))
        return false;
    unchanged = bytes_of(utf8).find('%') == std::string_view::npos;
    return true;
}

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The value of `count` hexadecimal digits at `at`, or -1.
long hex_at(std::string_view bytes, std::size_t at, std::size_t count)
{
    if (at + count > bytes.size())
        return -1;
    long value = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const int digit = hex_value(bytes[at + i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

void append_percent_byte(std::string& out, unsigned byte)
{
    static const char hex[] = "0123456789ABCDEF";
    out += '%';
    out += hex[byte >> 4];
    out += hex[byte & 15];
}

void append_percent_unit(std::string& out, unsigned unit)
{
    static const char hex[] = "0123456789ABCDEF";
    out += "%u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += hex[(unit >> shift) & 15];
}

void append_utf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80)
        out += char(c);
    else if (c < 0x800)
    {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    else
    {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Bytes of the UTF-8 character led by `lead` (1 for a byte that leads none).
std::size_t utf8_length(unsigned char lead)
{
    if (lead >= 0xF0 && lead < 0xF8)
        return 4;
    if (lead >= 0xE0)
        return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

bool set_utf8(const std::string& bytes, ZubDescStr& out)
{
    ZubDescStr text(ZubEnc::utf8);
    if (!bytes.empty() && !text.set_raw(bytes.data(), bytes.size(), ZubEnc::utf8))
        return false;
    out = text;
    return true;
}

bool is_unreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           (c != 0 && std::strchr("-_.!~*'()", c) != nullptr);
}

// The UTF-8 text after leading white space, one sign and the white space after it, and
// whether the sign was "-". False when the text cannot be converted.
bool unsigned_part(const ZubDescStr& text, ZubDescStr& rest, bool& negative)
{
    // Trimmed in the text's own encoding first: its space set depends on it.
    ZubDescStr trimmed = text;
    ZubJavaScript::trim_white_space(trimmed, true, false);
    if (!utf8_of(trimmed, rest))
        return false;
    ZubJavaScript::trim_white_space(rest, true, false);
    const std::string_view bytes = bytes_of(rest);
    negative = false;
    if (!bytes.empty() && (bytes[0] == '+' || bytes[0] == '-'))
    {
        negative = bytes[0] == '-';
        rest.assign_from(rest, 1);
        ZubJavaScript::trim_white_space(rest, true, false);
    }
    return true;
}

double with_sign(double value, bool negative)
{
    return negative ? -value : value;
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The C library's decimal conversion, independent of the user's locale.
double c_locale_strtod(const std::string& text)
{
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c_locale ? strtod_l(text.c_str(), nullptr, c_locale) : std::strtod(text.c_str(), nullptr);
}

RuntimeError argument_text(ZubInterpretStack& stack, std::uint32_t argc, ZubDescStr& text)
{
    const ZubVariant argument = stack.get_parameter(0, argc);
    return stack.get_heap()->to_string(stack, argument, text, false);
}

RuntimeError uri_error(ZubInterpretStack& stack)
{
    return stack.throw_error(sec_uri_error);
}
} // namespace

namespace ZubJavaScript
{
bool percent_escape(const ZubDescStr& text, ZubDescStr& out)
{
    std::vector<std::uint32_t> code_points;
    if (!code_points_of(text, code_points))
        return false;
    std::string result;
    result.reserve(code_points.size());
    for (const std::uint32_t c : code_points)
    {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            (c != 0 && c < 0x80 && std::strchr("@*_+-./", int(c)) != nullptr))
            result += char(c);
        else if (c < 256)
            append_percent_byte(result, c);
        else if (c < 0x10000)
            append_percent_unit(result, c);
        else
        {
            append_percent_unit(result, 0xD800 + ((c - 0x10000) >> 10));
            append_percent_unit(result, 0xDC00 + (c & 0x3FF));
        }
    }
    return set_utf8(result, out);
}

bool percent_unescape(const ZubDescStr& text, ZubDescStr& out)
{
    ZubDescStr utf8;
    bool unchanged = false;
    if (!decoding_input(text, utf8, unchanged))
        return false;
    if (unchanged)
    {
        out = utf8;
        return true;
    }
    const std::string_view bytes = bytes_of(utf8);
    std::string result;
    result.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();)
    {
        if (bytes[i] != '%')
        {
            result += bytes[i++];
            continue;
        }
        long unit = bytes.size() > i + 1 && bytes[i + 1] == 'u' ? hex_at(bytes, i + 2, 4) : -1;
        if (unit >= 0)
        {
            i += 6;
            if (unit >= 0xDC00 && unit < 0xE000)
                return false;
            if (unit >= 0xD800 && unit < 0xDC00)
            {
                const long low = i + 1 < bytes.size() && bytes[i] == '%' && bytes[i + 1] == 'u'
                                     ? hex_at(bytes, i + 2, 4)
                                     : -1;
                if (low < 0xDC00 || low >= 0xE000)
                    return false;
                i += 6;
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            }
            append_utf8(result, std::uint32_t(unit));
            continue;
        }
        const long byte = hex_at(bytes, i + 1, 2);
        if (byte >= 0)
        {
            append_utf8(result, std::uint32_t(byte));
            i += 3;
            continue;
        }
        // The "%" and the whole character after it (if any) are copied.
        std::size_t end = i + 1;
        if (end < bytes.size())
            end += utf8_length(static_cast<unsigned char>(bytes[end]));
        end = std::min(end, bytes.size());
        result.append(bytes.substr(i, end - i));
        i = end;
    }
    return set_utf8(result, out);
}

bool uri_encode(const ZubDescStr& text, bool keep_reserved, ZubDescStr& out)
{
    std::vector<std::uint32_t> code_points;
    if (!code_points_of(text, code_points))
        return false;
    // The UTF-8 form; a surrogate pair (from "\\u" escapes) is one character, a lone
    // surrogate has none.
    std::string utf8;
    for (std::size_t i = 0; i < code_points.size(); ++i)
    {
        std::uint32_t c = code_points[i];
        if (c >= 0xD800 && c < 0xE000)
        {
            const std::uint32_t low = i + 1 < code_points.size() ? code_points[i + 1] : 0;
            if (c >= 0xDC00 || low < 0xDC00 || low >= 0xE000)
                return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        }
        append_utf8(utf8, c);
    }
    std::string result;
    for (const char byte : utf8)
    {
        const auto c = static_cast<unsigned char>(byte);
        if (is_unreserved(c) || (keep_reserved && (c == '#' || is_uri_reserved(c))))
            result += char(c);
        else
            append_percent_byte(result, c);
    }
    return set_utf8(result, out);
}

bool uri_decode(const ZubDescStr& text, ZubDescStr& out)
{
    ZubDescStr utf8;
    bool unchanged = false;
    if (!decoding_input(text, utf8, unchanged))
        return false;
    if (unchanged)
    {
        out = utf8;
        return true;
    }
    const std::string_view bytes = bytes_of(utf8);
    std::string result;
    result.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] != '%')
        {
            result += bytes[i];
            continue;
        }
        const long byte = hex_at(bytes, i + 1, 2);
        if (byte < 0)
            return false;
        result += char(byte);
        i += 2;
    }
    ZubDescStr decoded;
    if (!set_utf8(result, decoded) || !decoded.check_encoding())
        return false;
    out = decoded;
    return true;
}

double parse_int(const ZubDescStr& text, std::int32_t radix)
{
    ZubDescStr rest;
    bool negative = false;
    if (!unsigned_part(text, rest, negative))
        return nan_value;
    std::string_view bytes = bytes_of(rest);
    const bool automatic = radix == 0;
    std::uint64_t skip = 0;
    if (bytes.size() >= 2 && bytes[0] == '0' && (automatic || radix == 16))
    {
        if (bytes[1] == 'x' || bytes[1] == 'X')
        {
            skip = 2;
            radix = 16;
        }
        else if (automatic)
        {
            skip = 1;
            radix = 8;
        }
    }
    else if (automatic)
        radix = 10;
    if (radix < 2 || radix > 36)
        return with_sign(nan_value, negative);
    ZubDescStr digits;
    digits.assign_from(rest, skip);
    double value = 0;
    std::uint64_t position = 0;
    if (!digits.to_double_integer(radix, value, &position) || position == 0)
        return with_sign(nan_value, negative);
    return with_sign(value, negative);
}

double parse_float(const ZubDescStr& text)
{
    ZubDescStr rest;
    bool negative = false;
    if (!unsigned_part(text, rest, negative))
        return nan_value;
    const std::string_view bytes = bytes_of(rest);
    if (bytes.substr(0, 8) == "Infinity")
        return with_sign(std::numeric_limits<double>::infinity(), negative);
    std::size_t end = 0;
    bool digits = false;
    if (end < bytes.size() && (bytes[end] == '+' || bytes[end] == '-'))
        ++end;
    for (; end < bytes.size() && is_digit(bytes[end]); ++end)
        digits = true;
    if (end < bytes.size() && bytes[end] == '.')
        for (++end; end < bytes.size() && is_digit(bytes[end]); ++end)
            digits = true;
    // An exponent only after a mantissa.
    if (end != 0 && end < bytes.size() && (bytes[end] == 'e' || bytes[end] == 'E'))
    {
        std::size_t exponent = end + 1;
        if (exponent < bytes.size() && (bytes[exponent] == '+' || bytes[exponent] == '-'))
            ++exponent;
        if (exponent < bytes.size() && is_digit(bytes[exponent]))
        {
            while (exponent < bytes.size() && is_digit(bytes[exponent]))
                ++exponent;
            end = exponent;
        }
    }
    if (end == 0)
        return with_sign(nan_value, negative);
    const double value = digits ? c_locale_strtod(std::string(bytes.substr(0, end))) : 0.0;
    return with_sign(value, negative);
}
} // namespace ZubJavaScript

namespace ZubJavaScriptGlobals
{
RuntimeError parse_number(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                          ZubVariant& result, std::uint32_t selector, bool)
{
    ZubDescStr text;
    RuntimeError status = argument_text(stack, argc, text);
    if (status != 0)
        return status;
    if (selector == sel_parse_float)
    {
        result.set_number(ZubJavaScript::parse_float(text));
        return 0;
    }
    std::int32_t radix = 0;
    if (argc >= 2)
    {
        const ZubVariant argument = stack.get_parameter(1, argc);
        if (argument.get_type() != zvt_undefined &&
            (status = stack.get_heap()->to_int32(stack, argument, radix)) != 0)
            return status;
    }
    result.set_number(ZubJavaScript::parse_int(text, radix));
    return 0;
}

RuntimeError number_test(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                         ZubVariant& result, std::uint32_t selector, bool)
{
    const ZubVariant argument = stack.get_parameter(0, argc);
    double number = 0;
    const RuntimeError status = stack.get_heap()->to_number(stack, argument, number);
    if (status != 0)
        return status;
    result.set_boolean(selector == sel_is_nan ? std::isnan(number) : std::isfinite(number));
    return 0;
}

RuntimeError percent_coding(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                            ZubVariant& result, std::uint32_t selector, bool)
{
    ZubDescStr text;
    const RuntimeError status = argument_text(stack, argc, text);
    if (status != 0)
        return status;
    ZubDescStr coded;
    const bool ok = selector == sel_escape ? ZubJavaScript::percent_escape(text, coded)
                                           : ZubJavaScript::percent_unescape(text, coded);
    if (!ok)
        return uri_error(stack);
    result.set_string(coded);
    return 0;
}

RuntimeError uri_coding(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                        ZubVariant& result, std::uint32_t selector, bool)
{
    ZubDescStr text;
    const RuntimeError status = argument_text(stack, argc, text);
    if (status != 0)
        return status;
    ZubDescStr coded;
    bool ok = false;
    if (selector == sel_decode_uri || selector == sel_decode_uri_component)
        ok = ZubJavaScript::uri_decode(text, coded);
    else
        ok = ZubJavaScript::uri_encode(text, selector == sel_encode_uri, coded);
    if (!ok)
        return uri_error(stack);
    result.set_string(coded);
    return 0;
}
} // namespace ZubJavaScriptGlobals
