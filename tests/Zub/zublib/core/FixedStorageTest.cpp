// FixedStorage and FixedStorageS: reallocation rules, kept contents, zeroing.
#include "Zub/zublib/core/FixedStorage.h"

#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/FixedStorageS.h"
#include "Zub/zublib/core/ZubMover.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

template <class Storage>
auto contents(const Storage& s)
{
    std::vector<std::remove_cvref_t<decltype(s[0])>> out;
    for (uint32_t i = 0; i < s.nb_elem(); ++i)
        out.push_back(s[i]);
    return out;
}

// Trivially copyable, but its default state is not all zero bytes.
struct Marked
{
    // The default of -1 tells a constructed element from one whose bytes were zeroed, which reads
    // 0.
    int value = -1;
    bool operator==(const Marked&) const = default;
};

} // namespace

TEST(FixedStorageTest, AllocateKeepsOrDiscards)
{
    FixedStorage<int> s(5);
    for (int i = 0; i < 5; ++i)
        s[i] = i + 1;
    int* array = s.data();
    // Shrinking keeps the array and lowers only the count, so pointers from data() stay valid.
    ASSERT_TRUE(s.allocate(3));
    EXPECT_EQ(s.data(), array);
    EXPECT_EQ(contents(s), (std::vector<int>{1, 2, 3}));
    ASSERT_TRUE(s.allocate(10)); // past the count: a new array, contents gone
    EXPECT_EQ(s.nb_elem(), 10u);
    EXPECT_EQ(contents(s), std::vector<int>(10, 0));

    FixedStorage<int> empty;
    EXPECT_TRUE(empty.is_empty());
    EXPECT_EQ(empty.nb_elem(), 0u);
    // Zero elements is a valid request and leaves the storage empty.
    ASSERT_TRUE(empty.allocate(0));
    EXPECT_TRUE(empty.is_empty());
}

TEST(FixedStorageTest, AllocatePreserve)
{
    FixedStorage<int> s(5);
    for (int i = 0; i < 5; ++i)
        s[i] = 10 + i;
    // The first flag zeroes the added elements and the second asks for an array of exactly the
    // given size. The mover carries the old elements over, here 10 to 14, and slots 5 to 7 become
    // 0.
    ASSERT_TRUE(s.allocate_preserve(8, true, false, ZubAssignMover<int>()));
    EXPECT_EQ(contents(s), (std::vector<int>{10, 11, 12, 13, 14, 0, 0, 0}));

    int* array = s.data();
    ASSERT_TRUE(s.allocate_preserve(4, false, false, ZubAssignMover<int>()));
    EXPECT_EQ(s.data(), array); // not exact: only the count changes
    // The old array has to live until its elements are moved, so the new one cannot have the same
    // address. Three of the four elements fit and are kept.
    ASSERT_TRUE(s.allocate_preserve(3, false, true, ZubAssignMover<int>()));
    EXPECT_NE(s.data(), array); // exact: a new array of that size
    EXPECT_EQ(contents(s), (std::vector<int>{10, 11, 12}));

    FixedStorage<Marked> marked(2);
    marked[0].value = 5;
    ASSERT_TRUE(marked.allocate_preserve(4, true, false, ZubAssignMover<Marked>()));
    // Slots 0 and 1 are moved over, so the untouched one is still -1. The added slots are zeroed
    // over their constructed state and read 0, not -1.
    EXPECT_EQ(contents(marked), (std::vector<Marked>{{5}, {-1}, {0}, {0}}));

    // Types that are not trivially copyable keep their constructed state:
    // zeroing the bytes of a string would corrupt it.
    FixedStorage<std::string> words(2);
    words[0] = "kept";
    words[1] = "also kept, long enough to live on the heap";
    ASSERT_TRUE(words.allocate_preserve(4, true, false, ZubMover<std::string>()));
    EXPECT_EQ(contents(words), (std::vector<std::string>{
                                   "kept", "also kept, long enough to live on the heap", "", ""}));
}

TEST(FixedStorageTest, CopyAndMove)
{
    CombStorage<std::string> comb;
    comb.push("a");
    comb.push("b");
    FixedStorage<std::string> s;
    // The source may be another kind of storage; here the elements are gathered from a comb into
    // one array.
    ASSERT_TRUE(s.copy(comb));
    EXPECT_EQ(contents(s), (std::vector<std::string>{"a", "b"}));
    ASSERT_TRUE(s.copy(s));
    EXPECT_EQ(s.nb_elem(), 2u);

    FixedStorage<std::string> t;
    t.move_from(s);
    EXPECT_EQ(contents(t), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(s.is_empty());
    EXPECT_EQ(s.data(), nullptr);
    // Moving onto itself keeps the elements, while the source of a real move ends up empty with a
    // null array.
    t.move_from(t);
    EXPECT_EQ(t.nb_elem(), 2u);
}

TEST(FixedStorageSTest, AllocateRules)
{
    FixedStorageS<int> s;
    EXPECT_TRUE(s.is_empty());
    ASSERT_TRUE(s.allocate(5));
    for (int i = 0; i < 5; ++i)
        s[i] = i * 3;
    int* data = s.data();
    ASSERT_TRUE(s.allocate(3));
    EXPECT_EQ(s.data(), data);
    EXPECT_EQ(contents(s), (std::vector<int>{0, 3, 6}));
    // Unlike a shrink to a smaller nonzero count, zero gives the array up: data() becomes null,
    // and pointers taken before are no longer valid.
    ASSERT_TRUE(s.allocate(0));
    EXPECT_TRUE(s.is_empty());
    EXPECT_EQ(s.nb_elem(), 0u);
    EXPECT_EQ(s.data(), nullptr);

    // Allocation works again after the release, and the four elements start at 0.
    ASSERT_TRUE(s.allocate_zero(4));
    EXPECT_FALSE(s.is_empty());
    EXPECT_EQ(contents(s), (std::vector<int>{0, 0, 0, 0}));
}

TEST(FixedStorageSTest, EightByteElementsAreAligned)
{
    FixedStorageS<double> s;
    ASSERT_TRUE(s.allocate_zero(3));
    // The array must begin on a boundary fit for double, whatever precedes it in memory.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(s.data()) % alignof(double), 0u);
    s[2] = 1.5;
    FixedStorageS<double> copy;
    ASSERT_TRUE(copy.copy(s));
    EXPECT_EQ(contents(copy), (std::vector<double>{0, 0, 1.5}));
    FixedStorageS<double> moved;
    // The array changes hands: copy is left empty and moved reads the 1.5 written through s.
    moved.move_from(copy);
    EXPECT_TRUE(copy.is_empty());
    EXPECT_EQ(moved[2], 1.5);
}
