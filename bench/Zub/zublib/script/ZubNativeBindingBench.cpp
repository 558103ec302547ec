// The native binding: member path reads and writes on a three-level description of 200
// leaves, listing its members, and index reads over a collection of 100 000 items.
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpretStack.h"
#include "Zub/zublib/script/ZubNativeArrayScripter.h"
#include "Zub/zublib/script/ZubNativeBinding.h"
#include "Zub/zublib/script/ZubStructuredObject.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

using namespace ZubInterpreter;

namespace
{
// The heap is attached before the first use of the stack, and the stack is emptied before either
// member is destroyed.
struct Runtime
{
    ZubInterpretHeap heap;
    ZubInterpretStack stack;
    Runtime() { stack.set_heap(&heap); }
    ~Runtime() { stack.clear(); }
};

// 10 x 5 x 4 = 200 int32 leaves, each level a sorted static table.
struct SLevel3
{
    std::int32_t v[4];
};
struct SLevel2
{
    SLevel3 s[5];
};
struct SLevel1
{
    SLevel2 s[10];
};

// The second field is the byte offset within `SLevel3`: "c" at 8 is v[2]. The names must stay in
// ascending order, and the count in the type below must match the number of entries.
const SNativeMemberDesc level3_members[] = {
    {zub_static_str("a"), 0, &native_type_int32, false, false},
    {zub_static_str("b"), 4, &native_type_int32, false, false},
    {zub_static_str("c"), 8, &native_type_int32, false, false},
    {zub_static_str("d"), 12, &native_type_int32, false, false},
};
const SNativeTypeDesc level3_type = {nullptr, nullptr, nullptr, level3_members, 4, false};
// An `SLevel3` takes 16 bytes, so "r" lies at offset 32. Every entry shares one type description,
// as the five parts differ only in their place.
const SNativeMemberDesc level2_members[] = {
    {zub_static_str("p"), 0 * sizeof(SLevel3), &level3_type, false, false},
    {zub_static_str("q"), 1 * sizeof(SLevel3), &level3_type, false, false},
    {zub_static_str("r"), 2 * sizeof(SLevel3), &level3_type, false, false},
    {zub_static_str("s"), 3 * sizeof(SLevel3), &level3_type, false, false},
    {zub_static_str("t"), 4 * sizeof(SLevel3), &level3_type, false, false},
};
const SNativeTypeDesc level2_type = {nullptr, nullptr, nullptr, level2_members, 5, false};
// Makes the name and the offset from the same digit: LEVEL1_MEMBER(3) is "m3" at 3 * 80 = 240.
// Single digits keep the table sorted; an "m10" would belong between "m1" and "m2".
#define LEVEL1_MEMBER(n)                                                                           \
    {zub_static_str("m" #n), n * sizeof(SLevel2), &level2_type, false, false}
const SNativeMemberDesc level1_members[] = {LEVEL1_MEMBER(0), LEVEL1_MEMBER(1), LEVEL1_MEMBER(2),
                                            LEVEL1_MEMBER(3), LEVEL1_MEMBER(4), LEVEL1_MEMBER(5),
                                            LEVEL1_MEMBER(6), LEVEL1_MEMBER(7), LEVEL1_MEMBER(8),
                                            LEVEL1_MEMBER(9)};
#undef LEVEL1_MEMBER
// Offsets add up along a path: "m3.q.c" is 240 + 16 + 8 = 264 bytes into an `SLevel1`, which is
// s[3].s[1].v[2].
const SNativeTypeDesc level1_type = {nullptr, nullptr, nullptr, level1_members, 10, false};

// Ties a plain `SLevel1` to its description. The pointer arrives untyped, so the caller must pass
// an `SLevel1`; the benchmarks declare the data before the object, so it outlives the object.
class Structure : public StructuredObject
{
public:
    Structure(void* object) { set_native(object, &level1_type); }
};

// Lists the full paths in memory order, from "m0.p.a" to "m9.t.d". "m3.q.c" is number 3 * 20 + 1 *
// 4 + 2 = 66, and 66 * 4 gives its offset of 264 again.
std::vector<SZubSOI> leaf_ids()
{
    std::vector<SZubSOI> ids;
    for (int i = 0; i < 10; ++i)
        for (const char* two : {"p", "q", "r", "s", "t"})
            for (const char* three : {"a", "b", "c", "d"})
            {
                const std::string path = "m" + std::to_string(i) + "." + two + "." + three;
                ids.emplace_back();
                ids.back().assign(ZubDescStr(path.data(), path.size(), ZubEnc::utf8));
            }
    return ids;
}

void BM_StructurePathReads(benchmark::State& state)
{
    Runtime rt;
    SLevel1 data{};
    Structure object(&data);
    const std::vector<SZubSOI> ids = leaf_ids();
    ZubVariant value;
    for (auto _ : state)
    {
        for (const SZubSOI& id : ids)
        {
            // One id carries the whole path, so a single call goes down all three levels.
            object.get_local_state(id, rt.stack, value);
            benchmark::DoNotOptimize(value.get_numeric());
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(ids.size()));
}
BENCHMARK(BM_StructurePathReads);

void BM_StructurePathWrites(benchmark::State& state)
{
    Runtime rt;
    SLevel1 data{};
    Structure object(&data);
    const std::vector<SZubSOI> ids = leaf_ids();
    ZubVariant value;
    value.set_number(42);
    for (auto _ : state)
    {
        for (const SZubSOI& id : ids)
            object.set_state(id, rt.stack, value);
        // Makes the compiler assume that memory is read here, so the writes to `data` cannot be
        // left out as unused.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(ids.size()));
}
BENCHMARK(BM_StructurePathWrites);

void BM_StructureListing(benchmark::State& state)
{
    Runtime rt;
    SLevel1 data{};
    Structure object(&data);
    for (auto _ : state)
    {
        // A new list for each pass, so that members do not add up; creating and freeing it is part
        // of the time.
        CombStorage<SZubSOI> list;
        object.fill_local_members_map(rt.stack, list, false);
        benchmark::DoNotOptimize(list.nb_elem());
    }
    // The rate is per leaf of the description, 200 for each listing.
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_StructureListing);

// An element that knows its index and, while it has one, its collection. Its member functions
// report nothing, so that reading an index measures the collection and not the element.
class Item : public ZubPrototypedScriptableObject
{
public:
    explicit Item(std::uint32_t index) : index(index) {}
    ZubDescStr get_class() const override { return ZubDescStr("Item", ZUB_STR_END, ZubEnc::utf8); }
    RuntimeError fill_local_members_map(ZubInterpretStack&, CombStorage<SZubSOI>&, bool) override
    {
        return 0;
    }
    RuntimeError get_local_state(const SZubSOI&, ZubInterpretStack&, ZubVariant&) override
    {
        return sst_no_value;
    }
    bool has_local_property(const SZubSOI&, ZubInterpretStack&, bool&, bool&) override
    {
        return false;
    }
    // Together with the next function and the destructor this keeps the back pointer valid
    // whichever side dies first: a collection that goes first clears it, and an item that goes
    // first tells the collection to forget it.
    void set_container(ZubScriptableObject* collection) override { container = collection; }
    void container_destroyed() override { container = nullptr; }
    ~Item() override
    {
        if (container)
            container->dereference_contained(this);
    }
    std::uint32_t index;
    ZubScriptableObject* container = nullptr;
};

// Supplies the base class with what it needs to make elements on demand: how many there are, a new
// one for an index, and the index of an existing one.
class Items : public NativeArrayScripter
{
public:
    explicit Items(std::uint32_t count)
        : NativeArrayScripter(SSettings(), 1000, true), count(count)
    {
    }
    ZubDescStr get_class() const override { return ZubDescStr("Items", ZUB_STR_END, ZubEnc::utf8); }
    ZubScriptableObject* make_element_scripter(std::uint32_t index) override { return new Item(index); }
    std::uint32_t get_element_key(ZubScriptableObject* item) override
    {
        // The cast holds because `make_element_scripter` creates nothing but `Item` objects.
        return static_cast<Item*>(item)->index;
    }
    std::uint32_t get_count() override { return count; }
    std::uint32_t count;
};

void BM_CollectionIndexReads(benchmark::State& state)
{
    Runtime rt;
    auto* items = new Items(100000);
    // `holder` is declared after `rt`, so it is gone before the stack is cleared and destroyed.
    // The collection is put in it before the heap takes the object over.
    ZubIGCVariant holder(&rt.stack);
    holder.value.set_object(items);
    rt.heap.add_object(items);
    ZubVariant value;
    for (auto _ : state)
    {
        for (std::uint32_t i = 0; i < 100000; ++i)
        {
            // The id is built straight from the number, without a text to parse. Indexes go up
            // through the whole range, so an element comes round again only after all the others.
            items->get_local_state(SZubSOI(i), rt.stack, value);
            benchmark::DoNotOptimize(value.get_object());
        }
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_CollectionIndexReads);
} // namespace
