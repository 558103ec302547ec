// ZubLexerTableRunner: one class lookup and one transition per character.
#include "Zub/zublib/grammar/ZubLexerTableRunner.h"

#include <cassert>

void ZubLexerTableRunner::init(const SLexerTableSet& set, ZubLexerClassifier classifier,
                               void* user_data, std::uint32_t threshold)
{
    m_transition_tables = set.transition_tables;
    m_class_maps = set.class_maps;
    m_column_counts = set.column_counts;
    m_mode_count = set.mode_count;
    m_initial_mode = set.initial_mode;
    m_token_table = set.token_table;
    m_classifier = classifier;
    m_user_data = user_data;
    m_threshold = threshold;
    load_mode(set.initial_mode);
}

void ZubLexerTableRunner::set_mode(int mode)
{
    if (mode != m_mode)
        load_mode(mode);
}

void ZubLexerTableRunner::load_mode(int mode)
{
    assert(mode >= 0 && mode < m_mode_count);
    m_mode = mode;
    m_matrix = m_transition_tables[mode];
    m_class_map = m_class_maps[mode];
    m_columns = m_column_counts[mode];
}

bool ZubLexerTableRunner::step(const std::uint8_t* base, std::uint32_t& position,
                               std::uint32_t available, int& budget)
{
    const ZubMbcsTable* table = m_tool.table();
    const auto unit_size = static_cast<std::uint32_t>(table->code_unit_size);
    const bool utf8 = table->encoding == ZubEnc::utf8;
    const bool utf16 = table->encoding == ZubEnc::utf16_le || table->encoding == ZubEnc::utf16_be;
    int prev = m_state;

    while (available > 0)
    {
        const std::uint8_t* p = base + static_cast<std::size_t>(position) * unit_size;
        std::uint32_t units = 1;
        std::uint32_t code_point;
        if (utf8 && *p < 0x80)
        {
            code_point = *p;
        }
        else
        {
            // The table's count of further bytes after the lead byte; a character of
            // several units spans (count + 1) / unit size of them.
            const auto trail = static_cast<std::uint32_t>(table->get_trail_count_at(p));
            if (trail >= unit_size)
                units = (trail + 1) / unit_size;
            if (units > available)
                break; // cut by the chunk's end: wait for the rest
            if (utf8 || (utf16 && units > 1))
            {
                std::uint32_t length = 0;
                code_point = table->iterator->safe_at(p, length);
                if (code_point == ZUB_INVALID_CP)
                {
                    // A lead whose continuation is missing is one invalid unit, so the
                    // units after it are read as characters of their own.
                    units = 1;
                    code_point = 0xFFFD;
                }
            }
            else
            {
                code_point = table->iterator->at(p);
            }
        }

        std::uint8_t class_input;
        if (code_point <= m_threshold)
            class_input = static_cast<std::uint8_t>(code_point & 0xFF);
        else
            class_input = m_classifier ? m_classifier(code_point, m_user_data) : 128;

        const int column = m_class_map[class_input];
        const int e = m_matrix[m_state * m_columns + column];
        m_state = e;
        if (e == -1)
        {
            m_result = accept_code(prev);
            return true; // the position stays on the character's first unit
        }
        position += units;
        if (e <= -2)
        {
            m_result = -e - 2;
            return true;
        }
        prev = e;
        if (budget > 0)
            --budget;
        available -= units;
        if (budget == 0)
            break;
    }

    m_result = accept_code(prev);
    return budget == 0;
}
