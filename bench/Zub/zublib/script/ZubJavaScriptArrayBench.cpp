// The Array built-in: sorting 100 000 numbers by their texts and with a script compare
// function, and the member walks over an array of 10 elements whose length is 4294967295
// (truncating it, slice and splice), which must not step through the indexes.
#include "bench/Zub/zublib/script/ScriptBenchSupport.h"
#include "Zub/zublib/script/ZubInterpreter.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace
{
using script_bench::Scripts;

// `prepare` runs untimed before every timed run of `measured`.
void run_timed(benchmark::State& state, const char* setup, const char* prepare,
               const char* measured)
{
    Scripts scripts;
    if (!scripts.run(setup))
        state.SkipWithError("the setup failed");
    for (auto _ : state)
    {
        state.PauseTiming();
        const bool prepared = scripts.run(prepare);
        state.ResumeTiming();
        if (!prepared || !scripts.run(measured))
            state.SkipWithError("the script failed");
    }
}

const char* const numbers = "var base = []; var x = 12345;"
                            " for (var i = 0; i < 100000; i++) { x = (x * 1103 + 12345) % 1000003;"
                            " base[i] = x; }";

void BM_SortByText(benchmark::State& state)
{
    run_timed(state, numbers, "var a = base.slice();", "a.sort();");
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_SortByText)->Unit(benchmark::kMillisecond);

void BM_SortWithCompareFunction(benchmark::State& state)
{
    run_timed(state, numbers, "var a = base.slice();",
              "a.sort(function (p, q) { return p - q; });");
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_SortWithCompareFunction)->Unit(benchmark::kMillisecond);

const char* const huge = "function huge() { var a = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9];"
                         " a.length = 4294967295; return a; }";

void BM_TruncateHugeLength(benchmark::State& state)
{
    run_timed(state, huge, "",
              "var a = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]; a.length = 4294967295;"
              " a.length = 0;");
}
BENCHMARK(BM_TruncateHugeLength)->Unit(benchmark::kMicrosecond);

void BM_SliceOfHugeArray(benchmark::State& state)
{
    run_timed(state, huge, "var a = huge();", "var s = a.slice(1); var t = a.slice(-5);");
}
BENCHMARK(BM_SliceOfHugeArray)->Unit(benchmark::kMicrosecond);

void BM_SpliceOfHugeArray(benchmark::State& state)
{
    run_timed(state, huge, "var a = huge();",
              "a.splice(1, 1); a.splice(2, 0, 'x'); a.splice(0, 4000000000);");
}
BENCHMARK(BM_SpliceOfHugeArray)->Unit(benchmark::kMicrosecond);
} // namespace
