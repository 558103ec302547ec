// The ordered associations computer's per-couple selection: the inverse file index, the
// best non-crossing choice of hand-made spans (the chosen spans' associations in the list,
// the others in the excerpt) and random spans checked for the partition.
#include "Zub/zublib/dynamic/OrderedAssociationsComputer.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/sequence/AssociationListExcerptT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace
{
using Zub::Differentiation::SCouple;
using Zub::Differentiation::DynamicText::OrderedAssociationsComputer;
namespace seq = Zub::Differentiation::Seq;
using ULL = unsigned long long;
using Range2 = Zub::SRange2<ULL>;
using Computer = OrderedAssociationsComputer;

// Builds the index from a list of files, where entry f gives the place of file f in that list, and
// copies it out for comparison by value.
std::vector<uint32_t> index_of(const std::vector<unsigned>& files)
{
    Computer::FileIndex index;
    Computer::build_file_index(files.data(), uint32_t(files.size()), index);
    return std::vector<uint32_t>(index.data(), index.data() + index.nb_elem());
}

// The index has one entry more than the largest file number, and files not listed hold ~0u. {3, 1}
// gives four entries: file 1 is in slot 1, file 3 in slot 0, files 0 and 2 are absent. An empty
// list still gives one absent entry, and for a repeated file the last place wins, as {2, 0, 2}
// puts file 2 in slot 2.
TEST(OrderedAssociationsComputerTest, InverseFileIndex)
{
    const uint32_t none = ~0u;
    EXPECT_EQ(index_of({}), (std::vector<uint32_t>{none}));
    EXPECT_EQ(index_of({3, 1}), (std::vector<uint32_t>{none, 1, none, 0}));
    EXPECT_EQ(index_of({2, 0, 2}), (std::vector<uint32_t>{1, none, 2}));
    EXPECT_EQ(index_of({0}), (std::vector<uint32_t>{0}));
    // A storage that was larger is rewritten whole.
    Computer::FileIndex index;
    // Files up to 5 make six entries; the next build, with file 1 alone, must shrink the same
    // storage to two and clear entry 0.
    const unsigned many[] = {5, 4};
    Computer::build_file_index(many, 2, index);
    const unsigned few[] = {1};
    Computer::build_file_index(few, 1, index);
    EXPECT_EQ(std::vector<uint32_t>(index.data(), index.data() + index.nb_elem()),
              (std::vector<uint32_t>{none, 0}));
    // One more than ~0u wraps round to 0, so no size could hold this file, and the value is also
    // the mark for an absent one. The build throws instead.
    const unsigned bad[] = {~0u};
    EXPECT_THROW(Computer::build_file_index(bad, 1, index), ZubError);
}

// A span over range whose own list holds `own`.
struct SpanSpec
{
    // Range2 takes both starts first, then both ends: (start 0, start 1, end 0, end 1).
    Range2 range;
    std::vector<Range2> own;
};

// Builds the list the computer reads: one span per entry, each with its own association list, in
// the order given, which is also the numbering the excerpt uses for the spans left out.
ZubSmartPtr<seq::SpannedAssociationList> spans_of(const std::vector<SpanSpec>& specs)
{
    ZubSmartPtr<seq::SpannedAssociationList> spans(new seq::SpannedAssociationList());
    // The ends grow to the largest end on each side, so the applicability range covers every span
    // from the origin. With no spans it stays empty.
    Range2 bounds(0, 0, 0, 0);
    for (const SpanSpec& s : specs)
    {
        ZubSmartPtr<seq::TAssociationListT<ULL>> own(new seq::TAssociationListT<ULL>());
        for (const Range2& a : s.own)
            own->push(a);
        seq::SpannedAssociationList::Span span;
        span.range = s.range;
        span.list = own;
        spans->push(span);
        bounds.end[0] = std::max(bounds.end[0], s.range.end[0]);
        bounds.end[1] = std::max(bounds.end[1], s.range.end[1]);
    }
    spans->set_applicability_range(bounds);
    return spans;
}

struct Selection
{
    // The associations inside the chosen spans, not the spans' own ranges.
    std::vector<Range2> associations;
    // Indices into the span list.
    std::vector<unsigned long> left_out;
};

// Files [0, 2] in slots 0 and 1; couple (first, second) guided by the given positions.
Selection select(const ZubSmartPtr<seq::SpannedAssociationList>& spans, const SCouple& couple,
                 ULL guide0, ULL guide2)
{
    // File numbers and slots differ on purpose: file 2 is in slot 1, so its guiding position is
    // found only by going through the index.
    const unsigned files[] = {0, 2};
    Computer::FileIndex index;
    Computer::build_file_index(files, 2, index);
    // One position per slot, in the order of the file list and not of the couple. Swapping the
    // couple therefore swaps the sides of the guiding point without any change here.
    Computer::Positions guiding;
    guiding.allocate(2);
    guiding.writable_data()[0] = guide0;
    guiding.writable_data()[1] = guide2;
    Computer::ListPtr list, excerpt;
    Computer::select_couple_associations(couple, guiding, spans, list, excerpt, index);
    Selection out;
    for (unsigned long i = 0; i < list->nb_elem(); ++i)
        out.associations.push_back((*list)[i]);
    auto* e = dynamic_cast<Zub::AssociationListExcerptT<ULL>*>(excerpt.pointer());
    EXPECT_NE(e, nullptr);
    // The excerpt refers to the very span list passed in and holds only the indices of the spans
    // left out.
    EXPECT_EQ(e->list(), spans.pointer());
    for (uint32_t k = 0; k < e->selection().nb_elem(); ++k)
        out.left_out.push_back(e->selection()[k]);
    // The excerpt's size is the number of spans left out, not the size of the list beneath it.
    EXPECT_EQ(e->nb_elem(), out.left_out.size());
    return out;
}

TEST(OrderedAssociationsComputerTest, NoSpanGivesEmptyOutputs)
{
    const Selection s = select(spans_of({}), SCouple(0, 2), 0, 0);
    EXPECT_TRUE(s.associations.empty());
    EXPECT_TRUE(s.left_out.empty());
}

TEST(OrderedAssociationsComputerTest, ChosenSpansGiveTheirAssociationsInOrder)
{
    auto spans = spans_of({
        {Range2(0, 0, 10, 10), {Range2(0, 0, 4, 4), Range2(6, 6, 10, 10)}},
        {Range2(10, 10, 20, 20), {}}, // selected, contributes nothing
        {Range2(20, 20, 30, 30), {Range2(21, 21, 29, 29)}},
    });
    // No span can cross the point (0, 0), since no unsigned start lies before it. All three spans
    // are in order, so all are chosen. The empty one adds no association, yet it must not appear
    // among those left out.
    const Selection s = select(spans, SCouple(0, 2), 0, 0);
    EXPECT_EQ(s.associations, (std::vector<Range2>{Range2(0, 0, 4, 4), Range2(6, 6, 10, 10),
                                                   Range2(21, 21, 29, 29)}));
    EXPECT_TRUE(s.left_out.empty());
}

TEST(OrderedAssociationsComputerTest, ASpanCrossingTheGuidingPointIsLeftOut)
{
    // Span 1 starts after the point (15, 15) on side 0 and before it on side 1.
    auto spans = spans_of({
        {Range2(0, 0, 10, 10), {Range2(0, 0, 10, 10)}},
        {Range2(20, 5, 25, 8), {Range2(20, 5, 25, 8)}},
        {Range2(30, 30, 40, 40), {Range2(31, 31, 39, 39)}},
    });
    // Span 1 starts at (20, 5): 20 is after 15 but 5 is before it. The other two start on the same
    // side of the point in both files, at (0, 0) and (30, 30), and stay.
    const Selection s = select(spans, SCouple(0, 2), 15, 15);
    EXPECT_EQ(s.associations,
              (std::vector<Range2>{Range2(0, 0, 10, 10), Range2(31, 31, 39, 39)}));
    EXPECT_EQ(s.left_out, (std::vector<unsigned long>{1}));
}

TEST(OrderedAssociationsComputerTest, SideZeroIsTheCouplesFirstFile)
{
    // Couple (2, 0): the point is (guide of file 2, guide of file 0) = (0, 50). The span
    // starting at (10, 60) does not cross it; read the other way round, (50, 0), it would.
    auto spans = spans_of({{Range2(10, 60, 20, 70), {Range2(10, 60, 20, 70)}}});
    Selection s = select(spans, SCouple(2, 0), 50, 0);
    EXPECT_EQ(s.associations, (std::vector<Range2>{Range2(10, 60, 20, 70)}));
    EXPECT_TRUE(s.left_out.empty());
    s = select(spans, SCouple(0, 2), 50, 0);
    EXPECT_TRUE(s.associations.empty());
    EXPECT_EQ(s.left_out, (std::vector<unsigned long>{0}));
}

TEST(OrderedAssociationsComputerTest, AFileNotListedIsAnError)
{
    auto spans = spans_of({});
    // The index of files {0, 2} marks file 1 as absent, so it has no guiding position to read, and
    // the call throws even though there are no spans.
    EXPECT_THROW(select(spans, SCouple(0, 1), 0, 0), ZubError);
}

// Random spans in side-0 order (overlapping and crossing allowed), random points: every span
// is chosen or left out, never both; no chosen span crosses the point; the chosen spans
// start in order on both sides; the list is their associations one span after the other.
TEST(OrderedAssociationsComputerTest, RandomSpansArePartitioned)
{
    // A fixed seed makes each run try the same 400 rounds, so a round number in a failure message
    // can be replayed.
    std::mt19937 rng(167);
    for (int round = 0; round < 400; ++round)
    {
        std::vector<SpanSpec> specs;
        const int n = int(rng() % 12);
        ULL s0 = 0;
        for (int k = 0; k < n; ++k)
        {
            // The step may be 0, so spans can share a start on side 0, but the order on that side
            // never goes back. Side 1 is drawn freely, which is what makes spans cross.
            s0 += rng() % 8;
            const ULL s1 = rng() % 80;
            // Lengths go from 0 to 9, so empty spans occur too.
            const ULL l0 = rng() % 10, l1 = rng() % 10;
            SpanSpec spec{Range2(s0, s1, s0 + l0, s1 + l1), {}};
            const int own = int(rng() % 3);
            // Unit associations along the diagonal from the span's start. A short span may hold
            // some that reach past its end; they must come out unchanged all the same.
            for (int j = 0; j < own; ++j)
                spec.own.push_back(Range2(s0 + j, s1 + j, s0 + j + 1, s1 + j + 1));
            specs.push_back(spec);
        }
        auto spans = spans_of(specs);
        // Starts reach at most 77 on side 0 (11 steps of 7) and 79 on side 1, so some points lie
        // beyond every span.
        const ULL p0 = rng() % 90, p2 = rng() % 90;
        const Selection s = select(spans, SCouple(0, 2), p0, p2);

        std::set<unsigned long> left(s.left_out.begin(), s.left_out.end());
        // A set as large as the list means that no span was left out twice.
        ASSERT_EQ(left.size(), s.left_out.size());
        ASSERT_TRUE(std::is_sorted(s.left_out.begin(), s.left_out.end()));
        // Rebuilt from the spans not left out, in span order. An association that is lost, taken
        // from a left-out span or out of order makes the final comparison fail.
        std::vector<Range2> expected;
        const Range2* previous = nullptr;
        for (unsigned long k = 0; k < specs.size(); ++k)
        {
            if (left.count(k))
                continue;
            const Range2& r = specs[k].range;
            // The comparisons are strict: a span that starts level with the point on either side
            // does not cross it.
            const bool crosses = (r.start[0] > p0 && r.start[1] < p2) ||
                                 (r.start[0] < p0 && r.start[1] > p2);
            EXPECT_FALSE(crosses) << "round " << round << " span " << k;
            if (previous)
            {
                // Only starts are compared, and equal ones pass, because chosen spans may overlap.
                EXPECT_LE(previous->start[0], r.start[0]);
                EXPECT_LE(previous->start[1], r.start[1]);
            }
            previous = &r;
            expected.insert(expected.end(), specs[k].own.begin(), specs[k].own.end());
        }
        EXPECT_EQ(s.associations, expected) << "round " << round;
    }
}

TEST(OrderedAssociationsComputerTest, CollectPassesOverIndicesPastTheList)
{
    auto spans = spans_of({{Range2(0, 0, 5, 5), {Range2(1, 1, 2, 2)}},
                           {Range2(5, 5, 9, 9), {Range2(6, 6, 7, 7)}}});
    seq::TAssociationListT<ULL> out;
    // Index 7 is past the two spans and is passed over without an error. The rest follow the order
    // of the selection, repeats included: spans 1, 0, 1 give three associations.
    const unsigned long selected[] = {1, 7, 0, 1};
    Computer::collect_span_associations(*spans, selected, 4, out);
    ASSERT_EQ(out.nb_elem(), 3u);
    EXPECT_EQ(out[0], Range2(6, 6, 7, 7));
    EXPECT_EQ(out[1], Range2(1, 1, 2, 2));
    EXPECT_EQ(out[2], Range2(6, 6, 7, 7));
}

} // namespace
