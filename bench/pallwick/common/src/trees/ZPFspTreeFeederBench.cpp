// Folder listings as tree requests: a folder of n files listed through tf_get_children and
// polled to completion (for scale: find DIR -maxdepth 1 -printf '%s %T@\n'), and the same
// folder listed through the masks "*.c;*.h" followed by a mask change that re-evaluates
// every entry. The time per item should stay flat as n grows.
#include "pallwick/common/src/trees/ZPFspTreeFeeder.h"

#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

namespace
{
using TreeContext = ZPAtomicCounted<ZPFspTreeCtxt>;

ZubDescStr utf8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

// A folder of n empty files named f<i>.c, .h, .o and .txt in turn, made once per size.
const std::string& folder_of(int n)
{
    // The file-system layer starts with the toolkit's modules.
    static wxInitializer wx_init;
    static const bool started = [] {
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
        return true;
    }();
    (void)started;
    static std::map<int, std::string> folders;
    auto found = folders.find(n);
    if (found != folders.end())
        return found->second;
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp ? tmp : "/tmp") + "/vindle-fsp-bench-" + std::to_string(n);
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    static const char* const extensions[] = {".c", ".h", ".o", ".txt"};
    for (int i = 0; i < n; ++i)
        std::ofstream(path + "/f" + std::to_string(i) + extensions[i % 4]);
    return folders.emplace(n, path).first->second;
}

// Lists the folder under `rule` until the request is complete; the children given at once.
ZPRequestPtr list_to_completion(ZPFspTreeFeeder& feeder, const ZPTreeObjectPtr& root,
                                const STreeFeedingRule& rule)
{
    const ZubDate fresh = ZubDate::now(); // never from the cache: every run lists the disk
    ZPTreeFeeder::SFContext context;
    context.rule = &rule;
    context.freshness_date = &fresh;
    CZUBList<ZPTreeObjectPtr> children;
    ZPRequestPtr request;
    feeder.tf_get_children(context, root, children, request);
    while (!request->is_completion_reached(nullptr, nullptr))
    {
        if (!feeder.poll_pending_requests())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return request;
}
} // namespace

static void BM_FspFeeder_ListFolder(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::string& path = folder_of(n);
    for (auto _ : state)
    {
        ZPFspTreeFeeder feeder;
        feeder.watch_folders = false;
        const ZPTreeObjectPtr root =
            ZPFspTreeFeeder::create_root_object(IZPDCFileSystemPlugin::make_url(utf8(path)), nullptr);
        const STreeFeedingRule plain(2, &feeder, false);
        const ZPRequestPtr request = list_to_completion(feeder, root, plain);
        benchmark::DoNotOptimize(request.pointer());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FspFeeder_ListFolder)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_FspFeeder_FilteredListingAndMaskChange(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::string& path = folder_of(n);
    for (auto _ : state)
    {
        ZPFspTreeFeeder feeder;
        feeder.watch_folders = false;
        ZubSmartPtr<TreeContext> masks(new TreeContext());
        const ZubDescStr first[2] = {utf8("*.c;*.h"), utf8("")};
        masks->set_filename_masks(first, false, nullptr);
        const ZPTreeObjectPtr root =
            ZPFspTreeFeeder::create_root_object(IZPDCFileSystemPlugin::make_url(utf8(path)), nullptr);
        STreeFeedingRule filtered(1, &feeder, false);
        filtered.context.set(masks.pointer());
        const ZPRequestPtr request = list_to_completion(feeder, root, filtered);
        // Every entry is evaluated again.
        const ZubDescStr second[2] = {utf8("*.c;*.h;*.txt"), utf8("")};
        masks->set_filename_masks(second, false, nullptr);
        benchmark::DoNotOptimize(request.pointer());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FspFeeder_FilteredListingAndMaskChange)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
