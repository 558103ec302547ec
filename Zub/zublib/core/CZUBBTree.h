// CZUBBTree: a B-tree of unique keys (a 2-3 tree with N = 3) whose Find takes
// a criterion (less, less-or-equal, equal, greater-or-equal, greater).
#pragma once

#include "Zub/zublib/core/ZubSort.h"

#include <cstdint>
#include <utility>

// The default key comparison of the B-tree: CZUBComparator<K>::Compare; the
// user data is ignored.
template <class K>
int CZUBBTreeDefaultCompare(const K& a, const K& b, void* user)
{
    (void)user;
    return CZUBComparator<K>::Compare(a, b);
}

// One node. Inner nodes use children 0 to count; child i holds the keys below
// key i and child i + 1 those above it. Leaves keep every child null.
template <class K, int N>
struct CZUBBTreeNode
{
    static_assert(N >= 3, "a B-tree node needs room for at least two keys");

    uint8_t leaf = 1;  // 1 for a leaf, 0 for an inner node
    uint8_t count = 0; // keys in use; 0 only in the empty root
    K keys[N - 1]{};   // ascending
    CZUBBTreeNode* children[N]{};
    CZUBBTreeNode* parent = nullptr; // null for the root
};

// {node, index}: the key is node->keys[index]. The end is {null, -1}.
// Valid until the next Add, Remove, Empty or MoveTo of its tree.
template <class K, int N>
struct CZUBBTreeIterator
{
    using Node = CZUBBTreeNode<K, N>;

    Node* node = nullptr;
    int32_t index = -1;

    // The key; undefined on the end iterator.
    const K& operator*() const { return node->keys[index]; }
    const K* operator->() const { return &node->keys[index]; }

    bool IsEnd() const { return node == nullptr; }

    // Next key in ascending order; the end after the greatest. The end stays the end.
    CZUBBTreeIterator& operator++()
    {
        if (node)
            *this = Successor(node, index);
        return *this;
    }
    // Previous key; the end before the smallest. The end stays the end.
    CZUBBTreeIterator& operator--()
    {
        if (node)
            *this = Predecessor(node, index);
        return *this;
    }

    friend bool operator==(const CZUBBTreeIterator& a, const CZUBBTreeIterator& b)
    {
        return a.node == b.node && (a.node == nullptr || a.index == b.index);
    }

    // Position of the next key after the gap before key `gap` of a leaf
    // (gap = count is the gap after its last key).
    static CZUBBTreeIterator AfterGap(Node* leaf, int gap)
    {
        if (gap < leaf->count)
            return {leaf, gap};
        return Climb(leaf, false);
    }
    // Position of the key before the gap before key `gap` of a leaf.
    static CZUBBTreeIterator BeforeGap(Node* leaf, int gap)
    {
        if (gap > 0)
            return {leaf, gap - 1};
        return Climb(leaf, true);
    }

    static CZUBBTreeIterator Successor(Node* n, int i)
    {
        if (!n->leaf)
        {
            Node* c = n->children[i + 1];
            while (!c->leaf)
                c = c->children[0];
            return {c, 0};
        }
        return AfterGap(n, i + 1);
    }
    static CZUBBTreeIterator Predecessor(Node* n, int i)
    {
        if (!n->leaf)
        {
            Node* c = n->children[i];
            while (!c->leaf)
                c = c->children[c->count];
            return {c, c->count - 1};
        }
        return BeforeGap(n, i);
    }

private:
    // From the left (backward) or right edge of a subtree, the first ancestor
    // key on that side; the end when there is none.
    static CZUBBTreeIterator Climb(Node* n, bool backward)
    {
        while (Node* p = n->parent)
        {
            int c = 0;
            while (p->children[c] != n)
                ++c;
            if (backward && c > 0)
                return {p, c - 1};
            if (!backward && c < p->count)
                return {p, c};
            n = p;
        }
        return {};
    }
};

