// ZubDate::format and ZubDate::parse of 10^4 dates in the XML form
// "%Y-%m-%d %H:%M:%S.%l", in UTC and in local time with the zone appended.
#include "Zub/zublib/core/ZubDate.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <ctime>
#include <random>
#include <vector>

namespace
{

// The format and parse benchmarks work on one reproducible list of dates and share this format
// string, built once. Parsing first turns the dates into text, so the parse input is exactly what
// format produces. Preparation stays outside the timed loops.
const ZubDescStr& xml_format()
{
    static const ZubDescStr format("%Y-%m-%d %H:%M:%S.%l", ZUB_STR_END, ZubEnc::utf8);
    return format;
}

// 10^4 instants from 1970 to 2100, to the millisecond; local time is Europe/Berlin.
std::vector<ZubDate> random_dates()
{
    // The zone has to be set, and tzset called, before any local formatting; the benchmarks get
    // this by fetching their dates first. The setting lasts for the rest of the process.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    // Seeded anew on each call, so every benchmark receives the same dates.
    std::mt19937_64 random(1155);
    // The upper bound is 2100-01-01 00:00:00 UTC in seconds since 1970.
    std::uniform_int_distribution<std::int64_t> seconds(0, 4102444800);
    std::uniform_int_distribution<int> milliseconds(0, 999);
    std::vector<ZubDate> dates;
    // The milliseconds are added as a fraction of a day, which has 86400000 of them: 500 ms adds
    // about 0.0000058.
    for (int i = 0; i < 10000; ++i)
        dates.push_back(ZubDate::from_time_t(seconds(random), false) +
                        milliseconds(random) / 86400000.0);
    return dates;
}

void BM_FormatUtc(benchmark::State& state)
{
    const std::vector<ZubDate> dates = random_dates();
    for (auto _ : state)
        for (const ZubDate& date : dates)
            benchmark::DoNotOptimize(date.format(xml_format(), true, false));
    state.SetItemsProcessed(state.iterations() * std::int64_t(dates.size()));
}
BENCHMARK(BM_FormatUtc)->Unit(benchmark::kMillisecond);

void BM_FormatLocalWithZone(benchmark::State& state)
{
    const std::vector<ZubDate> dates = random_dates();
    for (auto _ : state)
        for (const ZubDate& date : dates)
            benchmark::DoNotOptimize(date.format(xml_format(), false, true));
    state.SetItemsProcessed(state.iterations() * std::int64_t(dates.size()));
}
BENCHMARK(BM_FormatLocalWithZone)->Unit(benchmark::kMillisecond);

// The zoned texts take the first layer of parse; the bare ones the date-and-time layer.
void parse_texts(benchmark::State& state, bool append_zone)
{
    std::vector<ZubDescStr> texts;
    for (const ZubDate& date : random_dates())
        texts.push_back(date.format(xml_format(), false, append_zone));
    // The texts are ready by now, so only parsing is timed.
    for (auto _ : state)
        for (const ZubDescStr& text : texts)
        {
            // A new date for each text, so no result carries over from the previous parse.
            ZubDate date;
            benchmark::DoNotOptimize(ZubDate::parse(date, text));
            benchmark::DoNotOptimize(date);
        }
    state.SetItemsProcessed(state.iterations() * std::int64_t(texts.size()));
}

void BM_ParseWithZone(benchmark::State& state)
{
    parse_texts(state, true);
}
BENCHMARK(BM_ParseWithZone)->Unit(benchmark::kMillisecond);

void BM_ParseLocal(benchmark::State& state)
{
    parse_texts(state, false);
}
BENCHMARK(BM_ParseLocal)->Unit(benchmark::kMillisecond);

} // namespace
