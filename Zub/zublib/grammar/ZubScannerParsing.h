// Zub::Compiler::GlobalObjectsScanner::Parser: the scan of a text for a language description.
// The multi-state lexer runs over the text; every token goes to the scan listener, to the
// renamer (UserInterfaceRenamer) when renamings are tracked, and, when parsers run, to the
// generalized LR parsers started at the text's start or at pivots, whose reductions reveal
// scopes. Pivots are found by a start automaton over token numbers, optionally backed up
// through a reverse automaton (mode A), or by a pivot automaton with per-pivot parser
// tables whose parser walks the token history backwards (mode B).
//
// Positions and lengths are 64-bit code-unit positions of the text; ranges are [start, end).
// The scan state is a continuation the caller keeps (ParsingState); it borrows the tables,
// the text provider's enumerator is held. Errors of the lexer and parsers (ZubError: 1003
// inconsistent tables, 1024 memory) reach the caller of scan, the state left as it was at the
// throw. One thread at a time.
#pragma once

#include "Zub/zublib/core/GapStorage.h"
#include "Zub/zublib/core/ZubContinuation.h"
#include "Zub/zublib/grammar/ZubGeneralizedParser.h"
#include "Zub/zublib/grammar/ZubLexemeRenamer.h"
#include "Zub/zublib/grammar/ZubMultiStateLexer.h"
#include "Zub/zublib/grammar/ZubParserDescriptor.h"
#include "Zub/zublib/grammar/ZubRegExprAutomaton.h"
#include "Zub/zublib/grammar/ZubScannerDescriptions.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

namespace Zub::Compiler::GlobalObjectsScanner::Parser
{
struct SScopeOccurrence
{
    std::int32_t scope = 0;
    std::uint64_t start = 0;
    std::uint64_t length = 0;
};

struct SPositionedToken
{
    std::uint64_t start = 0; // where the lexer began looking for it (skipped lexemes included)
    std::int32_t token = 0;
};

// Told of every token and of every finished parse; every report defaults to nothing.
class ScanListener
{
public:
    virtual ~ScanListener() = default;
    // A finished parse is about to be reported (its flag, which the scan never sets).
    virtual void parser_started(bool) {}
    virtual void parser_finished() {}
    virtual void scope_found(std::int32_t /*scope*/, std::uint64_t /*start*/, std::uint64_t /*length*/) {}
    // Not called by the scan.
    virtual void reserved() {}
    // A token, its range (from where the lexer started looking for it) and its kind
    // (MultiStateParser::ETokenKind).
    virtual void token_seen(std::int32_t /*token*/, std::uint64_t /*start*/, std::uint64_t /*length*/,
                            std::int32_t /*kind*/)
    {
    }
};

// The text to scan, reference counted.
class ITextProvider : public ZubRefCounted
{
public:
    virtual ZubSmartPtr<ZubTextEnumerator> get_text_enumerator() = 0;
};

// A run-time view of an executable description, with the caller's observers. Every table is
// borrowed and must outlive the scans that use it.
struct SParsingTables
{
    // The lexer's states, actions and error handling (error token, accept-partial flag).
    const LexicalAnalysis::SLexerDescription* lexer = nullptr;
    SRenamingView renaming;
    // -1 none; another negative value: a parser is fed that many of the last tokens; 0 or
    // more: the reverse automaton's tokens minus that many.
    std::int32_t backtrack = -1;
    // A parser is started at once with the first token of the text.
    bool parse_from_start = false;
    // Pivots are looked for even while parsers are running.
    bool always_look_for_pivots = false;
    // Token automata; null when absent.
    const RegExpr::AFD::AutomatonTables* pivot_automaton = nullptr;   // mode B
    const RegExpr::AFD::AutomatonTables* start_automaton = nullptr;   // mode A
    const RegExpr::AFD::AutomatonTables* reverse_automaton = nullptr; // mode A
    // Index = the pivot automaton's accepting value.
    const LALR::SParserInitialization::SDescriptor* per_pivot = nullptr;
    std::uint32_t per_pivot_count = 0;
    LALR::SParserInitialization::SDescriptor main_parser;
    // Sorted by SScopeDeduction::OrderByRule.
    const SExecutableDescription::SScopeDeduction* deductions = nullptr;
    std::uint32_t deduction_count = 0;

    // Observers (borrowed; each may be null).
    ScanListener* listener = nullptr;
    LexicalAnalysis::MultiStateParser::Dump* lexer_dump = nullptr;
    UserInterfaceRenamer::Dump* renamer_dump = nullptr;
};

// The view over an executable description, which must stay unchanged while it is used (as
// must `storage`, which holds the per-pivot descriptors). The start flags are left clear and
// there are no observers.
SParsingTables view_of(const SExecutableDescription& description,
                       std::vector<LALR::SParserInitialization::SDescriptor>& storage);

// Scan options, four bytes; bytes 0 and 3 are carried, not read.
struct SScanOptions
{
    std::uint8_t carried = 0;
    std::uint8_t track_renamings = 0;
    std::uint8_t run_parsers = 0;
    std::uint8_t carried_too = 0;
};

// Parsers run with at most this many heads.
inline constexpr std::uint32_t k_maximum_heads = 256;
// At most this many parsers run at once: a pivot found while they all run starts none, as a
// fork beyond the heads' maximum is dropped, so that pivots looked for while parsers run
// cannot make the scan quadratic.
inline constexpr std::uint32_t k_maximum_parsers = 64;

class ParsingState : public ZubContinuation, private LexicalAnalysis::MultiStateParser::Dump
{
    wxDECLARE_ABSTRACT_CLASS(ParsingState);

public:
    using GLRParser = LALR::GeneralizedParser<unsigned long long>;

