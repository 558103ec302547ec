// The folder comparison's XML report written to a file: without sub-reports on 10,000 and
// 100,000 compared items (tests/data/folderdocument/make_folder_trees.py, seeded: 100 x 10
// folders of 10 or 100 files, 1 % changed), whose items per second must stay alike and whose
// peak memory must not grow with the items beyond the listed and compared document (the
// counter "export_peak_growth_KiB" is the growth of the process's peak resident size during
// the export alone, after compare_items); and with XML sub-reports for 1,000 differing text pairs
// (make_text_pairs.py), beside `diff -ru L R` writing the same differences as one unified
// text. Each iteration sets up, loads and reports a fresh document; the trees are made once
// under $TMPDIR/vindle-peers/folder-reports.
#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/app/ZPVindleInertProgressView.h"
#include "pallwick/vindle/src/document/ZPVDDocumentOutputs.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentReportExportOptions.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderItemIterators.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocumentType.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocumentType.h"
#include "bench/pallwick/vindle/src/folderdocument/FoldersBenchSupport.h"
#include "tests/pallwick/vindle/src/app/AppTestShell.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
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

// A folder of $TMPDIR/vindle-peers/folder-reports made once by `generator` and its options.
std::string pair_folder(const std::string& name, const std::string& generator,
                        const std::string& options)
{
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = std::string(tmp ? tmp : "/tmp") + "/vindle-peers/folder-reports/" + name;
    if (!std::filesystem::exists(folder + "/R"))
    {
        std::filesystem::create_directories(folder);
        const std::string command = "cd '" + folder + "' && /usr/bin/python3 '" VINDLE_SOURCE_DIR
                                    "/tests/data/folderdocument/" + generator + "' L R " + options +
                                    " >/dev/null";
        if (std::system(command.c_str()) != 0)
            std::abort();
    }
    return folder;
}

// The report's icons come from the source tree's resources.
ZubDescStr source_resources()
{
    return utf8(VINDLE_SOURCE_DIR "/pallwick/vindle/resources");
}

long peak_rss_kib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Loads the pair in `base` and writes its XML report (sub-reports in `sub_format`) beside it,
// once per iteration.
void report_trees(benchmark::State& state, const std::string& base, std::int32_t sub_format)
{
    static wxInitializer initialised;
    ZPVDDocumentOutputs::set_resources_folder_hook(&source_resources);
    setenv("HOME", (base + "/home").c_str(), 1);
    vindle_test::AppTestShell shell;
    auto app = std::make_unique<ZPVindleApp>(shell, true, std::make_unique<ZPVindleInertProgressView>());
    IZPDCFileSystemPlugin::uninstall_all();
    IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin, &fnDestroyLocalFileSystemPlugin);
    ZPVindleTextDocumentType::instance();
    ZPVindleFoldersDocumentType::instance();
    NQNoUserInterface quiet;
    std::int64_t items = 0;
    long growth = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::filesystem::remove_all(base + "/out");
        state.ResumeTiming();
        ZubSmartPtr<ZPVindleFoldersDocument> document(
            dynamic_cast<ZPVindleFoldersDocument*>(wxCreateDynamicObject("ZPVindleFoldersDocument")));
        ZPVindleDocument::SOptions options(gui_type_diff2);
        options.get_source_w(0).url = IZPDCFileSystemPlugin::make_url(utf8(base + "/L"));
        options.get_source_w(1).url = IZPDCFileSystemPlugin::make_url(utf8(base + "/R"));
        SZPVindleAllDocumentsOptions all;
        // Listed and compared first: the growth measured is the export's own.
        if (const char* failed = folders_bench::set_up_and_load(document.pointer(), app.get(), options, all, quiet, true))
        {
            state.SkipWithError(failed);
            break;
        }
        ZPVindleDocumentXmlExportOptions report(merge_format_xml);
        report.for_folders = true;
        report.sub_reports_format = sub_format;
        CZUBList<STargetDescription> targets;
        const SEncodingProperties defaults;
        targets.AddTail(STargetDescription(SSourceDescription(
            IZPDCFileSystemPlugin::make_url(utf8(base + "/out/r.xml")), false, defaults, defaults)));
        bool skipped = false;
        const long before = peak_rss_kib();
        if (const int code = ZPVDDocument::write_targets(*document, targets, merge_format_xml, false,
                                                         skipped, nullptr, &quiet, &report)
                                 .code();
            code >= 1000)
        {
            state.SkipWithError(("report failed with " + std::to_string(code)).c_str());
            break;
        }
        growth = std::max(growth, peak_rss_kib() - before);
        items += std::int64_t(document->item_tree().path_index().Count());
        state.PauseTiming();
        document = ZubSmartPtr<ZPVindleFoldersDocument>();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(items);
    state.counters["export_peak_growth_KiB"] = double(growth);
    app.reset();
    IZPDCFileSystemPlugin::uninstall_all();
}

// range(0): files per folder (100 x 10 folders).
void BM_FolderXmlReport(benchmark::State& state)
{
    const std::string files = std::to_string(state.range(0));
    report_trees(state,
                 pair_folder("items-" + files, "make_folder_trees.py",
                             "--folders 100 --subfolders 10 --files " + files + " --changed 1 --seed 11"),
                 merge_format_none);
}

std::string text_pairs()
{
    return pair_folder("text-pairs", "make_text_pairs.py", "--folders 10 --files 100 --lines 200");
}

void BM_FolderXmlReportWithXmlSubReports(benchmark::State& state)
{
    report_trees(state, text_pairs(), merge_format_xml);
}

// The peer: the same differences as one unified text, start-up included.
void BM_DiffRuPeer(benchmark::State& state)
{
    const std::string base = text_pairs();
    const std::string command = "cd '" + base + "' && diff -ru L R > diff.txt; test $? -le 1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
        {
            state.SkipWithError("diff -ru failed");
            break;
        }
    state.SetItemsProcessed(state.iterations() * 1000);
}
} // namespace

BENCHMARK(BM_FolderXmlReport)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_FolderXmlReportWithXmlSubReports)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_DiffRuPeer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
