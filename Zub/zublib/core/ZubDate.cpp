// ZubDate: day numbers, their external form, conversions to wxDateTime and POSIX
// seconds, formatting and parsing.
#include "Zub/zublib/core/ZubDate.h"

#include "Zub/zublib/core/ZubDateTools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <wx/datetime.h>
#include <wx/log.h>

namespace
{

using Zub::DateTools::Calendar::SCivilTime;
namespace Calendar = Zub::DateTools::Calendar;

constexpr double kUnixEpochDays = 25569.0;
constexpr double kMillisecondsPerDay = 86400000.0;
constexpr int kInvalidParameter = 1023;

// The span wxWidgets formats without complaint: from Julian day 1 (-4713-11-25 12:00 UTC)
// to 100000000 days after 1970 (275760-09-13).
constexpr std::int64_t kFormatMinMilliseconds = -210866760000000 + 86400000;
constexpr std::int64_t kFormatMaxMilliseconds = 100000000LL * 86400000;

// Milliseconds since 1970 of an internal day number, to the nearest, an exact half going
// towards +infinity. False for NaN, the infinities and values beyond 64 bits.
bool to_milliseconds(double days, std::int64_t& milliseconds)
{
    if (!std::isfinite(days))
        return false;
    const double exact = (days - kUnixEpochDays) * 3600000.0 * 24.0;
    double rounded = std::floor(exact);
    // exact - floor(exact) is computed without rounding.
    if (exact - rounded >= 0.5)
        rounded += 1.0;
    if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0))
        return false;
    milliseconds = static_cast<std::int64_t>(rounded);
    return true;
}

double days_of_milliseconds(std::int64_t milliseconds)
{
    return static_cast<double>(milliseconds) / kMillisecondsPerDay + kUnixEpochDays;
}

// The text as UTF-8 bytes; a failed conversion gives its code (1000 or more).
int to_utf8(const ZubDescStr& text, ZubDescStr& utf8)
{
    utf8 = text;
    const int code = utf8.convert_to_system(true);
    return code >= 1000 ? code : 0;
}

std::string_view view_of(const ZubDescStr& utf8)
{
    return {reinterpret_cast<const char*>(utf8.get_data()), utf8.get_byte_length()};
}

wxString wx_of(std::string_view utf8)
{
    return wxString::FromUTF8(utf8.data(), utf8.size());
}

// Widest field a format may ask for: wider ones only pad (hundreds of millions of
// characters for "%766666667d").
constexpr std::uint64_t kMaxFormatWidth = 64;

// The conversion letters a format may use: the C library's strftime letters and "%l"
// (milliseconds). Anything else after "%" ("%-", "%+", "% ", the "E" and "O" modifiers)
// sends wxWidgets' formatter into endless recursion for dates outside 1970..2038.
bool is_format_letter(char c)
{
    return c != '\0' && std::string_view("aAbBcCdDeFgGhHIjlmMnprRStTuUVwWxXyYzZ%").find(c) !=
                           std::string_view::npos;
}

// One conversion specifier of a format: "%", a width of up to 64 (optional), a letter.
struct SFormatSpec
{
    std::uint64_t width = 0; // 0: none given
    char letter = 0;
    std::size_t end = 0; // just after the letter
};

// The specifier whose "%" is at `start`; false when the format ends inside it, the width
// is above 64 or the letter is not one of is_format_letter.
bool read_format_spec(std::string_view format, std::size_t start, SFormatSpec& spec)
{
    std::size_t i = start + 1;
    spec.width = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9')
    {
        spec.width = spec.width * 10 + std::uint64_t(format[i++] - '0');
        if (spec.width > kMaxFormatWidth)
            return false;
    }
    if (i == format.size() || !is_format_letter(format[i]))
        return false;
    spec.letter = format[i];
    spec.end = i + 1;
    return true;
}

// Every "%" of the format starts a valid specifier.
bool is_valid_format(std::string_view format)
{
    for (std::size_t i = 0; i < format.size(); ++i)
    {
        if (format[i] != '%')
            continue;
        SFormatSpec spec;
        if (!read_format_spec(format, i, spec))
            return false;
        i = spec.end - 1;
    }
    return true;
}

