// Zub::Compiler::GlobalObjectsScanner::Builder: the token-group provider that the parser-table
// build asks, once per parser state, for the lexer state producing exactly what that state
// can take. It derives one lexer state per producing state and set of agreeing exclusion
// values, so that the lexer recognises only the terminals the parser expects.
// SExecutableDescription::build (ZubScannerDescriptions.h) drives it.
#pragma once

#include "Zub/zublib/grammar/ZubScannerDescriptions.h"

#include <cstdint>
#include <vector>

namespace Zub::Compiler::GlobalObjectsScanner::Builder
{
// Borrows the token groups, the names and the logical lexer states; one build, one thread.
class TokenGroupStatesBuilder : public LALR::ITokenGroupProvider
{
public:
    struct SStateInfo
    {
        std::int32_t producing_state = 0;
        std::uint32_t bits = 0; // accumulated exclusion values
    };

    // `groups.exclusions` must be laid out. Derived states are numbered from `base`, the
    // number of logical lexer states.
    TokenGroupStatesBuilder(const SLogicalTokenGroups& groups, const ITerminalNames* names, std::int32_t base);

    // `codes`: the terminals a parser state accepts, in action order. Writes the lexer
    // state's number into `slot` and returns 0; or returns 1088 (terminals of different
    // producing states or disagreeing exclusion values) or 1003 (a description fault) with
    // the message as the pending description, `slot` untouched. A parser state whose
    // terminals all have no producing state gets lexer state 0.
    int get_state_for_terminals(const IArrayConst<std::uint32_t>& codes, unsigned& slot) override;

    const std::vector<LexicalAnalysis::SLexerState>& get_new_states() const { return m_new_states; }
    const std::vector<SStateInfo>& get_state_infos() const { return m_infos; }

private:
    struct SParty
    {
        std::int32_t terminal;
        std::int32_t token; // exclusion key: the token of the group's first expression
    };

    int choose_state(const IArrayConst<std::uint32_t>& codes, unsigned& slot);
    // The producing state of a terminal (-1: takes no part); 1003 codes are thrown.
    std::int32_t producing_state(std::uint32_t terminal) const;
    // The token number of the terminal's first expression, or the terminal itself.
    std::int32_t exclusion_token(std::uint32_t terminal) const;
    // The terminal whose group's first expression yields `token` (the hint first), with its
    // name and location; 1003 "invalid action index while searching for token" otherwise.
    void describe(std::int32_t hint, std::int32_t token, ZubDescStr& name, ZubDescStr& location) const;
    ZubDescStr state_name(std::int32_t state) const;
    int conflict(const SParty& earlier, const SParty& later, const ZubDescStr& reason) const;
    std::uint32_t derive(std::int32_t state, std::uint32_t bits);

    const SLogicalTokenGroups& m_groups;
    const ITerminalNames* m_names;
    std::int32_t m_base;
    std::vector<LexicalAnalysis::SLexerState> m_new_states;
    std::vector<SStateInfo> m_infos;
    // Per producing state, its derived states in order of creation.
    std::vector<std::vector<std::uint32_t>> m_derived_of;
};
} // namespace Zub::Compiler::GlobalObjectsScanner::Builder
