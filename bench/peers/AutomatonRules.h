// Shared by the automaton benchmarks and bench/peers/AutomatonDriver.cpp: short builders
// of RegExpr rules and the tokenizer loop of the lexers (repeated afd_run, rolling back to
// the recorded accept).
#pragma once

#include "Zub/zublib/grammar/ZubRegExprAutomaton.h"

#include <string>

namespace automaton_bench
{
namespace R = Zub::Compiler::RegExpr;
namespace A = Zub::Compiler::RegExpr::AFD;
using R::NodePtr;

inline ZubDescStr text_of(const std::string& utf8)
{
    return ZubDescStr(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size(), ZubEnc::utf8);
}
inline NodePtr set_node(const R::CharSetPtr& set)
{
    NodePtr n = R::new_node(R::nk_set);
    n->set = set;
    return n;
}
// The set of the text's characters, complemented in `alphabet` (0: not complemented).
inline NodePtr set_of(const std::string& chars, std::int32_t alphabet = R::k_alphabet_none)
{
    return set_node(R::charset_from_text(text_of(chars), alphabet));
}
inline NodePtr star(const NodePtr& child)
{
    NodePtr n = R::new_node(R::nk_star);
    n->set_child(0, child.pointer());
    return n;
}
// The expression followed by a recorded accept of `code`.
inline NodePtr rule(const NodePtr& expression, int code)
{
    NodePtr marker = R::new_node(R::nk_accept_recorded);
    marker->code = code;
    return R::make_concat(expression, marker);
}

// Number of tokens of the text; -1 when a position starts no token.
inline long long count_tokens(const A::AutomatonTables& tables, const ZubDescStr& text)
{
    const A::Parser parser(tables);
    const std::uint32_t end = static_cast<std::uint32_t>(text.get_byte_length());
    long long tokens = 0;
    std::uint32_t position = 0;
    while (position < end)
    {
        A::SMatchState match;
        ZubDescStr::Iterator cursor(text, position);
        std::int64_t budget = 1ll << 40;
        A::afd_run(parser, cursor, end, budget, match);
        std::uint32_t token_end = cursor.get_byte_position();
        if (match.action < 0 && match.recorded >= 0)
        {
            std::uint64_t length = 0;
            A::afd_recorded_result(match, length);
            token_end -= static_cast<std::uint32_t>(length);
        }
        if (token_end <= position)
            return -1;
        position = token_end;
        ++tokens;
    }
    return tokens;
}
} // namespace automaton_bench
