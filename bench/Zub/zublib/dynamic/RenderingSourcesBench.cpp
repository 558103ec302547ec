// The rendering sources' shared parts: positions mapped through a visual mapping (one pass of
// 10^6 increasing pairs), the links source drained over a whole file of n links and over one
// page of 100 links at a random place (whose cost should not grow with n: one search, then
// the page; the test fixture's placing of the links is what limits n), the
// change and zone stacks entered and left 1,000 times over lists of n changes and zones (one
// search each), and the computer's selection over n spans of 10 associations each.
#include "Zub/zublib/dynamic/OrderedAssociationsComputer.h"
#include "tests/Zub/zublib/dynamic/MergeControllerFixture.h"
#include "tests/Zub/zublib/dynamic/RenderingSourcesFixture.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include <memory>
#include <random>

namespace
{

using namespace render_test;
using merge_test::change;
using merge_test::Rig;
using merge_test::TestMerge;
using Range2 = Zub::SRange2<ULL>;
using Record = SAssociationLimitRecord;
// The largest ULL, used as the end of a range that has no upper limit on that side.
constexpr ULL all = ~0ull;

// Units of 64 positions on every side.
struct ShiftMapping final : SidedPositionsMapper::VisualMapping
{
    // Only side 0 decides the target: the visual range is one position long, numbered by the unit
    // that holds positions[0]. The other sides' positions are not read.
    Zub::SRange1<ULL> get_target_for_positions(const ULL* positions, uint32_t, ULL* starts,
                                               ULL* ends, const uint32_t*, uint32_t nb_sides,
                                               const Context&) override
    {
        // The sides after 0 get the empty range 0 to 0, so that no output is left unset; with a
        // single side the loop does nothing.
        for (uint32_t k = 1; k < nb_sides; ++k)
            starts[k] = ends[k] = 0;
        // Clearing the low six bits rounds down to a multiple of 64. Position 130 gives the unit
        // 128 to 192 and the visual range 2 to 3.
        starts[0] = positions[0] & ~ULL(63);
        ends[0] = starts[0] + 64;
        return Zub::SRange1<ULL>(positions[0] >> 6, (positions[0] >> 6) + 1);
    }
    // A constant that leaves the output arguments as they were; this mapping has no real inverse.
    ULL get_source_for_position(ULL, uint32_t, Zub::SRange1<ULL>&, ULL&, ULL&,
                                const Context&) override
    {
        return 0;
    }
};

// Argument 0 runs the mapper with no visual mapping and argument 1 with ShiftMapping, so the
// difference between the two times is what the mapping adds.
void MapperPass(benchmark::State& state)
{
    TableRoles roles = TableRoles::identity(2);
    ShiftMapping mapping;
    SidedPositionsMapper mapper;
    for (auto _ : state)
    {
        // Set up again in each iteration, because the pairs start over from 0 after having reached
        // 999,999.
        mapper.set_up(0, roles, state.range(0) ? &mapping : nullptr);
        int64_t sum = 0;
        // Both positions grow by one per step, the second staying 3 ahead. Under ShiftMapping 64
        // successive values of p share one unit, so the pass crosses 1,000,000 / 64 = 15,625
        // units.
        for (ULL p = 0; p < 1000000; ++p)
            sum += mapper.get_visual_coordinate_of_pair(p, p + 3, 0, 1).value;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(MapperPass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Two files of 10n units, pair 0 = (0, 1), one association over both, n links 10 apart.
struct LinkedFiles
{
    explicit LinkedFiles(ULL n) : rig({10 * n + 10, 10 * n + 10}), roles(TableRoles::identity(2))
    {
        rig.add_pair_record(0, 1, false);
        a = rig.association(1);
        // Link k covers the single unit from 10k + 5 to 10k + 6 and gets its own number, 1000 + k.
        // The last one ends at 10n - 4, inside the file's 10n + 10 units.
        for (ULL k = 0; k < n; ++k)
            dynobj_test::add_link(rig, *a, 0, 10 * k + 5, 10 * k + 6, 1000 + k);
    }
    Rig rig;
    TableRoles roles;
    dynobj_test::Association* a = nullptr;
};

void LinksWholeFile(benchmark::State& state)
{
    // Declared before the files so that it is destroyed after them: the controller must not
    // outlive wx.
    wxInitializer wx; // the controller's pool
    LinkedFiles files(ULL(state.range(0)));
    ShiftMapping mapping;
    for (auto _ : state)
    {
        // Draining uses the source up, so each iteration builds a new one and its set-up is part
        // of the measured time.
        LinksRenderingSource source;
        source.set_up(&files.rig, 0, 0, files.roles, Range2(0, 0, all, all), &mapping);
        RenderingLimit limit;
        uint64_t count = 0;
        while (source.get_next_event(limit))
            ++count;
        benchmark::DoNotOptimize(count);
    }
    // Counts links, not the events returned by the source, so the rate stays per link whatever
    // number of events a link yields.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(LinksWholeFile)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

// range(1): 1 a random page each time (cold caches), 0 always the middle page.
void LinksOnePage(benchmark::State& state)
{
    wxInitializer wx; // the controller's pool
    const ULL n = ULL(state.range(0));
    LinkedFiles files(n);
    ShiftMapping mapping;
    std::mt19937_64 rng(5);
    for (auto _ : state)
    {
        // The modulus keeps the page's end below 10n: with n = 10,000 a random start is at most
        // 98,999 and the page ends by 99,999. It needs n above 100, since at 100 the modulus is
        // zero and below that it wraps. The fixed page starts at 50,000.
        const ULL start = state.range(1) ? rng() % (10 * n - 1000) : 5 * n;
        LinksRenderingSource source;
        // Only side 0 bounds the page; side 1 stays open. The 1,000 units hold 100 links, one per
        // 10 units.
        source.set_up(&files.rig, 0, 0, files.roles, Range2(start, 0, start + 1000, all), &mapping);
        RenderingLimit limit;
        uint64_t count = 0;
        while (source.get_next_event(limit))
            ++count;
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(LinksOnePage)->Args({10000, 0})->Args({40000, 0})->Args({10000, 1})->Args({40000, 1})->Unit(benchmark::kMicrosecond);

// The same association is pushed 1,000 deep and then popped as many times, so an item is one entry
// with its matching exit.
void DiffStackEnterLeave(benchmark::State& state)
{
    wxInitializer wx; // the controller's pool
    const ULL n = ULL(state.range(0));
    Rig rig({10 * n + 10, 10 * n + 10});
    rig.add_pair_record(0, 1, false);
    dynobj_test::Association* a = rig.association(1);
    std::vector<seq::SChange> changes;
    for (ULL k = 0; k < n; ++k)
        changes.push_back(change(10 * k + 5, 10 * k + 5, 10 * k + 6, 10 * k + 6));
    rig.set_changes(*a, 0, changes);
    std::mt19937_64 rng(7);
    for (auto _ : state)
    {
        DiffProbe source;
        source.walk.controller = &rig;
        source.files_pair = 0;
        // Starts run up to 10n - 1 while the last change ends at 10n - 4, so a few starts have no
        // change after them.
        const ULL start = rng() % (10 * n);
        source.range = Range2(start, start, all, all);
        for (int k = 0; k < 1000; ++k)
            source.push_diff_position(Record(Record::Cursor(), a, true));
        for (int k = 0; k < 1000; ++k)
            source.pop_diff_position(Record());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(DiffStackEnterLeave)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The zone counterpart of DiffStackEnterLeave, over three files and a merge controller.
void ZoneStackEnterLeave(benchmark::State& state)
{
    wxInitializer wx; // the controller's pool
    const ULL n = ULL(state.range(0));
    const ULL length = 10 * n + 10;
    Rig rig({length, length, length});
    FourWayMergeSchema schema = merge_test::three_way();
    // Declared after the rig and the schema it is bound to, so it is destroyed before them.
    TestMerge merge;
    merge.record = false;
    merge.bind(rig, schema);
    dynobj_test::Association* a = rig.association(1);
    merge.get_diff_events_receiver().de_object_added_or_removed(a, true);
    std::vector<seq::SChange> changes;
    for (ULL k = 0; k < n; ++k)
        changes.push_back(change(10 * k + 5, 10 * k + 5, 10 * k + 6, 10 * k + 6));
    rig.set_changes(*a, 0, changes);
    // Sent once the changes are in place, and outside the timed loop, so that the handling of this
    // event over everything is not measured.
    rig.new_differences(*a, 0, Range2(0, 0, length, length));
    TableRoles roles = TableRoles::identity(3);
    std::mt19937_64 rng(11);
    for (auto _ : state)
    {
        ZonesProbe source;
        source.merge_controller = &merge;
        source.walk.controller = &rig;
        source.walk.mapper.set_up(0, roles, nullptr);
        source.sides.allocate(3);
        for (uint32_t i = 0; i < 3; ++i)
            source.sides[i] = i;
        source.emit_class[0] = true;
        source.range = Zub::SRange1<ULL>(rng() % length, length);
        for (int k = 0; k < 1000; ++k)
            source.push_zone(Record(Record::Cursor(), a, true));
        for (int k = 0; k < 1000; ++k)
            source.pop_zone(Record());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(ZoneStackEnterLeave)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

// Times the selection for one couple with the guiding positions fixed; the spans and the file
// index are built once, beforehand.
void SelectCouple(benchmark::State& state)
{
    using Computer = Zub::Differentiation::DynamicText::OrderedAssociationsComputer;
    const ULL n = ULL(state.range(0));
    ZubSmartPtr<seq::SpannedAssociationList> spans(new seq::SpannedAssociationList());
    for (ULL k = 0; k < n; ++k)
    {
        ZubSmartPtr<seq::TAssociationListT<ULL>> own(new seq::TAssociationListT<ULL>());
        // Positions are absolute, not relative to the span: in span 2, association 3 covers 230 to
        // 235 on both sides.
        for (ULL j = 0; j < 10; ++j)
            own->push(Range2(100 * k + 10 * j, 100 * k + 10 * j, 100 * k + 10 * j + 5,
                             100 * k + 10 * j + 5));
        seq::SpannedAssociationList::Span span;
        span.range = Range2(100 * k, 100 * k, 100 * k + 100, 100 * k + 100);
        span.list = own;
        spans->push(span);
    }
    // Exactly the union of the spans, which adjoin without gaps from 0 to 100n.
    spans->set_applicability_range(Range2(0, 0, 100 * n, 100 * n));
    const unsigned files[] = {0, 1};
    Computer::FileIndex index;
    Computer::build_file_index(files, 2, index);
    Computer::Positions guiding;
    guiding.allocate(2);
    // The middle of the covered range on both files.
    guiding.writable_data()[0] = guiding.writable_data()[1] = 50 * n;
    for (auto _ : state)
    {
        // New pointers in each iteration, so no result of the previous selection is carried over.
        Computer::ListPtr list, excerpt;
        Computer::select_couple_associations(Zub::Differentiation::SCouple(0, 1), guiding, spans,
                                             list, excerpt, index);
        benchmark::DoNotOptimize(list->nb_elem());
    }
    // An item is a span, not an association; there are ten associations to a span.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SelectCouple)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
