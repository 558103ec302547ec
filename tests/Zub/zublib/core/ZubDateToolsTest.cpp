// Zub::DateTools: relative day ranges on the local calendar (UTC and Europe/Berlin, DST
// weeks included), their nesting conditions, translated labels, and the calendar helpers.
// Every test pins TZ and LC_ALL=C.UTF-8.
#include "Zub/zublib/core/ZubDateTools.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "tests/support/TestLocale.h"
#include "tests/support/TestProcess.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>
#include <wx/datetime.h>
#include <wx/intl.h>
#include <wx/translation.h>

using Zub::DateTools::build_day_ranges;
using Zub::DateTools::SDaysRange;
namespace Calendar = Zub::DateTools::Calendar;

namespace
{
using vindle_test::ScopedZone;

std::string text_of(const ZubDescStr& s)
{
    return std::string(reinterpret_cast<const char*>(s.get_data()), s.get_byte_length());
}

std::int64_t ms_of(const ZubDate& date)
{
    return date.to_wx().GetValue().GetValue();
}

// The instant of a local date and time (glibc's mktime).
ZubDate local_date(int year, int month, int day, int hour = 12, int minute = 0, int second = 0)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return ZubDate::from_time_t(std::mktime(&tm), false);
}

// A range as label, local start and length in hours.
struct Range
{
    std::string label;
    std::string start;
    double hours;

    bool operator==(const Range& other) const
    {
        // Lengths are whole hours here; compare them to well below a millisecond.
        return label == other.label && start == other.start && std::abs(hours - other.hours) < 1e-6;
    }
};

void PrintTo(const Range& range, std::ostream* out)
{
    *out << "{" << range.label << ", " << range.start << ", " << range.hours << " h}";
}

std::vector<Range> ranges_of(const CZUBList<SDaysRange>& list)
{
    std::vector<Range> ranges;
    for (auto it = list.Begin(); it != list.End(); ++it)
        ranges.push_back(
            {text_of(it->label),
             text_of(it->start.format(ZubDescStr("%Y-%m-%d %H:%M:%S", ZUB_STR_END, ZubEnc::utf8),
                                      false, false)),
             it->length * 24});
    return ranges;
}

std::vector<Range> build(const ZubDate& now, int days)
{
    CZUBList<SDaysRange> list;
    build_day_ranges(now, days, list);
    return ranges_of(list);
}

const std::vector<std::string> kLabels = {
    "Today",       "Yesterday",   "Day before yesterday", "Earlier this week", "Last week",
    "2 weeks ago", "3 weeks ago", "Earlier this month",   "Last month",        "Older"};

} // namespace

TEST(ZubDateToolsTest, NewRangeIsEmpty)
{
    const SDaysRange range;
    EXPECT_TRUE(range.label.is_empty());
    EXPECT_TRUE(range.start.is_null());
    EXPECT_EQ(range.length, -1);
}

// The two cases of the launcher, in UTC and in Berlin (whose 1914 dates are in CET while
// August 2014 is in CEST: "Older" is then one hour shorter).
TEST(ZubDateToolsTest, LauncherRangesOnAMondayAndASunday)
{
    for (const char* zone_name : {"UTC", "Europe/Berlin"})
    {
        ScopedZone zone(zone_name);
        const bool berlin = std::string(zone_name) != "UTC";
        EXPECT_EQ(build(local_date(2014, 3, 3), 36500),
                  (std::vector<Range>{
                      {"Today", "2014-03-03 00:00:00", 24},
                      {"Earlier this month", "2014-03-01 00:00:00", 48},
                      {"Last month", "2014-02-01 00:00:00", 28 * 24},
                      {"Older", "1914-03-28 00:00:00", 875280},
                  }))
            << zone_name;
        EXPECT_EQ(build(local_date(2014, 9, 28, 23, 59, 59), 36500),
                  (std::vector<Range>{
                      {"Today", "2014-09-28 00:00:00", 24},
                      {"Yesterday", "2014-09-27 00:00:00", 24},
                      {"Day before yesterday", "2014-09-26 00:00:00", 24},
                      {"Earlier this week", "2014-09-22 00:00:00", 4 * 24},
                      {"Last week", "2014-09-15 00:00:00", 7 * 24},
                      {"2 weeks ago", "2014-09-08 00:00:00", 7 * 24},
                      {"3 weeks ago", "2014-09-01 00:00:00", 7 * 24},
                      {"Last month", "2014-08-01 00:00:00", 31 * 24},
                      {"Older", "1914-10-23 00:00:00", berlin ? 874607.0 : 874608.0},
                  }))
            << zone_name;
    }
    // The start is the instant of local midnight (python3 zoneinfo).
    ScopedZone zone("Europe/Berlin");
    CZUBList<SDaysRange> list;
    build_day_ranges(local_date(2014, 3, 3), 36500, list);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(ms_of(list.Begin()->start), 1393801200000);
    EXPECT_EQ(ms_of(list.Last()->start), -1759798800000);
}

