#include "Zub/zublib/grammar/ZubLexemeRenamer.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubTextEnumeratorIterator.h"

namespace Zub::Compiler::GlobalObjectsScanner
{
namespace A = RegExpr::AFD;

UserInterfaceRenamer::UserInterfaceRenamer(const SRenamingView& view, const LexicalAnalysis::SLexerDescription& lexer,
                                           ZubTextEnumerator* text, Dump* dump)
    : m_view(view), m_lexer(&lexer), m_text(text), m_dump(dump)
{
    if (text)
    {
        m_length = text->get_length();
        m_context = std::make_unique<ZubTextEnumerator::IterationContext>(text, 2);
    }
}

void UserInterfaceRenamer::element_end_reached(std::uint64_t position, int state, int result, int value)
{
    std::int32_t action = value;
    if (value < -1)
        action = -value - 2;
    else if (value >= 0)
        action = value & ~A::k_certain_bit;
    m_current = {action, -1, state, result, position};
}

const SExecutableTokenRenaming* UserInterfaceRenamer::entry_of(std::int32_t token) const
{
    if (token < 0 || std::uint32_t(token) >= m_view.renaming_count)
        return nullptr;
    return &m_view.renamings[token];
}

bool UserInterfaceRenamer::listed(std::int32_t token, std::uint16_t from, std::uint16_t to) const
{
    for (std::uint32_t i = from; i < to && i < m_view.token_count; ++i)
    {
        if (m_view.tokens[i] == std::uint32_t(token))
            return true;
    }
    return false;
}

void UserInterfaceRenamer::report_range(std::uint64_t start, std::uint64_t end)
{
    if (start >= end)
        return;
    m_dump->case_ignored_start(start);
    m_dump->case_ignored_end(end);
}

void UserInterfaceRenamer::report_case_ignored(const SExecutableTokenRenaming& entry)
{
    if (!m_dump)
        return;
    const std::uint64_t start = m_previous.end;
    const std::uint64_t end = m_current.end;
    const LexicalAnalysis::STokenPartExtraction* part = nullptr;
    if (m_current.action >= 0 && std::uint32_t(m_current.action) < m_view.part_count &&
        !m_view.parts[m_current.action].is_identity())
        part = &m_view.parts[m_current.action];
    if (!part || start >= end || !m_text)
    {
        if (!entry.first_flag)
            report_range(start, end);
        return;
    }
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    part->part_range(m_text->get_text(start, end), first, last);
    if (entry.first_flag)
    {
        report_range(start + first, start + last);
        return;
    }
    report_range(start, start + first);
    report_range(start + last, end);
}

bool UserInterfaceRenamer::pending_accepts(std::uint64_t position)
{
    const std::int32_t state = m_pending.state;
    if (!m_context || state < 0 || std::size_t(state) >= m_lexer->states.size())
        return false;
    const LexicalAnalysis::SExecutableLexerState& lexer_state = m_lexer->states[std::size_t(state)];
    if (lexer_state.kind != 0 || lexer_state.tables.transitions.entries.empty())
        return false;
    ZubTextEnumerator::Iterator it;
    m_context->get_buffer(position, it);
    const std::uint32_t code_point = std::uint32_t(*it);
    it = ZubTextEnumerator::Iterator();
    return A::afd_can_step(A::Parser(lexer_state.tables), 0, code_point);
}

void UserInterfaceRenamer::emit(std::uint32_t value, std::uint64_t position)
{
    if (m_dump)
    {
        m_dump->ui_lexem_start_found(value, m_last_boundary);
        m_dump->ui_lexem_end_found(value, position);
    }
    m_last_boundary = position;
}

void UserInterfaceRenamer::token_found(std::int32_t token)
{
    m_current.token = token;
    // A token without an entry has no name: it moves the records and reports nothing.
    const SExecutableTokenRenaming* entry = entry_of(token);
    const bool renamable = entry && entry->second_name_index != SExecutableTokenRenaming::k_no_name;
    if (entry && !renamable)
        report_case_ignored(*entry);

    if (m_inside)
    {
        const SExecutableTokenRenaming* opening = entry_of(m_opening);
        if (opening->second_flag && listed(token, opening->values[0], opening->values[1]))
        {
            ++m_nesting;
            return;
        }
        if (!listed(token, opening->values[1], opening->values[2]) || --m_nesting != 0)
            return;
        m_inside = false;
        emit(opening->name_index, m_current.end);
        m_pending.token = -1;
        m_previous = m_current;
        return;
    }

    const SExecutableTokenRenaming* previous = entry_of(m_previous.token);
    if (m_previous.token < 0 || !previous || previous->second_name_index == SExecutableTokenRenaming::k_no_name)
    {
        m_pending = m_previous;
    }
    else if (m_pending.token >= 0 && m_previous.end < m_length && pending_accepts(m_previous.end))
    {
        emit(previous->name_index, m_previous.end);
        m_pending = m_previous;
    }
    else
    {
        emit(previous->second_name_index, m_previous.end);
        // Emptied; its end still starts the next element.
        m_previous.token = -1;
    }
    if (entry && entry->values[1] < entry->values[2])
    {
        m_inside = true;
        m_opening = token;
        m_nesting = 1;
        return;
    }
    if (entry && !renamable)
        emit(entry->name_index, m_current.end);
    m_previous = m_current;
}
} // namespace Zub::Compiler::GlobalObjectsScanner
