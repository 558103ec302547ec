// Zone lists over two files with one zone per gap of a couple list: the whole
// computation at 10^4, 10^5 and 10^6 associations (linear), and on a list of
// 10^5 zones the local work that follows differences and edits: one zone
// marked, recomputed and regrouped; 10^3 runs apart computed in one call;
// text splices at random places with their regrouping.
#include "Zub/zublib/sequence/ZoneListMaintenance.h"
#include "tests/Zub/zublib/sequence/SequenceTestLists.h"

#include <benchmark/benchmark.h>
#include <random>
#include <vector>

namespace
{

using namespace Zub::Differentiation::Seq;
using ULL = unsigned long long;
using Range2 = Zub::SRange2<ULL>;

// Associations of 8 items, apart by gaps of 1 to 3 items on each side.
struct Couple
{
    explicit Couple(ULL count) : list(associations(count))
    {
        if (!limits.allocate(2))
            throw 0;
        limits.end.writable_data()[0] = list.items().back().end[0];
        limits.end.writable_data()[1] = list.items().back().end[1];
    }
    static std::vector<Range2> associations(ULL count)
    {
        std::vector<Range2> out{Range2(0, 0, 0, 0)};
        ULL a = 0, b = 0;
        for (ULL k = 0; k < count; ++k)
        {
            a += 1 + k % 3;
            b += 1 + (k / 3) % 3;
            out.emplace_back(a, b, a + 8, b + 8);
            a += 8;
            b += 8;
        }
        return out;
    }
    vindle_test::VectorAssociationList list;
    ZoneRange limits;
};

struct Differences final : ZoneOfInterestList::MetadataComputer
{
    void compute_metadata(const SZoneOfInterest&, SZoneOfInterestMetadata& m) override
    {
        m.set_differences(true);
    }
};

void compute_all(ZoneOfInterestList& list, Couple& couple, ZoneOfInterestList::MetadataComputer* m,
                 SZoneEdit& edit)
{
    const CoupleList* chain[] = {&couple.list};
    ZoneRange changed;
    compute_zones(list, chain, 1, couple.limits, changed, edit, m, nullptr);
}

void BM_ZoneListWholeComputation(benchmark::State& state)
{
    Couple couple(ULL(state.range(0)));
    for (auto _ : state)
    {
        ZoneOfInterestList list;
        list.reset(couple.limits.start);
        SZoneEdit edit;
        compute_all(list, couple, nullptr, edit);
        benchmark::DoNotOptimize(edit);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ZoneListWholeComputation)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

constexpr ULL kZones = 100000;

struct Prepared
{
    Prepared() : couple(kZones)
    {
        list.reset(couple.limits.start);
        SZoneEdit edit;
        compute_all(list, couple, &differences, edit);
        agglomerate_after_edit(groups, list, agglomerator, edit);
    }
    Couple couple;
    Differences differences;
    ZoneOfInterestList list;
    ZoneOfInterestAgglomerates groups;
    LessThanAgglomerator agglomerator{3};
};

// `count` local steps at random places, timed together.
template <class Step>
void random_steps(benchmark::State& state, unsigned seed, Step step)
{
    Prepared p;
    std::mt19937 rng(seed);
    const int count = 1000;
    for (auto _ : state)
        for (int k = 0; k < count; ++k)
        {
            SZoneEdit edit = step(p, rng);
            agglomerate_after_edit(p.groups, p.list, p.agglomerator, edit);
            benchmark::DoNotOptimize(edit);
        }
    state.SetItemsProcessed(state.iterations() * count);
}

// One zone's text marked (as new differences do), recomputed and regrouped.
void BM_ZoneListOneZoneRecomputed(benchmark::State& state)
{
    random_steps(state, 5, [](Prepared& p, std::mt19937& rng) {
        const ULL at = rng() % p.couple.limits.end[0];
        mark_pending(p.list, 0, 0, Range2(at, at, at + 1, at + 1));
        SZoneEdit edit;
        compute_all(p.list, p.couple, &p.differences, edit);
        return edit;
    });
}
BENCHMARK(BM_ZoneListOneZoneRecomputed)->Unit(benchmark::kMillisecond);

// 10^3 runs apart marked, then computed in one call (applied last to first).
void BM_ZoneListManyRunsInOneCall(benchmark::State& state)
{
    Prepared p;
    const ULL runs = 1000;
    for (auto _ : state)
    {
        const ULL step = p.couple.limits.end[0] / runs;
        for (ULL k = 0; k < runs; ++k)
            mark_pending(p.list, 0, 0, Range2(k * step, k * step, k * step + 1, k * step + 1));
        SZoneEdit edit;
        compute_all(p.list, p.couple, &p.differences, edit);
        agglomerate_after_edit(p.groups, p.list, p.agglomerator, edit);
        benchmark::DoNotOptimize(edit);
    }
    state.SetItemsProcessed(state.iterations() * runs);
}
BENCHMARK(BM_ZoneListManyRunsInOneCall)->Unit(benchmark::kMillisecond);

// A unit typed at a random place of file 0: the provisional zone replaces
// what the splice touches and the groups around it are rebuilt.
void BM_ZoneListSplicesAtRandomPlaces(benchmark::State& state)
{
    ZoneRange limits;
    random_steps(state, 9, [&limits](Prepared& p, std::mt19937& rng) {
        if (limits.nb_elem() == 0)
            limits = p.couple.limits;
        ZoneRange next;
        if (!next.allocate(2))
            throw 0;
        next.end.writable_data()[0] = limits.end[0] + 1;
        next.end.writable_data()[1] = limits.end[1];
        Zub::PositionArray::SReplacement<long long> typed;
        typed.start = (long long)(rng() % limits.end[0]);
        typed.new_length = 1;
        ZoneRange changed;
        SZoneEdit edit;
        SZoneOfInterestMetadata md;
        md.set_differences(true);
        splice_zones(p.list, 0, typed, limits, next, splice_inside, md, changed, edit);
        limits = next;
        return edit;
    });
}
BENCHMARK(BM_ZoneListSplicesAtRandomPlaces)->Unit(benchmark::kMillisecond);

} // namespace
