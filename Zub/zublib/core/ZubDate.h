// ZubDate: the date-and-time value of the library, a floating count of days since
// 1899-12-30 00:00 UTC with a null value and two infinities, its conversions, formatting
// and parsing; and the date comparator of sorted collections.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubSort.h"

#include <bit>
#include <cstdint>
#include <limits>

class wxDateTime;

// Units: the internal value counts days (1.0 per day, the fraction is the time of day) in
// UTC from 1899-12-30 00:00; 1970-01-01 00:00 UTC is 25569.0 and earlier instants run
// negative continuously. Dates compare and subtract as plain numbers.
//
// Special values: null (no date: a NaN with all 64 bits set, the value of every new date),
// -infinity (infinite past) and +infinity (infinite future).
//
// Local time is the C library's zone (TZ, tzdata) for every year, in 64-bit seconds.
//
// Threads: a plain value; every operation is reentrant. Operations that use local time
// read the process's zone, which must not change while they run.
//
// Failure: conversions of a null or infinite date give invalid or -1 results, never an
// exception. Parsers return 0 or a ZubError code (1023 "Invalid parameter" for a text that
// does not parse, or the code of a failed text conversion) and leave the output unchanged
// on failure.
class ZubDate
{
public:
    // Null.
    constexpr ZubDate() noexcept = default;
    // From the external (OLE automation) form: y >= 0 is the internal value itself; y < 0
    // holds the day in its integer part and the time of day counted forward from that
    // day in its fraction, so internal = 2 * ceil(y) - y. NaN and the infinities pass
    // unchanged.
    explicit ZubDate(double external) noexcept;
    // Invalid -> null; else milliseconds since 1970 / 86400000 + 25569.
    explicit ZubDate(const wxDateTime& date);

    // -1 when a < b, 0 when a == b, 1 otherwise (1 when either is null, also for two nulls).
    static int compare(const ZubDate& a, const ZubDate& b) noexcept
    {
        if (a.m_days < b.m_days)
            return -1;
        if (a.m_days == b.m_days)
            return 0;
        return 1;
    }

    // The value is a NaN (no date).
    bool is_null() const noexcept { return m_days != m_days; }
    bool is_infinite_past() const noexcept
    {
        return m_days == -std::numeric_limits<double>::infinity();
    }
    bool is_infinite_future() const noexcept
    {
        return m_days == std::numeric_limits<double>::infinity();
    }
    static ZubDate get_infinite_past() noexcept
    {
        return from_days(-std::numeric_limits<double>::infinity());
    }
    static ZubDate get_infinite_future() noexcept
    {
        return from_days(std::numeric_limits<double>::infinity());
    }

    // The current instant (wxWidgets' clock, millisecond resolution).
    static ZubDate now();

    // The external (OLE automation) form: the internal value when >= 0; else
    // 2 * floor(x) - x. NaN and the infinities pass unchanged.
    double to_double() const noexcept;

    // The date `days` days later (negative: earlier); null stays null.
    ZubDate operator+(double days) const noexcept { return from_days(m_days + days); }
    ZubDate& operator+=(double days) noexcept
    {
        m_days += days;
        return *this;
    }
    // Difference in days (NaN when either is null).
    double operator-(const ZubDate& other) const noexcept { return m_days - other.m_days; }

    // A time of day in days: hours/24 + minutes/1440 + seconds/86400 +
    // milliseconds/86400000, each term a product with the double nearest to the
    // reciprocal. Arguments may be negative or beyond their usual ranges.
    static double make_time_of_day(std::int16_t hours, std::int16_t minutes, std::int16_t seconds,
                                   std::int16_t milliseconds) noexcept;
    // The fraction of the UTC day: value - floor(value) (days, 0 <= result < 1; NaN for
    // null and the infinities).
    double get_time_of_day() const noexcept;

    // Null and the infinities (and values beyond the 64-bit millisecond range) -> the
    // invalid wxDateTime; else the instant (value - 25569) x 3600000 x 24 milliseconds
    // after 1970, taken to the nearest millisecond, an exact half going towards +infinity.
    wxDateTime to_wx() const;

    // Seconds since 1970-01-01 00:00 UTC (64-bit).
    // direct: (value - 25569) divided by the double nearest to 1/86400, truncated toward
    // zero, except that a result within 0.1 ms (or the day number's rounding error) of a
    // whole second is that second; null, the infinities and results outside 64 bits give -1.
    // not direct: through `to_wx`; an invalid date or one before 1970 gives -1, else the
    // whole seconds of its milliseconds.
    std::int64_t to_time_t(bool direct) const noexcept;
    // The date `seconds` seconds after 1970-01-01 00:00 UTC.
    // direct: seconds x (the double nearest to 1/86400) + 25569.
    // not direct: -1 gives null; else the instant of seconds x 1000 milliseconds, as the
    // constructor from wxDateTime.
    static ZubDate from_time_t(std::int64_t seconds, bool direct) noexcept;

