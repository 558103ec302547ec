// ZubTree: the n-ary tree (one value per node, any number of children), its
// node, its iterator and the two children stores: a red-black tree ordered by
// the values (ZubSortedTree: unique, ordered siblings) or a list (insertion
// order, duplicates allowed).
//
// Ownership: a tree owns its root; a node owns its children. Children stores
// hold node pointers (void*, each the address of the node's ZubTreeNodeBase).
// A tree always has a root. An iterator names a tree and the store element that
// holds a node; it stays valid while its node stays in that store (sorted stores
// exchange node positions, never values, so other removals do not disturb it).
//
// Failures: node and store allocation failures pass as the allocator's
// exception and leave the tree as it was; SortAgain passes ZubError 1024 from
// the re-sort. Moving or deep-copying a subtree into itself throws the integer 1
// before anything changes. Not thread-safe: the owner's lock protects a tree.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubRBTree.h"
#include "Zub/zublib/core/ZubSort.h"

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace Zub::detail
{
// The value of a tree node on its own, so that a value's address leads back to
// its node (FromData).
template <class T>
struct ZubTreeValueHolder
{
    T value;
};
} // namespace Zub::detail

// The part of every node that does not depend on its children store: the table,
// then the value. Children stores hold pointers to this base.
template <class T>
class ZubTreeNodeBase : public Zub::detail::ZubTreeValueHolder<T>
{
public:
    explicit ZubTreeNodeBase(const T& value) : Zub::detail::ZubTreeValueHolder<T>{value} {}
    ZubTreeNodeBase(const ZubTreeNodeBase&) = delete;
    ZubTreeNodeBase& operator=(const ZubTreeNodeBase&) = delete;
    virtual ~ZubTreeNodeBase() = default;

    // The value held by the node behind a store element.
    static T& ValueOf(void* node) { return static_cast<ZubTreeNodeBase*>(node)->value; }
    static const T& ValueOf(const void* node)
    {
        return static_cast<const ZubTreeNodeBase*>(node)->value;
    }
};

// Orders node pointers by the values they hold, through Order (a three-way
// comparison of two T values: order(a, b) -> negative, 0, positive). Also
// compares a value with a node, so a sorted store can be searched for a value.
template <class T, class Order = ZubComparator<T>>
struct ZubSortedTreeComparator
{
    Order order{};

    ZubSortedTreeComparator() = default;
    ZubSortedTreeComparator(const Order& o) : order(o) {}

    int operator()(void* const& a, void* const& b) const
    {
        return order(ZubTreeNodeBase<T>::ValueOf(a), ZubTreeNodeBase<T>::ValueOf(b));
    }
    int operator()(const T& value, void* const& node) const
        requires(!std::is_same_v<std::remove_cv_t<T>, void*>)
    {
        return order(value, ZubTreeNodeBase<T>::ValueOf(node));
    }
};

// How a tree works one kind of children store. Specialised for the red-black
// tree of node pointers and for the list of node pointers.
template <class Store>
struct ZubTreeStoreTraits;

template <class Cmp, class Alloc>
struct ZubTreeStoreTraits<ZubRBTree<void*, Cmp, Alloc>>
{
    using Store = ZubRBTree<void*, Cmp, Alloc>;
    using Position = ZubBinaryTreeIterator<void*>;
    static constexpr bool sorted = true;

    static Store Make(const Cmp& proto) { return Store(proto); }
    static Position First(const Store& s) { return s.Begin(); }
    static Position Last(const Store& s) { return s.Last(); }
    static bool IsNull(const Position& p) { return p.node() == nullptr; }
    static void* At(const Position& p) { return *p; }
    static void Next(Position& p) { ++p; }
    static void Previous(Position& p) { --p; }
    static uint32_t Count(const Store& s) { return s.nb_elem(); }
    static void Clear(Store& s) { s.empty(); }
    // Null position when an equal sibling refuses the node.
    static Position Insert(Store& s, void* node) { return Position(s.insert(node)); }
    static void Erase(Store& s, const Position& p) { s.remove(p); }
    // Puts node into `to` and takes it out of `from` at p (insertion first, so
    // a failure changes nothing); null position when `to` refuses it.
    static Position Transfer(Store& from, const Position& p, Store& to, void* node)
    {
        Position moved = Insert(to, node);
        if (!IsNull(moved))
            from.remove(p);
        return moved;
    }
};

