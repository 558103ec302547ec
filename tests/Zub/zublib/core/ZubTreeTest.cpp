// ZubTree in its sorted and list forms: construction, adding, removing, moving,
// copying and walking, with father links and store invariants checked after each
// change, and a seeded random comparison with a plain model of nested vectors.
#include "Zub/zublib/core/ZubTree.h"

#include "tests/Zub/zublib/core/ZubTreeCheck.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

// Orders strings ascending, or descending when `reverse` is set.
struct TextOrder
{
    // The default gives ascending order, so a comparator made with no argument sorts "a" before
    // "b"; TextOrder{true} sorts "b" first.
    bool reverse = false;
    int operator()(const std::string& a, const std::string& b) const
    {
        // compare promises just a sign, not a size. Reducing it to -1, 0 or 1 first keeps the
        // negation below from overflowing on the smallest int.
        int c = a.compare(b);
        c = (c > 0) - (c < 0);
        return reverse ? -c : c;
    }
};

using SortedTree = ZubSortedTree<std::string, TextOrder>;
using ListTree = ZubTree<std::string>;

// Tree cannot be deduced through this alias, so the helpers below take the tree itself as first
// argument and deduce the form from that.
template <class Tree>
using It = typename Tree::Iterator;

// Chooses, at compile time, the checks that fit a form and the expected text where the two forms
// place a node differently.
template <class Tree>
constexpr bool kSorted = Tree::Traits::sorted;

// The subtree as text: value, then the children in store order in parentheses.
template <class Tree>
std::string Dump(Tree& tree, It<Tree> it)
{
    std::string out = *it;
    // A leaf is written without parentheses, so "r()" is not produced and a lone default root
    // dumps as the empty string.
    if (it.GetChildrenCount() == 0)
        return out;
    out += '(';
    bool first = true;
    for (It<Tree> c = tree.FirstSonIterator(it); !c.IsEnd(); ++c)
    {
        if (!first)
            out += ',';
        first = false;
        out += Dump(tree, c);
    }
    return out + ')';
}
// Starts at the root. A root that still has its default empty value but has children a and b dumps
// as "(a,b)", which several expectations below rely on.
template <class Tree>
std::string Dump(Tree& tree)
{
    return Dump(tree, tree.Root());
}

// Values of the direct children only, in store order; grandchildren are not visited.
template <class Tree>
std::vector<std::string> Children(Tree& tree, It<Tree> it)
{
    std::vector<std::string> out;
    for (It<Tree> c = tree.FirstSonIterator(it); !c.IsEnd(); ++c)
        out.push_back(*c);
    return out;
}

// Every node: father links name the node that holds it, counts agree with the
// stores, FromNode finds it, and sorted stores are sound red-black trees with
// strictly ascending siblings.
template <class Tree>
::testing::AssertionResult TreeIsSound(Tree& tree)
{
    It<Tree> root = tree.Root();
    if (root.IsEnd())
        return ::testing::AssertionFailure() << "no root";
    if (!tree.FatherIterator(root).IsEnd())
        return ::testing::AssertionFailure() << "the root has a father";
    // An explicit stack replaces recursion. The visiting order does not matter, because each node
    // is checked against its own store and its direct children only.
    std::vector<It<Tree>> pending{root};
    while (!pending.empty())
    {
        It<Tree> it = pending.back();
        pending.pop_back();
        if (!(tree.FromNode(it.node()) == it))
            return ::testing::AssertionFailure() << "FromNode misses " << *it;
        // The branch is discarded at compile time for the list form, so that form's store needs
        // neither node colours nor a comparator.
        if constexpr (kSorted<Tree>)
        {
            std::string fault = zub_tree_check::check_rb(it.node()->children);
            if (!fault.empty())
                return ::testing::AssertionFailure() << "children of " << *it << ": " << fault;
        }
        uint32_t count = 0;
        // A default iterator is at its end, which makes the order test below skip the first child,
        // as it has no left neighbour.
        It<Tree> previous;
        for (It<Tree> c = tree.FirstSonIterator(it); !c.IsEnd(); ++c, ++count)
        {
            if (!(tree.FatherIterator(c) == it))
                return ::testing::AssertionFailure() << "father link of " << *c;
            if constexpr (kSorted<Tree>)
            {
                // Under the store's own comparator (ResetChildren may change it).
                const auto& order = it.node()->children.comparator();
                // Equal siblings fail here, since 0 is not below 0. The check_rb call above lets
                // equal neighbours pass, so this comparison is what enforces uniqueness.
                if (!previous.IsEnd() && order(previous.node()->ToStore(previous.node()),
                                               c.node()->ToStore(c.node())) >= 0)
                    return ::testing::AssertionFailure() << "siblings out of order at " << *c;
            }
            previous = c;
            pending.push_back(c);
        }
        // count comes from stepping through the siblings, so a store whose links and stored count
        // drifted apart is caught here.
        if (count != it.GetChildrenCount())
            return ::testing::AssertionFailure() << "child count of " << *it;
    }
    return ::testing::AssertionSuccess();
}

