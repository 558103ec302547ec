// Zub::Compiler::GlobalObjectsScanner: the language descriptions of the scanner that finds
// declarations, scopes and renamed lexemes in source texts. A logical description (grammar,
// lexer states, token groups, renamings, scope rules) is what a language's author fills; the
// builder (ZubScannerBuilder.h) compiles it into an executable description (deterministic
// tables, NFA programs, parser tables, sorted scope deductions), which also has a binary
// form (version 1) and an equality.
//
// Positions and lengths in the scanner are 64-bit code-unit positions of the text
// enumerator. Failures are ZubError codes: 1090 for a binary form that is not one or is
// newer, 1024 for exhausted memory. Descriptions belong to one thread while they are built
// or read; an executable description is read-only afterwards.
#pragma once

#include "Zub/zublib/core/ZubBinarySerializer.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubExclusionClasses.h"
#include "Zub/zublib/core/ZubGC.h"
#include "Zub/zublib/core/ZubNumericSet.h"
#include "Zub/zublib/grammar/ZubMultiStateLexer.h"
#include "Zub/zublib/grammar/ZubParserTables.h"
#include "Zub/zublib/grammar/ZubRegExprAutomaton.h"
#include "Zub/zublib/grammar/ZubRegExprCharSetMap.h"
#include "Zub/zublib/grammar/ZubRegExprNode.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

namespace Zub::Compiler::GlobalObjectsScanner
{
// ---- Logical form ----------------------------------------------------------------------

// The terminals of a language, by terminal number, with the lexer states that produce them.
// Not copyable (the exclusion classes are not).
struct SLogicalTokenGroups
{
    struct SRegExpr
    {
        // A rule of a deterministic lexer state: the expression followed by its accept
        // marker (an action index, or the token plus the number of actions).
        RegExpr::NodePtr expression;
        std::int32_t token = -1;
        // Where the expression was given ("file:line"), for messages.
        ZubDescStr location;
    };
    struct STokenGroupInfo
    {
        // The logical lexer state producing the terminal; -1: none (the end of input, which
        // every state reports): the terminal takes no part in choosing a parser state's
        // lexer state.
        std::int32_t producing_state = -1;
        std::vector<SRegExpr> expressions;
    };
    // What a lexer state derived from a producing state takes over.
    struct STokenGroupStateInfo
    {
        ZubDescStr name;
        bool flag = false;          // the derived state's per-state flag
        std::int32_t alphabet = 0;  // passed to the table generator
    };

    std::vector<STokenGroupInfo> groups;      // index = terminal number
    std::vector<STokenGroupStateInfo> states; // index = producing lexer state
    // Values of named exclusion classes per token number. The builder lays them out.
    ExclusionClasses exclusions;
};

// Names of terminal numbers for messages (borrowed by the description).
class ITerminalNames
{
public:
    virtual ZubDescStr get_terminal_name(std::int32_t terminal) const = 0;

protected:
    ~ITerminalNames() = default;
};

struct STokenRenaming
{
    ZubDescStr name;
    ZubDescStr second_name; // absent when empty
    bool first_flag = false;
    std::uint16_t values[3] = {};
    bool second_flag = false;
};

// A scope rule: the scope of a rule (or of every rule of a non-terminal) of the grammar.
struct SScope
{
    std::int32_t nonterminal = -1; // a rule-set id of the grammar
    std::int32_t rule = -1;        // a global rule index; -1: every rule of the non-terminal
    std::int32_t symbol = -1;      // a right-side position; -1: the whole right side
    std::int32_t scope = 0;
    bool flag = false;
};

// The grammar as the parser-table build takes it: the start rule set (numbered: distinct
// set ids and global rule indexes from 1, see number_rule_sets), rooted while the
// description lives; null for a description without parser.
struct SGrammar
{
    Zub::GC::Pointer start;
    bool keep_conflicts = false;
    std::int32_t mode = 0; // 0 LALR(1), 1 canonical LR(1)
};

// One language as its author gives it. Not copyable; kept in a std::list.
struct SLogicalDescription
{
    LexicalAnalysis::SLexerErrorHandling error_handling;
    SLogicalTokenGroups token_groups;
    std::vector<LexicalAnalysis::STokenAction> actions;
    LexicalAnalysis::SGlobalStateActions global_state_actions;
    std::vector<LexicalAnalysis::SLexerState> lexer_states; // state 0 first
    const ITerminalNames* terminal_names = nullptr;         // borrowed; null: numbers
    std::vector<ZubDescStr> first_texts;                    // carried unchanged
    std::vector<STokenRenaming> renamings;                  // index = token number
    std::vector<std::uint32_t> renaming_tokens;             // indexed by the renamings' values
    std::int32_t scan_mode = 0;                             // 2: pivots by token automaton
    bool carried_flag = false;
    SGrammar grammar;
    // -1 none; another negative value: back up that many tokens; 0 or more: back up with
    // the reverse automaton, then drop that many tokens.
    std::int32_t backtrack = -1;
    RegExpr::NodePtr pivot_expression; // over token numbers (scan mode 2)
    std::vector<SScope> scopes;
    std::vector<ZubDescStr> second_texts; // carried unchanged
};

// ---- Executable form -------------------------------------------------------------------

// The global state actions compiled: a class map over their sets and one action index per
// class (-1 or the default action's). Built, never stored nor compared.
struct SGlobalStateClassTable
{
    std::shared_ptr<RegExpr::CharSetMap> classes;
    std::vector<std::int32_t> actions; // class count + 1 entries
};

// The lexer half: states, actions (and error handling) as the multi-state lexer takes them.
struct SMultiStateDescription : LexicalAnalysis::SLexerDescription
{
    SGlobalStateClassTable global_state_classes;
};

struct SExecutableTokenRenaming
{
    std::uint16_t name_index = 0;
    std::uint16_t second_name_index = k_no_name;
    bool first_flag = false;
    bool second_flag = false;
    // Bounds into the token-number list: [0, 1) tokens nesting the region again, [1, 2)
    // tokens closing it.
    std::uint16_t values[3] = {};

