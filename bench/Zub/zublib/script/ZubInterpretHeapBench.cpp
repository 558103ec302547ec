// The script heap: member reads and writes on an object of 1 000 named members, a collection
// over 1 000 000 live and 1 000 000 unreachable objects, and 10 000 000 pushes and pops.
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpretStack.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace
{

// The stack gets its heap before anything is pushed. The destructor clears it while both members
// still exist; after that the stack is destroyed before the heap, as the reverse of their
// declaration order.
struct Runtime
{
    ZubInterpretHeap heap;
    ZubInterpretStack stack;
    Runtime() { stack.set_heap(&heap); }
    ~Runtime() { stack.clear(); }
};

// Gives `count` different names in scattered order. For 1 000 the numbers run 0, 919, 838, 757 and
// so on, and since 7919 shares no factor with 1 000 each number comes up exactly once. A multiple
// of 7919 as `count` would repeat names.
std::vector<SZubSOI> member_ids(int count)
{
    std::vector<SZubSOI> ids(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const std::string name = "member_" + std::to_string(i * 7919 % count);
        ids[std::size_t(i)].assign(ZubDescStr(name.data(), name.size(), ZubEnc::utf8));
    }
    return ids;
}

void BM_MemberReadsAndWrites(benchmark::State& state)
{
    Runtime rt;
    ZubInterpretObject* object = new ZubInterpretObject(&rt.heap);
    const std::vector<SZubSOI> ids = member_ids(1000);
    ZubVariant value;
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
        value.set_number(double(i));
        ZubInterpretObject::define(object, ids[i], value, false, false, false);
    }
    for (auto _ : state)
    {
        for (const SZubSOI& id : ids)
        {
            ZubScriptableObject::get_member(object, id, rt.stack, value);
            value.set_number(value.get_number() + 1);
            ZubScriptableObject::put_member(object, id, rt.stack, value);
        }
    }
    // Two items for each id: one read and one write.
    state.SetItemsProcessed(state.iterations() * std::int64_t(ids.size()) * 2);
}
BENCHMARK(BM_MemberReadsAndWrites);

void BM_CollectHalfUnreachable(benchmark::State& state)
{
    Runtime rt;
    // Built once before the loop, so that converting the text is not part of any pass.
    const SZubSOI next = [] {
        SZubSOI id;
        id.assign(ZubDescStr("next", 4, ZubEnc::utf8));
        return id;
    }();
    for (auto _ : state)
    {
        state.PauseTiming();
        // 1 000 roots on the stack, each heading a list of 1 000 objects, and as many
        // objects that nothing reaches.
        for (int list = 0; list < 1000; ++list)
        {
            ZubInterpretObject* head = new ZubInterpretObject(&rt.heap);
            ZubVariant value;
            value.set_object(head);
            // The push makes the first object of the list a root; the other 999 hang from it
            // through `next`.
            rt.stack.push(value);
            for (int k = 1; k < 1000; ++k)
            {
                ZubInterpretObject* item = new ZubInterpretObject(&rt.heap);
                value.set_object(item);
                // Links the new object to the current end, then moves the end on: one head and 999
                // items make the 1 000 objects of a list.
                ZubInterpretObject::define(head, next, value, false, false, false);
                head = item;
            }
        }
        for (int k = 0; k < 1000000; ++k)
            new ZubInterpretObject(&rt.heap);
        state.ResumeTiming();
        rt.heap.collect_garbage();
        state.PauseTiming();
        // With the roots gone, the second collection, off the clock, finds the lists unreachable
        // too, so the next pass does not start with the objects of this one.
        rt.stack.clear();
        rt.heap.collect_garbage();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 2000000);
}
// The count is fixed because the library would otherwise choose it from the measured time, which
// leaves out the costly building of two million objects.
BENCHMARK(BM_CollectHalfUnreachable)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_PushAndPop(benchmark::State& state)
{
    Runtime rt;
    ZubVariant value;
    value.set_number(1.5);
    for (auto _ : state)
    {
        // 1 250 000 rounds of 8 give the 10 000 000 pushes. The benchmark adds no more than 8
        // values at a time, and a push with its pop counts as one item.
        for (int k = 0; k < 10000000 / 8; ++k)
        {
            for (int i = 0; i < 8; ++i)
                rt.stack.push(value);
            rt.stack.pop(8);
        }
    }
    state.SetItemsProcessed(state.iterations() * 10000000);
}
BENCHMARK(BM_PushAndPop)->Unit(benchmark::kMillisecond);

} // namespace
