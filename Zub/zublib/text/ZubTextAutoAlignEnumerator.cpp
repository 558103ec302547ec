// ZubTextAutoAlignEnumerator: reading blocks cut on character boundaries.
#include "Zub/zublib/text/ZubTextAutoAlignEnumerator.h"

#include "Zub/zublib/core/ZubError.h"

namespace
{
// Largest block size: raw reads of 2·B units of 4 bytes stay within a 32-bit byte count.
constexpr std::uint32_t k_max_block_size = 0x10000000;
} // namespace

std::int32_t ZubTextAutoAlignEnumerator::margin_of(const ZubMbcsTable* table)
{
    if (table->max_char_bytes == table->code_unit_size)
        return 0;
    switch (table->encoding)
    {
    case ZubEnc::utf8:
        return 8;
    case ZubEnc::utf16_le:
    case ZubEnc::utf16_be:
        return 2;
    default:
        return -1;
    }
}

ZubTextAutoAlignEnumerator::ZubTextAutoAlignEnumerator(ZubTextEnumerator* enumerator,
                                                       EEncoding encoding, std::uint32_t block_size)
    : m_enumerator(enumerator), m_block_size(block_size)
{
    if (!enumerator)
        throw ZubError(1023, "in ZubTextAutoAlignEnumerator, no enumerator");
    if (encoding == ZubEnc::unknown)
        encoding = enumerator->get_encoding();
    m_tool = ZubMbcsTool(encoding);
    m_margin = margin_of(m_tool.table());
    if (block_size == 0 || block_size > k_max_block_size ||
        static_cast<std::int64_t>(block_size) <= m_margin)
        throw ZubError(1023, "in ZubTextAutoAlignEnumerator, block size out of range");
    m_cached_text.set_encoding(encoding);
}

void ZubTextAutoAlignEnumerator::get_data_at_position(std::uint64_t position, void* buffer,
                                                      std::uint32_t count, std::uint32_t& read)
{
    m_enumerator->get_data_at_position(position, buffer, count, read);
}

std::uint32_t ZubTextAutoAlignEnumerator::straddling_start(const std::uint8_t* data,
                                                           std::uint32_t boundary) const
{
    const ZubMbcsTable* table = m_tool.table();
    std::uint32_t start;
    if (table->encoding == ZubEnc::utf8)
    {
        // The UTF-8 step back insists on ending at a character's end; an edge may cut a
        // character anywhere, so walk back over continuation bytes to the lead byte here.
        std::uint32_t lead = boundary;
        while (lead > 0 && boundary - lead < 4 && (data[lead - 1] & 0xC0) == 0x80)
            --lead;
        if (lead == 0)
            return boundary;
        --lead;
        const auto width = static_cast<std::uint32_t>(table->get_trail_count(data[lead])) + 1;
        // A lead byte whose character ends before the edge leaves stray continuation
        // bytes: invalid text, the edge stays where it is.
        return lead + width > boundary ? lead : boundary;
    }
    try
    {
        start = table->iterator->non_conformant_dec(data, boundary);
    }
    catch (const ZubError&)
    {
        // Invalid text (continuation bytes without a fitting lead, or nothing but them):
        // the edge stays where it is, judged the same way from both sides.
        ZubError::clear_thread_description();
        return boundary;
    }
    const std::uint32_t present = boundary - start;
    if (present >= 6)
        return boundary;
    const auto unit = static_cast<std::uint32_t>(table->code_unit_size);
    if (present < unit)
        return start;
    const auto width = static_cast<std::uint32_t>(
                           table->get_trail_count(data[start + table->get_lead_byte_offset()])) +
                       1;
    return width > present ? start : boundary;
}

