/*
 * Presents a range of another enumerator as a text of its own by shifting positions: the range's
 * start is added on the way in and taken off block positions on the way out. The length is settled
 * once in the constructor, so a later change in the wrapped text's length is not followed. Reads
 * are cut to that length before they are passed on, and a missing wrapped enumerator gives empty
 * results instead of errors.
 */
#include "Zub/zublib/text/ZubTextEnumeratorExcerpt.h"

#include "Zub/zublib/core/ZubError.h"

#include <algorithm>

ZubTextEnumeratorExcerpt::ZubTextEnumeratorExcerpt(ZubSmartPtr<ZubTextEnumerator> enumerator,
                                                   std::uint64_t start, std::uint64_t length,
                                                   bool aligning)
    : m_aligning(aligning), m_enumerator(std::move(enumerator)), m_start(start), m_length(length)
{
    if (m_length != ZUB_TEXT_NO_POSITION)
        return;
    if (!m_enumerator)
    {
        m_length = 0 - start;
        return;
    }
    // With 100 wrapped units, a start of 30 gives a length of 70 and a start of 120 gives 0, where
    // a plain subtraction would wrap.
    const std::uint64_t wrapped = m_enumerator->get_length();
    if (wrapped != ZUB_TEXT_NO_POSITION)
        m_length = wrapped > start ? wrapped - start : 0;
}

bool ZubTextEnumeratorExcerpt::is_aligning() const
{
    // The range is cut at unit positions without looking at characters, so the wrapped answer
    // counts only if the creator asked for it.
    return m_aligning && m_enumerator && m_enumerator->is_aligning();
}

void ZubTextEnumeratorExcerpt::get_data_at_position(std::uint64_t position, void* buffer,
                                                    std::uint32_t count, std::uint32_t& read)
{
    read = 0;
    // The last test keeps the sum of start and position below the all-ones value, so it can
    // neither wrap nor be taken for no position.
    if (!m_enumerator || position >= m_length || position >= ZUB_TEXT_NO_POSITION - m_start)
        return;
    // With a length of 10, a read of 8 units at position 7 is cut to 3. The result never exceeds
    // count, so narrowing it to 32 bits loses nothing.
    const std::uint64_t limited = std::min<std::uint64_t>(count, m_length - position);
    m_enumerator->get_data_at_position(m_start + position, buffer,
                                       static_cast<std::uint32_t>(limited), read);
}

void ZubTextEnumeratorExcerpt::get_block_containing_position(std::uint64_t position,
                                                             ZubDescStr& block,
                                                             std::uint32_t& offset)
{
    if (!m_enumerator)
    {
        block.clear();
        block.set_encoding(ZubEnc::unknown);
        offset = 0;
        return;
    }
    get_block_containing_position_in_range(position, block, offset, m_start, m_length,
                                           *m_enumerator);
}

std::uint64_t ZubTextEnumeratorExcerpt::get_position_in_previous_block(std::uint64_t)
{
    ZubError::clear_thread_description();
    throw ZubError(1002);
}

std::uint64_t ZubTextEnumeratorExcerpt::get_position_in_next_block(std::uint64_t)
{
    ZubError::clear_thread_description();
    throw ZubError(1002);
}

std::uint64_t ZubTextEnumeratorExcerpt::get_block_start_position(std::uint64_t position)
{
    if (position == ZUB_TEXT_NO_POSITION)
        return ZUB_TEXT_NO_POSITION;
    if (position == m_length)
        return m_length;
    if (!m_enumerator || position >= ZUB_TEXT_NO_POSITION - m_start)
        return ZUB_TEXT_NO_POSITION;
    const std::uint64_t wrapped = m_enumerator->get_block_start_position(m_start + position);
    if (wrapped == ZUB_TEXT_NO_POSITION)
        return ZUB_TEXT_NO_POSITION;
    // A wrapped block may begin before the range: with a start of 30, a block at 0 is reported as
    // 0 and a block at 64 as 34.
    return std::max(wrapped, m_start) - m_start;
}

EEncoding ZubTextEnumeratorExcerpt::get_encoding()
{
    return m_enumerator ? m_enumerator->get_encoding() : ZubEnc::unknown;
}
