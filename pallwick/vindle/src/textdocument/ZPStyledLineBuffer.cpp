// The styled line buffer of report printers.
#include "pallwick/vindle/src/textdocument/ZPStyledLineBuffer.h"

#include "Zub/zublib/xml/XMLite.h"

#include <algorithm>

void ZPStyledLineBuffer::insert_text(std::size_t position, const char* bytes, std::size_t length)
{
    position = std::min(position, m_text.size());
    const std::int32_t line = std::int32_t(
        std::upper_bound(m_line_starts.begin(), m_line_starts.end(), position) -
        m_line_starts.begin()) - 1;
    m_text.insert(position, bytes, length);
    m_styles.insert(m_styles.begin() + std::ptrdiff_t(position), length, 0);
    const std::vector<std::uint32_t> old = m_markers;
    rebuild_lines();
    // Lines before the insertion keep their markers; the inserted lines have none; the lines
    // after it keep theirs, shifted.
    const std::size_t added = m_line_starts.size() - old.size();
    m_markers.assign(m_line_starts.size(), 0);
    for (std::size_t i = 0; i < old.size(); ++i)
        m_markers[std::int32_t(i) <= line ? i : i + added] = old[i];
}

void ZPStyledLineBuffer::rebuild_lines()
{
    m_line_starts.assign(1, 0);
    const std::size_t n = m_text.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        if (m_text[i] == '\r' && i + 1 < n && m_text[i + 1] == '\n')
            ++i;
        if (m_text[i] == '\n' || m_text[i] == '\r')
            m_line_starts.push_back(i + 1);
    }
}

std::size_t ZPStyledLineBuffer::line_start(std::int32_t line) const
{
    if (line <= 0)
        return 0;
    return std::size_t(line) < m_line_starts.size() ? m_line_starts[std::size_t(line)]
                                                     : m_text.size();
}

std::int32_t ZPStyledLineBuffer::line_of_position(std::size_t position) const
{
    return std::int32_t(std::upper_bound(m_line_starts.begin(), m_line_starts.end(), position) -
                        m_line_starts.begin()) -
           1;
}

std::uint32_t ZPStyledLineBuffer::markers(std::int32_t line) const
{
    return line >= 0 && line < line_count() ? m_markers[std::size_t(line)] : 0;
}

std::int32_t ZPStyledLineBuffer::add_marker(std::int32_t line, int number)
{
    if (line < 0 || line >= line_count() || number < 0 || number > 31)
        return -1;
    m_markers[std::size_t(line)] |= 1u << number;
    return m_next_handle++;
}

void ZPStyledLineBuffer::remove_marker(std::int32_t line, int number)
{
    if (line >= 0 && line < line_count() && number >= 0 && number <= 31)
        m_markers[std::size_t(line)] &= ~(1u << number);
}

void ZPStyledLineBuffer::set_style_bits(std::size_t start, std::size_t end, std::uint16_t value,
                                        std::uint16_t mask)
{
    end = std::min(end, m_styles.size());
    for (std::size_t i = start; i < end; ++i)
        m_styles[i] = std::uint16_t((m_styles[i] & ~mask) | (value & mask));
}

bool ZPStyledLineBuffer::colourise(const ZubDescStr& lexer_name, const KeywordLists& keywords)
{
    const ZPTextLexerFunction lexer = fnFindTextLexer(XMLite::utf8_string(lexer_name));
    if (!lexer)
        return false;
    std::vector<std::uint8_t> syntax(m_text.size(), 0);
    lexer(m_text, keywords, syntax.data());
    for (std::size_t i = 0; i < syntax.size(); ++i)
        m_styles[i] = std::uint16_t((m_styles[i] & ~syntax_mask) | syntax[i]);
    return true;
}