// Days begin at local midnight: the ranges of a DST week are an hour short or long.
TEST(ZubDateToolsTest, DaylightSavingWeeksInBerlin)
{
    ScopedZone zone("Europe/Berlin");
    // Sunday of the change to summer time: today has 23 hours.
    std::vector<Range> ranges = build(local_date(2014, 3, 30, 0, 0, 0), 36500);
    ASSERT_GE(ranges.size(), 9u);
    EXPECT_EQ(ranges[0], (Range{"Today", "2014-03-30 00:00:00", 23}));
    EXPECT_EQ(ranges[1], (Range{"Yesterday", "2014-03-29 00:00:00", 24}));
    EXPECT_EQ(ranges[3], (Range{"Earlier this week", "2014-03-24 00:00:00", 4 * 24}));
    EXPECT_EQ(ranges[6], (Range{"3 weeks ago", "2014-03-03 00:00:00", 7 * 24}));
    EXPECT_EQ(ranges[7], (Range{"Earlier this month", "2014-03-01 00:00:00", 48}));
    EXPECT_EQ(ranges[8], (Range{"Last month", "2014-02-01 00:00:00", 28 * 24}));

    // A week later: that Sunday lies inside "Last week".
    ranges = build(local_date(2014, 4, 6), 36500);
    ASSERT_GE(ranges.size(), 5u);
    EXPECT_EQ(ranges[3], (Range{"Earlier this week", "2014-03-31 00:00:00", 4 * 24}));
    EXPECT_EQ(ranges[4], (Range{"Last month", "2014-03-01 00:00:00", 30 * 24 - 1}));

    // Wednesday after the change: "Last month" runs up to Monday the 31st.
    EXPECT_EQ(build(local_date(2014, 4, 2), 36500),
              (std::vector<Range>{
                  {"Today", "2014-04-02 00:00:00", 24},
                  {"Yesterday", "2014-04-01 00:00:00", 24},
                  {"Day before yesterday", "2014-03-31 00:00:00", 24},
                  {"Last month", "2014-03-01 00:00:00", 30 * 24 - 1},
                  {"Older", "1914-04-27 00:00:00", (36500 - 32) * 24.0},
              }));

    // Back to winter time: today has 25 hours, from any moment of it.
    for (int hour : {0, 2, 23})
    {
        ranges = build(local_date(2014, 10, 26, hour, 30), 36500);
        ASSERT_FALSE(ranges.empty());
        EXPECT_EQ(ranges[0], (Range{"Today", "2014-10-26 00:00:00", 25})) << hour;
    }
}

