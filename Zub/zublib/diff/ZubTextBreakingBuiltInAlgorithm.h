// ZubTextBreaking::BuiltInAlgorithm: the common base of the built-in breakers: the current
// chunk, a character cursor into it, the pending item's start and the end flag, with the
// cursor moves the breakers are written with.
#pragma once

#include "Zub/zublib/diff/ZubTextBreakingAlgorithm.h"
#include "Zub/zublib/text/IZubCPIteratorBase.h"
#include "Zub/zublib/text/ZubMbcsTable.h"

#include <cstddef>
#include <cstdint>

namespace ZubTextBreaking
{

// Positions as in Algorithm: code units of the chunk's encoding, absolute. The cursor's
// position is `m_chunk_start` plus the cursor's unit offset in the chunk. Chunks are
// expected to end on character boundaries; a character cut by a chunk's end is read as
// ZUB_INVALID_CP and ends there (nothing past the chunk is read).
//
// Ownership and threads as Algorithm. Abstract: the concrete breakers add their state,
// `get_next_item` and `clone`, and extend `reset` (calling this one first).
class BuiltInAlgorithm : public Algorithm
{
public:
    // `m_chunk_start` += length of the current chunk (0 when there is none); the chunk
    // becomes `chunk` (its bytes shared, not copied); the cursor goes to its offset 0.
    void continue_with_chunk(const ZubDescStr& chunk) override;
    // Item start and chunk start at `position`, no chunk, cursor at offset 0, end flag
    // cleared.
    void reset(std::uint64_t position) override;
    // Sets the end flag.
    void add_end() override;

protected:
    // A set of code points that `skip_to_any` looks for. The members are borrowed (a
    // static array); members below 0x80 are also kept as a mask for byte scans.
    class CharSet
    {
    public:
        constexpr CharSet(const std::uint32_t* members, std::size_t count)
            : m_members(members), m_count(count)
        {
            for (std::size_t i = 0; i < count; ++i)
            {
                if (members[i] < 0x80)
                    m_ascii_mask[members[i] >> 6] |= std::uint64_t(1) << (members[i] & 63);
                else
                    m_ascii_only = false;
            }
        }
        const std::uint32_t* members() const { return m_members; }
        std::size_t count() const { return m_count; }
        // All members are below 0x80.
        bool is_ascii_only() const { return m_ascii_only; }
        // `byte` (below 0x80 to match) is a member.
        bool has_ascii(std::uint8_t byte) const
        {
            return byte < 0x80 && ((m_ascii_mask[byte >> 6] >> (byte & 63)) & 1) != 0;
        }

    private:
        const std::uint32_t* m_members;
        std::size_t m_count;
        std::uint64_t m_ascii_mask[2] = {0, 0};
        bool m_ascii_only = true;
    };

    // An empty breaker: positions 0, no chunk, end flag cleared.
    BuiltInAlgorithm() = default;
    // Same positions, chunk (shared), cursor and end flag; the count starts at 0.
    BuiltInAlgorithm(const BuiltInAlgorithm& other) = default;

