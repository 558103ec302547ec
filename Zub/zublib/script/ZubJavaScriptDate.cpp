// The Date built-in: calendar arithmetic on time values, the constructor with Date.UTC and
// Date.parse, and Date.prototype's text forms, getters and setters.
#include "Zub/zublib/script/ZubJavaScriptDate.h"

#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpreterModule.h"

#include <cmath>
#include <ctime>
#include <wx/datetime.h>
#include <wx/log.h>

wxIMPLEMENT_DYNAMIC_CLASS(ZubJavaScriptDate, ZubInterpretObject);

namespace
{
// Marks an invalid time or component. Arithmetic carries it along, so one bad component makes the
// whole result invalid.
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr double ms_per_day = 86400000.0;

// The numbers carry meaning. For the component getters and setters an odd selector works in local
// time and the next even one in UTC: 165 is getMonth, 166 getUTCMonth. `getter_value` and `setter`
// rely on this parity, `setter` also on the spacing of two, and `method` on the ranges, so values
// cannot be reordered freely.
enum ESelector : std::uint32_t
{
    sel_construct = 15,
    sel_to_string = 99,
    sel_to_source = 100,
    sel_to_locale_string = 101,
    sel_utc = 153,
    sel_parse = 154,
    sel_to_date_string = 155,
    sel_to_time_string = 156,
    sel_to_locale_date_string = 157,
    sel_to_locale_time_string = 158,
    sel_to_utc_string = 159,
    sel_get_time = 160,
    sel_get_full_year = 161,
    sel_get_year = 163,
    sel_get_month = 165,
    sel_get_date = 167,
    sel_get_day = 169,
    sel_get_hours = 171,
    sel_get_minutes = 173,
    sel_get_seconds = 175,
    sel_get_milliseconds = 177,
    sel_get_timezone_offset = 179,
    sel_set_time = 180,
    sel_set_hours = 181,
    sel_set_minutes = 183,
    sel_set_seconds = 185,
    sel_set_milliseconds = 187,
    sel_set_full_year = 189,
    sel_set_month = 191,
    sel_set_date = 193,
    sel_set_year = 195,
    sel_value_of = 212,
    sel_date = 223
};

ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}

bool is_finite(double x)
{
    return std::isfinite(x);
}

// a modulo b made non-negative (b > 0).
double positive_mod(double a, double b)
{
    // `fmod` keeps the sign of `a`: -1 modulo 7 gives -1, which becomes 6.
    const double r = std::fmod(a, b);
    return r < 0 ? r + b : r;
}

bool is_leap_year(double y)
{
    // Whole years within 2^53 (all that time values reach) in integers: fmod is slow.
    if (std::fabs(y) < 9007199254740992.0 && y == std::floor(y))
    {
        const auto year = std::int64_t(y);
        return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    }
    // The same rule for the remaining values; a year with a fraction leaves a remainder each time
    // and is no leap year.
    return (std::fmod(y, 4) == 0 && std::fmod(y, 100) != 0) || std::fmod(y, 400) == 0;
}

// Days of the year before month m (0 to 11).
double cumulative_days(int m, bool leap)
{
    static const int before[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // The leap day counts from March on: 59 days precede March in a common year, 60 in a leap
    // year.
    return before[m] + (leap && m >= 2 ? 1 : 0);
}

// Cuts towards zero, so -1.7 becomes -1 where `floor` would give -2. NaN and the infinities pass
// unchanged.
double truncate(double x)
{
    return std::isfinite(x) ? std::trunc(x) : x;
}

// The text forms go through the foundation's date formatting, which uses the system's
// zone rules and gives the empty text where the toolkit cannot format.
ZubDescStr format_time(double t, const char* pattern, bool append_zone)
{
    // Must come before the cast below, as converting NaN to an integer is undefined.
    if (std::isnan(t))
        return ZubDescStr(ZubEnc::utf8);
    const ZubDate date{wxDateTime(wxLongLong(std::int64_t(t)))};
    return date.format(ascii(pattern), false, append_zone);
}
} // namespace

// ---- The object ------------------------------------------------------------------------

ZubDescStr ZubJavaScriptDate::get_class() const
{
    return ascii("Date");
}

