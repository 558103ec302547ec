#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"

#include <algorithm>
#include <cstring>

void ZubDescStrTextEnumerator::get_block_containing_position(std::uint64_t position,
                                                             ZubDescStr& block,
                                                             std::uint32_t& offset)
{
    if (position < m_text.get_length())
    {
        block = m_text;
        offset = static_cast<std::uint32_t>(position);
        return;
    }
    block.clear();
    block.set_encoding(m_text.get_encoding());
    offset = 0;
}

void ZubDescStrTextEnumerator::get_data_at_position(std::uint64_t position, void* buffer,
                                                    std::uint32_t count, std::uint32_t& read)
{
    read = 0;
    const std::uint64_t length = m_text.get_length();
    if (position >= length || count == 0)
        return;
    const std::uint64_t units = std::min<std::uint64_t>(count, length - position);
    const std::uint32_t unit = m_text.get_unit_size();
    std::memcpy(buffer, m_text.get_data() + position * unit,
                static_cast<std::size_t>(units * unit));
    read = static_cast<std::uint32_t>(units);
}

std::uint64_t ZubDescStrTextEnumerator::get_position_in_previous_block(std::uint64_t position)
{
    return position == m_text.get_length() ? 0 : ZUB_TEXT_NO_POSITION;
}

std::uint64_t ZubDescStrTextEnumerator::get_block_start_position(std::uint64_t position)
{
    return position < m_text.get_length() ? 0 : ZUB_TEXT_NO_POSITION;
}
