// The resolution command over a listed folder comparison of two generated trees of 100,000
// files each (FoldersBenchSupport.h), resolved from the root with its whole subtree:
// mirror-left (alternating with mirror-right, so that each run changes every item), its
// Undo and its Redo; items per second.
#include "bench/pallwick/vindle/src/folderdocument/FoldersBenchSupport.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderItemIterators.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>

namespace
{
using D = ZPVindleFoldersDocument;
using Set = SZPVindleRulesSet;

// Measures the three steps a resolution command goes through, applying it, undoing it and redoing
// it, on one comparison that is opened once and shared by the benchmarks through merging().
// mirror() does the work and flips the side for its next call, so the fixture carries state from
// one benchmark to the next. The undo and redo runs therefore empty the command history first and
// issue one mirror() of their own.
struct SMerging
{
    // Declared first, so it is set up before the document and torn down after it.
    wxInitializer initializer;
    NQNoUserInterface ui;
    ZubSmartPtr<D> document;
    std::int64_t items = 0;
    int side = 0;

    SMerging()
    {
        // Registered before the listing below, which opens local folders.
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
        const std::string trees = folders_bench::trees_folder();
        document = folders_bench::listed_document(trees + "/L", trees + "/R", ui);
        // Resolutions need a writable comparison.
        document->get_document_options_w().gui_type = gui_type_merge2;
        items = std::int64_t(document->item_tree().path_index().Count()) + 1;
    }
    // One mirror command from the root, every item entered; stored.
    void mirror()
    {
        // A walk is built for each call, since resolving moves the iterator through the tree.
        ZubSmartPtr<D::ItemCursor> walk = D::make_item_iterator(*document, D::scope_document);
        walk->set_visit_limit({&D::visit_recursive_limit_all, nullptr});
        bool stored = false;
        const Set rules = Set::for_situation(Set::situation_always, Set::SRule(Set::action_mimic, side));
        // The rule above already holds the old side, so successive calls use 0, 1, 0 and so on.
        side = 1 - side;
        // Codes from 1000 up count as failures. A run that stored no command also aborts, because
        // Undo and Redo would have nothing to act on.
        if (document->resolve_items(*walk, rules, false, 1, 1, false, &ui, stored).code() >= 1000 ||
            !stored)
            std::abort();
    }
};

SMerging& merging()
{
    static SMerging once;
    return once;
}

void BM_ResolveMirrorLeftRecursively(benchmark::State& state)
{
    SMerging& fixture = merging();
    for (auto _ : state)
    {
        fixture.mirror();
        state.PauseTiming();
        // Cleared off the clock, so every timed mirror() starts with an empty history.
        fixture.document->get_command_processor()->ClearCommands();
        state.ResumeTiming();
    }
    state.counters["items"] = double(fixture.items);
    state.SetItemsProcessed(state.iterations() * fixture.items);
}
BENCHMARK(BM_ResolveMirrorLeftRecursively)->Unit(benchmark::kMillisecond);

void BM_UndoResolution(benchmark::State& state)
{
    SMerging& fixture = merging();
    ZPCommandProcessor& processor = *fixture.document->get_command_processor();
    processor.ClearCommands();
    fixture.mirror();
    for (auto _ : state)
    {
        if (!processor.Undo())
            std::abort();
        // The untimed Redo puts the command back, so the next iteration has something to undo.
        state.PauseTiming();
        processor.Redo();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * fixture.items);
}
BENCHMARK(BM_UndoResolution)->Unit(benchmark::kMillisecond);

void BM_RedoResolution(benchmark::State& state)
{
    SMerging& fixture = merging();
    ZPCommandProcessor& processor = *fixture.document->get_command_processor();
    processor.ClearCommands();
    fixture.mirror();
    for (auto _ : state)
    {
        // The untimed Undo comes first, because mirror() leaves its command applied and Redo needs
        // an undone one.
        state.PauseTiming();
        processor.Undo();
        state.ResumeTiming();
        if (!processor.Redo())
            std::abort();
    }
    state.SetItemsProcessed(state.iterations() * fixture.items);
}
BENCHMARK(BM_RedoResolution)->Unit(benchmark::kMillisecond);
} // namespace