// Find criteria: which key Find gives relative to the searched one.
enum TZBTFindCriterium
{
    TZBT_LESS = 0,          // greatest key < searched
    TZBT_LESS_OR_EQUAL = 1, // greatest key <= searched
    TZBT_EQUAL = 2,         // key == searched
    TZBT_GREATER_OR_EQUAL = 3,
    TZBT_GREATER = 4,
};

// B-tree of unique keys under a three-way compare function. Nodes come from
// operator new: an allocation failure throws std::bad_alloc and leaves the tree
// as it was. Not thread-safe: one thread at a time, readers included.
template <class K, int N = 3>
class CZUBBTree
{
public:
    using Node = CZUBBTreeNode<K, N>;
    using Iterator = CZUBBTreeIterator<K, N>;
    using compare_fn = int (*)(const K& a, const K& b, void* user);

    // Empty tree (an empty leaf as root). compare(a, b, user) returns negative,
    // 0 or positive; keys are unique under it.
    explicit CZUBBTree(compare_fn compare = &CZUBBTreeDefaultCompare<K>, void* user = nullptr)
        : m_root(new Node), m_compare(compare), m_user(user)
    {
    }

    // Copies every node, the count, the compare function and its user data.
    CZUBBTree(const CZUBBTree& other)
        : m_root(other.m_root ? CopySubtree(other.m_root, nullptr) : new Node),
          m_count(other.m_count), m_compare(other.m_compare), m_user(other.m_user)
    {
    }

    // Makes this a copy of other, compare function included; on allocation
    // failure this tree is unchanged.
    CZUBBTree& operator=(const CZUBBTree& other)
    {
        if (this != &other)
        {
            Node* root = other.m_root ? CopySubtree(other.m_root, nullptr) : new Node;
            FreeSubtree(m_root);
            m_root = root;
            m_count = other.m_count;
            m_compare = other.m_compare;
            m_user = other.m_user;
        }
        return *this;
    }

    ~CZUBBTree() { FreeSubtree(m_root); }

    // Frees every node and puts a new empty leaf as root; count 0.
    void Empty()
    {
        Node* fresh = new Node;
        FreeSubtree(m_root);
        m_root = fresh;
        m_count = 0;
    }

    // Hands this tree's nodes to other (whose own nodes are freed). Each tree
    // keeps its compare function. This tree is left without nodes: it reads as
    // empty, and Add, Empty or destruction may follow.
    void MoveTo(CZUBBTree& other)
    {
        if (&other == this)
            return;
        FreeSubtree(other.m_root);
        other.m_root = m_root;
        other.m_count = m_count;
        m_root = nullptr;
        m_count = 0;
    }

    // Inserts key; false (nothing changed) when an equal key is present.
    bool Add(const K& key)
    {
        if (!m_root)
            m_root = new Node;
        Node* node;
        int index;
        if (Search(key, node, index))
            return false;
        InsertAt(node, index, key);
        ++m_count;
        return true;
    }

    // Removes the key equal to key; false when there is none.
    bool Remove(const K& key)
    {
        Node* node;
        int index;
        if (!m_root || !Search(key, node, index))
            return false;
        if (!node->leaf)
        {
            // Take the in-order predecessor's place and remove it from its leaf.
            Node* leaf = node->children[index];
            while (!leaf->leaf)
                leaf = leaf->children[leaf->count];
            node->keys[index] = leaf->keys[leaf->count - 1];
            node = leaf;
            index = leaf->count - 1;
        }
        for (int i = index; i + 1 < node->count; ++i)
            node->keys[i] = node->keys[i + 1];
        --node->count;
        --m_count;
        Rebalance(node);
        return true;
    }

    // The key chosen by the criterion relative to key; the end when none qualifies.
    Iterator Find(const K& key, TZBTFindCriterium criterium) const
    {
        if (!m_root)
            return End();
        Node* node;
        int index;
        if (Search(key, node, index))
        {
            switch (criterium)
            {
            case TZBT_LESS:
                return Iterator::Predecessor(node, index);
            case TZBT_GREATER:
                return Iterator::Successor(node, index);
            default:
                return {node, index};
            }
        }
        switch (criterium)
        {
        case TZBT_LESS:
        case TZBT_LESS_OR_EQUAL:
            return Iterator::BeforeGap(node, index);
        case TZBT_GREATER_OR_EQUAL:
        case TZBT_GREATER:
            return Iterator::AfterGap(node, index);
        default:
            return End();
        }
    }