// "+HHMM" or "-HHMM" of an offset east of UTC in seconds (whole minutes shown).
std::string offset_text(long offset)
{
    const long magnitude = offset < 0 ? -offset : offset;
    const long hours = magnitude / 3600;
    const long minutes = magnitude % 3600 / 60;
    if (hours > 99)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%c%02ld%02ld", offset < 0 ? '-' : '+', hours, minutes);
        return text;
    }
    const char text[5] = {offset < 0 ? '-' : '+', char('0' + hours / 10), char('0' + hours % 10),
                          char('0' + minutes / 10), char('0' + minutes % 10)};
    return std::string(text, 5);
}

// Writes a format made only of the numeric letters "%Y" (years 1000 to 9999), "%m", "%d",
// "%H", "%M", "%S" and "%l" and of "%%", "%z" and plain characters, with no widths, as
// wxWidgets would; false for anything else, which goes through wxWidgets. Reports and
// listings write one such date per side and item.
bool format_numeric(std::string_view format, std::int64_t shown, long offset, std::string& out)
{
    const std::int64_t day_ms = std::int64_t(86400000);
    const SCivilTime civil = Calendar::civil_from_days(Calendar::floor_div(shown, day_ms));
    if (civil.year < 1000 || civil.year > 9999)
        return false;
    const std::int64_t in_day = shown - Calendar::floor_div(shown, day_ms) * day_ms;
    const int values[] = {int(civil.year),
                          civil.month,
                          civil.day,
                          int(in_day / 3600000),
                          int(in_day / 60000 % 60),
                          int(in_day / 1000 % 60),
                          int(in_day % 1000)};
    const auto digits = [&out](int value, int width)
    {
        char text[4];
        for (int i = width - 1; i >= 0; --i, value /= 10)
            text[i] = char('0' + value % 10);
        out.append(text, std::size_t(width));
    };
    out.clear();
    for (std::size_t i = 0; i < format.size(); ++i)
    {
        if (format[i] != '%')
        {
            out += format[i];
            continue;
        }
        if (++i == format.size())
            return false;
        switch (format[i])
        {
        case 'Y': digits(values[0], 4); break;
        case 'm': digits(values[1], 2); break;
        case 'd': digits(values[2], 2); break;
        case 'H': digits(values[3], 2); break;
        case 'M': digits(values[4], 2); break;
        case 'S': digits(values[5], 2); break;
        case 'l': digits(values[6], 3); break;
        case '%': out += '%'; break;
        case 'z': out += offset_text(offset); break;
        default: return false;
        }
    }
    return true;
}

// The C library's abbreviation of the local zone at that instant ("CET", "EDT", "LMT").
std::string local_zone_name(std::int64_t seconds)
{
    tzset();
    const std::time_t t = seconds;
    std::tm tm{};
    if (!localtime_r(&t, &tm) || !tm.tm_zone)
        return {};
    return tm.tm_zone;
}

// A date and time read from text: the fields, the milliseconds and an optional offset of
// the clock time from UTC (seconds east).
struct SParsedTime
{
    SCivilTime civil;
    int millisecond = 0;
    std::optional<long> zone;
    bool have_day = false;
};

// Today's local date at midnight: what a format leaves out.
SParsedTime today_at_midnight()
{
    SParsedTime parsed;
    SCivilTime local;
    long offset = 0;
    if (Calendar::to_local(std::time(nullptr), local, offset))
    {
        parsed.civil.year = local.year;
        parsed.civil.month = local.month;
        parsed.civil.day = local.day;
    }
    return parsed;
}

// The instant of parsed fields: UTC arithmetic with a zone, else local time.
bool milliseconds_of(const SParsedTime& parsed, std::int64_t& milliseconds)
{
    const SCivilTime& c = parsed.civil;
    std::int64_t seconds = 0;
    if (parsed.zone)
    {
        seconds = Calendar::days_from_civil(c.year, c.month, c.day) * 86400 + c.hour * 3600 +
                  c.minute * 60 + c.second - *parsed.zone;
    }
    else if (!Calendar::from_local(c, seconds))
    {
        return false;
    }
    milliseconds = seconds * 1000 + parsed.millisecond;
    return true;
}

