// The flat, borrowed view of LR parser tables that the generalized parser reads
// (SParserInitialization::SDescriptor), its construction over a table set, and the action
// and goto look-ups over its lists.
#pragma once

#include "Zub/zublib/grammar/ZubParserTables.h"

#include <cstdint>

namespace Zub::Compiler::LALR
{

struct SParserInitialization
{
    // Pointers into tables owned elsewhere, which must outlive every user of the view. The
    // action list of state s runs from state_actions[s] to state_actions[s + 1] (the last
    // state's to actions + action_count); goto lists likewise per non-terminal. Counts are
    // element counts. All zero means no tables.
    struct SDescriptor
    {
        const STableEntry* actions = nullptr;
        std::uint32_t action_count = 0;
        const STableEntry* const* state_actions = nullptr;
        std::uint32_t state_count = 0;
        const STableEntry* gotos = nullptr;
        std::uint32_t goto_count = 0;
        const STableEntry* const* nonterminal_gotos = nullptr;
        std::uint32_t nonterminal_count = 0;
        const std::uint32_t* rule_lengths = nullptr;
        std::uint32_t rule_length_count = 0;
        const std::uint32_t* rule_left_sides = nullptr;
        std::uint32_t rule_left_side_count = 0;
        // Carried for the scanner (the lexer group of each state); the parser never reads it.
        const std::uint32_t* extra = nullptr;
        std::uint32_t extra_count = 0;
    };

    // The view of `tables` (borrowed: it must stay unchanged while the view is used): action
    // rows by state, goto rows by rule-set id, rule lengths and left sides by rule, and the
    // lexer groups as the carried array.
    static SDescriptor describe(const SParserTables& tables);
};

// A run of consecutive entries of one list (count 0: none).
struct SActionRun
{
    const STableEntry* first = nullptr;
    std::uint32_t count = 0;
};

// The actions of (state, token): the run of entries with that key among all but the last
// entry of the state's list, searched by halves over more than 9 entries and in order
// otherwise; else the last entry when its key is all ones (the default); else none. A state
// outside the tables or an empty list has none.
SActionRun find_actions(const SParserInitialization::SDescriptor& tables, std::uint32_t state,
                        std::uint32_t token);

// The goto target of (non-terminal, state): the first entry for that state among all but
// the last entry of the non-terminal's list, else the last entry. False (target unchanged)
// for a non-terminal outside the tables or an empty list.
bool find_goto(const SParserInitialization::SDescriptor& tables, std::uint32_t nonterminal,
               std::uint32_t state, std::uint32_t& target);

} // namespace Zub::Compiler::LALR