double ZubJavaScriptDate::get_time() const
{
    // Inside the object an invalid date is the marker `invalid_time`; outside it is NaN. Times
    // within the limit of `time_clip` lie below 2^53, so the conversion to double is exact.
    return m_time == invalid_time ? nan_value : double(m_time);
}

// Checks only that the value fits the integer; the narrower calendar limit is applied by
// `time_clip`. The cast drops any fraction.
void ZubJavaScriptDate::set_time(double time_ms)
{
    // 2^63 is exactly representable; anything from there on does not fit.
    if (std::isnan(time_ms) || !(std::fabs(time_ms) < 9223372036854775808.0))
        m_time = invalid_time;
    else
        m_time = std::int64_t(time_ms);
}

// Makes a date on the stack's heap and gives it the environment's Date prototype. `result` refers
// to the object before the prototype is set, so a caller passing a held variant keeps the object
// through that step. Without an environment link or a Date prototype the call still succeeds and
// sets no prototype.
RuntimeError ZubJavaScriptDate::make(ZubInterpretStack& stack, double time_ms, ZubVariant& result)
{
    auto* date = new (std::nothrow) ZubJavaScriptDate;
    if (date == nullptr)
        return 1024;
    date->set_time(time_ms);
    date->create(stack.get_heap(), true);
    result.set_object(date);
    if (IZubScriptEnvironmentLink* environment = stack.get_environment_link())
    {
        if (ZubScriptableObject* prototype = environment->get_class_prototype(ascii("Date")))
        {
            ZubVariant value;
            value.set_object(prototype);
            return date->set_prototype(stack, value);
        }
    }
    return 0;
}

// ---- Calendar arithmetic ------------------------------------------------------------------

std::int64_t ZubJavaScriptDate::get_zone_offset()
{
    // wxWidgets answers the standard-time offset east of Greenwich, daylight saving removed.
    static const std::int64_t offset = -std::int64_t(wxDateTime::TimeZone(wxDateTime::Local).GetOffset());
    // Seconds west of Greenwich, so a zone one hour east gives -3600. The static is computed at
    // the first call and kept; a later change of the system's zone is not noticed.
    return offset;
}

// Shifts a UTC time so that the calendar functions below read local components from it. One hour
// east, the offset of -3600 adds 3600000 ms. The same offset serves the whole year.
double ZubJavaScriptDate::local_time(double t)
{
    return t - double(get_zone_offset()) * 1000;
}

// The exact inverse of `local_time`; `construct` and `setter` apply it after composing a time from
// local components.
double ZubJavaScriptDate::utc_from_local(double t)
{
    return t + double(get_zone_offset()) * 1000;
}

double ZubJavaScriptDate::day(double t)
{
    // Rounding down keeps times before 1970 in the right day: -1 ms belongs to day -1, not day 0.
    return std::floor(t / ms_per_day);
}

double ZubJavaScriptDate::time_within_day(double t)
{
    // Counts from the start of the day for negative times too: -1 gives 86399999, the last
    // millisecond of the day before.
    return is_finite(t) ? positive_mod(t, ms_per_day) : nan_value;
}

double ZubJavaScriptDate::day_from_year(double y)
{
    // Day number of 1 January, with day 0 in 1970. The three quotients count the leap days
    // between: every fourth year, less the centuries, plus every fourth century. For 1973 that is
    // 3 * 365 + 1 - 0 + 0 = 1096, the 1 being the leap day of 1972.
    return 365 * (y - 1970) + std::floor((y - 1969) / 4) - std::floor((y - 1901) / 100) +
           std::floor((y - 1601) / 400);
}

double ZubJavaScriptDate::year_from_time(double t)
{
    if (!is_finite(t))
        return nan_value;
    const double d = day(t);
    // The estimate is never below the year; it may be one above.
    const double y = std::floor((400 * d + 398) / 146097) + 1970;
    // Day 1095 is 31 December 1972: the estimate is floor(438398 / 146097) + 1970 = 1973, but 1973
    // starts at day 1096, so the answer is 1972.
    return d < day_from_year(y) ? y - 1 : y;
}