// A failed test of the number of days ends the sequence; a failed test of the weekday or
// the day of the month skips one range.
TEST(ZubDateToolsTest, NestingOfConditions)
{
    ScopedZone zone("Europe/Berlin");
    struct Case
    {
        ZubDate now;
        int days;
        std::vector<std::string> labels;
    } cases[] = {
        {local_date(2014, 9, 28), 0, {"Today"}},
        {local_date(2014, 9, 28), 1, {"Today", "Yesterday"}},
        {local_date(2014, 9, 28), 2, {"Today", "Yesterday", "Day before yesterday"}},
        // Sunday: F = 6.
        {local_date(2014, 9, 28),
         5,
         {"Today", "Yesterday", "Day before yesterday", "Earlier this week"}},
        {local_date(2014, 9, 28),
         6,
         {"Today", "Yesterday", "Day before yesterday", "Earlier this week", "Last week"}},
        {local_date(2014, 9, 28),
         26,
         {"Today", "Yesterday", "Day before yesterday", "Earlier this week", "Last week",
          "2 weeks ago", "3 weeks ago"}},
        {local_date(2014, 9, 28),
         27,
         {"Today", "Yesterday", "Day before yesterday", "Earlier this week", "Last week",
          "2 weeks ago", "3 weeks ago"}},
        {local_date(2014, 9, 28),
         28,
         {"Today", "Yesterday", "Day before yesterday", "Earlier this week", "Last week",
          "2 weeks ago", "3 weeks ago", "Last month"}},
        // Monday: no Yesterday, and no day test can pass on the 1st.
        {local_date(2014, 9, 1), 1, {"Today"}},
        {local_date(2014, 9, 1), 36500, {"Today", "Last month", "Older"}},
        // Tuesday the 9th: "Last week" from the 1st; the 2- and 3-week tests fail, and
        // "Earlier this month" would start where "Last week" does.
        {local_date(2014, 9, 9), 36500, {"Today", "Yesterday", "Last week", "Last month", "Older"}},
        // Thursday the 4th: the week began on the 1st.
        {local_date(2014, 9, 4),
         36500,
         {"Today", "Yesterday", "Day before yesterday", "Earlier this week", "Last month",
          "Older"}},
        // Sunday the 14th: one week ranges back to the 1st, then the month before.
        {local_date(2014, 9, 14),
         36500,
         {"Today", "Yesterday", "Day before yesterday", "Earlier this week", "Last week",
          "Last month", "Older"}},
        // Sunday the 8th: the week began on the 2nd, the 1st is "Earlier this month".
        {local_date(2014, 6, 8),
         36500,
         {"Today", "Yesterday", "Day before yesterday", "Earlier this week", "Earlier this month",
          "Last month", "Older"}},
        // n below the day of the month: no "Last month".
        {local_date(2014, 3, 3), 2, {"Today"}},
        {local_date(2014, 3, 3), 20, {"Today"}},
        {local_date(2014, 3, 3), 21, {"Today", "Earlier this month", "Last month"}},
        {local_date(2014, 3, 24),
         22,
         {"Today", "Last week", "2 weeks ago", "3 weeks ago", "Earlier this month"}},
        // Monday the 3rd, n from 29: "Older" only when it starts before February 1st.
        {local_date(2014, 3, 3), 29, {"Today", "Earlier this month", "Last month"}},
        {local_date(2014, 3, 3), 30, {"Today", "Earlier this month", "Last month"}},
        {local_date(2014, 3, 3), 31, {"Today", "Earlier this month", "Last month", "Older"}},
        {local_date(2014, 3, 3), -1, {}},
        {ZubDate(), 36500, {}},
        {ZubDate::get_infinite_future(), 36500, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> labels;
        for (const Range& range : build(c.now, c.days))
            labels.push_back(range.label);
        EXPECT_EQ(labels, c.labels)
            << text_of(
                   c.now.format(ZubDescStr("%Y-%m-%d", ZUB_STR_END, ZubEnc::utf8), false, false))
            << " n=" << c.days;
    }

    // "Older" from n = 31 covers exactly the 31st of January.
    const std::vector<Range> ranges = build(local_date(2014, 3, 3), 31);
    ASSERT_EQ(ranges.size(), 4u);
    EXPECT_EQ(ranges[3], (Range{"Older", "2014-01-31 00:00:00", 24}));

    // Ranges are appended after what the list holds.
    CZUBList<SDaysRange> list;
    SDaysRange first;
    first.length = 7;
    list.AddTail(first);
    build_day_ranges(local_date(2014, 3, 3), 0, list);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Begin()->length, 7);
}

// Every day of two years, at three moments of the day: the ranges are contiguous, begin
// at local midnights, come in their order, and the first holds now.
TEST(ZubDateToolsTest, RangesTileTheCalendar)
{
    for (const char* zone_name : {"UTC", "Europe/Berlin"})
    {
        ScopedZone zone(zone_name);
        for (int year : {2014, 2040})
            for (int day = 1; day <= 365; ++day)
                for (int hour : {0, 12, 23})
                {
                    const ZubDate now = local_date(year, 1, day, hour, 59, 59);
                    CZUBList<SDaysRange> list;
                    build_day_ranges(now, 36500, list);
                    const std::string where =
                        std::string(zone_name) + " " +
                        text_of(
                            now.format(ZubDescStr("%Y-%m-%d %H:%M:%S", ZUB_STR_END, ZubEnc::utf8),
                                       false, false));
                    ASSERT_GE(list.Count(), 3) << where;
                    const SDaysRange& today = *list.Begin();
                    EXPECT_EQ(text_of(today.label), "Today") << where;
                    EXPECT_LE(ms_of(today.start), ms_of(now)) << where;
                    EXPECT_GT(ms_of(today.start) + std::llround(today.length * 86400000),
                              ms_of(now))
                        << where;
                    EXPECT_EQ(text_of(list.Last()->label), "Older") << where;

                    std::int64_t previous_start = 0;
                    std::size_t previous_label = 0;
                    bool first = true;
                    for (auto it = list.Begin(); it != list.End(); ++it)
                    {
                        const std::string label = text_of(it->label);
                        const std::size_t index =
                            std::find(kLabels.begin(), kLabels.end(), label) - kLabels.begin();
                        ASSERT_LT(index, kLabels.size()) << where << " " << label;
                        EXPECT_GT(it->length, 0) << where << " " << label;
                        const std::string start = text_of(it->start.format(
                            ZubDescStr("%H:%M:%S", ZUB_STR_END, ZubEnc::utf8), false, false));
                        EXPECT_EQ(start, "00:00:00") << where << " " << label;
                        if (!first)
                        {
                            EXPECT_GT(index, previous_label) << where << " " << label;
                            EXPECT_EQ(ms_of(it->start) + std::llround(it->length * 86400000),
                                      previous_start)
                                << where << " " << label;
                        }
                        first = false;
                        previous_start = ms_of(it->start);
                        previous_label = index;
                    }
                }
    }
}

