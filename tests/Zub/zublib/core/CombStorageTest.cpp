// CombStorage, CombStorageS and CollectionPushAdaptor: geometry, growth,
// stable addresses, copies and moves, with std::vector as the oracle.
#include "Zub/zublib/core/CombStorage.h"

#include "Zub/zublib/core/CollectionPushAdaptor.h"
#include "Zub/zublib/core/CombStorageS.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{

// Takes the storage by const reference on purpose: the mutable index of a comb raises its element
// count, while the const one only reads.
template <class Storage>
std::vector<typename std::remove_cvref_t<decltype(std::declval<const Storage&>()[0])>>
contents(const Storage& s)
{
    std::vector<std::remove_cvref_t<decltype(s[0])>> out;
    for (uint32_t i = 0; i < s.nb_elem(); ++i)
        out.push_back(s[i]);
    return out;
}

// Counts live instances, so that leaks and double destruction show.
struct Counted
{
    static inline int live = 0;
    int value = 0;
    Counted() { ++live; }
    Counted(const Counted& o) : value(o.value) { ++live; }
    Counted& operator=(const Counted&) = default;
    ~Counted() { --live; }
};

} // namespace

TEST(CombStorageTest, DefaultGeometryAndFirstBlocks)
{
    CombStorage<int> comb;
    EXPECT_EQ(comb.capacity(), 0u);
    EXPECT_EQ(comb.spine_slots(), 0u);
    EXPECT_EQ(comb.block_size(), 16u);
    // One element needs one block of 16, hung on a spine of 8 slots. Capacity grows, but the count
    // stays 0, because extends_to makes room without adding elements.
    ASSERT_TRUE(comb.extends_to(1));
    EXPECT_EQ(comb.spine_slots(), 8u);
    EXPECT_EQ(comb.capacity(), 16u);
    EXPECT_EQ(comb.nb_elem(), 0u);
    ASSERT_TRUE(comb.extends_to(17));
    EXPECT_EQ(comb.capacity(), 32u);
    // A request below the capacity succeeds and shrinks nothing.
    ASSERT_TRUE(comb.extends_to(16));
    EXPECT_EQ(comb.capacity(), 32u);
    EXPECT_EQ(comb.spine_slots(), 8u);
}

TEST(CombStorageTest, SpineGrowth)
{
    struct Case
    {
        // Each expected value equals the largest of 8, needed + 4 and one and a half times
        // old_slots. For {8, 9} that is max(8, 13, 12) = 13, for {40, 41} max(8, 45, 60) = 60.
        uint32_t old_slots, needed, expected;
    } cases[] = {{0, 1, 8}, {8, 9, 13}, {40, 41, 60}, {0, 36, 40}, {10, 30, 34}};
    for (const auto& c : cases)
        EXPECT_EQ(Zub::RawCombStorage::spine_growth(c.old_slots, c.needed), c.expected)
            << c.old_slots << " -> " << c.needed;

    // Through a comb of one-element blocks: one spine slot per element.
    CombStorage<int> comb(0, 0, 0);
    ASSERT_TRUE(comb.extends_to(4));
    EXPECT_EQ(comb.spine_slots(), 8u);
    ASSERT_TRUE(comb.extends_to(9));
    EXPECT_EQ(comb.spine_slots(), 13u);
    CombStorage<int> large(0, 0, 0);
    // The spine gets spare slots, 36 + 4 = 40, but blocks are allocated only as needed. Asking for
    // 41 elements thus outgrows the spine, giving 60 slots, while the capacity is exactly 41.
    ASSERT_TRUE(large.setup_comb(36));
    EXPECT_EQ(large.spine_slots(), 40u);
    ASSERT_TRUE(large.extends_to(41));
    EXPECT_EQ(large.spine_slots(), 60u);
    EXPECT_EQ(large.capacity(), 41u);
}

TEST(CombStorageTest, GrowthNeverMovesElements)
{
    CombStorage<int> comb;
    std::vector<int*> addresses;
    for (int i = 0; i < 16; ++i)
    {
        ASSERT_EQ(comb.push(i), i);
        addresses.push_back(&comb[i]);
    }
    EXPECT_EQ(comb.capacity(), 16u);
    // The 16 pushes filled the first block, so this element opens the second and gets index 16.
    int* top = comb.new_top();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(comb.capacity(), 32u);
    EXPECT_EQ(comb.nb_elem(), 17u);
    EXPECT_EQ(top, &comb[16]);
    // Brings the comb to 5017 elements in 314 blocks, so the spine is outgrown repeatedly. Only
    // the spine may be reallocated; pointers to elements must stay valid.
    for (int i = 0; i < 5000; ++i)
        comb.push(100 + i);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(addresses[i], &comb[i]);
        EXPECT_EQ(*addresses[i], i);
    }
}

