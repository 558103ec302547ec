// ZubDate: null and infinite dates, the external form, wxDateTime and POSIX conversions,
// formatting and layered parsing in UTC and Europe/Berlin, with GNU date and python3's
// zoneinfo as oracles. Every test pins TZ and LC_ALL=C.UTF-8.
#include "Zub/zublib/core/ZubDate.h"

#include "tests/support/TestLocale.h"
#include "tests/support/TestProcess.h"

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>
#include <wx/datetime.h>

namespace
{
using vindle_test::ScopedZone;

ZubDescStr u8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

std::string text_of(const ZubDescStr& s)
{
    // The length comes from the string itself and not from a terminator. The bytes are taken as
    // they are, so the result is readable text only for strings in UTF-8.
    return std::string(reinterpret_cast<const char*>(s.get_data()), s.get_byte_length());
}

// The date with that internal day number (ZubDate(0.0) is the internal 0).
ZubDate internal(double days)
{
    // Adding to day 0 bypasses the constructor's conversion from the external form. ZubDate(-0.25)
    // would be read as an external number and give the internal 0.25, whereas internal(-0.25)
    // stays a quarter day before day 0.
    return ZubDate(0.0) + days;
}

ZubDate at_ms(std::int64_t ms)
{
    return ZubDate(wxDateTime(wxLongLong(ms)));
}

std::int64_t ms_of(const ZubDate& date)
{
    // The first GetValue returns wxWidgets' own 64-bit class, the second its plain integer. The
    // date must be finite and in range, since an invalid wxDateTime has no usable value.
    return date.to_wx().GetValue().GetValue();
}

// Milliseconds since 1970 of a UTC date and time (glibc's timegm).
std::int64_t utc_ms(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                    int ms = 0)
{
    // The fields start at zero, years count from 1900 and months from 0. timegm ignores TZ, so
    // expected values stay the same inside any ScopedZone.
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return std::int64_t(timegm(&tm)) * 1000 + ms;
}

const ZubDescStr kXmlFormat = u8("%Y-%m-%d %H:%M:%S.%l");

// Whole seconds (towards -infinity) of milliseconds since 1970.
std::int64_t vindle_test_floor_seconds(std::int64_t ms)
{
    // Integer division cuts toward zero, which would turn -1 ms into second 0. Here -1 gives
    // -(1000 / 1000) = -1, and -1000 gives -(1999 / 1000) = -1.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

std::string utc_text(const ZubDate& date)
{
    return text_of(date.format(kXmlFormat, true, false));
}

} // namespace

TEST(ZubDateTest, NullInfinitiesAndCompare)
{
    ScopedZone zone("UTC");
    const ZubDate null;
    EXPECT_TRUE(null.is_null());
    // The bits are compared because null is a NaN, and a NaN is unequal even to itself.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(null.to_double()), ~std::uint64_t(0));
    EXPECT_TRUE(ZubDate(std::nan("")).is_null());
    EXPECT_TRUE(ZubDate::get_infinite_past().is_infinite_past());
    EXPECT_TRUE(ZubDate::get_infinite_future().is_infinite_future());
    EXPECT_FALSE(ZubDate::get_infinite_past().is_infinite_future());
    EXPECT_FALSE(ZubDate::get_infinite_future().is_null());
    EXPECT_FALSE(ZubDate(25569.0).is_null());

    const ZubDate past = ZubDate::get_infinite_past();
    const ZubDate future = ZubDate::get_infinite_future();
    const ZubDate a(25569.0), b(25569.5);
    // A null on either side gives 1, even null against null, so a result of 0 cannot be used to
    // detect a null date; is_null does that. Infinite dates order as expected and equal
    // themselves.
    struct Case
    {
        ZubDate x, y;
        int compare;      // ZubDate::compare
        int compare_item; // ZubComparator<ZubDate>::compare_item
    } cases[] = {
        {null, null, 1, 1},
        {null, a, 1, 1},
        {a, null, 1, 1},
        {a, b, -1, -1},
        {b, a, 1, 1},
        {a, a, 0, 0},
        {past, a, -1, -1},
        {a, future, -1, -1},
        {future, future, 0, 0},
        {past, past, 0, 0},
        {null, past, 1, 1},
        // Equal day numbers in the external form (-0.5 and 0.5 are one OLE date).
        {ZubDate(-0.5), ZubDate(0.5), 0, 0},
    };
    for (const Case& c : cases)
    {
        // Null and infinite dates format as empty text, so in a failure message an empty side
        // stands for one of those.
        const std::string where = utc_text(c.x) + " vs " + utc_text(c.y);
        EXPECT_EQ(ZubDate::compare(c.x, c.y), c.compare) << where;
        // The static function, the call operator and the older-style Compare must give the same
        // result, so code using one of them can switch to another without changing its order.
        EXPECT_EQ(ZubComparator<ZubDate>::compare_item(c.x, c.y, nullptr), c.compare_item) << where;
        EXPECT_EQ(ZubComparator<ZubDate>()(c.x, c.y), c.compare_item) << where;
        EXPECT_EQ(CZUBComparator<ZubDate>::Compare(c.x, c.y), c.compare_item) << where;
    }
}

TEST(ZubDateTest, ExternalFormOfNegativeDays)
{
    ScopedZone zone("UTC");
    const double inf = std::numeric_limits<double>::infinity();
    // In the external form the sign belongs to the whole day and the fraction still runs forward.
    // Internal -0.75 is day -1 plus 0.25 and becomes -1.25; -2.5 is day -3 plus 0.5 and becomes
    // -3.5. Whole days, positive numbers and infinities are unchanged.
    struct Case
    {
        double internal_days;
        double external;
    } cases[] = {
        {-0.75, -1.25}, {-0.25, -1.75},       {-1.0, -1.0}, {-2.5, -3.5}, {0.0, 0.0},
        {0.5, 0.5},     {25569.25, 25569.25}, {-inf, -inf}, {inf, inf},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(internal(c.internal_days).to_double(), c.external) << c.internal_days;
        // Subtracting internal day 0 exposes the internal number, so this checks the reverse
        // conversion made by the constructor.
        EXPECT_EQ(ZubDate(c.external) - internal(0.0), c.internal_days) << c.external;
    }
    // The OLE day 0 runs forward from 1899-12-30 on both sides of zero.
    EXPECT_EQ(ZubDate(-0.5) - internal(0.0), 0.5);
    EXPECT_TRUE(ZubDate::get_infinite_past().to_double() == -inf);
    EXPECT_TRUE(ZubDate(-inf).is_infinite_past());
}

TEST(ZubDateTest, ArithmeticAndTimeOfDay)
{
    ScopedZone zone("UTC");
    ZubDate date(25569.0);
    EXPECT_EQ((date + 1.5).to_double(), 25570.5);
    // The addition above returned a new date and left this one at 25569, so the result here is
    // 25568.75.
    date += -0.25;
    EXPECT_EQ(date.to_double(), 25568.75);
    EXPECT_EQ(ZubDate(25570.0) - ZubDate(25569.25), 0.75);
    EXPECT_TRUE((ZubDate() + 1.0).is_null());
    EXPECT_TRUE(std::isnan(ZubDate() - date));

    // Products with the reciprocals, not divisions: 5 s, 7 min and 17 ms are values where
    // the two differ.
    const double expected =
        5 * (1.0 / 24) + 7 * (1.0 / 1440) + 5 * (1.0 / 86400) + 17 * (1.0 / 86400000);
    EXPECT_EQ(ZubDate::make_time_of_day(5, 7, 5, 17), expected);
    EXPECT_NE(ZubDate::make_time_of_day(0, 0, 5, 0), 5 / 86400.0);
    EXPECT_EQ(ZubDate::make_time_of_day(0, 0, 5, 0), 5 * (1.0 / 86400));
    EXPECT_EQ(ZubDate::make_time_of_day(12, 0, 0, 0), 0.5);
    // Negative parts are not refused: -6 hours gives -6/24. The result can therefore be used as an
    // offset as well as a time of day.
    EXPECT_EQ(ZubDate::make_time_of_day(-6, 0, 0, 0), -0.25);

    EXPECT_EQ(ZubDate(25569.75).get_time_of_day(), 0.75);
    // Time of day is measured forward from the start of the day, so a quarter day before day 0 is
    // 0.75, that is 18:00 on the previous day.
    EXPECT_EQ(internal(-0.25).get_time_of_day(), 0.75);
    EXPECT_TRUE(std::isnan(ZubDate().get_time_of_day()));
}

TEST(ZubDateTest, WxConversionRoundsHalfMillisecondsUpward)
{
    ScopedZone zone("UTC");
    // 1/2048 day is exactly 42187.5 ms.
    struct Case
    {
        double internal_days;
        std::int64_t ms;
    } cases[] = {
        {25569.0, 0},
        {25569.0 + 1.0 / 2048, 42188},
        {25569.0 - 1.0 / 2048, -42187}, // upwards, not away from zero
        {25569.5, 43200000},
        {0.0, -2209161600000},
        {25569.0 + 3.0 / 2048, 126563}, // 126562.5
    };
    for (const Case& c : cases)
    {
        const wxDateTime wx = internal(c.internal_days).to_wx();
        ASSERT_TRUE(wx.IsValid()) << c.internal_days;
        EXPECT_EQ(wx.GetValue().GetValue(), c.ms) << c.internal_days;
    }
    // NaN, the infinities and day numbers whose milliseconds do not fit 64 bits give an invalid
    // wxDateTime instead of a wrapped one. In the other direction an invalid wxDateTime becomes a
    // null date.
    for (double days : {std::nan(""), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(), 1e300, -1e300})
        EXPECT_FALSE(internal(days).to_wx().IsValid()) << days;
    EXPECT_FALSE(ZubDate().to_wx().IsValid());

    EXPECT_TRUE(ZubDate(wxDateTime()).is_null());
    EXPECT_EQ(ZubDate(wxDateTime(wxLongLong(0))).to_double(), 25569.0);
    EXPECT_EQ(ZubDate(wxDateTime(wxLongLong(43200000))).to_double(), 25569.5);
    EXPECT_EQ(ZubDate(wxDateTime(wxLongLong(-86400000))).to_double(), 25568.0);
}

TEST(ZubDateTest, PosixSeconds)
{
    ScopedZone zone("UTC");
    EXPECT_EQ(ZubDate::from_time_t(0, true).to_double(), 25569.0);
    EXPECT_EQ(ZubDate::from_time_t(0, false).to_double(), 25569.0);
    EXPECT_EQ(ZubDate(25569.0).to_time_t(true), 0);
    EXPECT_EQ(ZubDate(25569.0).to_time_t(false), 0);
    EXPECT_EQ(ZubDate::from_time_t(86400, true).to_double(), 25570.0);
    // With the direct flag -1 is an ordinary second, the last one before 1970. Without it the same
    // number gives a null date, as checked further down.
    EXPECT_EQ(ZubDate::from_time_t(-1, true).to_double(), 25569.0 + -1 * (1.0 / 86400));

    struct Case
    {
        std::int64_t seconds;
        const char* utc; // GNU date -u -d @seconds
    } cases[] = {
        {2147483647, "2038-01-19 03:14:07.000"}, {2147483648, "2038-01-19 03:14:08.000"},
        {4102444800, "2100-01-01 00:00:00.000"}, {1393665630, "2014-03-01 09:20:30.000"},
        {-2, "1969-12-31 23:59:58.000"},         {-2208988800, "1900-01-01 00:00:00.000"},
    };
    for (const Case& c : cases)
    {
        const ZubDate date = ZubDate::from_time_t(c.seconds, false);
        EXPECT_EQ(utc_text(date), c.utc) << c.seconds;
        EXPECT_EQ(utc_text(ZubDate::from_time_t(c.seconds, true)), c.utc) << c.seconds;
        // The direct form keeps negative seconds, so -2 comes back as -2.
        EXPECT_EQ(date.to_time_t(true), c.seconds) << c.seconds;
        // Not direct: -1 for a date before 1970.
        EXPECT_EQ(date.to_time_t(false), c.seconds < 0 ? -1 : c.seconds) << c.seconds;
    }
    // Whole seconds come back from both kinds of dates (a plain truncation loses one in
    // about a quarter of them); fractions are still cut toward zero.
    std::mt19937_64 random(155);
    std::uniform_int_distribution<std::int64_t> seconds(-2208988800, 4102444800);
    for (int i = 0; i < 20000; ++i)
    {
        const std::int64_t s = seconds(random);
        ASSERT_EQ(ZubDate::from_time_t(s, true).to_time_t(true), s);
        ASSERT_EQ(ZubDate::from_time_t(s, false).to_time_t(true), s);
        // The extra 999 ms point away from zero, so cutting toward zero must return s on both
        // sides of 1970. For s = -2 the instant is -2999 ms and the result -2; rounding down would
        // give -3.
        ASSERT_EQ(at_ms(s * 1000 + (s < 0 ? -999 : 999)).to_time_t(true), s);
    }
    EXPECT_EQ(at_ms(1500).to_time_t(true), 1);
    EXPECT_EQ(at_ms(-1500).to_time_t(true), -1);

    int status = -1;
    // Confirms with the system's date command one of the texts in the table above, the first
    // second that does not fit a signed 32-bit counter.
    EXPECT_EQ(vindle_test::run_command("date -u -d @2147483648 '+%Y-%m-%d %H:%M:%S'", &status),
              "2038-01-19 03:14:08\n");
    EXPECT_EQ(status, 0);

    // -1 stands for "no date" when not direct.
    EXPECT_TRUE(ZubDate::from_time_t(-1, false).is_null());
    EXPECT_EQ(ZubDate().to_time_t(false), -1);
    EXPECT_EQ(ZubDate().to_time_t(true), -1);
    EXPECT_EQ(ZubDate::get_infinite_future().to_time_t(true), -1);
    EXPECT_EQ(ZubDate::get_infinite_future().to_time_t(false), -1);
    EXPECT_EQ(internal(1e300).to_time_t(true), -1);
    // Half a second before 1970 rounds to -500 ms: before 1970.
    EXPECT_EQ(at_ms(-500).to_time_t(false), -1);
    EXPECT_EQ(at_ms(999).to_time_t(false), 0);
    // Seconds beyond the millisecond range do not overflow.
    const ZubDate far = ZubDate::from_time_t(std::numeric_limits<std::int64_t>::max(), false);
    EXPECT_FALSE(far.is_null());
    EXPECT_GT(far.to_double(), 1e14);
}

TEST(ZubDateTest, FormatInUtcAndLocalZones)
{
    ScopedZone zone("Europe/Berlin");
    // The zone suffix was requested, yet a null date gives no text at all, not a lone offset. The
    // result still carries the UTF-8 encoding.
    const ZubDescStr formatted_null = ZubDate().format(kXmlFormat, true, true);
    EXPECT_EQ(text_of(formatted_null), "");
    EXPECT_EQ(formatted_null.get_encoding(), ZubEnc::utf8);
    EXPECT_EQ(text_of(ZubDate::get_infinite_future().format(kXmlFormat, false, true)), "");
    EXPECT_EQ(text_of(ZubDate::get_infinite_past().format(kXmlFormat, true, false)), "");

    const ZubDate march = at_ms(utc_ms(2014, 3, 1, 9, 20, 30, 123));
    // The last argument appends a space and the offset. The one before it selects UTC or local
    // time, so the same instant reads 09:20 in UTC and 10:20 in Berlin's winter time.
    EXPECT_EQ(text_of(march.format(kXmlFormat, true, true)), "2014-03-01 09:20:30.123 +0000");
    EXPECT_EQ(text_of(march.format(kXmlFormat, true, false)), "2014-03-01 09:20:30.123");
    EXPECT_EQ(text_of(march.format(kXmlFormat, false, false)), "2014-03-01 10:20:30.123");
    EXPECT_EQ(text_of(march.format(u8("%m-%d-%y %I:%M"), true, false)), "03-01-14 09:20");
    EXPECT_EQ(march.format(kXmlFormat, true, true).get_encoding(), ZubEnc::utf8);

    // Local offsets around the DST changes and beyond 1970..2038 (python3 zoneinfo).
    struct Case
    {
        std::int64_t seconds;
        const char* local;
    } cases[] = {
        {1389787200, "2014-01-15 13:00:00.000 +0100"},
        {1405425600, "2014-07-15 14:00:00.000 +0200"},
        {1396141199, "2014-03-30 01:59:59.000 +0100"},
        {1396141200, "2014-03-30 03:00:00.000 +0200"},
        {1414285199, "2014-10-26 02:59:59.000 +0200"},
        {1414285200, "2014-10-26 02:00:00.000 +0100"},
        {2224746000, "2040-07-01 11:00:00.000 +0200"},
        {4117996800, "2100-06-30 02:00:00.000 +0200"},
        {-711000000, "1947-06-21 23:00:00.000 +0300"},
        {-2000000000, "1906-08-16 21:26:40.000 +0100"},
        // Local mean time (+00:53:28): the wall time follows the whole-minute suffix.
        {-2500000000, "1890-10-11 20:26:20.000 +0053"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text_of(ZubDate::from_time_t(c.seconds, false).format(kXmlFormat, false, true)),
                  c.local)
            << c.seconds;

    {
        // The inner zone object lasts only for this block. Its destructor must put Berlin back,
        // which the final check relies on.
        ScopedZone utc("UTC");
        EXPECT_EQ(text_of(march.format(kXmlFormat, false, true)), "2014-03-01 09:20:30.123 +0000");
    }
    {
        ScopedZone new_york("America/New_York");
        EXPECT_EQ(text_of(march.format(kXmlFormat, false, true)), "2014-03-01 04:20:30.123 -0500");
    }
    // The zone is back.
    EXPECT_EQ(text_of(march.format(kXmlFormat, false, true)), "2014-03-01 10:20:30.123 +0100");
}

// Formats of numeric letters only are written without wxWidgets: they agree with the general
// formatter (reached by the same format with a trailing "%n") across years, zones, DST
// changes and the edges of the span written directly.
TEST(ZubDateTest, NumericFormatsAgreeWithTheGeneralFormatter)
{
    std::mt19937_64 random(128);
    // The range reaches past the years 1000 and 9999 on both sides, so the random instants fall
    // inside and outside the four-digit years. The fixed list adds the exact millisecond at each
    // edge.
    std::uniform_int_distribution<std::int64_t> spread(utc_ms(900, 1, 1), utc_ms(10100, 1, 1));
    std::vector<std::int64_t> instants = {utc_ms(1000, 1, 1),  utc_ms(999, 12, 31, 23, 59, 59, 999),
                                          utc_ms(9999, 12, 31, 23, 59, 59, 999), utc_ms(10000, 1, 1),
                                          utc_ms(1969, 12, 31, 23, 59, 59, 1),   0,
                                          1396141200000,        1414285199999};
    for (int i = 0; i < 300; ++i)
        instants.push_back(spread(random));
    for (const char* name : {"UTC", "Europe/Berlin", "America/New_York"})
    {
        ScopedZone zone(name);
        // The second format places an escaped percent directly before %H, so "%%%H" must be read
        // as a percent sign and then the hour. The third has no date part at all.
        for (const char* format : {"%Y-%m-%d %H:%M:%S.%l", "%d/%m/%Y %%%H%M%S %z", "%l"})
            for (const bool utc : {true, false})
                for (const std::int64_t ms : instants)
                {
                    const ZubDate date = at_ms(ms);
                    // The extra "%n" writes a newline, which is why one is appended to the direct
                    // result before the two are compared.
                    const std::string general =
                        text_of(date.format(u8((std::string(format) + "%n").c_str()), utc, false));
                    ASSERT_FALSE(general.empty()) << ms;
                    EXPECT_EQ(text_of(date.format(u8(format), utc, false)) + "\n", general)
                        << name << " " << format << " " << ms;
                    // The appended zone is the one "%z" writes.
                    EXPECT_EQ(text_of(date.format(u8(format), utc, true)),
                              text_of(date.format(u8((std::string(format) + " %z").c_str()), utc,
                                                  false)));
                }
    }
}

TEST(ZubDateTest, ParseLayers)
{
    ScopedZone zone("Europe/Berlin");
    // An offset in the text wins over the local zone: in July 10:20:30 +0100 is 09:20:30 UTC,
    // although Berlin is then at +0200. A clock time without seconds after a numeric date is not
    // taken, so "2014-07-01 10:20" means local midnight, 22:00 UTC the day before. Text after a
    // complete time is ignored.
    struct Case
    {
        const char* text;
        std::int64_t ms;
    } cases[] = {
        // The two zoned XML forms.
        {"2014-03-01 10:20:30.123 +0100", utc_ms(2014, 3, 1, 9, 20, 30, 123)},
        {"2014-07-01 10:20:30.123 +0100", utc_ms(2014, 7, 1, 9, 20, 30, 123)},
        {"2014-03-01 10:20:30 +0100", utc_ms(2014, 3, 1, 9, 20, 30)},
        {"2014-03-01 10:20:30 -05:30", utc_ms(2014, 3, 1, 15, 50, 30)},
        {"2014-03-01 10:20:30 Z", utc_ms(2014, 3, 1, 10, 20, 30)},
        // A clock time in Berlin's DST gap, given in UTC.
        {"2014-03-30 02:30:00 +0000", utc_ms(2014, 3, 30, 2, 30)},
        {"2040-07-01 11:00:00.000 +0200", utc_ms(2040, 7, 1, 9)},
        {"2014-12-31 23:59:60 +0000", utc_ms(2015, 1, 1)},
        // The date with what follows of a clock time and a zone, read as local time.
        {"2014-03-01", utc_ms(2014, 2, 28, 23)},
        {"2014-07-01 10:20:30", utc_ms(2014, 7, 1, 8, 20, 30)},
        {"2014-07-01 10:20:30 +0000", utc_ms(2014, 7, 1, 10, 20, 30)},
        {"2014-07-01   10:20:30garbage", utc_ms(2014, 7, 1, 8, 20, 30)},
        {"2014-07-01 10:20", utc_ms(2014, 6, 30, 22)},
        {"2040-07-01 11:00:00", utc_ms(2040, 7, 1, 9)},
        {"1947-06-21 23:00:00", utc_ms(1947, 6, 21, 20)},
        // The locale's forms (C.UTF-8) and the free-form parser.
        {"Sat Mar  1 10:20:30 2014", utc_ms(2014, 3, 1, 9, 20, 30)},
        {"03/01/14 10:20:30", utc_ms(2014, 3, 1, 9, 20, 30)},
        {"March 1, 2014 10:20", utc_ms(2014, 3, 1, 9, 20)},
        {"1 Jul 2040 11:00", utc_ms(2040, 7, 1, 9)},
    };
    for (const Case& c : cases)
    {
        ZubDate date;
        ASSERT_EQ(ZubDate::parse(date, u8(c.text)), 0) << c.text;
        EXPECT_EQ(ms_of(date), c.ms) << c.text << " gave " << utc_text(date);
    }

    // Failures leave the date as it was.
    // An out-of-range year-month-day does not reach the free-form parsers, which would
    // read a year 30 or a January 13th from these.
    for (const char* text : {"garbage", "", "2014-02-30", "2014-13-01 10:00:00 +0100", "2014-1-32"})
    {
        // The known start value shows whether a failed parse wrote to the date.
        ZubDate date(25569.0);
        EXPECT_EQ(ZubDate::parse(date, u8(text)), 1023) << text;
        EXPECT_EQ(date.to_double(), 25569.0) << text;
    }

    // Any encoding is read; a text that cannot become UTF-8 gives its conversion code.
    ZubDescStr utf16(ZubEnc::utf16_le);
    // A u literal is stored in the machine's byte order, so labelling it utf16_le holds on
    // little-endian machines.
    utf16.concatc_raw(u"2014-03-01 10:20:30.123 +0100", ZUB_STR_END, ZubEnc::utf16_le);
    ZubDate date;
    EXPECT_EQ(ZubDate::parse(date, utf16), 0);
    EXPECT_EQ(ms_of(date), utc_ms(2014, 3, 1, 9, 20, 30, 123));
    // 12345 is no encoding: no conversion leads from it (1097).
    ZubDescStr unconvertible(ZubEnc::unknown);
    unconvertible.concatc_raw("2014-03-01", ZUB_STR_END, 12345);
    // The four parsers are tried with the same text. Each must report the conversion code 1097 and
    // not the parse failure 1023, and leave its output at the start value.
    ZubDate untouched(25569.0);
    EXPECT_EQ(ZubDate::parse(untouched, unconvertible), 1097);
    EXPECT_EQ(ZubDate::parse_format(untouched, kXmlFormat, unconvertible), 1097);
    EXPECT_EQ(ZubDate::parse_free_form(untouched, unconvertible, false), 1097);
    double time_of_day = -1;
    EXPECT_EQ(ZubDate::parse_time_of_day(time_of_day, unconvertible), 1097);
    EXPECT_EQ(untouched.to_double(), 25569.0);
    EXPECT_EQ(time_of_day, -1);
}

// A zone offset in the text ("%z") is applied by wxWidgets against the local zone it read
// once per process, on first use; the check therefore runs in a fresh process whose first
// date operation happens in the zone under test.
TEST(ZubDateTest, ParseFormatWithZoneOffset)
{
    // This style starts the test binary again for the death test. The default style only forks, so
    // the child would inherit a zone offset already read by earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code: 0 only if the parse succeeded and gave 11:00 UTC. A
    // wrongly applied offset therefore shows as exit code 1.
    EXPECT_EXIT(
        {
            ScopedZone zone("Europe/Berlin");
            ZubDate date;
            const int code = ZubDate::parse_format(date, u8("%d %b %Y %H:%M:%S %z"),
                                                   u8("01 Jul 2014 11:00:00 +0000"));
            std::exit(code == 0 && ms_of(date) == utc_ms(2014, 7, 1, 11) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ZubDateTest, ParseFormat)
{
    ScopedZone zone("Europe/Berlin");
    // The number read by %l is a plain count of milliseconds, so ".5" means 5 ms and not half a
    // second. An offset may consist of hours alone, as in "+02". A format without a time gives
    // local midnight, which is 22:00 or 23:00 UTC of the previous day.
    struct Case
    {
        const char* format;
        const char* text;
        std::int64_t ms;
    } cases[] = {
        {"%Y%m%d%H%M%S", "20140301102030", utc_ms(2014, 3, 1, 9, 20, 30)},
        // A prefix that matches the whole format is enough.
        {"%Y%m%d%H%M%S", "20140301102030.250", utc_ms(2014, 3, 1, 9, 20, 30)},
        {"%d/%m/%Y", "1/3/2014", utc_ms(2014, 2, 28, 23)},
        {"%4Y-%2m-%2d %%", "2014-07-01 %", utc_ms(2014, 6, 30, 22)},
        {"%Y-%m-%d %H:%M:%S.%l", "2014-07-01 10:20:30.5", utc_ms(2014, 7, 1, 8, 20, 30, 5)},
        {"%Y-%m-%dT%H:%M:%S%z", "2014-07-01T10:20:30+02", utc_ms(2014, 7, 1, 8, 20, 30)},
        // Letters read by wxWidgets, placed on the local calendar afterwards.
        {"%d %b %Y", "01 Mar 2014", utc_ms(2014, 2, 28, 23)},
        {"%d %b %Y %H:%M", "01 Jul 2040 11:00", utc_ms(2040, 7, 1, 9)},
    };
    for (const Case& c : cases)
    {
        ZubDate date;
        ASSERT_EQ(ZubDate::parse_format(date, u8(c.format), u8(c.text)), 0)
            << c.format << " " << c.text;
        EXPECT_EQ(ms_of(date), c.ms) << c.format << " " << c.text << " gave " << utc_text(date);
    }

    // The cases cover impossible dates, hours and minutes just past their limit, a leading space
    // the format does not have, and a percent sign with no letter. For %z they add an offset of 24
    // hours, one with three digits and a zone name. Each gives 1023 and leaves the date alone.
    struct Failure
    {
        const char* format;
        const char* text;
    } failures[] = {
        {"%Y-%m-%d", "2014-02-29"},
        {"%Y-%m-%d", "2014-00-10"},
        {"%Y-%m-%d", " 2014-01-10"},
        {"%H:%M", "24:00"},
        {"%H:%M", "10:60"},
        {"%Y-%m-%d%", "2014-01-10"},
        {"%Y-%m-%d %3", "2014-01-10 1"},
        {"%z", "+2400"},
        {"%z", "+013"},
        {"%z", "UTC"},
        {"%Y%m%d", ""},
        {"%d %b %Y", "01 Foo 2014"},
    };
    for (const Failure& f : failures)
    {
        ZubDate date(25569.0);
        EXPECT_EQ(ZubDate::parse_format(date, u8(f.format), u8(f.text)), 1023)
            << f.format << " " << f.text;
        EXPECT_EQ(date.to_double(), 25569.0);
    }

    // Fields the format leaves out come from today's local date, at midnight.
    const std::time_t before = std::time(nullptr);
    ZubDate date;
    ASSERT_EQ(ZubDate::parse_format(date, u8("%H:%M"), u8("10:20")), 0);
    const std::time_t after = std::time(nullptr);
    const std::string local = text_of(date.format(u8("%Y-%m-%d %H:%M:%S.%l"), false, false));
    char day_before[16], day_after[16];
    std::tm tm{};
    std::strftime(day_before, sizeof day_before, "%Y-%m-%d", localtime_r(&before, &tm));
    std::strftime(day_after, sizeof day_after, "%Y-%m-%d", localtime_r(&after, &tm));
    EXPECT_TRUE(local == std::string(day_before) + " 10:20:00.000" ||
                local == std::string(day_after) + " 10:20:00.000")
        << local;
}

// Formats are checked before they reach wxWidgets, whose formatter recurses without end on
// a stray "%" for dates outside 1970..2038 and pads to any width it is given.
TEST(ZubDateTest, MalformedFormatsGive1023AndNothing)
{
    ScopedZone zone("Europe/Berlin");
    // One date before 1970, one inside 1970 to 2038 and one after it, because wxWidgets takes
    // different paths for them and a bad format has to be refused on each.
    const ZubDate dates[] = {internal(0.0), at_ms(utc_ms(2014, 3, 1, 9, 20, 30)),
                             at_ms(utc_ms(2200, 3, 1))};
    for (const char* format : {"%", "%-", "%5", "%5+", "%766666667d", "%65d",
                               "%99999999999999999999999d", "ab%", "%Y-%m-%d %", "% d", "%+",
                               "%Ey", "%Oy", "%q", "%k", "%s", "%5%%"})
    {
        for (const ZubDate& date : dates)
        {
            for (bool utc : {true, false})
            {
                SCOPED_TRACE(std::string(format) + " " + std::to_string(date.to_double()) +
                             (utc ? " utc" : " local"));
                // Starts as 0 so that 1023 can only come from this call. The code is needed to
                // tell a refused format from a null date, since both give empty text.
                int code = 0;
                const ZubDescStr text = date.format(u8(format), utc, true, &code);
                EXPECT_EQ(code, 1023);
                EXPECT_EQ(text_of(text), "");
                EXPECT_EQ(text.get_encoding(), ZubEnc::utf8);
            }
        }
    }
    // Widths up to 64 and every strftime letter still work, on any date.
    int code = -1;
    // Day 0 is 1899-12-30. Width 64 pads "30" with 62 spaces, "%%z" is a percent sign followed by
    // a plain z, and December 30 is day 364 of that year.
    EXPECT_EQ(text_of(internal(0.0).format(u8("%64d|%%|%%z|%j"), true, false, &code)),
              std::string(62, ' ') + "30|%|%z|364");
    EXPECT_EQ(code, 0);
    // The brackets keep the result non-empty and show that the text around the letter survives,
    // without fixing what each letter prints.
    for (char letter : std::string("aAbBcCdDeFgGhHIjlmMnprRStTuUVwWxXyYzZ%"))
    {
        const std::string format = std::string("[%") + letter + "]";
        for (const ZubDate& date : dates)
        {
            code = -1;
            const std::string text = text_of(date.format(u8(format.c_str()), false, false, &code));
            EXPECT_EQ(code, 0) << format;
            EXPECT_TRUE(text.size() >= 2 && text.front() == '[' && text.back() == ']') << format;
        }
    }
    // The C library's letters read the same on every date (the toolkit passes them to
    // strftime only within 1970..2038).
    const char* compound = "%C|%D|%e|%F|%h|%r|%R|%T|%u|%t|%n";
    EXPECT_EQ(text_of(at_ms(utc_ms(2014, 3, 1, 9, 20, 30)).format(u8(compound), true, false)),
              "20|03/01/14| 1|2014-03-01|Mar|09:20:30 AM|09:20|09:20:30|6|\t|\n");
    EXPECT_EQ(text_of(at_ms(utc_ms(2204, 3, 9, 19, 2, 3)).format(u8(compound), true, false)),
              "22|03/09/04| 9|2204-03-09|Mar|07:02:03 PM|19:02|19:02:03|5|\t|\n");
    EXPECT_EQ(text_of(internal(0.0).format(u8(compound), true, false)),
              "18|12/30/99|30|1899-12-30|Dec|12:00:00 AM|00:00|00:00:00|6|\t|\n");
}

// Widths are read with an overflow check when parsing too; wxWidgets' parser gets only
// formats that the formatter accepts.
TEST(ZubDateTest, MalformedParseFormatsGive1023)
{
    ScopedZone zone("Europe/Berlin");
    // Apart from the broken directive the texts fit their formats, so the refusal must come from
    // the format check. Cases with %b would otherwise reach wxWidgets' parser, while the purely
    // numeric ones are read without it.
    struct Case
    {
        const char* format;
        const char* text;
    } cases[] = {
        {"%9999999999Y", "2014"},
        {"%99999999999999999999999Y", "2014"},
        {"%65Y", "2014"},
        {"%Y-%m-%d %5+", "2014-01-10 1"},
        {"%d %b %Y %", "01 Mar 2014 %"},
        {"%d %b %-Y", "01 Mar 2014"},
        {"%d %b %999999999999Y", "01 Mar 2014"},
    };
    for (const Case& c : cases)
    {
        ZubDate date(25569.0);
        EXPECT_EQ(ZubDate::parse_format(date, u8(c.format), u8(c.text)), 1023) << c.format;
        EXPECT_EQ(date.to_double(), 25569.0) << c.format;
    }
    ZubDate date;
    // 64 is the largest width accepted, and it is an upper limit: the year stops at the dash after
    // four digits.
    ASSERT_EQ(ZubDate::parse_format(date, u8("%64Y-%m-%d"), u8("2014-03-01")), 0);
    EXPECT_EQ(ms_of(date), utc_ms(2014, 2, 28, 23));
}

// "%z" and "%Z" follow the zone rules of the conversion (the C library's, on 64-bit
// seconds): formatting with them and parsing back gives the instant, for dates across the
// calendar in three zones, against python3's zoneinfo.
TEST(ZubDateTest, ZoneLettersRoundTripInEveryZone)
{
    const ZubDescStr zoned_format = u8("%Y-%m-%d %H:%M:%S %z");
    // The reported case: 2200000000 s in UTC, first date operation of a fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char* name : {"UTC", "Europe/Berlin", "America/New_York"})
    {
        SCOPED_TRACE(name);
        EXPECT_EXIT(
            {
                ScopedZone zone(name);
                const ZubDate date = ZubDate::from_time_t(2200000000, true);
                ZubDate back;
                const std::string text = text_of(date.format(zoned_format, false, false));
                const int code = ZubDate::parse(back, u8(text.c_str()));
                std::exit(code == 0 && back.to_time_t(true) == 2200000000 ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
    {
        ScopedZone zone("UTC");
        EXPECT_EQ(text_of(ZubDate::from_time_t(2200000000, true).format(zoned_format, false, false)),
                  "2039-09-18 23:06:40 +0000");
    }

    std::mt19937_64 random(2026);
    // Years 1 to 9999 are what python's datetime can represent, so the oracle can answer for this
    // range.
    std::uniform_int_distribution<std::int64_t> spread(utc_ms(1, 1, 1), utc_ms(9999, 12, 31));
    std::vector<std::int64_t> seconds;
    // DST changes in Berlin and New York, before 1970, in 2014 and after 2038.
    for (std::int64_t s : {std::int64_t(-1700000000), std::int64_t(1396141200),
                           std::int64_t(1414285200), std::int64_t(1394348400),
                           std::int64_t(1414890000), std::int64_t(2216250000),
                           std::int64_t(2235603600), std::int64_t(4102444800)})
        for (int delta : {-3601, -1, 0, 1, 3600})
            seconds.push_back(s + delta);
    for (int i = 0; i < 1500; ++i)
        seconds.push_back(vindle_test_floor_seconds(spread(random)));

    // mkdtemp writes the final name into this array, so it has to be a writable buffer and not a
    // pointer to a literal.
    char folder_pattern[] = "/tmp/vindle-date-zone-XXXXXX";
    ASSERT_TRUE(mkdtemp(folder_pattern));
    const std::string folder = folder_pattern;
    {
        // Both streams are closed at the end of this block. Without that, python could read files
        // whose last part is still in the buffers.
        std::ofstream script(folder + "/zones.py");
        script << "import sys\n"
                  "from datetime import datetime, timedelta, timezone\n"
                  "from zoneinfo import ZoneInfo\n"
                  "zone = ZoneInfo(sys.argv[1])\n"
                  "epoch = datetime(1970, 1, 1, tzinfo=timezone.utc)\n"
                  "for line in open(sys.argv[2]):\n"
                  "    local = (epoch + timedelta(seconds=int(line))).astimezone(zone)\n"
                  "    offset = int(local.utcoffset().total_seconds())\n"
                  "    print(offset, local.tzname())\n";
        std::ofstream input(folder + "/seconds.txt");
        for (std::int64_t s : seconds)
            input << s << "\n";
    }
    for (const char* name : {"UTC", "Europe/Berlin", "America/New_York"})
    {
        SCOPED_TRACE(name);
        int status = -1;
        // The zone goes to the script as an argument, so its answers do not depend on the TZ value
        // of the test process.
        std::istringstream output(vindle_test::run_command(
            "python3 " + folder + "/zones.py " + name + " " + folder + "/seconds.txt", &status));
        ASSERT_EQ(status, 0);
        ScopedZone zone(name);
        std::size_t index = 0;
        for (std::string line; std::getline(output, line); ++index)
        {
            ASSERT_LT(index, seconds.size());
            const std::int64_t s = seconds[index];
            std::istringstream fields(line);
            long offset = 0;
            std::string abbreviation;
            fields >> offset >> abbreviation;
            const ZubDate date = ZubDate::from_time_t(s, true);
            // The wall time shown with the whole-minute offset, written the same way.
            const long minutes = offset / 60 * 60;
            char expected_offset[32];
            // The sign is written separately and the digits come from the absolute value;
            // otherwise a negative offset would put a minus sign into the hours and minutes.
            std::snprintf(expected_offset, sizeof expected_offset, "%c%02ld%02ld",
                          minutes < 0 ? '-' : '+', std::labs(minutes) / 3600,
                          std::labs(minutes) % 3600 / 60);
            const std::string text = text_of(date.format(u8("%Y-%m-%d %H:%M:%S %z|%Z"), false, false));
            // The expected wall time is produced by shifting the instant by the whole-minute
            // offset and formatting it as UTC, so it does not use the local conversion under test.
            const std::string wall =
                text_of(ZubDate::from_time_t(s + minutes, true).format(u8("%Y-%m-%d %H:%M:%S"), true,
                                                                        false));
            ASSERT_EQ(text, wall + " " + expected_offset + "|" + abbreviation) << s;
            for (bool utc : {false, true})
            {
                // Written once in local time and once in UTC. Either text carries its own offset,
                // so parse and parse_format must both return the same second, even in the hour
                // that occurs twice in autumn.
                const std::string zoned = text_of(date.format(zoned_format, utc, false));
                ZubDate back;
                ASSERT_EQ(ZubDate::parse(back, u8(zoned.c_str())), 0) << zoned;
                EXPECT_EQ(back.to_time_t(true), s) << zoned;
                ASSERT_EQ(ZubDate::parse_format(back, zoned_format, u8(zoned.c_str())), 0)
                    << zoned;
                EXPECT_EQ(back.to_time_t(true), s) << zoned;
            }
            EXPECT_EQ(text_of(date.format(u8("%Z %z"), true, false)), "UTC +0000");
        }
        // The loop ends with python's output, so without this check a shortened output would pass
        // unnoticed.
        EXPECT_EQ(index, seconds.size());
    }
    std::filesystem::remove_all(folder);
}

TEST(ZubDateTest, ParseTimeOfDayAndFreeForm)
{
    ScopedZone zone("Europe/Berlin");
    double time_of_day = -1;
    ASSERT_EQ(ZubDate::parse_time_of_day(time_of_day, u8("10:20:30")), 0);
    // Exact equality is possible because both sides use the same products. A value built by
    // dividing seconds by 86400 could differ in the last bit.
    EXPECT_EQ(time_of_day, ZubDate::make_time_of_day(10, 20, 30, 0));
    ASSERT_EQ(ZubDate::parse_time_of_day(time_of_day, u8("11:05 PM")), 0);
    EXPECT_EQ(time_of_day, ZubDate::make_time_of_day(23, 5, 0, 0));
    time_of_day = -1;
    EXPECT_EQ(ZubDate::parse_time_of_day(time_of_day, u8("garbage")), 1023);
    EXPECT_EQ(time_of_day, -1);

    // These texts name no zone, so the flag decides how they are read: 10:20 in July is 08:20 UTC
    // as Berlin time and 10:20 UTC with the flag set.
    struct Case
    {
        const char* text;
        bool utc;
        std::int64_t ms;
    } cases[] = {
        {"March 1, 2014 10:20", false, utc_ms(2014, 3, 1, 9, 20)},
        {"March 1, 2014 10:20", true, utc_ms(2014, 3, 1, 10, 20)},
        {"July 1, 2014 10:20", false, utc_ms(2014, 7, 1, 8, 20)},
        {"July 1, 2014 10:20", true, utc_ms(2014, 7, 1, 10, 20)},
        {"July 1, 2040 10:20", false, utc_ms(2040, 7, 1, 8, 20)},
    };
    for (const Case& c : cases)
    {
        ZubDate date;
        ASSERT_EQ(ZubDate::parse_free_form(date, u8(c.text), c.utc), 0) << c.text;
        EXPECT_EQ(ms_of(date), c.ms) << c.text << " utc " << c.utc << " gave " << utc_text(date);
    }
    ZubDate date(25569.0);
    // Unlike parse, the free-form parser reports 0 for unreadable text and sets the date to null.
    // Callers have to test is_null, not just the code.
    EXPECT_EQ(ZubDate::parse_free_form(date, u8("garbage"), false), 0);
    EXPECT_TRUE(date.is_null());
}

TEST(ZubDateTest, NowFollowsTheClock)
{
    ScopedZone zone("UTC");
    const std::time_t before = std::time(nullptr);
    const ZubDate now = ZubDate::now();
    const std::time_t after = std::time(nullptr);
    // to_time_t drops the fraction of a second, so the result still lies between two readings of a
    // clock that counts whole seconds.
    EXPECT_GE(now.to_time_t(false), before);
    EXPECT_LE(now.to_time_t(false), after);
}

// Day numbers, UTC texts, Berlin texts with offsets and parsing back, against python3's
// datetime and zoneinfo on seeded random instants from 1900 to 2200.
TEST(ZubDateTest, AgreesWithPythonZoneinfo)
{
    ScopedZone zone("Europe/Berlin");
    std::mt19937_64 random(1155);
    std::uniform_int_distribution<std::int64_t> spread(utc_ms(1900, 1, 1), utc_ms(2200, 1, 1));
    std::vector<std::int64_t> instants;
    // Both DST changes of 2014 and of 2040, to the second.
    for (std::int64_t s : {std::int64_t(1396141200), std::int64_t(1414285200),
                           std::int64_t(2216250000), std::int64_t(2234998800)})
        for (int delta : {-1, 0, 1, 1799, 3600})
            instants.push_back((s + delta) * 1000);
    for (int i = 0; i < 3000; ++i)
        instants.push_back(spread(random));

    char folder_pattern[] = "/tmp/vindle-date-test-XXXXXX";
    ASSERT_TRUE(mkdtemp(folder_pattern));
    const std::string folder = folder_pattern;
    {
        std::ofstream script(folder + "/dates.py");
        // The script prints five fields: the milliseconds recovered from the day number, the UTC
        // and the local stamp, the offset, and whether the wall time is ambiguous. It finds that
        // by comparing the offsets of the two readings of the same wall time. An underscore joins
        // date and time so that each stamp is one field.
        script << "import sys\n"
                  "from datetime import datetime, timedelta, timezone\n"
                  "from zoneinfo import ZoneInfo\n"
                  "berlin = ZoneInfo('Europe/Berlin')\n"
                  "epoch = datetime(1970, 1, 1, tzinfo=timezone.utc)\n"
                  "for line in open(sys.argv[1]):\n"
                  "    ms, days = int(line.split()[0]), float(line.split()[1])\n"
                  "    instant = epoch + timedelta(milliseconds=ms)\n"
                  "    back = datetime(1899, 12, 30) + timedelta(days=days)\n"
                  "    back_ms = round((back - datetime(1970, 1, 1)) / timedelta(microseconds=1)"
                  " / 1000)\n"
                  "    local = instant.astimezone(berlin)\n"
                  "    wall = local.replace(tzinfo=None)\n"
                  "    ambiguous = wall.replace(fold=0).replace(tzinfo=berlin).utcoffset() != "
                  "wall.replace(fold=1).replace(tzinfo=berlin).utcoffset()\n"
                  "    stamp = lambda d: d.strftime('%Y-%m-%d_%H:%M:%S.') + '%03d' % "
                  "(d.microsecond // 1000)\n"
                  "    print(back_ms, stamp(instant), stamp(local), "
                  "local.strftime('%z'), int(ambiguous))\n";
        std::ofstream input(folder + "/instants.txt");
        // Seventeen digits are enough to restore a double exactly. From 1900 on the day numbers
        // are positive, so the external form is a plain day count that python can add to
        // 1899-12-30.
        input.precision(17);
        for (std::int64_t ms : instants)
            input << ms << " " << at_ms(ms).to_double() << "\n";
    }
    int status = -1;
    std::istringstream output(vindle_test::run_command(
        "python3 " + folder + "/dates.py " + folder + "/instants.txt", &status));
    // The output is already in memory, so the folder can go before the status check, which would
    // leave the test early on failure.
    std::filesystem::remove_all(folder);
    ASSERT_EQ(status, 0);

    std::size_t index = 0;
    for (std::string line; std::getline(output, line); ++index)
    {
        ASSERT_LT(index, instants.size());
        const std::int64_t ms = instants[index];
        std::istringstream fields(line);
        std::int64_t back_ms = 0;
        std::string utc, local, offset;
        int ambiguous = 0;
        fields >> back_ms >> utc >> local >> offset >> ambiguous;
        // Position 10 is right after the ten characters of the date, where the script put its
        // underscore.
        for (std::string* text : {&utc, &local})
            (*text)[10] = ' ';
        const ZubDate date = at_ms(ms);
        // The day number read back by python's datetime.
        EXPECT_EQ(back_ms, ms) << ms;
        EXPECT_EQ(utc_text(date), utc) << ms;
        const std::string zoned = text_of(date.format(kXmlFormat, false, true));
        EXPECT_EQ(zoned, local + " " + offset) << ms;

        ZubDate parsed;
        ASSERT_EQ(ZubDate::parse(parsed, u8(zoned.c_str())), 0) << zoned;
        EXPECT_EQ(ms_of(parsed), ms) << zoned;
        // The explicit +0000 must be obeyed although the process runs in Berlin's zone.
        ASSERT_EQ(ZubDate::parse(parsed, u8((utc + " +0000").c_str())), 0) << utc;
        EXPECT_EQ(ms_of(parsed), ms) << utc;
        // A local wall time alone names one instant unless the clock went back over it.
        if (!ambiguous)
        {
            // The text has no offset, so parse_format must apply Berlin's rules for that date by
            // itself. In a repeated hour either instant would fit, which is why those are left
            // out.
            ASSERT_EQ(ZubDate::parse_format(parsed, kXmlFormat, u8(local.c_str())), 0) << local;
            EXPECT_EQ(ms_of(parsed), ms) << local;
        }
    }
    EXPECT_EQ(index, instants.size());
}
