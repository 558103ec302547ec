// Zub::DateTools: the relative day ranges ("Today", "Yesterday", ..., "Older") by which
// the launcher groups its history, and the calendar arithmetic shared with ZubDate.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/core/ZubDescStr.h"

#include <cstdint>

namespace Zub::DateTools
{

// One named range of days: [start, start + length).
struct SDaysRange
{
    ZubDescStr label;   // translated name
    ZubDate start;      // first instant (local midnight)
    double length = -1; // in days; a day with a DST change is shorter or longer than 1
};

// Appends to `ranges`, newest first, the named ranges that cover `days` days back from
// the local day of `now`: "Today", "Yesterday", "Day before yesterday", "Earlier this
// week", "Last week", "2 weeks ago", "3 weeks ago", "Earlier this month", "Last month",
// "Older", each as its conditions allow. Days begin at local midnight and weeks on
// Monday; the ranges are contiguous, each ending where the one before it starts ("Today"
// ends at the next local midnight). Labels are translated in the library's catalogue.
// A negative `days`, or a null or infinite `now`, appends nothing. Writes only `ranges`;
// reads the process's time zone. Allocation failures pass to the caller (std::bad_alloc).
void build_day_ranges(const ZubDate& now, int days, CZUBList<SDaysRange>& ranges);

// Calendar arithmetic on 64-bit seconds since 1970-01-01 00:00 UTC, proleptic Gregorian.
// Local time is the C library's zone (TZ and tzdata), reread at each call.
namespace Calendar
{

// A broken-down date and time; month 1..12, day 1..31, weekday 0 (Sunday) .. 6.
struct SCivilTime
{
    std::int64_t year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 4;
};

// Days from 1970-01-01 to the date (negative before); the month may be 1..12 only.
std::int64_t days_from_civil(std::int64_t year, int month, int day) noexcept;
// The date `days` days after 1970-01-01 (time fields 0).
SCivilTime civil_from_days(std::int64_t days) noexcept;
// Days in the month (1..12) of the year.
int days_in_month(std::int64_t year, int month) noexcept;
// Largest integer not above a / b (b > 0).
std::int64_t floor_div(std::int64_t a, std::int64_t b) noexcept;

// The local date and time of the instant and its offset from UTC in seconds (east
// positive, DST included). False when the C library cannot represent it.
bool to_local(std::int64_t seconds, SCivilTime& local, long& offset) noexcept;
// The instant of a local date and time (fields may run over, as for mktime; a time in a
// DST gap or overlap is resolved as the C library does). False when it cannot be
// represented.
bool from_local(const SCivilTime& local, std::int64_t& seconds) noexcept;
// The first instant of the local day: its midnight, or the first instant after it when
// midnight falls in a DST gap. False when it cannot be represented.
bool local_day_start(std::int64_t year, int month, int day, std::int64_t& seconds) noexcept;

} // namespace Calendar

} // namespace Zub::DateTools
