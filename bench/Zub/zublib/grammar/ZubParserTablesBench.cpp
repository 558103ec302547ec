// Parser tables of a C-like grammar of 68 rules: the build in LALR(1), canonical LR(1) and
// keep-conflicts mode, and writing and reading its table file.
#include "Zub/zublib/grammar/ZubParserTables.h"

#include "CLikeGrammar.h"
#include "tests/Zub/zublib/grammar/GrammarTestSupport.h"

#include "Zub/zublib/core/ZubBinarySerializer.h"
#include "Zub/zublib/core/ZubByteStream.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace Zub::Compiler::LALR;

// Measures how long parser tables take to build in three modes and how long a round trip through
// their serialised form takes. Both benchmarks go through build, which draws on one shared
// grammar, and each fills an SParserTables that the caller owns.
const grammar_test::Grammar& grammar()
{
    static const grammar_test::Grammar built = grammar_test::make_grammar(grammar_bench::c_like_grammar());
    return built;
}

void build(SParserTables& tables, bool keep, int mode)
{
    build_parser_tables(grammar().start(), keep, mode, tables.goto_table, tables.action_table,
                        tables.rule_lengths, tables.rule_left_sides, tables.lexer_groups, nullptr,
                        nullptr);
}

void BM_BuildTables(benchmark::State& state)
{
    const bool keep = state.range(0) == 2;
    // Argument 2 is not a mode of its own: it becomes keep = true with mode 0, while 0 and 1 pass
    // through as the mode with keep = false.
    const int mode = keep ? 0 : int(state.range(0));
    SParserTables tables;
    for (auto _ : state)
    {
        build(tables, keep, mode);
        benchmark::DoNotOptimize(tables.action_table.entries.data());
    }
    state.counters["states"] = double(tables.action_table.row_count());
}
// 0 LALR(1), 1 canonical LR(1), 2 LALR(1) keeping conflicts.
BENCHMARK(BM_BuildTables)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_WriteAndReadFile(benchmark::State& state)
{
    SParserTables tables;
    // The round trip uses the canonical LR(1) tables, built once before the timed loop.
    build(tables, false, 1);
    std::uint64_t bytes = 0;
    for (auto _ : state)
    {
        ZubByteStream stream;
        ZubBinarySerializer writer;
        // The flag sets the direction: serialize_parser_tables writes with true here and reads
        // with false below, so one function defines both sides of the format.
        writer.start(&stream, true);
        serialize_parser_tables(tables, writer);
        SParserTables read;
        ZubBinarySerializer reader;
        reader.start(&stream, false);
        serialize_parser_tables(read, reader);
        // The length is the size of one written file, so the reported rate counts these bytes once
        // per iteration although they are both written and read.
        stream.get_length(bytes);
        benchmark::DoNotOptimize(read.action_table.entries.data());
    }
    state.SetBytesProcessed(std::int64_t(bytes) * state.iterations());
}
BENCHMARK(BM_WriteAndReadFile)->Unit(benchmark::kMicrosecond);
} // namespace
