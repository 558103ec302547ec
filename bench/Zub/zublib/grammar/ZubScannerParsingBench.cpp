// The scan of a generated 1 MB toy text (assignments, nested braces, comments, strings) with
// renamings tracked (identifiers renamable by the character after them, braces opening
// nested regions) and a parser running from the start that reports every Item's scope; and
// the same scan with pivots looked for while parsers run (every parser started after a
// comment takes the rest of its block, those at the top level the rest of the text, so the
// most parsers run at once); the lexer and renamer alone (bytes per second); the reparse-point search
// (a pivot automaton on "{" whose parser reads "{" and an identifier backwards) over the same
// text; and the worst case of the backward walks: 1 MB of "{" read back by a walker that takes
// them all and never accepts, so that only the walks' budget keeps the scan linear.
#include "Zub/zublib/grammar/ZubScannerParsing.h"

#include "tests/Zub/zublib/grammar/GeneralizedParserTestSupport.h"
#include "tests/Zub/zublib/grammar/ScannerTestSupport.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace
{
using namespace scanner_test;
namespace P = Zub::Compiler::GlobalObjectsScanner::Parser;

std::string toy_text()
{
    std::mt19937 random(144);
    std::string out;
    int depth = 0;
    while (out.size() < (1u << 20) || depth > 0)
    {
        switch (random() % 8)
        {
        case 0:
            out += "count = 42;\n";
            break;
        case 1:
            out += "/* a remark */ ";
            break;
        case 2:
            out += "\"text\";\n";
            break;
        case 3:
            if (depth < 6 && out.size() < (1u << 20))
            {
                out += "block { ";
                ++depth;
                break;
            }
            [[fallthrough]];
        case 4:
            if (depth > 0)
            {
                out += "}\n";
                --depth;
                break;
            }
            [[fallthrough]];
        default:
            out += "name;\n";
        }
    }
    return out;
}

struct Scan
{
    S::SLogicalDescription logical;
    S::SExecutableDescription executable;
    std::vector<Zub::Compiler::LALR::SParserInitialization::SDescriptor> pivots;
    P::SParsingTables tables;
    Description toy{make_toy(logical)};

    Scan()
    {
        const grammar_test::Grammar& g = toy.grammar;
        logical.scopes = {{g.id("Item"), -1, -1, 1, false}};
        logical.scan_mode = 2;
        logical.pivot_expression = ch(10);
        // Identifiers renamable; "{" opens a region that "{" nests and "}" closes.
        logical.renamings.assign(11, {vindle_test::utf8("lexeme"), {}, false, {0, 0, 0}, false});
        logical.renamings[1] = {vindle_test::utf8("call"), vindle_test::utf8("name"), false, {0, 0, 0}, false};
        logical.renamings[4] = {vindle_test::utf8("block"), {}, false, {0, 1, 2}, true};
        logical.renaming_tokens = {4, 5};
        if (S::SExecutableDescription::build(logical, executable, nullptr, nullptr) != 0)
            throw ZubError(1003, "the toy description does not build");
        tables = P::view_of(executable, pivots);
        tables.parse_from_start = true;
    }
};

struct Counter : P::ScanListener
{
    std::uint64_t tokens = 0;
    std::uint64_t scopes = 0;
    void token_seen(std::int32_t, std::uint64_t, std::uint64_t, std::int32_t) override { ++tokens; }
    void scope_found(std::int32_t, std::uint64_t, std::uint64_t) override { ++scopes; }
};

struct Text : P::ITextProvider
{
    ZubDescStr text;
    ZubSmartPtr<ZubTextEnumerator> get_text_enumerator() override
    {
        return ZubSmartPtr<ZubTextEnumerator>(new ZubDescStrTextEnumerator(text));
    }
};

void run_scan(benchmark::State& state, bool parsers, bool always = false)
{
    static Scan scan;
    static const std::string bytes = toy_text();
    Text text;
    text.text = vindle_test::utf8(bytes);
    Zub::Compiler::GlobalObjectsScanner::UserInterfaceRenamer::Dump renamer;
    Counter counter;
    P::SParsingTables tables = scan.tables;
    tables.listener = &counter;
    tables.renamer_dump = &renamer;
    tables.always_look_for_pivots = always;
    for (auto _ : state)
    {
        counter = Counter();
        ZubSmartPtr<ZubContinuation> continuation;
        P::scan(tables, text, {0, 1, std::uint8_t(parsers), 0}, continuation);
        benchmark::DoNotOptimize(counter.tokens);
    }
    state.counters["tokens"] = double(counter.tokens);
    state.counters["scopes"] = double(counter.scopes);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}

void BM_ScanToyWithParsers(benchmark::State& state)
{
    run_scan(state, true);
}
void BM_ScanToyAlways(benchmark::State& state)
{
    run_scan(state, true, true);
}
BENCHMARK(BM_ScanToyAlways)->Unit(benchmark::kMillisecond);
void BM_ScanToyRenamingsOnly(benchmark::State& state)
{
    run_scan(state, false);
}
// The toy without its start automaton, given a pivot automaton on "{" (token 4) and a
// walker that takes "{" then an identifier and accepts on any older token; `greedy`: a
// walker that takes every "{" and never accepts.
struct ReparsePoints
{
    Scan scan;
    A::AutomatonTables pivot;
    glr_test::HandTables walker;
    P::SParsingTables tables;

    explicit ReparsePoints(bool greedy)
    {
        using namespace glr_test;
        A::TableGenerator::generate_tables(cat(ch(4), accept(R::nk_accept_immediate, 0)), R::k_alphabet_full,
                                           pivot);
        if (greedy)
        {
            walker.states = {{shift(4, 1), terminator()}, {shift(4, 1), terminator()}};
            walker.gotos = {{terminator()}};
            walker.rules = {{1, 0}};
        }
        else
        {
            walker.states = {{shift(4, 1), terminator()}, {shift(1, 2), terminator()}, {otherwise(1)}, {otherwise(0)}};
            walker.gotos = {{terminator()}, {{Zub::Compiler::LALR::STableEntry::k_any, 3}}};
            walker.rules = {{1, 0}, {2, 1}};
        }
        tables = scan.tables;
        tables.start_automaton = nullptr;
        tables.reverse_automaton = nullptr;
        tables.parse_from_start = false;
        tables.pivot_automaton = &pivot;
        tables.per_pivot = &walker.view();
        tables.per_pivot_count = 1;
    }
};

void run_reparse(benchmark::State& state, bool greedy)
{
    static ReparsePoints points(false);
    static ReparsePoints worst(true);
    static const std::string toy = toy_text();
    static std::string braces;
    if (braces.empty())
        for (std::size_t i = 0; i < (1u << 19); ++i)
            braces += "{ ";
    const std::string& bytes = greedy ? braces : toy;
    Text text;
    text.text = vindle_test::utf8(bytes);
    Counter counter;
    P::SParsingTables tables = greedy ? worst.tables : points.tables;
    tables.listener = &counter;
    std::uint64_t walked = 0;
    for (auto _ : state)
    {
        counter = Counter();
        ZubSmartPtr<ZubContinuation> continuation;
        P::scan(tables, text, {0, 0, 1, 0}, continuation);
        walked = static_cast<P::ParsingState*>(continuation.pointer())->walked_tokens();
    }
    state.counters["tokens"] = double(counter.tokens);
    state.counters["scopes"] = double(counter.scopes);
    state.counters["walked"] = double(walked);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}

void BM_ScanToyReparsePoints(benchmark::State& state)
{
    run_reparse(state, false);
}
void BM_ScanWorstCaseBackwardWalks(benchmark::State& state)
{
    run_reparse(state, true);
}

BENCHMARK(BM_ScanToyWithParsers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanToyReparsePoints)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanWorstCaseBackwardWalks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanToyRenamingsOnly)->Unit(benchmark::kMillisecond);
} // namespace
