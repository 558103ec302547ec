// Zub::GC: one collection over 10^6 registered objects of which half are unreachable.
#include "Zub/zublib/core/ZubGC.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace
{

struct Leaf : Zub::GC::Object
{
    void gc_mark_used(Zub::GC::Heap&) const override {}
};

// Keeps its leaves reachable from the calling thread's root.
struct Holder : Zub::GC::RootedCollectable
{
    void gc_mark_used(Zub::GC::Heap& heap) const override
    {
        for (const Leaf* leaf : kept)
            heap.mark(leaf);
    }
    std::vector<Leaf*> kept;
};

void BM_CollectHalfUnreachable(benchmark::State& state)
{
    const auto total = static_cast<std::size_t>(state.range(0));
    Zub::GC::Heap& heap = Zub::GC::thread_heap()->heap();
    Holder holder;
    holder.kept.reserve(total / 2);
    for (auto _ : state)
    {
        state.PauseTiming();
        // Reachable and unreachable objects interleaved in registration order.
        holder.kept.clear();
        for (std::size_t i = 0; i < total / 2; ++i)
        {
            holder.kept.push_back(new Leaf);
            new Leaf;
        }
        state.ResumeTiming();
        heap.collect();
        state.PauseTiming();
        benchmark::DoNotOptimize(heap.object_count());
        // Drop the survivors outside the measurement.
        holder.kept.clear();
        heap.collect();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CollectHalfUnreachable)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
