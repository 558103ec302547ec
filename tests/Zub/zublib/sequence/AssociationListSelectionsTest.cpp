// Lists made of other lists: subsets, growable lists, spans carrying their own
// lists, and excerpts through an item selection, with the selection's
// rebuilding operations and the excerpt of associations that do not cross a
// point. Reference counts show who keeps what alive.
#include "Zub/zublib/sequence/AssociationListExcerptT.h"
#include "Zub/zublib/sequence/AssociationListSubset.h"
#include "Zub/zublib/sequence/ItemBasedSelection.h"
#include "Zub/zublib/sequence/SpannedAssociationList.h"
#include "Zub/zublib/sequence/TAssociationListT.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

using ULL = unsigned long long;
using Range2 = Zub::SRange2<ULL>;
using List = Zub::Differentiation::Seq::TAssociationListT<ULL>;
using ListPtr = ZubSmartPtr<Zub::IAssociationListConstT<ULL>>;
using Selection = Zub::ItemBasedSelection<unsigned long>;
using Items = std::vector<unsigned long>;

Items items_of(const Selection& s)
{
    Items out;
    for (uint32_t k = 0; k < s.nb_elem(); ++k)
        out.push_back(s[k]);
    return out;
}

// A list of n associations [10i, 10i + 5) on side 0, [20i, 20i + 5) on side 1.
ZubSmartPtr<List> ladder(unsigned n)
{
    ZubSmartPtr<List> list(new List());
    for (unsigned i = 0; i < n; ++i)
        EXPECT_EQ(list->push(Range2(10 * i, 20 * i, 10 * i + 5, 20 * i + 5)), long(i));
    list->set_applicability_range(Range2(0, 0, 10 * n, 20 * n));
    return list;
}

TEST(ItemBasedSelection, RebuildingOperations)
{
    Selection s;
    const unsigned long two_zero[] = {2, 0};
    ASSERT_TRUE(s.build_filtered(two_zero, 2, true, 4));
    EXPECT_EQ(items_of(s), (Items{2, 0})); // the given order
    ASSERT_TRUE(s.build_filtered(two_zero, 2, false, 4));
    EXPECT_EQ(items_of(s), (Items{1, 3}));
    const unsigned long one[] = {1}, zero[] = {0};
    ASSERT_TRUE(s.filter(one, 1, true));
    EXPECT_EQ(items_of(s), (Items{3}));
    ASSERT_TRUE(s.build_filtered(two_zero, 2, false, 4));
    ASSERT_TRUE(s.filter(zero, 1, false));
    EXPECT_EQ(items_of(s), (Items{3}));
    const unsigned long past[] = {7, 1};
    ASSERT_TRUE(s.build_filtered(past, 2, true, 4)); // indices past n are left out
    EXPECT_EQ(items_of(s), (Items{1}));

    const unsigned char flags[] = {1, 0, 1}; // items 2, 3, 4
    const struct
    {
        unsigned char outside;
        Items expected;
    } pruned[] = {{1, {0, 1, 2, 4, 5}}, {0, {2, 4}}};
    for (const auto& c : pruned)
    {
        ASSERT_TRUE(s.build_pruned(flags, 3, 1, 2, c.outside, 6));
        EXPECT_EQ(items_of(s), c.expected) << "outside " << int(c.outside);
    }
    // prune reads the selected items, not 0 .. n - 1
    const unsigned long some[] = {5, 3, 2, 0};
    for (const auto& c : pruned)
    {
        ASSERT_TRUE(s.build_filtered(some, 4, true, 6));
        ASSERT_TRUE(s.prune(flags, 3, 1, 2, c.outside));
        EXPECT_EQ(items_of(s), c.outside ? (Items{5, 2, 0}) : (Items{2}));
    }
}

TEST(AssociationListSubset, ElementsOfTheListFromFirstWithTheStoredRange)
{
    ZubSmartPtr<List> list = ladder(6);
    {
        ListPtr subset(new Zub::AssociationListSubset<ULL>(ListPtr(list.pointer()), 2, 5,
                                                           Range2(1, 2, 3, 4)));
        EXPECT_EQ(list->get_ref_count(0), 2); // held here, and by the subset
        ASSERT_EQ(subset->nb_elem(), 3u);
        EXPECT_EQ((*subset)[0], (*list)[2]);
        EXPECT_EQ((*subset)[2], (*list)[4]);
        EXPECT_EQ(subset->get_applicability_range(), Range2(1, 2, 3, 4));
    }
    EXPECT_EQ(list->get_ref_count(0), 1);
}