// Builds children from a list of (father path, value) steps: the path is a
// string of child indices from the root.
template <class Tree>
It<Tree> At(Tree& tree, const std::string& path)
{
    // An empty path gives the root. "01" goes to the root's first child, then to that child's
    // second child. Every index must exist, as nothing here stops at an end, and a single digit
    // limits an index to 0 through 9.
    It<Tree> it = tree.Root();
    for (char c : path)
    {
        // Goes down one level to index 0; the loop then steps right along the siblings. In the
        // sorted form an index therefore counts by value order, not by the order of adding, and it
        // can name another node after a change.
        it = tree.FirstSonIterator(it);
        for (int i = 0; i < c - '0'; ++i)
            ++it;
    }
    return it;
}

// r(a(x,y),b(z),c)
template <class Tree>
void BuildSample(Tree& tree)
{
    *tree.Root() = "r";
    // Expects a root without children. The siblings are added in ascending order, so both forms
    // get the same shape and a path given to At names the same node in each.
    It<Tree> a = tree.AddNode(tree.Root(), "a");
    It<Tree> b = tree.AddNode(tree.Root(), "b");
    tree.AddNode(tree.Root(), "c");
    tree.AddNode(a, "x");
    tree.AddNode(a, "y");
    tree.AddNode(b, "z");
}

template <class Tree>
class ZubTreeBothForms : public ::testing::Test
{
};
using Forms = ::testing::Types<SortedTree, ListTree>;
// Each TYPED_TEST below runs once per listed form, with TypeParam as the tree type.
TYPED_TEST_SUITE(ZubTreeBothForms, Forms);

TYPED_TEST(ZubTreeBothForms, NewTreeHasALoneDefaultRoot)
{
    TypeParam tree;
    It<TypeParam> root = tree.Root();
    ASSERT_FALSE(root.IsEnd());
    EXPECT_EQ(*root, "");
    EXPECT_EQ(root.GetChildrenCount(), 0u);
    EXPECT_TRUE(tree.FatherIterator(root).IsEnd());
    EXPECT_TRUE(tree.FirstSonIterator(root).IsEnd());
    EXPECT_TRUE(tree.LastSonIterator(root).IsEnd());
    // DepthMove changes the iterator it is called on, so a copy walks while root stays usable as
    // the limit.
    It<TypeParam> walk = root;
    EXPECT_FALSE(walk.DepthMove(true, &root));
    EXPECT_TRUE(walk.IsEnd());
    // A finished walk also drops its tree pointer. A refused AddNode differs: its result is at the
    // end but still names the tree, as the next test checks.
    EXPECT_EQ(walk.tree, nullptr);
    EXPECT_TRUE(tree.FirstSonIterator(It<TypeParam>()).IsEnd());
    EXPECT_EQ(tree.FirstSonIterator(It<TypeParam>()).tree, nullptr);
    EXPECT_TRUE(TreeIsSound(tree));
}

