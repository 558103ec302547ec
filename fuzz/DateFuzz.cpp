// Date parsing and formatting (ZubDate).
// Input: byte 0 = mode:
//   0 parse (the rest = text, UTF-8)
//   1 parse_format (the rest = format, a 00 byte, text; both UTF-8)
//   2 format (bytes 1..8 = seconds since 1970, little-endian signed; byte 9 = flags: bit 0
//     UTC, bit 1 append the zone; the rest = format, UTF-8)
//   3 round trip (bytes 1..8 = seconds, wrapped into the years 1..9999; byte 9 bit 0 = UTC)
//   4 parse_time_of_day and parse_free_form (byte 1 bit 0 = UTC; the rest = text)
// Checks: nothing throws but 1024; parsers answer 0, 1023 or a conversion failure and leave
// the output unchanged on failure; a formatted text stays within what its format can ask
// for (no width beyond 64); "%Y-%m-%d %H:%M:%S %z" formats and parses back to the same
// second, in UTC and in local time.
#include "fuzz/FuzzSupport.h"

#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/core/ZubError.h"

#include <cmath>
#include <cstring>

namespace
{
using vindle_fuzz::check;

constexpr double kSentinelDays = 12345.25;

ZubDescStr utf8_text(std::string_view bytes)
{
    return vindle_fuzz::text_of(bytes, ZubEnc::utf8);
}

void check_parse_result(int code, const ZubDate& date)
{
    check(code == 0 || code >= 1000, "a parser answers 0 or a failure");
    if (code != 0)
        check(date.to_double() == kSentinelDays, "a failed parse leaves the date unchanged");
}

int64_t seconds_of(vindle_fuzz::Input& input)
{
    const uint64_t low = input.u32();
    return int64_t(low | (uint64_t(input.u32()) << 32));
}

void check_format(int64_t seconds, bool utc, bool append_zone, std::string_view format)
{
    const ZubDate date = ZubDate::from_time_t(seconds, true);
    const ZubDescStr text = date.format(utf8_text(format), utc, append_zone);
    // A specifier writes at most a few dozen characters (a weekday or month name, "%c"),
    // and no width above 64 is honoured.
    check(text.get_byte_length() <= 64 * format.size() + 64, "a formatted text stays bounded");
}

void check_round_trip(int64_t raw_seconds, bool utc)
{
    // 0001-01-01 .. 9999-12-31 23:59:59.
    constexpr int64_t first = -62135596800;
    constexpr int64_t span = 253402300799 - first + 1;
    const int64_t seconds = first + int64_t(uint64_t(raw_seconds) % uint64_t(span));
    const ZubDescStr format = utf8_text("%Y-%m-%d %H:%M:%S %z");
    const ZubDate date = ZubDate::from_time_t(seconds, true);
    const ZubDescStr text = date.format(format, utc, false);
    check(!text.is_empty(), "a date of the years 1..9999 formats");
    ZubDate back;
    check(ZubDate::parse_format(back, format, text) == 0, "a formatted date parses");
    check(back.to_time_t(true) == seconds, "a formatted date parses back to the same second");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const size_t mode = input.pick(5);
    try
    {
        ZubDate date(kSentinelDays);
        switch (mode)
        {
        case 0: check_parse_result(ZubDate::parse(date, utf8_text(input.rest())), date); break;
        case 1:
        {
            const ZubDescStr format = utf8_text(input.take_until('\0'));
            check_parse_result(ZubDate::parse_format(date, format, utf8_text(input.rest())), date);
            break;
        }
        case 2:
        {
            const int64_t seconds = seconds_of(input);
            const uint8_t flags = input.byte();
            check_format(seconds, flags & 1, flags & 2, input.rest());
            break;
        }
        case 3:
        {
            const int64_t seconds = seconds_of(input);
            check_round_trip(seconds, input.flag());
            break;
        }
        case 4:
        {
            const bool utc = input.flag();
            const ZubDescStr text = utf8_text(input.rest());
            double time_of_day = -1;
            const int code = ZubDate::parse_time_of_day(time_of_day, text);
            check(code == 0 || code >= 1000, "the time parser answers 0 or a failure");
            check(code != 0 || (time_of_day >= -1 && time_of_day <= 2), "a parsed time of day is a day's fraction");
            check_parse_result(ZubDate::parse_free_form(date, text, utc), date);
            break;
        }
        }
    }
    catch (const ZubError& error)
    {
        check(error.code() == 1024, "dates throw nothing but 1024", error.code());
    }
    return 0;
}
