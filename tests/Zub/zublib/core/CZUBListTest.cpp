// Tests of CZUBList: copies, node identity across sorts, failures, and a
// seeded differential run against std::list.
#include "Zub/zublib/core/CZUBList.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <list>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// Copies the values in Begin-to-End order, so it follows the next links alone. Pairing it with
// backward checks both link directions.
template <class T>
std::vector<T> forward(const CZUBList<T>& l)
{
    std::vector<T> out;
    for (auto it = l.Begin(); it != l.End(); ++it)
        out.push_back(*it);
    return out;
}

// Steps from Last with --it until End, then reverses the result. It equals forward(l) only if the
// previous links mirror the next links, which a check in one direction would miss.
template <class T>
std::vector<T> backward(const CZUBList<T>& l)
{
    std::vector<T> out;
    for (auto it = l.Last(); it != l.End(); --it)
        out.push_back(*it);
    std::reverse(out.begin(), out.end());
    return out;
}

TEST(CZUBList, CopiesKeepOrderAndSelfAssignmentChangesNothing)
{
    CZUBList<std::string> l;
    auto* a = l.AddTail("a");
    l.AddTail("b");
    l.AddTail("c");

    CZUBList<std::string> copy(l);
    EXPECT_EQ(forward(copy), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(backward(copy), forward(copy));
    // The copy owns nodes of its own; equal values alone would not show that.
    EXPECT_NE(copy.Begin().node(), a);

    // Assigning a list to itself must not clear it first. The node check below also demands that
    // the nodes survive, not just equal values.
    l = l;
    EXPECT_EQ(forward(l), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(l.Begin().node(), a);
    EXPECT_EQ(l.Count(), 3);

    CZUBList<std::string> target;
    target.AddTail("x");
    // The old "x" must be gone afterwards: assignment replaces the contents and does not append.
    target = copy;
    EXPECT_EQ(forward(target), (std::vector<std::string>{"a", "b", "c"}));

    CZUBList<std::string> empty;
    target = empty;
    EXPECT_TRUE(target.is_empty());
    // On an empty list both Begin and Last equal End, so loops in either direction run zero times.
    EXPECT_EQ(target.Begin(), target.End());
    EXPECT_EQ(target.Last(), target.End());
}

TEST(CZUBList, ChainingAndUnchainingKeepBothDirections)
{
    CZUBList<int> l;
    // chain_at_end returns the previous tail, hence null for an empty list and second on the next
    // call. A new node's value starts at 0, which accounts for the zeros expected below.
    EXPECT_EQ(l.chain_at_end(CZUBList<int>::new_node()), nullptr);
    auto* second = l.NewEmptyTail();
    EXPECT_EQ(l.chain_at_end(CZUBList<int>::new_node()), second);
    second->value = 2;
    l.AddHead(-1);
    // insert adds at the tail: the chain 0, 2, 0 gets -1 in front and 9 behind.
    l.insert(9);
    EXPECT_EQ(forward(l), (std::vector<int>{-1, 0, 2, 0, 9}));
    EXPECT_EQ(backward(l), forward(l));

    l.remove_node(l.Begin().node()); // first
    l.remove_node(l.Last().node());  // last
    // Unchaining hands the node to the caller with its value intact. The pointer must be chained
    // again, as here, or freed by the caller, since the list no longer reaches it.
    auto* kept = l.unchain(second);  // middle, not freed
    EXPECT_EQ(forward(l), (std::vector<int>{0, 0}));
    EXPECT_EQ(backward(l), forward(l));
    l.chain_at_end(kept);
    EXPECT_EQ(forward(l), (std::vector<int>{0, 0, 2}));
    EXPECT_EQ(l.find_node(2), kept);
    EXPECT_EQ(l.find_node(7), nullptr);
    l.Empty();
    EXPECT_TRUE(l.is_empty());
    EXPECT_EQ(l.Begin(), l.End());
}

struct Item
{
    int key;
    int id;
};

// Three-way comparison without subtracting the keys, which could overflow: 3 against 9 gives 0 - 1
// = -1. It ignores id, so items with equal keys may end up in either order. The third argument is
// an unused context pointer.
int by_key(const Item& a, const Item& b, void*)
{
    return (a.key > b.key) - (a.key < b.key);
}

TEST(CZUBList, SortKeepsTheNodes)
{
    CZUBList<Item> l;
    std::vector<CZUBListNode<Item>*> nodes;
    const int keys[] = {5, 3, 9, 3, 1, 7, 5, 0};
    for (int i = 0; i < 8; ++i)
        nodes.push_back(l.AddTail({keys[i], i}));
    EXPECT_TRUE(l.Sort(ZubComparator<Item>(&by_key)));
    // Each saved pointer must still hold the id it was added with. This fails if the sort swaps
    // values between nodes instead of relinking them.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(nodes[i]->value.id, i);
    std::vector<int> sorted;
    for (auto it = l.Begin(); it != l.End(); ++it)
        sorted.push_back(it->key);
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 3, 3, 5, 5, 7, 9}));
    EXPECT_EQ(l.Count(), 8);

    CZUBList<int> ints;
    for (int v : {3, 1, 2})
        ints.AddTail(v);
    EXPECT_TRUE(ints.Sort()); // compare_item by default
    EXPECT_EQ(forward(ints), (std::vector<int>{1, 2, 3}));
}