TEST(ZubTreeTest, SortedFormOrdersAndRefusesEqualSiblings)
{
    SortedTree tree;
    for (const char* v : {"b", "a", "c"})
        EXPECT_FALSE(tree.AddNode(tree.Root(), v).IsEnd());
    // "a" is already a child of the root, so the store refuses the second one and the list of
    // children stays at three.
    It<SortedTree> again = tree.AddNode(tree.Root(), "a");
    EXPECT_TRUE(again.IsEnd());
    EXPECT_EQ(again.tree, &tree);
    EXPECT_EQ(Children(tree, tree.Root()), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(tree.Root().GetChildrenCount(), 3u);
    EXPECT_EQ(*tree.LastSonIterator(tree.Root()), "c");
    EXPECT_TRUE(TreeIsSound(tree));

    // The comparator also finds a child by value.
    auto found = tree.Root().node()->children.find(std::string("b"));
    ASSERT_FALSE(found.is_end());
    EXPECT_EQ(ZubTreeNodeBase<std::string>::ValueOf(*found), "b");
}

TEST(ZubTreeTest, ListFormKeepsInsertionOrderAndDuplicates)
{
    ListTree tree;
    for (const char* v : {"b", "a", "b"})
        EXPECT_FALSE(tree.AddNode(tree.Root(), v).IsEnd());
    EXPECT_EQ(Children(tree, tree.Root()), (std::vector<std::string>{"b", "a", "b"}));
    // Stepping back from the second "b" must reach "a", which shows that the links between
    // siblings also work backwards.
    It<ListTree> last = tree.LastSonIterator(tree.Root());
    --last;
    EXPECT_EQ(*last, "a");
    EXPECT_TRUE(TreeIsSound(tree));
}

TYPED_TEST(ZubTreeBothForms, SubstractMovesToNextSiblingAndKeepsARoot)
{
    TypeParam tree;
    BuildSample(tree);
    // Substract takes the iterator by reference and moves it on, so b names the node "c" after the
    // first call. The second call then removes "c", which has no next sibling, and b ends.
    It<TypeParam> b = At(tree, "1");
    tree.Substract(b);
    ASSERT_FALSE(b.IsEnd());
    EXPECT_EQ(*b, "c");
    EXPECT_EQ(Dump(tree), "r(a(x,y),c)");
    tree.Substract(b);
    EXPECT_TRUE(b.IsEnd());
    EXPECT_EQ(Dump(tree), "r(a(x,y))");
    EXPECT_TRUE(TreeIsSound(tree));

    // Removing the root drops the whole tree, yet a new default root takes its place. The iterator
    // ends instead of moving to that new root.
    It<TypeParam> root = tree.Root();
    tree.Substract(root);
    EXPECT_TRUE(root.IsEnd());
    EXPECT_EQ(Dump(tree), "");
    EXPECT_EQ(tree.Root().GetChildrenCount(), 0u);
    EXPECT_TRUE(TreeIsSound(tree));

    // Filling the same tree again shows that the replacement root takes children like the first
    // one; empty() must then leave the same lone root as removing it did.
    BuildSample(tree);
    tree.empty();
    EXPECT_EQ(Dump(tree), "");
    EXPECT_TRUE(TreeIsSound(tree));
}

TYPED_TEST(ZubTreeBothForms, RemoveChildrenEmptiesTheStore)
{
    TypeParam tree;
    BuildSample(tree);
    // Only the descendants go: a itself stays as a leaf, and its siblings keep their places.
    tree.RemoveChildren(At(tree, "0"));
    EXPECT_EQ(At(tree, "0").GetChildrenCount(), 0u);
    EXPECT_EQ(Dump(tree), "r(a,b(z),c)");
    tree.RemoveChildren(tree.Root());
    EXPECT_EQ(tree.Root().GetChildrenCount(), 0u);
    // An iterator without a position is accepted and must leave the tree sound.
    tree.RemoveChildren(It<TypeParam>());
    EXPECT_TRUE(TreeIsSound(tree));
}

TYPED_TEST(ZubTreeBothForms, DepthMoveWalksPreOrder)
{
    TypeParam tree;
    BuildSample(tree);
    // w lies one level deeper than the other leaves, so the step from w to b has to climb two
    // levels, past y and a, before it finds a next sibling.
    tree.AddNode(At(tree, "01"), "w");
    // Whole tree from the root, no limit.
    std::vector<std::string> seen;
    It<TypeParam> it = tree.Root();
    do
        seen.push_back(*it);
    while (it.DepthMove(true));
    EXPECT_EQ(seen, (std::vector<std::string>{"r", "a", "x", "y", "w", "b", "z", "c"}));

    // A subtree with itself as limit, then the end.
    const It<TypeParam> a = At(tree, "0");
    // The limit stops the climb at a. Without it the walk would go on from w to b, as in the walk
    // above.
    seen.clear();
    it = a;
    do
        seen.push_back(*it);
    while (it.DepthMove(true, &a));
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "x", "y", "w"}));
    EXPECT_TRUE(it.IsEnd());

    // A leaf as its own limit ends at once.
    const It<TypeParam> z = At(tree, "10");
    it = z;
    EXPECT_FALSE(it.DepthMove(true, &z));

    // Without descending, a's subtree is skipped.
    it = a;
    ASSERT_TRUE(it.DepthMove(false));
    EXPECT_EQ(*it, "b");
    // y is the last child of a and has no next sibling, so the move climbs to a and takes a's next
    // sibling, b. Its child w is skipped because descending is off.
    it = At(tree, "01");
    ASSERT_TRUE(it.DepthMove(false));
    EXPECT_EQ(*it, "b");

    // The explicit form with the step operations.
    it = a;
    // The caller passes the sibling step and the descent step as member pointers; with these two
    // the result matches the plain form, going from a down to its first child.
    ASSERT_TRUE(it.DepthMove(true, &It<TypeParam>::operator++, &TypeParam::FirstSonIterator, &a));
    EXPECT_EQ(*it, "x");
}

