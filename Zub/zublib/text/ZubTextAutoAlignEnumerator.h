// ZubTextAutoAlignEnumerator: serves the text of any enumerator in blocks that start and
// end on character boundaries, so that code-point iteration never sees half a character.
//
// Block k runs from the start of the character holding unit k·B to the start of the
// character holding unit (k+1)·B (block 0 starts at 0), B being the block size. Positions
// are code units as in ZubTextEnumerator.
//
// The margin tells the aligning work: 0 for fixed-width encodings (single-byte sets and
// UTF-32: blocks are exactly [k·B, (k+1)·B)), 8 for UTF-8, 2 for UTF-16, -1 for every
// other encoding (UTF-7, double- and multi-byte code pages): block 0 is then served exactly
// as read and every later block raises ZubError 1101.
//
// Ownership: holds a reference on the wrapped enumerator for its whole life.
// Threads: the cached block is changed by reads and is not locked; one wrapper serves one
// thread at a time (its reference count alone is atomic).
#pragma once

#include "Zub/zublib/text/ZubMbcsTool.h"
#include "Zub/zublib/text/ZubTextEnumerator.h"

#include <cstdint>

class ZubTextAutoAlignEnumerator : public ZubTextEnumerator
{
public:
    // Wraps `enumerator` (not null). `encoding` 0xFFFF takes the wrapped enumerator's;
    // `block_size` B in units. Throws ZubError 1023 for a null enumerator or a block size
    // that is not above the margin or too large for a 32-bit byte buffer (2^28 units).
    ZubTextAutoAlignEnumerator(ZubTextEnumerator* enumerator, EEncoding encoding = ZubEnc::unknown,
                               std::uint32_t block_size = 0x4000);

    bool is_aligning() const override { return true; }
    EEncoding get_encoding() override { return m_tool.encoding(); }
    // The wrapped enumerator's length and data.
    std::uint64_t get_length() override { return m_enumerator->get_length(); }
    void get_data_at_position(std::uint64_t position, void* buffer, std::uint32_t count,
                              std::uint32_t& read) override;

    // The aligned block holding `position`, from the cache when it holds it. At or after the
    // wrapped length: an empty block and offset 0, the cache left as it was. Throws 1101
    // for a block other than block 0 with margin -1, 1024 when the block buffer cannot be
    // had; errors of the wrapped enumerator pass through, the cache keeping its block.
    void get_block_containing_position(std::uint64_t position, ZubDescStr& block,
                                       std::uint32_t& offset) override;
    // Far from a block edge the next multiple of B (capped at a known length), without
    // reading; near an edge the end of the block holding the position.
    std::uint64_t get_position_in_next_block(std::uint64_t position) override;
    // Far from a block edge position - B (all bits set below B, position - 1 for the end
    // position); near an edge the start of the block holding the position, minus 1.
    std::uint64_t get_position_in_previous_block(std::uint64_t position) override;

    // Greatest number of units by which a character may start before a block edge (-1:
    // the encoding cannot be cut).
    std::int32_t get_margin() const { return m_margin; }
    std::uint32_t get_block_size() const { return m_block_size; }
    // The margin of an encoding's table.
    static std::int32_t margin_of(const ZubMbcsTable* table);

private:
    // Start (byte offset) of the character that holds the byte just before byte `boundary`
    // when that character reaches past `boundary`, else `boundary` itself.
    std::uint32_t straddling_start(const std::uint8_t* data, std::uint32_t boundary) const;

    ZubSmartPtr<ZubTextEnumerator> m_enumerator;
    std::uint64_t m_cached_start = 0;
    std::uint64_t m_cached_length = 0; // units
    ZubDescStr m_cached_text;
    std::uint32_t m_block_size;
    ZubMbcsTool m_tool;
    std::int32_t m_margin;
};