TEST(TAssociationListT, PushesReadsAndRange)
{
    ZubSmartPtr<List> list = ladder(3);
    ASSERT_EQ(list->nb_elem(), 3u);
    EXPECT_EQ((*list)[1], Range2(10, 20, 15, 25));
    EXPECT_EQ((*list)[2], Range2(20, 40, 25, 45));
    EXPECT_EQ(list->get_applicability_range(), Range2(0, 0, 30, 60));
    // a list that is a mapping: inside association 1 on side 0
    EXPECT_EQ(list->get_mapped_position(true, 12, {}), Range2(12, 22, 12, 22));
}

TEST(SpannedAssociationList, ElementsAreSpanRangesAndSpansReleaseTheirLists)
{
    ZubSmartPtr<List> a = ladder(2), b = ladder(3);
    {
        ZubSmartPtr<Zub::Differentiation::Seq::SpannedAssociationList> spans(
            new Zub::Differentiation::Seq::SpannedAssociationList());
        for (int k = 0; k < 40; ++k) // past one storage block, so spans move
        {
            Zub::Differentiation::Seq::SpannedAssociationList::Span span;
            span.range = Range2(100 * k, 100 * k, 100 * k + 50, 100 * k + 60);
            span.list = ListPtr(k % 2 ? b.pointer() : a.pointer());
            span.end_index = k % 2 ? 3 : 2;
            ASSERT_EQ(spans->push(span), long(k));
        }
        spans->set_applicability_range(Range2(0, 0, 3950, 3960));
        EXPECT_EQ(a->get_ref_count(0), 21);
        EXPECT_EQ(b->get_ref_count(0), 21);
        ASSERT_EQ(spans->nb_elem(), 40u);
        EXPECT_EQ((*spans)[7], Range2(700, 700, 750, 760));
        EXPECT_EQ(spans->span(7).list.pointer(), b.pointer());
        EXPECT_EQ(spans->span(7).end_index, 3u);
        EXPECT_EQ(spans->get_applicability_range(), Range2(0, 0, 3950, 3960));
    }
    EXPECT_EQ(a->get_ref_count(0), 1);
    EXPECT_EQ(b->get_ref_count(0), 1);
}

TEST(AssociationListExcerptT, ReadsTheSelectedAssociationsAndKeepsTheList)
{
    ZubSmartPtr<List> list = ladder(5);
    {
        ZubSmartPtr<Zub::AssociationListExcerptT<ULL>> excerpt(
            new Zub::AssociationListExcerptT<ULL>(ListPtr(list.pointer())));
        const unsigned long picked[] = {4, 1, 3};
        ASSERT_TRUE(excerpt->selection().build_filtered(picked, 3, true, 5));
        ASSERT_EQ(excerpt->nb_elem(), 3u);
        for (unsigned k = 0; k < 3; ++k)
            EXPECT_EQ((*excerpt)[k], (*list)[picked[k]]);
        EXPECT_EQ(excerpt->get_applicability_range(), Range2(0, 0, 0, 0));
        EXPECT_EQ(list->get_ref_count(0), 2);
    }
    EXPECT_EQ(list->get_ref_count(0), 1);
}

TEST(IAssociationListConstT, SelectionNotCrossingAPoint)
{
    ZubSmartPtr<List> list(new List());
    list->push(Range2(0, 0, 1, 1));
    list->push(Range2(10, 2, 11, 3)); // after (8, 8) on side 0, before it on side 1
    list->push(Range2(9, 9, 12, 12));
    ZubSmartPtr<Zub::AssociationListExcerptT<ULL>> out;
    list->build_selection_not_crossing(Zub::SPoint2<ULL>(8, 8), out, false);
    ASSERT_TRUE(out);
    EXPECT_EQ(items_of(out->selection()), (Items{0, 2}));
    EXPECT_EQ((*out)[1], (*list)[2]);
    EXPECT_EQ(out->get_applicability_range(), Range2(0, 0, 0, 0));
    EXPECT_EQ(list->get_ref_count(0), 2);

    // nothing crosses: the output is left as it was, whether set or empty
    auto* before = out.pointer();
    list->build_selection_not_crossing(Zub::SPoint2<ULL>(20, 20), out, false);
    EXPECT_EQ(out.pointer(), before);
    ZubSmartPtr<Zub::AssociationListExcerptT<ULL>> empty;
    list->build_selection_not_crossing(Zub::SPoint2<ULL>(0, 0), empty, false);
    EXPECT_FALSE(empty);
    // a start on the point's coordinate is neither before nor after it
    list->build_selection_not_crossing(Zub::SPoint2<ULL>(10, 9), empty, false);
    EXPECT_FALSE(empty);
    // before on side 0 and after on side 1 crosses too
    list->build_selection_not_crossing(Zub::SPoint2<ULL>(11, 5), empty, false);
    ASSERT_TRUE(empty);
    EXPECT_EQ(items_of(empty->selection()), (Items{0, 1}));
}

} // namespace
