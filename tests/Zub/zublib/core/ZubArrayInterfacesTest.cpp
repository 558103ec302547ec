// The array views: ZubConstIArrayDesc and Zub::ArraySlicingObjMixin.
#include "Zub/zublib/core/ZubArrayInterfaces.h"

#include "Zub/zublib/core/ArraySlicingObjMixin.h"
#include "Zub/zublib/core/CombStorage.h"

#include <gtest/gtest.h>

namespace
{

// An interface with both the read-only and the writable object array, as the
// multi-side views take it.
class ISideView : public IObjArrayConst<long>, public IObjArray<long>
{
public:
    using IObjArrayConst<long>::nb_elem;
    using IObjArrayConst<long>::is_empty;
};

long sum(const IArrayConst<int>& array)
{
    long total = 0;
    for (uint32_t i = 0; i < array.nb_elem(); ++i)
        total += array[i];
    return total;
}

} // namespace

TEST(ZubArrayInterfacesTest, ConstDescBorrowsData)
{
    const int data[] = {4, 5, 6};
    ZubConstIArrayDesc<int> view(data, 3);
    EXPECT_EQ(sum(view), 15);
    EXPECT_FALSE(view.is_empty());
    EXPECT_TRUE(ZubConstIArrayDesc<int>().is_empty());

    CombStorage<int> comb;
    comb.push(1);
    comb.push(2);
    EXPECT_EQ(sum(comb), 3); // every storage is also a read-only array
}

TEST(ZubArrayInterfacesTest, SlicingViewReadsAndWritesEveryKthElement)
{
    CombStorage<long> store;
    for (long v = 0; v < 11; ++v) // 3 sides, 3 whole entries and 2 extra values
        store.push(v);
    Zub::ArraySlicingObjMixin<long, unsigned long, ISideView, CombStorage<long>> side(&store, 3, 1);
    const IObjArrayConst<long>& read = side;
    EXPECT_EQ(read.nb_elem(), 3u);
    EXPECT_EQ(read[0], 1);
    EXPECT_EQ(read[2], 7);
    IObjArray<long>& write = side;
    write.set_at(1, 40);
    EXPECT_EQ(store[4], 40);
    EXPECT_EQ(store.nb_elem(), 11u);

    CombStorage<long> short_store;
    short_store.push(1);
    Zub::ArraySlicingObjMixin<long, unsigned long, IObjArrayConst<long>, CombStorage<long>> none(
        &short_store, 2, 0);
    EXPECT_TRUE(none.is_empty());
}