TYPED_TEST(ZubTreeBothForms, MoveNodeRelinksTheSubtree)
{
    TypeParam tree;
    BuildSample(tree);
    // Both paths are resolved before the move. Afterwards a is gone from the root's children, so
    // "0" names b, which the second half of this test uses.
    It<TypeParam> moved = tree.MoveNode(At(tree, "0"), At(tree, "1"));
    ASSERT_FALSE(moved.IsEnd());
    EXPECT_EQ(*moved, "a");
    EXPECT_EQ(*tree.FatherIterator(moved), "b");
    // The children were not moved themselves, but their father links must still lead to the moved
    // node.
    for (It<TypeParam> c = tree.FirstSonIterator(moved); !c.IsEnd(); ++c)
        EXPECT_TRUE(tree.FatherIterator(c) == moved) << *c;
    // The sorted form places a before z by value; the list form appends it after z.
    EXPECT_EQ(Dump(tree), kSorted<TypeParam> ? "r(b(a(x,y),z),c)" : "r(b(z,a(x,y)),c)");
    EXPECT_TRUE(TreeIsSound(tree));

    // Onto its own father: nothing moves.
    It<TypeParam> same = tree.MoveNode(moved, At(tree, "0"));
    EXPECT_TRUE(same == moved);
    EXPECT_TRUE(TreeIsSound(tree));
}

TYPED_TEST(ZubTreeBothForms, MovingIntoOwnSubtreeThrowsAndChangesNothing)
{
    TypeParam tree;
    BuildSample(tree);
    const std::string before = Dump(tree);
    struct Case
    {
        const char* node;
        const char* target;
        bool itself;
    };
    // The paths cover a child of the node, the node itself, and the root with a child and a
    // grandchild as target. With itself false only the children would move, and the call must
    // still throw, even for "0" onto "0".
    const Case cases[] = {
        {"0", "00", true}, {"0", "00", false}, {"0", "0", true},
        {"0", "0", false}, {"", "1", true},    {"", "10", false},
    };
    for (const Case& c : cases)
    {
        // A plain try block is used because the thrown value is checked too, not just its type.
        try
        {
            tree.MoveNodes(At(tree, c.node), At(tree, c.target), c.itself);
            ADD_FAILURE() << "no throw for " << c.node << " -> " << c.target;
        }
        catch (int code)
        {
            EXPECT_EQ(code, 1);
        }
        // Compared after each case, so a partly done move shows at the case that caused it.
        EXPECT_EQ(Dump(tree), before);
    }
    EXPECT_THROW(tree.MoveNode(At(tree, "0"), At(tree, "01")), int);
    EXPECT_EQ(Dump(tree), before);
    EXPECT_TRUE(TreeIsSound(tree));
}

TYPED_TEST(ZubTreeBothForms, MoveNodesMovesChildrenInOrder)
{
    TypeParam tree;
    BuildSample(tree);
    // x and y go under c in their old order while a stays behind as a leaf. The next call moves b
    // itself, so z travels along with it.
    EXPECT_TRUE(tree.MoveNodes(At(tree, "0"), At(tree, "2"), false));
    EXPECT_EQ(Dump(tree), "r(a,b(z),c(x,y))");
    EXPECT_TRUE(tree.MoveNodes(At(tree, "1"), At(tree, "0"), true));
    EXPECT_EQ(Dump(tree), "r(a(b(z)),c(x,y))");
    EXPECT_TRUE(TreeIsSound(tree));
}