    // The date as text (UTF-8) through wxWidgets' strftime-like format (plus "%l" for
    // milliseconds), in UTC or in the local zone. With `append_zone` the format gets
    // " +0000" (UTC) or the local offset from UTC at that date, DST included, as " +HHMM"
    // or " -HHMM". "%z" writes that offset and "%Z" the zone's abbreviation ("UTC", or the
    // C library's, e.g. "CEST"), from the same zone rules as the conversion. Wherever an
    // offset is written, the local wall time is shown with its whole-minute value, so the
    // text always denotes the instant exactly. Null, the infinities and dates outside
    // -4713-11-25 .. 275760-09-13 (what the toolkit can format) give the empty text.
    // A format with a "%" that does not start a specifier (a "%" at the end, a width above
    // 64, a character other than a strftime letter, "l" or "%" after it) gives the empty
    // text and `code` (optional) 1023; else `code` is 0. Throws ZubError 1024 when memory
    // runs out.
    ZubDescStr format(const ZubDescStr& format, bool utc, bool append_zone,
                      int* code = nullptr) const;

    // Parses `text` (converted to UTF-8 first) against `format`, wxWidgets' format letters;
    // a format that `format` refuses gives 1023.
    // A prefix of the text that matches the whole format is enough. Fields the format does
    // not give come from today's local date at midnight; clock times are local unless the
    // format has "%z" (+HH, +HHMM, +HH:MM or Z). Formats made only of %Y %m %d %H %M %S %l
    // %z %% are read here on the 64-bit calendar; others go to wxWidgets. Success -> 0 and
    // `date` set; no match -> 1023; a failed conversion -> its code.
    static int parse_format(ZubDate& date, const ZubDescStr& format, const ZubDescStr& text);
    // wxWidgets' time parser on the text; success -> 0 and `time_of_day` =
    // `make_time_of_day` of the parsed local hour, minute, second and millisecond; no
    // match -> 1023; a failed conversion -> its code.
    static int parse_time_of_day(double& time_of_day, const ZubDescStr& text);
    // wxWidgets' free-form date-and-time parser; the clock time read is local, or UTC with
    // `utc`. A text that does not parse gives null. Returns 0, or the code of a failed
    // conversion of the text (date unchanged).
    static int parse_free_form(ZubDate& date, const ZubDescStr& text, bool utc);
    // Tries in turn, first success wins: "%Y-%m-%d %H:%M:%S.%l %z", "%Y-%m-%d %H:%M:%S %z";
    // "%Y-%m-%d" followed (after spaces) by "%H:%M:%S" and (after spaces) "%z", each part
    // optional after the date; then the locale formats "%x %X" and "%c", the free-form
    // date-and-time parser, the RFC 822 parser, "%x" and the free-form date parser (with
    // wxWidgets' logging off from the third try on). A text that starts like a
    // year-month-day but whose month or day is out of range gives 1023 without the later
    // tries. Success -> 0 and `date` set; else 1023; a failed conversion of the text -> its
    // code.
    static int parse(ZubDate& date, const ZubDescStr& text);

private:
    static constexpr ZubDate from_days(double days) noexcept
    {
        ZubDate date;
        date.m_days = days;
        return date;
    }

    // Null: a NaN with all 64 bits set.
    double m_days = std::bit_cast<double>(~std::uint64_t(0));
};

// The date order of sorted collections and trees (the launcher's history): -1 when
// `ZubDate::compare` is negative, 0 when both have the same `to_double`, else 1 (also
// when either date is null). `user` is ignored.
template <>
struct ZubComparator<ZubDate>
{
    using compare_fn = int (*)(const ZubDate&, const ZubDate&, void*);

    static int compare_item(const ZubDate& a, const ZubDate& b, void* user) noexcept
    {
        (void)user;
        if (ZubDate::compare(a, b) < 0)
            return -1;
        if (a.to_double() == b.to_double())
            return 0;
        return 1;
    }

    compare_fn compare = &compare_item;
    void* user = nullptr;

    ZubComparator() = default;
    explicit ZubComparator(compare_fn function, void* user_data = nullptr)
        : compare(function), user(user_data)
    {
    }

    int operator()(const ZubDate& a, const ZubDate& b) const { return compare(a, b, user); }
};

// The generic comparison of dates is the comparator's.
template <>
inline int compare_item<ZubDate>(const ZubDate& a, const ZubDate& b, void* user)
{
    return ZubComparator<ZubDate>::compare_item(a, b, user);
}
