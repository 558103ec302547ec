// 100,000 side-file name requests: distinct names, names that differ only in case or
// folder (suffixed), and repeated requests, as a folder report with many items makes them.
#include "pallwick/vindle/src/document/SReportFilesFolder.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
std::vector<ZubDescStr> requests(int count)
{
    std::vector<ZubDescStr> texts;
    texts.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
    {
        // A third distinct, a third case or folder variants of a few hundred names, a third
        // repeats of earlier requests.
        std::string text;
        switch (i % 3)
        {
        case 0:
            text = "items/item" + std::to_string(i) + ".html";
            break;
        case 1:
            text = "d" + std::to_string(i % 97) + "/" + (i % 2 ? "Pic" : "pic") +
                   std::to_string(i % 300) + ".PNG";
            break;
        default:
            text = "items/item" + std::to_string(i - 2) + ".html";
            break;
        }
        texts.emplace_back(text.data(), text.size(), ZubEnc::utf8);
    }
    return texts;
}

void BM_UniqueFileNames(benchmark::State& state)
{
    const std::vector<ZubDescStr> texts = requests(int(state.range(0)));
    for (auto _ : state)
    {
        SReportFilesFolder files;
        for (const ZubDescStr& text : texts)
            benchmark::DoNotOptimize(files.get_unique_file_name(text, true));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UniqueFileNames)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
} // namespace