template <>
struct ZubTreeStoreTraits<CZUBList<void*>>
{
    using Store = CZUBList<void*>;
    using Position = CZUBListIterator<void*>;
    static constexpr bool sorted = false;

    // Only the prototype's kind matters: a list of node pointers copied from it
    // would share nodes, so every store starts empty.
    static Store Make(const Store& proto)
    {
        (void)proto;
        return Store();
    }
    static Position First(const Store& s) { return s.Begin(); }
    static Position Last(const Store& s) { return s.Last(); }
    static bool IsNull(const Position& p) { return p.node() == nullptr; }
    static void* At(const Position& p) { return *p; }
    static void Next(Position& p)
    {
        if (p.node())
            ++p;
    }
    static void Previous(Position& p)
    {
        if (p.node())
            --p;
    }
    static uint32_t Count(const Store& s) { return static_cast<uint32_t>(s.Count()); }
    static void Clear(Store& s) { s.Empty(); }
    // Appends at the end.
    static Position Insert(Store& s, void* node) { return Position(s.AddTail(node)); }
    static void Erase(Store& s, const Position& p) { s.remove_node(p.node()); }
    // Relinks the list element: no allocation, never refused.
    static Position Transfer(Store& from, const Position& p, Store& to, void* node)
    {
        (void)node;
        auto* element = from.unchain(p.node());
        to.chain_at_end(element);
        return Position(element);
    }
};

template <class T, class Store, class StoreIterator, class Proto>
class ZubTree;

// A node: the value (in the base), the father (the position, in the
// grandfather's children store, of the node that holds this one; null for the
// root and for detached nodes) and the children store. Destroying a node
// destroys its whole subtree (iteratively, so deep trees do not exhaust the stack).
template <class T, class Store, class StoreIterator>
class ZubTreeNode : public ZubTreeNodeBase<T>
{
public:
    using Traits = ZubTreeStoreTraits<Store>;

    StoreIterator father{};
    Store children;

    template <class Proto>
    ZubTreeNode(const T& value, const Proto& proto)
        : ZubTreeNodeBase<T>(value), children(Traits::Make(proto))
    {
    }

    ~ZubTreeNode() override
    {
        if (Traits::Count(children) == 0)
            return;
        std::vector<ZubTreeNode*> pending;
        TakeChildren(this, pending);
        while (!pending.empty())
        {
            ZubTreeNode* node = pending.back();
            pending.pop_back();
            TakeChildren(node, pending);
            delete node;
        }
    }

    // The node behind a store element.
    static ZubTreeNode* FromStore(void* element)
    {
        return static_cast<ZubTreeNode*>(static_cast<ZubTreeNodeBase<T>*>(element));
    }
    // The store element for a node.
    static void* ToStore(ZubTreeNode* node) { return static_cast<ZubTreeNodeBase<T>*>(node); }

private:
    // Moves the node's child pointers to `pending` and empties its store.
    static void TakeChildren(ZubTreeNode* node, std::vector<ZubTreeNode*>& pending)
    {
        for (StoreIterator p = Traits::First(node->children); !Traits::IsNull(p); Traits::Next(p))
            pending.push_back(FromStore(Traits::At(p)));
        Traits::Clear(node->children);
    }
};

// {tree, position}: the node held by the store element at position. The end has a
// null position (its tree is null or the tree). Valid while the node stays in
// that store.
template <class T, class Store = CZUBList<void*>, class StoreIterator = CZUBListIterator<void*>,
          class Proto = CZUBList<void*>>
class ZubTreeIterator
{
public:
    using Tree = ZubTree<T, Store, StoreIterator, Proto>;
    using Node = ZubTreeNode<T, Store, StoreIterator>;
    using Traits = ZubTreeStoreTraits<Store>;
    // Step operations DepthMove takes: to the next sibling, to the first child.
    using NextStep = ZubTreeIterator& (ZubTreeIterator::*)();
    using FirstChildStep = ZubTreeIterator (Tree::*)(const ZubTreeIterator&) const;

    Tree* tree = nullptr;
    StoreIterator position{};

    ZubTreeIterator() = default;
    ZubTreeIterator(Tree* t, const StoreIterator& p) : tree(t), position(p) {}

    bool IsEnd() const { return Traits::IsNull(position); }
    explicit operator bool() const { return !IsEnd(); }

    // The node at the position; null at the end.
    Node* node() const { return IsEnd() ? nullptr : Node::FromStore(Traits::At(position)); }
    // The node's value; not at the end.
    T& operator*() const { return node()->value; }
    T* operator->() const { return &node()->value; }

    // Next sibling in store order (in-order successor for sorted stores, next
    // list element for lists); the end after the last. The end stays the end.
    ZubTreeIterator& operator++()
    {
        Traits::Next(position);
        return *this;
    }
    // Previous sibling; the end before the first.
    ZubTreeIterator& operator--()
    {
        Traits::Previous(position);
        return *this;
    }

    // Number of children of the node; 0 at the end.
    uint32_t GetChildrenCount() const { return IsEnd() ? 0 : Traits::Count(node()->children); }

    // One step of a pre-order walk. With descend, to the node's first child when
    // it has one; else, unless this is the limit's node, to the next sibling or
    // to the next sibling of the nearest father below the limit that has one.
    // When nothing is found the iterator becomes {null, null}. Returns whether it
    // stands on a node. Starting on a node with that node as limit and calling
    // this with descend until it returns false visits the node's subtree in
    // pre-order; descend false skips the current node's subtree.
    bool DepthMove(bool descend, NextStep next_sibling, FirstChildStep first_child,
                   const ZubTreeIterator* limit)
    {
        if (IsEnd() || !tree)
        {
            *this = ZubTreeIterator();
            return false;
        }
        const Node* limit_node = limit ? limit->node() : nullptr;
        if (descend)
        {
            ZubTreeIterator child = (tree->*first_child)(*this);
            if (!child.IsEnd())
            {
                *this = child;
                return true;
            }
        }
        if (node() != limit_node)
        {
            ZubTreeIterator sibling = *this;
            (sibling.*next_sibling)();
            if (!sibling.IsEnd())
            {
                *this = sibling;
                return true;
            }
            for (ZubTreeIterator f = tree->FatherIterator(*this);
                 !f.IsEnd() && f.node() != limit_node; f = tree->FatherIterator(f))
            {
                ZubTreeIterator uncle = f;
                (uncle.*next_sibling)();
                if (!uncle.IsEnd())
                {
                    *this = uncle;
                    return true;
                }
            }
        }
        *this = ZubTreeIterator();
        return false;
    }
    // DepthMove with the usual steps (operator++ and FirstSonIterator).
    bool DepthMove(bool descend, const ZubTreeIterator* limit = nullptr)
    {
        return DepthMove(descend, &ZubTreeIterator::operator++, &Tree::FirstSonIterator, limit);
    }

    // Same position (all end iterators are equal).
    friend bool operator==(const ZubTreeIterator& a, const ZubTreeIterator& b)
    {
        if (a.IsEnd() || b.IsEnd())
            return a.IsEnd() && b.IsEnd();
        return a.position == b.position;
    }
};

// The n-ary tree. Proto is what every new node receives to set up its children
// store: the comparator for sorted stores, an (empty) list for lists.
template <class T, class Store = CZUBList<void*>, class StoreIterator = CZUBListIterator<void*>,
          class Proto = CZUBList<void*>>
class ZubTree
{
public:
    using Node = ZubTreeNode<T, Store, StoreIterator>;
    using Iterator = ZubTreeIterator<T, Store, StoreIterator, Proto>;
    using Traits = ZubTreeStoreTraits<Store>;
    static_assert(std::is_same_v<StoreIterator, typename Traits::Position>,
                  "StoreIterator must be the position type of Store");

    // A tree with one root holding a default T.
    explicit ZubTree(const Proto& proto = Proto()) : m_proto(proto), m_top(Traits::Make(proto))
    {
        Node* root = new_node();
        try
        {
            Traits::Insert(m_top, Node::ToStore(root));
        }
        catch (...)
        {
            delete root;
            throw;
        }
    }
    ZubTree(const ZubTree&) = delete;
    ZubTree& operator=(const ZubTree&) = delete;
    // Destroys the root and with it every node.
    ~ZubTree() { delete RootNode(); }

    // Destroys every node and puts a fresh root (default T) in the root's slot.
    void empty() { ReplaceRoot(); }

    // A new detached node (default T, no father, empty children); the caller owns it.
    Node* new_node() const { return new Node(T(), m_proto); }

    // The prototype given to new nodes.
    const Proto& prototype() const { return m_proto; }

    Iterator Root() { return Iterator(this, Traits::First(m_top)); }

    // The father of the node; the end for the root; {null, null} without a position.
    Iterator FatherIterator(const Iterator& it) const
    {
        if (it.IsEnd())
            return Iterator();
        return Iterator(Self(), it.node()->father);
    }
    // The first or last child; the end when there is none; {null, null}
    // without a position.
    Iterator FirstSonIterator(const Iterator& it) const
    {
        if (it.IsEnd())
            return Iterator();
        return Iterator(Self(), Traits::First(it.node()->children));
    }
    Iterator LastSonIterator(const Iterator& it) const
    {
        if (it.IsEnd())
            return Iterator();
        return Iterator(Self(), Traits::Last(it.node()->children));
    }

    // Adds a node holding a copy of value under father, its children set up from
    // proto. Sorted stores insert it in order and refuse it (the result is then
    // {tree, end}) when a sibling compares equal; lists append it. Nothing is
    // added under an iterator without position.
    Iterator AddNode(const Iterator& father, const T& value, const Proto& proto)
    {
        if (father.IsEnd())
            return Iterator(this, StoreIterator());
        Node* node = new Node(value, proto);
        node->father = father.position;
        StoreIterator p;
        try
        {
            p = Traits::Insert(father.node()->children, Node::ToStore(node));
        }
        catch (...)
        {
            delete node;
            throw;
        }
        if (Traits::IsNull(p))
            delete node;
        return Iterator(this, p);
    }
    Iterator AddNode(const Iterator& father, const T& value)
    {
        return AddNode(father, value, m_proto);
    }

    // Destroys every child of the node with its subtree.
    void RemoveChildren(const Iterator& it)
    {
        if (it.IsEnd())
            return;
        Store& children = it.node()->children;
        for (StoreIterator p = Traits::First(children); !Traits::IsNull(p); Traits::Next(p))
            delete Node::FromStore(Traits::At(p));
        Traits::Clear(children);
    }

    // Sorted stores: RemoveChildren, then the children store takes comparator.
    void ResetChildren(const Iterator& it, const Proto& comparator) requires(Traits::sorted)
    {
        if (it.IsEnd())
            return;
        RemoveChildren(it);
        it.node()->children.setup(comparator);
    }

    // Sorted stores: re-sorts the node's children under their comparator after
    // their values changed; with recursive, every store of the subtree too.
    // Throws ZubError 1024 when the re-sort cannot get its work arrays.
    void SortAgain(const Iterator& it, bool recursive) requires(Traits::sorted)
    {
        if (it.IsEnd())
            return;
        it.node()->children.re_sort(nullptr);
        if (!recursive)
            return;
        Iterator walk = it;
        while (walk.DepthMove(true, &it))
            walk.node()->children.re_sort(nullptr);
    }

