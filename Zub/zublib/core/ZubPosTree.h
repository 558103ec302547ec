// ZubPosTree: the positional tree, a red-black tree of segments whose keys are
// lengths, so that the segment holding a cumulative position is found in
// logarithmic time and segments can be inserted, split and removed at
// positions. ZubPosTreeException is what it throws.
//
// Units: positions, offsets and lengths are K (a signed 32- or 64-bit integer)
// in whatever unit the owner counts (code units, lines); ranges are half-open.
// The segments, in in-order order, tile [0, total); a segment starts at the sum
// of the lengths of the segments before it.
//
// Each node holds a CZUBPair: `first` is the subtree sum (the node's own length
// plus its two subtrees' sums), `second` the segment's payload V. A node's own
// length is its sum minus its children's sums. The rotation and swap hooks of
// the underlying ZubRBTree keep the sums right through re-balancing and node
// exchanges.
//
// Ownership and threads: as for ZubRBTree. Iterators stay valid while their
// segment is in the tree (splits keep the original node as one of the parts).
#pragma once

#include "Zub/zublib/core/CZUBPair.h"
#include "Zub/zublib/core/ZubRBTree.h"

#include <cassert>
#include <cstdint>

// Thrown by value by ZubPosTree. kind 0: a length or an offset that is not
// positive or is larger than its segment; kind 1: a position outside
// [0, total]. value: the offending length, offset or position.
template <class K>
struct ZubPosTreeException
{
    int32_t kind;
    K value;
};

template <class K, class V>
class ZubPosTree
{
    // The segments are never ordered by value; this order only keeps the
    // tree's comparator from requiring an ordering of V.
    struct SumOrder
    {
        int operator()(const CZUBPair<K, V>& a, const CZUBPair<K, V>& b) const
        {
            return a.first < b.first ? -1 : (b.first < a.first ? 1 : 0);
        }
    };

public:
    using Pair = CZUBPair<K, V>;
    using Tree = ZubRBTree<Pair, SumOrder>;
    using Node = typename Tree::Node;
    using iterator = typename Tree::iterator;

    // Compares two lengths or positions: negative, 0 or positive.
    using LengthComparator = int (*)(K a, K b, void* user);
    // Called when a segment of `length` is cut at `offset` from its start:
    // `node` is the segment cut, `first` and `second` the two parts (one of
    // them is `node`, the other new with a default payload). It moves the
    // right part of the payload into the new node.
    using SplitHook = void (*)(K offset, K length, iterator node, iterator first, iterator second,
                               void* user);
    // Stored for the owner; the tree never calls it.
    using JoinHook = void (*)(iterator a, iterator b, void* user);

    // A free child slot: a node linked there as `as_left` child of `parent`
    // (the root when parent is null) stands at the place described.
    struct SPlace
    {
        Node* parent;
        bool as_left;
    };

    // Empty tree. A null length comparator compares the integers.
    explicit ZubPosTree(SplitHook split_hook = nullptr, LengthComparator length_cmp = nullptr,
                        void* user = nullptr, JoinHook join_hook = nullptr)
        : m_length_cmp(length_cmp ? length_cmp : &compare_lengths), m_split_hook(split_hook),
          m_join_hook(join_hook), m_user(user), m_tree(SumOrder(), &on_swap, &on_rotation, nullptr)
    {
    }

    // out = pos when 0 <= pos <= total; else, with clamp, out = 0 or total;
    // without clamp throws kind 1 with pos.
    void check_bounds(K pos, K& out, bool clamp) const
    {
        K total = this->total();
        if (cmp(pos, 0) < 0)
        {
            if (!clamp)
                throw ZubPosTreeException<K>{1, pos};
            out = 0;
        }
        else if (cmp(pos, total) > 0)
        {
            if (!clamp)
                throw ZubPosTreeException<K>{1, pos};
            out = total;
        }
        else
        {
            out = pos;
        }
    }

    // The segment containing pos, with its start in *start (when given); at
    // pos = total, the end with *start = total. Bounds as check_bounds.
    iterator find(K pos, K* start = nullptr, bool clamp = false) const
    {
        K p;
        check_bounds(pos, p, clamp);
        K offset = 0;
        for (Node* n = m_tree.Root().node(); n;)
        {
            K left_sum = sum(n->left);
            if (cmp(offset + left_sum, p) > 0)
            {
                n = n->left;
                continue;
            }
            K through = offset + n->value.first - sum(n->right);
            if (cmp(through, p) > 0)
            {
                if (start)
                    *start = offset + left_sum;
                return iterator(n);
            }
            offset = through;
            n = n->right;
        }
        if (start)
            *start = p;
        return Tree::End();
    }