TEST(ZubTreeTest, SortedMoveOntoEqualChildIsRefused)
{
    // r(p(b(k)), q(b, d)): moving p's b under q meets q's b.
    SortedTree tree;
    It<SortedTree> p = tree.AddNode(tree.Root(), "p");
    It<SortedTree> q = tree.AddNode(tree.Root(), "q");
    tree.AddNode(tree.AddNode(p, "b"), "k");
    tree.AddNode(p, "e");
    tree.AddNode(q, "b");
    tree.AddNode(q, "d");
    // p's children are b and e, so the first one is the b that owns k and will collide with q's
    // own b.
    It<SortedTree> b = tree.FirstSonIterator(p);
    // The refusal has to be found before b is unlinked, or b and k would be lost. The end iterator
    // reports it, and b must still be usable afterwards.
    It<SortedTree> result = tree.MoveNode(b, q);
    EXPECT_TRUE(result.IsEnd());
    EXPECT_EQ(Dump(tree), "(p(b(k),e),q(b,d))");
    EXPECT_EQ(*b, "b") << "the refused node keeps its position";
    EXPECT_TRUE(tree.FatherIterator(b) == p);
    EXPECT_TRUE(TreeIsSound(tree));

    // MoveNodes moves what it can and leaves the refused child behind.
    EXPECT_FALSE(tree.MoveNodes(p, q, false));
    EXPECT_EQ(Dump(tree), "(p(b(k)),q(b,d,e))");
    EXPECT_TRUE(TreeIsSound(tree));
}

TYPED_TEST(ZubTreeBothForms, CopyNodes)
{
    TypeParam tree;
    BuildSample(tree);
    // Deep: the whole subtree.
    It<TypeParam> copy = tree.CopyNodes(At(tree, "0"), At(tree, "2"), true, true, true);
    ASSERT_FALSE(copy.IsEnd());
    EXPECT_EQ(Dump(tree), "r(a(x,y),b(z),c(a(x,y)))");
    // Shallow: the node and its direct children only.
    tree.AddNode(At(tree, "00"), "deep");
    tree.CopyNodes(At(tree, "0"), At(tree, "1"), true, true, false);
    EXPECT_EQ(Dump(tree), kSorted<TypeParam> ? "r(a(x(deep),y),b(a(x,y),z),c(a(x,y)))"
                                             : "r(a(x(deep),y),b(z,a(x,y)),c(a(x,y)))");
    EXPECT_TRUE(TreeIsSound(tree));

    // Deep into its own subtree throws the integer 1; nothing changes.
    const std::string before = Dump(tree);
    try
    {
        tree.CopyNodes(At(tree, "0"), At(tree, "00"), true, true, true);
        ADD_FAILURE() << "no throw";
    }
    catch (int code)
    {
        EXPECT_EQ(code, 1);
    }
    // Leaving out the node itself does not lift the ban: a deep copy of a's children back under a
    // throws as well.
    EXPECT_THROW(tree.CopyNodes(At(tree, "0"), At(tree, "0"), false, true, true), int);
    EXPECT_EQ(Dump(tree), before);

    // Copying the children of a node under the node itself copies each once.
    TypeParam small;
    BuildSample(small);
    // Without depth, source and destination may be the same node. The list form gains a second x
    // and y and must not go on to copy those; the sorted form refuses both as equal siblings.
    small.CopyNodes(At(small, "0"), At(small, "0"), false, true, false);
    EXPECT_EQ(Dump(small), kSorted<TypeParam> ? "r(a(x,y),b(z),c)" : "r(a(x,y,x,y),b(z),c)");
    EXPECT_TRUE(TreeIsSound(small));

    // Between trees of one type.
    TypeParam other;
    other.CopyNodes(tree.Root(), other.Root(), false, true, true);
    // other keeps its empty root value, so the expected text drops the leading "r(" of the source
    // and puts "(" back: "r(a,b)" becomes "(a,b)".
    EXPECT_EQ(Dump(other), "(" + Dump(tree).substr(2));
    EXPECT_TRUE(TreeIsSound(other));
    // A source without position copies nothing.
    EXPECT_TRUE(other.CopyNodes(It<TypeParam>(), other.Root(), true, true, true).IsEnd());
}

TEST(ZubTreeTest, SortedCopyRefusedAtTheTopCopiesNothingBelow)
{
    SortedTree tree;
    BuildSample(tree);
    // Path "2" is c, which now owns a childless "a". Had the copy gone on after the refusal, x and
    // y would have appeared somewhere under c.
    tree.AddNode(At(tree, "2"), "a");
    // c already has a child "a", so a's copy is refused with all of x and y.
    EXPECT_TRUE(tree.CopyNodes(At(tree, "0"), At(tree, "2"), true, true, true).IsEnd());
    EXPECT_EQ(Dump(tree), "r(a(x,y),b(z),c(a))");
}

