// Zub::NoFreeAllocator: a block allocator for containers that are filled once
// and thrown away whole; elements are never freed one by one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>

namespace Zub
{

// Hands out T-sized slots from blocks of a fixed byte size. deallocate does
// nothing: every block is freed when the allocator is destroyed, so the
// allocator must outlive every object it handed out (a container holding it
// by value does). Single-thread object.
//
// Copying gives a new, empty allocator with the same block size: blocks
// belong to one allocator, never shared. Allocation failure throws
// std::bad_alloc.
template <class T>
class NoFreeAllocator
{
public:
    using value_type = T;

    // block_size: usable bytes per block. A block smaller than one T holds one T.
    explicit NoFreeAllocator(std::size_t block_size)
        : m_block_size(block_size), m_per_block(std::max<std::size_t>(1, block_size / sizeof(T)))
    {
    }
    NoFreeAllocator(const NoFreeAllocator& other) : NoFreeAllocator(other.m_block_size) {}
    NoFreeAllocator(NoFreeAllocator&& other) noexcept
        : m_block_size(other.m_block_size), m_per_block(other.m_per_block),
          m_blocks(other.m_blocks), m_used(other.m_used)
    {
        other.m_blocks = nullptr;
        other.m_used = kFull;
    }
    // Blocks cannot change hands while their owner holds objects in them.
    NoFreeAllocator& operator=(const NoFreeAllocator&) = delete;
    NoFreeAllocator& operator=(NoFreeAllocator&&) = delete;
    ~NoFreeAllocator() { release_all(); }

    // Room for n contiguous T (uninitialised). n larger than a block gets a
    // block of its own.
    T* allocate(std::size_t n)
    {
        if (n == 0)
            n = 1;
        if (n > m_per_block)
        {
            // Kept behind the newest block so that the newest block's room is not lost.
            Block* block = new_block(n);
            if (m_blocks)
            {
                block->next = m_blocks->next;
                m_blocks->next = block;
            }
            else
            {
                block->next = nullptr;
                m_blocks = block;
                m_used = kFull;
            }
            return slots(block);
        }
        if (m_used > m_per_block - n)
        {
            Block* block = new_block(m_per_block);
            block->next = m_blocks;
            m_blocks = block;
            m_used = 0;
        }
        T* slot = slots(m_blocks) + m_used;
        m_used += n;
        return slot;
    }

    // Nothing: slots are reclaimed with the whole allocator.
    void deallocate(T*, std::size_t) noexcept {}

    // Usable bytes per block, as given at construction.
    std::size_t block_size() const noexcept { return m_block_size; }
    // Number of blocks held.
    std::size_t block_count() const noexcept
    {
        std::size_t n = 0;
        for (Block* b = m_blocks; b; b = b->next)
            ++n;
        return n;
    }

private:
    struct Block
    {
        Block* next;
    };

    static constexpr std::size_t kAlign = std::max(alignof(T), alignof(Block));
    // The link word, padded so that the slots after it are aligned for T.
    static constexpr std::size_t kHeader = (sizeof(Block) + kAlign - 1) / kAlign * kAlign;
    static constexpr std::size_t kFull = SIZE_MAX;

    static T* slots(Block* block)
    {
        return reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(block) + kHeader);
    }

    Block* new_block(std::size_t n)
    {
        if (n > (SIZE_MAX - kHeader) / sizeof(T))
            throw std::bad_alloc();
        void* raw = ::operator new(kHeader + n * sizeof(T), std::align_val_t(kAlign));
        return ::new (raw) Block{nullptr};
    }

    void release_all() noexcept
    {
        while (m_blocks)
        {
            Block* next = m_blocks->next;
            ::operator delete(static_cast<void*>(m_blocks), std::align_val_t(kAlign));
            m_blocks = next;
        }
        m_used = kFull;
    }

    std::size_t m_block_size;
    std::size_t m_per_block;
    Block* m_blocks = nullptr;  // newest first
    std::size_t m_used = kFull; // slots taken in the newest block; "full" opens a block
};

} // namespace Zub
