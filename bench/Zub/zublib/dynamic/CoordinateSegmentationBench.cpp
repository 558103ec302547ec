// Registered positions under edits: 10^6 positions, 10^5 one-unit insertions
// and removals at one place and at random places; registration and
// unregistration of 10^5 positions near one another.
#include "Zub/zublib/dynamic/CoordinateSegmentation.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <vector>

namespace
{

using Traits = Zub::BaseCoordTraits<long long>;
using Segmentation = Zub::CoordinateSegmentation<long long, Traits>;
using Position = Zub::SegmentedCoordinate<long long, Traits>;

constexpr int kPositions = 1000000;
constexpr int kEdits = 100000;

// kPositions positions, two text units apart, registered in order.
struct Populated
{
    std::unique_ptr<Position[]> positions{new Position[kPositions]};
    Segmentation seg;

    Populated()
    {
        for (int k = 0; k < kPositions; ++k)
        {
            positions[k].set_position(2LL * k);
            seg.register_position(&positions[k]);
        }
    }
    ~Populated()
    {
        for (int k = 0; k < kPositions; ++k)
            seg.unregister_position(&positions[k]);
    }
};

// Alternating one-unit insertions and removals, so that the text keeps its
// length; `random` spreads them over the whole text, else they all hit the
// text's first tenth.
void edits(benchmark::State& state, bool random)
{
    Populated p;
    std::mt19937 rng(29);
    for (auto _ : state)
    {
        for (int e = 0; e < kEdits; ++e)
        {
            long long at = random ? static_cast<long long>(rng() % (2ull * kPositions)) : kPositions / 5;
            p.seg.move_and_contract(at, e % 2 ? -1 : 1, false);
        }
    }
    benchmark::DoNotOptimize(p.positions[kPositions - 1].position());
    state.SetItemsProcessed(state.iterations() * kEdits);
}

void BM_EditsAtOnePlace(benchmark::State& state) { edits(state, false); }
BENCHMARK(BM_EditsAtOnePlace)->Unit(benchmark::kMillisecond);

void BM_EditsAtRandomPlaces(benchmark::State& state) { edits(state, true); }
BENCHMARK(BM_EditsAtRandomPlaces)->Unit(benchmark::kMillisecond);

// 10^5 positions registered around one place and unregistered in another
// order, beside the 10^6 already registered.
void BM_RegisterUnregisterNearby(benchmark::State& state)
{
    Populated p;
    std::vector<Position> nearby(kEdits);
    std::mt19937 rng(31);
    for (auto _ : state)
    {
        for (int k = 0; k < kEdits; ++k)
        {
            nearby[k].set_position(kPositions + static_cast<long long>(rng() % 64));
            p.seg.register_position(&nearby[k]);
        }
        for (int k = kEdits; k-- > 0;)
            p.seg.unregister_position(&nearby[k]);
    }
    state.SetItemsProcessed(state.iterations() * kEdits * 2);
}
BENCHMARK(BM_RegisterUnregisterNearby)->Unit(benchmark::kMillisecond);

} // namespace