// The fields that wxWidgets read as local time, taken back from its own local model and
// placed on the 64-bit calendar: as UTC, or as local time through the C library (which
// also knows DST before 1970 and after 2038, where wxWidgets uses the standard offset).
bool milliseconds_of_wx_fields(const wxDateTime& date, bool utc, std::int64_t& milliseconds)
{
    const wxDateTime::Tm tm = date.GetTm(wxDateTime::Local);
    SParsedTime parsed;
    parsed.civil.year = tm.year;
    parsed.civil.month = static_cast<int>(tm.mon) + 1;
    parsed.civil.day = tm.mday;
    parsed.civil.hour = tm.hour;
    parsed.civil.minute = tm.min;
    parsed.civil.second = tm.sec;
    parsed.millisecond = tm.msec;
    if (utc)
        parsed.zone = 0;
    return milliseconds_of(parsed, milliseconds);
}

// Numeric format reading: the letters below with wxWidgets' rules (optional width, a
// number of 1 to width digits, range checks; white space in the format matches any run
// of white space, possibly empty; other characters match themselves).
class NumericFormatReader
{
public:
    enum class Result
    {
        matched,
        no_match,
        not_numeric, // the format has letters this reader does not know
    };

    // True when every conversion specifier of the format is %Y %m %d %H %M %S %l %z or %%.
    static bool is_numeric(std::string_view format)
    {
        for (std::size_t i = 0; i < format.size(); ++i)
        {
            if (format[i] != '%')
                continue;
            ++i;
            while (i < format.size() && is_digit(format[i]))
                ++i;
            if (i == format.size())
                return true; // incomplete: read () reports no match
            if (std::string_view("YmdHMSlz%").find(format[i]) == std::string_view::npos)
                return false;
        }
        return true;
    }

    // True when the format ends inside a conversion specifier ("%" or "%4").
    static bool is_incomplete(std::string_view format)
    {
        std::size_t i = 0;
        while (i < format.size())
        {
            if (format[i++] != '%')
                continue;
            while (i < format.size() && is_digit(format[i]))
                ++i;
            if (i == format.size())
                return true;
            ++i;
        }
        return false;
    }

    // Reads `format` from `position` in `text` on top of `parsed`; on a match `position`
    // is after the text read and `parsed` holds the result, else both are unchanged.
    static Result read(std::string_view format, std::string_view text, std::size_t& position,
                       SParsedTime& parsed)
    {
        if (!is_numeric(format))
            return Result::not_numeric;
        if (is_incomplete(format))
            return Result::no_match;
        SParsedTime work = parsed;
        std::size_t at = position;
        for (std::size_t i = 0; i < format.size(); ++i)
        {
            const char f = format[i];
            if (f != '%')
            {
                if (is_space(f))
                {
                    while (at < text.size() && is_space(text[at]))
                        ++at;
                }
                else if (at == text.size() || text[at++] != f)
                {
                    return Result::no_match;
                }
                continue;
            }
            // Widths were checked (at most 64) before reading.
            int width = 0;
            while (is_digit(format[++i]))
                width = std::min(width * 10 + (format[i] - '0'), int(kMaxFormatWidth) + 1);
            const char letter = format[i];
            if (width == 0)
                width = letter == 'Y' ? 4 : letter == 'l' ? 3 : 2;
            long value = 0;
            switch (letter)
            {
            case 'Y':
                if (!number(text, at, width, value))
                    return Result::no_match;
                work.civil.year = value;
                break;
            case 'm':
                if (!number(text, at, width, value) || value < 1 || value > 12)
                    return Result::no_match;
                work.civil.month = static_cast<int>(value);
                break;
            case 'd':
                if (!number(text, at, width, value) || value < 1 || value > 31)
                    return Result::no_match;
                work.civil.day = static_cast<int>(value);
                work.have_day = true;
                break;
            case 'H':
                if (!number(text, at, width, value) || value > 23)
                    return Result::no_match;
                work.civil.hour = static_cast<int>(value);
                break;
            case 'M':
                if (!number(text, at, width, value) || value > 59)
                    return Result::no_match;
                work.civil.minute = static_cast<int>(value);
                break;
            case 'S':
                // 60 and 61 (leap seconds) run over into the next minute.
                if (!number(text, at, width, value) || value > 61)
                    return Result::no_match;
                work.civil.second = static_cast<int>(value);
                break;
            case 'l':
                if (!number(text, at, width, value) || value > 999)
                    return Result::no_match;
                work.millisecond = static_cast<int>(value);
                // Finer digits of the fraction (GNU diff writes nanoseconds) are dropped.
                while (at < text.size() && is_digit(text[at]))
                    ++at;
                break;
            case 'z':
                if (!zone(text, at, work))
                    return Result::no_match;
                break;
            default: // '%'
                if (at == text.size() || text[at++] != '%')
                    return Result::no_match;
                break;
            }
        }
        // A day read must exist in its month; a day taken from today is kept inside it.
        const int last = Calendar::days_in_month(work.civil.year, work.civil.month);
        if (work.civil.day > last)
        {
            if (work.have_day)
                return Result::no_match;
            work.civil.day = last;
        }
        parsed = work;
        position = at;
        return Result::matched;
    }

