// CZUBList: doubly linked list that owns its nodes; its node, its iterator and
// NodePtrCmp, the node comparison of its sort.
#pragma once

#include "Zub/zublib/core/ZubSort.h"

#include <type_traits>
#include <utility>
#include <vector>

// One element and its links (null at either end). Owned by its list while
// chained; its address never changes, so node pointers and iterators stay
// valid until the node is freed.
template <class T>
struct CZUBListNode
{
    T value{};
    CZUBListNode* previous = nullptr;
    CZUBListNode* next = nullptr;
};

// Position in a list: one node pointer; the end position is the null node.
// Does not keep the node alive.
template <class T>
class CZUBListIterator
{
public:
    using Node = CZUBListNode<T>;

    CZUBListIterator() noexcept = default;
    CZUBListIterator(Node* node) noexcept : m_node(node) {}

    // The node (null at the end).
    Node* node() const noexcept { return m_node; }
    // The node's value; the iterator must not be at the end.
    T& operator*() const noexcept { return m_node->value; }
    T* operator->() const noexcept { return &m_node->value; }

    CZUBListIterator& operator++() noexcept
    {
        m_node = m_node->next;
        return *this;
    }
    CZUBListIterator& operator--() noexcept
    {
        m_node = m_node->previous;
        return *this;
    }
    bool operator==(const CZUBListIterator& other) const noexcept { return m_node == other.m_node; }
    bool operator!=(const CZUBListIterator& other) const noexcept { return m_node != other.m_node; }

private:
    Node* m_node = nullptr;
};

// Three-way comparison of two list nodes by their values through Order
// (order(x, y) -> negative, 0, positive). Holds a reference to the order.
template <class Order>
struct NodePtrCmp
{
    Order& order;

    template <class Node>
    int operator()(const Node* a, const Node* b) const
    {
        return order(a->value, b->value);
    }
};

// Doubly linked list in insertion order. Owns its nodes: they are allocated
// one by one with new and destroyed with the list. Code holding a node may
// unlink it (unchain, remove_node). Allocation failures and exceptions of T's
// copies pass to the caller; an operation that throws leaves the list as it
// was. No locking: the owner's lock protects it.
template <class T>
class CZUBList
{
public:
    using Node = CZUBListNode<T>;
    using Iterator = CZUBListIterator<T>;

    // The shared end position (null node).
    static inline const Iterator m_end{};

    CZUBList() noexcept = default;
    // Copies each element of other, in order.
    CZUBList(const CZUBList& other)
    {
        try
        {
            for (Node* node = other.m_first; node; node = node->next)
                AddTail(node->value);
        }
        catch (...)
        {
            Empty();
            throw;
        }
    }
    CZUBList(CZUBList&& other) noexcept { take(other); }
    // Replaces the elements with copies of other's; self-assignment changes nothing.
    CZUBList& operator=(const CZUBList& other)
    {
        if (this != &other)
        {
            CZUBList copy(other);
            Empty();
            take(copy);
        }
        return *this;
    }
    CZUBList& operator=(CZUBList&& other) noexcept
    {
        if (this != &other)
        {
            Empty();
            take(other);
        }
        return *this;
    }
    ~CZUBList() { Empty(); }

    // First node (End when empty).
    Iterator Begin() const noexcept { return Iterator(m_first); }
    const Iterator& End() const noexcept { return m_end; }
    // Last node (End when empty).
    Iterator Last() const noexcept { return Iterator(m_last); }
    // The null node, the end of every list.
    static Node* null() noexcept { return nullptr; }

    // Number of elements.
    int Count() const noexcept { return m_count; }
    bool is_empty() const noexcept { return m_count == 0; }

