// Date.parse, the Date calendar and the global functions' codings over arbitrary input.
// Input: byte 0 picks the mode, byte 1 the text's encoding (UTF-8, UTF-16LE, Windows-1252)
// where a text follows:
//   0 Date.parse of the text: NaN or a whole number of milliseconds within 64 bits whose
//     calendar fields rebuild it
//   1 bytes 2..9 a time value (signed, little-endian, clipped to the Date range): its
//     fields rebuild it exactly
//   2 unescape and the URI decoder on the text; what they give codes back to itself
//   3 parseInt (byte 2 the radix, 0 automatic) and parseFloat of the text
#include "Zub/zublib/script/ZubJavaScriptDate.h"
#include "Zub/zublib/script/ZubJavaScriptGlobals.h"

#include "fuzz/FuzzSupport.h"

#include <cmath>

namespace
{
using D = ZubJavaScriptDate;
using vindle_fuzz::check;

void check_fields(double t)
{
    if (std::isnan(t))
        return;
    const double within = D::time_within_day(t);
    const double rebuilt =
        D::make_date(D::make_day(D::year_from_time(t), D::month_from_time(t), D::date_from_time(t)),
                     within);
    check(rebuilt == t, "the calendar fields rebuild the time");
    const double month = D::month_from_time(t);
    const double date = D::date_from_time(t);
    check(month >= 0 && month <= 11 && date >= 1 && date <= 31, "fields within their ranges");
}

ZubDescStr text_of(vindle_fuzz::Input& input, EEncoding encoding)
{
    return vindle_fuzz::text_of(vindle_fuzz::whole_units(input.rest(), encoding), encoding);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::Input input(data, size);
    const size_t mode = input.pick(4);
    const EEncoding encoding =
        vindle_fuzz::pick_encoding(input, {ZubEnc::utf8, ZubEnc::utf16_le, ZubEnc::windows_1252});
    switch (mode)
    {
    case 0:
    {
        const double t = D::parse_text(text_of(input, encoding));
        check(std::isnan(t) || (t == std::floor(t) && std::fabs(t) < 9.3e18),
              "Date.parse gives NaN or whole milliseconds");
        check_fields(D::time_clip(t));
        break;
    }
    case 1:
    {
        const uint64_t low = input.u32();
        const int64_t raw = int64_t(low | (uint64_t(input.u32()) << 32));
        check_fields(D::time_clip(double(raw % 8'640'000'000'000'001LL)));
        break;
    }
    case 2:
    {
        const ZubDescStr text = text_of(input, encoding);
        ZubDescStr decoded;
        ZubDescStr coded;
        ZubDescStr again;
        // Valid UTF-8 (no surrogates) is what escape writes back exactly.
        if (ZubJavaScript::percent_unescape(text, decoded) && decoded.check_encoding())
        {
            check(ZubJavaScript::percent_escape(decoded, coded), "unescaped text escapes");
            check(ZubJavaScript::percent_unescape(coded, again) && again == decoded,
                  "escape and unescape round trip");
        }
        if (ZubJavaScript::uri_decode(text, decoded) && decoded.check_encoding())
        {
            check(ZubJavaScript::uri_encode(decoded, false, coded), "decoded text encodes");
            check(ZubJavaScript::uri_decode(coded, again) && again == decoded,
                  "URI coding round trip");
        }
        break;
    }
    default:
    {
        const int32_t radix = int32_t(input.pick(38));
        const ZubDescStr text = text_of(input, encoding);
        const double integer = ZubJavaScript::parse_int(text, radix);
        check(std::isnan(integer) || std::isinf(integer) || integer == std::floor(integer),
              "parseInt gives a whole number");
        ZubJavaScript::parse_float(text);
        break;
    }
    }
    return 0;
}
