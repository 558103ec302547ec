// The scanner builder: the toy language built and lexed through its derived states, the
// empty-match and terminal-conflict failures with their messages, derived states shared and
// named, scope deductions, renamings, the class table of the global state actions, NFA
// states, the token automata of pivot mode A, and a failing description in a list.
#include "Zub/zublib/grammar/ZubScannerBuilder.h"

#include "ParserTablesTestSupport.h"
#include "ScannerTestSupport.h"

#include <gtest/gtest.h>
#include <set>

namespace
{
using namespace scanner_test;
using vindle_test::utf8;

struct Built
{
    // The message is filled in only when the code is not 0, so a comparison with an empty string
    // also holds for a successful build.
    int code = 0;
    std::string message;
};

Built build(S::SLogicalDescription& logical, S::SExecutableDescription& executable)
{
    // The error description belongs to the thread and survives between calls. Clearing it first
    // makes sure that a message read afterwards comes from this build.
    ZubError::clear_thread_description();
    const int code = S::SExecutableDescription::build(logical, executable, nullptr, nullptr);
    return {code, code ? utf8_text(ZubError::get_thread_description().message) : std::string()};
}

std::vector<unsigned> lexer_groups(const S::SExecutableDescription& d)
{
    // One entry for each parser state, holding the index of the lexer state to use while the
    // parser is in it.
    return parser_test::values(d.parser_tables.lexer_groups);
}

TEST(ZubScannerBuilder, ToyLanguageDerivesOneLexerStatePerProducingState)
{
    std::list<S::SLogicalDescription> logical(1);
    make_toy(logical.front());
    std::list<S::SExecutableDescription> executable;
    ASSERT_EQ(0, S::build_executable_descriptions(logical, executable, nullptr, nullptr));
    ASSERT_EQ(1u, executable.size());
    const S::SExecutableDescription& d = executable.front();

    // Every parser state expecting code terminals shares "code_0", those after "/*" and the
    // comment text share "comment_1"; a state expecting only the end of input keeps state 0.
    ASSERT_EQ(4u, d.lexer.states.size());
    // Indexes 0 and 1 are the two states of the description and derived states are appended after
    // them. The suffix counts derived states across all base states, so the first one of comment
    // is comment_1, not comment_0.
    EXPECT_EQ("code_0", vindle_test::utf8_of(d.lexer.states[2].name));
    EXPECT_EQ("comment_1", vindle_test::utf8_of(d.lexer.states[3].name));
    const std::vector<unsigned> groups = lexer_groups(d);
    EXPECT_EQ(d.parser_tables.action_table.row_count(), groups.size());
    // Index 1, the plain comment state, is not used by the parser at all, because its terminals
    // are reached through the derived state 3.
    const std::set<unsigned> used(groups.begin(), groups.end());
    EXPECT_EQ((std::set<unsigned>{0, 2, 3}), used);

    // The built lexer (from its logical states) takes an assignment, a comment, a string.
    std::vector<std::int32_t> tokens;
    // Only token numbers are kept. White space produces none, and the list closes with 0 for the
    // end of input: x = 42 ; gives 1 7 2 6, the comment gives 9 8 10, and "s" ; gives 3 6.
    for (const SToken& t : lex(d.lexer, "x = 42; /* note */ \"s\";"))
        tokens.push_back(t.token);
    EXPECT_EQ((std::vector<std::int32_t>{1, 7, 2, 6, 9, 8, 10, 3, 6, 0}), tokens);
    // The derived code state recognises white space (its group is no terminal) but no
    // comment text.
    EXPECT_EQ(0, whole_match(d.lexer.states[2].tables, U" \n"));
    // An answer of -1 means no match, while 0 is a real accepting value, as the white space above
    // shows. Token 8 answers 11 because its accepting value is shifted by 3.
    EXPECT_EQ(-1, whole_match(d.lexer.states[2].tables, U"*"));
    EXPECT_EQ(3 + 8, whole_match(d.lexer.states[3].tables, U"note"));
}

TEST(ZubScannerBuilder, EmptyMatchStopsTheBuildWithTheToken)
{
    // Accepting value 14 with two actions is token 12; action 1 produces token 12 as well.
    for (const std::int32_t value : {14, 1})
    {
        S::SLogicalDescription logical;
        logical.actions.resize(2);
        // Accepting values below the number of actions select an action; larger ones are a token
        // plus that number. So 14 is 14 - 2 = 12, while 1 picks this action and its token 12, and
        // both runs must report the same token.
        logical.actions[1].token = 12;
        L::SLexerState state;
        state.alphabet = R::k_alphabet_8bits;
        state.name = utf8("code");
        // The star lets the expression reach its accept node without reading a character, which is
        // the condition the build refuses.
        state.expression = cat(star(ch('a')), accept(R::nk_accept, value));
        logical.lexer_states.push_back(state);
        S::SExecutableDescription executable;
        const Built built = build(logical, executable);
        EXPECT_EQ(1001, built.code) << value;
        EXPECT_EQ("lexer accepts empty regular expression for 12 !", built.message) << value;
    }
}

// Terminal 1 (code, "S"), then terminals 2 ("A", at toy:3) and 3 ("B", at toy:7) after it,
// both expected by one parser state; terminal 4 of "comment" takes no part in the grammar.
const Names& two_terminal_names()
{
    // The description stores only the address of the names, so they need to outlive every
    // description that uses them. A static object built once by the lambda does.
    static const Names names = []
    {
        Names n;
        n.names = {{1, "S"}, {2, "A"}, {3, "B"}};
        return n;
    }();
    return names;
}

void make_two_terminals(S::SLogicalDescription& logical, int producer_of_b, bool b_has_expression = true)
{
    logical.terminal_names = &two_terminal_names();
    Description description{logical, {}};
    // States are numbered in the order they are added: code is 0 and comment is 1. Callers pass
    // these numbers as producer_of_b.
    const int code = description.state("code");
    const int comment = description.state("comment");
    description.terminal(4, comment, ch('c'), description.value_of_token(4), "toy:9");
    description.terminal(1, code, ch('s'), description.value_of_token(1), "toy:1");
    description.terminal(2, code, ch('a'), description.value_of_token(2), "toy:3");
    if (b_has_expression)
        description.terminal(3, producer_of_b, ch('b'), description.value_of_token(3), "toy:7");
    else
    {
        // Gives terminal 3 a group with a producing state but no expression, so that the conflict
        // is still found while the search for the terminal's origin comes up empty. Index 3 needs
        // four groups.
        logical.token_groups.groups.resize(4);
        logical.token_groups.groups[3].producing_state = producer_of_b;
    }
    // After t1 the parser may see t2 or t3, so a single lexer state would have to recognise both.
    // This is what brings the two terminals into conflict.
    description.set_grammar("S: t1 t2 | t1 t3");
}

TEST(ZubScannerBuilder, TerminalsOfDifferentStatesConflict)
{
    S::SLogicalDescription toy;
    // Producer 1 is the comment state, so A and B come from different lexer states and no derived
    // state can serve the parser state that expects both.
    make_two_terminals(toy, 1);
    S::SExecutableDescription executable;
    const Built built = build(toy, executable);
    EXPECT_EQ(1088, built.code);
    EXPECT_EQ("Usage of terminal A (generated at toy:3) conflicts with terminal B (generated at toy:7) "
              "because they are not produced by same state (code/comment)",
              built.message);
    // The parser-table outputs keep what they held.
    EXPECT_EQ(0u, executable.parser_tables.rule_lengths.nb_elem());
    EXPECT_EQ(0u, executable.parser_tables.action_table.entries.nb_elem());
    EXPECT_EQ(0u, executable.parser_tables.lexer_groups.nb_elem());

    // A conflicting terminal whose group has no expression cannot be named.
    S::SLogicalDescription unnamed;
    // The same conflict arises, but composing its message needs the place where B is generated.
    // That lookup fails first, and its code 1003 replaces 1088.
    make_two_terminals(unnamed, 1, false);
    S::SExecutableDescription other;
    const Built fault = build(unnamed, other);
    EXPECT_EQ(1003, fault.code);
    EXPECT_EQ("invalid action index while searching for token", fault.message);
}

TEST(ZubScannerBuilder, ProviderAnswersWithTheSlotOrTheCode)
{
    S::SLogicalDescription logical;
    make_two_terminals(logical, 1);
    // No build runs in this test, so the exclusion values are laid out by hand before the provider
    // compares them.
    ASSERT_EQ(0, logical.token_groups.exclusions.lay_out().code());
    // The last argument is the number of lexer states that already exist. Slots for derived states
    // therefore start at 2.
    S::Builder::TokenGroupStatesBuilder provider(logical.token_groups, logical.terminal_names, 2);
    auto ask = [&](std::initializer_list<std::uint32_t> terminals, unsigned& slot)
    {
        // Puts one question to the provider, the way a single parser state would with the
        // terminals it expects, and hands back the error code and the slot separately.
        CombStorage<std::uint32_t> codes;
        for (std::uint32_t t : terminals)
            codes.push(t);
        return provider.get_state_for_terminals(codes, slot);
    };
    // No slot can have this value here, so it shows whether an answer was really written.
    unsigned slot = 77;
    EXPECT_EQ(0, ask({0, 1, 2}, slot)); // the end of input takes no part
    EXPECT_EQ(2u, slot);
    // Terminal 3 is produced by comment and cannot join the slot made for code, so a second
    // derived state is opened.
    EXPECT_EQ(0, ask({3}, slot));
    EXPECT_EQ(3u, slot);
    // Terminal 2 alone agrees with what slot 2 was made for, so that slot is reused instead of a
    // new one being opened.
    EXPECT_EQ(0, ask({2}, slot));
    EXPECT_EQ(2u, slot);
    // With only the end of input expected there is nothing to recognise, so the answer is slot 0
    // and no state is derived.
    EXPECT_EQ(0, ask({0}, slot));
    EXPECT_EQ(0u, slot);
    // The slot is set again because the question about 2 and 3 must fail without touching it.
    slot = 77;
    EXPECT_EQ(1088, ask({2, 3}, slot));
    EXPECT_EQ(77u, slot);
    // Five questions leave just two derived states. Their lists are indexed from 0, so entry 1
    // belongs to slot 3.
    ASSERT_EQ(2u, provider.get_state_infos().size());
    EXPECT_EQ(1, provider.get_state_infos()[1].producing_state);
    EXPECT_EQ("comment_1", vindle_test::utf8_of(provider.get_new_states()[1].name));
    // A group naming a lexer state without token-group information is a fault, answered.
    logical.token_groups.groups[3].producing_state = 5;
    EXPECT_EQ(1003, ask({3}, slot));
}

TEST(ZubScannerBuilder, ExclusionValuesConflictOnlyWithinOneClass)
{
    struct Case
    {
        const char* class_a;
        const char* class_b;
        int code;
        const char* message;
    };
    // The values v1 and v2 are the same in both cases; only the class names differ. Two values
    // clash when they belong to one class, while C1 and C2 are compared separately and never meet.
    const Case cases[] = {
        {"C", "C", 1088,
         "Usage of terminal A (generated at toy:3) conflicts with terminal B (generated at toy:7) because they "
         "have different values (v1/v2) for exclusion class C"},
        {"C1", "C2", 0, ""},
    };
    for (const Case& c : cases)
    {
        S::SLogicalDescription toy;
        // Producer 0 puts both terminals in the code state, so the check on producing states
        // passes and only the exclusion values can cause an error.
        make_two_terminals(toy, 0);
        Zub::ExclusionClasses& exclusions = toy.token_groups.exclusions;
        exclusions.add_value(2, utf8(c.class_a), utf8("v1"));
        exclusions.add_value(3, utf8(c.class_b), utf8("v2"));
        S::SExecutableDescription executable;
        const Built built = build(toy, executable);
        EXPECT_EQ(c.code, built.code) << c.class_b;
        EXPECT_EQ(c.message, built.message) << c.class_b;
    }
}

TEST(ZubScannerBuilder, DerivedStatesAreSharedAndNamedInHexadecimal)
{
    // "S: t1 t2 … t11": each parser state expects one terminal. Terminal k has value "vk" in
    // class "C", terminals 12 and 13 none: eleven disagreeing sets of values, eleven
    // derived states, each recognising its terminal and the value-less ones only.
    S::SLogicalDescription logical;
    Description toy{logical, {}};
    const int code = toy.state("code");
    std::string grammar = "S: ";
    for (int k = 1; k <= 13; ++k)
    {
        // Terminal k is recognised by the letter k places after a: 1 is b, 11 is l, and the
        // terminals without a value, 12 and 13, are m and n.
        toy.terminal(k, code, ch(std::uint32_t('a' + k)), toy.value_of_token(k), "toy:" + std::to_string(k));
        if (k <= 11)
        {
            logical.token_groups.exclusions.add_value(unsigned(k), utf8("C"), utf8("v" + std::to_string(k)));
            grammar += "t" + std::to_string(k) + " ";
        }
    }
    // Two states expecting terminal 12 agree with every value set: they reuse the first.
    grammar += "T; T: t12 t12";
    toy.set_grammar(grammar);
    S::SExecutableDescription d;
    ASSERT_EQ(0, build(logical, d).code);
    // The one described state plus eleven derived ones. T adds none, since terminal 12 has no
    // value that could disagree.
    ASSERT_EQ(12u, d.lexer.states.size());
    // The suffix is the derived state's number and the list index is one higher, because code
    // itself stands at 0. Index 11 is therefore number 10, written A.
    EXPECT_EQ("code_9", vindle_test::utf8_of(d.lexer.states[10].name));
    EXPECT_EQ("code_A", vindle_test::utf8_of(d.lexer.states[11].name));
    // Collects the groups in order of first appearance and skips 0, so the expected 1 to 11 shows
    // that states are derived in the order the parser states ask for them.
    std::vector<unsigned> seen;
    for (unsigned group : lexer_groups(d))
    {
        if (group != 0 && std::find(seen.begin(), seen.end(), group) == seen.end())
            seen.push_back(group);
    }
    EXPECT_EQ((std::vector<unsigned>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), seen);
    for (int k = 1; k <= 11; ++k)
    {
        // Terminal k was the k-th to need a state of its own, so its tables are at index k.
        const A::AutomatonTables& tables = d.lexer.states[std::size_t(k)].tables;
        for (int other = 1; other <= 13; ++other)
        {
            const std::u32string text(1, char32_t('a' + other));
            // The terminal itself matches, and so do 12 and 13, which conflict with nothing. The
            // other ten carry a different value in class C and have to be left out.
            const bool expected = other == k || other > 11;
            EXPECT_EQ(expected ? other : -1, whole_match(tables, text)) << k << " " << other;
        }
    }
}

TEST(ZubScannerBuilder, ScopeDeductionsSortedByRuleThenUnsignedScope)
{
    S::SLogicalDescription logical;
    Description toy = make_toy(logical);
    const grammar_test::Grammar& g = toy.grammar;
    const int block = g["Item"]->rules[2].index; // t1 t4 Items t5
    const int items_more = g["Items"]->rules[0].index;
    const int items_none = g["Items"]->rules[1].index;
    // The third field picks one symbol of the rule and -1 takes the whole rule. A rule index of -1
    // in the last entry applies the scope to both rules of Items.
    logical.scopes = {
        {g.id("Item"), block, 2, 7, true},
        {g.id("Item"), block, -1, -5, false},
        {g.id("Item"), block, -1, 3, false},
        {g.id("Items"), -1, -1, 1, false},
    };
    S::SExecutableDescription d;
    ASSERT_EQ(0, build(logical, d).code);
    std::vector<std::vector<std::int32_t>> deductions;
    for (const auto& s : d.scope_deductions)
        deductions.push_back({s.rule, s.scope, s.first, s.end, s.flag});
    // Symbol 2 of the four-symbol rule becomes the half-open range 2 to 3, and the whole rule
    // becomes 0 to 4. Scope -5 follows 7 because as an unsigned number it is 4294967291. The empty
    // rule of Items yields the range 0 to 0.
    std::vector<std::vector<std::int32_t>> expected = {
        {block, 3, 0, 4, 0}, {block, 7, 2, 3, 1}, {block, -5, 0, 4, 0}, {items_more, 1, 0, 2, 0}, {items_none, 1, 0, 0, 0}};
    // Which rule index is lowest depends on the numbering of the toy grammar, so the expectation
    // is sorted by rule here. The sort has to be stable to keep the scope order within one rule.
    std::stable_sort(expected.begin(), expected.end(),
              [](const auto& a, const auto& b) { return std::uint32_t(a[0]) < std::uint32_t(b[0]); });
    EXPECT_EQ(expected, deductions);

    // A symbol past the rule's end, or a rule the grammar lacks, is a fault of the
    // description, not a deduction a reader would refuse.
    for (const S::SScope& bad : {S::SScope{g.id("Item"), block, 4, 0, false}, S::SScope{0, 999, -1, 0, false}})
    {
        S::SLogicalDescription again;
        make_toy(again);
        again.scopes = {bad};
        S::SExecutableDescription out;
        EXPECT_EQ(1003, build(again, out).code);
    }
}

TEST(ZubScannerBuilder, RenamingNamesNumberedByFirstAppearance)
{
    S::SLogicalDescription logical;
    // "é" in UTF-16 is the same name as "é" in UTF-8.
    const ZubDescStr e16 = vindle_test::in(ZubEnc::utf16_le, "\xC3\xA9");
    // Reading name and second name entry by entry gives a, b, a, é, d, é. Repeats reuse their
    // number, so a is 0, b is 1, é is 2 and d is 3.
    logical.renamings = {
        {utf8("a"), ZubDescStr(), true, {1, 2, 3}, false},
        {utf8("b"), utf8("a"), false, {4, 5, 6}, true},
        {utf8("\xC3\xA9"), utf8("d"), false, {0, 0, 0}, false},
        {e16, ZubDescStr(), false, {0, 1, 1}, false},
    };
    logical.renaming_tokens = {7, 8, 9};
    S::SExecutableDescription d;
    ASSERT_EQ(0, build(logical, d).code);
    using R = S::SExecutableTokenRenaming;
    // Here both flags stand before the three values, unlike in the input rows. A missing second
    // name becomes k_no_name rather than an index, since 0 is a valid one.
    const std::vector<R> expected = {
        {0, R::k_no_name, true, false, {1, 2, 3}},
        {1, 0, false, true, {4, 5, 6}},
        {2, 3, false, false, {0, 0, 0}},
        {2, R::k_no_name, false, false, {0, 1, 1}},
    };
    EXPECT_EQ(expected, d.renamings);
    std::vector<std::string> names;
    // The names are stored once and in UTF-8 whatever encoding they came in, which is what lets
    // the two spellings of é share index 2.
    for (const ZubDescStr& name : d.renaming_names)
    {
        EXPECT_EQ(ZubEnc::utf8, name.get_encoding());
        names.push_back(vindle_test::bytes_of(name));
    }
    EXPECT_EQ((std::vector<std::string>{"a", "b", "\xC3\xA9", "d"}), names);
    EXPECT_EQ((std::vector<std::uint32_t>{7, 8, 9}), d.renaming_tokens);
}

TEST(ZubScannerBuilder, GlobalStateActionsClassTable)
{
    auto action = [](const char* chars, std::int32_t index, std::uint8_t option)
    {
        L::SGlobalStateActions::SCharsetBasedAction a;
        // A null pointer leaves the action without a set, which is a different input from the
        // empty set made from an empty text. The cases below cover both.
        if (chars)
            a.set = R::charset_from_text(utf8(chars), R::k_alphabet_none);
        a.options[29] = option;
        a.action = index;
        return a;
    };
    struct Case
    {
        const char* name;
        std::vector<L::SGlobalStateActions::SCharsetBasedAction> actions;
        // The expected action for the letters a and b, for a digit, and for a character that no
        // set mentions; -1 stands for no action.
        std::int32_t a, b, digit, other;
    };
    // An action with no set or an empty one catches the remaining characters, but only while its
    // options are clear: with option 29 set, the digit and the other character get -1. Where sets
    // overlap the later action wins, so b moves from 5 to 6.
    const std::vector<Case> cases = {
        {"default", {action("ab", 5, 0), action("01", 6, 1), action(nullptr, 7, 0)}, 5, 5, 6, 7},
        {"empty default", {action("ab", 5, 0), action("", 7, 0)}, 5, 5, 7, 7},
        {"options set: no default", {action("ab", 5, 0), action(nullptr, 7, 1)}, 5, 5, -1, -1},
        {"later wins", {action("ab", 5, 0), action("b01", 6, 0)}, 5, 6, 6, -1},
    };
    for (const Case& c : cases)
    {
        S::SLogicalDescription logical;
        logical.global_state_actions.actions = c.actions;
        S::SExecutableDescription d;
        ASSERT_EQ(0, build(logical, d).code) << c.name;
        const S::SGlobalStateClassTable& table = d.lexer.global_state_classes;
        // One entry more than there are classes: the last one answers for characters outside the
        // sets.
        ASSERT_EQ(std::size_t(table.classes->class_count()) + 1, table.actions.size()) << c.name;
        // Characters of no set are the extra, last class.
        auto of = [&](char ch)
        {
            // Looks a character up the way a reader of the table would. Pieces are half open, so
            // the end is excluded, and a negative class number leads to the extra entry.
            for (const auto& piece : table.classes->pieces())
            {
                if (std::uint64_t(ch) >= piece.start && std::uint64_t(ch) < piece.end)
                    return table.actions[piece.class_number < 0 ? table.actions.size() - 1
                                                                : std::size_t(piece.class_number)];
            }
            return table.actions.back();
        };
        EXPECT_EQ(c.a, of('a')) << c.name;
        EXPECT_EQ(c.b, of('b')) << c.name;
        EXPECT_EQ(c.digit, of('0')) << c.name;
        EXPECT_EQ(c.other, of('!')) << c.name;
    }
}

TEST(ZubScannerBuilder, NFAStatesComposeLeadAndEndExpressions)
{
    const NodePtr lead = word("<<");
    const NodePtr end = cat(ch(0xE003), cat(ch(0xE004), ch(0xE005)));
    NodePtr every = R::new_node(R::nk_set);
    every->set = R::charset_from_text(ZubDescStr(ZubEnc::utf8), R::k_alphabet_unicode);
    struct Case
    {
        NodePtr lead, end, expected;
    };
    // With both expressions the end follows the lead directly. With an end alone, a repetition
    // over arbitrary characters is put in front, so that text may precede the end.
    const Case cases[] = {
        {lead, nullptr, lead},
        {lead, end, cat(lead, marked(end, 0))},
        {nullptr, end, cat(star(every, true), marked(end, 0))},
    };
    for (const Case& c : cases)
    {
        S::SLogicalDescription logical;
        L::SLexerState state;
        // Kind 1 is compiled to a program instead of tables. The remaining fields take no part in
        // compiling; their distinct values show that each arrives in its own place.
        state.kind = 1;
        state.lead_expression = c.lead;
        state.end_expression = c.end;
        state.capture_part = true;
        state.body_value = 4;
        state.end_value = 5;
        state.integers[1] = 9;
        logical.lexer_states.push_back(state);
        S::SExecutableDescription d;
        ASSERT_EQ(0, build(logical, d).code);
        const L::SExecutableLexerState& built = d.lexer.states.front();
        // The reference program is compiled from the expected tree with the same treatment of sets
        // and the same dynamic codes, so the two can be compared as a whole.
        N::SProgram expected;
        N::SProgram::build(R::canonicalize_keep_sets(c.expected).pointer(), expected, L::k_dynamic_codes);
        EXPECT_TRUE(built.program == expected);
        EXPECT_EQ(bool(c.lead), built.has_lead_expression);
        EXPECT_EQ(bool(c.end), built.has_end_expression);
        EXPECT_TRUE(built.capture_part);
        EXPECT_EQ(4, built.body_value);
        EXPECT_EQ(5, built.end_value);
        EXPECT_EQ(9, built.integers[1]);
        // The lexeme's and the part's characters, and the complement, are dynamic sets.
        std::set<std::uint32_t> dynamic;
        for (std::uint32_t i = 0; i < built.program.instructions.nb_elem(); ++i)
        {
            if (built.program.instructions[i].kind == N::ik_dynamic)
                dynamic.insert(built.program.instructions[i].value);
        }
        // Only the end expression uses those three codes, so a state with a lead alone must have
        // no dynamic instruction.
        EXPECT_EQ(c.end ? (std::set<std::uint32_t>{0xE003, 0xE004, 0xE005}) : std::set<std::uint32_t>{}, dynamic);
    }
    // A state of this kind with neither expression has nothing to compile, and the build answers
    // with an error.
    S::SLogicalDescription neither;
    neither.lexer_states.resize(1);
    neither.lexer_states[0].kind = 1;
    S::SExecutableDescription d;
    EXPECT_EQ(1003, build(neither, d).code);
}

TEST(ZubScannerBuilder, PivotModeCompilesStartAndReverseAutomata)
{
    // The sign decides: -1 and -3 ask for no reverse automaton, while 0 already asks for one just
    // as 2 does.
    for (const std::int32_t backtrack : {-1, -3, 0, 2})
    {
        S::SLogicalDescription logical;
        logical.scan_mode = 2;
        logical.backtrack = backtrack;
        // A 1, then any number of 6, then a 4. The start automaton reads it in this order and
        // takes 1 6 6 4; the reverse one reads from the other end and takes 4 6 1.
        logical.pivot_expression = cat(ch(1), cat(star(ch(6)), ch(4)));
        S::SExecutableDescription d;
        ASSERT_EQ(0, build(logical, d).code);
        EXPECT_EQ(0, whole_match(d.start_automaton, {1, 6, 6, 4}));
        EXPECT_EQ(-1, whole_match(d.start_automaton, {4, 1}));
        if (backtrack < 0)
            EXPECT_TRUE(A::tables_empty(d.reverse_automaton)) << backtrack;
        else
        {
            EXPECT_EQ(0, whole_match(d.reverse_automaton, {4, 6, 1}));
            EXPECT_EQ(-1, whole_match(d.reverse_automaton, {1, 4}));
        }
        // In this scan mode the pivot automaton and the tables per pivot stay empty, and the
        // backtrack value is carried over unchanged even when negative.
        EXPECT_TRUE(A::tables_empty(d.pivot_automaton));
        EXPECT_TRUE(d.per_pivot.empty());
        EXPECT_EQ(backtrack, d.backtrack);
    }
}

TEST(ZubScannerBuilder, AFailingDescriptionKeepsTheOnesBuiltBefore)
{
    // The second of three descriptions fails. The output list starts with one entry to show that
    // results are appended to what the caller already has.
    std::list<S::SLogicalDescription> logical(3);
    auto it = logical.begin();
    make_toy(*it++);
    make_two_terminals(*it++, 1);
    make_toy(*it);
    std::list<S::SExecutableDescription> executable(1);
    EXPECT_EQ(1088, S::build_executable_descriptions(logical, executable, nullptr, nullptr));
    // The entry from before plus the first toy make two: the failing description leaves no
    // half-built entry, and the third is not added although it would build.
    ASSERT_EQ(2u, executable.size());
    EXPECT_EQ(4u, executable.back().lexer.states.size());
}
} // namespace