    // Links a node that no list holds after the last one; the list owns it
    // from then on. Returns the previous last node (null when the list was empty).
    Node* chain_at_end(Node* node) noexcept
    {
        Node* old_last = m_last;
        node->next = nullptr;
        node->previous = old_last;
        (old_last ? old_last->next : m_first) = node;
        m_last = node;
        ++m_count;
        return old_last;
    }
    // Links a node that no list holds before the first one; the list owns it
    // from then on. Returns the previous first node (null when the list was empty).
    Node* chain_at_front(Node* node) noexcept
    {
        Node* old_first = m_first;
        node->previous = nullptr;
        node->next = old_first;
        (old_first ? old_first->previous : m_last) = node;
        m_first = node;
        ++m_count;
        return old_first;
    }
    // Links a node that no list holds before `position`, a node of this list (null: at
    // the end); the list owns it from then on.
    void chain_before(Node* node, Node* position) noexcept
    {
        if (!position)
        {
            chain_at_end(node);
            return;
        }
        node->next = position;
        node->previous = position->previous;
        (position->previous ? position->previous->next : m_first) = node;
        position->previous = node;
        ++m_count;
    }
    // Unlinks a node of this list without freeing it; the caller owns it then.
    Node* unchain(Node* node) noexcept
    {
        (node->previous ? node->previous->next : m_first) = node->next;
        (node->next ? node->next->previous : m_last) = node->previous;
        node->previous = node->next = nullptr;
        --m_count;
        return node;
    }
    // Unlinks and frees a node of this list.
    void remove_node(Node* node) noexcept { free_node(unchain(node)); }

    // Appends a copy of value; returns its node.
    Node* AddTail(const T& value)
    {
        Node* node = filled_node(value);
        chain_at_end(node);
        return node;
    }
    // The same as AddTail, for lists of pointers.
    Node* insert(const T& value) { return AddTail(value); }
    // Prepends a copy of value; returns its node.
    Node* AddHead(const T& value)
    {
        Node* node = filled_node(value);
        chain_at_front(node);
        return node;
    }
    // Appends a default-constructed value; returns its node.
    Node* NewEmptyTail()
    {
        Node* node = new_node();
        chain_at_end(node);
        return node;
    }

    // An unchained node holding a default-constructed value; the caller owns it.
    static Node* new_node() { return new Node(); }
    // Destroys and frees an unchained node (null is ignored).
    static void free_node(Node* node) noexcept { delete node; }

    // Destroys and frees every node.
    void Empty() noexcept
    {
        Node* node = m_first;
        m_first = m_last = nullptr;
        m_count = 0;
        while (node)
        {
            Node* next = node->next;
            free_node(node);
            node = next;
        }
    }

    // True when a and b differ: the equality of element searches. Element
    // types with an equality of their own specialise this member.
    static bool NotEqualObjects(const T& a, const T& b, void* user)
    {
        (void)user;
        return !(a == b);
    }
    // First node whose value equals value (NotEqualObjects false), or null.
    Node* find_node(const T& value, void* user = nullptr) const
    {
        for (Node* node = m_first; node; node = node->next)
        {
            if (!NotEqualObjects(node->value, value, user))
                return node;
        }
        return nullptr;
    }

    // Sorts ascending by order(x, y) with quick_sort (not stable: equal values
    // may change places). Nodes are relinked, not copied, so node pointers and
    // iterators keep designating the same values. False only when quick_sort
    // failed, in which case every node is still in the list in some order. An
    // exception from order leaves the list unchanged.
    template <class Order = ZubComparator<T>>
    bool Sort(Order&& order = Order())
    {
        if (m_count < 2)
            return true;
        std::vector<Node*> nodes;
        nodes.reserve(static_cast<std::size_t>(m_count));
        for (Node* node = m_first; node; node = node->next)
            nodes.push_back(node);
        NodePtrCmp<std::remove_reference_t<Order>> compare{order};
        ZubAssignSwapper<Node*> swapper;
        bool sorted = quick_sort(nodes, m_count, compare, swapper);
        m_first = m_last = nullptr;
        m_count = 0;
        for (Node* node : nodes)
            chain_at_end(node);
        return sorted;
    }

private:
    Node* filled_node(const T& value)
    {
        Node* node = new_node();
        try
        {
            node->value = value;
        }
        catch (...)
        {
            free_node(node);
            throw;
        }
        return node;
    }

    // Takes other's nodes; other becomes empty. This list must be empty.
    void take(CZUBList& other) noexcept
    {
        m_first = std::exchange(other.m_first, nullptr);
        m_last = std::exchange(other.m_last, nullptr);
        m_count = std::exchange(other.m_count, 0);
    }

    Node* m_first = nullptr;
    Node* m_last = nullptr;
    int m_count = 0;
};