// A comb's non-const index counts as a use of the slot: touching slot 5 makes the count at least
// 6, even if the caller only reads. Code that merely looks at slots past the count has to go
// through a const reference.
TEST(CombStorageTest, MutableIndexRaisesTheCountConstDoesNot)
{
    CombStorage<int> comb;
    ASSERT_TRUE(comb.extends_to(16));
    const CombStorage<int>& view = comb;
    EXPECT_EQ(view[5], 0);
    EXPECT_EQ(comb.nb_elem(), 0u);
    comb[5] = 9;
    EXPECT_EQ(comb.nb_elem(), 6u);
    comb[2] = 1; // below the count: unchanged
    EXPECT_EQ(comb.nb_elem(), 6u);
    EXPECT_EQ(contents(comb), (std::vector<int>{0, 0, 1, 0, 0, 9}));
}

TEST(CombStorageTest, CopyTakesTheSourceGeometry)
{
    // The first argument is the block size as a power of two: 2 gives 4 elements, 3 gives 8 and 0
    // gives 1.
    CombStorage<std::string> source(2, 0, 0); // blocks of 4
    for (int i = 0; i < 11; ++i)
        source.push(std::to_string(i));
    CombStorage<std::string> dest;
    for (int i = 0; i < 40; ++i)
        dest.push("old");
    // dest held 40 strings in blocks of 16. It must give those up, adopt blocks of 4 and drop to
    // 11 elements.
    ASSERT_TRUE(dest.copy(source));
    EXPECT_EQ(dest.block_size(), 4u);
    EXPECT_EQ(dest.nb_elem(), 11u);
    EXPECT_EQ(contents(dest), contents(source));

    // Same block size: the blocks are reused, the count follows the source.
    CombStorage<std::string> same(2, 0, 0);
    for (int i = 0; i < 20; ++i)
        same.push("x");
    ASSERT_TRUE(same.copy(source));
    EXPECT_EQ(same.nb_elem(), 11u);
    EXPECT_EQ(contents(same), contents(source));
    // Copying onto itself reports success and keeps the elements.
    ASSERT_TRUE(same.copy(same));
    EXPECT_EQ(same.nb_elem(), 11u);
}

