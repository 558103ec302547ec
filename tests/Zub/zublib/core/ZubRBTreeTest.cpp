// ZubBinaryTree and ZubRBTree: worked examples as
// tables, hooks and node identity, and seeded differential runs against
// std::set and std::multiset with the invariant checkers after every operation.
#include "Zub/zublib/core/ZubRBTree.h"

#include "Zub/zublib/core/CombStorageAllocator.h"
#include "tests/Zub/zublib/core/ZubTreeCheck.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{

using IntNode = ZubBinaryTreeNode<int>;

// Standard allocator that counts its calls, to show that re_sort allocates
// and frees nothing.
struct AllocCounts
{
    int allocations = 0;
    int deallocations = 0;
};
// One counter set shared by all instantiations of CountingAllocator, so calls are counted even
// when a container rebinds the allocator to its own node type. Nothing resets it: a test either
// takes a snapshot first or compares the two totals.
AllocCounts g_counts;

// Holds no data of its own, which is why the converting constructor has nothing to copy and any
// two instances compare equal. Memory obtained through one copy can be freed through another.
template <class T>
struct CountingAllocator
{
    using value_type = T;
    // Has to be spelled out, because declaring the converting constructor below suppresses the
    // implicit default one.
    CountingAllocator() = default;
    template <class U>
    CountingAllocator(const CountingAllocator<U>&)
    {
    }
    T* allocate(std::size_t n)
    {
        // Counts calls, not elements: a request for several objects at once still adds one.
        ++g_counts.allocations;
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n)
    {
        ++g_counts.deallocations;
        std::allocator<T>().deallocate(p, n);
    }
    friend bool operator==(const CountingAllocator&, const CountingAllocator&) { return true; }
};

// Reverses the order by swapping the arguments: reversed(3, 5) returns compare_item(5, 3), so 5
// sorts before 3. The unnamed user pointer is there only to match the comparator signature.
int reversed(const int& a, const int& b, void*)
{
    return compare_item(b, a, nullptr);
}

template <class Tree>
std::vector<int> in_order(const Tree& tree)
{
    std::vector<int> values;
    for (auto it = tree.Begin(); it != tree.End(); ++it)
        values.push_back(*it);
    return values;
}

// Picks the checker at compile time by whether the tree type has a kRed member, so the branch not
// taken is never instantiated for that type. Returning text lets a failed ASSERT_EQ print what the
// checker reported.
template <class Tree>
std::string check(const Tree& tree)
{
    if constexpr (requires { Tree::kRed; })
        return zub_tree_check::check_rb(tree);
    else
        return zub_tree_check::check_binary(tree);
}

// The three forms every ordered-tree test runs on.
using PlainTree = ZubBinaryTree<int>;
using RBTree = ZubRBTree<int>;
using PooledRBTree = ZubRBTree<int, ZubComparator<int>, Zub::CombStorageAllocator<IntNode>>;

// Handed to a tree as its user pointer, so it must outlive that tree's use of the hooks. The tests
// declare the log before the tree, which makes it the later of the two to be destroyed.
struct HookLog
{
    std::vector<std::pair<IntNode*, IntNode*>> swaps;
    int rotations = 0;
};
// The cast is unchecked: a tree using this hook must have been given a HookLog as its user
// pointer. The pair keeps the argument order, which the root removal test relies on.
void log_swap(IntNode* a, IntNode* b, void* user)
{
    static_cast<HookLog*>(user)->swaps.push_back({a, b});
}
void log_rotation(bool, IntNode*, IntNode*, void* user)
{
    ++static_cast<HookLog*>(user)->rotations;
}

template <class Tree>
class OrderedTree : public ::testing::Test
{
};
using TreeForms = ::testing::Types<PlainTree, RBTree, PooledRBTree>;
// Each TYPED_TEST below is compiled and run once per listed form, with TypeParam as the tree type.
// Such a test may therefore use only what the plain tree offers too; calls like setup_rb belong in
// the separate red-black tests.
TYPED_TEST_SUITE(OrderedTree, TreeForms);

