// One paint's presentation: a page of 64 lines of 16 items under range(1) nested annotations
// (1,000: 2,000 limits), each pushing its colour layer with a cell colour, translucent or
// opaque; range(0) > 0 also hatches every range(0)-th annotation.
#include "Zub/zubgui/layout/AnnotationsAndBackgroundPresenter.h"

#include "tests/support/FakeTextLineOrderer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
using namespace Zub::Text;

constexpr uint64_t lines = 64;
constexpr uint64_t unit = 16;

void BM_PresentNestedPage(benchmark::State& state)
{
    const int hatch_every = int(state.range(0));
    const int annotations = int(state.range(1));
    // Annotation i covers [s, 1024 - s) rows of the page, s = 512 i / annotations rows: starts
    // in A, ends in B, both in increasing position, so the ends close the annotations in
    // reverse order.
    const int64_t half = int64_t(lines * unit / 2) << 16;
    std::vector<SAnnotationLimit> starts;
    std::vector<SAnnotationLimit> ends;
    for (int i = 0; i < annotations; ++i)
    {
        SAnnotationLimit start;
        start.kind = 1;
        start.object = uint64_t(i);
        start.index = 0;
        start.is_start = true;
        start.at = SVisualPosition(half * i / annotations);
        starts.push_back(start);
    }
    for (int i = annotations; i-- > 0;)
    {
        SAnnotationLimit end = starts[size_t(i)];
        end.is_start = false;
        end.is_end = true;
        end.at = SVisualPosition(2 * half - half * i / annotations);
        ends.push_back(end);
    }
    const SPresentedItems run{0, SVisualPosition::rows(int64_t(lines * unit)), 0};

    vindle_test::FakeTextLineOrderer orderer(0, unit);
    vindle_test::RecordingColorizer colorizer([&](const SAnnotationLimit& limit, SAnnotationStyle& style) {
        if (limit.kind != 1)
            return;
        const int i = int(limit.object);
        style.flags = 0x80 | 0x100;
        if (hatch_every > 0 && i % hatch_every == 0)
            style.flags |= 0x8;
        style.layer = i;
        style.cell = 0;
        style.colour0 = ZubColour{uint8_t(i), uint8_t(i * 3), uint8_t(i * 7), uint8_t(i % 3 == 0 ? 255 : 96)};
    });
    AnnotationsAndBackgroundPresenter presenter;
    presenter.set_line_orderer(&orderer);
    presenter.set_colorizer(&colorizer);
    presenter.set_geometry(0, unit);
    const ZubConstIArrayDesc<SPresentedItems> items(&run, 1);
    const ZubConstIArrayDesc<SAnnotationLimit> a(starts.data(), uint32_t(starts.size()));
    const ZubConstIArrayDesc<SAnnotationLimit> b(ends.data(), uint32_t(ends.size()));
    for (auto _ : state)
    {
        colorizer.asked.clear();
        presenter.set_needs_update();
        presenter.present(0, lines, items, a, b);
        benchmark::DoNotOptimize(presenter.get_colour_rects().nb_elem());
    }
    state.counters["rects"] = double(presenter.get_colour_rects().nb_elem());
    state.SetItemsProcessed(state.iterations() * 2 * annotations);
}
BENCHMARK(BM_PresentNestedPage)->Args({0, 1000})->Args({16, 1000})->Args({0, 8000})->Unit(benchmark::kMicrosecond);
} // namespace
