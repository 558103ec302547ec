// ZubTextBreaking::BuiltInAlgorithm: chunk hand-over and the cursor moves of the built-in
// breakers.
#include "Zub/zublib/diff/ZubTextBreakingBuiltInAlgorithm.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubCPIterators.h"
#include "Zub/zublib/text/ZubUnitScan.h"

namespace ZubTextBreaking
{

namespace
{
// The first unit from byte `at` whose value is an ASCII member of `set`; `end` when none.
template <class Set, class ReadUnit>
std::uint32_t find_unit(const std::uint8_t* data, std::uint32_t at, std::uint32_t end,
                        std::uint32_t unit, const Set& set, ReadUnit read)
{
    // Needs `at` <= `end`, or the unsigned difference wraps. A trailing partial unit is not read:
    // with `end` 5, `unit` 2 and `at` 4, the 1 byte left stops the loop and 5 is returned.
    for (; end - at >= unit; at += unit)
    {
        const std::uint32_t value = read(data + at);
        // The range test must come before the narrowing cast, otherwise a unit such as 0x010A
        // would be cut to 0x0A and match a line feed.
        if (value < 0x80 && set.has_ascii(static_cast<std::uint8_t>(value)))
            return at;
    }
    return end;
}
} // namespace

BuiltInAlgorithm::Scan BuiltInAlgorithm::scan_of(const IZubCPIteratorBase* iterator)
{
    // The encoding is recognised by the identity of the shared iterator objects. Any other
    // iterator falls to `decode`, which makes `skip_to_any` search by code points.
    if (iterator == &ZubUTF8Iterator::instance || iterator == &ZubSingleByteIterator::instance)
        return Scan::bytes;
    if (iterator == &ZubUTF16Iterator::little_endian)
        return Scan::utf16_le;
    if (iterator == &ZubUTF16Iterator::big_endian)
        return Scan::utf16_be;
    if (iterator == &ZubUTF32Iterator::little_endian)
        return Scan::utf32_le;
    if (iterator == &ZubUTF32Iterator::big_endian)
        return Scan::utf32_be;
    return Scan::decode;
}

std::uint32_t BuiltInAlgorithm::scan_units(std::uint32_t from, const CharSet& set) const
{
    const std::uint8_t* data = m_cursor.get_data();
    const std::uint32_t end = m_chunk_bytes;
    std::uint32_t unit = 1;
    bool big_endian = false;
    switch (m_scan)
    {
    case Scan::bytes:
        break;
    case Scan::utf16_le:
    case Scan::utf16_be:
        unit = 2;
        big_endian = m_scan == Scan::utf16_be;
        break;
    case Scan::utf32_le:
    case Scan::utf32_be:
        unit = 4;
        big_endian = m_scan == Scan::utf32_be;
        break;
    case Scan::decode:
        return from;
    }
    // Four is the size of `values` below. Larger sets are tested unit by unit against the set's
    // ASCII mask instead.
    if (set.count() <= 4)
    {
        std::uint32_t values[4];
        for (std::size_t i = 0; i < set.count(); ++i)
            values[i] = zub_native_unit_of(set.members()[i], unit, big_endian);
        return static_cast<std::uint32_t>(zub_find_any_unit(
            data, from, end, unit, values, static_cast<std::uint32_t>(set.count())));
    }
    // The readers build each value from single bytes, so neither the alignment of the data nor the
    // host's byte order matters: bytes 0A 00 read as 0x000A in little endian.
    switch (m_scan)
    {
    case Scan::bytes:
        return find_unit(data, from, end, 1, set, [](const std::uint8_t* p) { return p[0]; });
    case Scan::utf16_le:
        return find_unit(data, from, end, 2, set,
                         [](const std::uint8_t* p) { return std::uint32_t(p[1] << 8 | p[0]); });
    case Scan::utf16_be:
        return find_unit(data, from, end, 2, set,
                         [](const std::uint8_t* p) { return std::uint32_t(p[0] << 8 | p[1]); });
    case Scan::utf32_le:
        return find_unit(data, from, end, 4, set,
                         [](const std::uint8_t* p)
                         {
                             // The bytes are widened before the shift, because a plain `p[3] <<
                             // 24` would be done in signed int and could reach the sign bit.
                             return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 |
                                    std::uint32_t(p[1]) << 8 | p[0];
                         });
    case Scan::utf32_be:
        return find_unit(data, from, end, 4, set,
                         [](const std::uint8_t* p)
                         {
                             return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 |
                                    std::uint32_t(p[2]) << 8 | p[3];
                         });
    case Scan::decode:
        break;
    }
    return from;
}

void BuiltInAlgorithm::continue_with_chunk(const ZubDescStr& chunk)
{
    // Must run first, while the byte count and shift still describe the outgoing chunk. A chunk
    // start of 100 with 20 bytes of UTF-16 gives 100 + (20 >> 1) = 110. `m_item_start` is left
    // alone, so a pending item can span chunks.
    m_chunk_start += m_chunk_bytes >> m_unit_shift;
    m_chunk = chunk;
    m_chunk_bytes = m_chunk.get_byte_length();
    if (m_chunk_bytes == 0)
    {
        // Nothing to walk: no table needed (an untagged empty chunk has none).
        m_unit_size = 1;
        m_unit_shift = 0;
        m_scan = Scan::decode;
        m_cursor = ZubDescStr::Iterator();
        return;
    }
    const ZubMbcsTable* table = m_chunk.get_table();
    m_unit_size = static_cast<std::uint32_t>(table->code_unit_size);
    // Sizes 4, 2 and 1 give shifts 2, 1 and 0, which turn byte offsets into unit counts.
    m_unit_shift = m_unit_size == 4 ? 2 : m_unit_size == 2 ? 1 : 0;
    m_scan = scan_of(table->iterator);
    // Built from `m_chunk`, not from the argument, so the cursor points into data the breaker
    // itself holds. Clearing or replacing `m_chunk` therefore requires a new cursor too.
    m_cursor = ZubDescStr::Iterator(table, m_chunk.get_data(), 0);
}

void BuiltInAlgorithm::reset(std::uint64_t position)
{
    m_item_start = position;
    m_chunk_start = position;
    m_chunk = ZubDescStr();
    m_cursor = ZubDescStr::Iterator();
    m_end_added = false;
    // With zero bytes here, the next `continue_with_chunk` adds nothing to `m_chunk_start`, so the
    // first chunk begins exactly at `position`.
    m_chunk_bytes = 0;
    m_unit_size = 1;
    m_unit_shift = 0;
    m_scan = Scan::decode;
}

void BuiltInAlgorithm::add_end()
{
    m_end_added = true;
}

void BuiltInAlgorithm::forward()
{
    // This also catches the case without a chunk, where the cursor has no data or table to read
    // below.
    if (at_chunk_end())
        throw ZubError(1003, "trying to go past end in ZubTextBreaking::DefaultAlgorithm::forward");
    const std::uint32_t at = m_cursor.get_byte_position();
    const std::uint8_t* p = m_cursor.get_data() + at;
    // The checked step: a cut or malformed character is one unit, so the cursor never
    // leaves the chunk and an invalid lead byte never hides a line end after it.
    const std::uint32_t step = ascii_unit(p, m_chunk_bytes - at) != NOT_ASCII
                                   ? m_unit_size
                                   : m_cursor.get_table()->iterator->inc_within(p, m_chunk_bytes - at);
    m_cursor.set_byte_position(at + step);
}

void BuiltInAlgorithm::skip_to_any(bool step_over_first, const CharSet& set)
{
    // Lets a caller standing on a member move on, since the search would otherwise find that same
    // character again. At the chunk's end the step is skipped, so `forward` does not throw.
    if (step_over_first && !at_chunk_end())
        forward();
    const std::uint32_t from = m_cursor.get_byte_position();
    if (from >= m_chunk_bytes)
        return;
    // Both conditions are needed: `scan_units` has no unit layout for `decode`, and its mask
    // search cannot match members of 0x80 or above.
    if (m_scan != Scan::decode && set.is_ascii_only())
    {
        m_cursor.set_byte_position(scan_units(from, set));
        return;
    }
    std::uint64_t found = 0;
    // The search counts in code units and the cursor in bytes, so offsets are converted both ways.
    // In UTF-16, byte 6 starts the search at unit 3, and a hit at unit 5 puts the cursor at byte
    // 10.
    if (m_chunk.find_first_of(set.members(), set.count(), found, from / m_unit_size))
        m_cursor.set_byte_position(static_cast<std::uint32_t>(found * m_unit_size));
    else
        m_cursor.set_byte_position(m_chunk_bytes);
}

} // namespace ZubTextBreaking
