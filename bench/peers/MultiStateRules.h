// A small language of three deterministic lexer states, for the multi-state lexer's flex
// comparisons (its peer test, bench/peers/lexer.sh and the lexer benchmark): words, blanks,
// strings with escapes and nested comments. The same rules as flex start conditions, whose
// actions are T(n) for token n (the including scanner defines T).
//
// State 0: words 1, blanks skipped, '"' pushes the string state (token 2), "/*" pushes the
// comment state (3), "<<<" 13, anything else 9 ("<<" rolls back to "<"). Strings: runs 6,
// escapes 7, '"' pops (8). Comments: runs 10, "*" or "/" 11, "/*" pushes (3), "*/" pops (12).
#pragma once

#include "Zub/zublib/grammar/ZubMultiStateLexer.h"
#include "bench/peers/AutomatonRules.h"

#include <string>
#include <utility>
#include <vector>

namespace lexer_bench
{
namespace L = Zub::Compiler::LexicalAnalysis;
using automaton_bench::NodePtr;
namespace R = Zub::Compiler::RegExpr;

inline const char* const k_flex_rules = R"L(
[a-z]+          T(1);
[ \t\n]+        pos += yyleng;
\"              { T(2); yy_push_state(STR); }
"/*"            { T(3); yy_push_state(COM); }
"<<<"           T(13);
"/"             T(9);
.|\n            T(9);
<STR>[^"\\]+    T(6);
<STR>\\(.|\n)   T(7);
<STR>\\         T(7);
<STR>\"         { T(8); yy_pop_state(); }
<COM>[^*/]+     T(10);
<COM>"/*"       { T(3); yy_push_state(COM); }
<COM>"*/"       { T(12); yy_pop_state(); }
<COM>"*"|"/"    T(11);
)L";

// Pieces of generated texts in that language.
inline const std::vector<std::string>& text_pieces()
{
    static const std::vector<std::string> pieces = {"abc", "x",  " ",   "\n",  "\t", "\"", "\\", "\\\"", "/*", "*/",
                                                    "*",   "/",  "q",   "(",   "**/", "/**", "\\\\", "7",  "zz", "<<",
                                                    "<",   "<<<", "word", "  "};
    return pieces;
}

inline L::SLexerDescription three_states()
{
    using automaton_bench::set_of;
    using automaton_bench::star;
    auto literal = [](const std::string& text) { return R::literal_node(automaton_bench::text_of(text), 3, false); };
    auto plus = [](const NodePtr& x) { return R::make_concat(x, star(R::canonicalize_keep_sets(x))); };
    L::SLexerDescription d;
    auto action = [&](std::int32_t next, std::int32_t kind, std::int32_t token)
    {
        L::STokenAction a;
        a.next_state = next;
        a.kind = kind;
        a.token = token;
        d.actions.push_back(a);
        return static_cast<std::int32_t>(d.actions.size()) - 1;
    };
    const std::int32_t skip = action(-1, 0, -1), string_open = action(1, L::ak_push, 2);
    const std::int32_t comment_open = action(2, L::ak_push, 3), string_close = action(L::k_pop_state, 0, 8);
    const std::int32_t comment_close = action(L::k_pop_state, 0, 12);
    const std::int32_t tokens = static_cast<std::int32_t>(d.actions.size());
    auto state = [&](const std::vector<std::pair<NodePtr, std::int32_t>>& rules)
    {
        NodePtr tree;
        for (const auto& [expression, value] : rules)
            tree = R::make_alternative(tree, automaton_bench::rule(expression, value));
        L::SExecutableLexerState s;
        R::AFD::TableGenerator::generate_tables(tree, R::k_alphabet_8bits, s.tables);
        d.states.push_back(std::move(s));
    };
    const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    state({{plus(set_of(letters)), tokens + 1},
           {plus(set_of(" \t\n")), skip},
           {set_of("\""), string_open},
           {literal("/*"), comment_open},
           {literal("<<<"), tokens + 13},
           {set_of("/"), tokens + 9},
           {set_of(letters + " \t\n\"/", R::k_alphabet_8bits), tokens + 9}});
    state({{plus(set_of("\"\\", R::k_alphabet_8bits)), tokens + 6},
           {R::make_concat(set_of("\\"), set_of("", R::k_alphabet_8bits)), tokens + 7},
           {set_of("\\"), tokens + 7},
           {set_of("\""), string_close}});
    state({{plus(set_of("*/", R::k_alphabet_8bits)), tokens + 10},
           {literal("/*"), comment_open},
           {literal("*/"), comment_close},
           {set_of("*/"), tokens + 11}});
    return d;
}
} // namespace lexer_bench
