// ZubByteStreamMap: random access in fixed-size blocks to a seekable ZubByteStream under a
// memory budget, with least-recently-used replacement, optional block overlap and write-back.
#pragma once

#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubByteStreamMapCacheDescBuf.h"
#include "Zub/zublib/core/ZubRBTree.h"
#include "Zub/zublib/core/ZubSmartPtr.h"

#include <cstdint>

// A caller asks for a range at a byte position and receives a pointer into a cached block
// together with a counted reference to the block: while a caller holds it, the block is
// neither dropped nor written back by `flush`. Blocks start at multiples of the block size;
// with an overlap each block also holds the first `overlap` bytes of the next one.
//
// Units: positions are absolute byte offsets in the stream; sizes, budget and overlap bytes.
// Ownership: the stream is borrowed and must outlive the map (or the next `open`/`clear`).
// Threads: one thread; buffers are counted with plain integers.
// Failures are thrown as ZubError: 1003 for a stream that is not seekable and for a write
// range with overlap, 1024 for memory, 1125 when no block can be dropped to make room, 1126
// when `flush` meets a modified block still held by a caller; a failing stream read is
// rethrown with the stream's code and description.
class ZubByteStreamMap
{
public:
    using CacheDescBuf = ZubByteStreamMapCacheDescBuf;

    // One cached block: its buffer, last-use stamp and whether it was taken for writing.
    struct SCacheEntry
    {
        ZubSmartPtr<CacheDescBuf> buffer;
        std::uint64_t last_usage = 0;
        bool dirty = false;

        // By block position (unsigned 64-bit compare); also against a bare position.
        struct PositionOrder
        {
            int operator()(const SCacheEntry& a, const SCacheEntry& b) const
            {
                return (*this)(a.buffer->get_position(), b);
            }
            int operator()(std::uint64_t position, const SCacheEntry& b) const
            {
                const std::uint64_t other = b.buffer->get_position();
                return position < other ? -1 : position > other ? 1 : 0;
            }
        };
    };

    // The usage index's view of an entry (which lives in the position index, whose node
    // addresses never change).
    struct SCacheEntryUsage
    {
        SCacheEntry* entry = nullptr;

        // By last-use stamp (unsigned 64-bit compare); stamps are unique.
        struct LastUsageOrder
        {
            int operator()(const SCacheEntryUsage& a, const SCacheEntryUsage& b) const
            {
                return (*this)(a.entry->last_usage, b);
            }
            int operator()(std::uint64_t stamp, const SCacheEntryUsage& b) const
            {
                const std::uint64_t other = b.entry->last_usage;
                return stamp < other ? -1 : stamp > other ? 1 : 0;
            }
        };
    };

    // What `get_range` hands out: `length` bytes at `data` (null when length is 0), kept
    // alive, and the block pinned, by `buffer`. Writing through `data` is allowed only for a
    // range taken with the write flag.
    struct SRange
    {
        unsigned char* data = nullptr;
        std::uint32_t length = 0;
        ZubSmartPtr<CacheDescBuf> buffer;
    };

    // "Whole block" for `get_range`'s count; "no maximum" for `common_prefix_length`.
    static constexpr std::uint32_t WHOLE_BLOCK = ~std::uint32_t(0);
    static constexpr std::uint64_t NO_MAXIMUM = ~std::uint64_t(0);
    static constexpr std::uint32_t DEFAULT_BLOCK_SIZE = 4096;

    // No stream, budget 0, block size 4096, overlap 0.
    ZubByteStreamMap();
    // As `open`.
    ZubByteStreamMap(ZubByteStream* stream, std::uint32_t budget, std::uint32_t block_size,
                     std::int32_t overlap);
    ZubByteStreamMap(const ZubByteStreamMap&) = delete;
    ZubByteStreamMap& operator=(const ZubByteStreamMap&) = delete;
    // `clear` (modified blocks are not written: flush first).
    ~ZubByteStreamMap();

    // `clear`, then works over `stream` (borrowed). Block size 0 means 4096; the budget is
    // rounded down to a multiple of the block size, 0 meaning 16 blocks. Throws 1003
    // "trying to use non-seekable stream with stream-map" for a sequential stream.
    void open(ZubByteStream* stream, std::uint32_t budget, std::uint32_t block_size,
              std::int32_t overlap);
    // Drops every block (without writing) and forgets the stream; back to the defaults.
    void clear();

    // The bytes at `position`: up to `count` (WHOLE_BLOCK: the block size) of them, cut at
    // the end of the block holding `position` (plus the overlap) and at the end of the
    // stream. The blocks that `count` bytes span from that block on are loaded too, as far
    // as the budget allows. With `read` blocks are read from the stream, else they start as
    // zeros; with `write` the first block is written back by `flush` or when dropped.
    void get_range(std::uint64_t position, std::uint32_t count, SRange& range, bool read = true,
                   bool write = false);
    // Writes every modified block back at its position, in position order; throws 1126 at
    // a modified block still held by a caller. Stream write failures stay in the stream.
    void flush();

    // Number of equal bytes from `position` here and `other_position` in `other` (may be
    // this map) on, up to the first difference, the end of either stream or `maximum`.
    std::uint64_t common_prefix_length(std::uint64_t position, ZubByteStreamMap& other,
                                       std::uint64_t other_position,
                                       std::uint64_t maximum = NO_MAXIMUM);
    // Number of equal bytes going backwards from `end` here and `other_end` in `other`
    // (both exclusive), up to the first difference or the start of either stream.
    std::uint64_t common_suffix_length(std::uint64_t end, ZubByteStreamMap& other,
                                       std::uint64_t other_end);

    ZubByteStream* get_stream() const { return m_stream; }
    std::uint32_t get_budget() const { return m_budget; }
    std::uint32_t get_used() const { return m_used; }
    std::uint32_t get_block_size() const { return m_block_size; }
    std::int32_t get_overlap() const { return m_overlap; }
    // Number of cached blocks.
    std::uint32_t get_block_count() const { return m_positions.nb_elem(); }

private:
    using PositionIndex = ZubRBTree<SCacheEntry, SCacheEntry::PositionOrder>;
    using UsageIndex = ZubRBTree<SCacheEntryUsage, SCacheEntryUsage::LastUsageOrder>;

    // Number of blocks that `count` bytes span (at least one).
    std::uint64_t concerned_blocks(std::uint32_t count) const;
    SCacheEntry* find_entry(std::uint64_t block_position) const;
    // Gives the entry the counter as its stamp (re-entering the usage index).
    void stamp(SCacheEntry& entry);
    void make_room(std::uint64_t first, std::uint64_t blocks, std::uint32_t count);
    // Drops the least recently used block that only the map holds and that lies outside
    // [keep_first, keep_end); false when there is none.
    bool drop_one(std::uint64_t keep_first, std::uint64_t keep_end);
    // A new block at `block_position`, loaded and entered into both indexes.
    SCacheEntry* load_block(std::uint64_t block_position, bool read);
    void write_back(SCacheEntry& entry);

    ZubByteStream* m_stream = nullptr;
    std::uint32_t m_budget = 0;
    std::uint32_t m_used = 0;
    std::uint32_t m_block_size = DEFAULT_BLOCK_SIZE;
    std::int32_t m_overlap = 0;
    PositionIndex m_positions;
    UsageIndex m_usage;
    std::uint64_t m_use_counter = 0;
};
