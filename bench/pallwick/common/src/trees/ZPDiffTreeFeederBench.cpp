// The comparison tree feeder with in-memory side feeders: the first listing of two sides of
// n children each (half of the keys shared), a renewal of one side with 1 % of its children
// changed, and a stream of single additions and removals. For scale, `comm -3` on the two
// sorted name lists of the same size. Every figure should grow as n log n at most.
#include "pallwick/common/src/trees/ZPDiffTreeFeeder.h"

#include "tests/pallwick/common/src/trees/DiffTreeTestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace diff_test;

namespace
{
std::string name_of_item(int i)
{
    char text[16];
    std::snprintf(text, sizeof text, "item%07d", i);
    return text;
}

// Left holds items 0 .. n-1, right n/2 .. 3n/2-1.
void fill(SComparison& cmp, int n)
{
    for (int i = 0; i < n; ++i)
    {
        cmp.child(cmp.left_root, name_of_item(i));
        cmp.child(cmp.right_root, name_of_item(i + n / 2));
    }
}
} // namespace

static void BM_DiffTreeFeeder_FirstListing(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        auto* cmp = new SComparison();
        fill(*cmp, n);
        state.ResumeTiming();
        cmp->list();
        benchmark::DoNotOptimize(cmp->children.Count());
        state.PauseTiming();
        delete cmp;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 2 * n);
}
BENCHMARK(BM_DiffTreeFeeder_FirstListing)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_DiffTreeFeeder_RenewalOnePercent(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    SComparison cmp;
    fill(cmp, n);
    cmp.list();
    std::vector<ZPTreeObject*> renewed;
    std::vector<ZPTreeObjectPtr> fresh;
    for (int i = 0; i < n; ++i)
    {
        if (i % 100 == 0)
        {
            fresh.emplace_back(new SideObject(name_of_item(2 * n + i)));
            renewed.push_back(fresh.back().pointer());
        }
        else
        {
            renewed.push_back(cmp.left_root->children[static_cast<std::size_t>(i)].pointer());
        }
    }
    std::vector<ZPTreeObject*> original;
    for (const ZPTreeObjectPtr& child : cmp.left_root->children)
        original.push_back(child.pointer());
    bool flip = false;
    for (auto _ : state)
    {
        cmp.left.last->renew(flip ? original : renewed);
        flip = !flip;
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DiffTreeFeeder_RenewalOnePercent)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_DiffTreeFeeder_SingleChanges(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    SComparison cmp;
    fill(cmp, n);
    cmp.list();
    std::vector<ZPTreeObjectPtr> stream;
    for (int i = 0; i < n; ++i)
        stream.emplace_back(new SideObject(name_of_item(3 * n + i)));
    for (auto _ : state)
    {
        for (const ZPTreeObjectPtr& object : stream)
            cmp.right.last->add(object.pointer());
        for (const ZPTreeObjectPtr& object : stream)
            cmp.right.last->remove(object.pointer());
        cmp.heard.heard.clear();
    }
    state.SetItemsProcessed(state.iterations() * 2 * n);
}
BENCHMARK(BM_DiffTreeFeeder_SingleChanges)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// `comm -3` over the same two name lists, as a whole process.
static void BM_DiffTreeFeeder_CommReference(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    char left[] = "/tmp/difftree-bench-left-XXXXXX";
    char right[] = "/tmp/difftree-bench-right-XXXXXX";
    const int left_fd = mkstemp(left);
    const int right_fd = mkstemp(right);
    FILE* left_file = fdopen(left_fd, "w");
    FILE* right_file = fdopen(right_fd, "w");
    for (int i = 0; i < n; ++i)
    {
        std::fprintf(left_file, "%s\n", name_of_item(i).c_str());
        std::fprintf(right_file, "%s\n", name_of_item(i + n / 2).c_str());
    }
    std::fclose(left_file);
    std::fclose(right_file);
    const std::string command = std::string("LC_ALL=C comm -3 ") + left + " " + right + " > /dev/null";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
    unlink(left);
    unlink(right);
    state.SetItemsProcessed(state.iterations() * 2 * n);
}
BENCHMARK(BM_DiffTreeFeeder_CommReference)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