TYPED_TEST(OrderedTree, UniqueInsertionRefusesAnEqualValue)
{
    TypeParam tree;
    struct Row
    {
        int value;
        bool inserted;
    };
    // The second 3 must be refused with a null node and leave the tree as it was, hence three
    // elements at the end after four attempts.
    const Row rows[] = {{5, true}, {3, true}, {8, true}, {3, false}};
    for (const Row& row : rows)
    {
        IntNode* node = tree.insert(row.value);
        EXPECT_EQ(node != nullptr, row.inserted) << "value " << row.value;
        if (node)
        {
            EXPECT_EQ(node->value, row.value);
        }
        ASSERT_EQ(check(tree), "");
    }
    EXPECT_EQ(tree.nb_elem(), 3u);
    EXPECT_EQ(in_order(tree), (std::vector<int>{3, 5, 8}));
}

TYPED_TEST(OrderedTree, NonUniqueInsertionKeepsEqualValues)
{
    TypeParam tree;
    for (int v : {5, 3, 8, 3})
    {
        ASSERT_NE(tree.insertnu(v), nullptr);
        ASSERT_EQ(check(tree), "");
    }
    EXPECT_EQ(tree.nb_elem(), 4u);
    EXPECT_EQ(in_order(tree), (std::vector<int>{3, 3, 5, 8}));
}

TYPED_TEST(OrderedTree, InsertNuPlacesTheNewNodeRightAfterTheFirstEqualMet)
{
    TypeParam tree;
    // Inserting 5, 3, 8 leaves 5 at the root, so the search for a second 5 meets it first. The new
    // node must land between it and 8, although 8 already hangs on the root's right.
    IntNode* first = tree.insert(5);
    tree.insert(3);
    tree.insert(8);
    IntNode* second = tree.insertnu(5);
    EXPECT_EQ(first->successor(), second);
    EXPECT_EQ(second->predecessor(), first);
}

TYPED_TEST(OrderedTree, InsertOrFindTellsWhichNodeItGives)
{
    TypeParam tree;
    // The flag starts false here and is still true before the second call, so each call has to
    // write it to pass.
    bool inserted = false;
    IntNode* five = tree.insert_or_find(5, inserted);
    EXPECT_TRUE(inserted);
    IntNode* again = tree.insert_or_find(5, inserted);
    EXPECT_FALSE(inserted);
    EXPECT_EQ(again, five);
    EXPECT_EQ(tree.nb_elem(), 1u);
}

TYPED_TEST(OrderedTree, FindAndFindEqualOrNext)
{
    TypeParam tree;
    for (int v : {3, 5, 8})
        tree.insert(v);
    struct Row
    {
        int key;
        int expected; // -1: the end
        bool found;
    };
    // The expected value is the smallest one not below the key: 4 gives 5, 6 gives 8, and 9 lies
    // past the largest value and gives the end.
    const Row rows[] = {
        {4, 5, false}, {9, -1, false}, {3, 3, true},  {5, 5, true},
        {8, 8, true},  {0, 3, false},  {6, 8, false},
    };
    for (const Row& row : rows)
    {
        // Starts as the opposite of the expected answer, so a search that forgets to set the flag
        // fails the row.
        bool found = !row.found;
        auto it = tree.find_equal_or_next(row.key, found);
        EXPECT_EQ(found, row.found) << "key " << row.key;
        if (row.expected < 0)
        {
            EXPECT_EQ(it, tree.End()) << "key " << row.key;
        }
        else
        {
            EXPECT_EQ(*it, row.expected) << "key " << row.key;
        }

        auto exact = tree.find(row.key);
        if (row.found)
        {
            EXPECT_EQ(*exact, row.key);
        }
        else
        {
            // End is called on the type here, without a tree: the end iterator is not tied to one
            // instance.
            EXPECT_EQ(exact, TypeParam::End());
        }
    }
}