void ZubTextAutoAlignEnumerator::get_block_containing_position(std::uint64_t position,
                                                               ZubDescStr& block,
                                                               std::uint32_t& offset)
{
    const EEncoding encoding = m_tool.encoding();
    // 1. The cached block.
    if (position >= m_cached_start && position - m_cached_start < m_cached_length)
    {
        block = m_cached_text;
        offset = static_cast<std::uint32_t>(position - m_cached_start);
        return;
    }
    // 2. At or after the end: an empty block, the cache untouched.
    const std::uint64_t length = m_enumerator->get_length();
    if (position == ZUB_TEXT_NO_POSITION || (length != ZUB_TEXT_NO_POSITION && position >= length))
    {
        block.clear();
        block.set_encoding(encoding);
        offset = 0;
        return;
    }

    // 3. The raw range.
    const std::uint64_t b = m_block_size;
    const std::uint64_t v = position % b;
    const std::uint64_t multiple = position - v;
    std::uint64_t raw_start;
    std::uint64_t raw_end;
    if (m_margin < 0 && multiple != 0)
    {
        ZubError::clear_thread_description();
        throw ZubError(1101);
    }
    const auto margin = static_cast<std::uint64_t>(m_margin < 0 ? 0 : m_margin);
    if (position == m_cached_start + m_cached_length && m_cached_length != 0)
    {
        // Sequential reading: the margin before the position is not read again.
        raw_start = position;
        raw_end = multiple + b;
        if (v >= b - margin)
            raw_end += b;
    }
    else if (multiple == 0)
    {
        raw_start = 0;
        raw_end = b;
    }
    else
    {
        raw_start = multiple - margin;
        raw_end = multiple + b;
    }
    bool at_text_end = false;
    if (length != ZUB_TEXT_NO_POSITION && raw_end >= length)
    {
        raw_end = length;
        at_text_end = true;
    }

    // 4. Read.
    const auto unit = static_cast<std::uint32_t>(m_tool.table()->code_unit_size);
    const auto count = static_cast<std::uint32_t>(raw_end - raw_start);
    ZubDescStr raw(encoding);
    std::uint8_t* buffer = nullptr;
    if (!raw.get_buffer(buffer, 0, count * unit) || !buffer)
        throw ZubError(1024, "in ZubTextAutoAlignEnumerator::get_block_containing_position");
    std::uint32_t read = 0;
    m_enumerator->get_data_at_position(raw_start, buffer, count, read);
    if (read > count)
        read = count;
    if (read < count)
        at_text_end = true;
    std::uint32_t first_byte = 0;
    std::uint32_t end_byte = read * unit;

    // 5. Align (nothing to do for fixed widths, margin -1 or an empty read).
    if (m_margin > 0 && read != 0)
    {
        // The last character belongs to the next block when it runs past the raw end; at
        // the end of the text there is no next block, so it stays.
        if (!at_text_end)
            end_byte = straddling_start(buffer, end_byte);
        if (raw_start % b != 0)
        {
            const auto d = static_cast<std::uint32_t>(b - raw_start % b);
            const std::uint32_t edge = d * unit;
            if (edge <= end_byte)
                first_byte = straddling_start(buffer, edge);
            else
                first_byte = end_byte;
        }
    }
    const std::uint64_t block_start = raw_start + first_byte / unit;
    const std::uint64_t block_length = (end_byte - first_byte) / unit;
    if (block_length == 0)
    {
        // Nothing read there (a text shorter than its announced length).
        block.clear();
        block.set_encoding(encoding);
        offset = 0;
        return;
    }

    // 6. Cache it.
    raw.assign_sub(raw, first_byte, end_byte - first_byte);
    m_cached_text = raw;
    m_cached_start = block_start;
    m_cached_length = block_length;

    if (position >= block_start + block_length)
    {
        // The position lies in a character that begins before the next multiple of B but
        // runs past it: it belongs to the next block, read on from this one's end.
        get_block_containing_position(block_start + block_length, block, offset);
        if (position - m_cached_start >= m_cached_length || position < m_cached_start)
        {
            block.clear();
            block.set_encoding(encoding);
            offset = 0;
            return;
        }
        block = m_cached_text;
        offset = static_cast<std::uint32_t>(position - m_cached_start);
        return;
    }
    block = m_cached_text;
    offset = static_cast<std::uint32_t>(position - block_start);
}

std::uint64_t ZubTextAutoAlignEnumerator::get_position_in_next_block(std::uint64_t position)
{
    if (position == ZUB_TEXT_NO_POSITION)
        return ZUB_TEXT_NO_POSITION;
    const std::uint64_t b = m_block_size;
    const std::uint64_t v = position % b;
    const auto margin = static_cast<std::uint64_t>(m_margin < 0 ? 0 : m_margin);
    if (v < b - margin)
    {
        const std::uint64_t next = position + b - v;
        const std::uint64_t length = m_enumerator->get_length();
        return length != ZUB_TEXT_NO_POSITION && next > length && position < length ? length : next;
    }
    if (position >= m_cached_start && position - m_cached_start < m_cached_length)
        return m_cached_start + m_cached_length;
    get_block_start_position(position);
    if (position >= m_cached_start && position - m_cached_start < m_cached_length)
        return m_cached_start + m_cached_length;
    // At or after the end: the block is empty.
    return position;
}

std::uint64_t ZubTextAutoAlignEnumerator::get_position_in_previous_block(std::uint64_t position)
{
    if (position == ZUB_TEXT_NO_POSITION)
        return ZUB_TEXT_NO_POSITION;
    const std::uint64_t b = m_block_size;
    const std::uint64_t v = position % b;
    const auto margin = static_cast<std::uint64_t>(m_margin < 0 ? 0 : m_margin);
    if (v >= b - margin)
    {
        if (position >= m_cached_start && position - m_cached_start < m_cached_length)
            return m_cached_start - 1;
        if (m_cached_length != 0 && position == m_cached_start + m_cached_length)
            return m_cached_start;
        return get_block_start_position(position) - 1;
    }
    if (position == get_length())
        return position - 1;
    if (position < b)
        return ZUB_TEXT_NO_POSITION;
    return position - b;
}
