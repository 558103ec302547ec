// The multi-state lexer: deterministic and NFA lexer states, state actions and deferred
// changes, part extraction.
#include "Zub/zublib/grammar/ZubMultiStateLexer.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubTextEnumeratorIterationContext.h"
#include "Zub/zublib/text/ZubTextEnumeratorIterator.h"

#include <algorithm>

namespace Zub::Compiler::LexicalAnalysis
{
namespace A = RegExpr::AFD;
namespace N = RegExpr::NFA;

namespace
{
constexpr std::int64_t k_default_budget = 0x40000000;

bool text_has_token(const ZubDescStr& tokens, std::int32_t token)
{
    const std::uint32_t end = static_cast<std::uint32_t>(tokens.get_byte_length());
    for (ZubDescStr::Iterator it(tokens); it.get_byte_position() < end; ++it)
    {
        if (static_cast<std::int32_t>(*it) == token)
            return true;
    }
    return false;
}
} // namespace

// ---- Part extraction -------------------------------------------------------------------

ZubDescStr STokenPartExtraction::extract(std::uint64_t lexeme_start, std::uint64_t lexeme_end,
                                         ZubTextEnumerator& text) const
{
    return extract_from_text(text.get_text(lexeme_start, lexeme_end));
}

ZubDescStr STokenPartExtraction::extract_from_text(const ZubDescStr& lexeme) const
{
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    part_range(lexeme, first, last);
    ZubDescStr part;
    part.assign_range(lexeme, first, last);
    return part;
}

void STokenPartExtraction::part_range(const ZubDescStr& lexeme, std::uint64_t& first, std::uint64_t& last) const
{
    // Unit position of every character boundary.
    std::vector<std::uint64_t> boundaries;
    const std::uint32_t bytes = static_cast<std::uint32_t>(lexeme.get_byte_length());
    const std::uint32_t unit = static_cast<std::uint32_t>(lexeme.get_unit_size());
    ZubDescStr::Iterator it(lexeme);
    for (; it.get_byte_position() < bytes; ++it)
        boundaries.push_back(it.get_byte_position() / unit);
    boundaries.push_back(bytes / unit);
    const std::int64_t count = static_cast<std::int64_t>(boundaries.size()) - 1;
    auto resolve = [&](std::int32_t offset)
    {
        const std::int64_t index = offset >= 0 ? offset : count + offset + 1;
        if (index < 0 || index > count)
            throw ZubError(1003, "while extracting token data");
        return index;
    };
    const std::int64_t from = resolve(start);
    const std::int64_t to = resolve(end);
    first = 0;
    last = 0;
    if (from < to)
    {
        first = boundaries[static_cast<std::size_t>(from)];
        last = boundaries[static_cast<std::size_t>(to)];
    }
    if (!trim || first == last)
        return;
    // Trimming the end, then the start, of the part tells how far each end moves.
    ZubDescStr part;
    part.assign_range(lexeme, first, last);
    // The trims answer false when nothing was removed, which is no failure.
    auto trimmed = [&](bool leading, bool trailing)
    {
        if (trim_characters.get_length() == 0)
            part.trim_spaces(leading, trailing);
        else
            part.trim_set(leading, trailing, trim_characters);
        return std::uint64_t(part.get_length());
    };
    last = first + trimmed(false, true);
    first = last - trimmed(true, false);
}

// ---- Parser ------------------------------------------------------------------------------

MultiStateParser::MultiStateParser() = default;
MultiStateParser::~MultiStateParser() = default;

void MultiStateParser::init(const SLexerDescription& description, ZubTextEnumerator* text)
{
    if (description.states.empty())
        throw ZubError(1003, "lexer description without states");
    for (const SExecutableLexerState& state : description.states)
    {
        if (state.kind != 0 && state.kind != 1)
            throw ZubError(1003, "unexpected lexer state kind");
    }
    m_description = &description;
    m_matchers.clear();
    for (const SExecutableLexerState& state : description.states)
        m_matchers.emplace_back(state.tables);
    m_context.reset();
    m_text.set(text);
    m_length = text ? text->get_length() : 0;
    if (m_length == ZUB_TEXT_NO_POSITION)
        throw ZubError(1003, "lexer text of unknown length");
    if (text)
        m_context = std::make_unique<ZubTextEnumerator::IterationContext>(text, 4);
    reset();
}

void MultiStateParser::reset()
{
    m_position = 0;
    m_token_start = 0;
    m_state = 0;
    m_stack.clear();
    m_pending.clear();
    m_end_reported = false;
    m_nfa_called = false;
    m_nfa_ready = false;
    m_captures = N::CaptureArray();
    if (m_context)
        m_context->release_idle_buffers();
}

void MultiStateParser::set_position(std::uint64_t position)
{
    m_position = std::min(position, m_length);
    m_token_start = m_position;
}

void MultiStateParser::set_dump(Dump* dump)
{
    m_dump = dump;
    m_dump_elements = dump && dump->should_dump(d_elements);
    m_certainty_after = dump ? dump->get_assert_certainty_after() : -1;
}

std::int32_t MultiStateParser::token_of(std::int32_t value, const STokenAction*& action) const
{
    const std::int32_t actions = static_cast<std::int32_t>(m_description->actions.size());
    if (value >= 0 && value < actions)
    {
        action = &m_description->actions[static_cast<std::size_t>(value)];
        return action->token;
    }
    action = nullptr;
    return value - actions;
}

bool MultiStateParser::next_token(std::int32_t& token, std::int32_t& kind)
{
    if (!m_description || m_end_reported)
        return false;
    // Empty skipped lexemes at one position: more of them than there are states (each may
    // push) can only repeat, so the position then counts as unmatched.
    std::size_t empty_skips = 0;
    std::uint64_t skip_position = ZUB_TEXT_NO_POSITION;
    while (true)
    {
        const std::uint64_t start = m_position;
        m_token_start = start;
        SMatch match{};
        if (start < m_length)
            match = match_in_state();
        // A value below 0 names neither an action nor a token.
        if (match.value < 0)
            match.success = false;
        if (match.success || (match.value >= 0 && m_description->error_handling.accept_partial))
        {
            kind = match.success ? tk_lexeme : tk_partial;
            const STokenAction* action = nullptr;
            token = token_of(match.value, action);
            if (token == k_skipped_token)
            {
                if (action)
                    schedule_state_action(*action, start, m_position);
                if (m_position != start)
                    continue;
                if (skip_position != start)
                {
                    skip_position = start;
                    empty_skips = 0;
                }
                if (++empty_skips <= m_description->states.size())
                    continue;
                m_position = start;
            }
            else
            {
                // The pending change looks at this token before the token's own action
                // schedules another.
                check_pending_events(token);
                if (action)
                    schedule_state_action(*action, start, m_position);
                return true;
            }
        }
        // No lexeme.
        const std::int32_t error_token = m_description->error_handling.error_token;
        if (error_token < 0 || start >= m_length)
        {
            m_position = start;
            m_token_start = start;
            token = 0;
            kind = tk_lexeme;
            m_end_reported = true;
            return true;
        }
        if (m_position <= start)
        {
            ZubTextEnumerator::Iterator it;
            m_context->get_buffer(start, it);
            ++it;
            m_position = it.get_position();
        }
        m_token_start = start;
        token = error_token;
        kind = tk_error;
        m_state = 0;
        m_nfa_ready = false;
        m_pending.clear();
        return true;
    }
}

void MultiStateParser::schedule_state_action(const STokenAction& action, std::uint64_t start, std::uint64_t end)
{
    if (action.next_state == k_no_state_change)
        return;
    switch (action.kind)
    {
    case ak_now:
    case ak_push:
        apply_state_action(action, &start, &end);
        break;
    case ak_deferred_back:
        m_pending.push_back({&action, start, end});
        break;
    case ak_deferred_front:
        m_pending.push_front({&action, start, end});
        break;
    default:
        throw ZubError(1003, "Unexpected state usage");
    }
}

void MultiStateParser::check_pending_events(std::int32_t token)
{
    if (m_pending.empty())
        return;
    const SStateEvent event = m_pending.front();
    if (text_has_token(event.action->trigger_tokens, token))
    {
        m_pending.pop_front();
        apply_state_action(*event.action, &event.start, &event.end);
    }
    else if (text_has_token(event.action->cancel_tokens, token))
        m_pending.pop_front();
}

void MultiStateParser::apply_state_action(const STokenAction& action, const std::uint64_t* start,
                                          const std::uint64_t* end)
{
    const std::int32_t states = static_cast<std::int32_t>(m_description->states.size());
    if (action.next_state == k_pop_state)
    {
        if (m_stack.empty())
            m_state = 0;
        else
        {
            m_state = m_stack.back();
            m_stack.pop_back();
        }
    }
    else
    {
        if (action.next_state < 0 || action.next_state >= states)
            throw ZubError(1003, "lexer action with an unknown state");
        if (action.kind == ak_push)
            m_stack.push_back(m_state);
        m_state = action.next_state;
    }
    if (m_dump && m_dump->should_dump(d_state_changes))
        m_dump->lexer_state_changed(m_position, static_cast<unsigned>(m_state));
    const SExecutableLexerState& state = m_description->states[static_cast<std::size_t>(m_state)];
    if (state.kind != 1)
        return;
    if (!start || !end)
        throw ZubError(1003);
    enter_nfa_state(state, action, *start, *end);
}

void MultiStateParser::enter_nfa_state(const SExecutableLexerState& state, const STokenAction& action,
                                       std::uint64_t start, std::uint64_t end)
{
    N::SLiteralPlaceholder placeholders[2];
    int count = 0;
    m_captured[0] = ZubDescStr();
    m_captured[1] = ZubDescStr();
    if (state.capture_lexeme)
    {
        m_captured[0] = m_text->get_text(start, end);
        placeholders[count].code = k_lexeme_placeholder;
        placeholders[count++].text = m_captured[0];
    }
    if (state.capture_part)
    {
        m_captured[1] = action.part.extract(start, end, *m_text);
        if (action.mirror)
            m_captured[1].mirror();
        if (!state.no_publish)
        {
            placeholders[count].code = k_part_placeholder;
            placeholders[count++].text = m_captured[1];
        }
    }
    std::uint16_t slots = 0;
    N::SProgram::expand_placeholders(state.program, placeholders, count, m_expanded.instructions, slots);
    m_expanded.slot_count = slots;
    m_dynamic.setup(m_captured, 2, k_first_dynamic_code, k_first_negated_code);
    N::SProgramView view = state.program.view();
    view.instructions = m_expanded.instructions.data();
    view.instruction_count = m_expanded.instructions.nb_elem();
    view.slot_count = slots;
    m_runner.setup(view, &m_dynamic);
    m_runner.start(m_lists, m_position);
    m_nfa_called = false;
    m_nfa_ready = true;
}

MultiStateParser::SMatch MultiStateParser::match_in_state()
{
    const SExecutableLexerState& state = m_description->states[static_cast<std::size_t>(m_state)];
    return state.kind == 1 ? match_nfa() : match_deterministic();
}

void MultiStateParser::report_element_end(int result, int value)
{
    if (m_dump_elements)
        m_dump->element_end_reached(m_position, m_state, result, value);
}

MultiStateParser::SMatch MultiStateParser::match_deterministic()
{
    const A::Parser& matcher = m_matchers[static_cast<std::size_t>(m_state)];
    const A::AutomatonTables& tables = *matcher.tables;
    A::SMatchState match;
    const std::int64_t full_budget = m_certainty_after >= 1 ? m_certainty_after : k_default_budget;
    std::int64_t budget = full_budget;
    bool certainty_reported = false;
    if (tables.transitions.entries.empty())
    {
        report_element_end(-1, -1);
        return {};
    }
    std::uint64_t position = m_position;
    ZubTextEnumerator::Iterator it;
    while (position < m_length)
    {
        m_context->get_buffer(position, it);
        const std::uint8_t* bytes = nullptr;
        std::uint32_t byte_length = 0;
        std::uint64_t block_start = 0;
        it.get_block(bytes, byte_length, block_start);
        const ZubMbcsTable* table = it.get_table();
        const std::uint32_t unit = static_cast<std::uint32_t>(table->code_unit_size);
        ZubDescStr::Iterator cursor(table, bytes, static_cast<std::uint32_t>((position - block_start) * unit));
        const bool stopped = A::afd_run(matcher, cursor, byte_length, budget, match);
        position = block_start + cursor.get_byte_position() / unit;
        if (stopped)
            break;
        if (budget <= 0)
        {
            if (m_certainty_after >= 0 && !certainty_reported && m_dump)
            {
                certainty_reported = true;
                std::uint64_t ignored = 0;
                const std::int32_t value = match.action >= 0 ? A::afd_decode_action(match.action)
                                           : match.recorded >= 0 ? A::afd_recorded_result(match, ignored)
                                                                 : -1;
                if (value >= 0)
                    m_dump->element_certain_from(position, value);
            }
            budget = k_default_budget;
        }
    }
    it = ZubTextEnumerator::Iterator();
    SMatch result;
    const std::int32_t f = match.action;
    if (f >= 0)
    {
        result.success = true;
        result.value = A::afd_decode_action(f);
    }
    else if (match.recorded >= 0)
    {
        std::uint64_t back = 0;
        result.success = true;
        result.value = A::afd_recorded_result(match, back);
        position -= std::min(back, position - m_position);
    }
    else
        result.value = A::afd_decode_action(f);
    m_position = position;
    report_element_end(f, result.value);
    return result;
}

MultiStateParser::SMatch MultiStateParser::match_nfa()
{
    const SExecutableLexerState& state = m_description->states[static_cast<std::size_t>(m_state)];
    SMatch result;
    if (!m_nfa_ready)
        throw ZubError(1003);
    if (m_nfa_called)
    {
        m_position = std::max(m_position, m_nfa_match_end);
        result.success = true;
        result.value = state.end_value;
        report_element_end(-1, -1);
        return result;
    }
    m_nfa_called = true;
    m_captures = N::CaptureArray();
    // The runner was started where the state was entered; a resumed scan starts anew.
    if (m_lists.position != m_position)
        m_runner.start(m_lists, m_position);
    bool done = false;
    {
        ZubTextEnumerator::Iterator it;
        std::uint64_t position = m_position;
        if (position < m_length)
            m_context->get_buffer(position, it);
        while (!done && position < m_length)
        {
            const std::int32_t c = static_cast<std::int32_t>(*it);
            ++it;
            position = it.get_position();
            done = m_runner.step(position, c, m_captures, m_lists);
        }
        if (!done)
            m_runner.step(m_length, -1, m_captures, m_lists);
    }
    if (m_captures.block() == nullptr || m_lists.match_end == ~0ull)
    {
        report_element_end(-1, -1);
        return result;
    }
    m_nfa_match_end = m_lists.match_end;
    std::uint64_t next = m_nfa_match_end;
    if (state.has_end_expression && m_captures.nb_elem() >= 2)
        next = std::clamp<std::uint64_t>(m_captures[0], m_position, m_nfa_match_end);
    m_position = next;
    result.success = true;
    result.value = state.body_value;
    report_element_end(-1, -1);
    return result;
}
} // namespace Zub::Compiler::LexicalAnalysis