TYPED_TEST(OrderedTree, SearchesTakeAnotherComparator)
{
    TypeParam tree;
    for (int v : {3, 5, 8})
        tree.insert(v);
    // Keys are tens: 50 finds 5.
    auto by_tens = [](const int& key, const int& value)
    { return compare_item(key, value * 10, nullptr); };
    // The key is passed first and the stored value second. The other comparator must rank the
    // values as the tree does; 3, 5, 8 become 30, 50, 80, still ascending. A key of 60 falls
    // between 50 and 80, so the next value is 8 and found is false.
    EXPECT_EQ(*tree.find(50, by_tens), 5);
    bool found = true;
    EXPECT_EQ(*tree.find_equal_or_next(60, found, by_tens), 8);
    EXPECT_FALSE(found);
}

TYPED_TEST(OrderedTree, EmptyTreeEnds)
{
    TypeParam tree;
    EXPECT_TRUE(tree.is_empty());
    EXPECT_EQ(tree.Begin(), tree.End());
    EXPECT_EQ(tree.Last(), tree.End());
    EXPECT_EQ(tree.Root(), tree.End());
    bool found = true;
    EXPECT_EQ(tree.find_equal_or_next(1, found), tree.End());
    EXPECT_FALSE(found);
    // Stepping the end of an empty tree in either direction has no node to go to and must stay at
    // the end.
    auto end = tree.End();
    ++end;
    --end;
    EXPECT_EQ(end, tree.End());
}

TYPED_TEST(OrderedTree, IteratorsWalkBothWays)
{
    TypeParam tree;
    for (int v : {40, 10, 30, 20, 50})
        tree.insert(v);
    std::vector<int> backwards;
    for (auto it = tree.Last(); it != tree.End(); --it)
        backwards.push_back(*it);
    EXPECT_EQ(backwards, (std::vector<int>{50, 40, 30, 20, 10}));
    // Leaving the tree at either side gives the same end value. That is what lets the backward
    // loop above stop on End().
    auto it = tree.Last();
    ++it;
    EXPECT_EQ(it, tree.End());
    it = tree.Begin();
    --it;
    EXPECT_EQ(it, tree.End());
}

TYPED_TEST(OrderedTree, FindHoleGivesTheSlotsBeforeAndAfter)
{
    TypeParam tree;
    for (int v : {20, 10, 30, 25})
        tree.insert(v);
    IntNode* twenty = tree.find(20).node();
    IntNode* parent = nullptr;
    bool as_left = false;
    // Passing false asks for the slot just after the node, true for the one just before. 20 has 30
    // on its right with 25 below it, so the only free link between 20 and 25 is the left one of
    // 25.
    TypeParam::FindHole(twenty, false, parent, as_left);
    tree.InsertAt(21, parent, as_left);
    ASSERT_EQ(check(tree), "");
    // The slot is looked up afresh after the insertion, since rebalancing can relink nodes and
    // make an earlier parent and side stale.
    TypeParam::FindHole(twenty, true, parent, as_left);
    tree.InsertAt(19, parent, as_left);
    ASSERT_EQ(check(tree), "");
    EXPECT_EQ(in_order(tree), (std::vector<int>{10, 19, 20, 21, 25, 30}));
}

TYPED_TEST(OrderedTree, RemovalKeepsOtherIteratorsValid)
{
    TypeParam tree;
    std::vector<std::pair<int, IntNode*>> kept;
    for (int v = 0; v < 64; ++v)
    {
        // 37 and 64 share no factor, so this yields each value from 0 to 63 once, in scattered
        // order: 0, 37, 10, 47 and so on. The 32 odd ones are kept.
        int value = (v * 37) % 64;
        IntNode* node = tree.insert(value);
        if (value % 2 == 1)
            kept.push_back({value, node});
    }
    // Removing the even values removes nodes with two children too: those
    // exchange places with their predecessors first.
    for (int v = 0; v < 64; v += 2)
    {
        tree.remove(tree.find(v));
        ASSERT_EQ(check(tree), "");
    }
    for (auto [value, node] : kept)
    {
        EXPECT_EQ(node->value, value);
        // Comparing node addresses, not just values, catches a removal that copies a value into
        // another node instead of relinking.
        EXPECT_EQ(tree.find(value).node(), node);
    }
    EXPECT_EQ(tree.nb_elem(), 32u);
}

