// Load and compare_items of two generated trees (tests/data/folderdocument/
// make_folder_trees.py, seeded: 100 x 10 folders of 100 files of 0-8 KiB random bytes), by
// size and date and by content, identical and with 1 % of the right's files changed by one
// byte; then the same on 300 files per folder, whose items per second must stay within a
// small factor of the 100,000-file runs. Each iteration sets up, loads and compares a fresh
// document; the trees are made once under $TMPDIR/vindle-peers/folder-jobs.
#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/app/ZPVindleInertProgressView.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderItemIterators.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocumentType.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocumentType.h"
#include "bench/pallwick/vindle/src/folderdocument/FoldersBenchSupport.h"
#include "tests/pallwick/vindle/src/app/AppTestShell.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
ZubDescStr utf8(const std::string& text)
{
    return ZubDescStr(text.c_str(), ZUB_STR_END, ZubEnc::utf8);
}

// The pair for `files` per folder, `changed` percent, dates kept or not; made once.
std::string pair_folder(int files, int changed, bool same_dates)
{
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = std::string(tmp ? tmp : "/tmp") + "/vindle-peers/folder-jobs/" +
                               std::to_string(files) + "-" + std::to_string(changed) +
                               (same_dates ? "-dates" : "-contents");
    if (!std::filesystem::exists(folder + "/R"))
    {
        std::filesystem::create_directories(folder);
        const std::string command = "cd '" + folder + "' && /usr/bin/python3 '" VINDLE_SOURCE_DIR
                                    "/tests/data/folderdocument/make_folder_trees.py' L R "
                                    "--folders 100 --subfolders 10 --files " +
                                    std::to_string(files) + " --changed " + std::to_string(changed) +
                                    (same_dates ? " --same-dates" : "") + " --seed 11 >/dev/null";
        if (std::system(command.c_str()) != 0)
            std::abort();
    }
    return folder;
}

// range(0): files per folder; range(1): percent changed; `by_content`: contents decide
// (the left dated a day back), else sizes and dates (dates kept).
void compare_trees(benchmark::State& state, bool by_content)
{
    static wxInitializer initialised;
    const int files = int(state.range(0));
    const std::string base = pair_folder(files, int(state.range(1)), !by_content);
    setenv("HOME", (base + "/home").c_str(), 1);
    vindle_test::AppTestShell shell;
    auto app = std::make_unique<ZPVindleApp>(shell, true, std::make_unique<ZPVindleInertProgressView>());
    IZPDCFileSystemPlugin::uninstall_all();
    IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin, &fnDestroyLocalFileSystemPlugin);
    ZPVindleTextDocumentType::instance();
    ZPVindleFoldersDocumentType::instance();
    NQNoUserInterface quiet;
    std::int64_t items = 0;
    for (auto _ : state)
    {
        ZubSmartPtr<ZPVindleFoldersDocument> document(
            dynamic_cast<ZPVindleFoldersDocument*>(wxCreateDynamicObject("ZPVindleFoldersDocument")));
        ZPVindleDocument::SOptions options(gui_type_diff2);
        options.get_source_w(0).url = IZPDCFileSystemPlugin::make_url(utf8(base + "/L"));
        options.get_source_w(1).url = IZPDCFileSystemPlugin::make_url(utf8(base + "/R"));
        SZPVindleAllDocumentsOptions all;
        SZPVindleFolderComparisonOptions& criteria = fnGetFoldersDiffOptions(all)->comparison;
        criteria.use_crc32 = criteria.use_md5 = false;
        criteria.use_size = !by_content;
        criteria.equal_size_mean_equal_files = false;
        criteria.equal_date_mean_equal_files = false;
        criteria.different_date_mean_different_files = !by_content;
        criteria.equal_date_and_size_mean_equal_files = !by_content;
        criteria.compare_contents_if_unsure = by_content;
        if (const char* failed = folders_bench::set_up_and_load(document.pointer(), app.get(), options, all, quiet, true))
        {
            state.SkipWithError(failed);
            break;
        }
        items += std::int64_t(document->item_tree().path_index().Count());
        state.PauseTiming();
        document = ZubSmartPtr<ZPVindleFoldersDocument>();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(items);
    app.reset();
    IZPDCFileSystemPlugin::uninstall_all();
}

void BM_FolderJobBySizeAndDate(benchmark::State& state) { compare_trees(state, false); }
void BM_FolderJobByContent(benchmark::State& state) { compare_trees(state, true); }
} // namespace

BENCHMARK(BM_FolderJobBySizeAndDate)
    ->Args({100, 0})->Args({100, 1})->Args({300, 0})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_FolderJobByContent)
    ->Args({100, 0})->Args({100, 1})->Args({300, 0})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