    // The cursor's absolute position.
    std::uint64_t cursor_position() const
    {
        return m_chunk_start + (m_cursor.get_byte_position() >> m_unit_shift);
    }
    // True when the cursor has reached the chunk's end (also when there is no chunk).
    bool at_chunk_end() const { return m_cursor.get_byte_position() >= m_chunk_bytes; }
    // The code point at the cursor, which must be inside the chunk; ZUB_INVALID_CP for a
    // character cut by the chunk's end or malformed (`at_within`: its missing bytes are
    // not read), and for an over-long UTF-8 form of an ASCII character, which the byte
    // searches never take for that character: so an invalid sequence is never a line end
    // (or any other ASCII member), wherever the chunks are cut.
    std::uint32_t char_at_cursor() const
    {
        const std::uint32_t at = m_cursor.get_byte_position();
        const std::uint8_t* p = m_cursor.get_data() + at;
        const std::uint32_t ascii = ascii_unit(p, m_chunk_bytes - at);
        if (ascii != NOT_ASCII)
            return ascii;
        std::uint32_t length = 0;
        const std::uint32_t c =
            m_cursor.get_table()->iterator->at_within(p, m_chunk_bytes - at, length);
        return m_scan == Scan::bytes && c < 0x80 ? ZUB_INVALID_CP : c;
    }
    // The absolute position of the current chunk's end: with the end flag set, the end
    // of the text.
    std::uint64_t chunk_end_position() const
    {
        return m_chunk_start + (m_chunk_bytes >> m_unit_shift);
    }
    // Moves the cursor past one character (`inc_within`: a cut or malformed character is
    // one code unit, so the cursor never leaves the chunk). At the chunk's end throws ZubError 1003 "trying to go past end in
    // ZubTextBreaking::DefaultAlgorithm::forward".
    void forward();
    // With `step_over_first` and the cursor inside the chunk, `forward` first; then moves
    // the cursor to the next character of `set` inside the chunk, or to the chunk's end
    // when there is none. Jumps over ordinary characters without examining them one by
    // one where the encoding allows a byte search.
    void skip_to_any(bool step_over_first, const CharSet& set);

    // Start of the pending item.
    std::uint64_t m_item_start = 0;
    // Position of the current chunk's first unit.
    std::uint64_t m_chunk_start = 0;
    // The current chunk, any encoding; empty before the first chunk and after `reset`.
    ZubDescStr m_chunk;
    // Character cursor into `m_chunk` (byte offset inside the chunk's data).
    ZubDescStr::Iterator m_cursor;
    // `add_end` was called.
    bool m_end_added = false;

private:
    // The chunk's byte length and unit size, kept so that no encoding look-up happens per
    // character and an absent chunk needs no table.
    std::uint32_t m_chunk_bytes = 0;
    std::uint32_t m_unit_size = 1;
    std::uint32_t m_unit_shift = 0; // log2 of the unit size (1, 2 or 4 bytes)
    // How `skip_to_any` searches the chunk for ASCII members: by bytes (UTF-8 and the
    // single-byte sets, where a byte below 0x80 is always that character), by 16- or
    // 32-bit units in either byte order (no surrogate unit is below 0x80), or by decoding
    // code points.
    enum class Scan : std::uint8_t
    {
        decode,
        bytes,
        utf16_le,
        utf16_be,
        utf32_le,
        utf32_be
    };
    Scan m_scan = Scan::decode;

    static constexpr std::uint32_t NOT_ASCII = 0xFFFFFFFFu;
    // The value of the whole code unit at p (`left` bytes readable) when the chunk's units
    // are read directly and it is below 0x80 (a character of its own), else NOT_ASCII.
    std::uint32_t ascii_unit(const std::uint8_t* p, std::uint32_t left) const
    {
        switch (m_scan)
        {
        case Scan::bytes:
            return p[0] < 0x80 ? p[0] : NOT_ASCII;
        case Scan::utf16_le:
            return left >= 2 && p[1] == 0 && p[0] < 0x80 ? p[0] : NOT_ASCII;
        case Scan::utf16_be:
            return left >= 2 && p[0] == 0 && p[1] < 0x80 ? p[1] : NOT_ASCII;
        case Scan::utf32_le:
            return left >= 4 && (p[1] | p[2] | p[3]) == 0 && p[0] < 0x80 ? p[0] : NOT_ASCII;
        case Scan::utf32_be:
            return left >= 4 && (p[0] | p[1] | p[2]) == 0 && p[3] < 0x80 ? p[3] : NOT_ASCII;
        case Scan::decode:
            break;
        }
        return NOT_ASCII;
    }

    // The search of the chunks walked by `iterator`.
    static Scan scan_of(const IZubCPIteratorBase* iterator);
    // The byte position of the first unit from byte `from` that is a member of `set` (all
    // ASCII), or the chunk's end; m_scan is not Scan::decode.
    std::uint32_t scan_units(std::uint32_t from, const CharSet& set) const;
};

} // namespace ZubTextBreaking