    // Inserts a segment of `length` holding value at pos; a segment that pos
    // falls strictly inside is split there first (split hook called). Every
    // position from pos on moves up by length. Returns the new segment. A
    // length <= 0 throws kind 0 with the length; bounds as check_bounds.
    iterator insert(K pos, K length, const V& value, bool clamp = false)
    {
        if (cmp(length, 0) <= 0)
            throw ZubPosTreeException<K>{0, length};
        K p;
        check_bounds(pos, p, clamp);
        K s;
        iterator segment = find(p, &s, false);
        SPlace place;
        if (segment && cmp(s, p) < 0)
        {
            Node* first = segment.node();
            check_linked(first);
            K old_length = length_of(first);
            K second_length = old_length - (p - s);
            Node* second = link_at(hole(first, false), V());
            add_length_to_sums(second, second_length);
            if (m_split_hook)
                m_split_hook(p - s, old_length, iterator(first), iterator(first), iterator(second),
                             m_user);
            add_length_to_sums(first, -second_length);
            place = hole(second, true);
        }
        else if (segment)
        {
            place = hole(segment.node(), true);
        }
        else
        {
            Node* last = m_tree.Last().node();
            place = last ? hole(last, false) : SPlace{nullptr, false};
        }
        Node* node = link_at(place, value);
        add_length_to_sums(node, length);
        return iterator(node);
    }

    // Removes the segment; every following position moves back by its
    // length. The iterator moves to the next segment (the end after the last).
    void remove(iterator& it)
    {
        Node* node = it.node();
        assert(node);
        Node* next = node->successor();
        // With its own length at 0 first, unlinking it (or exchanging it with
        // its predecessor) leaves every sum right.
        add_length_to_sums(node, -length_of(node));
        m_tree.remove(iterator(node));
        it = iterator(next);
    }

    // Removes the positions [pos, pos + length): the segments at both ends
    // are split at those positions first, then every segment in between is
    // removed. A length <= 0 throws kind 0; pos and pos + length are checked
    // as by check_bounds. Returns the position reached (the start of the
    // removed range, where the following text now begins).
    K remove(K pos, K length, bool clamp = false)
    {
        if (cmp(length, 0) <= 0)
            throw ZubPosTreeException<K>{0, length};
        K p;
        check_bounds(pos, p, clamp);
        K e;
        check_bounds(p + length, e, clamp);
        K s;
        iterator it = find(p, &s, false);
        if (it && cmp(s, p) < 0)
            split_at(it, p - s, false);
        iterator last = find(e, &s, false);
        if (last && cmp(s, e) < 0)
            split_at(last, e - s, true);
        it = find(p, &s, false);
        K remaining = e - p;
        while (it && cmp(remaining, 0) > 0)
        {
            remaining -= length_of(it.node());
            remove(it);
        }
        return p;
    }

    // Cuts the iterator's segment at offset from its start. Nothing when
    // offset is 0. With first_part_new, a new segment of length offset is
    // linked before the node, which keeps the second part; otherwise a new
    // segment of length L - offset is linked after it, the node keeps the
    // first part and the iterator moves to the new node. The split hook gets
    // (offset, L, node, first part, second part). Returns the place
    // immediately before the second part. An offset below 0 or above the
    // segment's length throws kind 0 with the offset; a node not held by its
    // parent throws the integer 1.
    SPlace split_at(iterator& it, K offset, bool first_part_new = false)
    {
        Node* node = it.node();
        assert(node);
        check_linked(node);
        if (cmp(offset, 0) == 0)
            return hole(node, true);
        K length = length_of(node);
        if (cmp(offset, 0) < 0 || cmp(offset, length) > 0)
            throw ZubPosTreeException<K>{0, offset};
        if (first_part_new)
        {
            Node* first = link_at(hole(node, true), V());
            add_length_to_sums(first, offset);
            if (m_split_hook)
                m_split_hook(offset, length, iterator(node), iterator(first), iterator(node),
                             m_user);
            add_length_to_sums(node, -offset);
            return hole(node, true);
        }
        Node* second = link_at(hole(node, false), V());
        add_length_to_sums(second, length - offset);
        if (m_split_hook)
            m_split_hook(offset, length, iterator(node), iterator(node), iterator(second), m_user);
        add_length_to_sums(node, offset - length);
        it = iterator(second);
        return hole(second, true);
    }