    struct SParserWithScopes
    {
        GLRParser parser;
        std::vector<SScopeOccurrence> scopes; // in order of discovery
        bool flag = false;
    };

    // The reduction callback of the parsers: deduces the rule's scopes and gives the reduced
    // node the start of its first symbol (the look-ahead's for an empty rule).
    struct GrammarReductionsHandler
    {
        ParsingState* state;
        SParserWithScopes* target;
        void on_reduction(GLRParser& parser, std::uint32_t head, std::int32_t rule, std::uint32_t token,
                          const unsigned long long& value, unsigned long long& reduced);
    };

    ParsingState(const SParsingTables& tables, ITextProvider& provider, const SScanOptions& options);
    ~ParsingState() override;

    // Runs the scan to the end of the text (nothing more once it got there).
    void run();

    std::uint32_t active_parsers() const { return std::uint32_t(m_parsers.size()); }
    std::uint32_t history_size() const { return m_history.nb_elem(); }
    // Tokens read backwards so far by the reverse automaton and the reparse-point walks.
    std::uint64_t walked_tokens() const { return m_walked; }

    // Steps the reparse-point walks may take, at first and per token remembered: a walk that
    // would go beyond them is cut short and finds nothing, so that no text makes the walks
    // quadratic (ordinary walks are a few tokens long).
    static constexpr std::uint64_t k_walk_allowance = 1u << 16;
    static constexpr std::uint64_t k_walk_steps_per_token = 16;

private:
    struct SAutomatonRunner
    {
        const RegExpr::AFD::AutomatonTables* tables = nullptr;
        RegExpr::AFD::SMatchState match;
        void reset() { match = RegExpr::AFD::SMatchState(); }
        // Takes one token; true when the automaton stopped, `accepted` its accepting value
        // then (-1: none).
        bool take(std::int32_t token, std::int32_t& accepted);
    };

    // MultiStateParser::Dump
    void lexer_state_changed(std::uint64_t position, unsigned state) override;
    void element_end_reached(std::uint64_t position, int state, int result, int value) override;
    bool should_dump(LexicalAnalysis::MultiStateParser::EDumpable what) override;

    void feed_parsers(const SPositionedToken& token);
    // False when the parser was removed (reported or rejected).
    bool feed_parser(std::list<SParserWithScopes>::iterator parser, const SPositionedToken& token);
    void report_parser(std::list<SParserWithScopes>::iterator parser);
    void start_parsers(const SPositionedToken& token);
    void start_from_pivot(std::int32_t token);
    void start_from_reparse_point(std::int32_t token);
    // The history's oldest `count` tokens go.
    void forget_oldest(std::uint32_t count);
    // A new parser over the main tables fed history[from, count), oldest first.
    void start_parser(std::uint32_t from);
    void deduce_scopes(SParserWithScopes& target, const GLRParser::Node* top, std::int32_t rule,
                       std::uint64_t lookahead);
    void remember(const SPositionedToken& token);

    const SParsingTables& m_tables;
    SScanOptions m_options;
    ZubSmartPtr<ZubTextEnumerator> m_text;
    LexicalAnalysis::MultiStateParser m_lexer;
    std::unique_ptr<UserInterfaceRenamer> m_renamer;
    GapStorage<SPositionedToken> m_history;
    bool m_keep_history = false;
    // The history's oldest token is the text's first.
    bool m_history_from_text_start = false;
    std::uint64_t m_walk_credit = k_walk_allowance;
    std::uint64_t m_walked = 0;
    SAutomatonRunner m_pivot;
    SAutomatonRunner m_start;
    SAutomatonRunner m_reverse;
    std::int32_t m_backtrack = -1;
    std::list<SParserWithScopes> m_parsers;
    // The parser of the reparse-point walks, set up again for each.
    GLRParser m_walker;
    std::uint64_t m_tokens_seen = 0;
    // Empty tokens in a row at one position, beyond which the description is at fault.
    static constexpr std::uint64_t k_stall_allowance = 256;
    std::uint64_t m_stalled = 0;
    std::uint64_t m_stall_position = 0;
    bool m_done = false;
};

// Scans the text of `provider` for `tables`. The continuation's ParsingState is used when it
// holds one; else a new one is made and stored into it. Returns 0; errors are thrown.
int scan(const SParsingTables& tables, ITextProvider& provider, const SScanOptions& options,
         ZubSmartPtr<ZubContinuation>& continuation);
} // namespace Zub::Compiler::GlobalObjectsScanner::Parser
