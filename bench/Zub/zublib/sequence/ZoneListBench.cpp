// Zone lists over two files with one zone per gap of a couple list: the whole
// computation at 10^4, 10^5 and 10^6 associations (linear), and on a list of
// 10^5 zones the local work that follows differences and edits: one zone
// marked, recomputed and regrouped; 10^3 runs apart computed in one call;
// text splices at random places with their regrouping.
#include "Zub/zublib/sequence/AssociationListConstOverObjArray.h"
#include "Zub/zublib/sequence/ZoneListMaintenance.h"

#include <benchmark/benchmark.h>
#include <random>
#include <vector>

namespace
{

using namespace Zub::Differentiation::Seq;
using ULL = unsigned long long;
using Range2 = Zub::SRange2<ULL>;

class Ranges : public IObjArrayConst<Range2, unsigned long>
{
public:
    std::vector<Range2> ranges;
    Range2 operator[](unsigned long i) const override { return ranges[i]; }
    uint32_t nb_elem() const override { return uint32_t(ranges.size()); }
};

// Associations of 8 items, apart by gaps of 1 to 3 items on each side.
struct Couple
{
    explicit Couple(ULL count)
    {
        ULL a = 0, b = 0;
        array.ranges.emplace_back(0, 0, 0, 0);
        for (ULL k = 0; k < count; ++k)
        {
            a += 1 + k % 3;
            b += 1 + (k / 3) % 3;
            array.ranges.emplace_back(a, b, a + 8, b + 8);
            a += 8;
            b += 8;
        }
        list.set_array(&array);
        list.set_applicability_range(Range2(0, 0, a, b));
        if (!limits.allocate(2))
            throw 0;
        limits.end.writable_data()[0] = a;
        limits.end.writable_data()[1] = b;
    }
    Ranges array;
    Zub::AssociationListConstOverObjArray<ULL> list;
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

// One zone's text marked (as new differences do), recomputed and regrouped.
void BM_ZoneListOneZoneRecomputed(benchmark::State& state)
{
    Prepared p;
    std::mt19937 rng(5);
    const int count = 1000;
    for (auto _ : state)
    {
        for (int k = 0; k < count; ++k)
        {
            const ULL at = rng() % p.couple.limits.end[0];
            mark_pending(p.list, 0, 0, Range2(at, at, at + 1, at + 1));
            SZoneEdit edit;
            compute_all(p.list, p.couple, &p.differences, edit);
            agglomerate_after_edit(p.groups, p.list, p.agglomerator, edit);
            benchmark::DoNotOptimize(edit);
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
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
    Prepared p;
    std::mt19937 rng(9);
    ZoneRange limits = p.couple.limits;
    const int count = 1000;
    for (auto _ : state)
    {
        for (int k = 0; k < count; ++k)
        {
            ZoneRange next;
            if (!next.allocate(2))
                return;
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
            agglomerate_after_edit(p.groups, p.list, p.agglomerator, edit);
            limits = next;
            benchmark::DoNotOptimize(edit);
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ZoneListSplicesAtRandomPlaces)->Unit(benchmark::kMillisecond);

} // namespace