double ZubJavaScriptDate::month_from_time(double t)
{
    // NaN has to leave here, since the month is found through a cast to int and a table index.
    if (!is_finite(t))
        return nan_value;
    const double year = year_from_time(t);
    const double w = day(t) - day_from_year(year);
    // No month is longer than 31 days, so the quotient is never too high, and it is at most one
    // too low. Day 59 of the year (counted from 0) gives 1; in a common year March starts at 59,
    // so the month becomes 2. In a leap year March starts at 60 and the day stays in February. The
    // test `m <= 10` keeps `m + 1` inside the table of twelve.
    int m = int(w / 31);
    if (m <= 10 && w >= cumulative_days(m + 1, is_leap_year(year)))
        ++m;
    return m;
}

double ZubJavaScriptDate::date_from_time(double t)
{
    if (!is_finite(t))
        return nan_value;
    const double year = year_from_time(t);
    const double w = day(t) - day_from_year(year);
    // Day 59 of a leap year lies in month 1, before which 31 days passed: 59 + 1 - 31 = 29, so 29
    // February.
    return w + 1 - cumulative_days(int(month_from_time(t)), is_leap_year(year));
}

double ZubJavaScriptDate::week_day(double t)
{
    // Day 0 was a Thursday, hence the 4 with Sunday as 0. Day -1 gives 3, Wednesday.
    return is_finite(t) ? positive_mod(day(t) + 4, 7) : nan_value;
}

double ZubJavaScriptDate::make_time(double hours, double minutes, double seconds, double ms)
{
    if (!is_finite(hours) || !is_finite(minutes) || !is_finite(seconds) || !is_finite(ms))
        return nan_value;
    // Components may exceed their usual range: 25 hours give 90000000 ms, and `make_date` carries
    // the excess into the next day. Negative values carry backwards the same way.
    return std::floor(hours) * 3600000 + std::floor(minutes) * 60000 + std::floor(seconds) * 1000 +
           std::floor(ms);
}

double ZubJavaScriptDate::make_day(double year, double month, double date)
{
    if (!is_finite(year) || !is_finite(month) || !is_finite(date))
        return nan_value;
    // Months outside 0 to 11 move the year. Month 14 of 2023 becomes month 2 of 2024, and month -1
    // becomes December of the year before. The leap rule must use this adjusted year.
    const double y = year + std::floor(month / 12);
    // The date is not limited to the month either: 0 gives the last day of the month before, and
    // 32 January is 1 February.
    const double result = day_from_year(y) +
                          cumulative_days(int(positive_mod(month, 12)), is_leap_year(y)) +
                          std::floor(date) - 1;
    // Huge years can overflow to an infinity; that becomes NaN like other invalid input.
    return is_finite(result) ? result : nan_value;
}

double ZubJavaScriptDate::make_date(double day_number, double time)
{
    if (!is_finite(day_number) || !is_finite(time))
        return nan_value;
    return day_number * ms_per_day + time;
}

double ZubJavaScriptDate::time_clip(double t)
{
    // The limit is 100000000 days of 86400000 ms on either side of 1970. Infinities fail the range
    // tests as well.
    if (std::isnan(t) || t < -8.64e15 || t > 8.64e15)
        return nan_value;
    return std::floor(t);
}

// Converts up to `n` arguments to whole numbers; `numbers` needs room for `n`. Entries without an
// argument become 0, and arguments beyond `n` are not converted, so their script code does not
// run. After a failure the array is only partly filled and must not be used.
RuntimeError ZubJavaScriptDate::get_number_arguments(ZubInterpretStack& stack, std::uint32_t argc,
                                                     std::uint32_t n, double* numbers)
{
    for (std::uint32_t i = 0; i < n; ++i)
    {
        numbers[i] = 0;
        if (i >= argc)
            continue;
        // A copy: the conversion may run script code that moves the stack's storage.
        const ZubVariant argument = stack.get_parameter(i, argc);
        double number = 0;
        const RuntimeError status = stack.get_heap()->to_number(stack, argument, number);
        if (status != 0)
            return status;
        numbers[i] = truncate(number);
    }
    return 0;
}

double ZubJavaScriptDate::parse_text(const ZubDescStr& text)
{
    ZubDate date;
    {
        // Text that is no date is an ordinary case here, answered with NaN, so wxWidgets' log
        // messages are silenced for the length of the block.
        wxLogNull quiet;
        if (ZubDate::parse(date, text) != 0)
            return nan_value;
    }
    const wxDateTime parsed = date.to_wx();
    return parsed.IsValid() ? double(parsed.GetValue().GetValue()) : nan_value;
}