    // The iterator of a node of this tree: {null, null} for null; Root for a
    // node without father; else a linear search of its father's children.
    Iterator FromNode(Node* node)
    {
        if (!node)
            return Iterator();
        if (Traits::IsNull(node->father))
            return Root();
        Node* father = Node::FromStore(Traits::At(node->father));
        for (StoreIterator p = Traits::First(father->children); !Traits::IsNull(p); Traits::Next(p))
        {
            if (Traits::At(p) == Node::ToStore(node))
                return Iterator(this, p);
        }
        return Iterator(this, StoreIterator());
    }
    // FromNode of the node that holds *value (a value held by a node of this tree).
    Iterator FromData(T* value)
    {
        if (!value)
            return Iterator();
        auto* holder = reinterpret_cast<Zub::detail::ZubTreeValueHolder<T>*>(value);
        return FromNode(static_cast<Node*>(static_cast<ZubTreeNodeBase<T>*>(holder)));
    }
    // FromData through a search of the father's sorted children for the value (logarithmic
    // where FromNode walks them), for a value whose order among its siblings is its own.
    // Falls back on the walk when the search meets another node.
    Iterator FromDataSearched(T* value) requires(Traits::sorted)
    {
        if (!value)
            return Iterator();
        auto* holder = reinterpret_cast<Zub::detail::ZubTreeValueHolder<T>*>(value);
        Node* node = static_cast<Node*>(static_cast<ZubTreeNodeBase<T>*>(holder));
        if (Traits::IsNull(node->father))
            return Root();
        Node* father = Node::FromStore(Traits::At(node->father));
        const StoreIterator found(father->children.find(*value, m_proto));
        if (!Traits::IsNull(found) && Traits::At(found) == Node::ToStore(node))
            return Iterator(this, found);
        return FromNode(node);
    }

    // Removes the node at it with its subtree; it moves to the next sibling (the
    // end when none). The root is replaced by a fresh empty node in its slot.
    void Substract(Iterator& it)
    {
        if (it.IsEnd())
            return;
        Iterator doomed = it;
        ++it;
        Node* node = doomed.node();
        if (Traits::IsNull(node->father))
        {
            (doomed.tree ? doomed.tree : this)->ReplaceRoot();
            return;
        }
        Traits::Erase(StoreOf(node), doomed.position);
        delete node;
    }

    // Moves the node at it, with its subtree, under target (which may be in
    // another tree of this type) and returns its new position. Sorted stores:
    // when target already holds a child equal to it, nothing moves and the
    // result is the end. Lists append it. A node whose father is already target
    // stays where it is (its current position is returned). Moving a root away
    // leaves a fresh empty root in its tree. Throws the integer 1, before any
    // change, when target lies in the moved subtree. Nothing for end iterators.
    Iterator MoveNode(const Iterator& it, const Iterator& target)
    {
        if (it.IsEnd() || target.IsEnd())
            return Iterator(target.tree, StoreIterator());
        Node* node = it.node();
        CheckOutside(node, target);
        if (!Traits::IsNull(node->father) && node->father == target.position)
            return it;
        Store& to = target.node()->children;
        StoreIterator p;
        if (Traits::IsNull(node->father))
        {
            // A root leaves its tree: the source tree gets a fresh root first.
            p = Traits::Insert(to, Node::ToStore(node));
            if (Traits::IsNull(p))
                return Iterator(target.tree, p);
            try
            {
                Node* fresh = it.tree->new_node();
                it.tree->SetRootSlot(fresh);
            }
            catch (...)
            {
                Traits::Erase(to, p);
                throw;
            }
        }
        else
        {
            p = Traits::Transfer(StoreOf(node), it.position, to, Node::ToStore(node));
            if (Traits::IsNull(p))
                return Iterator(target.tree, p);
        }
        node->father = target.position;
        Iterator moved(target.tree, p);
        FixChildrensFather(moved);
        return moved;
    }

