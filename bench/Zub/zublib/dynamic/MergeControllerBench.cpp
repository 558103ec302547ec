// The merge controller's run steps over one three-way association whose left-ancestor couple
// holds n single-unit changes 10 units apart: the whole list computed after an event over
// everything, and one step after an event over a few units at a random place, whose cost
// should not grow with n (only the zones the event touches are recomputed and imposed).
#include "tests/Zub/zublib/dynamic/MergeControllerFixture.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{

using namespace merge_test;

struct Setup
{
    explicit Setup(ULL n) : rig({10 * n + 10, 10 * n + 10, 10 * n + 10}), schema(three_way())
    {
        merge.record = false;
        merge.forward = true;
        merge.bind(rig, schema);
        a = rig.association(1);
        merge.get_diff_events_receiver().de_object_added_or_removed(a, true);
        std::vector<seq::SChange> changes;
        for (ULL k = 0; k < n; ++k)
            changes.push_back(change(10 * k + 5, 10 * k + 5, 10 * k + 6, 10 * k + 6));
        rig.set_changes(*a, 0, changes);
        length = 10 * n + 10;
    }
    Rig rig;
    FourWayMergeSchema schema;
    TestMerge merge;
    Association* a = nullptr;
    ULL length = 0;
};

void BM_MergeWholeList(benchmark::State& state)
{
    Setup s(ULL(state.range(0)));
    for (auto _ : state)
        s.rig.new_differences(*s.a, 0, Range2(0, 0, s.length, s.length));
    state.counters["zones"] = double(s.merge.state(s.a).zones.nb_elem());
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_MergeWholeList)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_MergeLocalStep(benchmark::State& state)
{
    Setup s(ULL(state.range(0)));
    s.rig.new_differences(*s.a, 0, Range2(0, 0, s.length, s.length));
    std::mt19937_64 rng(7);
    for (auto _ : state)
    {
        const ULL at = rng() % (s.length - 20);
        s.rig.new_differences(*s.a, 0, Range2(at, at, at + 12, at + 12));
    }
    state.counters["zones"] = double(s.merge.state(s.a).zones.nb_elem());
}
BENCHMARK(BM_MergeLocalStep)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
