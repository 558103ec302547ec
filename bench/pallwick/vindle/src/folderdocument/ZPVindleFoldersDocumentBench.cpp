// The folder comparison document: set-up, load and full listing of two generated trees of
// 100,000 files each (FoldersBenchSupport.h), items per second. The whole-process comparison
// with find and the peak heap per item are bench/peers/folders.sh.
#include "bench/pallwick/vindle/src/folderdocument/FoldersBenchSupport.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>

namespace
{
void BM_SetUpLoadAndList(benchmark::State& state)
{
    // The local file system's listing pool runs on wxWidgets' threads.
    static wxInitializer initializer;
    IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                           &fnDestroyLocalFileSystemPlugin);
    const std::string trees = folders_bench::trees_folder();
    int items = 0;
    for (auto _ : state)
        items = folders_bench::compare_and_list(trees + "/L", trees + "/R");
    state.counters["items"] = items;
    state.SetItemsProcessed(state.iterations() * std::int64_t(items));
    IZPDCFileSystemPlugin::uninstall_all();
}
BENCHMARK(BM_SetUpLoadAndList)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
