// ZubBinaryTree: the ordered binary search tree of the foundation library, with
// its node (ZubBinaryTreeNode), its in-order iterator (ZubBinaryTreeIterator),
// node-position swapping, in-place re-sorting and hooks for its owner.
// ZubRBTree (ZubRBTree.h) is the same tree kept balanced; ZubPosTree
// (ZubPosTree.h) is the positional tree built on it.
//
// Ordering: for every node, the values of its left subtree compare <= its value
// and those of its right subtree >= it; in-order traversal is ascending.
//
// Comparator: any object `cmp` with `int cmp(const A&, const B&) const`,
// negative, 0 or positive. Searches and insertions call it as
// cmp(key or new value, value held by a node). ZubComparator<T> (ZubSort.h) is
// the default.
//
// Ownership: the tree owns its nodes; a node lives from its insertion until its
// removal or the tree's `empty` or destruction. Node addresses never change:
// removal and re-sorting exchange node positions, never values, so an iterator
// stays valid while its node is in the tree. Not thread-safe: the owner's lock
// protects it.
//
// Failures: node allocation failure lets the allocator's exception pass (a
// pool that returns null becomes std::bad_alloc); `re_sort` throws
// ZubError(1024, "FixedStorage") when its work arrays cannot be allocated; a
// node whose parent does not hold it as a child (a corrupt tree) makes
// `remove` and the node exchange throw the integer 1.
#pragma once

#include "Zub/zublib/core/CombStorageAllocator.h"
#include "Zub/zublib/core/FixedStorage.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubSort.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// One node: colour flag (in a red-black tree 1 = red, 0 = black; always 0 in a
// plain binary tree), the two children and the parent (null when absent), and
// the value.
template <class T>
struct ZubBinaryTreeNode
{
    uint8_t color = 0;
    ZubBinaryTreeNode* left = nullptr;
    ZubBinaryTreeNode* right = nullptr;
    ZubBinaryTreeNode* parent = nullptr;
    T value;

    template <class... Args>
    explicit ZubBinaryTreeNode(Args&&... args) : value(std::forward<Args>(args)...)
    {
    }

    // Leftmost node of the subtree rooted here.
    ZubBinaryTreeNode* leftmost()
    {
        ZubBinaryTreeNode* n = this;
        while (n->left)
            n = n->left;
        return n;
    }
    // Rightmost node of the subtree rooted here.
    ZubBinaryTreeNode* rightmost()
    {
        ZubBinaryTreeNode* n = this;
        while (n->right)
            n = n->right;
        return n;
    }
    // In-order successor: the leftmost node of the right subtree, else the
    // first ancestor reached from a left child; null after the last.
    ZubBinaryTreeNode* successor()
    {
        if (right)
            return right->leftmost();
        ZubBinaryTreeNode* n = this;
        while (n->parent && n->parent->right == n)
            n = n->parent;
        return n->parent;
    }
    // In-order predecessor (the mirror); null before the first.
    ZubBinaryTreeNode* predecessor()
    {
        if (left)
            return left->rightmost();
        ZubBinaryTreeNode* n = this;
        while (n->parent && n->parent->left == n)
            n = n->parent;
        return n->parent;
    }
};

// In-order iterator: one node pointer; null is the end. Moving past the last
// or before the first node gives the end, and moving from the end stays there.
template <class T>
class ZubBinaryTreeIterator
{
public:
    using Node = ZubBinaryTreeNode<T>;

    ZubBinaryTreeIterator() = default;
    ZubBinaryTreeIterator(Node* node) : m_node(node) {}

    Node* node() const { return m_node; }
    T& operator*() const { return m_node->value; }
    T* operator->() const { return &m_node->value; }
    explicit operator bool() const { return m_node != nullptr; }
    bool is_end() const { return m_node == nullptr; }

    ZubBinaryTreeIterator& operator++()
    {
        if (m_node)
            m_node = m_node->successor();
        return *this;
    }
    ZubBinaryTreeIterator operator++(int)
    {
        ZubBinaryTreeIterator old = *this;
        ++*this;
        return old;
    }
    ZubBinaryTreeIterator& operator--()
    {
        if (m_node)
            m_node = m_node->predecessor();
        return *this;
    }
    ZubBinaryTreeIterator operator--(int)
    {
        ZubBinaryTreeIterator old = *this;
        --*this;
        return old;
    }

