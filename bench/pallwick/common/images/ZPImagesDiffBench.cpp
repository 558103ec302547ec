// compare_images on two 4000 x 3000 pictures: style 2 summed, style 2 per channel and
// style 4, each with and without PSNR (the counters always on).
#include "pallwick/common/images/ZPImagesDiff.h"
#include "pallwick/common/images/ZPPictureWx.h"

#include <benchmark/benchmark.h>

#include <random>
#include <utility>

namespace
{
// A seeded random picture and a copy with about a third of its pixels changed.
std::pair<ZPPicture, ZPPicture> make_sides()
{
    const int w = 4000, h = 3000;
    wxImage a(w, h, false), b(w, h, false);
    std::mt19937 rng(110);
    unsigned char* pa = a.GetData();
    unsigned char* pb = b.GetData();
    for (int i = 0; i < 3 * w * h; i += 3) {
        const bool changed = rng() % 3 == 0;
        for (int c = 0; c < 3; ++c) {
            pa[i + c] = static_cast<unsigned char>(rng());
            pb[i + c] = changed ? static_cast<unsigned char>(pa[i + c] ^ (rng() & 31)) : pa[i + c];
        }
    }
    return {fnPictureFromWxImage(a), fnPictureFromWxImage(b)};
}

const std::pair<ZPPicture, ZPPicture>& sides()
{
    static const std::pair<ZPPicture, ZPPicture> both = make_sides();
    return both;
}

// range(0): 0 summed ramp, 1 per channel, 2 mask similarities; range(1): PSNR.
void BM_CompareImages(benchmark::State& state)
{
    ZPImagesDiff::SDiffOptions options;
    options.chanel_per_chanel = state.range(0) == 1;
    options.compute_psnr = state.range(1) != 0;
    ZPImagesDiff::SDiffParameters parameters;
    parameters.style = state.range(0) == 2 ? ZPImagesDiff::diff_style_mask_similarities
                                           : ZPImagesDiff::diff_style_difference;
    const auto& [reference, compared] = sides();
    for (auto _ : state) {
        ZPImagesDiff::SDiffResult result;
        benchmark::DoNotOptimize(
            ZPImagesDiff::compare_images(reference, compared, options, parameters, result));
        benchmark::DoNotOptimize(result.different_pixels);
    }
    state.SetItemsProcessed(state.iterations() * 4000 * 3000);
}
BENCHMARK(BM_CompareImages)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);
} // namespace
