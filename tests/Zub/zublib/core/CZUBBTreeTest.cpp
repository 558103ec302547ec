// CZUBBTree: fill, order and parent-link invariants after every change, the
// find criteria, removal in every order, and a seeded comparison with std::set.
#include "Zub/zublib/core/CZUBBTree.h"

#include "tests/Zub/zublib/core/CZUBBTreeCheck.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <vector>

namespace
{

using btree_check::CheckTree;

// The keys as seen by Begin and ++.
template <class K, int N>
std::vector<K> Walk(const CZUBBTree<K, N>& tree)
{
    std::vector<K> keys;
    for (auto it = tree.Begin(); !it.IsEnd(); ++it)
        keys.push_back(*it);
    return keys;
}

// A miss becomes nullopt, so one comparison covers both the hit and the miss. IsEnd() is tested
// first because an end position has no key to read.
template <class K, int N>
std::optional<K> Key(const CZUBBTreeIterator<K, N>& it)
{
    if (it.IsEnd())
        return std::nullopt;
    return *it;
}

// What each criterion must give on a std::set.
std::optional<int> Expected(const std::set<int>& s, int key, TZBTFindCriterium criterium)
{
    std::set<int>::const_iterator it;
    switch (criterium)
    {
    // lower_bound stops at the first element not below the key, so the one before it is the
    // largest smaller key. With {3, 5, 8} and key 5 it stops at 5 and the answer is 3. Stopping at
    // begin() means nothing is smaller, which also covers the empty set.
    case TZBT_LESS:
        it = s.lower_bound(key);
        if (it == s.begin())
            return std::nullopt;
        return *std::prev(it);
    // upper_bound steps past the key itself, so the element before it may equal the key. With {3,
    // 5, 8}, both key 5 and key 6 stop at 8 and answer 5.
    case TZBT_LESS_OR_EQUAL:
        it = s.upper_bound(key);
        if (it == s.begin())
            return std::nullopt;
        return *std::prev(it);
    case TZBT_EQUAL:
        it = s.find(key);
        break;
    case TZBT_GREATER_OR_EQUAL:
        it = s.lower_bound(key);
        break;
    case TZBT_GREATER:
        it = s.upper_bound(key);
        break;
    }
    // The criteria that break out of the switch search upwards or for an exact match, so a miss
    // shows as end() here, not as begin().
    if (it == s.end())
        return std::nullopt;
    return *it;
}

TEST(CZUBBTreeTest, FindCriteriaOnThreeKeys)
{
    // A node holds at most two keys when N is 3, so the third Add must split. The one shape
    // CheckTree accepts is then 5 in the root with 3 and 8 in leaves, and the finds below have to
    // move between nodes.
    CZUBBTree<unsigned, 3> tree;
    for (unsigned k : {3u, 5u, 8u})
        ASSERT_TRUE(tree.Add(k));
    CheckTree(tree);

    struct Case
    {
        unsigned key;
        TZBTFindCriterium criterium;
        std::optional<unsigned> expected;
    };
    const Case cases[] = {
        {5, TZBT_LESS, 3u},
        {5, TZBT_GREATER, 8u},
        {6, TZBT_EQUAL, std::nullopt},
        {6, TZBT_LESS_OR_EQUAL, 5u},
        {6, TZBT_GREATER_OR_EQUAL, 8u},
        {9, TZBT_GREATER_OR_EQUAL, std::nullopt},
        {5, TZBT_LESS_OR_EQUAL, 5u},
        {5, TZBT_EQUAL, 5u},
        {5, TZBT_GREATER_OR_EQUAL, 5u},
        {3, TZBT_LESS, std::nullopt},
        {2, TZBT_LESS_OR_EQUAL, std::nullopt},
        {8, TZBT_GREATER, std::nullopt},
        {0, TZBT_GREATER, 3u},
        {9, TZBT_LESS, 8u},
    };
    for (const Case& c : cases)
    {
        auto it = tree.Find(c.key, c.criterium);
        EXPECT_EQ(Key(it), c.expected) << "Find(" << c.key << ", " << c.criterium << ")";
        // A miss has to compare equal to End() as well as report IsEnd().
        if (!c.expected)
        {
            EXPECT_TRUE(it == tree.End());
        }
    }
}

TEST(CZUBBTreeTest, EmptyTreeAnswersEndForEveryCriterion)
{
    CZUBBTree<int, 3> tree;
    CheckTree(tree);
    EXPECT_TRUE(tree.Begin().IsEnd());
    // Counting through the criteria relies on their values being consecutive from TZBT_LESS to
    // TZBT_GREATER.
    for (int c = TZBT_LESS; c <= TZBT_GREATER; ++c)
        EXPECT_TRUE(tree.Find(0, static_cast<TZBTFindCriterium>(c)).IsEnd());
    EXPECT_FALSE(tree.Remove(0));
    EXPECT_EQ(tree.nb_elem(), 0);
}

TEST(CZUBBTreeTest, AddOfPresentKeyIsRefused)
{
    CZUBBTree<int, 3> tree;
    // The keys are 0, 3, ... 57, so 9 is present and 10 falls in the gap between 9 and 12. Neither
    // refused call may alter the count of 20.
    for (int k = 0; k < 20; ++k)
        ASSERT_TRUE(tree.Add(k * 3));
    EXPECT_FALSE(tree.Add(9));
    EXPECT_FALSE(tree.Remove(10));
    EXPECT_EQ(tree.nb_elem(), 20);
    CheckTree(tree);
}

// Insert 1..7 in order, then remove them in each of the 5040 orders; after every
// removal the invariants hold and Begin / ++ visit exactly the keys left.
TEST(CZUBBTreeTest, RemovalInEveryOrderKeepsAscendingWalk)
{
    // next_permutation reaches every order only when it starts from the sorted one; 7! = 5040 is
    // checked at the end.
    std::vector<unsigned> order{1, 2, 3, 4, 5, 6, 7};
    int permutations = 0;
    do
    {
        CZUBBTree<unsigned, 3> tree;
        for (unsigned k = 1; k <= 7; ++k)
            ASSERT_TRUE(tree.Add(k));
        std::set<unsigned> left(order.begin(), order.end());
        for (unsigned k : order)
        {
            ASSERT_TRUE(tree.Remove(k));
            left.erase(k);
            std::vector<unsigned> expected(left.begin(), left.end());
            ASSERT_EQ(CheckTree(tree), expected);
            ASSERT_EQ(Walk(tree), expected);
            // A failed ASSERT inside CheckNode ends just that call and CheckTree still returns its
            // keys. Asking for failures here stops the test at the first broken tree.
            if (::testing::Test::HasFailure())
                return;
        }
        ++permutations;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(permutations, 5040);
}

TEST(CZUBBTreeTest, DecrementWalksBackwards)
{
    CZUBBTree<int, 3> tree;
    // 17 and 50 share no factor, so the products modulo 50 give each of 0 to 49 once, in the mixed
    // order 0, 17, 34, 1, 18 and so on.
    for (int k = 0; k < 50; ++k)
        tree.Add((k * 17) % 50);
    std::vector<int> back;
    // 1000 is above every key, so TZBT_LESS lands on the largest, 49. The loop ends only if --
    // from the smallest key gives an end position.
    for (auto it = tree.Find(1000, TZBT_LESS); !it.IsEnd(); --it)
        back.push_back(*it);
    ASSERT_EQ(back.size(), 50u);
    for (int k = 0; k < 50; ++k)
        EXPECT_EQ(back[k], 49 - k);
}

TEST(CZUBBTreeTest, CopyEmptyAndMoveTo)
{
    CZUBBTree<int, 3> a;
    for (int k = 0; k < 30; ++k)
        a.Add(k);
    CZUBBTree<int, 3> copy(a);
    CheckTree(copy);
    // Removing from the source after the copy shows that the two trees share no nodes.
    a.Remove(5);
    EXPECT_EQ(copy.nb_elem(), 30);
    EXPECT_TRUE(copy.Find(5, TZBT_EQUAL) != copy.End());

    CZUBBTree<int, 3> target;
    // This key gives MoveTo something to replace; a last key of 29 afterwards shows that 1000 is
    // gone.
    target.Add(1000);
    copy.MoveTo(target);
    EXPECT_EQ(target.nb_elem(), 30);
    EXPECT_EQ(Walk(target).back(), 29);
    CheckTree(target);
    // The source holds nothing now and may be refilled.
    EXPECT_EQ(copy.nb_elem(), 0);
    EXPECT_TRUE(copy.Begin().IsEnd());
    EXPECT_TRUE(copy.Find(3, TZBT_GREATER_OR_EQUAL).IsEnd());
    EXPECT_FALSE(copy.Remove(3));
    EXPECT_TRUE(copy.Add(3));
    CheckTree(copy);

    // Moving a tree onto itself must keep its keys, not empty it as a source.
    target.MoveTo(target);
    EXPECT_EQ(target.nb_elem(), 30);

    target = a;
    EXPECT_EQ(Walk(target), Walk(a));
    CheckTree(target);
    target.Empty();
    EXPECT_EQ(target.nb_elem(), 0);
    CheckTree(target);
}

// Larger keys sort first: for a = 4 and b = 9 the result is 1, which puts 4 after 9. Subtracting
// the two comparisons, not the keys, cannot overflow. `user` must point to an int, which counts
// the calls.
int Descending(const int& a, const int& b, void* user)
{
    ++*static_cast<int*>(user);
    return (b > a) - (b < a);
}

TEST(CZUBBTreeTest, CompareFunctionAndUserDataAreUsed)
{
    int calls = 0;
    CZUBBTree<int, 3> tree(&Descending, &calls);
    for (int k : {4, 1, 9, 7})
        tree.Add(k);
    EXPECT_GT(calls, 0);
    EXPECT_EQ(Walk(tree), (std::vector<int>{9, 7, 4, 1}));
    // "Greater" follows the tree's order.
    EXPECT_EQ(Key(tree.Find(7, TZBT_GREATER)), 4);
    // The copy must take over the compare function too, or 5 would not land between 7 and 4.
    CZUBBTree<int, 3> copy(tree);
    copy.Add(5);
    EXPECT_EQ(Walk(copy), (std::vector<int>{9, 7, 5, 4, 1}));
}

// Seeded random adds, removes and finds against std::set, invariants after each.
template <int N>
void RandomAgainstSet(uint32_t seed, int operations, int range)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> key(-range, range);
    std::uniform_int_distribution<int> op(0, 9);
    CZUBBTree<int, N> tree;
    std::set<int> oracle;
    for (int i = 0; i < operations; ++i)
    {
        int k = key(rng);
        int o = op(rng);
        // Of the ten values, 0 to 3 add, 4 to 7 remove, and 8 and 9 leave both sides unchanged
        // before the finds.
        if (o < 4)
        {
            ASSERT_EQ(tree.Add(k), oracle.insert(k).second) << "Add " << k;
        }
        else if (o < 8)
        {
            ASSERT_EQ(tree.Remove(k), oracle.erase(k) == 1) << "Remove " << k;
        }
        if (i % 97 == 0)
        {
            // A copy handed back through MoveTo must be the same tree.
            CZUBBTree<int, N> copy(tree);
            copy.MoveTo(tree);
        }
        // The finds use the key just added or removed, so they probe the part of the tree that
        // this step may have rebuilt.
        for (int c = TZBT_LESS; c <= TZBT_GREATER; ++c)
        {
            auto criterium = static_cast<TZBTFindCriterium>(c);
            ASSERT_EQ(Key(tree.Find(k, criterium)), Expected(oracle, k, criterium))
                << "Find(" << k << ", " << c << ") at step " << i;
        }
        std::vector<int> keys = CheckTree(tree);
        // Failures in CheckNode do not leave this function by themselves, so they are picked up
        // here together with the step number.
        ASSERT_FALSE(::testing::Test::HasFailure()) << "at step " << i;
        ASSERT_EQ(keys, std::vector<int>(oracle.begin(), oracle.end()));
    }
    ASSERT_EQ(Walk(tree), std::vector<int>(oracle.begin(), oracle.end()));
}

TEST(CZUBBTreeTest, RandomOperationsMatchStdSet)
{
    // A range of 300 allows 601 different keys, while the range of 40 below allows 81, so adds
    // there often meet a present key and removals often succeed.
    for (uint32_t seed : {1u, 2u, 3u})
        RandomAgainstSet<3>(seed, 4000, 300);
    // A dense key range drives the tree through growth and collapse repeatedly.
    RandomAgainstSet<3>(4, 4000, 40);
}

TEST(CZUBBTreeTest, WiderNodesKeepTheInvariants)
{
    // N of 4 and 5 allows up to three and four keys per node, so splits and merges happen at other
    // fill levels than with N of 3.
    RandomAgainstSet<4>(5, 3000, 200);
    RandomAgainstSet<5>(6, 3000, 200);
}

} // namespace