    // The smallest key; the end when the tree is empty.
    Iterator Begin() const
    {
        if (m_count == 0 || !m_root)
            return End();
        Node* n = m_root;
        while (!n->leaf)
            n = n->children[0];
        return {n, 0};
    }

    static Iterator End() { return {}; }

    // Number of keys.
    int32_t nb_elem() const { return m_count; }
    bool is_empty() const { return m_count == 0; }

    // The root node (null only after MoveTo), for checks and walks.
    const Node* Root() const { return m_root; }

private:
    Node* m_root;
    int32_t m_count = 0;
    compare_fn m_compare;
    void* m_user;

    // Descends from the root. Found: the node and index of the equal key.
    // Not found: the leaf and the index where key would be inserted.
    bool Search(const K& key, Node*& node, int& index) const
    {
        Node* n = m_root;
        for (;;)
        {
            int i = 0;
            for (; i < n->count; ++i)
            {
                int c = m_compare(n->keys[i], key, m_user);
                if (c == 0)
                {
                    node = n;
                    index = i;
                    return true;
                }
                if (c > 0)
                    break;
            }
            if (n->leaf)
            {
                node = n;
                index = i;
                return false;
            }
            n = n->children[i];
        }
    }

    static int ChildIndex(const Node* parent, const Node* child)
    {
        int c = 0;
        while (parent->children[c] != child)
            ++c;
        return c;
    }

    // Inserts key at index of the leaf, splitting full nodes upwards. The nodes
    // the splits need are allocated first, so a failed allocation changes nothing.
    void InsertAt(Node* leaf, int index, const K& key)
    {
        int splits = 0;
        bool new_root = false;
        for (Node* n = leaf; n && n->count == N - 1; n = n->parent)
        {
            ++splits;
            new_root = n->parent == nullptr;
        }
        Node* spare[80];
        int spares = 0;
        try
        {
            for (; spares < splits + (new_root ? 1 : 0); ++spares)
                spare[spares] = new Node;
        }
        catch (...)
        {
            while (spares > 0)
                delete spare[--spares];
            throw;
        }

        Node* node = leaf;
        K up = key;
        Node* right = nullptr; // child to the right of `up`
        for (;;)
        {
            if (node->count < N - 1)
            {
                for (int i = node->count; i > index; --i)
                {
                    node->keys[i] = node->keys[i - 1];
                    node->children[i + 1] = node->children[i];
                }
                node->keys[index] = up;
                node->children[index + 1] = right;
                if (right)
                    right->parent = node;
                ++node->count;
                return;
            }
            // Split the full node: of its keys plus the new one, the lower part
            // stays, the upper part goes to a new sibling, the middle goes up.
            K keys[N];
            Node* kids[N + 1];
            kids[0] = node->children[0];
            for (int i = 0, j = 0; i < N; ++i)
            {
                if (i == index)
                {
                    keys[i] = up;
                    kids[i + 1] = right;
                }
                else
                {
                    keys[i] = node->keys[j];
                    kids[i + 1] = node->children[j + 1];
                    ++j;
                }
            }
            constexpr int mid = (N - 1) / 2;
            Node* sibling = spare[--spares];
            sibling->leaf = node->leaf;
            node->count = mid;
            for (int i = 0; i < mid; ++i)
                node->keys[i] = keys[i];
            for (int i = 0; i <= mid; ++i)
            {
                node->children[i] = kids[i];
                if (kids[i])
                    kids[i]->parent = node;
            }
            for (int i = mid + 1; i < N; ++i)
                node->children[i] = nullptr;
            sibling->count = static_cast<uint8_t>(N - 1 - mid);
            for (int i = mid + 1; i < N; ++i)
                sibling->keys[i - mid - 1] = keys[i];
            for (int i = mid + 1; i <= N; ++i)
            {
                sibling->children[i - mid - 1] = kids[i];
                if (kids[i])
                    kids[i]->parent = sibling;
            }
            up = keys[mid];
            right = sibling;
            Node* parent = node->parent;
            if (!parent)
            {
                Node* root = spare[--spares];
                root->leaf = 0;
                root->count = 1;
                root->keys[0] = up;
                root->children[0] = node;
                root->children[1] = sibling;
                node->parent = root;
                sibling->parent = root;
                m_root = root;
                return;
            }
            index = ChildIndex(parent, node);
            node = parent;
        }
    }