// Only copy assignment of a negative value throws; construction, including copy construction,
// succeeds. Each failure below therefore arises where the list assigns a value into a node.
TEST(CZUBList, FailuresLeaveTheListAsItWas)
{
    struct Fragile
    {
        int v = 0;
        Fragile() = default;
        Fragile(int x) : v(x) {}
        Fragile(const Fragile& o) = default;
        Fragile& operator=(const Fragile& o)
        {
            if (o.v < 0)
                throw std::runtime_error("assign");
            v = o.v;
            return *this;
        }
    };
    CZUBList<Fragile> l;
    l.AddTail(1);
    l.AddTail(2);
    EXPECT_THROW(l.AddTail(-1), std::runtime_error);
    EXPECT_EQ(l.Count(), 2);

    CZUBList<Fragile> bad;
    bad.AddTail(3);
    // Writes the field directly, since assigning a negative Fragile would throw here already.
    bad.Begin()->v = -3;
    EXPECT_THROW(l = bad, std::runtime_error);
    EXPECT_EQ(l.Count(), 2);
    EXPECT_EQ(l.Begin()->v, 1);

    // Throws as soon as the value 2 is compared. No sort of three elements can leave one out of
    // every comparison, so the exception is certain, and the list must come back in its order
    // before the call: 5, 1, 2.
    auto throwing = [](const Fragile& a, const Fragile& b) -> int
    {
        if (a.v == 2 || b.v == 2)
            throw std::runtime_error("order");
        return a.v - b.v;
    };
    l.AddHead(5);
    EXPECT_THROW(l.Sort(throwing), std::runtime_error);
    std::vector<int> values;
    for (auto it = l.Begin(); it != l.End(); ++it)
        values.push_back(it->v);
    EXPECT_EQ(values, (std::vector<int>{5, 1, 2}));
}

// Random appends, prepends and removals by node, with sorts in between,
// checked against std::list. The sort is not stable, so after a sort the keys
// are compared with a stable sort's and the oracle adopts the list's order.
TEST(CZUBList, BehavesLikeStdList)
{
    // Fixed seeds make each run repeatable; a failure recurs at the same step.
    for (uint32_t seed : {7u, 11u, 12345u})
    {
        std::mt19937 rng(seed);
        CZUBList<Item> l;
        std::list<Item> oracle;
        // Maps an id to its node. Ids are not reused, so they identify an item even when several
        // share a key.
        std::map<int, CZUBListNode<Item>*> node_of;
        int next_id = 0;
        // The count is compared first because the loops advance the oracle's iterators without
        // testing for their end. A failed ASSERT returns from this lambda only, not from the test.
        auto check = [&]
        {
            ASSERT_EQ(l.Count(), static_cast<int>(oracle.size()));
            auto o = oracle.begin();
            for (auto it = l.Begin(); it != l.End(); ++it, ++o)
            {
                ASSERT_EQ(it->id, o->id);
                ASSERT_EQ(node_of.at(it->id), it.node());
            }
            auto back = oracle.rbegin();
            for (auto it = l.Last(); it != l.End(); --it, ++back)
                ASSERT_EQ(it->id, back->id);
        };
        for (int step = 0; step < 4000; ++step)
        {
            // Out of ten values, 0 to 3 append, 4 prepends, 5 to 8 remove and 9 sorts. Additions
            // outnumber removals five to four, so the list tends to grow.
            unsigned op = rng() % 10;
            if (op < 4)
            {
                // With just 20 possible keys, duplicates are frequent and the sorts have ties to
                // deal with.
                Item item{static_cast<int>(rng() % 20), next_id++};
                node_of[item.id] = l.AddTail(item);
                oracle.push_back(item);
            }
            else if (op < 5)
            {
                Item item{static_cast<int>(rng() % 20), next_id++};
                node_of[item.id] = l.AddHead(item);
                oracle.push_front(item);
            }
            else if (op < 9)
            {
                if (oracle.empty())
                    continue;
                auto o = oracle.begin();
                std::advance(o, rng() % oracle.size());
                // The id is read through o for both lookups, so the oracle's element has to be
                // erased last. Dropping the map entry keeps no pointer to a removed node.
                l.remove_node(node_of.at(o->id));
                node_of.erase(o->id);
                oracle.erase(o);
            }
            else
            {
                ASSERT_TRUE(l.Sort(ZubComparator<Item>(&by_key)));
                oracle.sort([](const Item& a, const Item& b) { return a.key < b.key; });
                auto o = oracle.begin();
                for (auto it = l.Begin(); it != l.End(); ++it, ++o)
                    ASSERT_EQ(it->key, o->key);
                // Equal key sequences do not prove that the same items are present, since one
                // could stand twice in place of another with its key. Comparing the sorted ids
                // closes that gap.
                std::vector<int> ids, oracle_ids;
                for (auto it = l.Begin(); it != l.End(); ++it)
                    ids.push_back(it->id);
                for (const Item& i : oracle)
                    oracle_ids.push_back(i.id);
                std::sort(ids.begin(), ids.end());
                std::sort(oracle_ids.begin(), oracle_ids.end());
                ASSERT_EQ(ids, oracle_ids);
                // The oracle takes over the list's order among ties. node_of is left as it is, so
                // the next check also proves that nodes kept their items through the sort.
                oracle.clear();
                for (auto it = l.Begin(); it != l.End(); ++it)
                    oracle.push_back(*it);
            }
            if (step % 50 == 0)
                check();
        }
        check();
        CZUBList<Item> copy(l);
        auto o = oracle.begin();
        for (auto it = copy.Begin(); it != copy.End(); ++it, ++o)
            ASSERT_EQ(it->id, o->id);
    }
}

} // namespace