    // Changes the node's own length by delta: delta is added to the sum of the
    // node and of every ancestor up to the root.
    static void add_length_to_sums(Node* node, K delta)
    {
        for (; node; node = node->parent)
            node->value.first += delta;
    }
    static void add_length_to_sums(iterator it, K delta) { add_length_to_sums(it.node(), delta); }

    // The segment's own length.
    static K length_of(const Node* node)
    {
        return node->value.first - sum(node->left) - sum(node->right);
    }
    static K length_of(iterator it) { return length_of(it.node()); }
    // The position where the segment starts (walks up to the root).
    static K start_of(iterator it)
    {
        const Node* n = it.node();
        K start = sum(n->left);
        for (const Node* p = n->parent; p; n = p, p = p->parent)
        {
            if (p->right == n)
                start += p->value.first - sum(p->right);
        }
        return start;
    }
    // The sum of every length: the end of the last segment.
    K total() const { return sum(m_tree.Root().node()); }

    iterator Begin() const { return m_tree.Begin(); }
    iterator Last() const { return m_tree.Last(); }
    iterator Root() const { return m_tree.Root(); }
    static iterator End() { return Tree::End(); }
    uint32_t nb_elem() const { return m_tree.nb_elem(); }
    bool is_empty() const { return m_tree.is_empty(); }
    // Destroys every segment.
    void empty() { m_tree.empty(); }

    const Tree& tree() const { return m_tree; }
    LengthComparator length_comparator() const { return m_length_cmp; }
    SplitHook split_hook() const { return m_split_hook; }
    JoinHook join_hook() const { return m_join_hook; }
    void* user_data() const { return m_user; }

private:
    static int compare_lengths(K a, K b, void*) { return a < b ? -1 : (b < a ? 1 : 0); }
    int cmp(K a, K b) const { return m_length_cmp(a, b, m_user); }

    static K sum(const Node* n) { return n ? n->value.first : K(0); }

    static SPlace hole(Node* node, bool before)
    {
        SPlace place;
        Tree::FindHole(node, before, place.parent, place.as_left);
        return place;
    }
    // A node of own length 0 holding value, linked at place and re-balanced;
    // its length is given afterwards with add_length_to_sums.
    Node* link_at(const SPlace& place, const V& value)
    {
        return m_tree.InsertAt(Pair(K(0), value), place.parent, place.as_left);
    }
    void check_linked(const Node* node) const
    {
        const Node* parent = node->parent;
        if (parent ? (parent->left != node && parent->right != node) : m_tree.Root().node() != node)
            throw 1;
    }

    // After x was rotated down and its child y took its place: y covers what
    // x covered, and x loses y's part except the subtree that moved to it.
    static void on_rotation(bool left, Node* x, Node* y, void*)
    {
        K x_sum = x->value.first;
        K y_sum = y->value.first;
        Node* moved = left ? x->right : x->left;
        x->value.first = x_sum - y_sum + sum(moved);
        y->value.first = x_sum;
    }

    // After a and b exchanged places: each takes the other's sum, then the
    // difference of their own lengths is carried up from each, so that every
    // node keeps its own length.
    static void on_swap(Node* a, Node* b, void*)
    {
        K a_length = a->value.first - former_children_sum(a, b);
        K b_length = b->value.first - former_children_sum(b, a);
        std::swap(a->value.first, b->value.first);
        add_length_to_sums(a, a_length - b_length);
        add_length_to_sums(b, b_length - a_length);
    }
    // The sum of x's children before the exchange: they are now other's
    // children, except that when x was other's parent, other now has x where
    // it stood itself.
    static K former_children_sum(const Node* x, const Node* other)
    {
        K total = 0;
        for (const Node* c : {other->left, other->right})
            total += c == x ? other->value.first : sum(c);
        return total;
    }

    LengthComparator m_length_cmp;
    SplitHook m_split_hook;
    JoinHook m_join_hook;
    void* m_user;
    Tree m_tree;
};
