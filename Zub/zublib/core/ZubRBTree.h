// ZubRBTree: the ZubBinaryTree kept balanced as a red-black tree, with a
// rotation hook for its owner. This is the ordered tree the system uses.
//
// Red-black invariants: the root is black; a red node (colour flag 1) has no red
// child; every path from a node to a null child passes the same number of black
// nodes (flag 0). Insertions and removals re-balance with the standard fix-ups;
// every rotation calls the rotation hook, every node exchange the swap hook.
// Everything else (ordering, iterators, ownership, failures) is as for
// ZubBinaryTree.
#pragma once

#include "Zub/zublib/core/ZubBinaryTree.h"

template <class T, class Cmp = ZubComparator<T>, class Alloc = std::allocator<ZubBinaryTreeNode<T>>>
class ZubRBTree : public ZubBinaryTree<T, Cmp, Alloc>
{
    using Base = ZubBinaryTree<T, Cmp, Alloc>;

public:
    using typename Base::iterator;
    using typename Base::Node;
    using typename Base::SwapHook;
    // Called after every rotation: left is true for a left rotation; `node` is
    // the node rotated down, `took_place` its former child that now stands
    // where it stood.
    using RotationHook = void (*)(bool left, Node* node, Node* took_place, void* user);

    static constexpr uint8_t kRed = 1;
    static constexpr uint8_t kBlack = 0;

    explicit ZubRBTree(const Cmp& comparator = Cmp(), SwapHook swap_hook = nullptr,
                       RotationHook rotation_hook = nullptr, void* user = nullptr,
                       const Alloc& alloc = Alloc())
        : Base(comparator, swap_hook, user, alloc), m_rotation_hook(rotation_hook)
    {
    }
    ZubRBTree(const ZubRBTree&) = default;
    ZubRBTree& operator=(const ZubRBTree&) = default;
    ZubRBTree(ZubRBTree&& other) : Base(std::move(other)), m_rotation_hook(other.m_rotation_hook) {}
    ZubRBTree& operator=(ZubRBTree&& other)
    {
        move_from(other);
        return *this;
    }

    // Empties the tree and installs a new comparator, both hooks, user data
    // and allocator.
    void setup_rb(const Cmp& comparator, SwapHook swap_hook = nullptr,
                  RotationHook rotation_hook = nullptr, void* user = nullptr,
                  const Alloc& alloc = Alloc())
    {
        Base::setup(comparator, swap_hook, user, alloc);
        m_rotation_hook = rotation_hook;
    }

    // As ZubBinaryTree::move_from, taking the rotation hook too.
    void move_from(ZubRBTree& other)
    {
        if (&other == this)
            return;
        Base::move_from(other);
        m_rotation_hook = other.m_rotation_hook;
    }

    RotationHook rotation_hook() const { return m_rotation_hook; }

protected:
    // The fix-ups are written once for a node on the left of its parent and
    // mirrored through the two links: `near` is the side the node stands on,
    // `far` the other.
    using Link = Node* Node::*;

    void insertion_fixup(Node* z) override
    {
        z->color = kRed;
        while (z->parent && z->parent->color == kRed)
        {
            Node* p = z->parent;
            // A red parent is never the root, so the grandparent exists.
            Node* g = p->parent;
            const bool p_left = p == g->left;
            const Link far = p_left ? &Node::right : &Node::left;
            Node* uncle = g->*far;
            if (is_red(uncle))
            {
                p->color = kBlack;
                uncle->color = kBlack;
                g->color = kRed;
                z = g;
                continue;
            }
            if (z == p->*far)
            {
                rotate(p, p_left);
                z = p;
                p = z->parent;
            }
            p->color = kBlack;
            g->color = kRed;
            rotate(g, !p_left);
        }
        this->m_root->color = kBlack;
    }

    void removal_fixup(Node* x, Node* parent, bool was_left, uint8_t colour) override
    {
        if (colour == kRed)
            return;
        // x carries an extra black; `left` tells on which side of parent it
        // stands (x may be null, so its side cannot be read from the links).
        bool left = was_left;
        while (x != this->m_root && !is_red(x))
        {
            const Link near = left ? &Node::left : &Node::right;
            const Link far = left ? &Node::right : &Node::left;
            Node* w = parent->*far;
            if (is_red(w))
            {
                w->color = kBlack;
                parent->color = kRed;
                rotate(parent, left);
                w = parent->*far;
            }
            if (!is_red(w->left) && !is_red(w->right))
            {
                w->color = kRed;
                x = parent;
                parent = x->parent;
                left = parent && parent->left == x;
                continue;
            }
            if (!is_red(w->*far))
            {
                (w->*near)->color = kBlack;
                w->color = kRed;
                rotate(w, !left);
                w = parent->*far;
            }
            w->color = parent->color;
            parent->color = kBlack;
            (w->*far)->color = kBlack;
            rotate(parent, left);
            x = this->m_root;
        }
        if (x)
            x->color = kBlack;
    }

private:
    static bool is_red(const Node* n) { return n && n->color == kRed; }

    // Left rotation (left = true): x's right child y takes x's place and y's
    // left subtree moves to x's right; a right rotation is the mirror. Then
    // the rotation hook.
    void rotate(Node* x, bool left)
    {
        const Link rising = left ? &Node::right : &Node::left;
        const Link sinking = left ? &Node::left : &Node::right;
        Node* y = x->*rising;
        Node* moved = y->*sinking;
        x->*rising = moved;
        if (moved)
            moved->parent = x;
        this->replace_child(x->parent, x, y);
        y->parent = x->parent;
        y->*sinking = x;
        x->parent = y;
        if (m_rotation_hook)
            m_rotation_hook(left, x, y, this->m_user);
    }

    RotationHook m_rotation_hook = nullptr;
};
