// ZubTextEnumerator: block-wise, random read access to a text of any origin (a
// text file through a reader, raw bytes of a stream or descriptor, a string, a
// range of another enumerator, editors and folded texts).
//
// Units: every position, length and offset counts code units of the
// enumerator's encoding (1 byte for single-byte, multi-byte and UTF-8, 2 for
// UTF-16, 4 for UTF-32), never bytes or characters. Positions are unsigned
// 64-bit; ZUB_TEXT_NO_POSITION (all bits set) means "no position" and, as a
// length, "unknown". Offsets inside a block are unsigned 32-bit. A block is a
// ZubDescStr tagged with the enumerator's encoding. The position equal to the
// length is the end position; it lies in no block.
//
// Ownership: enumerators are reference counted (ZubSmartPtr); the last release
// deletes them. Counts change atomically so enumerators may be handed between
// threads; nothing else locks unless a kind says so.
//
// A subclass overrides at least one of get_data_at_position and
// get_block_containing_position; each default is written in terms of the other.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/text/EEncoding.h"

#include <cstdint>

inline constexpr std::uint64_t ZUB_TEXT_NO_POSITION = ~std::uint64_t(0);

class ZubTextEnumerator : public ZubRefCounted
{
public:
    ZubTextEnumerator() = default;
    ~ZubTextEnumerator() override = default;

    // An enumerator over the same text whose blocks start and end on character
    // boundaries: this one when is_aligning() answers true, else a
    // ZubTextAutoAlignEnumerator over it (encoding of this one, 0x4000 units).
    virtual ZubSmartPtr<ZubTextEnumerator> get_aligning_enumerator();
    // True when every block starts and ends on a character boundary.
    virtual bool is_aligning() const { return false; }
    // An enumerator whose text does not change while it is held (default: this).
    virtual ZubSmartPtr<ZubTextEnumerator> get_snapshot_enumerator();

    // The rest of the block containing `position`, from the position to the
    // block's end (empty at or after the end). Default: get_block_containing_position
    // without the first `offset` units (sharing the block's bytes).
    virtual void get_block_at_position(std::uint64_t position, ZubDescStr& block);
    // Copies up to `count` units starting at `position` into `buffer`
    // (count × unit size bytes) and sets `read` to the units copied. Default: get_text
    // from the position to min (position + count, length), copied whole (up to `count`
    // units when the length is unknown).
    virtual void get_data_at_position(std::uint64_t position, void* buffer, std::uint32_t count,
                                      std::uint32_t& read);
    // The whole block containing `position` and the position's offset in it
    // (units). Default block reading, with B = get_approximate_block_factor () (0x4000
    // when that is 0 or 0xFFFFFFFF): the block is cleared, tagged with get_encoding and
    // given room for B units (ZubError 1024 when that fails), then filled by
    // get_data_at_position with the B units at position − position mod B and cut to the
    // units read; the offset is position mod B. Blocks are therefore the runs
    // [k·B, (k+1)·B); at or after the end the block may be short or empty while the
    // offset is still position mod B.
    virtual void get_block_containing_position(std::uint64_t position, ZubDescStr& block,
                                               std::uint32_t& offset);
    // The usual block length in units, a hint; 0xFFFFFFFF when there is none.
    virtual std::uint32_t get_approximate_block_factor() { return 0xFFFFFFFFu; }
    // A flag of the enumerator kind (editors over another text answer the base's).
    virtual bool are_np_positions_starts() { return false; }
    // Some position inside the block before the one containing `position`;
    // ZUB_TEXT_NO_POSITION when there is none. Default: get_block_start_position − 1.
    virtual std::uint64_t get_position_in_previous_block(std::uint64_t position);
    // Some position inside the block after the one containing `position` (the end
    // position for the last block). Default: position + block length − offset.
    virtual std::uint64_t get_position_in_next_block(std::uint64_t position);
    // Start of the block containing `position`: ZUB_TEXT_NO_POSITION for
    // ZUB_TEXT_NO_POSITION, the length for the end position (without reading); else
    // position − offset, and ZubError 1005 when the block read is empty.
    virtual std::uint64_t get_block_start_position(std::uint64_t position);
    // Number of units; ZUB_TEXT_NO_POSITION when unknown.
    virtual std::uint64_t get_length() = 0;
    virtual EEncoding get_encoding() = 0;

    // The text in [start, end) as one string in the enumerator's encoding,
    // stopping early at the end of the text (an empty piece ends it). A range inside
    // one block shares the block's buffer; pieces of several blocks are joined.
    ZubDescStr get_text(std::uint64_t start, std::uint64_t end);

    // The block of `enumerator` containing range_start + position, cut to the
    // range [range_start, range_start + range_length); `offset` is relative to
    // the cut block. At or after range_length: an empty block (the enumerator's
    // encoding) and offset 0, without reading. Used by excerpts and folded texts.
    static void get_block_containing_position_in_range(std::uint64_t position, ZubDescStr& block,
                                                       std::uint32_t& offset,
                                                       std::uint64_t range_start,
                                                       std::uint64_t range_length,
                                                       ZubTextEnumerator& enumerator);

    class IterationContext; // per-thread block cache
    class Iterator;         // code-point iterator over an enumerator
};

using ZubTextEnumeratorPtr = ZubSmartPtr<ZubTextEnumerator>;