    // Restores the fill after `node` may have lost its last key.
    void Rebalance(Node* node)
    {
        while (node->count == 0)
        {
            Node* parent = node->parent;
            if (!parent)
            {
                if (!node->leaf)
                {
                    m_root = node->children[0];
                    m_root->parent = nullptr;
                    delete node;
                }
                return;
            }
            int c = ChildIndex(parent, node);
            int sep; // separator between the pair: parent->keys[sep]
            if (c == 0)
                sep = 0;
            else if (c == parent->count)
                sep = c - 1;
            else if (parent->children[c + 1]->count >= parent->children[c - 1]->count)
                sep = c;
            else
                sep = c - 1;
            Node* left = parent->children[sep];
            Node* right = parent->children[sep + 1];
            if (left->count + right->count > 1)
            {
                RotateInto(parent, sep, left, right);
                return;
            }
            // Merge right into left with the separator, then drop it from the parent.
            int lc = left->count;
            left->keys[lc] = parent->keys[sep];
            for (int i = 0; i < right->count; ++i)
                left->keys[lc + 1 + i] = right->keys[i];
            for (int i = 0; i <= right->count; ++i)
            {
                Node* kid = right->children[i];
                left->children[lc + 1 + i] = kid;
                if (kid)
                    kid->parent = left;
            }
            left->count = static_cast<uint8_t>(lc + 1 + right->count);
            delete right;
            for (int i = sep; i + 1 < parent->count; ++i)
            {
                parent->keys[i] = parent->keys[i + 1];
                parent->children[i + 1] = parent->children[i + 2];
            }
            parent->children[parent->count] = nullptr;
            --parent->count;
            node = parent;
        }
    }

    // Moves one key through the separator into whichever of the pair is empty.
    static void RotateInto(Node* parent, int sep, Node* left, Node* right)
    {
        if (left->count == 0)
        {
            left->keys[0] = parent->keys[sep];
            left->children[1] = right->children[0];
            if (left->children[1])
                left->children[1]->parent = left;
            left->count = 1;
            parent->keys[sep] = right->keys[0];
            for (int i = 0; i + 1 < right->count; ++i)
                right->keys[i] = right->keys[i + 1];
            for (int i = 0; i < right->count; ++i)
                right->children[i] = right->children[i + 1];
            right->children[right->count] = nullptr;
            --right->count;
        }
        else
        {
            right->children[1] = right->children[0];
            right->keys[0] = parent->keys[sep];
            right->children[0] = left->children[left->count];
            if (right->children[0])
                right->children[0]->parent = right;
            right->count = 1;
            left->children[left->count] = nullptr;
            parent->keys[sep] = left->keys[left->count - 1];
            --left->count;
        }
    }

    // Deep copy of a subtree; on allocation failure frees what it built and rethrows.
    static Node* CopySubtree(const Node* src, Node* parent)
    {
        Node* n = new Node;
        n->leaf = src->leaf;
        n->count = src->count;
        for (int i = 0; i < src->count; ++i)
            n->keys[i] = src->keys[i];
        n->parent = parent;
        if (!src->leaf)
        {
            try
            {
                for (int i = 0; i <= src->count; ++i)
                    n->children[i] = CopySubtree(src->children[i], n);
            }
            catch (...)
            {
                FreeSubtree(n);
                throw;
            }
        }
        return n;
    }

    static void FreeSubtree(Node* n)
    {
        if (!n)
            return;
        if (!n->leaf)
        {
            for (int i = 0; i < N; ++i)
                FreeSubtree(n->children[i]);
        }
        delete n;
    }
};