TYPED_TEST(ZubTreeBothForms, FromDataAndFromNode)
{
    TypeParam tree;
    BuildSample(tree);
    It<TypeParam> y = At(tree, "01");
    // The address must be that of the value held inside the node, since FromData leads from it
    // back to the node. The address of an equal string elsewhere would not do.
    std::string* value = &*y;
    EXPECT_TRUE(tree.FromData(value) == y);
    EXPECT_TRUE(tree.FromData(&*tree.Root()) == tree.Root());
    EXPECT_TRUE(tree.FromData(nullptr).IsEnd());
    EXPECT_EQ(tree.FromData(nullptr).tree, nullptr);
    EXPECT_TRUE(tree.FromNode(nullptr).IsEnd());

    // new_node gives a detached default node owned by the caller.
    std::unique_ptr<typename TypeParam::Node> detached(tree.new_node());
    EXPECT_EQ(detached->value, "");
    EXPECT_TRUE(TypeParam::Traits::IsNull(detached->father));
}

TEST(ZubTreeTest, MovingARootToAnotherTreeLeavesAFreshRoot)
{
    SortedTree source;
    BuildSample(source);
    SortedTree target;
    // MoveNode is called on the receiving tree. The old root r becomes an ordinary child of
    // target's root, and source must get a new default root so that it is not left without one.
    It<SortedTree> moved = target.MoveNode(source.Root(), target.Root());
    ASSERT_FALSE(moved.IsEnd());
    EXPECT_EQ(moved.tree, &target);
    EXPECT_EQ(Dump(target), "(r(a(x,y),b(z),c))");
    EXPECT_EQ(Dump(source), "");
    EXPECT_TRUE(TreeIsSound(source));
    EXPECT_TRUE(TreeIsSound(target));
}

TEST(ZubTreeTest, SortAgainAndResetChildren)
{
    SortedTree tree;
    BuildSample(tree);
    // Rename children so their order no longer holds, then sort again.
    *At(tree, "0") = "m";  // a -> m
    *At(tree, "00") = "z"; // x -> z under m
    // Writing through an iterator changes a value without moving its node, so the order is broken
    // until SortAgain runs. With false only the root's children are sorted: m goes behind c, while
    // z and y below it stay in the wrong order until the call with true.
    tree.SortAgain(tree.Root(), false);
    EXPECT_EQ(Dump(tree), "r(b(z),c,m(z,y))");
    tree.SortAgain(tree.Root(), true);
    EXPECT_EQ(Dump(tree), "r(b(z),c,m(y,z))");
    EXPECT_TRUE(TreeIsSound(tree));

    // A new comparator for one node's children: they go, new ones sort by it.
    It<SortedTree> m = At(tree, "2");
    // The new order applies to m's children alone. The root's children stay ascending, so one tree
    // can hold stores with different orders.
    tree.ResetChildren(m, TextOrder{true});
    EXPECT_EQ(m.GetChildrenCount(), 0u);
    for (const char* v : {"k", "w", "a"})
        tree.AddNode(m, v, TextOrder{true});
    EXPECT_EQ(Children(tree, m), (std::vector<std::string>{"w", "k", "a"}));
    EXPECT_TRUE(TreeIsSound(tree));
}

// A node of the model: a value and its children in store order.
struct ModelNode
{
    std::string value;
    // Each node owns its children through pointers, so the address of a ModelNode stays valid when
    // this vector grows or shifts.
    std::vector<std::unique_ptr<ModelNode>> kids;
    // Not owning, and null for a root. ModelInsert sets it; after ModelDetach it still names the
    // old father until the next insert.
    ModelNode* father = nullptr;
};

// Must write the same format as Dump, since the two texts are compared character by character.
std::string DumpModel(const ModelNode& n)
{
    std::string out = n.value;
    if (n.kids.empty())
        return out;
    out += '(';
    for (size_t i = 0; i < n.kids.size(); ++i)
        out += (i ? "," : "") + DumpModel(*n.kids[i]);
    return out + ')';
}

// Father first, then the children in order, as DepthMove walks. Index i therefore means the same
// node in the model and in the tree.
void PreOrder(ModelNode* n, std::vector<ModelNode*>& out)
{
    out.push_back(n);
    for (auto& k : n->kids)
        PreOrder(k.get(), out);
}

// Climbs from target towards the root. A node counts as inside itself, which matches the moves and
// deep copies that throw when node and target are the same.
bool Inside(const ModelNode* node, const ModelNode* target)
{
    for (; target; target = target->father)
    {
        if (target == node)
            return true;
    }
    return false;
}

size_t Size(const ModelNode* n)
{
    size_t s = 1;
    for (auto& k : n->kids)
        s += Size(k.get());
    return s;
}

// Adds child under father as the tree form would; false when refused.
bool ModelInsert(ModelNode* father, std::unique_ptr<ModelNode> child, bool sorted)
{
    child->father = father;
    if (!sorted)
    {
        father->kids.push_back(std::move(child));
        return true;
    }
    // The children are sorted already, so a binary search finds the first value not below the new
    // one. With a and c present, "b" goes in before c, while "c" lands on its equal and is
    // refused. A refused child is destroyed on return.
    auto at = std::lower_bound(father->kids.begin(), father->kids.end(), child->value,
                               [](const auto& k, const std::string& v) { return k->value < v; });
    if (at != father->kids.end() && (*at)->value == child->value)
        return false;
    father->kids.insert(at, std::move(child));
    return true;
}

// The node must have a father, so a model root cannot be passed.
std::unique_ptr<ModelNode> ModelDetach(ModelNode* node)
{
    auto& kids = node->father->kids;
    auto at = std::find_if(kids.begin(), kids.end(), [&](auto& k) { return k.get() == node; });
    // Ownership is taken before the erase; erasing first would destroy the node and everything
    // below it.
    std::unique_ptr<ModelNode> owned = std::move(*at);
    kids.erase(at);
    return owned;
}

void ModelMove(ModelNode* node, ModelNode* target, bool sorted)
{
    // A move onto the present father changes nothing. In the list form a detach and insert would
    // instead send the node to the end of its siblings.
    if (node->father == target)
        return;
    if (sorted)
    {
        // Equal values are looked for before detaching, because ModelInsert destroys a child it
        // refuses, whereas a refused move must leave the node where it was.
        for (auto& k : target->kids)
        {
            if (k->value == node->value)
                return;
        }
    }
    ModelInsert(target, ModelDetach(node), sorted);
}

void ModelCopy(const ModelNode* source, ModelNode* destination, bool itself, bool children,
               bool deep, bool sorted)
{
    if (itself)
    {
        auto copy = std::make_unique<ModelNode>();
        copy->value = source->value;
        ModelNode* raw = copy.get();
        if (!ModelInsert(destination, std::move(copy), sorted))
            return;
        // The children go under the new copy. The raw pointer still holds after the move because
        // only the owning pointer changed hands. If the copy was refused, the return above leaves
        // the whole subtree out.
        destination = raw;
    }
    if (children)
    {
        // The list is fixed before copying, since source and destination can be one node and the
        // loop would then grow the vector it reads. It is taken after the copy went in, so a
        // shallow copy of a(x,y) under itself in list form gives a(x,y,a(x,y,a)).
        std::vector<const ModelNode*> kids;
        for (auto& k : source->kids)
            kids.push_back(k.get());
        for (const ModelNode* k : kids)
            ModelCopy(k, destination, true, deep, deep, sorted);
    }
}

