// ZubTextBreaking::NoBreakAlgorithm: one item spanning every chunk.
#include "Zub/zublib/diff/ZubTextBreakingNoBreakAlgorithm.h"

namespace ZubTextBreaking
{

ZubSmartPtr<Algorithm> NoBreakAlgorithm::clone() const
{
    return ZubSmartPtr<Algorithm>(new NoBreakAlgorithm(*this));
}

void NoBreakAlgorithm::continue_with_chunk(const ZubDescStr& chunk)
{
    if (!chunk.is_empty())
        m_text_end += chunk.get_length();
}

void NoBreakAlgorithm::reset(std::uint64_t position)
{
    m_end_added = false;
    m_item_start = position;
    m_text_end = position;
}

void NoBreakAlgorithm::add_end()
{
    m_end_added = true;
}

int NoBreakAlgorithm::get_next_item(std::uint64_t& start, std::uint64_t& end, std::uint8_t& type)
{
    // Until the end is known a further chunk could still lengthen the item, so nothing is
    // delivered early.
    if (!m_end_added)
        return 1039;
    // True both for an empty text and after the item was delivered. After `reset(5)` and chunks of
    // 3 and 4 units, the first call gives [5, 12) and the next returns 1.
    if (m_item_start == m_text_end)
        return 1;
    start = m_item_start;
    end = m_text_end;
    type = 0;
    m_item_start = m_text_end;
    return 0;
}

} // namespace ZubTextBreaking
