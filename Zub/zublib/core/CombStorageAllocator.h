// Zub::CombStorageAllocator<Node> and its pool Zub::CombStorageAllocatorMemory:
// node memory for the trees and dictionaries that ask for it, taken from a
// raw comb 256 nodes at a time and recycled through a free list.
//
// Single-thread objects: the pool's count changes with plain increments, not
// atomically, because one thread owns a pool and every container sharing it.
// Nodes go back to the system only when the pool is destroyed.
#pragma once

#include "Zub/zublib/core/RawCombStorage.h"
#include "Zub/zublib/core/ZubSmartPtr.h"

#include <cstdint>
#include <new>
#include <utility>

namespace Zub
{

class CombStorageAllocatorMemory
{
public:
    // A pool of nodes of node_size bytes (at least the size of a pointer),
    // blocks of 256 nodes, nothing allocated yet.
    explicit CombStorageAllocatorMemory(uint32_t node_size)
        : m_comb(node_size > sizeof(void*) ? node_size : uint32_t(sizeof(void*)), 8, 0, 0)
    {
    }
    CombStorageAllocatorMemory(const CombStorageAllocatorMemory&) = delete;
    CombStorageAllocatorMemory& operator=(const CombStorageAllocatorMemory&) = delete;
    virtual ~CombStorageAllocatorMemory() = default;

    // Reference-count protocol (n ignored); plain counts, see above. The
    // release that drops the count from 1 deletes the pool with its comb.
    virtual void add_ref(int n = 0)
    {
        (void)n;
        ++m_ref_count;
    }
    virtual bool release(int n = 0)
    {
        (void)n;
        if (--m_ref_count != 0)
            return false;
        delete this;
        return true;
    }
    int32_t get_ref_count() const { return m_ref_count; }

    // Uninitialised memory for one node: the last freed node, else a new one
    // from the comb; null on exhausted memory.
    void* pop()
    {
        if (m_free_head)
        {
            void* node = m_free_head;
            m_free_head = *static_cast<void**>(node);
            return node;
        }
        return m_comb.new_top();
    }
    // Returns a node (already destroyed by its owner) to the free list.
    void push(void* node)
    {
        *static_cast<void**>(node) = m_free_head;
        m_free_head = node;
    }

    // Nodes handed out by the comb so far (in use or free).
    uint32_t nb_nodes() const { return m_comb.nb_elem(); }

private:
    int32_t m_ref_count = 0;
    void* m_free_head = nullptr;
    RawCombStorage m_comb;
};

// Node allocator of one container; copies share the pool (on one thread).
template <class Node>
class CombStorageAllocator
{
public:
    // A new empty pool; when even that cannot be allocated, every allocate
    // returns null.
    CombStorageAllocator() : m_memory(new (std::nothrow) CombStorageAllocatorMemory(sizeof(Node)))
    {
    }

    // Memory for one Node, uninitialised; null on exhausted memory.
    void* allocate() { return m_memory ? m_memory->pop() : nullptr; }
    // Gives back memory from allocate (the Node already destroyed).
    void deallocate(void* node) { m_memory->push(node); }

    // A Node constructed from args in pool memory; null on exhausted memory.
    template <class... Args>
    Node* create(Args&&... args)
    {
        void* memory = allocate();
        return memory ? new (memory) Node(std::forward<Args>(args)...) : nullptr;
    }
    // Destroys a node made by create and returns its memory to the pool.
    void destroy(Node* node)
    {
        if (!node)
            return;
        node->~Node();
        deallocate(node);
    }

    CombStorageAllocatorMemory* memory() const { return m_memory.pointer(); }

private:
    ZubSmartPtr<CombStorageAllocatorMemory> m_memory;
};

} // namespace Zub
