// Driver of bench/peers/glr.sh: the library's side of the generalized-parser comparison.
//
//   GlrDriver unambiguous|ambiguous COUNT   builds the grammar's tables with conflicts kept,
//                                           parses COUNT tokens of its stream with at most 256
//                                           heads and prints "accepted" or "rejected"
#include "Zub/zublib/grammar/ZubGeneralizedParser.h"

#include "bench/Zub/zublib/grammar/GeneralizedParserStreams.h"
#include "tests/Zub/zublib/grammar/GrammarTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Builds parser tables for one of two benchmark grammars, feeds the matching token stream to a
// generalized parser and prints whether the input was taken to its end. One flag picks both
// grammar and stream, so the two stay paired. The tables must be filled before the parser's setup,
// and setup must come before the first token. A rejected input still exits with 0; only a wrong
// argument count gives 2.
int main(int argc, char** argv)
{
    using namespace Zub::Compiler::LALR;
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: GlrDriver unambiguous|ambiguous COUNT\n");
        return 2;
    }
    const bool ambiguous = std::strcmp(argv[1], "ambiguous") == 0;
    const std::size_t count = std::strtoul(argv[2], nullptr, 10);
    const grammar_test::Grammar grammar = grammar_test::make_grammar(
        ambiguous ? glr_bench::ambiguous_grammar() : glr_bench::unambiguous_grammar());
    SParserTables tables;
    build_parser_tables(grammar.start(), true, 0, tables.goto_table, tables.action_table,
                        tables.rule_lengths, tables.rule_left_sides, tables.lexer_groups, nullptr,
                        nullptr);
    const auto tokens =
        ambiguous ? glr_bench::ambiguous_stream(count) : glr_bench::unambiguous_stream(count);
    GeneralizedParser<unsigned long long> parser;
    parser.setup(SParserInitialization::describe(tables), 256);
    GeneralizedParser<unsigned long long>::DoNothingOnReduction handler{~0ull};
    bool accepted = true;
    // Runs one step past the stream: with 3 tokens, i goes from 0 to 3, and the last step passes
    // token 0 as the end of the input. A nonzero result from handle_token clears accepted and ends
    // the loop.
    for (std::size_t i = 0; i <= tokens.size() && accepted; ++i)
    {
        bool reduced = false;
        accepted = parser.handle_token(i < tokens.size() ? tokens[i] : 0, i, handler, reduced) == 0;
        if (reduced)
            parser.check_for_reconciliation();
    }
    std::puts(accepted ? "accepted" : "rejected");
    return 0;
}
