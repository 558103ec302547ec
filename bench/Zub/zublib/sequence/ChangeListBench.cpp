// Change lists the line engine computes from the families of its own benchmark (1,000,000
// lines with 1 % scattered edits, every line changed, half edited, a handful of distinct
// texts, one 620 KB line by characters), edited and searched as the live comparison does:
// 100,000 one-unit typing edits (merge, then shift) at one place and at random places, the
// splice of a 100-change result into the middle, 100,000 forward find_change_at and cut_at
// calls, and get_mapped_position walking every line of side 0. Each list is computed once.
// TypingFarApart types 1,000 and 100,000 units at random places in a list of 1,000,000
// changes; last measured (busy machine, load average about 15): 38 ms and 1.0-1.4 s
// (the threshold walking entry by entry took 1.75 s for 1,000, about 175 s for 100,000).
#include "Zub/zublib/sequence/AssociationListOverChangeList.h"
#include "Zub/zublib/sequence/ChangeListSearches.h"
#include "Zub/zublib/sequence/TChangeList.h"
#include "tests/support/LCSInputs.h"
#include "tests/support/LineChangeList.h"

#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace
{

using namespace Zub::Differentiation::Seq;
using ULL = unsigned long long;
using Point = Zub::SPoint2<ULL>;
using Range2 = Zub::SRange2<ULL>;

constexpr int kEdits = 100000;

struct SList
{
    TChangeList changes;
    Range2 bounds; // (0, 0) to the line counts
};

const SList& family_list(const std::string& name)
{
    static std::map<std::string, std::unique_ptr<SList>> lists;
    auto& slot = lists[name];
    if (slot)
        return *slot;
    vindle_test::SGeneratedPair pair;
    if (name == "one-percent")
        pair = vindle_test::edited_family(1, 1000000, 0.01);
    else if (name == "every-line")
        pair = vindle_test::every_line_changed(2, 1000000);
    else if (name == "half-edited")
        pair = vindle_test::edited_family(3, 200000, 0.5);
    else if (name == "handful")
        pair = vindle_test::handful_family(4, 200000, 8, 20000);
    else
    {
        const auto texts = vindle_test::long_line_family(5, 200000, 20, 200);
        pair.a = vindle_test::split_chars(texts.first);
        pair.b = vindle_test::split_chars(texts.second);
    }
    ZubLCSDiff engine;
    vindle_test::ChangeList script;
    slot = std::make_unique<SList>();
    if (vindle_test::compare_lines(engine, pair.a, pair.b, script) != 0 ||
        !vindle_test::append_line_changes(script, slot->changes))
        slot->changes.clear();
    slot->bounds = Range2(0, 0, pair.a.size(), pair.b.size());
    return *slot;
}

void counters(benchmark::State& state, const SList& list, int per_iteration)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * per_iteration);
    state.counters["changes"] = double(list.changes.nb_elem());
}

// One unit typed on side 0 at position, as the live comparison does it: merge, then shift.
void type_one(TChangeList& list, SChange& bounds, ULL position)
{
    IChangeList::STextSplice sp{position, 0, 1};
    IChangeList::SReplacement rep;
    unsigned long k1 = 0, k2 = 0;
    SChange merged;
    list.merge_for_text_splice(0, sp, Zub::SRange1<unsigned long>(0, list.nb_elem()), 0, bounds,
                               rep, k1, k2, merged);
    list.shift_for_text_splice(0, sp, k1, k2);
    ++bounds.end[0];
}

void typing(benchmark::State& state, const std::string& name, bool random)
{
    const SList& base = family_list(name);
    std::mt19937_64 rng(9);
    for (auto _ : state)
    {
        state.PauseTiming();
        TChangeList list(base.changes);
        SChange bounds(base.bounds);
        ULL at = bounds.end[0] / 2;
        state.ResumeTiming();
        for (int e = 0; e < kEdits; ++e)
            type_one(list, bounds, random ? rng() % (bounds.end[0] + 1) : at++);
        benchmark::DoNotOptimize(list.nb_elem());
    }
    counters(state, base, kEdits);
}

