// The templated object management over an in-memory tree of 100,000 items in 1,000
// folders: feeding in mode 1 with a parents-first walk, refresh_visibility and re_sort_all
// over it, and the release of a hold with 10,000 pending removals. For scale: `find DIR |
// wc -l` on the same tree as real folders. Every figure should grow as n log n at most.
// Also: the incremental visitor walking the whole tree in runs of 501 nodes, and a dynamic
// selection of ten rules (one at the root with its subtree) listed over the fed tree.
#include "pallwick/common/src/trees/ZPGuiTemplatedObjectManagement.h"
#include "pallwick/common/src/trees/ObjectListDynamicSelection.h"
#include "pallwick/common/src/trees/ZPGuiTemplatedObjectManagementVisitor.h"

#include "tests/pallwick/common/src/trees/DiffTreeTestSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace diff_test;
using Management = ZPGuiTemplatedObjectManagement;

namespace
{
// Orders siblings by name and falls back to the object address when names match, so two distinct
// objects never compare as equal and only an object against itself gives 0. The result is reduced
// to -1, 0 or 1.
int by_name(const ZPTreePresenter::SPContext&, const ZPTreeObjectPtr& a, const ZPTreeObjectPtr& b,
            void*)
{
    const int names = name_of(a).compare(name_of(b));
    if (names != 0)
        return names < 0 ? -1 : 1;
    return a.pointer() == b.pointer() ? 0 : (a.pointer() < b.pointer() ? -1 : 1);
}

// Accepts each item, so refresh_visibility in the benchmarks asks the question again for items
// whose answer stays the same.
bool always(const ZPTreePresenter::SPContext&, const Management::ItemIterator&, void*)
{
    return true;
}

// A presenter with next to no work of its own: it accepts any object for a rule and returns empty
// column text. That keeps formatting cost out of the figures.
class Presenter : public ZPTreePresenter
{
public:
    const ZPGuiObjectManagement::Columns& get_columns(const SPContext&) override { return columns; }
    bool tp_is_object_for_rule(const SPContext&, const ZPTreeObjectPtr&) override { return true; }
    ZubDescStr get_column_data(const SPContext&, const ItemIterator&, int) override { return {}; }
    ZPGuiObjectManagement::Columns columns;
};

// A managed tree over `folders` folders of `files` files each, every request complete.
struct SManaged
{
    // Builds the whole object tree before the management sees it, then sets the feeding rules, the
    // presentation rules and refreshes last. The rules store the addresses of `feeder` and
    // `presenter`, and the callback captures `this`, so an SManaged has to stay where it was
    // constructed.
    SManaged(int folders, int files)
    {
        top = new SideObject("top");
        for (int f = 0; f < folders; ++f)
        {
            auto* folder = new SideObject("d" + std::to_string(f));
            top->children.emplace_back(folder);
            for (int i = 0; i < files; ++i)
                folder->children.emplace_back(new SideObject("f" + std::to_string(i), false));
        }
        // Marks the feeder's latest request complete as soon as it is listed, so walk() needs no
        // polling loop.
        feeder.on_listed = [this] { feeder.last->complete = true; };
        Management::FeedingRules feeding;
        *feeding.Root() = STreeFeedingRule(2, &feeder, true);
        Management::PresentationRules presentation;
        presentation.Root()->presenter = &presenter;
        presentation.Root()->compare_function = &by_name;
        presentation.Root()->visibility_function = &always;
        presentation.Root()->recursive = true;
        management.set_feeding_rules(feeding, ZPTreeObjectPtr(top));
        management.set_presentation_rules(presentation);
        management.refresh(nullptr);
    }
    // Feeds everything in mode 1 through a parents-first walk; the nodes produced.
    int walk()
    {
        // The default-constructed position is the starting point, and each step moves it on,
        // feeding as it goes. The end position is tested before counting, so it is not included in
        // the result.
        Management::SVisitState state;
        state.manager = &management;
        state.feed_mode = 1;
        Management::ItemIterator position;
        int nodes = 0;
        for (;;)
        {
            state.step(position, nullptr);
            if (position.IsEnd())
                return nodes;
            ++nodes;
        }
    }

    // Members are destroyed in reverse order, so `management` goes first, while the feeder and
    // presenter its rules point at still exist. Keep it declared last.
    SideFeeder feeder;
    Presenter presenter;
    // A plain pointer with no reference of its own; the constructor passes the object on through a
    // ZPTreeObjectPtr.
    SideObject* top;
    Management management;
};
} // namespace

