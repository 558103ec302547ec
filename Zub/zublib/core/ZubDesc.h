// ZubDesc: a byte-text descriptor that either shares a reference-counted block
// (copy-on-write) or borrows memory it does not own.
#pragma once

#include <atomic>
#include <cstdint>

// Units: every position, length and capacity here is in bytes (0-based, half-open).
// Lengths are 32-bit, so one descriptor covers less than 4 GiB.
//
// Ownership: in owned mode the descriptor holds one count on a shared `Block`; copies
// and substrings share the block. In borrowed mode it points at external bytes that the
// borrower guarantees to outlive it; borrowed bytes are never written. Bytes of a block
// whose count is above 1 are never written: every writing operation detaches first.
//
// Threads: block counts change by atomic add, so descriptors sharing a block may be
// copied, read and destroyed on different threads. One descriptor object is written by
// one thread at a time, and must not be written while another thread copies it
// (detaching tests the count without a lock).
//
// Failure: allocation failures give false (or null) and leave the text unchanged;
// nothing here throws.
class ZubDesc
{
public:
    // Shared storage referenced by every descriptor that shares it: one allocation holding
    // the block and its bytes right after it, or (adopted bytes) the block alone with an
    // array allocated with new[]. Freed (bytes first) when the count drops to 0.
    struct Block
    {
        std::atomic<std::int32_t> ref_count;
        std::uint8_t* bytes;
        std::uint32_t capacity;
        bool adopted = false; // `bytes` is an array of its own
    };

    // Position words from this value up mark borrowed mode; the word is then the bitwise
    // complement of k, the number of zero bytes known to follow the text (0..8).
    static constexpr std::uint32_t BORROWED_LIMIT = 0xFFFFFFF7u;
    static constexpr std::uint32_t MAX_ZERO_COUNT = 8;

    // Owned mode, no block, length 0.
    ZubDesc() noexcept = default;
    // Shares the source (one more count on its block in owned mode).
    ZubDesc(const ZubDesc& other) noexcept;
    // Takes the source's storage; the source is left owned, without block, empty.
    ZubDesc(ZubDesc&& other) noexcept;
    // Shares the source: counts the source's block before releasing its own, then copies
    // the three words. Assignment to itself does nothing.
    ZubDesc& operator=(const ZubDesc& other) noexcept;
    ZubDesc& operator=(ZubDesc&& other) noexcept;
    ~ZubDesc() { empty(); }

    // Releases the block (freed when the count drops to 0); storage null, length 0. The
    // position word is left as it was.
    void empty() noexcept;
    // Length 0; the block is kept (an empty descriptor may still hold a block).
    void clear() noexcept { m_length = 0; }
    // Releases the block, then borrows `byte_length` bytes at `bytes`, of which `zero_count`
    // (0..8, clamped) zero bytes are known to follow.
    void set_static(const void* bytes, std::uint32_t byte_length,
                    std::uint32_t zero_count) noexcept;
    // Takes ownership of `bytes` (allocated with new[]) holding `length` bytes in room for
    // `capacity` bytes (0: capacity = length); length and capacity both 0 empty the
    // descriptor and delete the array. A block of count 1 holding an adopted array keeps
    // its header and gets the new array (its old bytes deleted); otherwise the old block is
    // released and a new one made. Offset 0. False when the block cannot be allocated; the
    // array then stays the caller's and the descriptor is unchanged.
    bool adopt(std::uint8_t* bytes, std::uint32_t length, std::uint32_t capacity) noexcept;

    bool is_empty() const noexcept { return m_length == 0; }
    // True when this descriptor's bytes lie inside `other`'s bytes (same memory, start and
    // end inside). `byte_offset` (optional) receives the offset from `other`'s data address.
    bool is_within(const ZubDesc& other, std::uint32_t* byte_offset = nullptr) const noexcept;

    // ---- Storage ---------------------------------------------------------------------