    friend bool operator==(const ZubBinaryTreeIterator& a, const ZubBinaryTreeIterator& b)
    {
        return a.m_node == b.m_node;
    }

private:
    Node* m_node = nullptr;
};

namespace Zub::detail
{
// How a tree takes node memory from its Alloc. Standard allocators are
// rebound to the node type.
template <class Alloc, class Node>
struct TreeNodeAllocator
{
    using type = typename std::allocator_traits<Alloc>::template rebind_alloc<Node>;
    static type make(const Alloc& alloc) { return type(alloc); }
    static void* allocate(type& alloc) { return std::allocator_traits<type>::allocate(alloc, 1); }
    static void deallocate(type& alloc, Node* node)
    {
        std::allocator_traits<type>::deallocate(alloc, node, 1);
    }
};
// The node pool: a pool made for another type cannot hold nodes (its slots
// may be too small), so the tree then gets a pool of its own.
template <class X, class Node>
struct TreeNodeAllocator<Zub::CombStorageAllocator<X>, Node>
{
    using type = Zub::CombStorageAllocator<Node>;
    static type make(const Zub::CombStorageAllocator<X>& alloc)
    {
        if constexpr (std::is_same_v<X, Node>)
            return alloc;
        else
            return type();
    }
    static void* allocate(type& alloc) { return alloc.allocate(); }
    static void deallocate(type& alloc, Node* node) { alloc.deallocate(node); }
};
} // namespace Zub::detail

// Ordered binary search tree without balancing. Alloc allocates nodes
// (ZubBinaryTreeNode<T>): the standard allocator or
// Zub::CombStorageAllocator<ZubBinaryTreeNode<T>> (copies of the tree share
// its pool); a standard allocator of another value type is rebound.
template <class T, class Cmp = ZubComparator<T>, class Alloc = std::allocator<ZubBinaryTreeNode<T>>>
class ZubBinaryTree
{
public:
    using value_type = T;
    using Node = ZubBinaryTreeNode<T>;
    using iterator = ZubBinaryTreeIterator<T>;
    using comparator_type = Cmp;
    using allocator_type = typename Zub::detail::TreeNodeAllocator<Alloc, Node>::type;
    // Called after nodes a and b have exchanged their places in the tree.
    using SwapHook = void (*)(Node* a, Node* b, void* user);

    // The end iterator (null node), shared by every tree of this type.
    static inline const iterator m_end{};

    explicit ZubBinaryTree(const Cmp& comparator = Cmp(), SwapHook swap_hook = nullptr,
                           void* user = nullptr, const Alloc& alloc = Alloc())
        : m_comparator(comparator), m_swap_hook(swap_hook), m_user(user),
          m_alloc(NodeAlloc::make(alloc))
    {
    }
    // A copy of every node with the same shape and colours; hooks and user
    // data are copied as they are. The allocator is copied (a pool is shared).
    ZubBinaryTree(const ZubBinaryTree& other)
        : m_comparator(other.m_comparator), m_swap_hook(other.m_swap_hook), m_user(other.m_user),
          m_alloc(other.m_alloc)
    {
        copy_nodes_from(other);
    }
    ZubBinaryTree& operator=(const ZubBinaryTree& other)
    {
        if (this != &other)
        {
            empty();
            m_comparator = other.m_comparator;
            m_swap_hook = other.m_swap_hook;
            m_user = other.m_user;
            m_alloc = other.m_alloc;
            copy_nodes_from(other);
        }
        return *this;
    }
    ZubBinaryTree(ZubBinaryTree&& other)
        : m_comparator(other.m_comparator), m_swap_hook(other.m_swap_hook), m_user(other.m_user),
          m_alloc(other.m_alloc)
    {
        take_nodes(other);
    }
    ZubBinaryTree& operator=(ZubBinaryTree&& other)
    {
        move_from(other);
        return *this;
    }
    virtual ~ZubBinaryTree() { empty(); }

    // Empties the tree and installs a new comparator, swap hook, user data and
    // allocator.
    void setup(const Cmp& comparator, SwapHook swap_hook = nullptr, void* user = nullptr,
               const Alloc& alloc = Alloc())
    {
        empty();
        m_comparator = comparator;
        m_swap_hook = swap_hook;
        m_user = user;
        m_alloc = NodeAlloc::make(alloc);
    }