// One-unit typing at random places in a list of 1,000,000 short changes (a change every
// 10 units on side 0): each edit lands far from the previous one, so the pending shift's
// threshold travels across the list between edits. state.range(0) edits.
void typing_far_apart(benchmark::State& state)
{
    constexpr unsigned long kChanges = 1000000;
    static const TChangeList base = [] {
        TChangeList list;
        for (ULL i = 0; i < kChanges; ++i)
            list.append(SChange(10 * i, 11 * i, 10 * i + 3, 11 * i + 4));
        return list;
    }();
    std::mt19937_64 rng(11);
    for (auto _ : state)
    {
        state.PauseTiming();
        TChangeList list(base);
        SChange bounds(0, 0, 10 * kChanges, 11 * kChanges);
        state.ResumeTiming();
        for (int64_t e = 0; e < state.range(0); ++e)
            type_one(list, bounds, rng() % (bounds.end[0] + 1));
        benchmark::DoNotOptimize(list.nb_elem());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    state.counters["changes"] = double(kChanges);
}

// The 100 changes from the middle one on, spliced back with their flags changed (so that
// none is skipped as equal), between the gap before the first and the gap after the last.
void splice_middle(benchmark::State& state, const std::string& name)
{
    const SList& base = family_list(name);
    TChangeList list(base.changes);
    const unsigned long n = list.nb_elem();
    const unsigned long first = n > 100 ? n / 2 - 50 : 0, last = n > 100 ? first + 100 : n;
    const Point x = first ? list[first - 1].end : Point(0, 0);
    const Point y = last < n ? list[last].start : (n ? list[n - 1].end : Point(0, 0));
    uint32_t flag = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        flag ^= SChange::needs_details_bit;
        CombStorage<SChange> fresh;
        for (unsigned long i = first; i < last; ++i)
        {
            SChange c = list[i];
            c.flags = flag;
            fresh.push(c);
        }
        state.ResumeTiming();
        IChangeList::SReplacement rep;
        list.splice(Range2(x, y), fresh, rep);
        benchmark::DoNotOptimize(rep);
    }
    counters(state, base, 1);
}

// Forward points, spread over the whole list: the starts of every k-th change.
std::vector<Point> forward_points(const TChangeList& list, int count)
{
    std::vector<Point> points;
    const unsigned long n = list.nb_elem();
    for (int i = 0; i < count && n; ++i)
        points.push_back(list[(unsigned long)((unsigned long long)i * n / unsigned(count))].start);
    return points;
}

void find_forward(benchmark::State& state, const std::string& name)
{
    const SList& base = family_list(name);
    const std::vector<Point> points = forward_points(base.changes, kEdits);
    for (auto _ : state)
    {
        Zub::SRange1<unsigned long> from(0, base.changes.nb_elem() ? base.changes.nb_elem() - 1 : 0);
        for (const Point& p : points)
        {
            from.start = find_change_at(base.changes, p, 0, base.bounds, &from);
            benchmark::DoNotOptimize(from.start);
        }
    }
    counters(state, base, int(points.size()));
}

// Cuts at the middle of every k-th change, forward: each one splits its change in two.
void cut_forward(benchmark::State& state, const std::string& name)
{
    const SList& base = family_list(name);
    std::vector<Point> points;
    const unsigned long n = base.changes.nb_elem();
    for (int i = 0; i < kEdits && n; ++i)
    {
        const SChange c = base.changes[(unsigned long)((unsigned long long)i * n / kEdits)];
        const Point mid((c.start[0] + c.end[0]) / 2, (c.start[1] + c.end[1]) / 2);
        if (points.empty() || points.back()[0] < mid[0])
            points.push_back(mid);
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        TChangeList list(base.changes);
        state.ResumeTiming();
        unsigned long index = 0;
        for (const Point& p : points)
        {
            IChangeList::SReplacement rep;
            list.cut_at(p, base.bounds, index, Zub::SRange1<unsigned long>(index, list.nb_elem()),
                        rep);
        }
        benchmark::DoNotOptimize(list.nb_elem());
    }
    counters(state, base, int(points.size()));
}

void mapped_walk(benchmark::State& state, const std::string& name)
{
    const SList& base = family_list(name);
    AssociationListOverChangeList view(&base.changes, base.bounds.start, base.bounds.end);
    for (auto _ : state)
    {
        for (ULL line = 0; line < base.bounds.end[0]; ++line)
            benchmark::DoNotOptimize(view.get_mapped_position(true, line, {}));
    }
    counters(state, base, int(base.bounds.end[0]));
}

const int registered = [] {
    const char* families[] = {"one-percent", "every-line", "half-edited", "handful",
                              "long-line-chars"};
    for (const char* f : families)
    {
        const std::string name(f);
        benchmark::RegisterBenchmark(("BM_ChangeList_TypingAtOnePlace/" + name).c_str(),
                                     [name](benchmark::State& s) { typing(s, name, false); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_ChangeList_TypingAtRandomPlaces/" + name).c_str(),
                                     [name](benchmark::State& s) { typing(s, name, true); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark(("BM_ChangeList_SpliceIntoMiddle/" + name).c_str(),
                                     [name](benchmark::State& s) { splice_middle(s, name); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_ChangeList_FindChangeAtForward/" + name).c_str(),
                                     [name](benchmark::State& s) { find_forward(s, name); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_ChangeList_CutAtForward/" + name).c_str(),
                                     [name](benchmark::State& s) { cut_forward(s, name); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_ChangeList_MappedPositionWalk/" + name).c_str(),
                                     [name](benchmark::State& s) { mapped_walk(s, name); })
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_ChangeList_TypingFarApart", typing_far_apart)
        ->Arg(1000)
        ->Arg(100000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    return 0;
}();

} // namespace
