// The generalized parser over tables built with conflicts kept: 10^6 tokens of unambiguous
// expressions (one head throughout), and 10^4 tokens of the ambiguous expression grammar
// with at most 256 heads (reconciled after every call that reduced).
#include "Zub/zublib/grammar/ZubGeneralizedParser.h"

#include "GeneralizedParserStreams.h"
#include "tests/Zub/zublib/grammar/GeneralizedParserTestSupport.h"
#include "tests/Zub/zublib/grammar/GrammarTestSupport.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace Zub::Compiler::LALR;

void run(benchmark::State& state, const char* text, const std::vector<std::uint32_t>& tokens)
{
    const grammar_test::Grammar grammar = grammar_test::make_grammar(text);
    SParserTables tables;
    build_parser_tables(grammar.start(), true, 0, tables.goto_table, tables.action_table,
                        tables.rule_lengths, tables.rule_left_sides, tables.lexer_groups, nullptr,
                        nullptr);
    glr_test::Parser parser;
    parser.setup(SParserInitialization::describe(tables), 256);
    for (auto _ : state)
    {
        if (!glr_test::recognize(parser, tokens))
            state.SkipWithError("not accepted");
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(tokens.size()));
}

void BM_UnambiguousMillion(benchmark::State& state)
{
    run(state, glr_bench::unambiguous_grammar(), glr_bench::unambiguous_stream(1000000));
}
BENCHMARK(BM_UnambiguousMillion)->Unit(benchmark::kMillisecond);

void BM_AmbiguousTenThousand(benchmark::State& state)
{
    run(state, glr_bench::ambiguous_grammar(), glr_bench::ambiguous_stream(10000));
}
BENCHMARK(BM_AmbiguousTenThousand)->Unit(benchmark::kMillisecond);

} // namespace
