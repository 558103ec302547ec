// Zub::DateTools: calendar arithmetic on 64-bit seconds and the launcher's relative day
// ranges.
#include "Zub/zublib/core/ZubDateTools.h"

#include "Zub/zublib/core/ZubTranslate.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <wx/datetime.h>

static_assert(sizeof(std::time_t) == 8, "dates need a 64-bit time_t");

namespace Zub::DateTools
{

namespace Calendar
{

std::int64_t floor_div(std::int64_t a, std::int64_t b) noexcept
{
    std::int64_t q = a / b;
    if (a % b != 0 && a < 0)
        --q;
    return q;
}

// Civil-from-days and days-from-civil on 400-year eras (146097 days each), with the year
// starting in March so that the leap day ends it.
std::int64_t days_from_civil(std::int64_t year, int month, int day) noexcept
{
    year -= month <= 2;
    const std::int64_t era = floor_div(year, 400);
    const std::int64_t year_of_era = year - era * 400;
    const std::int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

SCivilTime civil_from_days(std::int64_t days) noexcept
{
    const std::int64_t z = days + 719468;
    const std::int64_t era = floor_div(z, 146097);
    const std::int64_t day_of_era = z - era * 146097;
    const std::int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::int64_t mp = (5 * day_of_year + 2) / 153;
    SCivilTime civil;
    civil.day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
    civil.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    civil.year = year_of_era + era * 400 + (civil.month <= 2);
    // 1970-01-01 was a Thursday.
    civil.weekday = static_cast<int>(days - floor_div(days + 4, 7) * 7 + 4);
    return civil;
}

int days_in_month(std::int64_t year, int month) noexcept
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2)
    {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    return kDays[month - 1];
}

bool to_local(std::int64_t seconds, SCivilTime& local, long& offset) noexcept
{
    // localtime_r does not reread TZ by itself.
    tzset();
    const std::time_t t = seconds;
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return false;
    local.year = std::int64_t(tm.tm_year) + 1900;
    local.month = tm.tm_mon + 1;
    local.day = tm.tm_mday;
    local.hour = tm.tm_hour;
    local.minute = tm.tm_min;
    local.second = tm.tm_sec;
    local.weekday = tm.tm_wday;
    offset = tm.tm_gmtoff;
    return true;
}

bool from_local(const SCivilTime& local, std::int64_t& seconds) noexcept
{
    if (local.year < std::int64_t(INT_MIN) + 1900 || local.year > std::int64_t(INT_MAX))
        return false;
    std::tm tm{};
    tm.tm_year = static_cast<int>(local.year - 1900);
    tm.tm_mon = local.month - 1;
    tm.tm_mday = local.day;
    tm.tm_hour = local.hour;
    tm.tm_min = local.minute;
    tm.tm_sec = local.second;
    tm.tm_isdst = -1;
    errno = 0;
    const std::time_t t = std::mktime(&tm);
    if (t == std::time_t(-1) && errno != 0)
        return false;
    seconds = t;
    return true;
}

bool local_day_start(std::int64_t year, int month, int day, std::int64_t& seconds) noexcept
{
    SCivilTime midnight;
    midnight.year = year;
    midnight.month = month;
    midnight.day = day;
    std::int64_t t = 0;
    if (!from_local(midnight, t))
        return false;
    const std::int64_t target = days_from_civil(year, month, day);
    auto local_day = [](std::int64_t instant, std::int64_t& day_number)
    {
        SCivilTime local;
        long offset = 0;
        if (!to_local(instant, local, offset))
            return false;
        day_number = days_from_civil(local.year, local.month, local.day);
        return true;
    };
    std::int64_t day_number = 0;
    if (!local_day(t, day_number))
        return false;
    if (day_number >= target)
    {
        seconds = t;
        return true;
    }
    // Midnight lies in a DST gap and was read with the offset before it: the day begins
    // at the change, somewhere in the following day's length.
    std::int64_t low = t;
    std::int64_t high = t + 86400;
    while (high - low > 1)
    {
        const std::int64_t middle = low + (high - low) / 2;
        if (!local_day(middle, day_number))
            return false;
        (day_number >= target ? high : low) = middle;
    }
    seconds = high;
    return true;
}

} // namespace Calendar

namespace
{

// Appends ranges newest first, each ending where the one appended before it starts.
class RangeAppender
{
public:
    RangeAppender(CZUBList<SDaysRange>& ranges, std::int64_t end) : m_ranges(ranges), m_end(end) {}