    static void skip_spaces(std::string_view text, std::size_t& position)
    {
        while (position < text.size() && is_space(text[position]))
            ++position;
    }

private:
    static bool is_digit(char c) { return c >= '0' && c <= '9'; }
    static bool is_space(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }

    // 1 to `width` digits.
    static bool number(std::string_view text, std::size_t& at, int width, long& value)
    {
        std::size_t end = at;
        value = 0;
        while (end < text.size() && end - at < static_cast<std::size_t>(width) &&
               is_digit(text[end]))
            value = value * 10 + (text[end++] - '0');
        if (end == at)
            return false;
        at = end;
        return true;
    }

    // "Z", or a sign with two digits of hours and optionally two of minutes, with or
    // without a colon between them.
    static bool zone(std::string_view text, std::size_t& at, SParsedTime& parsed)
    {
        if (at == text.size())
            return false;
        if (text[at] == 'Z')
        {
            ++at;
            parsed.zone = 0;
            return true;
        }
        if (text[at] != '+' && text[at] != '-')
            return false;
        const bool negative = text[at] == '-';
        std::size_t end = at + 1;
        auto two_digits = [&](long& value)
        {
            if (end + 2 > text.size() || !is_digit(text[end]) || !is_digit(text[end + 1]))
                return false;
            value = (text[end] - '0') * 10 + (text[end + 1] - '0');
            end += 2;
            return true;
        };
        long hours = 0;
        long minutes = 0;
        if (!two_digits(hours))
            return false;
        if (end < text.size() && text[end] == ':')
        {
            ++end;
            if (!two_digits(minutes))
                return false;
        }
        else if (end < text.size() && is_digit(text[end]) && !two_digits(minutes))
        {
            return false;
        }
        if (hours > 23 || minutes > 59)
            return false;
        const long offset = hours * 3600 + minutes * 60;
        parsed.zone = negative ? -offset : offset;
        at = end;
        return true;
    }
};

// The text starts with 1 to 4 digits, "-", 1 or 2 digits, "-", 1 or 2 digits.
bool looks_like_iso_date(std::string_view text)
{
    std::size_t at = 0;
    const auto digits = [&](std::size_t most)
    {
        const std::size_t start = at;
        while (at < text.size() && at - start < most && text[at] >= '0' && text[at] <= '9')
            ++at;
        return at > start;
    };
    const auto dash = [&] { return at < text.size() && text[at++] == '-'; };
    return digits(4) && dash() && digits(2) && dash() && digits(2);
}

// parse_format on UTF-8 texts.
int parse_format_utf8(ZubDate& date, std::string_view format, std::string_view text)
{
    if (!is_valid_format(format))
        return kInvalidParameter;
    SParsedTime parsed = today_at_midnight();
    std::size_t position = 0;
    std::int64_t milliseconds = 0;
    switch (NumericFormatReader::read(format, text, position, parsed))
    {
    case NumericFormatReader::Result::matched:
        if (!milliseconds_of(parsed, milliseconds))
            return kInvalidParameter;
        date = ZubDate(wxDateTime(wxLongLong(milliseconds)));
        return 0;
    case NumericFormatReader::Result::no_match:
        return kInvalidParameter;
    case NumericFormatReader::Result::not_numeric:
        break;
    }
    const wxString wx_text = wx_of(text);
    wxString::const_iterator end;
    wxDateTime result;
    if (!result.ParseFormat(wx_text, wx_of(format), wxDefaultDateTime, &end) || !result.IsValid())
        return kInvalidParameter;
    // A clock time with its own zone is placed by wxWidgets; a local one is placed again.
    if (format.find("%z") != std::string_view::npos)
    {
        date = ZubDate(result);
        return 0;
    }
    if (!milliseconds_of_wx_fields(result, false, milliseconds))
        return kInvalidParameter;
    date = ZubDate(wxDateTime(wxLongLong(milliseconds)));
    return 0;
}

} // namespace

