// The Date built-in under TZ=UTC (the test process's zone), the fixed local offset in other
// zones through the script runner (the offset is taken once per process), and the ZubDate
// value description.
#include "Zub/zublib/script/ZubJavaScriptDate.h"

#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/script/ZubNativeBinding.h"
#include "tests/Zub/zublib/script/PeerTestSupport.h"
#include "tests/Zub/zublib/script/ScriptCases.h"
#include "tests/Zub/zublib/script/ScriptHost.h"
#include "tests/Zub/zublib/script/ScriptTestSupport.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <wx/datetime.h>

namespace
{
using script_test::ScriptHost;

using script_test::run_script;
using SCase = script_test::SScriptCase;

void expect_cases(const SCase* cases, std::size_t count)
{
    script_test::expect_script_cases(cases, count);
}

TEST(ZubJavaScriptDateTest, UtcAndConstructorFollowTheCalendar)
{
    // Year 99 becomes 1999, while 100 and -1 are taken as they are. Fields out of range carry
    // upward: in (2000, 1, 29, 25, 61, 61, 1001) the 1001 ms make 1 s and 1 ms, 62 s make 1 min 2
    // s, 62 min make 1 h 2 min, and 26 h make a day and 2 h, so February 29 becomes March 1,
    // 02:02:02.001. The range ends at 8.64e15 ms inclusive, and one more gives NaN. new Date()
    // comes in whole seconds, so its milliseconds are 0.
    static const SCase cases[] = {
        {"Date.UTC(2000, 0)", "946684800000"},
        {"Date.UTC(275760, 8, 13) == 8.64e15", "true"},
        {"Date.UTC(275760, 8, 13, 0, 0, 0, 1)", "NaN"},
        {"Date.UTC(-271821, 3, 20) == -8.64e15", "true"},
        {"new Date(Date.UTC(99, 0)).getUTCFullYear()", "1999"},
        {"new Date(2000, 0).toString()", "2000-01-01 00:00:00"},
        {"new Date(2000, -1, 1).toString()", "1999-12-01 00:00:00"},
        {"new Date(2000, 12, 1).toString()", "2001-01-01 00:00:00"},
        {"new Date(2000, 1, 29, 25, 61, 61, 1001).toUTCString()", "2000-03-01 02:02:02.001 +0000"},
        {"new Date(99, 0, 1).getFullYear()", "1999"},
        {"new Date(100, 0, 1).getFullYear()", "100"},
        {"new Date(-1, 11, 31).getFullYear()", "-1"},
        {"new Date(2000, 0, NaN).getTime()", "NaN"},
        {"new Date().getMilliseconds()", "0"},
        {"typeof Date()", "string"},
        {"typeof Date(0) == typeof new Date().toString()", "true"},
        {"typeof new Date()", "object"},
        {"new Date('2024-01-02 03:04:05 +0000').getTime()", "1704164645000"},
        {"new Date('2024-01-02 03:04:05').getTime()", "1704164645000"},
        {"new Date('bogus').getTime()", "NaN"},
        {"Date.parse('2024-13-01')", "NaN"},
        {"Date.parse()", "NaN"},
        {"new Date(1.9).getTime()", "1"},
        {"new Date(-1.9).getTime()", "-1"},
        {"new Date(true).getTime()", "1"},
        // A Date argument goes through its text (no hint means the string hint for a Date).
        {"new Date(new Date(5)).getTime()", "0"},
        {"new Date(8.64e15 + 1).getTime()", "NaN"},
    };
    expect_cases(cases, std::size(cases));
    // A year alone is refused with an Error, whereas Date.parse() without arguments answers NaN.
    EXPECT_EQ(run_script("try { Date.UTC(2000); } catch (e) { out(e.name + ': ' + e.message); }"),
              "Error: not enough parameters for Date.UTC\n");
}

TEST(ZubJavaScriptDateTest, TextFormsAndGetters)
{
    // An invalid date gives empty text and NaN from its getters, and throws nothing. getYear()
    // takes 1900 off 1999 but gives 2005 and 1899 in full. Time -1 is 1969-12-31 23:59:59.999, a
    // Wednesday, hence day 3, while time 0 is a Thursday, day 4. Subtracting from a date uses its
    // number, but adding '' uses its text.
    static const SCase cases[] = {
        {"new Date(0).toString()", "1970-01-01 00:00:00"},
        {"new Date(0).toUTCString()", "1970-01-01 00:00:00.000 +0000"},
        {"new Date(0).toGMTString()", "1970-01-01 00:00:00.000 +0000"},
        {"new Date(-1000).toSource()", "new Date(-1000)"},
        {"new Date(1).toDateString() + '|' + new Date(1).toTimeString()", "1970-01-01|00:00:00"},
        {"'[' + new Date(NaN).toString() + '][' + new Date(NaN).toSource() + ']'", "[][]"},
        {"'[' + new Date(NaN).toUTCString() + new Date(NaN).toLocaleString() + ']'", "[]"},
        {"new Date(0) + ''", "1970-01-01 00:00:00"},
        {"new Date(5) - 0", "5"},
        {"new Date(1999, 5, 1).getYear()", "99"},
        {"new Date(2005, 5, 1).getYear()", "2005"},
        {"new Date(1899, 5, 1).getYear()", "1899"},
        {"new Date(0).getTimezoneOffset()", "0"},
        {"new Date(NaN).getTimezoneOffset()", "NaN"},
        {"new Date(NaN).getDay()", "NaN"},
        {"new Date(-1).getUTCMilliseconds() + ' ' + new Date(-1).getUTCFullYear()", "999 1969"},
        {"new Date(-1).getUTCDay() + ' ' + new Date(0).getDay()", "3 4"},
        {"new Date(Date.UTC(2024, 1, 29, 23, 59, 58, 7)).getUTCDate()", "29"},
        {"new Date(Date.UTC(2023, 2, 1)).getUTCMonth()", "2"},
        {"new Date(-8.64e15).getUTCFullYear()", "-271821"},
    };
    expect_cases(cases, std::size(cases));
}

TEST(ZubJavaScriptDateTest, SettersFollowTheirComponentRules)
{
    // A missing first argument is not treated alike: setHours() puts the hour to 0, setMinutes()
    // changes nothing, setFullYear() gives year 0 with the month kept, and setTime() makes the
    // date invalid. Values out of range carry: month 13 is February of 2001, day 0 is the last of
    // May, and -1 ms turns 30.400 s into 29.999. An invalid date stays invalid when its year or
    // hour is set, and a setter returns the time it stored.
    static const SCase cases[] = {
        // 2000-06-15 10:20:30.400 UTC
        {"new Date(961064430400).setHours() == Date.UTC(2000, 5, 15, 0, 20, 30, 400)", "true"},
        {"new Date(961064430400).setMinutes()", "961064430400"},
        {"new Date(961064430400).setSeconds(1, 2) == Date.UTC(2000, 5, 15, 10, 20, 1, 2)",
         "true"},
        {"new Date(961064430400).setUTCMilliseconds(-1) == Date.UTC(2000, 5, 15, 10, 20, 29, 999)",
         "true"},
        {"new Date(961064430400).setMonth(13) == Date.UTC(2001, 1, 15, 10, 20, 30, 400)", "true"},
        {"new Date(961064430400).setDate(0) == Date.UTC(2000, 4, 31, 10, 20, 30, 400)", "true"},
        {"(function () { var d = new Date(961064430400); d.setFullYear();"
         " return d.getUTCFullYear() + ' ' + d.getUTCMonth(); })()",
         "0 5"},
        {"new Date(961064430400).setYear(5) == Date.UTC(1905, 5, 15, 10, 20, 30, 400)", "true"},
        {"new Date(NaN).setFullYear(2001)", "NaN"},
        {"new Date(NaN).setHours(1)", "NaN"},
        {"new Date(5).setTime()", "NaN"},
        {"new Date(5).setTime(undefined)", "NaN"},
        {"new Date(5).setTime(7.8)", "7"},
        {"new Date(5).setTime(9e15)", "NaN"},
        {"(function () { var d = new Date(5); d.setTime(); return d.getTime(); })()", "NaN"},
        {"(function () { var d = new Date(0); var r = d.setUTCHours(2); return r == d.getTime() "
         "&& r == 7200000; })()",
         "true"},
    };
    expect_cases(cases, std::size(cases));
    // A failed conversion leaves the date as it was and its exception goes on.
    EXPECT_EQ(run_script("var d = new Date(0);"
                  "try { d.setHours({valueOf: function () { throw 3; }}); } catch (e) { out(e); }"
                  "out(d.getTime());"
                  "try { d.setUTCMinutes(1, {valueOf: function () { throw 4; }}); }"
                  "catch (e) { out(e); } out(d.getTime());"),
              "3\n0\n4\n0\n");
    EXPECT_EQ(run_script("try { new Date(2000, {valueOf: function () { throw 5; }}); }"
                  "catch (e) { out(e); }"),
              "5\n");
}

TEST(ZubJavaScriptDateTest, PrototypeHoldsTheInvalidDateAndRefusesOtherThis)
{
    // Date.prototype is itself a Date, so its own methods work on it and show an invalid date. The
    // methods check the native type of this: a plain object and the number 5 are both refused with
    // a TypeError.
    EXPECT_EQ(run_script("out(Date.prototype.getTime()); out(Date.prototype.toString() == '');"
                  "try { Date.prototype.getTime.call({}); } catch (e) {"
                  "  out(e.name + ': ' + e.message); }"
                  "try { Date.prototype.setTime.call(5, 1); } catch (e) { out(e.name); }"
                  "out(new Date(0).constructor == Date);"
                  "out(Object.prototype.toString.call(new Date(0)));"),
              "NaN\ntrue\nTypeError: 'this' object not of expected type Date\nTypeError\ntrue\n"
              "[object Date]\n");
}

TEST(ZubJavaScriptDateTest, CalendarArithmeticAtItsEdges)
{
    using D = ZubJavaScriptDate;
    // The invalid date is the smallest 64-bit value.
    ZubJavaScriptDate date;
    EXPECT_EQ(date.get_raw_time(), D::invalid_time);
    EXPECT_TRUE(std::isnan(date.get_time()));
    // Fractions are cut toward zero, so -0.5 gives 0 and not -1; a value outside the date range
    // stores invalid_time.
    date.set_time(-0.5);
    EXPECT_EQ(date.get_raw_time(), 0);
    date.set_time(1e300);
    EXPECT_EQ(date.get_raw_time(), D::invalid_time);

    // Times before 1970 need a floor, not a cut: -1 ms lies in day -1, and its time within the day
    // counts up from that midnight, 86400000 - 1 = 86399999.
    EXPECT_EQ(D::day(-1), -1);
    EXPECT_EQ(D::time_within_day(-1), 86399999);
    EXPECT_EQ(D::year_from_time(-1), 1969);
    EXPECT_EQ(D::year_from_time(D::day_from_year(2001) * 86400000 - 1), 2000);
    EXPECT_EQ(D::year_from_time(D::day_from_year(2000) * 86400000), 2000);
    EXPECT_EQ(D::month_from_time(D::make_day(2000, 2, 1) * 86400000), 2);
    // 2000 is a leap year and keeps February 29; 1900 is not, so its day 29 rolls over to March 1.
    EXPECT_EQ(D::date_from_time(D::make_day(2000, 1, 29) * 86400000), 29);
    EXPECT_EQ(D::date_from_time(D::make_day(1900, 1, 29) * 86400000), 1);
    // Month -13 is two years back plus 11: -13 = -2 * 12 + 11, December 1998.
    EXPECT_EQ(D::make_day(2000, -13, 1), D::make_day(1998, 11, 1));
    EXPECT_TRUE(std::isnan(D::make_day(1e308, 0, 1) * 0 + D::make_day(INFINITY, 0, 1)));
    EXPECT_TRUE(std::isnan(D::time_clip(-8.64e15 - 1)));
    EXPECT_EQ(D::time_clip(-8.64e15), -8.64e15);
    EXPECT_TRUE(std::isnan(D::year_from_time(NAN)));
}

// A script run by the runner program in the given zone.
std::string run_in_zone(const std::string& zone, const std::string& source)
{
    // The first six characters stop before the slash of "Europe/Paris" and "America/New_York",
    // giving date-zone-Europe.js and date-zone-Americ.js; a slash in the name would point into a
    // directory. Zones that begin with the same six letters share one file.
    const std::filesystem::path script =
        std::filesystem::path(testing::TempDir()) / ("date-zone-" + zone.substr(0, 6) + ".js");
    std::ofstream(script) << source;
    return vindle_test::run_command("env TZ=" + zone + " " +
                                    vindle_test::shell_quoted(ZUB_SCRIPT_RUNNER_PATH) + " " +
                                    vindle_test::shell_quoted(script.string()));
}

TEST(ZubJavaScriptDateTest, LocalTimeIsTheFixedStandardOffset)
{
    // In Paris the component methods use +1 h in July as in January, so 12:00 UTC reads as hour 13
    // in both, while toString() and toUTCString() follow the zone's summer rule and show 14:00.
    // The constructor uses the fixed hour too: local 12:00 is 11:00 UTC. 23:30 UTC on July 15 is
    // 00:30 on July 16, a Tuesday (2), and setHours(5) then gives 05:30 local, which is 04:30 UTC.
    const std::string source =
        "var w = new Date(Date.UTC(2024, 0, 15, 12)), s = new Date(Date.UTC(2024, 6, 15, 12));"
        "out(w.getTimezoneOffset() + ' ' + s.getTimezoneOffset());"
        "out(w.getHours() + ' ' + w.toString());"
        "out(s.getHours() + ' ' + s.toString() + ' ' + s.toUTCString());"
        "out(new Date(2024, 6, 15, 12).getTime() == Date.UTC(2024, 6, 15, 11));"
        "var d = new Date(Date.UTC(2024, 6, 15, 23, 30)); out(d.getDate() + ' ' + d.getDay());"
        "out(d.setHours(5) == Date.UTC(2024, 6, 16, 4, 30));";
    EXPECT_EQ(run_in_zone("Europe/Paris", source),
              "-60 -60\n13 2024-01-15 13:00:00\n13 2024-07-15 14:00:00 2024-07-15 "
              "14:00:00.000 +0200\ntrue\n16 2\ntrue\n");
    // The sign is UTC minus local time: 300 minutes is five hours behind, so time 0 reads as 19:00
    // of the day before.
    EXPECT_EQ(run_in_zone("America/New_York", "out(new Date(0).getTimezoneOffset());"
                                              "out(new Date(0).getHours());"),
              "300\n19\n");
}

// ---- The ZubDate value description -------------------------------------------------------

TEST(ZubJavaScriptDateTest, DateMembersAreShownAsDateObjects)
{
    ScriptHost host;
    ZubInterpretStack& stack = host.env.stack;
    const ZubInterpreter::SNativeTypeDesc& type = ZubInterpreter::native_type_date;

    ZubDate field;
    ZubIGCVariant value(&stack);
    ASSERT_EQ(ZubJavaScriptDate::make(stack, 0, value.value), 0);
    ASSERT_EQ(type.set(stack, field, value.value), 0);
    // Time 0 must come out as 25569.0 in ZubDate's double form; the same value is used again below
    // to spot a changed field.
    EXPECT_EQ(field.to_double(), 25569.0);

    value.value.set_string(script_test::u8("2024-01-02 03:04:05 +0000"));
    ASSERT_EQ(type.set(stack, field, value.value), 0);
    EXPECT_EQ(field.to_wx().GetValue().GetValue(), 1704164645000);

    // The 123 ms must survive both set() and get(), so rounding to seconds in either would show.
    value.value.set_number(1704164645123.0);
    ASSERT_EQ(type.set(stack, field, value.value), 0);
    ZubIGCVariant read(&stack);
    ASSERT_EQ(type.get(stack, field, read.value), 0);
    ZubJavaScriptDate* date = nullptr;
    ASSERT_TRUE(read.value.as_object(date));
    EXPECT_EQ(date->get_raw_time(), field.to_wx().GetValue().GetValue());
    EXPECT_EQ(date->get_raw_time(), 1704164645123);
    EXPECT_EQ(date->get_prototype(stack),
              host.env.get_class_prototype(ZubDescStr("Date", ZUB_STR_END, ZubEnc::us_ascii)));

    // Unreadable text is not an error for the setter: it returns 0 and leaves a null field, and a
    // null field reads back as a Date holding NaN.
    value.value.set_string(script_test::u8("bogus"));
    ASSERT_EQ(type.set(stack, field, value.value), 0);
    EXPECT_TRUE(field.is_null());
    ASSERT_EQ(type.get(stack, field, read.value), 0);
    ASSERT_TRUE(read.value.as_object(date));
    EXPECT_TRUE(std::isnan(date->get_time()));

    // A conversion failure of the constructor is the setter's status; the field stays.
    field = ZubDate(25569.0);
    // Both conversions throw, so set() fails whichever of them it tries first.
    ASSERT_EQ(host.run("var thrower = {valueOf: function () { throw 1; }, "
                       "toString: function () { throw 1; }};")
                  .status,
              0);
    ZubIGCVariant thrower(&stack);
    ZubScriptableObject* global = nullptr;
    ASSERT_TRUE(host.env.global_object.as_object(global));
    ASSERT_EQ(ZubScriptableObject::get_member(global, script_test::id_of("thrower"), stack,
                                              thrower.value),
              0);
    EXPECT_EQ(type.set(stack, field, thrower.value), 2017);
    EXPECT_EQ(field.to_double(), 25569.0);
    // The failed set() leaves the script's exception pending on the stack; it is cleared so that
    // it does not outlast the check.
    stack.clear_pending_exception();
}
} // namespace