    // Unique insertion: the new node, or null when an equal value is already
    // present (nothing inserted).
    Node* insert(const T& value) { return InsertHelper(value, nullptr); }
    // The new node (inserted = true), or the existing equal node (inserted =
    // false).
    Node* insert_or_find(const T& value, bool& inserted) { return InsertHelper(value, &inserted); }
    // Insertion that accepts equal values: when an equal value is met on the
    // descent, the new node goes immediately after that equal node in order.
    Node* insertnu(const T& value)
    {
        Node* parent = nullptr;
        bool as_left = false;
        for (Node* n = m_root; n;)
        {
            int c = m_comparator(value, n->value);
            if (c == 0)
            {
                FindHole(n, false, parent, as_left);
                break;
            }
            parent = n;
            as_left = c < 0;
            n = as_left ? n->left : n->right;
        }
        return InsertAt(value, parent, as_left);
    }

    // Creates a node (colour flag 0) holding value and links it as the given
    // child of parent (as the root when parent is null); that child slot must
    // be free. count + 1, then the red-black form re-balances.
    Node* InsertAt(const T& value, Node* parent, bool as_left)
    {
        Node* node = new_node(value);
        if (!parent)
        {
            assert(!m_root);
            m_root = node;
        }
        else if (as_left)
        {
            assert(!parent->left);
            parent->left = node;
        }
        else
        {
            assert(!parent->right);
            parent->right = node;
        }
        node->parent = parent;
        ++m_count;
        insertion_fixup(node);
        return node;
    }

    // The descent of the insertions: less goes left, greater goes right. An
    // equal node stops it: returned with *inserted = false, or null when no
    // flag is given. Otherwise value is inserted where the descent ended and
    // the new node is returned (*inserted = true). A value greater than the
    // last goes after it at once: listings come in order, and each would
    // otherwise cost a whole descent of comparisons.
    Node* InsertHelper(const T& value, bool* inserted)
    {
        if (m_root)
        {
            Node* last = m_root->rightmost();
            if (m_comparator(value, last->value) > 0)
            {
                if (inserted)
                    *inserted = true;
                return InsertAt(value, last, false);
            }
        }
        Node* parent = nullptr;
        bool as_left = false;
        for (Node* n = m_root; n;)
        {
            int c = m_comparator(value, n->value);
            if (c == 0)
            {
                if (inserted)
                {
                    *inserted = false;
                    return n;
                }
                return nullptr;
            }
            parent = n;
            as_left = c < 0;
            n = as_left ? n->left : n->right;
        }
        if (inserted)
            *inserted = true;
        return InsertAt(value, parent, as_left);
    }

    // The free child slot (parent, as_left) where a new node must be linked to
    // stand immediately before (before = true) or immediately after node in
    // in-order order.
    static void FindHole(Node* node, bool before, Node*& parent, bool& as_left)
    {
        Node* inner = before ? node->left : node->right;
        if (!inner)
        {
            parent = node;
            as_left = before;
        }
        else
        {
            parent = before ? inner->rightmost() : inner->leftmost();
            as_left = !before;
        }
    }

    // The node whose value compares equal to key (the first met on the
    // descent), else the end. `cmp`, when given, replaces the tree's
    // comparator for this search.
    template <class K>
    iterator find(const K& key) const
    {
        return find(key, m_comparator);
    }
    template <class K, class C>
    iterator find(const K& key, const C& cmp) const
    {
        for (Node* n = m_root; n;)
        {
            int c = cmp(key, n->value);
            if (c == 0)
                return iterator(n);
            n = c < 0 ? n->left : n->right;
        }
        return m_end;
    }

    // The equal node (found = true), else the node with the smallest value
    // greater than key (found = false), else the end (found = false).
    template <class K>
    iterator find_equal_or_next(const K& key, bool& found) const
    {
        return find_equal_or_next(key, found, m_comparator);
    }
    template <class K, class C>
    iterator find_equal_or_next(const K& key, bool& found, const C& cmp) const
    {
        Node* next = nullptr;
        for (Node* n = m_root; n;)
        {
            int c = cmp(key, n->value);
            if (c == 0)
            {
                found = true;
                return iterator(n);
            }
            if (c < 0)
            {
                next = n;
                n = n->left;
            }
            else
            {
                n = n->right;
            }
        }
        found = false;
        return iterator(next);
    }

