// ZubDescStrPool: an arena that gives many small strings owned storage packed into
// shared blocks.
#pragma once

#include "Zub/zublib/core/ZubDesc.h"
#include "Zub/zublib/core/ZubDescStr.h"

#include <cstdint>

// A stored string shares the pool's current block through the ordinary reference count,
// so a block lives as long as the pool or any string stored in it. Strings are placed at
// the block's fill position aligned to their code-unit size, optionally followed by one
// zero unit. Not synchronised: a pool belongs to one thread or to the structure that owns
// it (strings stored in it may be shared as usual).
class ZubDescStrPool
{
public:
    // Blocks of `block_size` bytes; `zero_terminate` adds one zero unit after each string
    // packed into a block.
    explicit ZubDescStrPool(std::uint32_t block_size = 4096, bool zero_terminate = false) noexcept
        : m_block_size(block_size), m_zero_terminate(zero_terminate)
    {
    }

    // Releases the current block (strings stored in it keep it alive) and sets the block
    // size in bytes; the next store starts a new block.
    void reset(std::uint32_t block_size) noexcept;
    // Makes `str` own its bytes and returns it: a string already in the current block, or
    // (without `throw_on_failure`) already the only owner of a block and longer than 16
    // bytes, is left as it is; a string shorter than the block size (with its terminator)
    // is copied into the pool's block; others get a private copy. When memory runs out the
    // string keeps its old bytes, or ZubError 1024 is thrown with `throw_on_failure`.
    ZubDescStr& store(ZubDescStr& str, bool throw_on_failure = true);

    bool get_zero_terminate() const noexcept { return m_zero_terminate; }
    void set_zero_terminate(bool zero_terminate) noexcept { m_zero_terminate = zero_terminate; }
    std::uint32_t get_block_size() const noexcept { return m_block_size; }

private:
    // The current block (length = the block size), or empty.
    ZubDesc m_block;
    // Bytes of the current block in use.
    std::uint32_t m_fill = 0;
    // The current block's bytes (written in place although strings share the block: only
    // the unused part past m_fill is written).
    std::uint8_t* m_bytes = nullptr;
    std::uint32_t m_block_size;
    bool m_zero_terminate;
};
