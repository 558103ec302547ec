// An association list seen with its sides exchanged: elements, applicability,
// mapping and sub-lists come back exchanged; two exchanges give the inner list
// back; the wrapper holds exactly one reference to what it wraps.
#include "Zub/zublib/sequence/SwappedAssociationListConst.h"

#include "Zub/zublib/sequence/AssociationListOverChangeList.h"
#include "Zub/zublib/sequence/TChangeList.h"

#include <gtest/gtest.h>

namespace
{

using namespace Zub::Differentiation::Seq;
using List = Zub::IAssociationListConstT<unsigned long long>;
using ListPtr = ZubSmartPtr<List>;
using Swapped = Zub::SwappedAssociationListConst<unsigned long long>;
using Range2 = Zub::SRange2<unsigned long long>;

// Compares the four coordinates one by one, so a failed check means that a start or an end differs
// on one of the sides.
bool same(const Range2& a, const Range2& b)
{
    return a.start[0] == b.start[0] && a.start[1] == b.start[1] && a.end[0] == b.end[0] &&
           a.end[1] == b.end[1];
}

TEST(SwappedAssociationListConst, AnswersWithTheSidesExchanged)
{
    // The associations are the stretches around these two changes: (0,0)-(10,10), (20,25)-(40,45)
    // and (50,70)-(100,120), three in all. The applicability ends differ, 100 and 120, so an
    // exchange that was forgotten shows up.
    TChangeList changes;
    ASSERT_GE(changes.append(SChange(10, 10, 20, 25)), 0);
    ASSERT_GE(changes.append(SChange(40, 45, 50, 70)), 0);
    AssociationListOverChangeList gaps(&changes, {0, 0}, {100, 120});
    {
        // The inner block ends the life of the smart pointers before the final count is checked.
        // The embedded view starts at zero references, and this pointer brings it to one.
        ListPtr inner(&gaps);
        ASSERT_EQ(gaps.get_ref_count(0), 1);
        ListPtr swapped(new Swapped(inner));
        EXPECT_EQ(gaps.get_ref_count(0), 2);
        EXPECT_EQ(swapped->get_ref_count(0), 1);
        // The second wrapper holds the first one, not the gaps, so it tests that two exchanges
        // cancel out.
        ListPtr twice(new Swapped(swapped));

        ASSERT_EQ(swapped->nb_elem(), gaps.nb_elem());
        for (unsigned long k = 0; k < gaps.nb_elem(); ++k)
        {
            EXPECT_TRUE(same((*swapped)[k], gaps[k].swapped())) << k;
            EXPECT_TRUE(same((*twice)[k], gaps[k])) << k;
        }
        EXPECT_TRUE(same(swapped->get_applicability_range(), Range2(0, 0, 120, 100)));
        EXPECT_TRUE(same(twice->get_applicability_range(), gaps.get_applicability_range()));

        // On side 0 these positions fall at the start, inside associations (5, 22, 60), inside
        // changes (15, 45), on a boundary (10) and at the end (100). Side true of the wrapper must
        // answer as side false of the gaps.
        for (unsigned long long p : {0ull, 5ull, 10ull, 15ull, 22ull, 45ull, 60ull, 100ull})
        {
            EXPECT_TRUE(same(swapped->get_mapped_position(true, p, {}),
                             gaps.get_mapped_position(false, p, {})))
                << p;
            EXPECT_TRUE(same(twice->get_mapped_position(true, p, {}),
                             gaps.get_mapped_position(true, p, {})))
                << p;
        }

        Range2 covered_swapped, covered;
        ListPtr sub = swapped->get_associations(true, {5, 60}, covered_swapped, {});
        ListPtr plain = gaps.get_associations(false, {5, 60}, covered, {});
        ASSERT_TRUE(sub);
        ASSERT_TRUE(plain);
        EXPECT_TRUE(same(covered_swapped, covered.swapped()));
        // The sub-list must itself be an exchanging wrapper, not a copy of the elements.
        EXPECT_NE(dynamic_cast<Swapped*>(sub.pointer()), nullptr);
        ASSERT_EQ(sub->nb_elem(), plain->nb_elem());
        for (unsigned long k = 0; k < sub->nb_elem(); ++k)
            EXPECT_TRUE(same((*sub)[k], (*plain)[k].swapped())) << k;
    }
    // every wrapper gave its reference back; the embedded view was never freed
    EXPECT_EQ(gaps.get_ref_count(0), 0);
    // Reading the view after its count has fallen back to zero shows that it still works.
    EXPECT_EQ(gaps.nb_elem(), 3u);
}

} // namespace