TYPED_TEST(OrderedTree, ReSortUnderAReversedComparatorMovesNodesNotValues)
{
    TypeParam tree;
    std::vector<IntNode*> nodes;
    for (int v : {50, 20, 80, 10, 30, 70, 90, 60, 40})
        nodes.push_back(tree.insert(v));
    // Recorded by in-order position, not by node: after the sort a different node stands at each
    // position but must carry that position's colour.
    std::vector<uint8_t> shape_colours;
    for (auto it = tree.Begin(); it != tree.End(); ++it)
        shape_colours.push_back(it.node()->color);
    const ZubComparator<int> descending(&reversed);
    // The tree goes on using the comparator given here: the later find calls succeed only if they
    // search in descending order.
    tree.re_sort(&descending);
    ASSERT_EQ(check(tree), "");
    EXPECT_EQ(in_order(tree), (std::vector<int>{90, 80, 70, 60, 50, 40, 30, 20, 10}));
    // Every node still holds the value it was created with, and colours by
    // in-order position did not change.
    for (IntNode* node : nodes)
        EXPECT_EQ(tree.find(node->value).node(), node);
    std::vector<uint8_t> after;
    for (auto it = tree.Begin(); it != tree.End(); ++it)
        after.push_back(it.node()->color);
    EXPECT_EQ(after, shape_colours);
}