ZubDate::ZubDate(double external) noexcept
    : m_days(external < 0 && std::isfinite(external) ? 2 * std::ceil(external) - external
                                                     : external)
{
}

ZubDate::ZubDate(const wxDateTime& date)
{
    if (date.IsValid())
        m_days = date.GetValue().ToDouble() / kMillisecondsPerDay + kUnixEpochDays;
}

ZubDate ZubDate::now()
{
    return ZubDate(wxDateTime::UNow());
}

double ZubDate::to_double() const noexcept
{
    if (m_days < 0 && std::isfinite(m_days))
        return 2 * std::floor(m_days) - m_days;
    return m_days;
}

double ZubDate::make_time_of_day(std::int16_t hours, std::int16_t minutes, std::int16_t seconds,
                                 std::int16_t milliseconds) noexcept
{
    return hours * (1.0 / 24.0) + minutes * (1.0 / 1440.0) + seconds * (1.0 / 86400.0) +
           milliseconds * (1.0 / 86400000.0);
}

double ZubDate::get_time_of_day() const noexcept
{
    return m_days - std::floor(m_days);
}

wxDateTime ZubDate::to_wx() const
{
    std::int64_t milliseconds = 0;
    if (!to_milliseconds(m_days, milliseconds))
        return wxDateTime();
    return wxDateTime(wxLongLong(milliseconds));
}

std::int64_t ZubDate::to_time_t(bool direct) const noexcept
{
    if (direct)
    {
        // A whole second comes back as itself: the day number carries it only to a few
        // units in its last place, so a value that close to a whole second is taken as it
        // rather than truncated to the second before.
        const double exact = (m_days - kUnixEpochDays) / (1.0 / 86400.0);
        const double nearest = std::round(exact);
        const double tolerance = std::max(1e-4, std::abs(m_days) * 86400.0 * 1e-14);
        const double seconds = std::abs(exact - nearest) <= tolerance ? nearest : std::trunc(exact);
        if (!(seconds >= -9223372036854775808.0 && seconds < 9223372036854775808.0))
            return -1;
        return static_cast<std::int64_t>(seconds);
    }
    std::int64_t milliseconds = 0;
    if (!to_milliseconds(m_days, milliseconds) || milliseconds < 0)
        return -1;
    return milliseconds / 1000;
}

ZubDate ZubDate::from_time_t(std::int64_t seconds, bool direct) noexcept
{
    if (direct)
        return from_days(static_cast<double>(seconds) * (1.0 / 86400.0) + kUnixEpochDays);
    if (seconds == -1)
        return ZubDate();
    std::int64_t milliseconds = 0;
    if (__builtin_mul_overflow(seconds, std::int64_t(1000), &milliseconds))
        return from_days(static_cast<double>(seconds) * 1000.0 / kMillisecondsPerDay +
                         kUnixEpochDays);
    return from_days(days_of_milliseconds(milliseconds));
}

