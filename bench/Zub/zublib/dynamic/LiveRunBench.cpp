// The diff controller's synchronous run step until no work remains: two 10 MB byte texts of
// the same length with 1 % of the bytes changed at random places, one couple, the positional
// matcher; the controller's start-up, dispatch, preparations, comparison and result
// application included. Reported in MB/s of both texts.
#include "bench/Zub/zublib/dynamic/ControllerBenchSupport.h"
#include "tests/support/LivePass.h"

#include <benchmark/benchmark.h>
#include <random>
#include <string>
#include <wx/init.h>

namespace
{

struct SBytesPair
{
    std::string a;
    std::string b;
};

const SBytesPair& ten_megabytes()
{
    static const SBytesPair pair = []
    {
        constexpr size_t n = 10u << 20;
        std::mt19937_64 rng(163);
        SBytesPair out;
        out.a.resize(n);
        for (char& c : out.a)
            c = char(rng() & 0xFF);
        out.b = out.a;
        for (size_t k = 0; k < n / 100; ++k)
        {
            const size_t at = size_t(rng() % n);
            out.b[at] = char(uint8_t(out.b[at]) + 1 + rng() % 255);
        }
        return out;
    }();
    return pair;
}

void BM_RunUntilNoWork(benchmark::State& state)
{
    const SBytesPair& pair = ten_megabytes();
    wxInitializer wx;
    size_t changes = 0;
    for (auto _ : state)
    {
        vindle_test::LiveComparison live(pair.a, pair.b, vindle_test::positional_code);
        if (!live.run_until_satisfied())
            state.SkipWithError("comparison failed");
        changes = live.pair_changes().size();
    }
    state.counters["changes"] = double(changes);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pair.a.size() + pair.b.size()));
}
BENCHMARK(BM_RunUntilNoWork)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