    // Moves the node (move_itself) or each of its children, in store order,
    // under target with MoveNode. Throws the integer 1, before any change, when
    // target is the node or lies below it. Children that target refuses stay
    // under their old father. Returns false when any node was refused.
    bool MoveNodes(const Iterator& it, const Iterator& target, bool move_itself)
    {
        if (it.IsEnd() || target.IsEnd())
            return false;
        CheckOutside(it.node(), target);
        if (move_itself)
            return !MoveNode(it, target).IsEnd();
        bool all = true;
        Iterator child = FirstSonIterator(it);
        while (!child.IsEnd())
        {
            Iterator next = child;
            ++next;
            if (MoveNode(child, target).IsEnd())
                all = false;
            child = next;
        }
        return all;
    }

    // Copies source (from any tree of this type) under destination (a node of
    // this tree): with copy_itself, a copy of source's value is added under
    // destination and becomes the destination of the children; with
    // copy_children, each child
    // of source (as it stood before the copy began) is copied with
    // CopyNodes(child, destination, true, deep, deep). A refused copy (equal
    // sibling) copies nothing below it. With deep, throws the integer 1 before
    // any change when destination lies in source's subtree. Returns the copy of
    // source (the end when refused), or destination without copy_itself.
    Iterator CopyNodes(const Iterator& source, Iterator destination, bool copy_itself,
                       bool copy_children, bool deep)
    {
        if (source.IsEnd())
            return Iterator(this, StoreIterator());
        if (deep && !destination.IsEnd())
            CheckOutside(source.node(), destination);
        if (copy_itself)
        {
            destination = AddNode(destination, *source, m_proto);
            if (destination.IsEnd())
                return destination;
        }
        if (copy_children)
        {
            // Taken first: copies added under source itself are not copied again.
            std::vector<StoreIterator> children;
            for (Iterator c = source.tree->FirstSonIterator(source); !c.IsEnd(); ++c)
                children.push_back(c.position);
            for (const StoreIterator& c : children)
                CopyNodes(Iterator(source.tree, c), destination, true, deep, deep);
        }
        return destination;
    }

    // Sets the father of every child of the node to it (after the node itself
    // changed position).
    void FixChildrensFather(const Iterator& it)
    {
        if (it.IsEnd())
            return;
        Store& children = it.node()->children;
        for (StoreIterator p = Traits::First(children); !Traits::IsNull(p); Traits::Next(p))
            Node::FromStore(Traits::At(p))->father = it.position;
    }

private:
    Proto m_proto;
    Store m_top; // exactly one element: the root

    ZubTree* Self() const { return const_cast<ZubTree*>(this); }

    Node* RootNode() const { return Node::FromStore(Traits::At(Traits::First(m_top))); }

    // The store that holds a non-root node: its father's children.
    static Store& StoreOf(Node* node)
    {
        return Node::FromStore(Traits::At(node->father))->children;
    }

    // Puts node in the root's slot of the top store (one element, so order
    // does not matter); the old root is neither freed nor changed.
    void SetRootSlot(Node* node)
    {
        StoreIterator slot = Traits::First(m_top);
        *slot = Node::ToStore(node);
    }

    void ReplaceRoot()
    {
        Node* fresh = new_node();
        Node* old = RootNode();
        SetRootSlot(fresh);
        delete old;
    }

    // Throws the integer 1 when target is node or lies below it.
    static void CheckOutside(const Node* node, const Iterator& target)
    {
        for (Iterator f = target; !f.IsEnd(); f = Iterator(f.tree, f.node()->father))
        {
            if (f.node() == node)
                throw 1;
        }
    }
};

// The sorted form: children ordered by Order on their values, unique under it.
template <class T, class Order = ZubComparator<T>>
using ZubSortedTree = ZubTree<T, ZubRBTree<void*, ZubSortedTreeComparator<T, Order>>,
                              ZubBinaryTreeIterator<void*>, ZubSortedTreeComparator<T, Order>>;

template <class T, class Order = ZubComparator<T>>
using ZubSortedTreeIterator =
    ZubTreeIterator<T, ZubRBTree<void*, ZubSortedTreeComparator<T, Order>>,
                    ZubBinaryTreeIterator<void*>, ZubSortedTreeComparator<T, Order>>;