static void BM_ManagedTree_FeedAndWalk(benchmark::State& state)
{
    const int folders = static_cast<int>(state.range(0));
    int nodes = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto managed = std::make_unique<SManaged>(folders, 100);
        state.ResumeTiming();
        nodes = managed->walk();
        state.PauseTiming();
        // Destroyed explicitly while the clock is stopped; left to the end of the scope, the
        // teardown would be timed.
        managed.reset();
        state.ResumeTiming();
    }
    state.counters["nodes"] = nodes;
    state.SetItemsProcessed(state.iterations() * nodes);
}
BENCHMARK(BM_ManagedTree_FeedAndWalk)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

static void BM_ManagedTree_RefreshVisibilityAndReSort(benchmark::State& state)
{
    const int folders = static_cast<int>(state.range(0));
    SManaged managed(folders, 100);
    // Feeds the tree once outside the timed loop and supplies the item count for the rate.
    const int nodes = managed.walk();
    for (auto _ : state)
    {
        managed.management.refresh_visibility(false);
        managed.management.re_sort_all();
    }
    state.SetItemsProcessed(state.iterations() * nodes);
}
BENCHMARK(BM_ManagedTree_RefreshVisibilityAndReSort)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);

static void BM_ManagedTree_ReleaseHoldWithPendingRemovals(benchmark::State& state)
{
    const int removals = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        // Folders without files: each removal then concerns a direct child of the root, and no
        // walk is needed beforehand.
        auto managed = std::make_unique<SManaged>(removals, 0);
        SideRequest* request =
            dynamic_cast<SideRequest*>(managed->management.root()->request.pointer());
        // Passing false starts the hold and true ends it. The removals reported in between stay
        // pending, so the timed part is the release alone.
        managed->management.hold_updates(false);
        for (const ZPTreeObjectPtr& folder : managed->top->children)
            request->remove(folder.pointer());
        state.ResumeTiming();
        managed->management.hold_updates(true);
        state.PauseTiming();
        managed.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * removals);
}
BENCHMARK(BM_ManagedTree_ReleaseHoldWithPendingRemovals)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

static void BM_ManagedTree_VisitorWalk(benchmark::State& state)
{
    const int folders = static_cast<int>(state.range(0));
    SManaged managed(folders, 100);
    managed.walk();
    long long runs = 0;
    for (auto _ : state)
    {
        // A new visitor per iteration starts the walk from the beginning again.
        Management::Visitor visitor(&managed.management, Management::ItemIterator());
        bool more = true;
        // A run that returns nonzero ends the walk and is not counted. With 10 folders there are
        // 10 * 101 + 1 = 1,011 nodes, so runs of 501 need at least three.
        while (more && visitor.run(nullptr, more) == 0)
            ++runs;
    }
    // `runs` adds up over all iterations, so the division gives runs per walk.
    state.counters["runs"] = benchmark::Counter(static_cast<double>(runs) / state.iterations());
    state.SetItemsProcessed(state.iterations() * (folders * 101 + 1));
}
BENCHMARK(BM_ManagedTree_VisitorWalk)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

static void BM_DynamicSelection_GetSelected(benchmark::State& state)
{
    const int folders = static_cast<int>(state.range(0));
    SManaged managed(folders, 100);
    managed.walk();
    Management& management = managed.management;
    const ZPGuiObjectManagement::SUsageContext usage;
    ObjectListDynamicSelection selection(&management);
    selection.set_item_state(true, management.get_root(), true);
    // Nine exceptions spread over the folders.
    _CZUBTreeID_tag* folder = nullptr;
    management.get_first_child(usage, management.get_root(), 0, nullptr, folder);
    for (int rule = 0; rule < 9 && folder; ++rule)
    {
        _CZUBTreeID_tag* file = nullptr;
        management.get_first_child(usage, folder, 0, nullptr, file);
        // Even rules name the folder's first file and odd rules the folder itself, which makes
        // five files and four folders.
        selection.set_item_state(false, rule % 2 ? folder : file, false);
        // The step spreads the nine rules evenly: with 100 folders it is 11, giving folders 0, 11,
        // 22 up to 88. `folder` is both input and output, and a null one ends both loops.
        for (int skip = 0; skip < folders / 9 && folder; ++skip)
            management.get_next_sibling(usage, folder, 0, nullptr, folder);
    }
    ObjectListDynamicSelection::Selection out;
    for (auto _ : state)
    {
        selection.get_selected(out, true);
        benchmark::DoNotOptimize(out.Count());
    }
    state.counters["listed"] = out.Count();
    // The rate counts the nodes of the whole tree, not the items listed, which the "listed"
    // counter reports.
    state.SetItemsProcessed(state.iterations() * (folders * 101 + 1));
}
BENCHMARK(BM_DynamicSelection_GetSelected)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