TEST(ZubDateToolsTest, LabelsAreTranslated)
{
    ScopedZone zone("UTC");
    std::error_code error;
    const std::filesystem::path po_file = std::filesystem::temp_directory_path(error) /
                                          ("zub-day-ranges-" + std::to_string(::getpid()) + ".po");
    {
        std::ofstream po(po_file);
        po << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
              "msgid \"Today\"\nmsgstr \"Heute\"\n\n"
              "msgid \"Last month\"\nmsgstr \"Letzter Monat\"\n\n"
              "msgid \"Older\"\nmsgstr \"Älter\"\n";
    }
    const vindle_test::TestCatalogue catalogue =
        vindle_test::build_test_catalogue("zub-day-ranges", "de", po_file);
    std::filesystem::remove(po_file, error);
    ASSERT_FALSE(catalogue.prefix.empty()) << catalogue.output;

    std::vector<std::string> labels;
    {
        std::unique_ptr<wxLocale> locale;
        ASSERT_NO_FATAL_FAILURE(vindle_test::open_catalogue_locale("de", locale));
        for (const Range& range : build(local_date(2014, 3, 3), 36500))
            labels.push_back(range.label);
    }
    catalogue.remove();
    EXPECT_EQ(labels,
              (std::vector<std::string>{"Heute", "Earlier this month", "Letzter Monat", "Älter"}));
}

TEST(ZubDateToolsTest, CalendarHelpers)
{
    ScopedZone zone("Europe/Berlin");
    struct Case
    {
        std::int64_t year;
        int month, day;
        std::int64_t days; // since 1970-01-01 (python3 date.toordinal() - 719163)
        int weekday;
    } cases[] = {
        {1970, 1, 1, 0, 4},        {1969, 12, 31, -1, 3},     {2000, 2, 29, 11016, 2},
        {1899, 12, 30, -25569, 6}, {2014, 3, 3, 16132, 1},    {1600, 3, 1, -135080, 3},
        {-1, 12, 31, -719529, 5},  {2400, 12, 31, 157419, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Calendar::days_from_civil(c.year, c.month, c.day), c.days) << c.year;
        const Calendar::SCivilTime civil = Calendar::civil_from_days(c.days);
        EXPECT_EQ(civil.year, c.year);
        EXPECT_EQ(civil.month, c.month);
        EXPECT_EQ(civil.day, c.day);
        EXPECT_EQ(civil.weekday, c.weekday) << c.year;
    }
    EXPECT_EQ(Calendar::days_in_month(2000, 2), 29);
    EXPECT_EQ(Calendar::days_in_month(1900, 2), 28);
    EXPECT_EQ(Calendar::days_in_month(2014, 4), 30);
    EXPECT_EQ(Calendar::floor_div(-1, 1000), -1);
    EXPECT_EQ(Calendar::floor_div(-1000, 1000), -1);
    EXPECT_EQ(Calendar::floor_div(999, 1000), 0);

    Calendar::SCivilTime local;
    long offset = 0;
    ASSERT_TRUE(Calendar::to_local(1396141200, local, offset));
    EXPECT_EQ(offset, 7200);
    EXPECT_EQ(local.hour, 3);
    std::int64_t seconds = 0;
    ASSERT_TRUE(Calendar::local_day_start(2014, 3, 30, seconds));
    EXPECT_EQ(seconds, 1396134000);
}

// A zone whose clocks skipped midnight: the day begins at the change (America/Sao_Paulo,
// 2018-11-04 00:00 became 01:00).
TEST(ZubDateToolsTest, DayStartsAfterAGapAtMidnight)
{
    ScopedZone zone("America/Sao_Paulo");
    std::int64_t seconds = 0;
    ASSERT_TRUE(Calendar::local_day_start(2018, 11, 4, seconds));
    EXPECT_EQ(seconds, 1541300400); // 2018-11-04 03:00 UTC
    const std::vector<Range> ranges = build(local_date(2018, 11, 4), 36500);
    ASSERT_GE(ranges.size(), 2u);
    EXPECT_EQ(ranges[0], (Range{"Today", "2018-11-04 01:00:00", 23}));
    EXPECT_EQ(ranges[1], (Range{"Yesterday", "2018-11-03 00:00:00", 24}));
}
