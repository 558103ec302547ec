/*
 * Reads a text token by token and starts grammar parsers where token automata find a pivot, so
 * that their reductions yield scope ranges. Each token first goes to the parsers already running,
 * then into a token history and through the pivot search, which may start a new parser and replay
 * part of that history into it. A parser leaves the shared list once it accepts or rejects, and
 * its scopes reach the listener only when it accepts. The state lives in a continuation, so a
 * later call goes on with the same lexer position, history and parsers.
 */
#include "Zub/zublib/grammar/ZubScannerParsing.h"

#include "Zub/zublib/core/ZubError.h"

#include <algorithm>

// The wxWidgets class information declared here is what lets scan recognise its own state through
// IsKindOf.
wxIMPLEMENT_ABSTRACT_CLASS(Zub::Compiler::GlobalObjectsScanner::Parser::ParsingState, ZubContinuation);

namespace Zub::Compiler::GlobalObjectsScanner::Parser
{
namespace A = RegExpr::AFD;
namespace L = LexicalAnalysis;

namespace
{
const A::AutomatonTables* present(const A::AutomatonTables& tables)
{
    // An automaton without transitions becomes null, because later code chooses its search mode by
    // testing these pointers alone. The result points into the description, so it lives no longer
    // than that.
    return A::tables_empty(tables) || tables.transitions.entries.empty() ? nullptr : &tables;
}

// The value of symbol `symbol` of a rule of `length` symbols reduced on the head whose top
// is `top`: symbol i lies length - i - 1 nodes below the top; the look-ahead's position for
// the symbol just after the rule.
std::uint64_t symbol_start(const ParsingState::GLRParser::Node* top, std::int32_t symbol, std::uint32_t length,
                           std::uint64_t lookahead)
{
    // An index equal to the length is a valid way to name the end of the rule. With length 3,
    // symbol 3 gives the look-ahead's position, while symbol 0 climbs two parents from the top.
    if (symbol < 0 || std::uint32_t(symbol) >= length)
        return lookahead;
    for (std::uint32_t n = length - std::uint32_t(symbol) - 1; n != 0 && top; --n)
        top = top->parent();
    return top ? top->entry.value : lookahead;
}
} // namespace

SParsingTables view_of(const SExecutableDescription& description,
                       std::vector<LALR::SParserInitialization::SDescriptor>& storage)
{
    SParsingTables tables;
    tables.lexer = &description.lexer;
    tables.renaming = {description.renamings.data(),       std::uint32_t(description.renamings.size()),
                       description.renaming_tokens.data(), std::uint32_t(description.renaming_tokens.size()),
                       description.part_extractions.data(), std::uint32_t(description.part_extractions.size())};
    tables.backtrack = description.backtrack;
    tables.pivot_automaton = present(description.pivot_automaton);
    tables.start_automaton = present(description.start_automaton);
    tables.reverse_automaton = present(description.reverse_automaton);
    // Old descriptors go first, so one vector can serve several descriptions in turn, but a view
    // made earlier over it is then no longer usable.
    storage.clear();
    for (const SExecutableDescription::SPerPivot& pivot : description.per_pivot)
        storage.push_back(LALR::SParserInitialization::describe(pivot));
    // The address is taken only after the last push_back, since growing the vector may move its
    // elements.
    tables.per_pivot = storage.data();
    tables.per_pivot_count = std::uint32_t(storage.size());
    tables.main_parser = LALR::SParserInitialization::describe(description.parser_tables);
    tables.deductions = description.scope_deductions.data();
    tables.deduction_count = std::uint32_t(description.scope_deductions.size());
    return tables;
}

// The match is left as it stands when the automaton stops, because the reverse walk still reads
// its state. Callers must therefore reset the runner before the next search.
bool ParsingState::SAutomatonRunner::take(std::int32_t token, std::int32_t& accepted)
{
    accepted = -1;
    if (!A::afd_step(A::Parser(*tables), std::uint32_t(token), 1, match))
        return false;
    // The flag bits are stripped so that the value can be compared or used directly as an index
    // into the per-pivot tables.
    if (match.action >= 0)
        accepted = match.action & ~(A::k_certain_bit | A::k_recorded_bit);
    return true;
}

// The tables are kept by reference, so the SParsingTables object itself must outlive the state,
// not just the arrays it points to. The lexer and the renamer work on the raw enumerator pointer,
// which m_text keeps alive.
ParsingState::ParsingState(const SParsingTables& tables, ITextProvider& provider, const SScanOptions& options)
    : m_tables(tables), m_options(options), m_text(provider.get_text_enumerator())
{
    if (!tables.lexer || !m_text)
        throw ZubError(1003, "a scan needs a lexer and a text");
    m_lexer.init(*tables.lexer, m_text.pointer());
    if (options.track_renamings)
    {
        m_renamer = std::make_unique<UserInterfaceRenamer>(tables.renaming, *tables.lexer, m_text.pointer(),
                                                           tables.renamer_dump);
        // The lexer is given a single observer. When a renamer needs its events too, the state
        // takes that place and forwards them to both.
        m_lexer.set_dump(this);
    }
    else
    {
        m_lexer.set_dump(tables.lexer_dump);
    }
    m_pivot.tables = tables.pivot_automaton;
    m_start.tables = tables.start_automaton;
    m_reverse.tables = tables.reverse_automaton;
    m_backtrack = tables.backtrack;
    // A parser started at a pivot may be fed tokens from before it, in every mode.
    m_keep_history = m_start.tables || m_pivot.tables;
}

ParsingState::~ParsingState() = default;

void ParsingState::lexer_state_changed(std::uint64_t position, unsigned state)
{
    if (m_tables.lexer_dump)
        m_tables.lexer_dump->lexer_state_changed(position, state);
}

void ParsingState::element_end_reached(std::uint64_t position, int state, int result, int value)
{
    if (m_renamer)
        m_renamer->element_end_reached(position, state, result, value);
    // The caller's observer is asked again here, because should_dump may have said yes only for
    // the renamer's sake.
    if (m_tables.lexer_dump && m_tables.lexer_dump->should_dump(L::MultiStateParser::d_elements))
        m_tables.lexer_dump->element_end_reached(position, state, result, value);
}

bool ParsingState::should_dump(L::MultiStateParser::EDumpable what)
{
    if (what == L::MultiStateParser::d_elements && m_renamer)
        return true;
    return m_tables.lexer_dump && m_tables.lexer_dump->should_dump(what);
}

// The done flag is set only on a normal end, so after an exception another call goes on from
// wherever the lexer stands.
void ParsingState::run()
{
    if (m_done)
        return;
    std::int32_t token = 0;
    std::int32_t kind = 0;
    for (;;)
    {
        const std::uint64_t start = m_lexer.get_position();
        if (!m_lexer.next_token(token, kind))
            break;
        const std::uint64_t end = m_lexer.get_position();
        // A stored description may have a state that yields empty tokens for ever.
        m_stalled = end == start && start == m_stall_position ? m_stalled + 1 : 0;
        m_stall_position = end;
        // With 10 states the limit is 266, so the 267th empty token in a row at one position
        // throws. Any progress in the text sets the count back to zero.
        if (m_stalled > m_tables.lexer->states.size() + k_stall_allowance)
            throw ZubError(1003, "the lexer keeps producing empty tokens");
        if (m_tables.listener)
            m_tables.listener->token_seen(token, start, end - start, kind);
        if (m_renamer)
            m_renamer->token_found(token);
        if (m_options.run_parsers)
        {
            // Running parsers are fed before new ones start. In the other order, a parser that has
            // just replayed this token from the history would receive it twice.
            feed_parsers({start, token});
            start_parsers({start, token});
        }
        // Counted last, so that the value is still zero while the text's first token is handled;
        // remember and the parse from the start both test for that.
        ++m_tokens_seen;
    }
    m_done = true;
}

void ParsingState::feed_parsers(const SPositionedToken& token)
{
    for (auto it = m_parsers.begin(); it != m_parsers.end();)
    {
        // The successor is taken beforehand because feed_parser may erase the current element.
        // Erasing from a std::list leaves the other iterators valid.
        auto next = std::next(it);
        feed_parser(it, token);
        it = next;
    }
}

bool ParsingState::feed_parser(std::list<SParserWithScopes>::iterator target, const SPositionedToken& token)
{
    GLRParser& parser = target->parser;
    GrammarReductionsHandler handler{this, &*target};
    bool reduced = false;
    if (parser.handle_token(std::uint32_t(token.token), token.start, handler, reduced) == LALR::ETokenRejected)
    {
        // The parse may be complete before the token: offer the end of the input instead.
        for (std::uint32_t i = 0; i < parser.head_count(); ++i)
            parser.head(i).blocked = false;
        // Token 0 stands for the end of input and carries the refused token's start, so a phrase
        // completed here ends where that token begins. A second refusal drops the parser along
        // with the scopes it had gathered.
        if (parser.handle_token(0, token.start, handler, reduced) == LALR::ETokenRejected)
        {
            m_parsers.erase(target);
            return false;
        }
    }
    if (reduced)
        parser.check_for_reconciliation();
    if (!parser.accepted())
        return true;
    report_parser(target);
    return false;
}

void ParsingState::report_parser(std::list<SParserWithScopes>::iterator target)
{
    if (ScanListener* listener = m_tables.listener)
    {
        listener->parser_started(target->flag);
        for (const SScopeOccurrence& occurrence : target->scopes)
            listener->scope_found(occurrence.scope, occurrence.start, occurrence.length);
        listener->parser_finished();
    }
    m_parsers.erase(target);
}

void ParsingState::forget_oldest(std::uint32_t count)
{
    // Without this test, removing nothing would still clear the flag that says the history begins
    // at the text's first token.
    if (count == 0)
        return;
    m_history.remove(0, count);
    m_history_from_text_start = false;
}

void ParsingState::remember(const SPositionedToken& token)
{
    if (!m_keep_history)
        return;
    if (m_start.tables)
    {
        // A parser started at a pivot of the start automaton is fed at most -backtrack
        // tokens from before it: the older ones go, a window's worth at a time so that the
        // trimming costs nothing per token. Without a count or a reverse walk only the newest
        // token matters.
        if (m_backtrack < -1)
        {
            // Widening before the negation keeps the smallest 32-bit value from overflowing.
            const std::uint32_t window = std::uint32_t(-std::int64_t(m_backtrack));
            // With a window of 3, a history of 6 tokens is cut to 3 and the push below makes it 4.
            // Halving the size instead of doubling the window avoids overflow for large windows.
            if (m_history.nb_elem() / 2 >= window)
                forget_oldest(m_history.nb_elem() - window);
        }
        else if (m_backtrack < 0 || !m_reverse.tables)
        {
            forget_oldest(m_history.nb_elem());
        }
    }
    // Once tokens have been dropped this can't become true again, since the token count is no
    // longer zero.
    if (m_history.is_empty())
        m_history_from_text_start = m_tokens_seen == 0;
    if (m_history.push(token) < 0)
        throw ZubError(1024, "while keeping the token history");
    m_walk_credit += k_walk_steps_per_token;
}

void ParsingState::start_parsers(const SPositionedToken& token)
{
    // Tokens passed over here enter neither the history nor the automata. Since the parsers were
    // fed first, a token that ended the last of them is still examined as a possible pivot.
    if (!m_parsers.empty() && !m_tables.always_look_for_pivots)
        return;
    // This must come before the search, because the backward walks and the replay expect the
    // newest token at the end of the history.
    remember(token);
    if (m_start.tables)
    {
        if (m_tokens_seen == 0 && m_tables.parse_from_start)
        {
            SParserWithScopes& fresh = m_parsers.emplace_back();
            fresh.parser.setup(m_tables.main_parser, k_maximum_heads);
            feed_parser(std::prev(m_parsers.end()), token);
        }
        start_from_pivot(token.token);
    }
    else if (m_pivot.tables)
    {
        start_from_reparse_point(token.token);
    }
}

void ParsingState::start_parser(std::uint32_t from)
{
    SParserWithScopes& fresh = m_parsers.emplace_back();
    fresh.parser.setup(m_tables.main_parser, k_maximum_heads);
    const auto target = std::prev(m_parsers.end());
    for (std::uint32_t i = from; i < m_history.nb_elem(); ++i)
    {
        // A false result means the parser has been erased, so the iterator must not be used again.
        if (!feed_parser(target, m_history[i]))
            return;
    }
}

void ParsingState::start_from_pivot(std::int32_t token)
{
    std::int32_t accepted = -1;
    if (!m_start.take(token, accepted))
        return;
    // The next search begins with the following token, whether or not this one accepted.
    m_start.reset();
    // With a reverse walk the history holds the tokens the start automaton took since it
    // last stopped: they end with a match of the pivot expression, and the walk that finds
    // its start never reads further back. They are not needed once the automaton stopped.
    const bool since_stop = m_backtrack >= 0 && m_reverse.tables;
    if (accepted >= 0 && m_parsers.size() < k_maximum_parsers)
    {
        std::int64_t count = 0;
        if (m_backtrack < -1)
            count = -std::int64_t(m_backtrack);
        else if (since_stop)
        {
            // The reverse automaton backs up from the newest token until it stops; a token
            // that completes it is taken, one it cannot take is not.
            m_reverse.reset();
            std::int64_t taken = 0;
            for (std::uint32_t i = m_history.nb_elem(); i-- > 0;)
            {
                ++m_walked;
                std::int32_t reverse_accepted = -1;
                if (m_reverse.take(m_history[i].token, reverse_accepted))
                {
                    if (m_reverse.match.state <= -2)
                        ++taken;
                    break;
                }
                ++taken;
            }
            m_reverse.reset();
            // If the reverse automaton took 5 tokens and the backtrack is 2, the parser is fed the
            // last 3.
            count = taken - m_backtrack;
        }
        const std::int64_t size = m_history.nb_elem();
        // With nothing to replay, the parser starts empty and its first token is the one after the
        // pivot.
        if (count <= 0)
        {
            SParserWithScopes& fresh = m_parsers.emplace_back();
            fresh.parser.setup(m_tables.main_parser, k_maximum_heads);
        }
        else
        {
            // The count is capped by what the history holds: 3 of 10 tokens start at index 7, and
            // a count of 12 starts at index 0.
            start_parser(std::uint32_t(size - std::min(count, size)));
        }
    }
    // This waits until the new parser has read the history, and it happens even when the automaton
    // stopped without accepting.
    if (since_stop)
        forget_oldest(m_history.nb_elem());
}

void ParsingState::start_from_reparse_point(std::int32_t token)
{
    std::int32_t pivot = -1;
    if (!m_pivot.take(token, pivot))
        return;
    m_pivot.reset();
    // The accepting value selects the per-pivot tables, so it is checked against their count
    // first. Leaving here keeps the history intact for a later pivot.
    if (pivot < 0 || std::uint32_t(pivot) >= m_tables.per_pivot_count || m_parsers.size() >= k_maximum_parsers)
        return;
    // The pivot's parser reads the history backwards while it takes tokens; the walk proves
    // a reparse point when the parser then stands accepted on a single head, which it reaches
    // while refusing the first token older than the phrase, or, once the walk reached the
    // text's first token, when it is offered the end of its input there.
    GLRParser& walker = m_walker;
    walker.setup(m_tables.per_pivot[pivot], k_maximum_heads);
    GLRParser::DoNothingOnReduction handler{~0ull};
    const auto accepted = [&walker]
    { return walker.head_count() == 1 && walker.head(0).top && walker.head(0).top->entry.state == -1; };
    const std::uint32_t size = m_history.nb_elem();
    std::uint32_t kept = 0;
    bool found = false;
    bool refused = false;
    while (kept < size)
    {
        // Running out of credit abandons the walk without starting a parser. Credit comes back as
        // further tokens are remembered.
        if (m_walk_credit == 0)
            return;
        --m_walk_credit;
        ++m_walked;
        // The walk starts at the newest token: with 10 tokens, the first step reads index 9 and
        // the next index 8.
        const SPositionedToken& older = m_history[size - kept - 1];
        bool reduced = false;
        const LALR::ETokenImpact impact = walker.handle_token(std::uint32_t(older.token), older.start, handler, reduced);
        if (reduced && impact == LALR::ETokenTaken)
            walker.check_for_reconciliation();
        found = accepted();
        if (impact == LALR::ETokenRejected)
        {
            refused = true;
            break;
        }
        ++kept;
    }
    // Reaching the oldest remembered token counts as the text's start only if nothing was ever
    // trimmed before it.
    if (!refused && m_history_from_text_start)
    {
        bool reduced = false;
        walker.handle_token(0, 0, handler, reduced);
        found = accepted();
    }
    if (!found || kept == 0)
        return;
    // If 4 of 10 tokens were taken, the oldest 6 go and the main parser gets the remaining 4 in
    // text order, from index 0.
    forget_oldest(size - kept);
    start_parser(0);
}

void ParsingState::deduce_scopes(SParserWithScopes& target, const GLRParser::Node* top, std::int32_t rule,
                                 std::uint64_t lookahead)
{
    const SExecutableDescription::SScopeDeduction* first = m_tables.deductions;
    const SExecutableDescription::SScopeDeduction* last = first + m_tables.deduction_count;
    const SExecutableDescription::SScopeDeduction key{rule, 0, 0, 0, false};
    const LALR::SParserInitialization::SDescriptor& tables = target.parser.tables();
    // The cast turns a negative rule into a huge index, which fails the bounds test and gives
    // length 0.
    const std::uint32_t length = std::uint32_t(rule) < tables.rule_length_count ? tables.rule_lengths[rule] : 0;
    // One rule may have several deductions. They lie next to each other in the sorted table, so
    // the search finds the first and the loop stops at the next rule.
    for (auto it = std::lower_bound(first, last, key, SExecutableDescription::SScopeDeduction::OrderByRule());
         it != last && it->rule == rule; ++it)
    {
        const std::uint64_t start = symbol_start(top, it->first, length, lookahead);
        const std::uint64_t end = symbol_start(top, it->end, length, lookahead);
        // A scope runs up to the start of its end symbol: with symbols starting at 10, 15 and 21,
        // first 0 and end 2 give start 10 and length 11. An end before the start gives length 0
        // rather than wrapping round.
        target.scopes.push_back({it->scope, start, end >= start ? end - start : 0});
    }
}

void ParsingState::GrammarReductionsHandler::on_reduction(GLRParser& parser, std::uint32_t head, std::int32_t rule,
                                                         std::uint32_t, const unsigned long long& value,
                                                         unsigned long long& reduced)
{
    // The rule's symbols must still be on the head at this point, because both the scopes and the
    // reduced value are found by climbing from its top.
    const GLRParser::Node* top = parser.head(head).top.pointer();
    state->deduce_scopes(*target, top, rule, value);
    const LALR::SParserInitialization::SDescriptor& tables = parser.tables();
    const std::uint32_t length =
        rule >= 0 && std::uint32_t(rule) < tables.rule_length_count ? tables.rule_lengths[rule] : 0;
    // Since the new node carries its first symbol's start, a larger rule reduced later finds the
    // beginning of the whole phrase in the same way.
    reduced = length == 0 ? value : symbol_start(top, 0, length, value);
}

int scan(const SParsingTables& tables, ITextProvider& provider, const SScanOptions& options,
         ZubSmartPtr<ZubContinuation>& continuation)
{
    ParsingState* state = nullptr;
    // When the continuation already holds a scan state, the tables, provider and options passed in
    // are ignored in favour of those it was built with. A continuation of another kind is
    // replaced.
    if (continuation && continuation->IsKindOf(wxCLASSINFO(ParsingState)))
    {
        state = static_cast<ParsingState*>(continuation.pointer());
    }
    else
    {
        state = new ParsingState(tables, provider, options);
        // The state is stored before it runs, so the caller still holds it if the scan throws.
        continuation = ZubSmartPtr<ZubContinuation>(state);
    }
    state->run();
    return 0;
}
} // namespace Zub::Compiler::GlobalObjectsScanner::Parser
