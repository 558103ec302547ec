// The folder statistics: the first pending-work pass after 1,000,000 compared file items
// under 1,000 folders were attached (every total built up to the root), and one deep change
// processed afterwards, which touches only the item's ancestors. Counters: the bytes of
// statistics each record holds (its two data sets and their blocks).
#include "bench/pallwick/vindle/src/folderdocument/FoldersBenchSupport.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"

#include "pallwick/common/src/services/NQNoUserInterface.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Object = folders_bench::ItemObject;

// Measures how folder statistics are brought up to date, first for a whole tree at once and then
// for a single changed file. SComparison attaches hand-made objects to a document's item tree and
// gives each record a ready comparison state from compared(), so no file is read or compared.
// Setting those states leaves work pending, and process_pending_work() turns it into totals that
// can be read at the root. The second benchmark runs one such pass before timing, so that only its
// own change is left to process.
ZubDescStr utf8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

// Left and right present (folders or files), compared equal or not.
SFolderItemComparisonState compared(bool folder, bool equal)
{
    SFolderItemComparisonState state;
    state.flags = SFolderItemComparisonState::flag_presence | SFolderItemComparisonState::flag_kinds |
                  SFolderItemComparisonState::flag_content;
    for (int role = 0; role < 2; ++role)
    {
        state.present[role] = true;
        state.kinds[role] = folder;
        // Each side always matches itself; only the pair of side 0 with side 1 below carries the
        // caller's result.
        state.content_block.set_pair(role, role, true, true);
    }
    state.content_block.set_pair(0, 1, true, equal);
    state.content_block.complete = true;
    return state;
}

struct SComparison
{
    // Declared first and so destroyed last: its records would outlive the objects they refer to,
    // which is why the destructor clears the tree itself.
    ZubSmartPtr<ZPVindleFoldersDocument> document;
    Object top{nullptr, ZubDescStr()};
    // Held by pointer, so an object keeps its address, which its children use as their parent.
    std::vector<std::unique_ptr<Object>> objects;
    // Not owned: these point to records of the item tree and are valid until it is cleared.
    std::vector<SFolderItemDiffStatus*> files;

    SComparison(int folders, int files_per_folder)
    {
        NQNoUserInterface ui;
        // Created by class name through wxWidgets' run-time class information; an unknown name
        // gives null.
        document = dynamic_cast<ZPVindleFoldersDocument*>(wxCreateDynamicObject("ZPVindleFoldersDocument"));
        if (!document)
            std::abort();
        document->setup_document(nullptr, ZPVindleDocument::SOptions(gui_type_diff2), nullptr, nullptr,
                                 SMergeDocumentActivity(), false, &ui);
        ZPVDFolderItemTree& items = document->item_tree();
        items.attach_item_status(top);
        // One object per folder plus its files: 1000 * (1000 + 1) = 1,001,000 in the benchmarks
        // here.
        objects.reserve(std::size_t(folders) * std::size_t(files_per_folder + 1));
        for (int d = 0; d < folders; ++d)
        {
            // Names are paths from the top, so a file repeats its folder, as in
            // "folder3/file5.txt".
            objects.push_back(std::make_unique<Object>(&top, utf8("folder" + std::to_string(d))));
            Object* folder = objects.back().get();
            SFolderItemDiffStatus& record = *items.attach_item_status(*folder);
            for (int role = 0; role < 2; ++role)
            {
                record.metadata[role].flags = IZPDCFileSystemItem::SFileMetaData::present_folder;
                record.metadata[role].is_folder = true;
            }
            record.children_complete = true;
            record.displayed = true;
            record.set_identities(*document, compared(true, true), nullptr);
            for (int f = 0; f < files_per_folder; ++f)
            {
                objects.push_back(std::make_unique<Object>(
                    folder, utf8("folder" + std::to_string(d) + "/file" + std::to_string(f) + ".txt")));
                SFolderItemDiffStatus& file = *items.attach_item_status(*objects.back());
                file.displayed = true;
                // Files 0, 10, 20 and so on differ: 100 of each 1,000, or 100,000 over 1,000
                // folders.
                file.set_identities(*document, compared(false, f % 10 != 0), nullptr);
                files.push_back(&file);
            }
        }
    }
    ~SComparison()
    {
        // The records unchain from the objects before they go.
        document->item_tree().clear();
    }

    // Reads one total at the root, as the last process_pending_work() left it.
    std::uint64_t total(std::uint32_t id)
    {
        std::uint64_t value = 0;
        document->item_tree().root()->content_statistics.get_value(id, value);
        return value;
    }
};

double statistics_bytes_per_item(ZPVindleFoldersDocument& document)
{
    std::uint64_t bytes = 0, count = 0;
    ZPVDFolderItemTree::Position p = document.item_tree().root();
    const ZPVDFolderItemTree::Position limit = p;
    // The move happens before the item is counted, so the root itself is left out of the average.
    while (p.DepthMove(true, &limit))
    {
        bytes += 2 * sizeof(ZubDataSet) + p->content_statistics.get_block_size() +
                 p->pending_content_statistics.get_block_size();
        ++count;
    }
    // A tree with nothing below the root gives 0 instead of a division by zero.
    return count ? double(bytes) / double(count) : 0;
}

void BM_FirstPassOverAMillionItems(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Building and destroying the tree stay outside the timing; only the pass itself is
        // measured.
        state.PauseTiming();
        auto comparison = std::make_unique<SComparison>(1000, 1000);
        state.ResumeTiming();
        comparison->document->process_pending_work();
        state.PauseTiming();
        // 1,000 folders with 100 differing files each must give 100,000 changes, and the folder
        // total does not count the root.
        if (comparison->total(fstat_changed) != 100000 || comparison->total(fstat_folders) != 1000)
            std::abort();
        state.counters["statistics_bytes_per_item"] = statistics_bytes_per_item(*comparison->document);
        comparison.reset();
        state.ResumeTiming();
    }
    // The 1,000,000 files plus their 1,000 folders.
    state.SetItemsProcessed(state.iterations() * 1001000);
}
BENCHMARK(BM_FirstPassOverAMillionItems)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OneDeepChange(benchmark::State& state)
{
    SComparison comparison(1000, 1000);
    comparison.document->process_pending_work();
    std::size_t turn = 0;
    for (auto _ : state)
    {
        // 7919 shares no factor with 1,000,000, so the steps reach every file before one repeats.
        // Index 7919 is file 919 of folder 7, so successive changes fall in different folders.
        SFolderItemDiffStatus& file = *comparison.files[(turn++ * 7919) % comparison.files.size()];
        // Inverting the present result makes every iteration a real change, also when a file comes
        // round again.
        const bool equal = !file.are_items_identical(0, 1);
        file.set_identities(*comparison.document, compared(false, equal), nullptr);
        // The item, its folder and the root: nothing else waits.
        if (comparison.document->pending_work().size() > 3)
            std::abort();
        comparison.document->process_pending_work();
    }
    state.counters["statistics_bytes_per_item"] = statistics_bytes_per_item(*comparison.document);
}
BENCHMARK(BM_OneDeepChange)->Unit(benchmark::kMicrosecond);
} // namespace
