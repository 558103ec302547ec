// The text view model's per-paint work: composing colour stacks (up to 64 contributing cells
// need no allocation, the 65th spills), mixing ordered limit streams and cutting hatch lines.
#include "Zub/zublib/layout/AnnotationGeometry.h"
#include "Zub/zublib/layout/AnnotationLimitStreams.h"
#include "Zub/zublib/layout/ColourLayer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace
{
using namespace Zub::Text;

// A stack of range(0) one-cell layers of alpha 1, every one of which contributes.
void BM_ComposeStack(benchmark::State& state)
{
    ColourLayer layer;
    const int32_t layers = int32_t(state.range(0));
    for (int32_t i = 0; i < layers; ++i)
    {
        layer.push_layer(i);
        layer.set_cell_colour(i, 0, ZubColour{uint8_t(i), uint8_t(2 * i), uint8_t(3 * i), 1});
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(layer.compose());
    state.SetItemsProcessed(state.iterations() * layers);
}
BENCHMARK(BM_ComposeStack)->Arg(5)->Arg(64)->Arg(65)->Arg(256);

// range(0) streams of 100 000 limits each at random increasing positions, mixed.
void BM_MixLimits(benchmark::State& state)
{
    const int streams = int(state.range(0));
    const uint32_t per_stream = 100000;
    std::mt19937_64 random(146);
    std::vector<std::vector<SAnnotationLimit>> limits(streams);
    for (auto& list : limits)
    {
        int64_t at = 0;
        for (uint32_t i = 0; i < per_stream; ++i)
        {
            SAnnotationLimit limit;
            at += int64_t(random() % 3) << 16;
            limit.at = SVisualPosition(at);
            list.push_back(limit);
        }
    }
    std::vector<ZubConstIArrayDesc<SAnnotationLimit>> views;
    for (auto& list : limits)
        views.emplace_back(list.data(), per_stream);
    for (auto _ : state)
    {
        std::vector<AnnotationLimitArraySource> sources;
        sources.reserve(streams);
        std::vector<AnnotationLimitSource*> pointers;
        for (auto& view : views)
        {
            sources.emplace_back(AnnotationLimitArrayIterator{&view, 0}, AnnotationLimitArrayIterator{&view, per_stream});
            pointers.push_back(&sources.back());
        }
        AnnotationLimitMixer mixer(ZubConstIArrayDesc<AnnotationLimitSource*>(pointers.data(), uint32_t(streams)), false);
        SAnnotationLimit out;
        uint64_t count = 0;
        while (mixer.get_next_event(out))
            ++count;
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * streams * per_stream);
}
BENCHMARK(BM_MixLimits)->Arg(3)->Arg(16)->Unit(benchmark::kMillisecond);

class LineCount final : public ICollectionPush<SHatchLine>
{
public:
    long push(const SHatchLine&) override { return long(count++); }
    uint64_t count = 0;
};

// Hatch lines of a display line's rectangle, both directions.
void BM_HatchLines(benchmark::State& state)
{
    const SPixelRect rect{7, 13, int32_t(state.range(0)), 18};
    LineCount lines;
    for (auto _ : state)
    {
        hatch_lines(rect, 1, lines);
        hatch_lines(rect, 0, lines);
    }
    benchmark::DoNotOptimize(lines.count);
    state.SetItemsProcessed(int64_t(lines.count));
}
BENCHMARK(BM_HatchLines)->Arg(1000);
} // namespace
