// ZubDAG<T> and ZubDAGNode<T>: a graph of reference-counted nodes, each pointing at its
// parent, so that many chains (stacks) share their common lower parts. A node lives while a
// holder (a ZubSmartPtr) or a child refers to it; when its count falls to 0 its graph frees
// it and releases its parent, in a loop, so that freeing a chain of any length never
// recurses.
//
// Ownership: the graph allocates and frees the nodes and must outlive them; it keeps the
// memory of up to 65536 freed nodes for reuse. Counts are not
// atomic: a graph and its nodes belong to one thread at a time.
#pragma once

#include "Zub/zublib/core/ZubSmartPtr.h"

#include <cassert>
#include <cstdint>
#include <new>
#include <utility>

template <class T>
class ZubDAG;

template <class T>
class ZubDAGNode
{
public:
    using Ptr = ZubSmartPtr<ZubDAGNode>;

    ZubDAGNode(const ZubDAGNode&) = delete;
    ZubDAGNode& operator=(const ZubDAGNode&) = delete;

    // The count protocol of ZubSmartPtr; n is ignored. release is true when the node was
    // freed.
    void add_ref(int n = 0)
    {
        (void)n;
        ++m_ref_count;
    }
    bool release(int n = 0)
    {
        (void)n;
        assert(m_ref_count > 0);
        if (--m_ref_count != 0)
            return false;
        m_graph->free_chain(this);
        return true;
    }
    std::int32_t get_ref_count() const { return m_ref_count; }

    ZubDAG<T>* graph() const { return m_graph; }
    // The node below, null at the bottom (borrowed).
    ZubDAGNode* parent() const { return m_parent.pointer(); }

    T entry;

private:
    friend class ZubDAG<T>;

    ZubDAGNode(ZubDAG<T>* graph, T value, ZubDAGNode* parent)
        : entry(std::move(value)), m_graph(graph), m_parent(parent)
    {
    }
    ~ZubDAGNode() = default;

    std::int32_t m_ref_count = 0;
    ZubDAG<T>* m_graph;
    Ptr m_parent;
};

template <class T>
class ZubDAG
{
public:
    using Node = ZubDAGNode<T>;

    ZubDAG() = default;
    ZubDAG(const ZubDAG&) = delete;
    ZubDAG& operator=(const ZubDAG&) = delete;
    // Every node must have been freed before.
    ~ZubDAG()
    {
        assert(m_live == 0);
        while (m_spare)
        {
            Spare* next = m_spare->next;
            ::operator delete(m_spare);
            m_spare = next;
        }
    }

    // A new node holding `entry` over `parent` (may be null; it gains a reference). The node
    // starts at count 0: its first holder takes it. Null when memory is exhausted.
    Node* make_node(T entry, Node* parent)
    {
        void* memory = m_spare;
        if (memory)
        {
            m_spare = m_spare->next;
            --m_spares;
        }
        else
        {
            memory = ::operator new(sizeof(Node), std::nothrow);
            if (!memory)
                return nullptr;
        }
        ++m_live;
        return new (memory) Node(this, std::move(entry), parent);
    }

    // Nodes allocated and not yet freed.
    std::uint64_t live_nodes() const { return m_live; }

private:
    friend class ZubDAGNode<T>;

    // Frees `node` (count 0) and every parent whose last reference was the child freed
    // before it. The parent is held by one extra count while its child goes, so dropping
    // the child's pointer never reaches the recursive release.
    void free_chain(Node* node)
    {
        while (node)
        {
            Node* parent = node->m_parent.pointer();
            if (parent)
            {
                ++parent->m_ref_count;
                node->m_parent.empty();
            }
            node->~Node();
            --m_live;
            if (m_spares < k_kept_spares)
            {
                m_spare = new (static_cast<void*>(node)) Spare{m_spare};
                ++m_spares;
            }
            else
            {
                ::operator delete(static_cast<void*>(node));
            }
            node = parent && --parent->m_ref_count == 0 ? parent : nullptr;
        }
    }

    // Freed nodes' memory kept for the next nodes (a parse frees and makes nodes at the
    // same pace), at most k_kept_spares of them.
    struct Spare
    {
        Spare* next;
    };
    static_assert(sizeof(Spare) <= sizeof(Node), "a spare fits in a node");
    static constexpr std::uint32_t k_kept_spares = 65536;

    std::uint64_t m_live = 0;
    Spare* m_spare = nullptr;
    std::uint32_t m_spares = 0;
};
