// Hand-made parser tables for the generalized parser's tests, and the driver that feeds it a
// token string the way the scanner does.
#pragma once

#include "Zub/zublib/grammar/ZubGeneralizedParser.h"
#include "Zub/zublib/grammar/ZubParserDescriptor.h"

#include <cstdint>
#include <vector>

namespace glr_test
{

using Zub::Compiler::LALR::GeneralizedParser;
using Zub::Compiler::LALR::SParserInitialization;
using Zub::Compiler::LALR::STableEntry;
using Parser = GeneralizedParser<unsigned long long>;

inline STableEntry shift(std::uint32_t token, std::uint32_t state) { return {token, state}; }
inline STableEntry reduce(std::uint32_t token, std::uint32_t rule)
{
    return {token, STableEntry::k_reduce | rule};
}
// Last entries: the default reduction, and the terminator that never matches.
inline STableEntry otherwise(std::uint32_t rule) { return reduce(STableEntry::k_any, rule); }
inline STableEntry terminator() { return {STableEntry::k_no_default, 0}; }

// Action lists by state, goto lists by non-terminal, rules as {length, left side}; view()
// lays them out flat as the descriptor wants them.
struct HandTables
{
    std::vector<std::vector<STableEntry>> states;
    std::vector<std::vector<STableEntry>> gotos;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> rules;

    const SParserInitialization::SDescriptor& view()
    {
        flat_actions.clear();
        flat_gotos.clear();
        for (const auto& list : states)
            flat_actions.insert(flat_actions.end(), list.begin(), list.end());
        for (const auto& list : gotos)
            flat_gotos.insert(flat_gotos.end(), list.begin(), list.end());
        starts(states, flat_actions, action_starts);
        starts(gotos, flat_gotos, goto_starts);
        lengths.clear();
        lefts.clear();
        for (const auto& [length, left] : rules)
        {
            lengths.push_back(length);
            lefts.push_back(left);
        }
        descriptor = {};
        descriptor.actions = flat_actions.data();
        descriptor.action_count = std::uint32_t(flat_actions.size());
        descriptor.state_actions = action_starts.data();
        descriptor.state_count = std::uint32_t(states.size());
        descriptor.gotos = flat_gotos.data();
        descriptor.goto_count = std::uint32_t(flat_gotos.size());
        descriptor.nonterminal_gotos = goto_starts.data();
        descriptor.nonterminal_count = std::uint32_t(gotos.size());
        descriptor.rule_lengths = lengths.data();
        descriptor.rule_length_count = std::uint32_t(lengths.size());
        descriptor.rule_left_sides = lefts.data();
        descriptor.rule_left_side_count = std::uint32_t(lefts.size());
        return descriptor;
    }

private:
    static void starts(const std::vector<std::vector<STableEntry>>& lists,
                       const std::vector<STableEntry>& flat, std::vector<const STableEntry*>& out)
    {
        out.clear();
        std::size_t at = 0;
        for (const auto& list : lists)
        {
            out.push_back(flat.data() + at);
            at += list.size();
        }
    }

    std::vector<STableEntry> flat_actions;
    std::vector<STableEntry> flat_gotos;
    std::vector<const STableEntry*> action_starts;
    std::vector<const STableEntry*> goto_starts;
    std::vector<std::uint32_t> lengths;
    std::vector<std::uint32_t> lefts;
    SParserInitialization::SDescriptor descriptor;
};

// Whether the parser set up on some tables takes `tokens` and then the end of the input
// (values 1, 2, … by position), reconciling its heads after every call that reduced. Reset
// first. `saturated`, when given, tells whether the heads reached their maximum, so that
// alternatives may have been lost.
inline bool recognize(Parser& parser, const std::vector<std::uint32_t>& tokens,
                      bool* saturated = nullptr)
{
    if (saturated)
        *saturated = false;
    parser.init();
    Parser::DoNothingOnReduction handler{~0ull};
    for (std::size_t i = 0; i <= tokens.size(); ++i)
    {
        bool reduced = false;
        const std::uint32_t token = i < tokens.size() ? tokens[i] : 0;
        const auto impact = parser.handle_token(token, i + 1, handler, reduced);
        if (saturated && parser.head_count() == parser.maximum_heads())
            *saturated = true;
        if (impact != 0)
            return false;
        if (reduced)
            parser.check_for_reconciliation();
    }
    return true;
}

} // namespace glr_test
