// Walks over a listed folder comparison of two generated trees of 100,000 files each
// (FoldersBenchSupport.h): the whole tree with the default visit limiter, and the item job
// runner with an empty job over the same walk; items per second. Argument 1: every step's
// yield runs the toolkit's pending events (what a headless run pays), 0: the walk alone.
#include "bench/pallwick/vindle/src/folderdocument/FoldersBenchSupport.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderItemJobs.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>

namespace
{
using D = ZPVindleFoldersDocument;

struct SListed
{
    wxInitializer initializer;
    NQNoUserInterface ui;
    ZubSmartPtr<D> document;

    SListed()
    {
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
        const std::string trees = folders_bench::trees_folder();
        document = folders_bench::listed_document(trees + "/L", trees + "/R", ui);
        // The listing left main-thread work (metadata refreshes) that the first yields run:
        // one walk untimed drains it.
        walk_all();
    }
    std::int64_t walk_all()
    {
        ZubSmartPtr<D::ItemCursor> walk = D::make_item_iterator(*document, D::scope_document);
        std::int64_t items = 0;
        for (;;)
        {
            D::ItemIterator position;
            if (walk->next_item(&ui, position).code() >= 1000)
                std::abort();
            if (position.IsEnd())
                return items;
            ++items;
        }
    }
};

SListed& listed()
{
    static SListed once;
    return once;
}

ZubSmartPtr<D::ItemCursor> whole_tree(D& document)
{
    return D::make_item_iterator(document, D::scope_document);
}

void BM_WholeTreeWalk(benchmark::State& state)
{
    SListed& fixture = listed();
    fixture.ui.process_events = state.range(0) != 0;
    std::int64_t items = 0;
    for (auto _ : state)
        items = fixture.walk_all();
    state.counters["items"] = double(items);
    state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK(BM_WholeTreeWalk)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

ZubError empty_job(ZubSmartPtr<ZubContinuation>&, D::ItemCursor&,
                   const ZubSmartPtr<ZPFolderDiffTreeObject>& item, bool&, SNQUserSettings&,
                   NQUserInterface*, void* count)
{
    *static_cast<std::int64_t*>(count) += bool(item);
    return ZubError();
}

void BM_EmptyJobRun(benchmark::State& state)
{
    SListed& fixture = listed();
    fixture.ui.process_events = state.range(0) != 0;
    std::int64_t items = 0;
    for (auto _ : state)
    {
        ZubSmartPtr<D::ItemCursor> walk = whole_tree(*fixture.document);
        D::ItemIterator position;
        items = 0;
        if (fixture.document->run_items_job(&empty_job, *walk, position, &fixture.ui, nullptr, &items)
                .code() >= 1000)
            std::abort();
    }
    state.counters["items"] = double(items);
    state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK(BM_EmptyJobRun)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
} // namespace
