// Scanner descriptions of the tests: a C-like toy language (identifiers, numbers, strings,
// comments, braces) as a logical description, small descriptions of a few terminals, the
// binary form as bytes, and whole-text matching over automaton tables.
#pragma once

#include "Zub/zublib/grammar/ZubScannerDescriptions.h"

#include "GrammarTestSupport.h"
#include "ParserTablesTestSupport.h"
#include "LexerTestSupport.h"
#include "tests/support/ZubTestText.h"

#include <map>
#include <string>
#include <vector>

namespace scanner_test
{
using namespace lexer_test;
namespace S = Zub::Compiler::GlobalObjectsScanner;

// Terminal names from a table, the number otherwise.
struct Names : S::ITerminalNames
{
    std::map<std::int32_t, std::string> names;
    ZubDescStr get_terminal_name(std::int32_t terminal) const override
    {
        const auto it = names.find(terminal);
        return vindle_test::utf8(it == names.end() ? std::to_string(terminal) : it->second);
    }
};

// Token groups, lexer states and grammar added piece by piece.
struct Description
{
    S::SLogicalDescription& d;
    grammar_test::Grammar grammar;

    // A producing state: its logical lexer state (deterministic, over 8-bit characters, its
    // rules given later by `terminal`) and its token-group information.
    int state(const std::string& name)
    {
        L::SLexerState s;
        s.kind = 0;
        s.name = vindle_test::utf8(name);
        s.alphabet = R::k_alphabet_8bits;
        d.lexer_states.push_back(s);
        d.token_groups.states.push_back({vindle_test::utf8(name), false, R::k_alphabet_8bits});
        return int(d.lexer_states.size()) - 1;
    }
    std::int32_t value_of_token(std::int32_t token) const { return std::int32_t(d.actions.size()) + token; }
    // Terminal `terminal` produced by `state` from `expression`, accepted with `value` (an
    // action index, or value_of_token); the rule also joins the state's own expression.
    void terminal(std::int32_t terminal, int state, const NodePtr& expression, std::int32_t value,
                  const std::string& location, std::int32_t token = -2)
    {
        if (d.token_groups.groups.size() <= std::size_t(terminal))
            d.token_groups.groups.resize(std::size_t(terminal) + 1);
        S::SLogicalTokenGroups::STokenGroupInfo& group = d.token_groups.groups[std::size_t(terminal)];
        group.producing_state = state;
        const NodePtr rule = cat(expression, accept(R::nk_accept, value));
        group.expressions.push_back({rule, token == -2 ? terminal : token, vindle_test::utf8(location)});
        L::SLexerState& s = d.lexer_states[std::size_t(state)];
        s.expression = R::make_alternative(s.expression, R::canonicalize_keep_sets(rule));
    }
    void set_grammar(const std::string& text, bool keep_conflicts = false, int mode = 0)
    {
        grammar = grammar_test::make_grammar(text);
        d.grammar.start = grammar.sets.at(grammar.names.front());
        d.grammar.keep_conflicts = keep_conflicts;
        d.grammar.mode = mode;
    }
};

// The toy grammar, written with the rule-set operators:
//   Program: Items; Items: Items Item | ;
//   Item: t1 t6 | t1 t7 t2 t6 | t1 t4 Items t5 | t3 t6 | t9 t8 t10
inline grammar_test::Grammar toy_grammar()
{
    using namespace Zub::Compiler;
    grammar_test::Grammar g;
    for (const char* name : {"Program", "Items", "Item"})
    {
        g.sets.emplace(name, new_rule_set());
        g.names.push_back(name);
    }
    auto t = [](int code) { return Element::token(code); };
    const Element items = Element::reference(g["Items"]);
    alternation_in_place(g.sets.at("Program"), items);
    alternation_in_place(g.sets.at("Items"), sequence(items, Element::reference(g["Item"])));
    alternation_in_place(g.sets.at("Items"), Rule());
    Zub::GC::Pointer& item = g.sets.at("Item");
    alternation_in_place(item, sequence(t(1), t(6)));
    alternation_in_place(item, sequence(sequence(sequence(t(1), t(7)), t(2)), t(6)));
    alternation_in_place(item, sequence(sequence(sequence(t(1), t(4)), items), t(5)));
    alternation_in_place(item, sequence(t(3), t(6)));
    alternation_in_place(item, sequence(sequence(t(9), t(8)), t(10)));
    number_rule_sets(*g.start(), true, true);
    return g;
}

// The toy: terminals 1 identifier, 2 number, 3 string, 4 "{", 5 "}", 6 ";", 7 "=", 9 "/*"
// (enters "comment"), produced by "code"; 8 comment text and 10 "*/" (back to "code"),
// produced by "comment"; white space (group 11, no terminal of the grammar) skipped.

inline Description make_toy(S::SLogicalDescription& d)
{
    Description t{d, {}};
    L::STokenAction skip;
    d.actions.push_back(skip); // 0: white space
    L::STokenAction open;
    open.token = 9;
    open.next_state = 1;
    d.actions.push_back(open); // 1: "/*"
    L::STokenAction close;
    close.token = 10;
    close.next_state = 0;
    d.actions.push_back(close); // 2: "*/"
    const int code = t.state("code");
    const int comment = t.state("comment");
    t.terminal(1, code, plus(chars("abcdefghijklmnopqrstuvwxyz")), t.value_of_token(1), "toy:1");
    t.terminal(2, code, plus(chars("0123456789")), t.value_of_token(2), "toy:2");
    t.terminal(3, code, cat(ch('"'), cat(star(chars("\"", true)), ch('"'))), t.value_of_token(3), "toy:3");
    t.terminal(4, code, ch('{'), t.value_of_token(4), "toy:4");
    t.terminal(5, code, ch('}'), t.value_of_token(5), "toy:5");
    t.terminal(6, code, ch(';'), t.value_of_token(6), "toy:6");
    t.terminal(7, code, ch('='), t.value_of_token(7), "toy:7");
    t.terminal(9, code, word("/*"), 1, "toy:9");
    t.terminal(8, comment, plus(chars("*", true)), t.value_of_token(8), "toy:8");
    t.terminal(10, comment, word("*/"), 2, "toy:10");
    t.terminal(11, code, plus(chars(" \n\t")), 0, "toy:11", -1);
    t.grammar = toy_grammar();
    d.grammar.start = t.grammar.sets.at("Program");
    return t;
}

// The toy with an NFA state, mode A with a reverse automaton, scope rules, renamings, texts,
// and what only stored descriptions carry (pivot automaton, per-pivot tables, parts).
inline void make_rich(S::SExecutableDescription& d)
{
    using vindle_test::utf8;
    S::SLogicalDescription logical;
    Description toy = make_toy(logical);
    L::SLexerState here;
    here.kind = 1;
    here.name = utf8("here");
    here.lead_expression = word("<<");
    here.end_expression = cat(ch(0xE003), ch(0xE004));
    here.capture_lexeme = true;
    here.body_value = 3 + 3;
    here.end_value = 3 + 6;
    here.integers[0] = 1;
    here.integers[1] = 2;
    here.integers[2] = -3;
    logical.lexer_states.push_back(here);
    logical.error_handling = {12, true};
    logical.scan_mode = 2;
    logical.carried_flag = true;
    logical.backtrack = 1;
    logical.pivot_expression = cat(ch(1), ch(4));
    const grammar_test::Grammar& g = toy.grammar;
    logical.scopes = {{g.id("Item"), -1, -1, 4, true}, {g.id("Items"), g["Items"]->rules[0].index, 1, -2, false}};
    logical.renamings = {{utf8("id"), utf8("ID"), true, {0, 1, 2}, true}, {utf8("\xC3\xA9t\xC3\xA9"), {}, false, {2, 2, 2}, false}};
    logical.renaming_tokens = {1, 5};
    logical.first_texts = {utf8("first"), vindle_test::in(ZubEnc::utf16_le, "w\xC3\xA9")};
    logical.second_texts = {utf8(""), utf8("second")};
    logical.actions[1].trigger_tokens = tokens({6, 5});
    logical.actions[1].cancel_tokens = tokens({4});
    logical.actions[1].part = {1, -2, true, utf8(" *")};
    logical.actions[1].flag = true;
    logical.actions[1].mirror = true;
    logical.actions[1].kind = L::ak_push;
    EXPECT_EQ(0, S::SExecutableDescription::build(logical, d, nullptr, nullptr));
    d.part_extractions = {{0, -1, false, {}}, {2, -3, true, utf8("\t")}};
    d.per_pivot.emplace_back();
    EXPECT_EQ(0, parser_test::read(parser_test::write(d.parser_tables, true), true, d.per_pivot.back()));
    d.pivot_automaton = d.start_automaton;
    d.backtrack_flag = true;
}

inline void serialize(S::SExecutableDescription& d, ZubBinarySerializer& context)
{
    d.serialize(context);
}

inline std::vector<std::uint8_t> write(S::SExecutableDescription& d, bool packed)
{
    return parser_test::serialized_bytes(d, packed, serialize);
}

// 0, or the code that reading raised.
inline int read(const std::vector<std::uint8_t>& bytes, bool packed, S::SExecutableDescription& d)
{
    return parser_test::read_serialized(bytes, packed, d, serialize);
}

// The decoded accepting code of the whole text from the start state, -1 when refused.
inline std::int32_t whole_match(const A::AutomatonTables& t, const std::u32string& text)
{
    A::Parser parser(t);
    const std::int32_t row = t.transitions.columns + 1;
    std::int32_t state = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const std::int32_t target = t.transitions.entries[std::size_t(state * row + A::afd_class_of(parser, text[i]))];
        if (target <= -2)
            return i + 1 == text.size() ? -target - 2 : -1;
        if (target == -1)
            return -1;
        state = target;
    }
    const std::int32_t action = t.transitions.entries[std::size_t(state * row + t.transitions.columns)];
    return action >= 0 ? A::afd_decode_action(action) : -1;
}
} // namespace scanner_test