    // Makes this descriptor the only owner of a block with room for max(length, n) bytes
    // after the text's start; new capacities are that size rounded up to a multiple of 8
    // (no doubling), in a new block. Borrowed and shared texts are always copied; asking
    // 0 bytes on an empty text changes nothing. False when memory is exhausted.
    bool reserve(std::uint32_t n) noexcept;
    // `reserve` (length + n); false also when the sum passes 4 GiB.
    bool reserve_more(std::uint32_t n) noexcept;
    // `reserve` (p + n), then the writable address of byte p; the length grows to p + n
    // when it was smaller (bytes between the old length and p are unspecified). n = 0
    // gives null without change; null on exhaustion.
    std::uint8_t* get_buffer(std::uint32_t byte_position, std::uint32_t byte_count) noexcept;
    // The same with the address in `buffer` (null for n = 0): true unless memory ran out.
    bool get_buffer(std::uint8_t*& buffer, std::uint32_t byte_position,
                    std::uint32_t byte_count) noexcept;
    // Makes sure n (up to 8) zero bytes follow the text, writing them after reserving
    // length + n unless they are known (borrowed: k >= n) or seen (owned: the bytes after
    // the text are examined) to be there. The length never changes. False on exhaustion.
    bool terminate(std::uint32_t n) noexcept;
    // Makes this descriptor bytes [byte_start, byte_start + byte_count) of `source`
    // without copying; a count of 0 empties it. `source` may be this descriptor. The
    // caller keeps the range inside the source.
    void assign_sub(const ZubDesc& source, std::uint32_t byte_start,
                    std::uint32_t byte_count) noexcept;
    // Appends bytes after the text (reserving length + appended length). Appending
    // nothing succeeds at once. The source may be this descriptor or lie in its block.
    bool append(const ZubDesc& other) noexcept;
    bool append(const ZubDesc& other, std::uint32_t byte_start, std::uint32_t byte_count) noexcept;
    bool append(const void* bytes, std::uint32_t byte_length) noexcept;

    // ---- Access ------------------------------------------------------------------------

    // Text length in bytes.
    std::uint32_t get_byte_length() const noexcept { return m_length; }
    // Data address: the borrowed pointer, the block's bytes plus the offset, or null
    // without a block. Write through the writable form only after `reserve`/`get_buffer`
    // (or on a block known to be unshared).
    const std::uint8_t* get_data() const noexcept
    {
        if (is_borrowed())
            return static_cast<const std::uint8_t*>(m_storage);
        return m_storage ? static_cast<const Block*>(m_storage)->bytes + m_position : nullptr;
    }
    std::uint8_t* get_data() noexcept
    {
        return const_cast<std::uint8_t*>(static_cast<const ZubDesc*>(this)->get_data());
    }
    bool is_borrowed() const noexcept { return m_position >= BORROWED_LIMIT; }
    // Zero bytes known to follow a borrowed text (k); 0 in owned mode.
    std::uint32_t get_zero_count() const noexcept { return is_borrowed() ? ~m_position : 0; }
    // The shared block (null when borrowed or without block); for identity checks.
    const Block* get_block() const noexcept
    {
        return is_borrowed() ? nullptr : static_cast<const Block*>(m_storage);
    }
    // The block's count (a snapshot), 0 when borrowed or without block.
    std::int32_t get_ref_count() const noexcept
    {
        const Block* block = get_block();
        return block ? block->ref_count.load(std::memory_order_acquire) : 0;
    }
    // The block's capacity in bytes, 0 when borrowed or without block.
    std::uint32_t get_capacity() const noexcept
    {
        const Block* block = get_block();
        return block ? block->capacity : 0;
    }

protected:
    Block* owned_block() const noexcept
    {
        return is_borrowed() ? nullptr : static_cast<Block*>(m_storage);
    }
    static void release_block(Block* block) noexcept;
    // True when this descriptor owns a block nobody else holds.
    bool owns_unshared_block() const noexcept
    {
        const Block* block = get_block();
        return block && block->ref_count.load(std::memory_order_acquire) == 1;
    }

    // Owned mode: byte offset in the block. Borrowed mode: ~k (see BORROWED_LIMIT).
    std::uint32_t m_position = 0;
    std::uint32_t m_length = 0;
    // Owned mode: the Block or null. Borrowed mode: the first byte of the external text.
    void* m_storage = nullptr;
};
