// Writing a folder merge result: the generated 100,000-file left tree (FoldersBenchSupport's
// L) mimicked into an empty result, a merge2 of L and an empty right into M with the two-way
// rules saying "always" mimic the left. Each iteration sets up, loads and writes a fresh
// document; the result is removed outside the timing. Items are the left's files, bytes their
// sizes. `bench/peers/folders.sh` times the same run as a whole process against `cp -a` and
// `rsync -a`.
#include "bench/pallwick/vindle/src/folderdocument/FoldersBenchSupport.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
using Document = ZPVindleFoldersDocument;

ZPUrlPtr local_url(const std::string& path)
{
    return IZPDCFileSystemPlugin::make_url(ZubDescStr(path.c_str(), ZUB_STR_END, ZubEnc::utf8));
}

void BM_FolderWritingIntoAnEmptyResult(benchmark::State& state)
{
    static wxInitializer initialised;
    const std::string left = folders_bench::trees_folder() + "/L";
    const std::string base = folders_bench::scratch_folder("folder-writing-bench");
    std::filesystem::create_directories(base + "/R");
    std::int64_t files = 0, bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(left))
        if (entry.is_regular_file())
        {
            ++files;
            bytes += std::int64_t(entry.file_size());
        }
    setenv("HOME", (base + "/home").c_str(), 1);
    folders_bench::SApplicationScope application;
    NQNoUserInterface quiet;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::filesystem::remove_all(base + "/M");
        state.ResumeTiming();
        ZubSmartPtr<Document> document(dynamic_cast<Document*>(wxCreateDynamicObject("ZPVindleFoldersDocument")));
        ZPVindleDocument::SOptions options(gui_type_merge2);
        options.get_source_w(0).url = local_url(left);
        options.get_source_w(1).url = local_url(base + "/R");
        options.get_source_w(3).url = local_url(base + "/M");
        options.get_source_w(3).output = true;
        SZPVindleAllDocumentsOptions set;
        fnGetFoldersDiffOptions(set)->comparison.two_way_rules->set_rule(
            SZPVindleRulesSet::situation_always, SZPVindleRulesSet::SRule(SZPVindleRulesSet::action_mimic, 0));
        if (const char* failed = folders_bench::set_up_and_load(document.pointer(), application.app.get(), options,
                                                                 set, quiet, false))
        {
            state.SkipWithError(failed);
            break;
        }
        Document::SMultiPassJobCtxt context;
        const ZubSmartPtr<Document::ItemCursor> items = Document::make_item_iterator(*document, Document::scope_document);
        if (document->write_items(*items, false, &quiet, &context, nullptr).code() >= 1000 ||
            context.statistics.counts[Document::jstat_file_creations] != files)
        {
            state.SkipWithError("the result was not written whole");
            break;
        }
    }
    state.SetItemsProcessed(files * std::int64_t(state.iterations()));
    state.SetBytesProcessed(bytes * std::int64_t(state.iterations()));
}
} // namespace

BENCHMARK(BM_FolderWritingIntoAnEmptyResult)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