    // Removes the node and frees it; count - 1. A node with two children first
    // exchanges places with its in-order predecessor (swap hook called), so
    // iterators to every other node stay valid. Throws the integer 1 on a
    // corrupt tree.
    void remove(iterator it)
    {
        Node* node = it.node();
        assert(node);
        if (node->left && node->right)
            exchange_nodes(node, node->left->rightmost());
        Node* child = node->left ? node->left : node->right;
        Node* parent = node->parent;
        bool was_left = parent && parent->left == node;
        replace_child(parent, node, child);
        if (child)
            child->parent = parent;
        uint8_t colour = node->color;
        delete_node(node);
        --m_count;
        removal_fixup(child, parent, was_left, colour);
    }

    // Exchanges the places of two nodes of this tree: parents, children and
    // colour flags; values stay in their nodes. Then calls the swap hook with
    // (a, b). Nothing when a is b. Throws the integer 1 on a corrupt tree.
    void exchange_nodes(Node* a, Node* b)
    {
        if (a == b)
            return;
        swap_positions(a, b);
        if (m_swap_hook)
            m_swap_hook(a, b, m_user);
    }

    iterator Begin() const { return iterator(m_root ? m_root->leftmost() : nullptr); }
    iterator Last() const { return iterator(m_root ? m_root->rightmost() : nullptr); }
    iterator Root() const { return iterator(m_root); }
    static iterator End() { return m_end; }

    uint32_t nb_elem() const { return m_count; }
    bool is_empty() const { return m_root == nullptr; }

    // Destroys every node, children before their parent; count 0.
    void empty()
    {
        Node* n = m_root;
        while (n)
        {
            if (n->left)
            {
                n = n->left;
            }
            else if (n->right)
            {
                n = n->right;
            }
            else
            {
                Node* parent = n->parent;
                if (parent)
                {
                    if (parent->left == n)
                        parent->left = nullptr;
                    else
                        parent->right = nullptr;
                }
                delete_node(n);
                n = parent;
            }
        }
        m_root = nullptr;
        m_count = 0;
    }

    // Nothing when other is this; else empties this tree and takes other's
    // nodes, count, comparator, hooks, user data and allocator; other is left
    // empty.
    void move_from(ZubBinaryTree& other)
    {
        if (&other == this)
            return;
        empty();
        m_comparator = other.m_comparator;
        m_swap_hook = other.m_swap_hook;
        m_user = other.m_user;
        m_alloc = other.m_alloc;
        take_nodes(other);
    }

    // Installs *comparator when given, then restores the ordering invariant by
    // exchanging node positions (swap hook called for each exchange): no node
    // is allocated or freed, and the shape and colours stay, so the red-black
    // invariants still hold. The order among equal values is not defined.
    void re_sort(const Cmp* comparator)
    {
        if (comparator)
            m_comparator = *comparator;
        if (m_count < 2)
            return;
        FixedStorage<Node*> nodes;
        FixedStorage<uint32_t> order;
        if (!nodes.allocate(m_count) || !order.allocate(m_count))
            throw ZubError(1024, "FixedStorage");
        uint32_t n = 0;
        for (Node* node = m_root->leftmost(); node; node = node->successor())
        {
            nodes[n] = node;
            order[n] = n;
            ++n;
        }
        assert(n == m_count);
        quick_sort(
            order, int(n),
            [&](uint32_t a, uint32_t b) { return m_comparator(nodes[a]->value, nodes[b]->value); },
            ZubAssignSwapper<uint32_t>());
        // Positions before i already hold their nodes, so the node that
        // belongs at i stands at i or after it; the exchange sends the node at
        // i there.
        Node* at = m_root->leftmost();
        for (uint32_t i = 0; i < n; ++i)
        {
            Node* wanted = nodes[order[i]];
            if (wanted != at)
            {
                exchange_nodes(wanted, at);
                at = wanted;
            }
            at = at->successor();
        }
    }

    Cmp& comparator() { return m_comparator; }
    const Cmp& comparator() const { return m_comparator; }
    SwapHook swap_hook() const { return m_swap_hook; }
    void* user_data() const { return m_user; }
    allocator_type& allocator() { return m_alloc; }

protected:
    // Runs after a node has been linked (count already raised).
    virtual void insertion_fixup(Node*) {}
    // Runs after a node with at most one child was unlinked: child took its
    // place (may be null) under parent, on the left side when was_left;
    // colour is the removed node's colour flag.
    virtual void removal_fixup(Node* child, Node* parent, bool was_left, uint8_t colour)
    {
        (void)child;
        (void)parent;
        (void)was_left;
        (void)colour;
    }

