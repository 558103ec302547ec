// Content comparisons of a folder document's items through its scheduler and the
// application's comparison pool: 10,000 pairs of identical 4 KiB files, and 10,000 pairs of
// which 1 % differ (those go on to their text documents), with 1, 2, 4, 8 and 16 comparison
// threads. Items per second must not fall as workers are added. Each iteration queues every
// item of a freshly loaded and listed comparison and waits until the scheduler is idle; the
// set-up is not timed. The trees are made once in the temporary folder and removed at exit.
#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/app/ZPVindleInertProgressView.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderComparisonsScheduler.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocumentType.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocumentType.h"
#include "bench/pallwick/vindle/src/folderdocument/FoldersBenchSupport.h"
#include "tests/pallwick/vindle/src/app/AppTestShell.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
// Their product, 100 * 100 = 10,000, is the number of pairs in each set and the count that each
// iteration's final check expects. The share of differing pairs hangs on files_per_folder: one
// file a folder differs, so 100 files make it 1 %, and with 42 or fewer none would differ.
constexpr int folders = 100;
constexpr int files_per_folder = 100;

// Used both to write the files and to look their items up later, so the two must agree: folder 7,
// file 42 gives "d07/f042.txt".
std::string relative_name(int folder, int file)
{
    char name[32];
    std::snprintf(name, sizeof name, "d%02d/f%03d.txt", folder, file);
    return name;
}

ZubDescStr utf8(const std::string& text)
{
    return ZubDescStr(text.c_str(), ZUB_STR_END, ZubEnc::utf8);
}

// Two pairs of trees: "same" (every pair identical) and "some" (one pair in a hundred
// differs in one line).
struct STrees
{
    std::string root;
    STrees()
    {
        // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string.
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp ? tmp : "/tmp") + "/vindle-contents-XXXXXX";
        root = ::mkdtemp(pattern.data());
        std::string text;
        for (int line = 0; text.size() < 4096 - 64; ++line)
            text += "line " + std::to_string(line) + " of a text of four kibibytes\n";
        text.resize(4096, '.');
        for (const char* set : {"same", "some"})
            for (const char* side : {"L", "R"})
                for (int folder = 0; folder < folders; ++folder)
                {
                    const std::string base = root + "/" + set + "/" + side + "/";
                    // Taking the parent of file 0's path creates the set, side and folder levels
                    // in one call.
                    std::filesystem::create_directories(
                        std::filesystem::path(base + relative_name(folder, 0)).parent_path());
                    for (int file = 0; file < files_per_folder; ++file)
                    {
                        // A fresh copy for each file keeps the altered byte out of the files that
                        // follow.
                        std::string content = text;
                        // Byte 100 lies in the third line, which starts at byte 70. Overwriting it
                        // changes the content and leaves the size at 4096, so sizes cannot tell
                        // the pair apart.
                        if (std::string(set) == "some" && side[0] == 'R' && file == 42)
                            content[100] = '#';
                        std::ofstream(base + relative_name(folder, file), std::ios::binary) << content;
                    }
                }
        // Lookups through HOME now land inside the scratch folder, and the unset XDG_CONFIG_HOME
        // can't take precedence over it. The change lasts for the whole process.
        setenv("HOME", (root + "/home").c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
    }
    ~STrees() { std::filesystem::remove_all(root); }
};

// Built on the first call and shared by all runs; the destructor removes the folder when the
// process exits.
STrees& trees()
{
    static STrees made;
    return made;
}

