// spliced_text edits (one unit typed or removed) on one side of a three-side
// store of 10^6 entries: 10^5 near one place and 10^5 at random places (the
// pending boundary travels a third of the store on average between random
// edits; the blocks make that travel cost two blocks and a log, so the two
// counts take comparable times).
#include "Zub/zublib/sequence/PositionArraySplicedText.h"
#include "Zub/zublib/sequence/PositionArrayStoreDyn.h"

#include <benchmark/benchmark.h>
#include <random>

namespace
{

using StoreDyn = Zub::PositionArray::StoreDyn<unsigned long long>;
using Range = Zub::SRange1<unsigned long long>;

constexpr unsigned long kEntries = 1000000;
constexpr int kEdits = 100000;

void edits(benchmark::State& state, bool random)
{
    const int count = kEdits;
    StoreDyn store(3);
    for (unsigned long long i = 0; i < kEntries; ++i)
    {
        const unsigned long long point[3] = {4 * i, 4 * i + 1, 4 * i + 2};
        store.insert(i, point);
    }
    std::mt19937 rng(17);
    unsigned long hint = 0;
    for (auto _ : state)
    {
        for (int e = 0; e < count; ++e)
        {
            unsigned side = unsigned(rng() % 3);
            unsigned long long at =
                random ? rng() % (4ull * kEntries) : 2ull * kEntries + (e % 64);
            unsigned long out = 0;
            if (e % 2 == 0)
            {
                // typing: the entries from the one at the edit on follow the text
                unsigned long first_to_move = 0;
                store.side(side).search(first_to_move, at, store.nb_elem());
                Zub::PositionArray::spliced_text(store, side, false, Range(at, at), 1ull,
                                                 first_to_move, random ? nullptr : &hint, &out);
            }
            else
                Zub::PositionArray::spliced_text(store, side, false, Range(at, at + 1), 0ull,
                                                 ~0ul, random ? nullptr : &hint, &out);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_StoreDynEditsNearOnePlace(benchmark::State& state) { edits(state, false); }
BENCHMARK(BM_StoreDynEditsNearOnePlace)->Unit(benchmark::kMillisecond);

void BM_StoreDynEditsAtRandomPlaces(benchmark::State& state) { edits(state, true); }
BENCHMARK(BM_StoreDynEditsAtRandomPlaces)->Unit(benchmark::kMillisecond);

} // namespace
