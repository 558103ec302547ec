// Benchmarks of CZUBFileName: GetName and GetExtension (each on a fresh copy, so the
// position cache is computed every time) and CommonPart of neighbouring paths, over 10^5
// generated UTF-8 paths.
#include "Zub/zublib/core/CZUBFileName.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr std::size_t kPaths = 100000;

// Absolute paths of 2 to 7 folders from a small vocabulary and a file name with 0 to 2
// extensions, sorted so that neighbours share folders as in a listing.
const std::vector<CZUBFileName>& paths()
{
    static const std::vector<CZUBFileName> list = []
    {
        static const char* const folders[] = {"src",   "include", "Zub",   "zublib",    "core",
                                              "tests", "data",    "build", "Documents", "backup"};
        static const char* const extensions[] = {".cpp", ".h", ".txt", ".tar", ".gz", ".xml"};
        std::mt19937 random(7);
        std::vector<std::string> texts;
        texts.reserve(kPaths);
        for (std::size_t i = 0; i < kPaths; ++i)
        {
            std::string p;
            const int depth = 2 + static_cast<int>(random() % 6);
            for (int d = 0; d < depth; ++d)
                p += std::string("/") + folders[random() % std::size(folders)];
            p += "/file" + std::to_string(random() % 1000);
            for (int e = static_cast<int>(random() % 3); e > 0; --e)
                p += extensions[random() % std::size(extensions)];
            texts.push_back(p);
        }
        std::sort(texts.begin(), texts.end());
        std::vector<CZUBFileName> out;
        out.reserve(kPaths);
        for (const std::string& t : texts)
            out.emplace_back(ZubDescStr(t.data(), t.size(), ZubEnc::utf8));
        return out;
    }();
    return list;
}

void BM_GetName(benchmark::State& state)
{
    const auto& list = paths();
    for (auto _ : state)
    {
        for (const CZUBFileName& p : list)
        {
            const CZUBFileName fresh(p);
            benchmark::DoNotOptimize(fresh.GetName(state.range(0) != 0));
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}
BENCHMARK(BM_GetName)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_GetExtension(benchmark::State& state)
{
    const auto& list = paths();
    for (auto _ : state)
    {
        for (const CZUBFileName& p : list)
        {
            const CZUBFileName fresh(p);
            benchmark::DoNotOptimize(fresh.GetExtension(false));
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}
BENCHMARK(BM_GetExtension)->Unit(benchmark::kMillisecond);

// Mode 0 (exact) and mode 1 (case-insensitive).
void BM_CommonPart(benchmark::State& state)
{
    const auto& list = paths();
    const int mode = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        for (std::size_t i = 1; i < list.size(); ++i)
            benchmark::DoNotOptimize(list[i].CommonPart(list[i - 1], mode));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * (list.size() - 1)));
}
BENCHMARK(BM_CommonPart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace
