// ZubTextBreaking::LineAlgorithm: line items from CR and LF, jumping from line end to line
// end.
#include "Zub/zublib/diff/ZubTextBreakingLineAlgorithm.h"

namespace ZubTextBreaking
{

namespace
{
constexpr std::uint32_t CR = 13;
constexpr std::uint32_t LF = 10;
constexpr std::uint32_t LINE_END_MEMBERS[] = {CR, LF};
} // namespace

LineAlgorithm::LineAlgorithm(bool want_final_empty_line, bool lf_only)
    : m_want_final_empty_line(want_final_empty_line), m_lf_only(lf_only)
{
}

ZubSmartPtr<Algorithm> LineAlgorithm::clone() const
{
    return ZubSmartPtr<Algorithm>(new LineAlgorithm(*this));
}

void LineAlgorithm::reset(std::uint64_t position)
{
    BuiltInAlgorithm::reset(position);
    m_after_cr = 0;
    m_ended_with_line_end = true;
    m_final_empty_line_given = false;
}

int LineAlgorithm::get_next_item(std::uint64_t& start, std::uint64_t& end, std::uint8_t& type)
{
    static constexpr CharSet line_ends(LINE_END_MEMBERS, 2);
    static constexpr CharSet lf_only(LINE_END_MEMBERS + 1, 1);
    while (!at_chunk_end())
    {
        const std::uint32_t c = char_at_cursor();
        // Lines ending at LF alone: a CR is passed like any character (no CR is pending).
        if (m_lf_only && c != LF)
        {
            skip_to_any(false, lf_only);
            continue;
        }
        if (m_after_cr == 1 && c != LF)
        {
            // The line ended at the CR already passed.
            m_after_cr = c == CR ? 1 : 0;
            start = m_item_start;
            end = cursor_position();
            type = 0;
            m_item_start = end;
            if (c == CR)
                forward();
            else
                skip_to_any(true, line_ends);
            return 0;
        }
        if (c == LF)
        {
            m_after_cr = 0;
            forward();
            start = m_item_start;
            end = cursor_position();
            type = 0;
            m_item_start = end;
            skip_to_any(false, line_ends);
            return 0;
        }
        // A CR with no CR pending (its line end is known at the next character), or a
        // character at a chunk's start.
        m_after_cr = c == CR ? 1 : 0;
        forward();
        if (m_after_cr == 0)
            skip_to_any(false, line_ends);
    }
    if (!m_end_added)
        return 1039;
    const std::uint64_t text_end = chunk_end_position();
    if (m_item_start != text_end)
    {
        start = m_item_start;
        end = text_end;
        type = 0;
        m_ended_with_line_end = m_after_cr != 0;
        m_item_start = text_end;
        return 0;
    }
    if (m_want_final_empty_line && !m_final_empty_line_given && m_ended_with_line_end)
    {
        start = text_end;
        end = text_end;
        type = 0;
        m_final_empty_line_given = true;
        return 0;
    }
    return 1;
}

} // namespace ZubTextBreaking