ZubDescStr ZubDate::format(const ZubDescStr& format, bool utc, bool append_zone, int* code) const
{
    if (code)
        *code = 0;
    // As for display: what does not convert is replaced, not refused.
    ZubDescStr utf8_format = format;
    utf8_format.convert_to_system(false);
    const std::string_view pattern_in = view_of(utf8_format);
    bool writes_offset = append_zone;
    for (std::size_t i = 0; i < pattern_in.size(); ++i)
    {
        if (pattern_in[i] != '%')
            continue;
        SFormatSpec spec;
        if (!read_format_spec(pattern_in, i, spec))
        {
            if (code)
                *code = kInvalidParameter;
            return ZubDescStr(ZubEnc::utf8);
        }
        writes_offset = writes_offset || spec.letter == 'z';
        i = spec.end - 1;
    }
    std::int64_t milliseconds = 0;
    if (!to_milliseconds(m_days, milliseconds))
        return ZubDescStr(ZubEnc::utf8);
    const std::int64_t seconds = Calendar::floor_div(milliseconds, 1000);
    long offset = 0;
    if (!utc)
    {
        SCivilTime local;
        if (!Calendar::to_local(seconds, local, offset))
            return ZubDescStr(ZubEnc::utf8);
        // A written offset has whole minutes (zones of local mean time have seconds too):
        // the wall time is shown with that offset, so the text denotes the instant exactly.
        if (writes_offset)
            offset = offset / 60 * 60;
    }
    const std::int64_t shown = milliseconds + std::int64_t(offset) * 1000;
    if (shown < kFormatMinMilliseconds || shown > kFormatMaxMilliseconds)
        return ZubDescStr(ZubEnc::utf8);

    std::string numeric;
    if (format_numeric(pattern_in, shown, offset, numeric))
    {
        if (append_zone)
            numeric += " " + offset_text(offset);
        return ZubDescStr(numeric.data(), numeric.size(), ZubEnc::utf8);
    }

    // "%z" and "%Z" are written here from the zone rules used above: wxWidgets would take
    // them from its own model of the zone. The strftime letters that wxWidgets hands to
    // the C library, which it can do only for dates of 1970..2038 (elsewhere it asserts
    // and writes the letter), are spelt out in the letters it formats itself. The widths
    // of all these are ignored.
    const SCivilTime civil =
        Calendar::civil_from_days(Calendar::floor_div(shown, std::int64_t(86400000)));
    const auto literal = [](std::string_view text)
    {
        std::string out;
        for (char c : text)
            out += c == '%' ? std::string("%%") : std::string(1, c);
        return out;
    };
    std::string pattern;
    for (std::size_t i = 0; i < pattern_in.size(); ++i)
    {
        if (pattern_in[i] != '%')
        {
            pattern += pattern_in[i];
            continue;
        }
        SFormatSpec spec;
        read_format_spec(pattern_in, i, spec);
        char number[32];
        switch (spec.letter)
        {
        case 'z':
            pattern += offset_text(offset);
            break;
        case 'Z':
            pattern += literal(utc ? std::string("UTC") : local_zone_name(seconds));
            break;
        case 'C':
            std::snprintf(number, sizeof number, "%02lld",
                          static_cast<long long>(Calendar::floor_div(civil.year, 100)));
            pattern += number;
            break;
        case 'e':
            std::snprintf(number, sizeof number, "%2d", civil.day);
            pattern += number;
            break;
        case 'u':
            pattern += char('0' + (civil.weekday == 0 ? 7 : civil.weekday));
            break;
        case 'D':
            pattern += "%m/%d/%y";
            break;
        case 'F':
            pattern += "%Y-%m-%d";
            break;
        case 'h':
            pattern += "%b";
            break;
        case 'n':
            pattern += '\n';
            break;
        case 't':
            pattern += '\t';
            break;
        case 'r':
            pattern += "%I:%M:%S %p";
            break;
        case 'R':
            pattern += "%H:%M";
            break;
        case 'T':
            pattern += "%H:%M:%S";
            break;
        default:
            pattern.append(pattern_in.substr(i, spec.end - i));
            break;
        }
        i = spec.end - 1;
    }
    if (append_zone)
        pattern += " " + offset_text(offset);
    const wxDateTime date{wxLongLong(milliseconds)};
    const wxString text = date.Format(wx_of(pattern), utc ? wxDateTime::TimeZone(wxDateTime::UTC)
                                                          : wxDateTime::TimeZone::Make(offset));
    return ZubDescStr(text, ZubEnc::utf8);
}

int ZubDate::parse_format(ZubDate& date, const ZubDescStr& format, const ZubDescStr& text)
{
    ZubDescStr utf8_text;
    if (const int code = to_utf8(text, utf8_text))
        return code;
    ZubDescStr utf8_format;
    if (const int code = to_utf8(format, utf8_format))
        return code;
    return parse_format_utf8(date, view_of(utf8_format), view_of(utf8_text));
}

