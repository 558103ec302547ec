// Folder listings as tree requests: a folder of n files listed through tf_get_children and
// polled to completion (for scale: find DIR -maxdepth 1 -printf '%s %T@\n'), and the same
// folder listed through the masks "*.c;*.h" followed by a mask change that re-evaluates
// every entry; and two flat folders of n files, 1 % of the names on one side only,
// associated by the comparison tree feeder over this feeder (for scale:
// diff <(ls A) <(ls B)). The time per item should stay flat as n grows.
#include "pallwick/common/src/trees/ZPFspTreeFeeder.h"

#include "pallwick/common/src/trees/ZPDiffTreeFeeder.h"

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

// Two folders A and B of n empty files f<i> each, made once per size: every hundredth name
// of A is a<i> and of B b<i>, so 1 % of each side's names are on that side only.
const std::string& folder_pair_of(int n)
{
    static std::map<int, std::string> pairs;
    auto found = pairs.find(n);
    if (found != pairs.end())
        return found->second;
    const std::string& unused = folder_of(1); // starts the file-system layer
    (void)unused;
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp ? tmp : "/tmp") + "/vindle-fsp-pair-bench-" + std::to_string(n);
    std::filesystem::remove_all(path);
    for (const char* side : {"A", "B"})
    {
        std::filesystem::create_directories(path + "/" + side);
        for (int i = 0; i < n; ++i)
        {
            const std::string name = i % 100 ? "f" : (side[0] == 'A' ? "a" : "b");
            std::ofstream(path + "/" + side + "/" + name + std::to_string(i));
        }
    }
    return pairs.emplace(n, path).first->second;
}

bool name_key(const ZPTreeObjectPtr& object, ZubDescStr& out, void*)
{
    return object->get_information(ZPGuiObjectManagement::SUsageContext(), ZPTreeObject::ei_name, out);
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

static void BM_FspFeeder_CompareTwoFolders(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::string& path = folder_pair_of(n);
    std::size_t associations = 0;
    for (auto _ : state)
    {
        ZPFspTreeFeeder fsp;
        fsp.watch_folders = false;
        ZPDiffTreeFeeder diff;
        SDiffTreeFeedingRule rule;
        rule.rule_id = 1;
        rule.feeder = &diff;
        rule.get_local_id = &name_key;
        rule.side_rules[0] = STreeFeedingRule(2, &fsp, false);
        rule.side_rules[1] = STreeFeedingRule(2, &fsp, false);
        diff.set_rule(rule);
        const ZPTreeObjectPtr sides[kDiffSideCount] = {
            ZPFspTreeFeeder::create_root_object(IZPDCFileSystemPlugin::make_url(utf8(path + "/A")), nullptr),
            ZPFspTreeFeeder::create_root_object(IZPDCFileSystemPlugin::make_url(utf8(path + "/B")), nullptr),
            {}, {}};
        const ZPRequestPtr root_request = diff.create_root_request();
        const ZPTreeObjectPtr top = diff.create_root_object(root_request, sides, nullptr, nullptr);
        const ZubDate fresh = ZubDate::now(); // never from the cache: every run lists the disk
        ZPTreeFeeder::SFContext context;
        context.rule = &diff.find_rule(1);
        context.freshness_date = &fresh;
        CZUBList<ZPTreeObjectPtr> children;
        ZPRequestPtr request;
        diff.tf_get_children(context, top, children, request);
        while (!request->is_completion_reached(nullptr, nullptr))
        {
            request->reach_completion_state(nullptr, nullptr);
            if (!fsp.poll_pending_requests())
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        associations = dynamic_cast<ZPIntermediateDiffRequest*>(request.pointer())->associations.nb_elem();
        benchmark::DoNotOptimize(associations);
    }
    state.counters["associations"] = static_cast<double>(associations);
    state.SetItemsProcessed(state.iterations() * 2 * n);
}
BENCHMARK(BM_FspFeeder_CompareTwoFolders)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