TYPED_TEST(OrderedTree, MoveFromTakesEverythingAndLeavesTheOtherEmpty)
{
    HookLog user;
    TypeParam source;
    source.setup(ZubComparator<int>(&reversed), &log_swap, &user);
    for (int v : {1, 2, 3})
        source.insert(v);
    TypeParam target;
    target.insert(42);
    // Moving a tree onto itself must change nothing; a move that emptied the target first would
    // lose the 42.
    target.move_from(target);
    EXPECT_EQ(target.nb_elem(), 1u);
    // The 42 is dropped, and the source's nodes arrive together with its comparator and user
    // pointer. The result therefore reads 3, 2, 1.
    target.move_from(source);
    EXPECT_EQ(in_order(target), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(target.nb_elem(), 3u);
    EXPECT_EQ(target.user_data(), &user);
    EXPECT_TRUE(source.is_empty());
    EXPECT_EQ(source.nb_elem(), 0u);
    ASSERT_EQ(check(target), "");
    // The other stays usable.
    source.insert(7);
    EXPECT_EQ(source.nb_elem(), 1u);
}

TYPED_TEST(OrderedTree, CopyKeepsShapeAndColours)
{
    TypeParam tree;
    // 7 and 100 share no factor, so all values from 0 to 99 go in once each and no insertion is
    // refused.
    for (int v = 0; v < 100; ++v)
        tree.insert((v * 7) % 100);
    TypeParam copy(tree);
    ASSERT_EQ(check(copy), "");
    EXPECT_EQ(in_order(copy), in_order(tree));
    auto a = tree.Begin();
    auto b = copy.Begin();
    for (; a != tree.End(); ++a, ++b)
    {
        EXPECT_NE(a.node(), b.node());
        EXPECT_EQ(a.node()->color, b.node()->color);
        // Only the root has a null parent, so this checks that the root sits at the same in-order
        // position in both trees.
        EXPECT_EQ(a.node()->parent == nullptr, b.node()->parent == nullptr);
    }
    // The target already holds 100 nodes here, so assignment has to replace them rather than add
    // to them.
    copy = tree;
    EXPECT_EQ(in_order(copy), in_order(tree));
}

TYPED_TEST(OrderedTree, SetupEmptiesAndInstallsANewComparator)
{
    TypeParam tree;
    for (int v : {1, 2, 3})
        tree.insert(v);
    // The tree is emptied because nodes placed under the old comparator would be out of order
    // under the new one.
    tree.setup(ZubComparator<int>(&reversed));
    EXPECT_TRUE(tree.is_empty());
    for (int v : {1, 2, 3})
        tree.insert(v);
    EXPECT_EQ(in_order(tree), (std::vector<int>{3, 2, 1}));
    tree.empty();
    EXPECT_EQ(tree.nb_elem(), 0u);
    EXPECT_TRUE(tree.is_empty());
}

TYPED_TEST(OrderedTree, ACorruptParentLinkThrowsTheInteger1)
{
    TypeParam tree;
    for (int v : {2, 1, 3})
        tree.insert(v);
    IntNode* one = tree.find(1).node();
    IntNode* three = tree.find(3).node();
    one->parent = three; // three does not hold it
    // The inner handler checks the thrown number, then rethrows so that EXPECT_THROW still sees an
    // int. The find inside succeeds, since the child links from the root down are intact; only the
    // upward link of 1 is wrong.
    EXPECT_THROW(
        {
            try
            {
                tree.remove(tree.find(1));
            }
            catch (int code)
            {
                EXPECT_EQ(code, 1);
                throw;
            }
        },
        int);
    // 2 is the root and the true parent of 1. The link is put back so that the tree's destructor
    // meets consistent links.
    one->parent = tree.Root().node();
}

// Seeded differential run against std::multiset (insertnu) and std::set
// (insert, insert_or_find), with finds, find_equal_or_next, removals and the
// checker after every operation.
TYPED_TEST(OrderedTree, MatchesStdSetsOnRandomOperations)
{
    // The sequence std::mt19937 gives for a seed is fixed by the standard, so a failure can be
    // replayed from the seed and step in the message.
    for (uint32_t seed : {1u, 2u, 3u})
    {
        std::mt19937 rng(seed);
        TypeParam unique;
        TypeParam multi;
        std::set<int> set;
        std::multiset<int> multiset;
        for (int step = 0; step < 3000; ++step)
        {
            // With 200 possible keys over 3000 steps, repeated keys are common, which exercises
            // refused insertions and runs of equal values.
            int key = int(rng() % 200);
            // Two cases in six insert, one searches and the remaining three try to remove.
            // Removals often miss, because the key must be present to be taken out.
            switch (rng() % 6)
            {
            case 0:
            case 1:
            {
                bool expected = set.insert(key).second;
                if (rng() % 2)
                {
                    bool inserted = !expected;
                    IntNode* node = unique.insert_or_find(key, inserted);
                    ASSERT_EQ(inserted, expected) << "seed " << seed << " step " << step;
                    ASSERT_EQ(node->value, key);
                }
                else
                {
                    IntNode* node = unique.insert(key);
                    ASSERT_EQ(node != nullptr, expected) << "seed " << seed << " step " << step;
                }
                multi.insertnu(key);
                multiset.insert(key);
                break;
            }
            case 2:
            {
                bool found = false;
                auto it = unique.find_equal_or_next(key, found);
                // lower_bound answers the same question as find_equal_or_next: the first value not
                // below the key, or the end.
                auto expected = set.lower_bound(key);
                ASSERT_EQ(it == unique.End(), expected == set.end());
                if (expected != set.end())
                {
                    ASSERT_EQ(*it, *expected);
                    ASSERT_EQ(found, *expected == key);
                }
                break;
            }
            default:
            {
                auto it = unique.find(key);
                ASSERT_EQ(it != unique.End(), set.count(key) == 1);
                if (it != unique.End())
                {
                    unique.remove(it);
                    set.erase(key);
                }
                auto m = multi.find(key);
                ASSERT_EQ(m != multi.End(), multiset.count(key) > 0);
                if (m != multi.End())
                {
                    multi.remove(m);
                    // Erasing by iterator takes out a single element, as remove does; erasing by
                    // key would drop all equal values and the two containers would drift apart.
                    multiset.erase(multiset.find(key));
                }
                break;
            }
            }
            ASSERT_EQ(check(unique), "") << "seed " << seed << " step " << step;
            ASSERT_EQ(check(multi), "") << "seed " << seed << " step " << step;
            ASSERT_EQ(unique.nb_elem(), set.size());
            ASSERT_EQ(multi.nb_elem(), multiset.size());
        }
        EXPECT_EQ(in_order(unique), std::vector<int>(set.begin(), set.end()));
        EXPECT_EQ(in_order(multi), std::vector<int>(multiset.begin(), multiset.end()));
        // re_sort of the multiset form under both orders.
        const ZubComparator<int> descending(&reversed);
        multi.re_sort(&descending);
        ASSERT_EQ(check(multi), "");
        EXPECT_EQ(in_order(multi), std::vector<int>(multiset.rbegin(), multiset.rend()));
        const ZubComparator<int> ascending;
        multi.re_sort(&ascending);
        ASSERT_EQ(check(multi), "");
        EXPECT_EQ(in_order(multi), std::vector<int>(multiset.begin(), multiset.end()));
    }
}

// Red-black specifics.

TEST(ZubRBTree, RemovingTheRootOfThreeNodesSwapsOnceAndStaysBalanced)
{
    HookLog log;
    // The arguments are comparator, swap hook, rotation hook and user pointer; both hooks receive
    // the same log.
    RBTree tree(ZubComparator<int>(), &log_swap, &log_rotation, &log);
    for (int v : {5, 3, 8})
        tree.insert(v);
    IntNode* root = tree.Root().node();
    IntNode* three = tree.find(3).node();
    ASSERT_EQ(root->value, 5);
    tree.remove(tree.Root());
    ASSERT_EQ(log.swaps.size(), 1u);
    // 5 has two children, so it first exchanges places with its predecessor 3, which is also its
    // direct child. The hook gets the node being removed first and the predecessor second.
    EXPECT_EQ(log.swaps[0].first, root);
    EXPECT_EQ(log.swaps[0].second, three);
    ASSERT_EQ(zub_tree_check::check_rb(tree), "");
    EXPECT_EQ(in_order(tree), (std::vector<int>{3, 8}));
    EXPECT_EQ(tree.find(3).node(), three);
}

TEST(ZubRBTree, AscendingInsertionsRotateAndStayShallow)
{
    HookLog log;
    RBTree tree(ZubComparator<int>(), nullptr, &log_rotation, &log);
    for (int v = 0; v < 1024; ++v)
        tree.insert(v);
    ASSERT_EQ(zub_tree_check::check_rb(tree), "");
    EXPECT_GT(log.rotations, 0);
    int depth = 0;
    for (IntNode* n = tree.Begin().node(); n; n = n->parent)
        ++depth;
    // A red-black tree of n nodes is at most 2 * log2(n + 1) high. For 1024 nodes that is just
    // over 20, so 22 leaves a little room.
    EXPECT_LE(depth, 2 * 11);
}

TEST(ZubRBTree, ReSortAllocatesAndFreesNoNode)
{
    using Tree = ZubRBTree<int, ZubComparator<int>, CountingAllocator<int>>;
    Tree tree;
    for (int v = 0; v < 500; ++v)
        tree.insert((v * 211) % 500);
    // A copy taken after the insertions, so that only calls made by re_sort can show up as a
    // difference.
    const AllocCounts before = g_counts;
    const ZubComparator<int> descending(&reversed);
    tree.re_sort(&descending);
    EXPECT_EQ(g_counts.allocations, before.allocations);
    EXPECT_EQ(g_counts.deallocations, before.deallocations);
    ASSERT_EQ(zub_tree_check::check_rb(tree), "");
    int expected = 499;
    for (auto it = tree.Begin(); it != tree.End(); ++it)
        EXPECT_EQ(*it, expected--);
    // The tree is still in scope, so it is emptied by hand before the totals are compared. They
    // cover the whole program run: another tree using CountingAllocator and still holding nodes
    // would break this check.
    tree.empty();
    EXPECT_EQ(g_counts.allocations, g_counts.deallocations);
}

TEST(ZubRBTree, ReSortWithoutAComparatorRestoresOrderAfterValuesChanged)
{
    HookLog log;
    RBTree tree(ZubComparator<int>(), &log_swap, nullptr, &log);
    for (int v = 1; v <= 8; ++v)
        tree.insert(v * 10);
    // Values are edited in place; the nodes are now out of order.
    for (auto it = tree.Begin(); it != tree.End(); ++it)
        *it = 100 - *it;
    // Null means sorting with the comparator the tree already has. The swap hook is expected to
    // report the node exchanges this takes.
    tree.re_sort(nullptr);
    ASSERT_EQ(zub_tree_check::check_rb(tree), "");
    EXPECT_EQ(in_order(tree), (std::vector<int>{20, 30, 40, 50, 60, 70, 80, 90}));
    EXPECT_FALSE(log.swaps.empty());
}

TEST(ZubRBTree, PooledTreesRecycleNodesAndShareThePoolWithCopies)
{
    PooledRBTree tree;
    for (int v = 0; v < 300; ++v)
        tree.insert(v);
    Zub::CombStorageAllocatorMemory* pool = tree.allocator().memory();
    ASSERT_NE(pool, nullptr);
    // Counts nodes the pool has created, not those in use. Removing 100 gives them back to the
    // pool, and the next 100 insertions must reuse them, so the number stays at 300.
    const uint32_t made = pool->nb_nodes();
    EXPECT_EQ(made, 300u);
    for (int v = 0; v < 100; ++v)
        tree.remove(tree.find(v));
    for (int v = 1000; v < 1100; ++v)
        tree.insert(v);
    EXPECT_EQ(pool->nb_nodes(), made);
    PooledRBTree copy(tree);
    // The copied tree draws its own nodes from the same pool, so the pool must stay alive as long
    // as either tree uses it.
    EXPECT_EQ(copy.allocator().memory(), pool);
    EXPECT_EQ(in_order(copy), in_order(tree));
    ASSERT_EQ(zub_tree_check::check_rb(copy), "");
}

TEST(ZubRBTree, SetupRbInstallsTheRotationHook)
{
    HookLog log;
    RBTree tree;
    // Puts a node in the tree so that the is_empty check after setup_rb shows the old content was
    // dropped.
    tree.insert(1);
    tree.setup_rb(ZubComparator<int>(), nullptr, &log_rotation, &log);
    EXPECT_TRUE(tree.is_empty());
    // Ascending values lean to the right, so the third insertion already forces a rotation.
    for (int v = 0; v < 10; ++v)
        tree.insert(v);
    EXPECT_GT(log.rotations, 0);
    EXPECT_EQ(tree.rotation_hook(), &log_rotation);
}

TEST(ZubRBTree, ExchangeOfAdjacentAndDistantNodesKeepsLinks)
{
    RBTree tree;
    std::vector<IntNode*> nodes;
    for (int v = 1; v <= 15; ++v)
        nodes.push_back(tree.insert(v));
    std::mt19937 rng(7);
    for (int round = 0; round < 500; ++round)
    {
        // Exchanges break the order, so nodes are picked from the list, not
        // found by value.
        IntNode* a = nodes[rng() % nodes.size()];
        // About half the rounds pick the parent of a when it has one, since neighbours point at
        // each other and need different relinking from distant nodes. The other pick can hit a
        // itself, so exchanging a node with itself must also leave the links sound.
        IntNode* b = (rng() % 2 && a->parent) ? a->parent : nodes[rng() % nodes.size()];
        tree.exchange_nodes(a, b);
        // Only the links can be checked here, since the values are out of order by now; hence the
        // false argument.
        ASSERT_EQ(zub_tree_check::check_binary(tree, false), "");
    }
    // Sorting keeps the shape and the colour at each position, so the red-black check that follows
    // also shows that the 500 exchanges left the colours valid.
    tree.re_sort(nullptr);
    ASSERT_EQ(zub_tree_check::check_rb(tree), "");
}

} // namespace
