// The generalized parser on parser tables laid out from untrusted bytes: lists in any order,
// shift targets, rules and gotos outside the tables, heads limited to 1..256.
// Input: the table layout (state lists, goto lists, rules, the maximum), then one token per
// byte (below 6; bit 3 asks for a reconciliation after the call).
// Checks: every call leaves between 1 and the maximum of heads, no head with a pending rule,
// and a reset frees every node but the new root.
#include "fuzz/FuzzSupport.h"

#include "Zub/zublib/grammar/ZubGeneralizedParser.h"
#include "Zub/zublib/grammar/ZubParserDescriptor.h"

#include <cstdint>
#include <vector>

namespace
{
using namespace Zub::Compiler::LALR;
using vindle_fuzz::check;
using Parser = GeneralizedParser<unsigned long long>;

STableEntry entry(vindle_fuzz::Input& input, std::uint32_t keys, std::uint32_t targets)
{
    const std::uint8_t kind = input.byte();
    const std::uint32_t key = kind & 0x80 ? STableEntry::k_any : input.pick(keys);
    const std::uint32_t value = kind & 0x40 ? STableEntry::k_reduce | std::uint32_t(input.pick(8))
                                            : std::uint32_t(input.pick(targets));
    return {key, value};
}

// Lists of 0 to 7 entries laid end to end, with their starts.
void lists(vindle_fuzz::Input& input, std::uint32_t count, std::uint32_t keys,
           std::uint32_t targets, std::vector<STableEntry>& entries,
           std::vector<std::uint32_t>& starts)
{
    for (std::uint32_t i = 0; i < count; ++i)
    {
        starts.push_back(std::uint32_t(entries.size()));
        for (std::size_t n = input.pick(8); n; --n)
            entries.push_back(entry(input, keys, targets));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::Input input(data, size);
    const std::uint32_t states = 1 + std::uint32_t(input.pick(10));
    const std::uint32_t nonterminals = std::uint32_t(input.pick(5));
    const std::uint32_t rules = std::uint32_t(input.pick(8));
    std::vector<STableEntry> actions;
    std::vector<STableEntry> gotos;
    std::vector<std::uint32_t> action_starts;
    std::vector<std::uint32_t> goto_starts;
    lists(input, states, 7, states + 2, actions, action_starts);
    lists(input, nonterminals, states + 1, states + 2, gotos, goto_starts);
    std::vector<std::uint32_t> lengths;
    std::vector<std::uint32_t> lefts;
    for (std::uint32_t r = 0; r < rules; ++r)
    {
        lengths.push_back(std::uint32_t(input.pick(4)));
        lefts.push_back(std::uint32_t(input.pick(nonterminals + 1)));
    }
    const std::uint32_t maximum = 1 + std::uint32_t(input.byte());

    std::vector<const STableEntry*> action_lists;
    for (std::uint32_t start : action_starts)
        action_lists.push_back(actions.data() + start);
    std::vector<const STableEntry*> goto_lists;
    for (std::uint32_t start : goto_starts)
        goto_lists.push_back(gotos.data() + start);
    SParserInitialization::SDescriptor tables;
    tables.actions = actions.data();
    tables.action_count = std::uint32_t(actions.size());
    tables.state_actions = action_lists.data();
    tables.state_count = states;
    tables.gotos = gotos.data();
    tables.goto_count = std::uint32_t(gotos.size());
    tables.nonterminal_gotos = goto_lists.data();
    tables.nonterminal_count = nonterminals;
    tables.rule_lengths = lengths.data();
    tables.rule_length_count = rules;
    tables.rule_left_sides = lefts.data();
    tables.rule_left_side_count = std::uint32_t(input.pick(rules + 1));

    Parser parser;
    parser.setup(tables, maximum);
    Parser::DoNothingOnReduction handler{~0ull};
    for (int k = 0; k < 64; ++k)
    {
        const std::uint8_t byte = input.byte();
        bool reduced = false;
        parser.handle_token(byte & 7u, std::uint32_t(k), handler, reduced);
        if (byte & 8u)
            parser.check_for_reconciliation();
        check(parser.head_count() >= 1 && parser.head_count() <= maximum, "head count");
        for (std::uint32_t h = 0; h < parser.head_count(); ++h)
            check(parser.head(h).pending_rule < 0, "a reduction left pending");
        if (byte & 16u)
        {
            for (std::uint32_t h = 0; h < parser.head_count(); ++h)
                parser.head(h).blocked = false;
        }
    }
    parser.init();
    check(parser.graph().live_nodes() == 1, "a reset leaves only the root");
    return 0;
}