void content_comparisons(benchmark::State& state, const char* set)
{
    // The worker threads are wxWidgets' (base only, no GUI).
    static wxInitializer initialised;
    // Calling trees() here, ahead of the application object, means that HOME is already redirected
    // when that object is constructed.
    const std::string base = trees().root + "/" + set;
    vindle_test::AppTestShell shell;
    auto app = std::make_unique<ZPVindleApp>(shell, true, std::make_unique<ZPVindleInertProgressView>());
    // The library calls this function several times per process, so each call starts from an empty
    // plugin list.
    IZPDCFileSystemPlugin::uninstall_all();
    IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin, &fnDestroyLocalFileSystemPlugin);
    ZPVindleTextDocumentType::instance();
    ZPVindleFoldersDocumentType::instance();
    app->config->app_options.comparison_threads = std::int32_t(state.range(0));
    NQNoUserInterface quiet;
    std::int64_t items = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        ZubSmartPtr<ZPVindleFoldersDocument> document(
            dynamic_cast<ZPVindleFoldersDocument*>(wxCreateDynamicObject("ZPVindleFoldersDocument")));
        ZPVindleDocument::SOptions options(gui_type_diff2);
        options.get_source_w(0).url = IZPDCFileSystemPlugin::make_url(utf8(base + "/L"));
        options.get_source_w(1).url = IZPDCFileSystemPlugin::make_url(utf8(base + "/R"));
        SZPVindleAllDocumentsOptions all;
        SZPVindleFolderComparisonOptions& criteria = fnGetFoldersDiffOptions(all)->comparison;
        // With checksums, sizes and dates all switched off, none of them is left to settle a pair
        // in place of its contents.
        criteria.use_crc32 = criteria.use_md5 = criteria.use_size = false;
        criteria.equal_size_mean_equal_files = criteria.different_date_mean_different_files = false;
        criteria.equal_date_mean_equal_files = criteria.equal_date_and_size_mean_equal_files = false;
        criteria.compare_contents_if_unsure = false;
        ZubDescriptiveError error;
        // The final false leaves out compare_items, so the comparisons are left to the requests
        // queued below.
        if (const char* failed = folders_bench::set_up_and_load(document.pointer(), app.get(), options, all, quiet, false))
        {
            state.SkipWithError(failed);
            break;
        }
        ZPGuiTemplatedObjectManagement& management = document->object_management();
        management.feed_node(management.root(), 2, &quiet, error, nullptr);
        management.apply_to_subtree(management.root(), 2, &quiet, error, nullptr);
        document->visit_all = true;
        std::vector<ZubSmartPtr<ZPFolderDiffTreeObject>> objects;
        for (int folder = 0; folder < folders; ++folder)
            for (int file = 0; file < files_per_folder; ++file)
            {
                // A path that isn't found is passed over here, but it leaves the count below
                // 10,000 and so fails the check after the wait.
                ZPVindleFoldersDocument::ItemIterator node;
                if (document->find_item_by_path(utf8(relative_name(folder, file)), &quiet, kRoleUndefined, node)
                            .code() >= 1000 ||
                    node.IsEnd())
                    continue;
                ZubSmartPtr<ZPFolderDiffTreeObject> object(fnAsFolderDiffTreeObject(node->object.pointer()));
                if (!object)
                    continue;
                document->get_item_status(*object, true);
                document->reevaluate_item(*object, false);
                document->refresh_item(*object, true, false, false, &quiet, nullptr);
                objects.push_back(object);
            }
        ZPVDFolderComparisonsScheduler& scheduler = document->background_scheduler();
        state.ResumeTiming();

        // The timed part starts here: all requests are queued first, then the scheduler is set
        // running and waited for.
        for (const auto& object : objects)
            document->request_item_comparison(*object);
        scheduler.set_running(&quiet, true);
        scheduler.start_pending_tasks();
        if (scheduler.wait_until_idle(&quiet).code() >= 1000)
            state.SkipWithError("wait broken");

        state.PauseTiming();
        int compared = 0;
        // Each object whose status carries flag_content adds one.
        for (const auto& object : objects)
            compared += (object->get_item_status()->identities.flags &
                         SFolderItemComparisonState::flag_content) != 0;
        if (compared != folders * files_per_folder)
            state.SkipWithError("items left without comparison");
        items += compared;
        // The objects and then the document are released while the clock is stopped, so tearing
        // them down isn't measured.
        objects.clear();
        document = ZubSmartPtr<ZPVindleFoldersDocument>();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(items);
    // The application goes before the plugins are uninstalled, and before the shell it was built
    // over, which is destroyed on return.
    app.reset();
    IZPDCFileSystemPlugin::uninstall_all();
}

void BM_ContentIdenticalPairs(benchmark::State& state) { content_comparisons(state, "same"); }
void BM_ContentOnePercentDiffer(benchmark::State& state) { content_comparisons(state, "some"); }
} // namespace

// Real time is used because the comparisons run on worker threads, whose work the default
// main-thread CPU time would miss.
BENCHMARK(BM_ContentIdenticalPairs)->RangeMultiplier(2)->Range(1, 16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ContentOnePercentDiffer)->RangeMultiplier(2)->Range(1, 16)->Unit(benchmark::kMillisecond)->UseRealTime();
