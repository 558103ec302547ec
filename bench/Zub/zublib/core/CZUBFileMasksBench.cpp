// Benchmark of CZUBFileMasks::Accepts: 10^5 generated relative paths against 20 masks
// (name and path masks, includes and excludes), the lists compiled once before timing.
#include "Zub/zublib/core/CZUBFileMasks.h"

#include <benchmark/benchmark.h>
#include <random>
#include <string>
#include <vector>

namespace
{
// A path list is generated once from a fixed seed and shared by both comparison modes, so their
// times differ by mode and not by input. The benchmark sets up one mask object, makes an untimed
// call, and then counts the accepted paths in each iteration.
constexpr std::size_t kPaths = 100000;

const std::vector<ZubDescStr>& paths()
{
    static const std::vector<ZubDescStr> list = []
    {
        static const char* const folders[] = {"src",  "include", "lib", "core", "tests",
                                              "data", "build",   "gen", "obj",  "docs"};
        // The empty entry yields names without an extension, such as "file12".
        static const char* const extensions[] = {".cpp", ".h",   ".txt", ".o",
                                                 ".bak", ".xml", ".c",   ""};
        std::mt19937 random(11);
        std::vector<ZubDescStr> out;
        out.reserve(kPaths);
        for (std::size_t i = 0; i < kPaths; ++i)
        {
            std::string p;
            // Gives 1 to 5 folders, each followed by a slash: a draw of 7 means 1 + 7 % 5 = 3
            // folders, for example "src/core/gen/". No path lacks a folder, and none starts with a
            // slash.
            for (int d = 1 + static_cast<int>(random() % 5); d > 0; --d)
                p += std::string(folders[random() % std::size(folders)]) + "/";
            p += "file" + std::to_string(random() % 1000) +
                 extensions[random() % std::size(extensions)];
            out.emplace_back(p.data(), p.size(), ZubEnc::utf8);
        }
        return out;
    }();
    return list;
}

void BM_Accepts(benchmark::State& state)
{
    CZUBFileMasks masks(state.range(0), true);
    // 20 masks: 12 included, 8 excluded.
    masks.AddMasks(ZubDescStr("*.cpp;*.h;*.c;*.txt;*.xml;src///*.inc;include/*.hpp;"
                              "lib///*.a;docs/*.md;tests/*_test.cpp;data/*.csv;gen/*.y",
                              ZUB_STR_END, ZubEnc::utf8),
                   true);
    masks.AddMasks(
        ZubDescStr("*.bak;*.o;*~;#*#;build///*;obj/*;tmp*;core/old*.c", ZUB_STR_END, ZubEnc::utf8),
        false);
    const auto& list = paths();
    // This untimed call must come after both AddMasks calls, so that the work done on first use
    // sees the full lists and stays out of the first iteration.
    benchmark::DoNotOptimize(masks.Accepts(CZUBFileMasks::EFiles, list.front()));
    for (auto _ : state)
    {
        std::size_t accepted = 0;
        for (const ZubDescStr& p : list)
            accepted += masks.Accepts(CZUBFileMasks::EFiles, p) ? 1 : 0;
        benchmark::DoNotOptimize(accepted);
    }
    // One item is one path tested, accepted or not, so the rate does not depend on how many masks
    // match.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}
// Comparison mode 0 (case-sensitive) and 1 (case-insensitive).
BENCHMARK(BM_Accepts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace
