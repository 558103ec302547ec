// The generalized parser on tables built with conflicts kept: the ambiguous expression and
// dangling-else grammars, every token string up to length 8 against GNU bison's GLR parser
// on a few small grammars, and random grammars and strings against a python3 Earley
// recognizer.
#include "Zub/zublib/grammar/ZubGeneralizedParser.h"

#include "GeneralizedParserTestSupport.h"
#include "GrammarTestSupport.h"
#include "ParserTablesTestSupport.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestData.h"
#include "tests/support/TestProcess.h"

#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace glr_test;
using grammar_test::RandomGrammar;
using Strings = std::vector<std::vector<std::uint32_t>>;

// A grammar with its tables, and a parser of at most 256 heads set up on them.
struct Built
{
    explicit Built(const std::string& text) : grammar(grammar_test::make_grammar(text))
    {
        parser_test::build(grammar, tables, true, 0);
        parser.setup(SParserInitialization::describe(tables), 256);
    }

    bool accepts(const std::vector<std::uint32_t>& tokens, bool* saturated = nullptr)
    {
        return recognize(parser, tokens, saturated);
    }

    grammar_test::Grammar grammar;
    Zub::Compiler::LALR::SParserTables tables;
    Parser parser;
};

std::string shown(const std::vector<std::uint32_t>& tokens)
{
    std::string out;
    for (std::uint32_t t : tokens)
        out += " " + std::to_string(t);
    return out;
}

// E -> E + E | E * E | n with + = 1, * = 2, n = 3.
const char* const k_expressions = "E: E a E | E b E | c";
// S -> if c S | if c S else S | s with c = 3, else = 5, if = 9, s = 19.
const char* const k_dangling_else = "S: i c S | i c S e S | s";

TEST(GeneralizedParserTables, AmbiguousExpressions)
{
    Built built(k_expressions);
    struct Case
    {
        std::vector<std::uint32_t> tokens;
        bool accepted;
    } cases[] = {
        {{3}, true},
        {{3, 1, 3, 2, 3}, true},
        {{3, 1, 1, 3}, false},
        {{3, 3}, false},
        {{}, false},
        {{3, 2}, false},
        {{3, 2, 3, 1, 3, 2, 3, 1, 3}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.accepted, built.accepts(c.tokens)) << shown(c.tokens);

    // Both parses of n + n * n reach the accept node in the call that ends the input.
    Parser& parser = built.parser;
    parser.init();
    Parser::DoNothingOnReduction handler{~0ull};
    bool reduced = false;
    for (std::uint32_t token : {3u, 1u, 3u, 2u, 3u})
    {
        ASSERT_EQ(0, parser.handle_token(token, 1, handler, reduced));
        if (reduced)
            parser.check_for_reconciliation();
    }
    ASSERT_EQ(0, parser.handle_token(0, 2, handler, reduced));
    ASSERT_EQ(2u, parser.head_count());
    for (std::uint32_t h = 0; h < 2; ++h)
        EXPECT_EQ(-1, parser.head(h).top->entry.state) << h;
    EXPECT_TRUE(parser.accepted());
    parser.check_for_reconciliation();
    EXPECT_EQ(1u, parser.head_count()) << "equal accepted stacks merge";
}

TEST(GeneralizedParserTables, DanglingElse)
{
    Built built(k_dangling_else);
    EXPECT_TRUE(built.accepts({9, 3, 9, 3, 19, 5, 19}));
    EXPECT_TRUE(built.accepts({9, 3, 19, 5, 19}));
    EXPECT_TRUE(built.accepts({19}));
    EXPECT_FALSE(built.accepts({9, 3, 19, 5}));
    EXPECT_FALSE(built.accepts({9, 3, 19, 5, 19, 5, 19}));
}

// Cyclic grammars: a head that would reduce for ever is blocked once its stack repeats, and
// its forks carry the other actions.
TEST(GeneralizedParserTables, CyclesEnd)
{
    Built unit("S: S | a");
    EXPECT_TRUE(unit.accepts({1}));
    EXPECT_FALSE(unit.accepts({1, 1}));
    EXPECT_LT(unit.parser.graph().live_nodes(), 8u);
    Built indirect("S: A | a b; A: S | c");
    EXPECT_TRUE(indirect.accepts({1, 2}));
    EXPECT_TRUE(indirect.accepts({3}));
    EXPECT_FALSE(indirect.accepts({3, 3}));
    Built empty_before("S: B S | a; B: ");
    EXPECT_TRUE(empty_before.accepts({1}));
    EXPECT_FALSE(empty_before.accepts({}));
}

// Every string over tokens 1..k of length at most `longest`.
Strings all_strings(std::uint32_t k, std::size_t longest)
{
    Strings out = {{}};
    for (std::size_t begin = 0; begin < out.size(); ++begin)
    {
        if (out[begin].size() == longest)
            continue;
        for (std::uint32_t t = 1; t <= k; ++t)
        {
            auto longer = out[begin];
            longer.push_back(t);
            out.push_back(longer);
        }
    }
    return out;
}

// The grammar in bison's GLR mode, every rule merging its parses so that an ambiguity does
// not stop the parse; the program reads one string a line and prints 1 or 0 for each.
std::string bison_program(const RandomGrammar& grammar)
{
    std::string rules;
    for (std::size_t i = 0; i < grammar.rules.size(); ++i)
    {
        rules += "N" + std::to_string(i + 1) + ":";
        for (std::size_t a = 0; a < grammar.rules[i].size(); ++a)
        {
            rules += a ? "\n  |" : "";
            if (grammar.rules[i][a].empty())
                rules += " %empty";
            for (const std::string& symbol : grammar.rules[i][a])
                rules += " " + symbol;
            rules += " %merge <pick>";
        }
        rules += "\n  ;\n";
    }
    std::string tokens;
    std::string codes = "0";
    for (int t = 1; t <= grammar.tokens; ++t)
    {
        tokens += " t" + std::to_string(t);
        codes += ", t" + std::to_string(t);
    }
    return "%glr-parser\n"
           "%code {\n"
           "#include <stdio.h>\n#include <stdlib.h>\n#include <string.h>\n"
           "static int yylex(void);\nstatic void yyerror(const char*);\n"
           "static YYSTYPE pick(YYSTYPE a, YYSTYPE b) { (void)b; return a; }\n"
           "}\n"
           "%token" + tokens + "\n%%\n" + rules +
           "%%\n"
           "static int toks[64], ntok, pos, ambiguous;\n"
           "static int yylex(void) { static const int codes[] = {" + codes + "};\n"
           "  return pos < ntok ? codes[toks[pos++]] : 0; }\n"
           "static void yyerror(const char* m) { if (!strcmp(m, \"syntax is ambiguous\")) ambiguous = 1; }\n"
           "int main(void) {\n"
           "  char line[1024];\n"
           "  while (fgets(line, sizeof line, stdin)) {\n"
           "    ntok = pos = ambiguous = 0;\n"
           "    for (char* p = strtok(line, \" \\n\"); p && ntok < 64; p = strtok(0, \" \\n\"))\n"
           "      toks[ntok++] = atoi(p);\n"
           "    int r = yyparse();\n"
           "    puts(r == 0 || ambiguous ? \"1\" : \"0\");\n"
           "  }\n"
           "  return 0;\n"
           "}\n";
}

std::vector<bool> bison_answers(const RandomGrammar& grammar, const Strings& strings)
{
    vindle_test::TempDir dir;
    std::ofstream(dir.file("g.y")) << bison_program(grammar);
    {
        std::ofstream input(dir.file("in.txt"));
        for (const auto& tokens : strings)
            input << shown(tokens) << "\n";
    }
    const auto q = [&](const char* name) { return vindle_test::shell_quoted(dir.file(name)); };
    vindle_test::run("bison -Wnone -o " + q("g.c") + " " + q("g.y") + " && cc -O1 -w -o " +
                     q("g") + " " + q("g.c"));
    std::istringstream out(vindle_test::run(q("g") + " < " + q("in.txt")));
    std::vector<bool> answers;
    for (std::string line; std::getline(out, line);)
        answers.push_back(line == "1");
    return answers;
}

// Grammars in the form N1: … | …, tokens t1 … tk.
RandomGrammar grammar_of(std::vector<std::vector<std::vector<std::string>>> rules, int tokens)
{
    RandomGrammar grammar;
    grammar.rules = std::move(rules);
    grammar.tokens = tokens;
    return grammar;
}

TEST(GeneralizedParserTables, SameLanguagesAsBison)
{
    const RandomGrammar grammars[] = {
        // The expressions and the dangling else (t1 if, t2 c, t3 else, t4 s).
        grammar_of({{{"N1", "t1", "N1"}, {"N1", "t2", "N1"}, {"t3"}}}, 3),
        grammar_of({{{"t1", "t2", "N1"}, {"t1", "t2", "N1", "t3", "N1"}, {"t4"}}}, 4),
        // Concatenation, ambiguous in every way.
        grammar_of({{{"N1", "N1"}, {"t1"}}}, 2),
        // Two tokens of look-ahead needed: S -> A t2 t2 | B t2 t3, A -> t1, B -> t1.
        grammar_of({{{"N2", "t2", "t2"}, {"N3", "t2", "t3"}}, {{"t1"}}, {{"t1"}}}, 3),
        // Palindromes, with empty rules.
        grammar_of({{{"t1", "N1", "t1"}, {"t2", "N1", "t2"}, {"t1"}, {"t2"}, {}}}, 2),
        // Optional phrases (bison's parser never ends on an empty phrase before a recursion,
        // S -> A S …, so a token comes first): S -> t1 A S B | t1, A -> | t2, B -> | t3.
        grammar_of({{{"t1", "N2", "N1", "N3"}, {"t1"}}, {{}, {"t2"}}, {{}, {"t3"}}}, 3),
    };
    for (const RandomGrammar& grammar : grammars)
    {
        SCOPED_TRACE(grammar.text());
        Built built(grammar.text());
        const Strings strings = all_strings(std::uint32_t(grammar.tokens), 8);
        const std::vector<bool> bison = bison_answers(grammar, strings);
        ASSERT_EQ(strings.size(), bison.size());
        int accepted = 0;
        for (std::size_t i = 0; i < strings.size(); ++i)
        {
            const bool ours = built.accepts(strings[i]);
            accepted += ours;
            ASSERT_EQ(bison[i], ours) << shown(strings[i]);
        }
        EXPECT_GT(accepted, 0);
    }
}

// A string the grammar derives, by random leftmost expansion; empty (not derived) when it
// grows past `longest` tokens or too deep.
bool derive(const RandomGrammar& grammar, std::mt19937& random, const std::string& symbol,
            int depth, std::size_t longest, std::vector<std::uint32_t>& out)
{
    if (symbol[0] == 't')
    {
        out.push_back(std::uint32_t(std::stoi(symbol.substr(1))));
        return out.size() <= longest;
    }
    if (depth > 12)
        return false;
    const auto& alternatives = grammar.rules[std::size_t(std::stoi(symbol.substr(1)) - 1)];
    for (const std::string& next : alternatives[random() % alternatives.size()])
    {
        if (!derive(grammar, random, next, depth + 1, longest, out))
            return false;
    }
    return true;
}

TEST(GeneralizedParserTables, SameLanguagesAsEarley)
{
    std::mt19937 random(1420);
    std::string input;
    std::vector<std::pair<std::string, Strings>> cases;
    for (int round = 0; round < 150; ++round)
    {
        const RandomGrammar grammar = RandomGrammar::make(random, 4, 3, 3);
        Strings strings;
        for (int k = 0; k < 40; ++k)
        {
            std::vector<std::uint32_t> tokens;
            if (k % 2 == 0)
            {
                if (!derive(grammar, random, "N1", 0, 10, tokens))
                    continue;
            }
            else
            {
                for (std::size_t n = random() % 8; n; --n)
                    tokens.push_back(1 + random() % 3);
            }
            strings.push_back(tokens);
        }
        input += "G " + grammar.text() + "\n";
        for (const auto& tokens : strings)
            input += "S" + shown(tokens) + "\n";
        cases.emplace_back(grammar.text(), strings);
    }
    vindle_test::TempFile file(input);
    std::istringstream out(vindle_test::run(
        "/usr/bin/python3 " + vindle_test::shell_quoted(vindle_test::data_path("grammar/earley.py")) +
        " " + vindle_test::shell_quoted(file.path)));
    std::vector<std::string> answers;
    for (std::string line; std::getline(out, line);)
        answers.push_back(line);
    // A string on which the heads reached their maximum may lose its parse without notice
    // (an empty phrase before a recursion forks a head per repetition): not compared.
    std::size_t next = 0;
    int accepted = 0;
    int saturated_strings = 0;
    for (const auto& [text, strings] : cases)
    {
        SCOPED_TRACE(text);
        Built built(text);
        for (const auto& tokens : strings)
        {
            ASSERT_LT(next, answers.size());
            bool saturated = false;
            const bool ours = built.accepts(tokens, &saturated);
            const bool theirs = answers[next++] == "1";
            if (saturated)
            {
                ++saturated_strings;
                continue;
            }
            accepted += ours;
            ASSERT_EQ(theirs, ours) << shown(tokens);
        }
    }
    EXPECT_EQ(answers.size(), next);
    EXPECT_GT(accepted, 1000);
    EXPECT_LT(saturated_strings * 10, int(next));
}

} // namespace
