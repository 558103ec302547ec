// The Date calendar against independent peers: python3's datetime for the days of the years
// 1 to 9999 and a days-from-civil formula in python3 out to ±8.64e15 ms, GNU date for the
// UTC fields of random instants, and GNU date for the local text forms in two zones.
#include "Zub/zublib/script/ZubJavaScriptDate.h"

#include "tests/Zub/zublib/script/PeerTestSupport.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using D = ZubJavaScriptDate;
using script_test::have;
using script_test::lines_of;
using vindle_test::run_command;
using vindle_test::shell_quoted;

std::string write_script(const std::string& name, const std::string& text)
{
    const std::filesystem::path path = std::filesystem::path(testing::TempDir()) / name;
    // The stream is a temporary, closed at the end of its statement, so the text is written out
    // before the path goes to another process. A file of the same name is overwritten.
    std::ofstream(path) << text;
    return path.string();
}

// Writes year, month from 1, day, weekday, hour, minute, second and millisecond in the order
// UtcFieldsAgreeWithGnuDate formats GNU date's answer. week_day() counts from Sunday as 0, so
// adding 6 modulo 7 makes Monday 0 and Sunday 6. The floors are needed because %.0f rounds:
// 3599999 ms is 0.9999997 hours and would print as hour 1 without them.
std::string fields_of(double t)
{
    char text[160];
    std::snprintf(text, sizeof text, "%.0f %.0f %.0f %.0f %.0f %.0f %.0f %.0f",
                  D::year_from_time(t), D::month_from_time(t) + 1, D::date_from_time(t),
                  std::fmod(D::week_day(t) + 6, 7), std::floor(D::time_within_day(t) / 3600000),
                  std::fmod(std::floor(D::time_within_day(t) / 60000), 60),
                  std::fmod(std::floor(D::time_within_day(t) / 1000), 60),
                  std::fmod(D::time_within_day(t), 1000));
    return text;
}

TEST(ZubJavaScriptDatePeerTest, MakeDayAgreesWithPythonOverTheWholeRange)
{
    if (!have("python3"))
        GTEST_SKIP() << "python3 is not installed";
    // Python gives each (year, month, day) its day number since 1970: datetime for the
    // years 1 to 9999, the days-from-civil formula beyond.
    const std::string script = write_script("makeday.py", R"(import datetime, random
def civil(y, m, d):
    y -= m <= 2
    era = y // 400
    yoe = y - era * 400
    doy = (153 * (m + (-3 if m > 2 else 9)) + 2) // 5 + d - 1
    doe = yoe * 365 + yoe // 4 - yoe // 100 + doy
    return era * 146097 + doe - 719468
epoch = datetime.date(1970, 1, 1)
rng = random.Random(73)
for y in list(range(1, 10000, 7)) + [rng.randint(-271821, 275759) for _ in range(3000)]:
    m = rng.randint(1, 12)
    d = rng.randint(1, 28 if m == 2 else 30)
    days = (datetime.date(y, m, d) - epoch).days if 1 <= y <= 9999 else civil(y, m, d)
    assert 1 > y or y > 9999 or days == civil(y, m, d)
    print(y, m, d, days)
)");
    const auto lines = lines_of(run_command("python3 " + shell_quoted(script)));
    // The fixed seed gives the same dates on each run: 1429 years stepped by 7 and 3000 random
    // ones, 4429 lines. The count check keeps a script that stopped early from passing on few
    // comparisons.
    ASSERT_GT(lines.size(), 4000u);
    for (const std::string& line : lines)
    {
        std::istringstream in(line);
        double y = 0, m = 0, d = 0, days = 0;
        in >> y >> m >> d >> days;
        const double day = D::make_day(y, m - 1, d);
        ASSERT_EQ(day, days) << line;
        // Noon of that day, 43200000 ms in, so the way back from time to fields is tried inside
        // the day and not on its boundary.
        const double t = day * 86400000 + 43200000;
        ASSERT_EQ(D::year_from_time(t), y) << line;
        ASSERT_EQ(D::month_from_time(t), m - 1) << line;
        ASSERT_EQ(D::date_from_time(t), d) << line;
    }
}