    static constexpr std::uint16_t k_no_name = 0xFFFF;
    bool operator==(const SExecutableTokenRenaming&) const = default;
};

// Created empty; nothing fills, stores or compares it yet.
struct SExecutableEditorInteractiveInformation
{
    std::vector<std::int32_t> arrays[4];
};

struct SExecutableDescription
{
    struct SScopeDeduction
    {
        std::int32_t rule = 0;
        std::int32_t scope = 0;
        // Right-side positions: the scope runs from the start of symbol `first` to the start
        // of symbol `end` (the reducing look-ahead's position when `end` is the rule length).
        std::int32_t first = 0;
        std::int32_t end = 0;
        bool flag = false; // not stored, not compared

        // Rule, then scope, both as unsigned numbers.
        struct OrderByRule
        {
            bool operator()(const SScopeDeduction& a, const SScopeDeduction& b) const
            {
                if (a.rule != b.rule)
                    return std::uint32_t(a.rule) < std::uint32_t(b.rule);
                return std::uint32_t(a.scope) < std::uint32_t(b.scope);
            }
        };
    };
    using SPerPivot = LALR::SParserTables;

    // 1, 2: error handling (in the lexer), lexer states and actions.
    SMultiStateDescription lexer;
    // 3
    std::vector<ZubDescStr> first_texts;
    // 4: renaming tables.
    std::vector<SExecutableTokenRenaming> renamings; // index = token number
    std::vector<std::uint32_t> renaming_tokens;
    std::vector<LexicalAnalysis::STokenPartExtraction> part_extractions; // index = action value
    std::vector<ZubDescStr> renaming_names;                              // UTF-8
    SExecutableEditorInteractiveInformation editor_information;
    // 5
    std::int32_t scan_mode = 0;
    bool carried_flag = false;
    // 6: mode B (only from stored descriptions): accepting values index `per_pivot`.
    RegExpr::AFD::AutomatonTables pivot_automaton;
    std::vector<SPerPivot> per_pivot;
    ZubNumericSet<unsigned> pivot_set;
    // 7: mode A.
    RegExpr::AFD::AutomatonTables start_automaton;
    ZubNumericSet<unsigned> start_set;
    // 8
    std::int32_t backtrack = -1;
    bool backtrack_flag = false; // carried; the builder leaves it clear
    // 9: mode A with a backtrack setting of 0 or more.
    RegExpr::AFD::AutomatonTables reverse_automaton;
    ZubNumericSet<unsigned> reverse_set;
    // 10
    LALR::SParserTables parser_tables;
    // 11: sorted by OrderByRule.
    std::vector<SScopeDeduction> scope_deductions;
    // 12
    std::vector<ZubDescStr> second_texts;

    // Compiles `logical` into `executable` (ZubScannerBuilder.cpp). 0, or the error code
    // (1000 or more) with its pending description; `executable` then holds what was built
    // before the failure. The logical description's exclusion classes are laid out.
    static int build(SLogicalDescription& logical, SExecutableDescription& executable,
                     RegExpr::AFD::AutomatonDump* table_options, IGenerationDump* report);

    // Writes or reads the binary form (version 1) by the context's direction
    // (ZubScannerDescriptionsSerialize.cpp). Reading validates every table, index and count
    // before returning and raises 1090 for a stream that is not a description of version
    // 1 (the description is then emptied), 1024 when memory runs out.
    void serialize(ZubBinarySerializer& context);

    // Field by field, arrays element by element, texts by encoding and bytes. The class
    // table, the editor information and the scope deductions' flags take no part.
    bool operator==(const SExecutableDescription& other) const;
    bool operator!=(const SExecutableDescription& other) const { return !(*this == other); }
};

// Texts equal by encoding number and bytes.
bool same_text(const ZubDescStr& a, const ZubDescStr& b);

// Compiles every logical description in order, appending one executable description each;
// stops at the first failure (1000 or more) and returns it, the descriptions built before
// kept (the failing one is not appended). 0 otherwise.
int build_executable_descriptions(std::list<SLogicalDescription>& logical,
                                  std::list<SExecutableDescription>& executable,
                                  RegExpr::AFD::AutomatonDump* table_options, IGenerationDump* report);

// Version (unsigned 16-bit, 1), count, then each description. Reading appends to `list`;
// on a failure (1090, 1024, raised) the descriptions read completely before stay appended.
void serialize_descriptions(std::list<SExecutableDescription>& list, ZubBinarySerializer& context);
} // namespace Zub::Compiler::GlobalObjectsScanner
