// zub_advise_large_block: asks the system to back a large heap block with huge pages.
//
// Blocks of several megabytes that are read at random (hash tables, whole texts, line
// tables) otherwise cost a page fault every 4 KiB when first written and a TLB miss on
// most reads. Only advice: the contents and the block's ownership do not change, and
// nothing happens where the system has no such advice or refuses it. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

// Blocks below this size are left as they are.
inline constexpr std::size_t zub_large_block_bytes = std::size_t(4) << 20;

// The whole pages inside [data, data + size), when size is zub_large_block_bytes or more.
inline void zub_advise_large_block(void* data, std::size_t size) noexcept
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (data == nullptr || size < zub_large_block_bytes)
        return;
    constexpr std::uintptr_t page = 4096;
    const auto start = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(page - 1);
    if (end > start)
        (void)madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}