TEST(ZubJavaScriptDatePeerTest, UtcFieldsAgreeWithGnuDate)
{
    if (!have("date"))
        GTEST_SKIP() << "date is not installed";
    std::mt19937_64 random(73);
    // Seconds up to 8e12 are 8e15 ms, inside the 8.64e15 limit of a date and below 2^53, so the
    // product with 1000 is exact as a double.
    std::uniform_int_distribution<std::int64_t> seconds(-8'000'000'000'000LL, 8'000'000'000'000LL);
    std::string arguments;
    std::vector<double> times;
    for (int i = 0; i < 200; ++i)
    {
        const std::int64_t s = seconds(random);
        times.push_back(double(s) * 1000);
        // All 200 commands go to one shell call. The literal 0 at the end of the format fills the
        // millisecond field, as the instants are whole seconds.
        arguments += "date -u -d @" + std::to_string(s) + " '+%Y %-m %-d %u %-H %-M %-S 0';";
    }
    const auto lines = lines_of(run_command("export LC_ALL=C; " + arguments));
    // Results are paired with times by position, so a missing line would shift all later pairs.
    ASSERT_EQ(lines.size(), times.size());
    for (std::size_t i = 0; i < times.size(); ++i)
    {
        // GNU date writes %u as 1 (Monday) to 7; the fields here number Monday 0 to 6.
        std::istringstream in(lines[i]);
        long long y = 0;
        int m = 0, d = 0, u = 0, h = 0, mi = 0, s = 0, ms = 0;
        in >> y >> m >> d >> u >> h >> mi >> s >> ms;
        char expected[160];
        std::snprintf(expected, sizeof expected, "%lld %d %d %d %d %d %d %d", y, m, d, u - 1, h,
                      mi, s, ms);
        EXPECT_EQ(fields_of(times[i]), expected) << "@" << times[i] / 1000;
    }
}

TEST(ZubJavaScriptDatePeerTest, TextFormsFollowTheSystemZoneRules)
{
    if (!have("date"))
        GTEST_SKIP() << "date is not installed";
    std::mt19937_64 random(7);
    std::uniform_int_distribution<std::int64_t> seconds(0, 4'000'000'000LL);
    std::vector<std::int64_t> instants;
    std::string script;
    for (int i = 0; i < 40; ++i)
    {
        instants.push_back(seconds(random));
        // Each instant writes three lines. The third moves the time by getTimezoneOffset() and
        // reads the UTC hour, which must equal getHours(); it checks that the two agree with each
        // other, not with the system's zone rules.
        script += "var d = new Date(" + std::to_string(instants.back()) +
                  "000); out(d.toString()); out(d.toUTCString());"
                  "out(d.getHours() == new Date(d.getTime() - d.getTimezoneOffset() * 60000)"
                  ".getUTCHours());\n";
    }
    const std::string path = write_script("zone-forms.js", script);
    for (const char* zone : {"Europe/Paris", "America/New_York"})
    {
        // env sets TZ for the child process alone, so one test can go through both zones.
        const auto ours = lines_of(run_command(std::string("env TZ=") + zone + " " +
                                               shell_quoted(ZUB_SCRIPT_RUNNER_PATH) + " " +
                                               shell_quoted(path)));
        ASSERT_EQ(ours.size(), instants.size() * 3) << zone;
        for (std::size_t i = 0; i < instants.size(); ++i)
        {
            const std::string at = " -d @" + std::to_string(instants[i]);
            const std::string wall =
                lines_of(run_command(std::string("env TZ=") + zone + " date" + at +
                                     " '+%Y-%m-%d %H:%M:%S'"))
                    .at(0);
            const std::string offset =
                lines_of(run_command(std::string("env TZ=") + zone + " date" + at + " '+%z'"))
                    .at(0);
            EXPECT_EQ(ours[3 * i], wall) << zone << at;
            // toUTCString() is expected to give the local wall time with the zone's offset, not
            // the time in UTC; .000 because the instants are whole seconds.
            EXPECT_EQ(ours[3 * i + 1], wall + ".000 " + offset) << zone << at;
            EXPECT_EQ(ours[3 * i + 2], "true") << zone << at;
        }
    }
}
} // namespace
