// Zone lists computed from couples' association lists and kept up to date:
// pending runs, the zone builder and its index arrays, breakers, edit
// composition (against python3), replacements, text splices, bounds moves,
// regrouping, failures, and random edit sequences against a python3
// recomputation from scratch.
#include "Zub/zublib/sequence/ZoneListMaintenance.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubRunnableBreaker.h"
#include "tests/Zub/zublib/sequence/SequenceTestLists.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/ZubTestText.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace Zub::Differentiation::Seq;
using vindle_test::VectorAssociationList;
using ULL = unsigned long long;
using Range2 = Zub::SRange2<ULL>;
using Zub::PositionArray::SReplacement;
using vindle_test::thrown_by;

namespace
{

ZonePositions positions(const std::vector<ULL>& v)
{
    ZonePositions out;
    EXPECT_TRUE(out.allocate(uint32_t(v.size())));
    for (size_t i = 0; i < v.size(); ++i)
        out.writable_data()[i] = v[i];
    return out;
}

// Copies the positions into a vector, which gtest can compare and print and which does not change
// when the array does later.
std::vector<ULL> values(const ZonePositions& a)
{
    return std::vector<ULL>(a.data(), a.data() + a.nb_elem());
}

ZoneRange limits(const std::vector<ULL>& s, const std::vector<ULL>& e)
{
    ZoneRange r;
    r.start = positions(s);
    r.end = positions(e);
    return r;
}

// Zone i as "s0,e0 s1,e1 ...".
std::string zone_text(const ZoneOfInterestList& list, unsigned long i)
{
    std::ostringstream out;
    const SZoneOfInterest z = list[i];
    for (uint32_t f = 0; f < z.start.nb_elem(); ++f)
        out << (f ? " " : "") << z.start[f] << "," << z.end[f];
    return out.str();
}

std::vector<std::string> zones_text(const ZoneOfInterestList& list)
{
    std::vector<std::string> out;
    for (unsigned long i = 0; i < list.nb_elem(); ++i)
        out.push_back(zone_text(list, i));
    return out;
}

// A list of zones given as {s0, e0, s1, e1, ...} each, nothing pending.
void fill(ZoneOfInterestList& list, const std::vector<ULL>& starts,
          const std::vector<std::vector<ULL>>& zones)
{
    // reset leaves the list pending, so the order matters: reset, append the zones, then clear the
    // pending state at the end.
    list.reset(positions(starts));
    for (const auto& z : zones)
    {
        // The flat numbers are split by parity: {10, 20, 10, 25} gives starts {10, 10} and ends
        // {20, 25}. Index arrays and metadata stay at their defaults.
        SZoneOfInterest zone;
        std::vector<ULL> s, e;
        for (size_t f = 0; f < z.size(); f += 2)
        {
            s.push_back(z[f]);
            e.push_back(z[f + 1]);
        }
        zone.start = positions(s);
        zone.end = positions(e);
        list.append_zone(zone);
    }
    list.reset_partitioning(false);
}

// The partition counts gaps and zones alternately: zone i is number 2i + 1, with gap 2i before it,
// so n zones give 2n + 1 numbers. The last boundary is 1 for an empty list and 11 for five zones.
// Style true marks a pending run.
std::vector<unsigned long> boundaries(const ZoneOfInterestList& list)
{
    std::vector<unsigned long> out;
    const auto& p = list.get_partitioning();
    for (unsigned long i = 0; i < p.nb_boundaries(); ++i)
        out.push_back(p[i]);
    return out;
}

// A breaker that answers true lets the computation go on and false stops it. The answer must be
// set before use, since calling an empty std::function throws.
struct CountingBreaker final : ZubRunnableBreaker
{
    std::function<bool()> answer;
    int asked = 0;
    bool vrb_yield() override
    {
        // Counted before the answer is given, so an answer that reads the counter sees the number
        // of the current call, starting at 1.
        ++asked;
        return answer();
    }
};

// Records what the zone builder hands over and marks every zone as holding
// differences (solved every third one, so that groups break).
struct RecordingComputer final : ZoneOfInterestList::MetadataComputer
{
    struct Seen
    {
        std::vector<ULL> start, end;
        std::vector<uint32_t> first, second;
        uint32_t bits;
    };
    std::vector<Seen> seen;
    void compute_metadata(const SZoneOfInterest& zone, SZoneOfInterestMetadata& m) override
    {
        // Copied before m is changed below, so bits shows the metadata as the builder passed it
        // in.
        seen.push_back({values(zone.start), values(zone.end),
                        std::vector<uint32_t>(zone.first_indices.data(),
                                              zone.first_indices.data() + zone.first_indices.nb_elem()),
                        std::vector<uint32_t>(zone.second_indices.data(),
                                              zone.second_indices.data() + zone.second_indices.nb_elem()),
                        m.bits});
        m.set_differences(true);
        // Depends on the zone's start alone, so computing a zone again at the same place gives the
        // same metadata.
        m.set_solved(zone.start[0] % 3 == 0);
    }
};

struct Chain
{
    explicit Chain(const std::vector<std::vector<Range2>>& chain = {}) { set(chain); }
    // Destroys the earlier lists, so pointers taken before this call dangle and must be fetched
    // again with pointers().
    void set(const std::vector<std::vector<Range2>>& chain)
    {
        lists.clear();
        for (const auto& l : chain)
            lists.push_back(std::make_unique<VectorAssociationList>(l));
    }
    // The pointers are borrowed: the chain keeps ownership and must outlive their use. The
    // unique_ptrs keep each list's address fixed while the vector grows.
    std::vector<const CoupleList*> pointers() const
    {
        std::vector<const CoupleList*> out;
        for (const auto& l : lists)
            out.push_back(l.get());
        return out;
    }
    std::vector<std::unique_ptr<VectorAssociationList>> lists;
};

// Starts from an empty changed range and edit on each call, so what comes back belongs to this
// call alone.
SZoneEdit compute(ZoneOfInterestList& list, const Chain& chain, const ZoneRange& lim,
                  ZoneRange* changed = nullptr,
                  ZoneOfInterestList::MetadataComputer* metadata = nullptr,
                  ZubRunnableBreaker* breaker = nullptr)
{
    ZoneRange x;
    SZoneEdit edit;
    const auto ptrs = chain.pointers();
    compute_zones(list, ptrs.data(), unsigned(ptrs.size()), lim, x, edit, metadata, breaker);
    if (changed)
        *changed = x;
    return edit;
}

TEST(ZoneListComputation, ResetListIsComputedWholeFromTheLimits)
{
    ZoneOfInterestList list;
    list.reset(positions({0, 0}));
    fill(list, {0, 0}, {});
    // fill left nothing pending, which is reported as the empty range (0, 0). A list that was just
    // reset reports (0, 1) instead, its single gap.
    EXPECT_EQ(take_pending_range(list), std::make_pair(0u, 0u));
    EXPECT_EQ(boundaries(list), (std::vector<unsigned long>{0, 1}));

    list.reset(positions({0, 0}));
    Chain chain({{Range2(0, 0, 10, 10), Range2(20, 25, 50, 55)}});
    ZoneRange x;
    // The common stretches end at 10,10 and go on at 20,25, so the one gap between them is the
    // zone 10,20 10,25. It goes into an empty list, hence zero removed and one inserted.
    const SZoneEdit edit = compute(list, chain, limits({0, 0}, {50, 55}), &x);
    EXPECT_EQ(zones_text(list), (std::vector<std::string>{"10,20 10,25"}));
    EXPECT_TRUE(list.has_trivial_partitioning());
    EXPECT_EQ(edit, (SZoneEdit{0, 0, 1}));
    EXPECT_EQ(values(x.start), (std::vector<ULL>{0, 0}));
    EXPECT_EQ(values(x.end), (std::vector<ULL>{50, 55}));

    ZoneOfInterestList again;
    again.reset(positions({0, 0}));
    EXPECT_EQ(take_pending_range(again), std::make_pair(0u, 1u));
    EXPECT_TRUE(again.has_trivial_partitioning());
}

TEST(ZoneListComputation, BuildZonesGapsAndIndexArrays)
{
    struct Case
    {
        const char* what;
        std::vector<Range2> associations;
        std::vector<ULL> s, e;
        std::vector<std::string> zones;
    };
    // Each case gives the associations, the limits and the zones due. In the third the limits
    // start at 5, inside the first association, so the zone starts at that association's end, 10,
    // and not at the limit.
    const std::vector<Case> cases = {
        {"touching common stretches", {Range2(0, 0, 10, 10), Range2(10, 10, 20, 20)}, {0, 0}, {20, 20}, {}},
        {"no common stretch", {Range2(0, 0, 0, 0), Range2(30, 40, 30, 40)}, {0, 0}, {30, 40}, {"0,30 0,40"}},
        {"association before the start", {Range2(0, 0, 10, 10), Range2(20, 22, 30, 32)}, {5, 5}, {30, 32},
         {"10,20 10,22"}},
        {"gaps before, between, after",
         {Range2(0, 0, 0, 0), Range2(3, 4, 6, 7), Range2(8, 8, 9, 9), Range2(12, 12, 12, 12)},
         {0, 0}, {12, 12}, {"0,3 0,4", "6,8 7,8", "9,12 9,12"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Chain chain({c.associations});
        ZoneOfInterestList list;
        list.reset(positions(c.s));
        RecordingComputer computer;
        compute(list, chain, limits(c.s, c.e), nullptr, &computer);
        EXPECT_EQ(zones_text(list), c.zones);
        ASSERT_EQ(computer.seen.size(), c.zones.size());
        for (size_t i = 0; i < computer.seen.size(); ++i)
        {
            // The builder must hand over default metadata for each zone; values left from the zone
            // before would show here.
            EXPECT_EQ(computer.seen[i].bits, SZoneOfInterestMetadata().bits);
            EXPECT_TRUE(list.get_metadata(i).differences()); // the record appended was filled
            if (i > 0)
            {
                // One common stretch lies between neighbouring zones, so the association that
                // closes a zone is also the one that opens the next.
                EXPECT_EQ(computer.seen[i].first, computer.seen[i - 1].second);
            }
        }
    }
    // Index arrays: the first zone's first array is the association at the
    // start, each second array the association of the following common
    // stretch, the last one's the association at the end.
    Chain chain({
        {Range2(0, 0, 0, 0), Range2(3, 4, 6, 7), Range2(8, 8, 9, 9), Range2(12, 12, 12, 12)}});
    ZoneOfInterestList list;
    list.reset(positions({0, 0}));
    RecordingComputer computer;
    compute(list, chain, limits({0, 0}, {12, 12}), nullptr, &computer);
    ASSERT_EQ(computer.seen.size(), 3u);
    EXPECT_EQ(computer.seen[0].first, std::vector<uint32_t>{0});
    EXPECT_EQ(computer.seen[0].second, std::vector<uint32_t>{1});
    EXPECT_EQ(computer.seen[1].second, std::vector<uint32_t>{2});
    EXPECT_EQ(computer.seen[2].second, std::vector<uint32_t>{3});
    // The last zone starts where the third association ends, at 9,9, and runs to the empty
    // association at 12,12.
    EXPECT_EQ(computer.seen[2].start, (std::vector<ULL>{9, 9}));
}

TEST(ZoneListComputation, AssociationIndicesAt)
{
    VectorAssociationList list({Range2(0, 0, 10, 10), Range2(20, 20, 30, 30)});
    const CoupleList* chain[] = {&list};
    struct Case
    {
        ULL a, b;
        bool end;
        long expected; // -1: 1003
    };
    // For a start the index is that of the association holding the position, for an end one past
    // it: position 5 gives 0 and 1. Beyond the last association both give 2, the number of
    // associations. Position 15 lies in the gap between the two and is refused.
    for (const Case& c : std::vector<Case>{{5, 5, false, 0}, {5, 5, true, 1}, {20, 20, false, 1},
                                           {30, 30, true, 2}, {40, 40, false, 2}, {40, 40, true, 2},
                                           {15, 15, false, -1}})
    {
        SCOPED_TRACE(c.a);
        if (c.expected < 0)
        {
            const auto t =
                thrown_by([&] { association_indices_at(chain, 1, positions({c.a, c.b}), c.end); });
            EXPECT_EQ(t.code, 1003);
            continue;
        }
        const ZoneIndices d = association_indices_at(chain, 1, positions({c.a, c.b}), c.end);
        EXPECT_EQ(long(d[0]), c.expected);
    }
}

TEST(ZoneListComputation, BreakerAndSeveralRunsInOneCall)
{
    // The gaps give zones 10 to 20, 40 to 50 and 70 to 80, the same in both files.
    Chain chain({{Range2(0, 0, 10, 10), Range2(20, 20, 40, 40),
                                        Range2(50, 50, 70, 70), Range2(80, 80, 100, 100)}});
    const ZoneRange lim = limits({0, 0}, {100, 100});
    ZoneOfInterestList list;
    list.reset(positions({0, 0}));
    compute(list, chain, lim);
    ASSERT_EQ(list.nb_elem(), 3u);

    // Two runs apart: zone 0 and zone 2.
    mark_pending(list, 0, 1, Range2(12, 12, 13, 13));
    // The range is empty, yet it still makes the zone around 75 pending. Zone 1 is left alone, so
    // the two runs stay apart.
    mark_pending(list, 0, 1, Range2(75, 75, 75, 75));
    const std::vector<unsigned long> pending = boundaries(list);

    CountingBreaker no;
    no.answer = [] { return false; };
    ZoneRange x;
    // A refusal on the first question must change nothing: the edit is empty, the pending runs
    // stay and the changed range stays at zeros.
    EXPECT_EQ(compute(list, chain, lim, &x, nullptr, &no), SZoneEdit{});
    EXPECT_EQ(no.asked, 1);
    EXPECT_EQ(boundaries(list), pending);
    EXPECT_EQ(values(x.start), (std::vector<ULL>{0, 0}));
    EXPECT_EQ(values(x.end), (std::vector<ULL>{0, 0}));

    // Asked once per run: the second answer stops after the first run.
    CountingBreaker once;
    // asked has already been raised when this runs, so the first call gets true and the second
    // false.
    once.answer = [&once] { return once.asked == 1; };
    SZoneEdit edit = compute(list, chain, lim, &x, nullptr, &once);
    EXPECT_EQ(once.asked, 2);
    EXPECT_FALSE(list.has_trivial_partitioning());
    EXPECT_EQ(edit, (SZoneEdit{0, 1, 1}));
    // The run's text: from the zone's start to the next zone's start.
    EXPECT_EQ(values(x.start), (std::vector<ULL>{10, 10}));
    EXPECT_EQ(values(x.end), (std::vector<ULL>{40, 40}));

    // Zone 0 is marked again while zone 2 is still pending from the interrupted call, so the next
    // call has two runs to compute.
    mark_pending(list, 0, 1, Range2(12, 12, 13, 13));
    const uint64_t growths = list.storage_growths();
    edit = compute(list, chain, lim, &x);
    // One edit has to cover both runs, so zone 1 between them is counted as removed and inserted
    // although it was not pending.
    EXPECT_EQ(edit, (SZoneEdit{0, 3, 3}));
    EXPECT_EQ(values(x.start), (std::vector<ULL>{10, 10}));
    // No zone follows the last run, so the changed range goes on to the end of the limits.
    EXPECT_EQ(values(x.end), (std::vector<ULL>{100, 100}));
    EXPECT_TRUE(list.has_trivial_partitioning());
    EXPECT_EQ(zones_text(list), (std::vector<std::string>{"10,20 10,20", "40,50 40,50", "70,80 70,80"}));
    EXPECT_LE(list.storage_growths(), growths + 1);
}

TEST(ZoneListComputation, SeveralRunsGrowStorageOnce)
{
    // 200 runs apart that each double their zones, computed in one call.
    std::vector<Range2> before, after;
    for (ULL k = 0; k < 400; ++k)
    {
        // Each block of 100 starts with 40 common items, leaving one zone from b + 40 to b + 100.
        // The second list adds a common stretch from b + 45 to b + 50, which splits that zone in
        // two.
        const ULL b = k * 100;
        before.emplace_back(b, b, b + 40, b + 40);
        after.emplace_back(b, b, b + 40, b + 40);
        after.emplace_back(b + 45, b + 45, b + 50, b + 50);
    }
    before.emplace_back(40000, 40000, 40000, 40000);
    after.emplace_back(40000, 40000, 40000, 40000);
    const ZoneRange lim = limits({0, 0}, {40000, 40000});
    Chain first({before});
    ZoneOfInterestList list;
    list.reset(positions({0, 0}));
    compute(list, first, lim);
    ASSERT_EQ(list.nb_elem(), 400u);
    // Marks the even zones, 200 in all, so no two pending runs are neighbours.
    for (ULL k = 0; k < 400; k += 2)
        mark_pending(list, 0, 1, Range2(k * 100 + 45, k * 100 + 45, k * 100 + 46, k * 100 + 46));
    Chain second({after});
    const uint64_t growths = list.storage_growths();
    const SZoneEdit edit = compute(list, second, lim);
    // The 200 marked zones become 400 and the 200 others stay single. The new list would split
    // those too, but zones that are not pending are not computed.
    EXPECT_EQ(list.nb_elem(), 600u);
    // The last marked zone is 398, so the edit removes zones 0 to 398, which is 399, and puts back
    // 399 + 200 = 599. Zone 399 lies outside it.
    EXPECT_EQ(edit, (SZoneEdit{0, 399, 599}));
    // Growing run by run could raise the counter many times; exactly one growth shows that room is
    // made for all the runs together.
    EXPECT_EQ(list.storage_growths(), growths + 1);
}

TEST(ZoneListComputation, EditCompositionTableAgainstPython)
{
    struct Case
    {
        SZoneEdit d, e, expected;
    };
    // In the second row, zone 2 becomes three zones, numbers 2 to 4. The next edit removes numbers
    // 4 and 5, the last new zone and old zone 3. In all, old zones 2 and 3 are gone and 2 + 1 = 3
    // zones stand in their place.
    for (const Case& c : std::vector<Case>{{{0, 0, 0}, {5, 3, 7}, {5, 3, 7}},
                                           {{2, 1, 3}, {4, 2, 1}, {2, 2, 3}}})
        EXPECT_EQ(compose_zone_edits(c.d, c.e), c.expected);

    // 200 random pairs of edits on labelled zones: applying both, then the
    // composition alone, gives the same list.
    const std::string script = R"(
import random
random.seed(160)
for _ in range(200):
    n = random.randint(0, 12)
    f = random.randint(0, n); r = random.randint(0, n - f); i = random.randint(0, 6)
    m_count = n - r + i
    m = random.randint(0, m_count); o = random.randint(0, m_count - m); w = random.randint(0, 6)
    print(n, f, r, i, m, o, w)
)";
    // The script draws the second edit within n - r + i, the count after the first one, so it fits
    // the list it is applied to.
    const auto lines = vindle_test::run_python(script, "");
    ASSERT_EQ(lines.size(), 200u);
    for (const std::string& line : lines)
    {
        std::istringstream in(line);
        uint32_t n, f, r, i, m, o, w;
        in >> n >> f >> r >> i >> m >> o >> w;
        // Original zones are labelled by their index, at most 11, and inserted ones from 1000 up,
        // so a new zone cannot pass for an old one.
        std::vector<int> zones(n);
        for (uint32_t k = 0; k < n; ++k)
            zones[k] = int(k);
        int label = 1000;
        // label is captured by reference and goes on counting over both edits, so zones from the
        // first and the second never share a label.
        auto apply = [&label](std::vector<int>& z, const SZoneEdit& e) {
            z.erase(z.begin() + e.first, z.begin() + e.first + e.removed);
            std::vector<int> fresh;
            for (uint32_t k = 0; k < e.inserted; ++k)
                fresh.push_back(label++);
            z.insert(z.begin() + e.first, fresh.begin(), fresh.end());
        };
        std::vector<int> both = zones;
        apply(both, {f, r, i});
        apply(both, {m, o, w});
        const SZoneEdit c = compose_zone_edits({f, r, i}, {m, o, w});
        SCOPED_TRACE(line);
        ASSERT_LE(c.first + c.removed, n);
        ASSERT_EQ(n - c.removed + c.inserted, both.size());
        // Outside the composed edit, both lists hold the original zones.
        for (uint32_t k = 0; k < c.first; ++k)
            EXPECT_EQ(both[k], int(k));
        // k starts at first + removed, so the unsigned subtraction cannot wrap. An old zone behind
        // the edit moves by inserted minus removed.
        for (uint32_t k = c.first + c.removed; k < n; ++k)
            EXPECT_EQ(both[k - c.removed + c.inserted], int(k));
    }
}

TEST(ZoneListComputation, ReplaceZonesRenumbersThePartition)
{
    // Five zones; runs [0, 3) false, [3, 6) true, [6, 11) false.
    ZoneOfInterestList list;
    fill(list, {0, 0}, {{0, 1, 0, 1}, {2, 3, 2, 3}, {4, 5, 4, 5}, {6, 7, 6, 7}, {8, 9, 8, 9}});
    // Numbers 3 to 5 are zone 1, the gap after it and zone 2, so the replacement below starts
    // inside the pending run.
    ASSERT_TRUE(list.get_partitioning().set_styles_for(Zub::SRange1<unsigned long>(3, 6), true));
    ZoneOfInterestList source;
    fill(source, {0, 0}, {{2, 2, 2, 2}, {3, 3, 3, 3}, {4, 4, 4, 4}});
    // Zones [1, 2) replaced by three: numbers inside (2, 4] end at 8, later
    // ones move by 4.
    replace_zones(list, 1, 2, source);
    EXPECT_EQ(list.nb_elem(), 7u);
    // Two more zones make four more numbers. Boundary 3 lies inside the replaced part and goes to
    // its new end, 8; 6 moves to 10 and 11 to 15.
    EXPECT_EQ(boundaries(list), (std::vector<unsigned long>{0, 8, 10, 15}));
    EXPECT_FALSE(list.get_partitioning().get_style(0)); // the run that covered 2

    ZoneOfInterestList whole;
    whole.reset(positions({0, 0}));
    replace_zones(list, 0, 7, whole);
    EXPECT_EQ(list.nb_elem(), 0u);
    EXPECT_EQ(boundaries(list), (std::vector<unsigned long>{0, 1}));
    // With every zone replaced by none, number 0 is all that remains, and it is pending.
    EXPECT_TRUE(list.get_partitioning().get_style(0));

    ZoneOfInterestList three;
    three.reset(positions({0, 0, 0}));
    // Refused even though no zone would be removed or inserted: the number of files must agree
    // whatever the range.
    const auto t = thrown_by([&] { replace_zones(list, 0, 0, three); });
    EXPECT_EQ(t.code, 1003);
    EXPECT_EQ(t.message, "splicing in store with different sides count");
}

SReplacement<long long> splice(long long start, long long removed, long long inserted)
{
    SReplacement<long long> r;
    r.start = start;
    r.old_length = removed;
    r.new_length = inserted;
    return r;
}

TEST(ZoneListComputation, SpliceInsideAZone)
{
    ZoneOfInterestList list;
    fill(list, {0, 0}, {{10, 20, 10, 20}});
    ZoneRange x;
    SZoneEdit edit;
    SZoneOfInterestMetadata md;
    splice_zones(list, 0, splice(15, 2, 5), limits({0, 0}, {100, 100}), limits({0, 0}, {103, 100}),
                 splice_inside, md, x, edit);
    EXPECT_EQ(zones_text(list), (std::vector<std::string>{"10,20 10,17"}));
    EXPECT_EQ(edit, (SZoneEdit{0, 1, 1}));
    EXPECT_EQ(values(x.start), (std::vector<ULL>{10, 10}));
    // No zone follows the edited one, so the changed range ends at the new limits, 103 in file 0
    // after a net gain of three items.
    EXPECT_EQ(values(x.end), (std::vector<ULL>{103, 100}));
    EXPECT_EQ(take_pending_range(list), std::make_pair(0u, 3u)); // pending as a whole
}

TEST(ZoneListComputation, SpliceInAGapAndBeforeTheStretch)
{
    ZoneOfInterestList list;
    fill(list, {0, 0}, {{10, 20, 10, 20}, {40, 50, 40, 50}});
    ZoneRange x;
    SZoneEdit edit;
    SZoneOfInterestMetadata md;
    md.set_differences(true);
    splice_zones(list, 0, splice(30, 0, 4), limits({0, 0}, {100, 100}), limits({0, 0}, {104, 100}),
                 splice_inside, md, x, edit);
    // The four items inserted at 30 form a zone that is empty in file 1. The zone behind it moves
    // by 4 in file 0 alone, from 40,50 to 44,54.
    EXPECT_EQ(zones_text(list), (std::vector<std::string>{"10,20 10,20", "30,34 30,30", "44,54 40,50"}));
    EXPECT_EQ(edit, (SZoneEdit{1, 0, 1}));
    EXPECT_TRUE(list.get_metadata(1).differences());
    // The range goes from the end of the zone before, at 20, to the end of the new zone, not to
    // the start of the next one.
    EXPECT_EQ(values(x.start), (std::vector<ULL>{20, 20}));
    EXPECT_EQ(values(x.end), (std::vector<ULL>{34, 30}));
    // The new zone takes the given metadata and is not marked pending, unlike the zone edited from
    // inside in the test above.
    EXPECT_TRUE(list.has_trivial_partitioning());

    ZoneOfInterestList before;
    fill(before, {10, 0}, {{20, 30, 20, 30}});
    splice_zones(before, 0, splice(2, 0, 3), limits({10, 0}, {100, 100}), limits({13, 0}, {103, 100}),
                 splice_before, md, x, edit);
    // The insertion at 2 lies before the stretch, which starts at 10, so file 0's limits and zone
    // move by 3 and the zone put in front is empty there.
    EXPECT_EQ(zones_text(before), (std::vector<std::string>{"13,13 0,10", "23,33 20,30"}));
    EXPECT_EQ(edit, (SZoneEdit{0, 0, 1}));
}

TEST(ZoneListComputation, UpdateBoundsAndMarkPending)
{
    ZoneOfInterestList list;
    fill(list, {0, 0}, {{10, 20, 10, 20}, {40, 50, 40, 50}});
    // The position as stored, without the offset added on reading. Comparing it after the move
    // shows that the zones shift through base_offset and that the points are not rewritten.
    const ULL stored = list.get_points().side(1)[0] - list.get_points().side(1).base_offset();
    const ZonePositions moved = positions({0, 7});
    update_bounds(list, moved, false);
    EXPECT_EQ(zones_text(list), (std::vector<std::string>{"10,20 17,27", "40,50 47,57"}));
    EXPECT_EQ(list.get_points().side(1).base_offset(), 7u);
    EXPECT_EQ(list.get_points().side(1)[0] - list.get_points().side(1).base_offset(), stored);
    EXPECT_EQ(list.get_bounds().block(), moved.block()); // shared

    update_bounds(list, positions({5, 5}), true); // splice mode: nothing moves
    EXPECT_EQ(zone_text(list, 0), "10,20 17,27");

    ZoneOfInterestList unknown;
    // With all-ones starts a new start of 3 moves nothing: the zones keep their positions instead
    // of shifting by the difference.
    fill(unknown, {~0ull, ~0ull}, {{10, 20, 10, 20}});
    update_bounds(unknown, positions({3, 3}), false);
    EXPECT_EQ(zone_text(unknown, 0), "10,20 10,20");

    // File 0's range touches zone 0, file 1's zone 1 (in their own files).
    mark_pending(list, 0, 1, Range2(12, 48, 13, 49));
    // The run starts at number 1, zone 0, and goes through zone 1, number 3, to the gap behind it,
    // number 4. The gap between the zones is taken in, since one range makes one run.
    EXPECT_EQ(boundaries(list), (std::vector<unsigned long>{0, 1, 5}));
    EXPECT_TRUE(list.get_partitioning().get_style(1));
}

TEST(ZoneListComputation, EmptyPendingRunsLeftBySplicesAreDropped)
{
    // Pending zone 1 of five; a splice replacing zones [0, 4) collapses its
    // run to nothing, which must not stall the computation.
    ZoneOfInterestList list;
    fill(list, {0, 0}, {{0, 1, 0, 1}, {2, 3, 2, 3}, {4, 5, 4, 5}, {6, 7, 6, 7}, {8, 9, 8, 9}});
    // Both file arguments are 0, so both sides of the range are read as positions in file 0, where
    // 2 to 3 is zone 1.
    mark_pending(list, 0, 0, Range2(2, 2, 3, 3));
    ZoneRange x;
    SZoneEdit edit;
    splice_zones(list, 0, splice(1, 6, 6), limits({0, 0}, {10, 10}), limits({0, 0}, {10, 10}),
                 splice_inside, SZoneOfInterestMetadata(), x, edit);
    // The collapsed run must not come back as work to do: the answer is the empty range, and the
    // partition is a single run again.
    EXPECT_EQ(take_pending_range(list), std::make_pair(0u, 0u));
    EXPECT_TRUE(list.has_trivial_partitioning());
}

TEST(ZoneListComputation, LocateGroupAndRegrouping)
{
    ZoneOfInterestAgglomerates groups;
    groups.insert_group(3, 6, SZoneOfInterestMetadata());
    groups.insert_group(9, 10, SZoneOfInterestMetadata());
    // The index is that of the last group starting at or before the number, and the flag tells
    // whether the number is inside it. Ends are exclusive, so 6 gives group 0 and false; 2 comes
    // before every group and gives ~0.
    EXPECT_EQ(locate_group(groups, 3), std::make_pair(0u, true));
    EXPECT_EQ(locate_group(groups, 6), std::make_pair(0u, false));
    EXPECT_EQ(locate_group(groups, 2), std::make_pair(~0u, false));
    EXPECT_EQ(locate_group(groups, 9), std::make_pair(1u, true));
    EXPECT_EQ(locate_group(groups, 11), std::make_pair(1u, false));

    // The edit (0, old count, new count) rebuilds every group: stale groups go.
    ZoneOfInterestList list;
    fill(list, {0, 0}, {{0, 4, 0, 4}, {3, 6, 5, 6}, {10, 12, 10, 12}, {11, 13, 13, 14}, {20, 21, 20, 21}});
    for (uint32_t z = 0; z < list.nb_elem(); ++z)
    {
        SZoneOfInterestMetadata m;
        // The last zone alone has no differences, so the agglomerator meets both kinds of zone.
        m.set_differences(z != 4);
        list.set_metadata(z, m);
    }
    const LessThanAgglomerator agglomerator(0);
    agglomerate_after_edit(groups, list, agglomerator, SZoneEdit{0, 7, 5});
    ZoneOfInterestAgglomerates fresh;
    // The reference: groups built from the whole list in one pass, which the update after an edit
    // has to equal.
    SZoneGroupBuilder builder(fresh, agglomerator);
    builder.agglomerate(list, 0, list.nb_elem());
    ASSERT_EQ(fresh.nb_groups(), 2u);
    ASSERT_EQ(groups.nb_groups(), 2u);
    // Each group takes two entries, its start and its end, so two groups are compared through
    // entries 0 to 3.
    for (unsigned long e = 0; e < 4; ++e)
        EXPECT_EQ(groups.pair(e), fresh.pair(e));
}

// Random list of associations between two files: translations apart by gaps,
// empty ones at both ends.
std::vector<Range2> random_list(std::mt19937& rng, ULL& end0, ULL& end1)
{
    std::vector<Range2> out{Range2(0, 0, 0, 0)};
    ULL a = 0, b = 0;
    const int n = int(rng() % 8);
    for (int k = 0; k < n; ++k)
    {
        // The two gaps are drawn separately and the length is shared, so sides may drift apart
        // while each association stays a translation. When both gaps are 0 it touches the one
        // before.
        a += rng() % 4;
        b += rng() % 4;
        const ULL len = 1 + rng() % 5;
        out.emplace_back(a, b, a + len, b + len);
        a += len;
        b += len;
    }
    // May leave a last gap before the closing association, so that a zone can reach the very end
    // of the files.
    a += rng() % 3;
    b += rng() % 3;
    out.emplace_back(a, b, a, b);
    end0 = a;
    end1 = b;
    return out;
}

// A chain over files whose lengths follow each other: list k's side 1 must
// end where list k + 1's side 0 ends, so later lists are cut or padded.
std::vector<std::vector<Range2>> random_chain(std::mt19937& rng, unsigned files, std::vector<ULL>& ends)
{
    std::vector<std::vector<Range2>> chain;
    ends.assign(files, 0);
    ULL e0 = 0, e1 = 0;
    chain.push_back(random_list(rng, e0, e1));
    ends[0] = e0;
    ends[1] = e1;
    // Not entered for two files, where the first list is the whole chain.
    for (unsigned k = 1; k + 1 < files; ++k)
    {
        // Side 0 of list k spans [0, ends[k]): translations inside it.
        std::vector<Range2> list{Range2(0, 0, 0, 0)};
        ULL a = 0, b = 0;
        while (true)
        {
            a += rng() % 3;
            b += rng() % 3;
            const ULL len = 1 + rng() % 6;
            // Stops before a stretch that would pass the end of file k, which the list before has
            // already fixed. The closing association below then sits exactly at that end.
            if (a + len > ends[k])
                break;
            list.emplace_back(a, b, a + len, b + len);
            a += len;
            b += len;
        }
        b += rng() % 2;
        list.emplace_back(ends[k], b, ends[k], b);
        ends[k + 1] = b;
        chain.push_back(list);
    }
    return chain;
}

// An insertion of n items at x in file f: associations of that file at or
// after x move, one holding x strictly inside is cut there.
void insert_in_chain(std::vector<std::vector<Range2>>& chain, unsigned f, ULL x, ULL n)
{
    for (unsigned k = 0; k < chain.size(); ++k)
    {
        for (unsigned side = 0; side < 2; ++side)
        {
            // File f is side 0 of list f and side 1 of list f - 1, so a file in the middle is
            // changed in two lists and the first or last file in one.
            if ((side == 0 && k != f) || (side == 1 && k + 1 != f))
                continue;
            std::vector<Range2> out;
            for (const Range2& a : chain[k])
            {
                const ULL s = a.start[side], e = a.end[side];
                // Takes in an empty association at x too, so the closing one follows its file's
                // end when the insertion is there.
                if (s >= x)
                {
                    Range2 m = a;
                    m.start[side] += n;
                    m.end[side] += n;
                    out.push_back(m);
                }
                else if (s < x && x < e)
                {
                    // The same cut applies to both sides, since an association is a translation.
                    // With 0..10 against 5..15 and 2 items put in at 4 on side 0, the parts are
                    // 0..4 against 5..9 and 6..12 against 9..15.
                    const ULL cut = x - s;
                    Range2 left = a, right = a;
                    left.end[0] = a.start[0] + cut;
                    left.end[1] = a.start[1] + cut;
                    right.start[0] = a.start[0] + cut;
                    right.start[1] = a.start[1] + cut;
                    right.start[side] += n;
                    right.end[side] += n;
                    out.push_back(left);
                    out.push_back(right);
                }
                else
                    out.push_back(a);
            }
            chain[k] = out;
        }
    }
}

std::string chain_text(const std::vector<std::vector<Range2>>& chain, const ZoneRange& lim)
{
    std::ostringstream out;
    for (uint32_t f = 0; f < lim.start.nb_elem(); ++f)
        out << lim.start[f] << "," << lim.end[f] << " ";
    // The script splits at this bar and then at each L. The four numbers of an association go
    // start, start, end, end, the order in which it unpacks them.
    out << "|";
    for (const auto& list : chain)
    {
        out << " L";
        for (const Range2& a : list)
            out << " " << a.start[0] << "," << a.start[1] << "," << a.end[0] << "," << a.end[1];
    }
    return out.str();
}

// The zones of a chain recomputed item by item: every position of file 0
// mapped through each list's translations; a gap between two consecutive
// common items (or the limits) is a zone when it is not empty and runs
// forward in every file.
const char* const kBruteForce = R"(
import sys
for line in open(sys.argv[1]):
    lim, lists = line.split('|')
    lim = [tuple(map(int, p.split(','))) for p in lim.split()]
    chain = []
    for part in lists.split('L')[1:]:
        chain.append([tuple(map(int, a.split(','))) for a in part.split()])
    def image(k, p):
        for s0, s1, e0, e1 in chain[k]:
            l = min(e0 - s0, e1 - s1)
            if s0 <= p < s0 + l:
                return s1 + p - s0
        return None
    items = []
    for p in range(lim[0][0], lim[0][1]):
        t = [p]
        for k in range(len(chain)):
            q = image(k, t[-1])
            if q is None:
                break
            t.append(q)
        if len(t) == len(chain) + 1:
            items.append(t)
    zones = []
    prev_end = [s for s, e in lim]
    for t in items + [[e for s, e in lim]]:
        if t != prev_end and all(a >= b for a, b in zip(t, prev_end)):
            zones.append(' '.join('%d,%d' % (b, a) for a, b in zip(t, prev_end)))
        prev_end = [v + 1 for v in t]
    print(';'.join(zones))
)";

TEST(ZoneListComputation, RandomEditsMatchARecomputationFromScratch)
{
    std::mt19937 rng(160);
    struct Outcome
    {
        std::string input;
        std::vector<std::string> zones;
    };
    // Gathered over all the rounds so that Python is started once, at the end.
    std::vector<Outcome> outcomes;
    const LessThanAgglomerator agglomerator(3);
    for (int round = 0; round < 120; ++round)
    {
        // Alternates between two and three files, so chains of one list and of two are both tried.
        const unsigned files = 2 + round % 2;
        std::vector<ULL> ends;
        auto chain = random_chain(rng, files, ends);
        std::vector<ULL> starts(files, 0);
        Chain lists(chain);
        ZoneRange lim = limits(starts, ends);
        ZoneOfInterestList list;
        list.reset(lim.start);
        ZoneOfInterestAgglomerates groups;
        RecordingComputer computer;
        for (int step = 0; step < 12; ++step)
        {
            const unsigned op = rng() % 4;
            if (op == 0)
            {
                const unsigned f = rng() % files;
                // The range may be empty, start at the very end or reach up to two items past it.
                // Nothing in the files has changed, so such a mark must not alter the final zones.
                const ULL a = lim.start[f] + rng() % (lim.end[f] - lim.start[f] + 1);
                const ULL b = a + rng() % 3;
                mark_pending(list, int(f), int(f), Range2(a, a, b, b));
            }
            else if (op == 1)
            {
                CountingBreaker breaker;
                // Goes on two times out of three, so some calls stop with runs still pending, and
                // later steps have to work on a list that is partly computed.
                breaker.answer = [&rng] { return rng() % 3 != 0; };
                ZoneRange x;
                SZoneEdit edit;
                const auto ptrs = lists.pointers();
                compute_zones(list, ptrs.data(), unsigned(ptrs.size()), lim, x, edit, &computer, &breaker);
                // Done right after each edit, because its zone numbers refer to the list as it was
                // just before that edit.
                agglomerate_after_edit(groups, list, agglomerator, edit);
            }
            else if (op == 2)
            {
                // An insertion inside the stretch of one file, then the new
                // differences it brings are marked.
                // Never at the stretch's start, where every list begins.
                const unsigned f = rng() % files;
                if (lim.end[f] == lim.start[f])
                    continue;
                // Ranges from one past the start up to the end itself, so appending to the file is
                // tried as well.
                const ULL x = lim.start[f] + 1 + rng() % (lim.end[f] - lim.start[f]);
                const ULL n = 1 + rng() % 3;
                // Built from copied values, so lim keeps the old limits; splice_zones takes the
                // old and the new ones side by side.
                ZoneRange next = limits(values(lim.start), values(lim.end));
                next.end.writable_data()[f] += n;
                insert_in_chain(chain, f, x, n);
                lists.set(chain);
                // Splice mode takes over the new starts without moving zones. The call to
                // splice_zones that follows does the moving.
                update_bounds(list, next.start, true);
                ZoneRange changed;
                SZoneEdit edit;
                splice_zones(list, f, splice((long long)x, 0, (long long)n), lim, next, splice_inside,
                             SZoneOfInterestMetadata(), changed, edit);
                agglomerate_after_edit(groups, list, agglomerator, edit);
                lim = next;
                // The chain now has no association over the new items, so this part must be
                // pending for the next computation to find the difference.
                mark_pending(list, int(f), int(f), Range2(x, x, x + n, x + n));
            }
            else
            {
                // The stretch of one file now starts further on.
                const unsigned f = rng() % files;
                const ULL d = 1 + rng() % 4;
                for (unsigned k = 0; k < chain.size(); ++k)
                    for (Range2& a : chain[k])
                    {
                        // The lists move together with the limits: side 0 of list f and side 1 of
                        // list f - 1 hold positions in file f.
                        if (k == f)
                            a.start[0] += d, a.end[0] += d;
                        if (k + 1 == f)
                            a.start[1] += d, a.end[1] += d;
                    }
                lists.set(chain);
                ZoneRange next = limits(values(lim.start), values(lim.end));
                next.start.writable_data()[f] += d;
                next.end.writable_data()[f] += d;
                // Here the zones do move with the start. None is added or removed, so there is no
                // edit to pass on to the groups.
                update_bounds(list, next.start, false);
                lim = next;
            }
        }
        ZoneRange x;
        SZoneEdit edit;
        const auto ptrs = lists.pointers();
        // No breaker this time, so whatever the steps left pending is finished before the zones
        // are compared.
        compute_zones(list, ptrs.data(), unsigned(ptrs.size()), lim, x, edit, &computer, nullptr);
        agglomerate_after_edit(groups, list, agglomerator, edit);
        ASSERT_TRUE(list.has_trivial_partitioning());

        ZoneOfInterestAgglomerates fresh;
        SZoneGroupBuilder builder(fresh, agglomerator);
        builder.agglomerate(list, 0, list.nb_elem());
        // Groups kept up edit by edit must equal groups built at once from the final list, in
        // number, extent and metadata.
        ASSERT_EQ(groups.nb_groups(), fresh.nb_groups()) << "round " << round;
        for (unsigned long e = 0; e < 2ul * fresh.nb_groups(); ++e)
            EXPECT_EQ(groups.pair(e), fresh.pair(e)) << "round " << round;
        for (uint32_t g = 0; g < fresh.nb_groups(); ++g)
            EXPECT_EQ(groups.get_metadata(g).bits, fresh.get_metadata(g).bits);
        outcomes.push_back({chain_text(chain, lim), zones_text(list)});
    }
    std::string input;
    for (const Outcome& o : outcomes)
        input += o.input + "\n";
    // The script prints one line for each line it reads, a blank one when there are no zones, so
    // results and rounds pair up by index.
    const auto expected = vindle_test::run_python(kBruteForce, input);
    ASSERT_EQ(expected.size(), outcomes.size());
    for (size_t i = 0; i < outcomes.size(); ++i)
    {
        // Joined with semicolons, as the script prints its zones.
        std::string got;
        for (size_t z = 0; z < outcomes[i].zones.size(); ++z)
            got += (z ? ";" : "") + outcomes[i].zones[z];
        EXPECT_EQ(got, expected[i]) << outcomes[i].input;
    }
}

TEST(ZoneListComputation, FailureLeavesTheListAndPendsTheRunsAgain)
{
    Chain chain({{Range2(0, 0, 10, 10), Range2(20, 20, 40, 40),
                                        Range2(50, 50, 70, 70), Range2(90, 90, 90, 90)}});
    ZoneOfInterestList list;
    list.reset(positions({0, 0}));
    compute(list, chain, limits({0, 0}, {70, 70}));
    ASSERT_EQ(list.nb_elem(), 2u);
    mark_pending(list, 0, 1, Range2(12, 12, 13, 13));
    // The second of two separate runs. It reaches the limits' end, so it is the one that fails
    // when that end is moved below, after the first run has been computed.
    mark_pending(list, 0, 1, Range2(69, 69, 70, 70)); // up to the limits' end
    const std::vector<unsigned long> pending = boundaries(list);
    const std::vector<std::string> zones = zones_text(list);
    // The limits' end now lies between two associations.
    ZoneRange x;
    // Starts with values other than zero, so that the check further down shows the failing call
    // cleared it.
    SZoneEdit edit{1, 2, 3};
    const auto ptrs = chain.pointers();
    try
    {
        // 80 lies in the gap between the association ending at 70 and the empty one at 90, so no
        // association index can be found for the end.
        compute_zones(list, ptrs.data(), 1, limits({0, 0}, {80, 80}), x, edit, nullptr, nullptr);
        ADD_FAILURE() << "no error";
    }
    catch (const ZubError& e)
    {
        EXPECT_EQ(e.code(), 1003);
    }
    EXPECT_EQ(edit, SZoneEdit{});
    // The run computed before the failing one is in the changed range.
    EXPECT_EQ(values(x.start), (std::vector<ULL>{10, 10}));
    EXPECT_EQ(values(x.end), (std::vector<ULL>{40, 40}));
    EXPECT_EQ(zones_text(list), zones);
    // Both runs are pending again, the one already computed included, so a later call with valid
    // limits does the whole work.
    EXPECT_EQ(boundaries(list), pending);
}

} // namespace
