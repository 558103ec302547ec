// Number parsing (to_uint64, to_uint32, to_int64, to_int32, to_double_integer) and
// placeholders (parameterize), in every encoding.
// Input: byte 0 = mode (even: numbers, odd: placeholders); byte 1 = encoding (index into
// all_encodings); numbers: byte 2 = radix (2..36), the rest = the text; placeholders: byte 2
// = parameter count (0..5), then each parameter as a length byte and its bytes (tagged
// UTF-8), the rest = the template in the chosen encoding.
// Checks: parsing never throws; the narrow forms agree with the wide ones; a parsed value
// formats to digits that parse back to it; parameterize throws only conversion failures
// (1000 and above) and, for UTF-8 template and parameters, gives the expansion a plain
// model makes.
#include "fuzz/FuzzSupport.h"

#include "Zub/zublib/core/ZubError.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
using vindle_fuzz::bytes_of;
using vindle_fuzz::check;

void check_numbers(const ZubDescStr& text, int radix)
{
    uint64_t u64 = 0;
    const bool ok_u64 = text.to_uint64(radix, u64);
    uint32_t u32 = 0;
    const bool ok_u32 = text.to_uint32(radix, u32);
    check(ok_u32 == (ok_u64 && u64 <= std::numeric_limits<uint32_t>::max()) && (!ok_u32 || u32 == u64),
          "to_uint32 is to_uint64 within 32 bits");
    if (ok_u64)
    {
        const ZubDescStr digits = ZubDescStr::from_integer(u64, radix);
        uint64_t again = 0;
        check(digits.to_uint64(radix, again) && again == u64, "an unsigned value formats and parses back");
    }

    int64_t i64 = 0;
    const bool ok_i64 = text.to_int64(radix, i64);
    int32_t i32 = 0;
    const bool ok_i32 = text.to_int32(radix, i32);
    check(ok_i32 == (ok_i64 && i64 >= std::numeric_limits<int32_t>::min() &&
                     i64 <= std::numeric_limits<int32_t>::max()) &&
              (!ok_i32 || i32 == i64),
          "to_int32 is to_int64 within 32 bits");
    if (ok_i64)
    {
        check(i64 != std::numeric_limits<int64_t>::min(), "-2^63 is never read");
        ZubDescStr digits(ZubEnc::utf8);
        check(digits.concat_signed(i64, radix), "a signed value formats");
        int64_t again = 0;
        check(digits.to_int64(radix, again) && again == i64, "a signed value formats and parses back");
    }

    double value = 0;
    uint64_t position = 0;
    const bool ok_double = text.to_double_integer(radix, value, &position);
    check(position <= text.get_length(), "the stop position lies in the text");
    double whole = 0;
    const bool ok_whole = text.to_double_integer(radix, whole);
    // A text ending inside a code unit is not a text of its encoding: only the above holds.
    if (text.get_byte_length() % text.get_unit_size() != 0)
        return;
    check(ok_double == !text.is_empty(), "to_double_integer with a position answers every non-empty text");
    check(ok_whole == (ok_double && position == text.get_length()),
          "to_double_integer without a position accepts digits only");
    if (ok_u64 && ok_whole && u64 < (uint64_t(1) << 53))
        check(whole == double(u64), "digits read as a double give the unsigned value");
}

// The expansion of `pattern` the obvious way, on bytes (valid for UTF-8 texts).
std::string expand(const std::string& pattern, const std::vector<std::string>& parameters)
{
    static const std::string missing = "(missing parameter in ZubDescStr::parameterize)";
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i)
    {
        const char c = pattern[i];
        if (c != '$' || i + 1 == pattern.size())
        {
            out += c;
            continue;
        }
        const char d = pattern[i + 1];
        int index = -1;
        if (d >= '0' && d <= '9')
            index = d - '0';
        else if (d >= 'a' && d <= 'z')
            index = d - 'a' + 10;
        else if (d >= 'A' && d <= 'Z')
            index = d - 'A' + 10;
        if (d == '$')
            out += '$';
        else if (index < 0)
            out += std::string{c, d};
        else
            out += size_t(index) < parameters.size() ? parameters[index] : missing;
        ++i;
    }
    return out;
}

void check_placeholders(vindle_fuzz::Input& input, EEncoding encoding)
{
    const size_t count = input.pick(6);
    std::vector<ZubDescStr> parameters;
    std::vector<std::string> parameter_bytes;
    bool all_utf8 = true;
    for (size_t i = 0; i < count; ++i)
    {
        const std::string_view bytes = input.take(input.byte() % 32);
        all_utf8 = all_utf8 && vindle_fuzz::is_strict_utf8(bytes);
        parameters.push_back(vindle_fuzz::text_of(bytes, ZubEnc::utf8));
        parameter_bytes.emplace_back(bytes);
    }
    const std::string_view pattern_bytes = input.rest();
    const ZubDescStr pattern = vindle_fuzz::text_of(pattern_bytes, encoding);
    ZubDescStr result;
    try
    {
        result = pattern.parameterize(parameters.data(), uint32_t(parameters.size()));
    }
    catch (const ZubError& error)
    {
        check(error.code() >= 1000, "parameterize throws failures only", error.code());
        return;
    }
    if (encoding == ZubEnc::utf8 && all_utf8 && vindle_fuzz::is_strict_utf8(pattern_bytes))
        check((result.get_encoding() == ZubEnc::utf8 || result.is_empty()) &&
                  bytes_of(result) == expand(std::string(pattern_bytes), parameter_bytes),
              "parameterize expands as the model does");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const bool placeholders = input.flag();
    const EEncoding encoding = vindle_fuzz::pick_encoding(input, vindle_fuzz::all_encodings);
    if (placeholders)
    {
        check_placeholders(input, encoding);
        return 0;
    }
    const int radix = 2 + int(input.pick(35));
    check_numbers(vindle_fuzz::text_of(input.rest(), encoding), radix);
    return 0;
}