// Random adds, removals, moves and copies on a tree and on the model, checking
// the shapes and the tree's invariants after every operation.
template <class Tree>
void RandomAgainstModel(uint32_t seed, int operations)
{
    constexpr bool sorted = kSorted<Tree>;
    std::mt19937 rng(seed);
    // n must be at least 1, as n - 1 would wrap for 0. Both node lists contain at least the root,
    // so this holds.
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    // Five values for many adds make equal siblings frequent, so the refusals of the sorted form
    // are exercised often.
    const char* values[] = {"a", "b", "c", "d", "e"};
    Tree tree;
    auto model = std::make_unique<ModelNode>();
    for (int step = 0; step < operations; ++step)
    {
        // Both lists are rebuilt at every step, because the previous operation may have freed
        // nodes that old pointers and iterators named.
        std::vector<ModelNode*> nodes;
        PreOrder(model.get(), nodes);
        std::vector<It<Tree>> its;
        for (It<Tree> it = tree.Root(); !it.IsEnd(); it.DepthMove(true))
            its.push_back(it);
        ASSERT_EQ(its.size(), nodes.size());
        size_t i = pick(nodes.size());
        size_t j = pick(nodes.size());
        ModelNode* n = nodes[i];
        ModelNode* t = nodes[j];
        bool itself = rng() % 2;
        int op = static_cast<int>(rng() % 10);
        // The draws give four adds in ten, one removal of a node, one of children, two moves and
        // two copies. Above 60 nodes an add becomes a removal; copies can still enlarge the tree.
        if (nodes.size() > 60 && op < 4)
            op = 4; // keep the tree small: remove instead
        std::string what;
        if (op < 4)
        {
            std::string v = values[pick(5)];
            what = "add " + v;
            bool refused = tree.AddNode(its[i], v).IsEnd();
            auto child = std::make_unique<ModelNode>();
            child->value = v;
            // The model takes the same add, and the two must agree on whether it was refused. In
            // the list form neither refuses.
            ASSERT_EQ(refused, !ModelInsert(n, std::move(child), sorted));
        }
        else if (op < 5)
        {
            what = "substract";
            // A copy, since Substract moves the iterator on to the next sibling or to its end.
            It<Tree> it = its[i];
            tree.Substract(it);
            if (!n->father)
            {
                model = std::make_unique<ModelNode>();
                ASSERT_TRUE(it.IsEnd());
            }
            else
            {
                auto& kids = n->father->kids;
                auto at =
                    std::find_if(kids.begin(), kids.end(), [&](auto& k) { return k.get() == n; });
                // The neighbour is looked up and compared before ModelDetach, which shifts the
                // vector and frees n.
                bool last = at + 1 == kids.end();
                ASSERT_EQ(it.IsEnd(), last);
                if (!last)
                {
                    ASSERT_EQ(*it, (*(at + 1))->value);
                }
                ModelDetach(n);
            }
        }
        else if (op < 6)
        {
            what = "remove children";
            tree.RemoveChildren(its[i]);
            n->kids.clear();
        }
        else if (op < 8)
        {
            what = itself ? "move node" : "move children";
            if (Inside(n, t))
            {
                ASSERT_THROW(tree.MoveNodes(its[i], its[j], itself), int);
            }
            else
            {
                tree.MoveNodes(its[i], its[j], itself);
                if (itself)
                {
                    ModelMove(n, t, sorted);
                }
                else
                {
                    // ModelMove erases from n->kids, so the loop runs over a separate list.
                    // Children refused by the target stay under n, in the model as in the tree.
                    std::vector<ModelNode*> kids;
                    for (auto& k : n->kids)
                        kids.push_back(k.get());
                    for (ModelNode* k : kids)
                        ModelMove(k, t, sorted);
                }
            }
        }
        else
        {
            bool children = rng() % 3 != 0;
            bool deep = rng() % 2;
            what = "copy";
            // Repeated deep copies of large subtrees would multiply the node count, so subtrees
            // above 20 nodes are copied without depth.
            if (deep && Size(n) > 20)
                deep = false;
            // Only a deep copy is barred from its own subtree; a shallow one is carried out on
            // both sides and compared.
            if (deep && Inside(n, t))
            {
                ASSERT_THROW(tree.CopyNodes(its[i], its[j], itself, children, deep), int);
            }
            else
            {
                tree.CopyNodes(its[i], its[j], itself, children, deep);
                ModelCopy(n, t, itself, children, deep, sorted);
            }
        }
        // The full text is compared after each step, so a mismatch is reported with the operation
        // that caused it and not many steps later.
        ASSERT_EQ(Dump(tree), DumpModel(*model)) << "step " << step << ": " << what;
        ASSERT_TRUE(TreeIsSound(tree)) << "step " << step << ": " << what;
    }
}

TEST(ZubTreeTest, RandomOperationsMatchModel)
{
    for (uint32_t seed : {1u, 2u, 3u})
    {
        // Adds the seed to failure messages, so that a failing run can be repeated with the same
        // sequence.
        SCOPED_TRACE(seed);
        RandomAgainstModel<SortedTree>(seed, 1500);
        // A failed ASSERT inside the helper only leaves the helper. Without this check the loop
        // would go on with the next form and seed.
        if (HasFatalFailure())
            return;
        RandomAgainstModel<ListTree>(seed, 1500);
        if (HasFatalFailure())
            return;
    }
}

} // namespace
