// The pattern hiding detector over 1,000 masks as the options pages gather them from all
// configuration items (extensions, folder masks, "///" masks, literal names): a cold run on
// an empty cache (every record set up, every hider compiled) and a warm second run over the
// cache the first one left. Reports masks per second.
#include "Zub/zublib/grammar/ZubPatternHidingDetector.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace
{
using Detector = Zub::PatternHidingDetector;
using Wide = ZubDescStrE<ZubEnc::wide>;

// Compares the detector with an empty cache and with a filled one over the same list of masks.
// masks builds that list once, from small tables of extensions, folders and names. The two
// benchmarks differ only in where the Detector lives: inside the timed loop for the cold case,
// outside it and used once beforehand for the warm one.
constexpr int k_masks = 1000;

const CombStorage<Wide>& masks()
{
    static const CombStorage<Wide> patterns = []
    {
        const char* const extensions[] = {"txt", "c",    "h",   "cpp", "hpp", "o",   "obj",
                                          "a",   "so",   "py",  "js",  "ts",  "json", "xml",
                                          "html", "css", "md",  "rst", "png", "jpg", "gif",
                                          "zip", "tar",  "gz",  "bak", "tmp", "log", "swp",
                                          "pdf", "doc",  "docx", "xls", "java", "class", "rb",
                                          "go",  "rs",   "lock", "ini", "cfg"};
        const char* const folders[] = {"build", "obj",  "bin",   "out",   "node_modules", ".git",
                                       ".svn",  "CVS",  "dist",  "target", "tmp",        "cache",
                                       "src",   "lib",  "include", "test", "docs",       "vendor"};
        const char* const names[] = {"readme", "Makefile", "CMakeLists", "LICENSE", "config",
                                     "setup",  "main",     "index",      "package", "notes"};
        std::mt19937 random(2026);
        // The table is taken by reference so that it keeps its array type; as a plain pointer,
        // sizeof would no longer give the number of elements. For the 40 extensions the index runs
        // from 0 to 39.
        auto pick = [&](const auto& table)
        { return std::string(table[random() % (sizeof table / sizeof table[0])]); };
        CombStorage<Wide> out;
        for (int k = 0; k < k_masks; ++k)
        {
            std::string mask;
            // Two of the eight values give "*.ext", so about 250 of the 1000 masks have this form.
            // As there are just 40 extensions, many of them are duplicates, and the detector is
            // thus also fed repeated masks. The folder forms of cases 2 and 3 have 18 variants
            // each and repeat as well.
            switch (random() % 8)
            {
            case 0:
            case 1:
                mask = "*." + pick(extensions);
                break;
            case 2:
                mask = pick(folders) + "/";
                break;
            case 3:
                mask = "///" + pick(folders) + "/";
                break;
            case 4:
                mask = "///*." + pick(extensions);
                break;
            case 5:
                mask = pick(folders) + "///*." + pick(extensions);
                break;
            case 6:
                mask = pick(names) + "." + pick(extensions);
                break;
            default:
                // The only form with a backslash as separator and a "?" wildcard, for example
                // "src\main?.cpp".
                mask = pick(folders) + "\\" + pick(names) + "?." + pick(extensions);
                break;
            }
            out.push(Wide(ZubDescStr(mask.c_str(), mask.size(), ZubEnc::utf8)));
        }
        return out;
    }();
    return patterns;
}

void BM_DetectCold(benchmark::State& state)
{
    // Fetched before the loop, so that generating the masks is not timed.
    const CombStorage<Wide>& patterns = masks();
    Detector::Pairs pairs;
    for (auto _ : state)
    {
        // A new detector per iteration starts with an empty cache; moving it out of the loop would
        // turn this into the warm benchmark. Its destruction is part of the measured time.
        Detector detector;
        detector.detect(patterns, pairs);
        benchmark::DoNotOptimize(pairs.nb_elem());
    }
    // pairs outlives the loop, so this is the count after the last iteration, not a sum over all
    // of them.
    state.counters["pairs"] = pairs.nb_elem();
    state.SetItemsProcessed(state.iterations() * k_masks);
}
BENCHMARK(BM_DetectCold)->Unit(benchmark::kMillisecond);

void BM_DetectWarm(benchmark::State& state)
{
    const CombStorage<Wide>& patterns = masks();
    Detector::Pairs pairs;
    Detector detector;
    // This untimed call fills the cache, so that even the first timed iteration is a warm one.
    detector.detect(patterns, pairs);
    for (auto _ : state)
    {
        detector.detect(patterns, pairs);
        benchmark::DoNotOptimize(pairs.nb_elem());
    }
    state.counters["pairs"] = pairs.nb_elem();
    state.SetItemsProcessed(state.iterations() * k_masks);
}
BENCHMARK(BM_DetectWarm)->Unit(benchmark::kMillisecond);
} // namespace