// ---- The built-in functions --------------------------------------------------------------

namespace
{
using Date = ZubJavaScriptDate;

RuntimeError argument_text(ZubInterpretStack& stack, std::uint32_t argc, ZubDescStr& text)
{
    const ZubVariant argument = stack.get_parameter(0, argc);
    return stack.get_heap()->to_string(stack, argument, text, false);
}

// The current time in whole seconds, read as local broken-down time and set from it.
double now()
{
    const std::time_t seconds = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr)
        return double(seconds) * 1000;
    wxDateTime date;
    date.Set(local);
    // Both fallbacks use the epoch seconds directly, so a current time is returned even where the
    // broken-down form fails.
    return date.IsValid() ? double(date.GetValue().GetValue()) : double(seconds) * 1000;
}

RuntimeError single_argument_time(ZubInterpretStack& stack, std::uint32_t argc, double& time)
{
    // An object is reduced to a primitive first, because the type of that primitive decides the
    // path: a string is parsed as a date, anything else is converted to a number. On failure
    // `time` stays as it was.
    ZubInterpretHeap& heap = *stack.get_heap();
    ZubIGCVariant primitive(&stack);
    RuntimeError status = heap.to_primitive(stack, stack.get_parameter(0, argc), primitive.value,
                                            0, false);
    if (status != 0)
        return status;
    double number = 0;
    if (primitive.value.get_type() == zvt_string)
        number = Date::parse_text(primitive.value.get_string());
    else if ((status = heap.to_number(stack, primitive.value, number)) != 0)
        return status;
    time = Date::time_clip(truncate(number));
    return 0;
}

RuntimeError text_method(Date* date, std::uint32_t selector, ZubVariant& result)
{
    const double t = date->get_time();
    ZubDescStr text(ZubEnc::utf8);
    // An invalid date gives the empty text for each of the forms, without an error.
    if (!std::isnan(t))
    {
        switch (selector)
        {
        case sel_to_string: text = format_time(t, "%Y-%m-%d %H:%M:%S", false); break;
        case sel_to_source:
            // Built from the stored integer, so time 0 reads `new Date(0)`. A failed append ends
            // with an error code and leaves `result` alone.
            if (!text.concatc_raw("new Date(", 9, ZubEnc::utf8) ||
                !text.concat_signed(date->get_raw_time(), 10) ||
                !text.concatc_raw(")", 1, ZubEnc::utf8))
                return 1024;
            break;
        case sel_to_date_string: text = format_time(t, "%Y-%m-%d", false); break;
        case sel_to_time_string: text = format_time(t, "%H:%M:%S", false); break;
        case sel_to_locale_string: text = format_time(t, "%c", false); break;
        case sel_to_locale_date_string: text = format_time(t, "%x", false); break;
        case sel_to_locale_time_string: text = format_time(t, "%X", false); break;
        case sel_to_utc_string: text = format_time(t, "%Y-%m-%d %H:%M:%S.%l", true); break;
        default: return sst_internal_state;
        }
    }
    result.set_string(text);
    return 0;
}

double getter_value(Date* date, std::uint32_t selector)
{
    const double time = date->get_time();
    if (selector == sel_get_time || selector == sel_value_of)
        return time;
    // Has to precede the parity test: its selector is odd, yet it is no local component. One hour
    // east, local time is 3600000 ms ahead, which gives -60 minutes.
    if (selector == sel_get_timezone_offset)
        return std::isnan(time) ? nan_value : (time - Date::local_time(time)) / 60000;
    const bool local = selector % 2 == 1;
    const double t = local ? Date::local_time(time) : time;
    if (!is_finite(t))
        return nan_value;
    // Maps each UTC selector to its local partner, 166 to 165 for instance, so one set of cases
    // serves both; `t` already holds the proper time.
    switch (local ? selector : selector - 1)
    {
    case sel_get_full_year: return Date::year_from_time(t);
    case sel_get_year:
    {
        const double year = Date::year_from_time(t);
        // Only the years 1900 to 1999 are shortened: 1999 gives 99, while 2000 and 1899 stay
        // whole.
        return year >= 1900 && year <= 1999 ? year - 1900 : year;
    }
    case sel_get_month: return Date::month_from_time(t);
    case sel_get_date: return Date::date_from_time(t);
    case sel_get_day: return Date::week_day(t);
    case sel_get_hours: return positive_mod(std::floor(t / 3600000), 24);
    // Rounding down before the modulo keeps times before 1970 right: -1 ms gives minute -1, which
    // becomes 59.
    case sel_get_minutes: return positive_mod(std::floor(t / 60000), 60);
    case sel_get_seconds: return positive_mod(std::floor(t / 1000), 60);
    case sel_get_milliseconds: return positive_mod(t, 1000);
    default: return nan_value;
    }
}

// Components [first, end) take the given arguments in turn; the others stay as they are.
void apply_arguments(double* components, std::uint32_t first, std::uint32_t end,
                     const double* arguments, std::uint32_t argc)
{
    // With `first` 1 and `end` 4, two arguments replace components 1 and 2. The bound `end` also
    // drops surplus arguments, which keeps `i` within the four that `setter` converted.
    for (std::uint32_t i = 0; i < argc && first + i < end; ++i)
        components[first + i] = arguments[i];
}

RuntimeError setter(Date* date, std::uint32_t argc, ZubInterpretStack& stack, ZubVariant& result,
                    std::uint32_t selector)
{
    double arguments[4];
    // A failed conversion changes nothing and leaves its exception pending.
    const RuntimeError status = Date::get_number_arguments(stack, argc, 4, arguments);
    if (status != 0)
        return status;
    double value = nan_value;
    const bool local = selector == sel_set_year || selector % 2 == 1;
    if (selector == sel_set_time)
    {
        // A missing argument was converted to 0, which would mean 1970. Looking at the argument
        // itself leaves `value` NaN, so the date becomes invalid.
        const EZubVariantType type = stack.get_parameter(0, argc).get_type();
        if (argc != 0 && type != zvt_undefined)
            value = arguments[0];
    }
    else
    {
        const double time = date->get_time();
        const double t = local && !std::isnan(time) ? Date::local_time(time) : time;
        // Selectors of UTC setters are folded onto their local partners; `local` still remembers
        // which time was asked for.
        const std::uint32_t base = local ? selector : selector - 1;
        if (base <= sel_set_milliseconds)
        {
            // Index of the first component to replace: 181 gives 0 for hours, 183 gives 1, 185
            // gives 2 and 187 gives 3 for milliseconds.
            const std::uint32_t k = (base - sel_set_hours) / 2;
            const double within = Date::time_within_day(t);
            double parts[4] = {positive_mod(std::floor(within / 3600000), 24),
                               positive_mod(std::floor(within / 60000), 60),
                               positive_mod(std::floor(within / 1000), 60),
                               positive_mod(within, 1000)};
            if (k == 0 && argc == 0)
                parts[0] = 0;
            apply_arguments(parts, k, 4, arguments, argc);
            // Excess carries over: at 23:00, setMinutes(75) makes 87300000 ms within the day,
            // which is 00:15 on the next day.
            value = Date::make_date(Date::day(t),
                                    Date::make_time(parts[0], parts[1], parts[2], parts[3]));
        }
        else
        {
            double parts[3] = {Date::year_from_time(t), Date::month_from_time(t),
                               Date::date_from_time(t)};
            if (base == sel_set_year)
            {
                double year = arguments[0];
                // Two-digit years mean the twentieth century: 99 becomes 1999, while 100 stays
                // 100.
                if (!std::isnan(year) && year >= 0 && year <= 99)
                    year += 1900;
                parts[0] = year;
            }
            else
            {
                // Here 189 gives 0 for the year, 191 gives 1 for the month and 193 gives 2 for the
                // date.
                const std::uint32_t k = (base - sel_set_full_year) / 2;
                if (k == 0 && argc == 0)
                    parts[0] = 0;
                apply_arguments(parts, k, 3, arguments, argc);
            }
            // The time of day is kept. The date is not cut to the new month: 31 January 2023 with
            // setMonth(1) becomes 3 March.
            value = Date::make_date(Date::make_day(parts[0], parts[1], parts[2]),
                                    Date::time_within_day(t));
        }
        if (local && !std::isnan(value))
            value = Date::utc_from_local(value);
    }
    // Clipped after the return to UTC, since the limit applies to the stored time. A value outside
    // it makes the date invalid, and the script receives NaN.
    value = Date::time_clip(value);
    date->set_time(value);
    result.set_number(date->get_time());
    return 0;
}
} // namespace

namespace ZubJavaScriptDateBuiltins
{
// Serves `new Date(...)`, a plain call of Date, and Date.UTC, told apart by `selector` and
// `as_constructor`. All but Date.UTC end in a new object; a plain call returns that object's
// primitive value instead of the object.
RuntimeError construct(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                       ZubVariant& result, std::uint32_t selector, bool as_constructor)
{
    const bool utc = selector == sel_utc;
    if (utc && argc < 2)
        return stack.throw_error(sec_error, ascii("not enough parameters for Date.UTC"));
    // A plain call ignores its arguments and uses the current time.
    if (!utc && !as_constructor)
        argc = 0;

    double time = nan_value;
    if (argc == 0)
        time = now();
    else if (argc == 1)
    {
        // Reached by the constructor alone: Date.UTC with fewer than two arguments has already
        // failed, and a plain call has `argc` 0.
        const RuntimeError status = single_argument_time(stack, argc, time);
        if (status != 0)
            return status;
    }
    else
    {
        double parts[7];
        const RuntimeError status = Date::get_number_arguments(stack, argc, 7, parts);
        if (status != 0)
            return status;
        // Missing parts arrive as 0, which suits the time but not the date: day 0 would be the
        // last day of the month before.
        if (argc == 2)
            parts[2] = 1;
        if (!std::isnan(parts[0]) && parts[0] >= 0 && parts[0] <= 99)
            parts[0] += 1900;
        time = Date::time_clip(
            Date::make_date(Date::make_day(parts[0], parts[1], parts[2]),
                            Date::make_time(parts[3], parts[4], parts[5], parts[6])));
        // The parts are UTC already, so the number is returned as it is and no object is made.
        if (utc)
        {
            result.set_number(time);
            return 0;
        }
        // For the constructor the parts are local time.
        if (!std::isnan(time))
            time = Date::utc_from_local(time);
    }

    // Held on the stack until the return, because setting the prototype and the conversion below
    // work with the new object.
    ZubIGCVariant object(&stack);
    const RuntimeError made = Date::make(stack, time, object.value);
    if (made != 0)
        return made;
    if (as_constructor)
    {
        result = object.value;
        return 0;
    }
    return stack.get_heap()->to_primitive(stack, object.value, result, 9, false);
}

RuntimeError parse(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                   ZubVariant& result, std::uint32_t, bool)
{
    ZubDescStr text;
    const RuntimeError status = argument_text(stack, argc, text);
    if (status != 0)
        return status;
    // Text that cannot be parsed gives NaN, not an exception; only a failed conversion to text is
    // reported as an error.
    result.set_number(Date::parse_text(text));
    return 0;
}

RuntimeError method(ZubScriptableObject* this_object, std::uint32_t argc, ZubInterpretStack& stack,
                    ZubVariant& result, std::uint32_t selector, bool)
{
    // The functions can be called on an arbitrary `this`. The cast gives null for null and for
    // objects of other classes, which then get a type error.
    auto* date = wxDynamicCast(this_object, ZubJavaScriptDate);
    if (date == nullptr)
        return stack.throw_error(sec_type_error,
                                 ascii("'this' object not of expected type Date"));
    // Dispatch goes by selector ranges: 99 to 101 and 155 to 159 are text forms, 160 to 179
    // getters, 180 to 195 setters. valueOf, 212, lies outside and is tested by itself. A new
    // selector must fall into the range of its group, or it ends in the error below.
    if ((selector >= sel_to_string && selector <= sel_to_locale_string) ||
        (selector >= sel_to_date_string && selector <= sel_to_utc_string))
        return text_method(date, selector, result);
    if (selector == sel_value_of || (selector >= sel_get_time && selector <= sel_get_timezone_offset))
    {
        result.set_number(getter_value(date, selector));
        return 0;
    }
    if (selector >= sel_set_time && selector <= sel_set_year)
        return setter(date, argc, stack, result, selector);
    return sst_internal_state;
}

namespace
{
using ZubInterpreter::SClassDesc;
using ZubInterpreter::SObjectDesc;

// Each row leads to the same `method`, which tells the functions apart by `selector` alone.
constexpr SObjectDesc date_method(const ZubStaticStrS& name, std::uint32_t selector,
                                  std::uint32_t arity)
{
    return {name,
            selector,
            0,
            &method,
            nullptr,
            arity,
            zub_static_str(""),
            wxCLASSINFO(ZubJavaScriptDate),
            nullptr,
            0,
            nullptr,
            0,
            nullptr};
}

// The bare numbers follow `ESelector`, with the even ones as UTC partners. toUTCString and
// toGMTString share one selector and therefore give the same text.
const SObjectDesc prototype_methods[] = {
    date_method(zub_static_str("toString"), sel_to_string, 0),
    date_method(zub_static_str("toSource"), sel_to_source, 0),
    date_method(zub_static_str("toDateString"), sel_to_date_string, 0),
    date_method(zub_static_str("toTimeString"), sel_to_time_string, 0),
    date_method(zub_static_str("toLocaleString"), sel_to_locale_string, 0),
    date_method(zub_static_str("toLocaleDateString"), sel_to_locale_date_string, 0),
    date_method(zub_static_str("toLocaleTimeString"), sel_to_locale_time_string, 0),
    date_method(zub_static_str("toUTCString"), sel_to_utc_string, 0),
    date_method(zub_static_str("toGMTString"), sel_to_utc_string, 0),
    date_method(zub_static_str("getTime"), sel_get_time, 0),
    date_method(zub_static_str("valueOf"), sel_value_of, 0),
    date_method(zub_static_str("getYear"), sel_get_year, 0),
    date_method(zub_static_str("getFullYear"), 161, 0),
    date_method(zub_static_str("getUTCFullYear"), 162, 0),
    date_method(zub_static_str("getMonth"), 165, 0),
    date_method(zub_static_str("getUTCMonth"), 166, 0),
    date_method(zub_static_str("getDate"), 167, 0),
    date_method(zub_static_str("getUTCDate"), 168, 0),
    date_method(zub_static_str("getDay"), 169, 0),
    date_method(zub_static_str("getUTCDay"), 170, 0),
    date_method(zub_static_str("getHours"), 171, 0),
    date_method(zub_static_str("getUTCHours"), 172, 0),
    date_method(zub_static_str("getMinutes"), 173, 0),
    date_method(zub_static_str("getUTCMinutes"), 174, 0),
    date_method(zub_static_str("getSeconds"), 175, 0),
    date_method(zub_static_str("getUTCSeconds"), 176, 0),
    date_method(zub_static_str("getMilliseconds"), 177, 0),
    date_method(zub_static_str("getUTCMilliseconds"), 178, 0),
    date_method(zub_static_str("getTimezoneOffset"), sel_get_timezone_offset, 0),
    date_method(zub_static_str("setTime"), sel_set_time, 1),
    date_method(zub_static_str("setHours"), 181, 4),
    date_method(zub_static_str("setUTCHours"), 182, 4),
    date_method(zub_static_str("setMinutes"), 183, 3),
    date_method(zub_static_str("setUTCMinutes"), 184, 3),
    date_method(zub_static_str("setSeconds"), 185, 2),
    date_method(zub_static_str("setUTCSeconds"), 186, 2),
    date_method(zub_static_str("setMilliseconds"), 187, 1),
    date_method(zub_static_str("setUTCMilliseconds"), 188, 1),
    date_method(zub_static_str("setYear"), sel_set_year, 1),
    date_method(zub_static_str("setFullYear"), 189, 3),
    date_method(zub_static_str("setUTCFullYear"), 190, 3),
    date_method(zub_static_str("setMonth"), 191, 2),
    date_method(zub_static_str("setUTCMonth"), 192, 2),
    date_method(zub_static_str("setDate"), 193, 1),
    date_method(zub_static_str("setUTCDate"), 194, 1),
};
// Guards the count repeated as a literal in `date_class`: adding or removing a row stops the build
// until this number is changed, and the one below has to change with it.
static_assert(std::size(prototype_methods) == 45);

const SClassDesc date_class = {zub_static_str("Date"), zub_static_str("Object"),
                               wxCLASSINFO(ZubJavaScriptDate), prototype_methods, 45};
} // namespace

const ZubInterpreter::SClassDesc& class_description()
{
    return date_class;
}
} // namespace ZubJavaScriptDateBuiltins
