// An association list over a borrowed array: reads the array, answers the
// stored applicability range, maps through the shared defaults, and releases
// nothing; the bounding range of lists, empty ones included.
#include "Zub/zublib/sequence/AssociationListConstOverObjArray.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

using Range2 = Zub::SRange2<unsigned long long>;
using View = Zub::AssociationListConstOverObjArray<unsigned long long>;

// Ranges by value from a vector, counting how often it was read.
class Ranges : public IObjArrayConst<Range2, unsigned long>
{
public:
    std::vector<Range2> ranges;
    mutable int reads = 0;
    Range2 operator[](unsigned long i) const override
    {
        ++reads;
        return ranges[i];
    }
    uint32_t nb_elem() const override { return uint32_t(ranges.size()); }
};

bool same(const Range2& a, const Range2& b)
{
    return a.start[0] == b.start[0] && a.start[1] == b.start[1] && a.end[0] == b.end[0] &&
           a.end[1] == b.end[1];
}

TEST(AssociationListConstOverObjArray, ReadsTheBorrowedArrayAndReleasesNothing)
{
    Ranges array;
    array.ranges = {Range2(0, 0, 10, 10), Range2(20, 30, 40, 50)};
    View view(&array, Range2(0, 0, 100, 100));
    ASSERT_EQ(view.nb_elem(), 2u);
    EXPECT_TRUE(same(view[1], array.ranges[1]));
    EXPECT_GT(array.reads, 0);
    EXPECT_TRUE(same(view.get_applicability_range(), Range2(0, 0, 100, 100)));
    // inside the first association: the same offset on the other side
    EXPECT_TRUE(same(view.get_mapped_position(true, 5, {}), Range2(5, 5, 5, 5)));
    {
        ZubSmartPtr<Zub::IAssociationListConstT<unsigned long long>> held(&view);
        EXPECT_EQ(view.get_ref_count(0), 1);
    }
    EXPECT_EQ(view.get_ref_count(0), 0); // the last release left the view alive
    EXPECT_EQ(view.nb_elem(), 2u);

    EXPECT_TRUE(same(Zub::bounding_range(view), Range2(0, 0, 40, 50)));
    View empty(nullptr, Range2(0, 0, 0, 0));
    EXPECT_EQ(empty.nb_elem(), 0u);
    const unsigned long long all = ~0ull;
    EXPECT_TRUE(same(Zub::bounding_range(empty), Range2(all, all, all, all)));
}

} // namespace
