// Date getters and setters over 1 000 000 dates spread over ±200 000 years, called as the
// script methods are (through the native implementation, arguments on the stack), and the
// calendar decomposition alone.
#include "Zub/zublib/script/ZubJavaScriptDate.h"

#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpretStack.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr int date_count = 1000000;

// One set of dates for all benchmarks here, the same in every run because the seed is fixed.
struct Dates
{
    ZubInterpretHeap heap;
    ZubInterpretStack stack;
    // Outside the heap: only the methods' arithmetic is measured.
    std::vector<std::unique_ptr<ZubJavaScriptDate>> dates;

    Dates()
    {
        stack.set_heap(&heap);
        std::mt19937_64 random(73);
        // The bounds are years times the mean Gregorian year of 365.2425 days times the
        // milliseconds of a day, about 6.3e15 either way. That stays within the 8.64e15 that
        // ECMAScript allows for a time value.
        std::uniform_real_distribution<double> time(-200000 * 365.2425 * 86400000.0,
                                                    200000 * 365.2425 * 86400000.0);
        dates.reserve(date_count);
        for (int i = 0; i < date_count; ++i)
        {
            dates.push_back(std::make_unique<ZubJavaScriptDate>());
            // Makes the time a whole number of milliseconds; `floor` goes down for negative times
            // as well, so -1.5 becomes -2.
            dates.back()->set_time(std::floor(time(random)));
        }
    }
    ~Dates() { stack.clear(); }
};

// Builds the million dates on the first call and keeps them until the program ends. All callers
// get the same objects, so what the setters write is what a later benchmark finds.
Dates& shared_dates()
{
    static Dates dates;
    return dates;
}

// getFullYear, getMonth, getDate, getDay, getHours, getMinutes, getSeconds,
// getMilliseconds in UTC.
void BM_DateGetters(benchmark::State& state)
{
    Dates& d = shared_dates();
    static const std::uint32_t selectors[] = {162, 166, 168, 170, 172, 174, 176, 178};
    ZubVariant result;
    for (auto _ : state)
        for (const auto& date : d.dates)
            for (const std::uint32_t selector : selectors)
            {
                // The getters take no arguments, so the count is 0 and the stack needs no push or
                // pop.
                ZubJavaScriptDateBuiltins::method(date.get(), 0, d.stack, result, selector,
                                                  false);
                benchmark::DoNotOptimize(result.get_numeric());
            }
    state.SetItemsProcessed(state.iterations() * date_count * 8);
}
BENCHMARK(BM_DateGetters)->Unit(benchmark::kMillisecond);

// setUTCHours(h, m, s, ms) and setUTCFullYear(y, m, d), the arguments on the stack.
void BM_DateSetters(benchmark::State& state)
{
    Dates& d = shared_dates();
    ZubVariant result;
    std::uint32_t n = 0;
    for (auto _ : state)
        for (const auto& date : d.dates)
        {
            // `n` runs on across passes, so the fields keep changing. For n = 100 the first call
            // gets 4 h, 40 min, 39 s and 100 ms. Seconds can reach 60, which carries into the next
            // minute.
            ++n;
            d.stack.push_number(n % 24);
            d.stack.push_number(n % 60);
            d.stack.push_number(n % 61);
            d.stack.push_number(n % 1000);
            ZubJavaScriptDateBuiltins::method(date.get(), 4, d.stack, result, 182, false);
            // The caller removes the arguments, and the number popped must match the count passed,
            // or the stack would grow with each date.
            d.stack.pop(4);
            // Years run from -200000 to 199999; n = 100 gives -199900. The conversion to double
            // comes before the subtraction, since in unsigned arithmetic a negative year would
            // wrap round.
            d.stack.push_number(double(n % 400000) - 200000);
            d.stack.push_number(n % 12);
            // Days 1 to 28 exist in every month, so the date never rolls over into the next one.
            d.stack.push_number(n % 28 + 1);
            ZubJavaScriptDateBuiltins::method(date.get(), 3, d.stack, result, 190, false);
            d.stack.pop(3);
            benchmark::DoNotOptimize(result.get_numeric());
        }
    state.SetItemsProcessed(state.iterations() * date_count * 2);
}
BENCHMARK(BM_DateSetters)->Unit(benchmark::kMillisecond);

void BM_DateCalendarFields(benchmark::State& state)
{
    Dates& d = shared_dates();
    for (auto _ : state)
        for (const auto& date : d.dates)
        {
            const double t = date->get_time();
            // The sum has no meaning as a date; it makes all three results count, so the compiler
            // cannot drop one of the calls.
            benchmark::DoNotOptimize(ZubJavaScriptDate::year_from_time(t) +
                                     ZubJavaScriptDate::month_from_time(t) +
                                     ZubJavaScriptDate::date_from_time(t));
        }
    state.SetItemsProcessed(state.iterations() * date_count);
}
BENCHMARK(BM_DateCalendarFields)->Unit(benchmark::kMillisecond);
} // namespace
