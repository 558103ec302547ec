// The templated object management over an in-memory tree of 100,000 items in 1,000
// folders: feeding in mode 1 with a parents-first walk, refresh_visibility and re_sort_all
// over it, and the release of a hold with 10,000 pending removals. For scale: `find DIR |
// wc -l` on the same tree as real folders. Every figure should grow as n log n at most.
#include "pallwick/common/src/trees/ZPGuiTemplatedObjectManagement.h"

#include "tests/pallwick/common/src/trees/DiffTreeTestSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace diff_test;
using Management = ZPGuiTemplatedObjectManagement;

namespace
{
int by_name(const ZPTreePresenter::SPContext&, const ZPTreeObjectPtr& a, const ZPTreeObjectPtr& b,
            void*)
{
    const int names = name_of(a).compare(name_of(b));
    if (names != 0)
        return names < 0 ? -1 : 1;
    return a.pointer() == b.pointer() ? 0 : (a.pointer() < b.pointer() ? -1 : 1);
}

bool always(const ZPTreePresenter::SPContext&, const Management::ItemIterator&, void*)
{
    return true;
}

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

    SideFeeder feeder;
    Presenter presenter;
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
        auto managed = std::make_unique<SManaged>(removals, 0);
        SideRequest* request =
            dynamic_cast<SideRequest*>(managed->management.root()->request.pointer());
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
