// ZubTextBreaking::CharAlgorithm: one item per step of the cursor.
#include "Zub/zublib/diff/ZubTextBreakingCharAlgorithm.h"

namespace ZubTextBreaking
{

ZubSmartPtr<Algorithm> CharAlgorithm::clone() const
{
    return ZubSmartPtr<Algorithm>(new CharAlgorithm(*this));
}

int CharAlgorithm::get_next_item(std::uint64_t& start, std::uint64_t& end, std::uint8_t& type)
{
    if (!at_chunk_end())
    {
        forward();
        start = m_item_start;
        end = cursor_position();
        type = 0;
        m_item_start = end;
        return 0;
    }
    if (!m_end_added)
        return 1039;
    // Every character was delivered as it was passed: nothing is pending at the end.
    const std::uint64_t text_end = chunk_end_position();
    if (m_item_start == text_end)
        return 1;
    start = m_item_start;
    end = text_end;
    type = 0;
    m_item_start = text_end;
    return 0;
}

} // namespace ZubTextBreaking