int ZubDate::parse_time_of_day(double& time_of_day, const ZubDescStr& text)
{
    ZubDescStr utf8;
    if (const int code = to_utf8(text, utf8))
        return code;
    const wxString wx_text = wx_of(view_of(utf8));
    wxString::const_iterator end;
    wxDateTime parsed;
    if (!parsed.ParseTime(wx_text, &end) || !parsed.IsValid())
        return kInvalidParameter;
    time_of_day = make_time_of_day(static_cast<std::int16_t>(parsed.GetHour()),
                                   static_cast<std::int16_t>(parsed.GetMinute()),
                                   static_cast<std::int16_t>(parsed.GetSecond()),
                                   static_cast<std::int16_t>(parsed.GetMillisecond()));
    return 0;
}

int ZubDate::parse_free_form(ZubDate& date, const ZubDescStr& text, bool utc)
{
    ZubDescStr utf8;
    if (const int code = to_utf8(text, utf8))
        return code;
    const wxString wx_text = wx_of(view_of(utf8));
    wxString::const_iterator end;
    wxDateTime parsed;
    std::int64_t milliseconds = 0;
    if (parsed.ParseDateTime(wx_text, &end) && parsed.IsValid() &&
        milliseconds_of_wx_fields(parsed, utc, milliseconds))
        date = ZubDate(wxDateTime(wxLongLong(milliseconds)));
    else
        date = ZubDate();
    return 0;
}

int ZubDate::parse(ZubDate& date, const ZubDescStr& text)
{
    ZubDescStr utf8;
    if (const int code = to_utf8(text, utf8))
        return code;
    const std::string_view view = view_of(utf8);
    if (parse_format_utf8(date, "%Y-%m-%d %H:%M:%S.%l %z", view) == 0 ||
        parse_format_utf8(date, "%Y-%m-%d %H:%M:%S %z", view) == 0)
        return 0;

    wxLogNull no_log;

    // The date alone, then whatever follows of a clock time and a zone.
    SParsedTime parsed = today_at_midnight();
    std::size_t position = 0;
    std::int64_t milliseconds = 0;
    using Reader = NumericFormatReader;
    if (Reader::read("%Y-%m-%d", view, position, parsed) == Reader::Result::matched)
    {
        Reader::skip_spaces(view, position);
        Reader::read("%H:%M:%S", view, position, parsed);
        Reader::skip_spaces(view, position);
        Reader::read("%z", view, position, parsed);
        if (milliseconds_of(parsed, milliseconds))
        {
            date = ZubDate(wxDateTime(wxLongLong(milliseconds)));
            return 0;
        }
    }
    // A year-month-day whose month or day is out of range is no date: the free-form
    // parsers below would read "2014-02-30" as a day of the year 30.
    if (looks_like_iso_date(view))
        return kInvalidParameter;

    // The locale's forms and the toolkit's free-form parsers.
    const wxString wx_text = wx_of(view);
    wxString::const_iterator end;
    const auto accept_local = [&](const wxDateTime& result)
    {
        if (!result.IsValid() || !milliseconds_of_wx_fields(result, false, milliseconds))
            return false;
        date = ZubDate(wxDateTime(wxLongLong(milliseconds)));
        return true;
    };
    wxDateTime result;
    if (result.ParseFormat(wx_text, wxS("%x %X"), wxDefaultDateTime, &end) && accept_local(result))
        return 0;
    result = wxDateTime();
    if (result.ParseFormat(wx_text, wxS("%c"), wxDefaultDateTime, &end) && accept_local(result))
        return 0;
    result = wxDateTime();
    if (result.ParseDateTime(wx_text, &end) && accept_local(result))
        return 0;
    result = wxDateTime();
    if (result.ParseRfc822Date(wx_text, &end) && result.IsValid())
    {
        date = ZubDate(result);
        return 0;
    }
    result = wxDateTime();
    if (result.ParseFormat(wx_text, wxS("%x"), wxDefaultDateTime, &end) && accept_local(result))
        return 0;
    result = wxDateTime();
    if (result.ParseDate(wx_text, &end) && accept_local(result))
        return 0;
    return kInvalidParameter;
}