    // Makes the slot of parent that holds old_child (the root when parent is
    // null) hold new_child. Throws 1 when parent does not hold old_child.
    void replace_child(Node* parent, Node* old_child, Node* new_child)
    {
        if (!parent)
        {
            if (m_root != old_child)
                throw 1;
            m_root = new_child;
        }
        else if (parent->left == old_child)
        {
            parent->left = new_child;
        }
        else if (parent->right == old_child)
        {
            parent->right = new_child;
        }
        else
        {
            throw 1;
        }
    }

    Node* new_node(const T& value)
    {
        void* memory = NodeAlloc::allocate(m_alloc);
        if (!memory)
            throw std::bad_alloc();
        try
        {
            return ::new (memory) Node(value);
        }
        catch (...)
        {
            NodeAlloc::deallocate(m_alloc, static_cast<Node*>(memory));
            throw;
        }
    }
    void delete_node(Node* node)
    {
        node->~Node();
        NodeAlloc::deallocate(m_alloc, node);
    }

    uint32_t m_count = 0;
    Node* m_root = nullptr;
    Cmp m_comparator;
    SwapHook m_swap_hook = nullptr;
    void* m_user = nullptr;
    allocator_type m_alloc;

private:
    using NodeAlloc = Zub::detail::TreeNodeAllocator<Alloc, Node>;

    void take_nodes(ZubBinaryTree& other)
    {
        m_root = other.m_root;
        m_count = other.m_count;
        other.m_root = nullptr;
        other.m_count = 0;
    }

    // Exchanges tree positions of a and b, including when one is the other's
    // parent or when they are siblings.
    void swap_positions(Node* a, Node* b)
    {
        if (a->parent == b)
            std::swap(a, b);
        Node* ap = a->parent;
        Node* bp = b->parent;
        Node* al = a->left;
        Node* ar = a->right;
        Node* bl = b->left;
        Node* br = b->right;
        if (bp == a)
        {
            // b is a's child: b takes a's slot and a becomes b's child on
            // the side b stood.
            if (al != b && ar != b)
                throw 1;
            replace_child(ap, a, b);
            b->parent = ap;
            if (al == b)
            {
                b->left = a;
                b->right = ar;
                if (ar)
                    ar->parent = b;
            }
            else
            {
                b->right = a;
                b->left = al;
                if (al)
                    al->parent = b;
            }
            a->parent = b;
        }
        else
        {
            if (ap && ap == bp)
            {
                if (!((ap->left == a && ap->right == b) || (ap->left == b && ap->right == a)))
                    throw 1;
                std::swap(ap->left, ap->right);
            }
            else
            {
                // Checked before changing anything, so a corrupt link throws
                // with the tree untouched.
                check_child(ap, a);
                check_child(bp, b);
                replace_child(ap, a, b);
                replace_child(bp, b, a);
            }
            a->parent = bp;
            b->parent = ap;
            b->left = al;
            b->right = ar;
            if (al)
                al->parent = b;
            if (ar)
                ar->parent = b;
        }
        a->left = bl;
        a->right = br;
        if (bl)
            bl->parent = a;
        if (br)
            br->parent = a;
        std::swap(a->color, b->color);
    }

    void check_child(Node* parent, Node* child) const
    {
        if (parent ? (parent->left != child && parent->right != child) : m_root != child)
            throw 1;
    }

    // Builds a copy of other's nodes with the same shape and colours; on
    // failure frees what was copied and rethrows.
    void copy_nodes_from(const ZubBinaryTree& other)
    {
        if (!other.m_root)
            return;
        try
        {
            m_root = new_node(other.m_root->value);
            m_root->color = other.m_root->color;
            ++m_count;
            // Walks both trees in step, creating each copied child on the way
            // down.
            Node* src = other.m_root;
            Node* dst = m_root;
            while (src)
            {
                if (src->left && !dst->left)
                {
                    dst->left = copy_child(src->left, dst);
                    src = src->left;
                    dst = dst->left;
                }
                else if (src->right && !dst->right)
                {
                    dst->right = copy_child(src->right, dst);
                    src = src->right;
                    dst = dst->right;
                }
                else
                {
                    src = src->parent;
                    dst = dst->parent;
                }
            }
        }
        catch (...)
        {
            empty();
            throw;
        }
    }
    Node* copy_child(const Node* src, Node* parent)
    {
        Node* node = new_node(src->value);
        node->color = src->color;
        node->parent = parent;
        ++m_count;
        return node;
    }
};