    // Start (seconds) of the local day `day_number` (days since 1970-01-01).
    static bool day_start(std::int64_t day_number, std::int64_t& seconds)
    {
        const Calendar::SCivilTime day = Calendar::civil_from_days(day_number);
        return Calendar::local_day_start(day.year, day.month, day.day, seconds);
    }

    // Start of the range appended last (or the end given first).
    std::int64_t previous_start() const { return m_end; }

    void append(const char* id, std::int64_t start)
    {
        SDaysRange range;
        range.label = zub_translate(id, zub_catalog_domain);
        // The internal day number: ZubDate(0.0) is the internal 0.
        range.start = ZubDate(0.0) + (static_cast<double>(start) / 86400.0 + 25569.0);
        range.length = static_cast<double>(m_end - start) / 86400.0;
        m_ranges.AddTail(range);
        m_end = start;
    }

    // Appends the range starting on that local day; false when the day cannot be placed.
    bool append_day(const char* id, std::int64_t day_number)
    {
        std::int64_t start = 0;
        if (!day_start(day_number, start))
            return false;
        append(id, start);
        return true;
    }

private:
    CZUBList<SDaysRange>& m_ranges;
    std::int64_t m_end;
};

} // namespace

void build_day_ranges(const ZubDate& now, int days, CZUBList<SDaysRange>& ranges)
{
    if (days < 0)
        return;
    const wxDateTime instant = now.to_wx();
    if (!instant.IsValid())
        return;
    Calendar::SCivilTime local;
    long offset = 0;
    if (!Calendar::to_local(Calendar::floor_div(instant.GetValue().GetValue(), 1000), local,
                            offset))
        return;

    const std::int64_t today = Calendar::days_from_civil(local.year, local.month, local.day);
    const int d = local.day;
    const int f = (local.weekday + 6) % 7; // days since Monday

    std::int64_t tomorrow_start = 0;
    if (!RangeAppender::day_start(today + 1, tomorrow_start))
        return;
    RangeAppender appender(ranges, tomorrow_start);

    // A failed test of `days` ends the sequence; a failed test of the weekday or of the
    // day of the month skips one range.
    if (!appender.append_day("Today", today) || days < 1)
        return;
    if (f != 0 && !appender.append_day("Yesterday", today - 1))
        return;
    if (days < 2)
        return;
    if (f >= 2 && !appender.append_day("Day before yesterday", today - 2))
        return;
    if (days < 3)
        return;
    if (f >= 3 && !appender.append_day("Earlier this week", today - f))
        return;
    if (days < f)
        return;
    if (d >= f + 8 && !appender.append_day("Last week", today - f - 7))
        return;
    if (days < f + 7)
        return;
    if (d >= f + 15 && !appender.append_day("2 weeks ago", today - f - 14))
        return;
    if (days < f + 14)
        return;
    if (d >= f + 22 && !appender.append_day("3 weeks ago", today - f - 21))
        return;
    if (days < f + 21)
        return;

    std::int64_t start = 0;
    if (!RangeAppender::day_start(today - (d - 1), start))
        return;
    if (start < appender.previous_start())
        appender.append("Earlier this month", start);
    if (days < d)
        return;

    const std::int64_t previous_month_year = local.month == 1 ? local.year - 1 : local.year;
    const int previous_month = local.month == 1 ? 12 : local.month - 1;
    if (!appender.append_day("Last month",
                             Calendar::days_from_civil(previous_month_year, previous_month, 1)) ||
        days < 29)
        return;

    // With fewer days than reach back past the start of last month, "Older" would start
    // inside it: it is left out rather than given a length of zero or less.
    if (!RangeAppender::day_start(today - days, start))
        return;
    if (start < appender.previous_start())
        appender.append("Older", start);
}

} // namespace Zub::DateTools
