// Operations on change lists: cutting at a point, the change at a point, the
// stretch needing details, the empty, single and array-backed lists, and
// moving a list's origin.
#include "Zub/zublib/sequence/ChangeListConstOverArray.h"
#include "Zub/zublib/sequence/ChangeListSearches.h"
#include "Zub/zublib/sequence/NullChangeList.h"
#include "Zub/zublib/sequence/PointSideArrayOverRangeArray.h"
#include "Zub/zublib/sequence/SingleChangeList.h"
#include "Zub/zublib/sequence/TChangeList.h"

#include "Zub/zublib/core/GapStorage.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

using namespace Zub::Differentiation::Seq;
using Point = Zub::SPoint2<unsigned long long>;
using Range2 = Zub::SRange2<unsigned long long>;
using Replacement = IChangeList::SReplacement;

void fill(TChangeList& list, const std::vector<SChange>& changes)
{
    for (const SChange& c : changes)
        ASSERT_GE(list.append(c), 0);
}

std::vector<SChange> changes_of(const IChangeListConst& list)
{
    std::vector<SChange> out;
    for (unsigned long i = 0; i < list.nb_elem(); ++i)
        out.push_back(list[i]);
    return out;
}

TEST(ChangeListOperations, CutAt)
{
    const SChange flagged(10, 10, 20, 25, SChange::needs_details_bit | SChange::ignored_bit);
    const struct
    {
        const char* what;
        std::vector<SChange> changes;
        Point x;
        std::vector<SChange> expected;
        unsigned long index;
        Replacement replacement;
    } cases[] = {
        {"inside a change",
         {flagged},
         {15, 15},
         {SChange(10, 10, 15, 15), SChange(15, 15, 20, 25)},
         1,
         {0, 1, 2}},
        {"in a gap",
         {SChange(10, 10, 20, 20), SChange(40, 40, 50, 50)},
         {30, 30},
         {SChange(10, 10, 20, 20), SChange(40, 40, 50, 50)},
         1,
         {1, 0, 0}},
        // the gap is 4 long on side 0, 5 on side 1: moved alike on both sides, the part
        // before x would end before it starts on side 1; it is empty, so nothing changes
        {"in a gap of unequal sides",
         {SChange(0, 0, 2, 2), SChange(6, 7, 8, 9)},
         {3, 3},
         {SChange(0, 0, 2, 2), SChange(6, 7, 8, 9)},
         1,
         {1, 0, 0}},
        {"at a change's start", {flagged}, {10, 10}, {SChange(10, 10, 20, 25)}, 0, {0, 1, 1}},
        {"at a change's end", {flagged}, {20, 25}, {SChange(10, 10, 20, 25)}, 1, {0, 1, 1}},
        {"before every change", {flagged}, {5, 5}, {flagged}, 0, {0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        TChangeList list;
        fill(list, c.changes);
        unsigned long index = 99;
        Replacement replacement{9, 9, 9};
        list.cut_at(c.x, Range2(0, 0, 100, 105), index,
                    Zub::SRange1<unsigned long>(0, list.nb_elem()), replacement);
        EXPECT_EQ(changes_of(list), c.expected) << c.what;
        EXPECT_EQ(index, c.index) << c.what;
        EXPECT_EQ(replacement, c.replacement) << c.what;
    }
}

TEST(ChangeListOperations, FindChangeAt)
{
    TChangeList list;
    fill(list, {SChange(10, 10, 20, 20), SChange(40, 40, 50, 60)});
    const Range2 range(0, 0, 100, 110);
    const struct
    {
        Point p;
        unsigned long expected;
    } cases[] = {
        {{5, 5}, 0},  {{15, 15}, 0},   {{20, 20}, 0},   {{30, 30}, 1},
        {{45, 45}, 1}, {{100, 110}, 2}, {{105, 105}, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(find_change_at(list, c.p, 0, range), c.expected)
            << "(" << c.p[0] << ", " << c.p[1] << ")";
    const Zub::SRange1<unsigned long> second_only(1, 1);
    EXPECT_EQ(find_change_at(list, {45, 45}, 0, range, &second_only), 1u);
    EXPECT_EQ(find_change_at(NullChangeList::instance(), {45, 45}, 0, range), 0u);
}

TEST(ChangeListOperations, FindChangesNeedingDetails)
{
    TChangeList list;
    std::vector<SChange> changes;
    for (unsigned long long k = 0; k < 5; ++k)
        changes.push_back(SChange(10 * k, 10 * k, 10 * k + 5, 10 * k + 5,
                                  k == 1 || k == 3 ? SChange::needs_details_bit : 0));
    fill(list, changes);
    auto all = find_changes_needing_details(list, {0, 5});
    EXPECT_EQ(all.start, 1u);
    EXPECT_EQ(all.end, 4u);
    auto tail = find_changes_needing_details(list, {2, 5});
    EXPECT_EQ(tail.start, 3u);
    EXPECT_EQ(tail.end, 4u);
    for (auto none : {find_changes_needing_details(list, {4, 5}),
                      find_changes_needing_details(NullChangeList::instance(), {0, 0})})
    {
        EXPECT_EQ(none.start, 0u);
        EXPECT_EQ(none.end, 0u);
    }
}

// An array of changes read by reference.
class ChangeArray : public IArrayConstT<SChange, unsigned long, IArrayRef<SChange>>
{
public:
    std::vector<SChange> changes;
    const SChange& operator[](unsigned long i) const override { return changes[i]; }
    uint32_t nb_elem() const override { return uint32_t(changes.size()); }
};

TEST(ChangeListOperations, NullSingleAndArrayLists)
{
    const NullChangeList& null = NullChangeList::instance();
    EXPECT_EQ(&null, &NullChangeList::instance());
    EXPECT_EQ(null.nb_elem(), 0u);
    EXPECT_TRUE(null.is_empty());

    const SChange one(1, 2, 3, 4, SChange::ignored_bit);
    SingleChangeList single({1, 3}, {2, 4}, SChange::ignored_bit);
    EXPECT_EQ(single.nb_elem(), 1u);
    EXPECT_EQ(single[0], one);
    EXPECT_TRUE(single.is_ignored(0));

    ChangeListConstOverArray<IArrayRef<SChange>> none;
    EXPECT_EQ(none.nb_elem(), 0u);
    ChangeArray array;
    array.changes = {one, SChange(5, 6, 7, 8)};
    ChangeListConstOverArray<IArrayRef<SChange>> by_reference(&array);
    EXPECT_EQ(changes_of(by_reference), array.changes);
    TChangeList list;
    fill(list, array.changes);
    ChangeListConstOverArray<IArrayObj<SChange>> by_value(&list);
    EXPECT_EQ(changes_of(by_value), array.changes);
}

TEST(ChangeListOperations, SetOrigin)
{
    const std::vector<SChange> changes = {SChange(10, 20, 15, 25), SChange(30, 40, 35, 45)};
    TChangeList list;
    fill(list, changes);
    list.set_origin({100, 200}, false); // first call: nothing moves
    EXPECT_EQ(changes_of(list), changes);
    EXPECT_EQ(list.get_origin()[0], 100u);
    list.set_origin({103, 195}, false);
    EXPECT_EQ(changes_of(list),
              (std::vector<SChange>{SChange(13, 15, 18, 20), SChange(33, 35, 38, 40)}));
    list.set_origin({0, 0}, true);
    EXPECT_EQ(changes_of(list),
              (std::vector<SChange>{SChange(13, 15, 18, 20), SChange(33, 35, 38, 40)}));
    EXPECT_EQ(list.get_origin()[1], 0u);
}

TEST(ChangeListOperations, PointSideViewWritesOneCoordinate)
{
    GapStorage<SChange> changes;
    changes.push(SChange(1, 2, 3, 4, SChange::ignored_bit));
    changes.push(SChange(10, 20, 30, 40));
    for (unsigned side : {0u, 1u})
    {
        Zub::PointSideArrayOverRangeArray<unsigned long long, unsigned long, SChange> points(
            changes, side);
        ASSERT_EQ(points.nb_elem(), 4u);
        EXPECT_EQ(points[0], side ? 2u : 1u);
        EXPECT_EQ(points[3], side ? 40u : 30u);
    }
    Zub::PointSideArrayOverRangeArray<unsigned long long, unsigned long, SChange> side1(changes,
                                                                                        1);
    side1.set_at(3, 99);
    EXPECT_EQ(changes[1], SChange(10, 20, 30, 99));
    EXPECT_EQ(changes[0], SChange(1, 2, 3, 4, SChange::ignored_bit));

    GapStorage<Zub::SRange1<unsigned long long>> ranges;
    ranges.push({5, 6});
    Zub::PointSideArrayOverRangeArray<unsigned long long, unsigned long,
                                      Zub::SRange1<unsigned long long>>
        one_side(ranges, 1); // the side is ignored
    EXPECT_EQ(one_side[0], 5u);
    one_side.set_at(1, 7);
    EXPECT_EQ(ranges[0].end, 7u);
}

} // namespace