TEST(CombStorageTest, MoveFromLeavesTheSourceReusable)
{
    CombStorage<std::string> a;
    a.push("one");
    a.push("two");
    // A self-move must be recognised before anything is released, or both strings would be lost.
    a.move_from(a);
    EXPECT_EQ(contents(a), (std::vector<std::string>{"one", "two"}));

    CombStorage<std::string> b(3, 0, 0);
    b.push("gone");
    // b loses its own element and its blocks of 8, and takes over the contents and the block size
    // of a. The source gives up even its spine, yet the push below works because storage is
    // allocated again on demand.
    b.move_from(a);
    EXPECT_EQ(contents(b), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(b.block_size(), 16u);
    EXPECT_EQ(a.nb_elem(), 0u);
    EXPECT_EQ(a.capacity(), 0u);
    EXPECT_EQ(a.spine_slots(), 0u);
    EXPECT_EQ(a.push("again"), 0);
    EXPECT_EQ(contents(a), (std::vector<std::string>{"again"}));
}

TEST(CombStorageTest, RemoveClosesTheGapAndResetsTheFreedSlots)
{
    CombStorage<std::string> comb(2, 0, 0);
    for (const char* s : {"a", "b", "c", "d", "e", "f", "g"})
        comb.push(s);
    // Removes three elements from index 1: e, f and g move down to 1 to 3, and slots 4 to 6 go
    // back to empty strings, so they hold on to no old text.
    comb.remove(1, 3);
    EXPECT_EQ(contents(comb), (std::vector<std::string>{"a", "e", "f", "g"}));
    // Reading past the count through the const view leaves the count at 4.
    const CombStorage<std::string>& view = comb;
    for (uint32_t i = 4; i < 7; ++i)
        EXPECT_EQ(view[i], "");
    // Edge cases: removing zero elements changes nothing, and removing the last one has no
    // followers to move.
    comb.remove(0, 0);
    comb.remove(3, 1);
    EXPECT_EQ(contents(comb), (std::vector<std::string>{"a", "e", "f"}));
}

TEST(CombStorageTest, ElementsAreConstructedPerBlockAndAllDestroyed)
{
    Counted::live = 0;
    {
        CombStorage<Counted> comb;
        // Twenty elements need two blocks of 16, and a block constructs all its elements when
        // allocated. So 32 are live although none has been pushed.
        comb.extends_to(20);
        EXPECT_EQ(Counted::live, 32);
        comb.empty();
        EXPECT_EQ(Counted::live, 0);
        EXPECT_EQ(comb.capacity(), 0u);
        EXPECT_NE(comb.spine_slots(), 0u); // the spine stays
        // This local adds to live as well; the inner scope ends it and both combs before the final
        // check for 0.
        Counted c;
        c.value = 3;
        comb.push(c);
        CombStorage<Counted> other(1, 0, 0);
        other.copy(comb);
        EXPECT_EQ(other[0].value, 3);
    }
    EXPECT_EQ(Counted::live, 0);
}

TEST(CombStorageTest, MemberBinarySearch)
{
    CombStorage<int> comb;
    for (int v : {1, 3, 5, 7, 9})
        comb.push(v);
    // The element comes first and the key second, and their types may differ. Swapping them would
    // invert the order and break the search.
    auto cmp = [](const int& element, const long& key, void*) {
        return element < key ? -1 : element > key ? 1 : 0;
    };
    unsigned long index = 0;
    EXPECT_TRUE(comb.binary_search<long>(index, 7, cmp, nullptr));
    EXPECT_EQ(index, 3u);
    // The range covers indices 0 to 2, so the 7 at index 3 is outside it. On a miss, index
    // receives the insertion point, here the end of the range.
    EXPECT_FALSE(comb.binary_search<long>(index, 7, cmp, nullptr, 0, 3));
    EXPECT_EQ(index, 3u);
    // Searching from index 2 on, the insertion point cannot fall below 2, though over the whole
    // comb the key 2 belongs at index 1.
    EXPECT_FALSE(comb.binary_search<long>(index, 2, cmp, nullptr, 2));
    EXPECT_EQ(index, 2u);
}

TEST(CombStorageTest, RandomEditsMatchVector)
{
    std::mt19937 rng(1101);
    CombStorage<std::string> comb(3, 0, 0);
    CombStorageS<uint32_t> plain;
    std::vector<std::string> oracle;
    std::vector<uint32_t> plain_oracle;
    for (int step = 0; step < 5000; ++step)
    {
        uint32_t r = rng();
        // About three steps in four append. Both combs get the same edits, so one emptiness test
        // serves for both.
        if (r % 4 != 0 || oracle.empty())
        {
            comb.push(std::to_string(r));
            oracle.push_back(std::to_string(r));
            plain.push(r);
            plain_oracle.push_back(r);
        }
        else
        {
            uint32_t at = rng() % oracle.size();
            // Keeps at + n within the size and lets n be 0. With 10 elements and at = 7, n ranges
            // from 0 to 3.
            uint32_t n = rng() % (oracle.size() - at + 1);
            comb.remove(at, n);
            oracle.erase(oracle.begin() + at, oracle.begin() + at + n);
            plain.remove(at, n);
            plain_oracle.erase(plain_oracle.begin() + at, plain_oracle.begin() + at + n);
        }
    }
    EXPECT_EQ(contents(comb), oracle);
    EXPECT_EQ(contents(plain), plain_oracle);
}

TEST(CombStorageTest, PlainDataComb)
{
    CombStorageS<double> comb;
    EXPECT_TRUE(comb.is_empty());
    ASSERT_TRUE(comb.extends_to(16));
    comb[5] = 2.5;
    EXPECT_EQ(comb.nb_elem(), 6u);
    EXPECT_EQ(comb.block_size(), 16u);
    // Writing slot 5 made the count 6, so new_top hands out index 6 and the push after it returns
    // 7.
    double* top = comb.new_top();
    ASSERT_NE(top, nullptr);
    *top = 1.0;
    EXPECT_EQ(comb.push(3.0), 7);
    const double values[] = {8.0, 9.0};
    // Inserting two values at index 1 shifts the later ones by two, which takes 2.5 from index 5
    // to 7.
    ASSERT_TRUE(comb.insert(1, values, 2));
    EXPECT_EQ(comb[1], 8.0);
    EXPECT_EQ(comb[7], 2.5);

    CombStorageS<double> copy(2, 0, 0);
    ASSERT_TRUE(copy.copy(comb));
    EXPECT_EQ(copy.block_size(), 16u);
    EXPECT_EQ(contents(copy), contents(comb));
    CombStorageS<double> moved;
    moved.move_from(copy);
    EXPECT_EQ(copy.nb_elem(), 0u);
    EXPECT_EQ(contents(moved), contents(comb));
}

TEST(CombStorageTest, CollectionPushAdaptorAppends)
{
    CombStorage<std::string> comb;
    CollectionPushAdaptor<std::string, CombStorage<std::string>> adaptor(&comb);
    ICollectionPush<std::string>& push = adaptor;
    EXPECT_EQ(push.push("a"), 0);
    EXPECT_EQ(push.push("b"), 1);
    EXPECT_EQ(contents(comb), (std::vector<std::string>{"a", "b"}));

    CombStorageS<int> plain;
    CollectionPushAdaptor<int, CombStorageS<int>> plain_adaptor(&plain);
    // Forty pushes cross two block boundaries, at 16 and 32; the returned indices must run on
    // without a break.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(plain_adaptor.push(i * 2), i);
    EXPECT_EQ(plain[39], 78);
}
