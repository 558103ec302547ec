// ZubRBTree<int>: 10^6 random inserts, then 10^6 finds, then removal of every
// key, against std::set on the same keys; with the standard allocator and with
// the node pool (Zub::CombStorageAllocator).
#include "Zub/zublib/core/CombStorageAllocator.h"
#include "Zub/zublib/core/ZubRBTree.h"

#include <benchmark/benchmark.h>
#include <random>
#include <set>
#include <vector>

namespace
{

// Runs the same insert, find and remove workload on the project's tree, with two allocators, and
// on std::set, then times lookups alone on filled containers. One template drives the workload,
// and small overloads of holds, erase and drained hide the differences between the container
// interfaces. All the benchmarks read one shared key list, fetched before their timed loops so
// that generating it is not measured.
constexpr int kCount = 1'000'000;

// The same seeded keys for every form; duplicates are refused by all of them.
const std::vector<int>& keys()
{
    // Built once, on the first call, and then shared by reference.
    static const std::vector<int> values = []
    {
        std::mt19937 rng(20261217);
        std::vector<int> v(kCount);
        // Values of 2^31 and above turn negative, so 4294967295 becomes -1 and the keys cover the
        // whole int range.
        for (int& k : v)
            k = int(rng());
        return v;
    }();
    return values;
}

// The few operations that differ between the two containers.
template <class T, class C, class A>
bool holds(const ZubRBTree<T, C, A>& tree, const typename ZubRBTree<T, C, A>::iterator& it)
{
    return it != tree.End();
}
template <class T, class C, class A>
void erase(ZubRBTree<T, C, A>& tree, const typename ZubRBTree<T, C, A>::iterator& it)
{
    tree.remove(it);
}
template <class T, class C, class A>
bool drained(const ZubRBTree<T, C, A>& tree)
{
    return tree.is_empty();
}
bool holds(const std::set<int>& set, std::set<int>::const_iterator it)
{
    return it != set.end();
}
bool drained(const std::set<int>& set)
{
    return set.empty();
}
void erase(std::set<int>& set, std::set<int>::const_iterator it)
{
    set.erase(it);
}

// The overloads must be declared above this template: for a std::set argument, lookup by argument
// type searches std and not this namespace.
template <class Container>
void run(benchmark::State& state)
{
    const std::vector<int>& k = keys();
    for (auto _ : state)
    {
        Container container;
        for (int key : k)
            container.insert(key);
        // A repeated key is found each time it occurs, so this counts list positions, not distinct
        // keys.
        long found = 0;
        for (int key : k)
            found += holds(container, container.find(key));
        for (int key : k)
        {
            auto it = container.find(key);
            // A key that occurs twice is already gone at its second turn, so the iterator must be
            // checked before erasing. Among 10^6 random 32-bit keys about a hundred such repeats
            // are to be expected.
            if (holds(container, it))
                erase(container, it);
        }
        benchmark::DoNotOptimize(found);
        if (!drained(container))
            state.SkipWithError("not emptied");
    }
    // Three operations are counted for each key; the find and the erase of the removal phase count
    // as one. Widening first keeps the product out of int arithmetic.
    state.SetItemsProcessed(int64_t(state.iterations()) * 3 * kCount);
}

void BM_ZubRBTree_InsertFindRemove(benchmark::State& state)
{
    run<ZubRBTree<int>>(state);
}
BENCHMARK(BM_ZubRBTree_InsertFindRemove)->Unit(benchmark::kMillisecond);

void BM_ZubRBTreePooled_InsertFindRemove(benchmark::State& state)
{
    // The allocator is given the tree's node type rather than int, because nodes are what it hands
    // out.
    run<ZubRBTree<int, ZubComparator<int>, Zub::CombStorageAllocator<ZubBinaryTreeNode<int>>>>(
        state);
}
BENCHMARK(BM_ZubRBTreePooled_InsertFindRemove)->Unit(benchmark::kMillisecond);

void BM_StdSet_InsertFindRemove(benchmark::State& state)
{
    run<std::set<int>>(state);
}
BENCHMARK(BM_StdSet_InsertFindRemove)->Unit(benchmark::kMillisecond);

// The phases alone, on a tree built once.
void BM_ZubRBTree_Find(benchmark::State& state)
{
    const std::vector<int>& k = keys();
    ZubRBTree<int> tree;
    for (int key : k)
        tree.insert(key);
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(tree.find(k[i]));
        // The index wraps by comparison, since 10^6 is not a power of two and a bit mask would not
        // do; this also avoids a division in the timed loop.
        i = i + 1 == k.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_ZubRBTree_Find);

void BM_StdSet_Find(benchmark::State& state)
{
    const std::vector<int>& k = keys();
    std::set<int> set(k.begin(), k.end());
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(set.find(k[i]));
        i = i + 1 == k.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_StdSet_Find);

} // namespace
