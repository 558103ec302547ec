// Test helpers of the multi-state lexer: descriptions assembled from token rules and
// NFA programs, and the token stream of a text.
#pragma once

#include "Zub/zublib/grammar/ZubMultiStateLexer.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"
#include "tests/Zub/zublib/grammar/RegExprTrees.h"

#include <string>
#include <vector>

namespace lexer_test
{
using namespace regexpr_test;
namespace L = Zub::Compiler::LexicalAnalysis;
namespace A = Zub::Compiler::RegExpr::AFD;
namespace N = Zub::Compiler::RegExpr::NFA;

// A set of the characters of the ASCII text, or of every other 8-bit character.
inline NodePtr chars(const std::string& text, bool complement = false)
{
    NodePtr n = R::new_node(R::nk_set);
    n->set = R::charset_from_text(vindle_test::utf8(text), complement ? R::k_alphabet_8bits : R::k_alphabet_none);
    return n;
}
inline NodePtr plus(const NodePtr& x)
{
    return cat(x, star(R::canonicalize_keep_sets(x)));
}
// Tokens as the characters of a text.
inline ZubDescStr tokens(std::initializer_list<std::uint32_t> list)
{
    std::string bytes;
    for (std::uint32_t c : list)
        bytes += vindle_test::utf8_of(c);
    return vindle_test::utf8(bytes);
}

// Actions first (their indexes are the values of rules), then states.
struct SBuilder
{
    L::SLexerDescription d;

    std::int32_t action(const L::STokenAction& a)
    {
        d.actions.push_back(a);
        return static_cast<std::int32_t>(d.actions.size()) - 1;
    }
    // The value of a token produced without an action.
    std::int32_t token(std::int32_t t) const { return static_cast<std::int32_t>(d.actions.size()) + t; }

    // A deterministic state of longest-match rules (expression, value); earlier rules win
    // ties as the automaton compiler decides them (smallest code).
    int deterministic(const std::vector<std::pair<NodePtr, std::int32_t>>& rules)
    {
        NodePtr tree;
        for (const auto& [expression, value] : rules)
            tree = R::make_alternative(tree, cat(expression, accept(R::nk_accept, value)));
        L::SExecutableLexerState s;
        s.kind = 0;
        A::TableGenerator::generate_tables(tree, R::k_alphabet_8bits, s.tables);
        d.states.push_back(std::move(s));
        return static_cast<int>(d.states.size()) - 1;
    }
    // An NFA state over `tree` (capture group 0 around the end expression when has_end).
    int nfa(const NodePtr& tree, std::int32_t body, std::int32_t end, bool capture_lexeme, bool capture_part,
            bool has_end = true)
    {
        L::SExecutableLexerState s;
        s.kind = 1;
        N::SProgram::build(R::canonicalize_keep_sets(tree).pointer(), s.program, L::k_dynamic_codes);
        s.has_end_expression = has_end;
        s.capture_lexeme = capture_lexeme;
        s.capture_part = capture_part;
        s.body_value = body;
        s.end_value = end;
        d.states.push_back(std::move(s));
        return static_cast<int>(d.states.size()) - 1;
    }
};

struct SToken
{
    std::int32_t token;
    std::int32_t kind;
    std::uint64_t start;
    std::uint64_t end;
    std::int32_t state; // after the token
    bool operator==(const SToken&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const SToken& t)
{
    return out << "{" << t.token << "," << t.kind << ",[" << t.start << "," << t.end << ")," << t.state << "}";
}

// Every token of the parser until next_token answers false (at most `limit`).
inline std::vector<SToken> drain(L::MultiStateParser& parser, std::size_t limit = 100000)
{
    std::vector<SToken> out;
    std::int32_t token = 0, kind = 0;
    while (out.size() < limit && parser.next_token(token, kind))
        out.push_back({token, kind, parser.get_token_start(), parser.get_position(), parser.get_state()});
    return out;
}
inline std::vector<SToken> lex(const L::SLexerDescription& d, const std::string& text,
                               L::MultiStateParser::Dump* dump = nullptr)
{
    ZubSmartPtr<ZubTextEnumerator> e(new ZubDescStrTextEnumerator(vindle_test::utf8(text)));
    L::MultiStateParser parser;
    parser.init(d, e.pointer());
    parser.set_dump(dump);
    return drain(parser);
}
} // namespace lexer_test
