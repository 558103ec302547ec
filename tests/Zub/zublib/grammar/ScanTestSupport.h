// Scans in the tests: the toy language built with scope rules and pivots, a text provider over
// a string, and a listener and renamer observer that write what they are told as lines.
#pragma once

#include "Zub/zublib/grammar/ZubScannerParsing.h"

#include "ScannerTestSupport.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace scan_test
{
using namespace scanner_test;
namespace P = Zub::Compiler::GlobalObjectsScanner::Parser;

struct Text : P::ITextProvider
{
    ZubDescStr text;
    explicit Text(const std::string& utf8) : text(vindle_test::utf8(utf8)) {}
    ZubSmartPtr<ZubTextEnumerator> get_text_enumerator() override
    {
        return ZubSmartPtr<ZubTextEnumerator>(new ZubDescStrTextEnumerator(text));
    }
};

// Every report as one line: "t token start length kind", "started", "scope s start length",
// "finished"; the token lines only when `tokens` is set.
struct Listener : P::ScanListener
{
    bool tokens = true;
    std::vector<std::string> lines;
    void parser_started(bool flag) override { lines.push_back(flag ? "started 1" : "started"); }
    void parser_finished() override { lines.push_back("finished"); }
    void scope_found(std::int32_t scope, std::uint64_t start, std::uint64_t length) override
    {
        lines.push_back("scope " + std::to_string(scope) + " " + std::to_string(start) + " " + std::to_string(length));
    }
    void token_seen(std::int32_t token, std::uint64_t start, std::uint64_t length, std::int32_t kind) override
    {
        if (tokens)
            lines.push_back("t " + std::to_string(token) + " " + std::to_string(start) + " " + std::to_string(length) +
                            " " + std::to_string(kind));
    }
};

// "ci+ position", "ci- position", "name value start end" (a start call followed by its end call).
struct RenamerLines : Zub::Compiler::GlobalObjectsScanner::UserInterfaceRenamer::Dump
{
    std::vector<std::string> lines;
    std::uint32_t start_value = 0;
    std::uint64_t start = 0;
    void case_ignored_start(std::uint64_t position) override { lines.push_back("ci+ " + std::to_string(position)); }
    void case_ignored_end(std::uint64_t position) override { lines.push_back("ci- " + std::to_string(position)); }
    void ui_lexem_start_found(std::uint32_t value, std::uint64_t position) override
    {
        start_value = value;
        start = position;
    }
    void ui_lexem_end_found(std::uint32_t value, std::uint64_t position) override
    {
        lines.push_back("name " + std::to_string(value) + " " + std::to_string(start) + " " + std::to_string(position) +
                        (value == start_value ? "" : " mismatch"));
    }
};

// The toy built with the Item scope (scope 1, every Item rule) and scope 2 on symbol 2 (the
// inner Items) of "Item: t1 t4 Items t5"; `adjust` sets pivots and backtracking first.
struct Toy
{
    S::SLogicalDescription logical;
    S::SExecutableDescription executable;
    std::vector<Zub::Compiler::LALR::SParserInitialization::SDescriptor> pivots;
    P::SParsingTables tables;

    template <class Adjust>
    explicit Toy(Adjust adjust)
    {
        Description toy = make_toy(logical);
        const grammar_test::Grammar& g = toy.grammar;
        logical.scopes = {{g.id("Item"), -1, -1, 1, false}, {g.id("Item"), g["Item"]->rules[2].index, 2, 2, false}};
        adjust(logical);
        EXPECT_EQ(0, S::SExecutableDescription::build(logical, executable, nullptr, nullptr));
        tables = P::view_of(executable, pivots);
    }
};

// The listener's lines of one scan of `text` (parsers running, renamings tracked when
// asked), with a fresh continuation.
inline std::vector<std::string> scan_lines(P::SParsingTables tables, const std::string& text, bool tokens = false,
                                           bool renamings = false)
{
    Listener listener;
    listener.tokens = tokens;
    tables.listener = &listener;
    Text provider(text);
    ZubSmartPtr<ZubContinuation> continuation;
    P::scan(tables, provider, {0, std::uint8_t(renamings), 1, 0}, continuation);
    return listener.lines;
}
} // namespace scan_test
