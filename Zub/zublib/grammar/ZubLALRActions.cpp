// The action and successor sets of the automaton: gotos, shifts, reductions of complete
// kernel items and empty-rule reductions derived from the analysis, with the fixed conflict
// decision table, or conflicts kept side by side for a generalized parser.
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/grammar/ZubTableGenerator.h"

namespace Zub::Compiler::LALR
{

namespace
{

using SAction = TableGenerator::SAction;
using SSuccessor = TableGenerator::SSuccessor;
using SFirstTerminalsRules = TableGenerator::SFirstTerminalsRules;

// Subtracts two comparisons: for -5 that is 0 - 1 = -1. The `o` and `h` columns of the decision
// table are matched against exactly -1, 0 and +1, so raw differences would not do.
int sign(int value)
{
    return (value > 0) - (value < 0);
}

// The element priority at an occurrence, its low 16 bits taken as a signed value.
int occurrence_priority(const SAction& action)
{
    const Element* terminal = action.terminal();
    // 0xFFFF reads as -1 and so ranks below 0. An action without a terminal ranks as 0.
    return terminal ? int(std::int16_t(terminal->priority)) : 0;
}

// For reductions only: actions_phase stores a shift with a null `reduce_set`, which this would
// dereference.
const Rule& reduce_rule_of(const SAction& action)
{
    return action.reduce_set->rules[std::uint32_t(action.reduce_rule)];
}

// The reduced set is read only behind the is_shift() test, because a shift has none; ids and
// terminal fields that the action lacks become -1.
IGenerationDump::SConflictAction report_of(const SAction& action)
{
    const Element* terminal = action.terminal();
    return {!action.is_shift(),
            action.is_shift() ? -1 : action.reduce_set->id,
            action.is_shift() ? 0 : action.reduce_rule,
            terminal ? terminal->type : -1,
            terminal ? terminal->value() : -1,
            action.occurrence.set ? action.occurrence.set->id : -1,
            action.occurrence.rule,
            action.occurrence.position};
}

// One row of the decision table; 2 stands for "any".
struct SDecisionRow
{
    int existing_reduce; // 1 reduce, 2 any
    int added_reduce;
    int o;
    int h;
    int association; // 1, 2, or 0 for any
    bool take_new;
    // A reported row is a fallback choice: it is announced as a conflict, and passed over
    // altogether when conflicts are kept.
    bool reported;
};

// Lies outside the -1..+1 range of sign(), so it cannot be confused with a computed value.
constexpr int kAny = 2;
// The first matching row wins, so the order matters. `o` is -1 when the added action's occurrence
// has the higher priority, and `h` is -1 when its rule ranks higher. Two reductions with o = +1
// and h = +1 stop silently at row 2; with o = +1 and h = -1 they go on to row 3, which takes the
// new one and reports it.
constexpr SDecisionRow kDecisions[] = {
    {1, 1, -1, -1, 0, true, false},       // 1
    {1, 1, +1, +1, 0, false, false},      // 2
    {1, 1, kAny, -1, 0, true, true},      // 3
    {1, 1, kAny, +1, 0, false, true},     // 4
    {1, kAny, -1, kAny, 0, true, false},  // 5
    {kAny, 1, -1, kAny, 0, true, false},  // 6
    {1, kAny, +1, kAny, 0, false, false}, // 7
    {kAny, 1, +1, kAny, 0, false, false}, // 8
    {1, kAny, 0, kAny, 1, true, false},   // 9
    {kAny, 1, 0, kAny, 1, false, false},  // 10
    {1, kAny, 0, kAny, 2, true, false},   // 11
    {kAny, 1, 0, kAny, 2, false, false},  // 12
    {1, kAny, 0, kAny, 0, true, true},    // 13
    {kAny, 1, 0, kAny, 0, false, true},   // 14
};

} // namespace

// The target state is not compared, so a rule set and a source state together identify one goto.
int TableGenerator::SSuccessor::Order::operator()(const SSuccessor& a, const SSuccessor& b) const
{
    if (a.set->id != b.set->id)
        return a.set->id < b.set->id ? -1 : 1;
    return sign(a.from - b.from);
}

std::uint32_t TableGenerator::SAction::key() const
{
    const Element* element = terminal();
    return element ? SCodedErrorTerminal::of(*element).key() : 0;
}

// Rule, target and occurrence play no part, so two actions competing for one terminal in one state
// compare equal, and offer detects conflicts through that. State comes first, which keeps the
// actions of one state together for resolve_kept_conflicts.
int TableGenerator::SAction::Order::operator()(const SAction& a, const SAction& b) const
{
    if (a.state != b.state)
        return a.state < b.state ? -1 : 1;
    // Settled before the keys, because key() returns 0 for a missing terminal and that must not be
    // matched with a terminal's key.
    if (a.has_terminal() != b.has_terminal())
        return a.has_terminal() ? 1 : -1;
    const std::uint32_t ka = a.key();
    const std::uint32_t kb = b.key();
    return ka < kb ? -1 : ka > kb ? 1 : 0;
}

// Expects two actions that are equal under Order. Without keep_conflicts, a pair holding a
// reduction is always settled: rows 5 to 8 cover o = -1 and +1, rows 13 and 14 cover o = 0.
// EUnresolved then remains for two shifts with different targets.
TableGenerator::STablesBuildInfo::EDecision
TableGenerator::STablesBuildInfo::resolve(const SAction& existing, const SAction& added,
                                          IGenerationDump* dump, int state)
{
    if (existing.is_shift() && added.is_shift() && existing.target == added.target)
        return EKeepExisting;
    if (!existing.is_shift() && !added.is_shift() &&
        existing.reduce_index() == added.reduce_index())
        return EKeepExisting;

    const int o = sign(occurrence_priority(existing) - occurrence_priority(added));
    const bool both_reduce = !existing.is_shift() && !added.is_shift();
    int h = 0;
    if (both_reduce)
    {
        const Rule& a = reduce_rule_of(existing);
        const Rule& n = reduce_rule_of(added);
        h = sign(a.priority - n.priority);
        // Length only breaks a tie in rule priority: priorities 2 and 2 with lengths 3 and 1 give
        // h = +1, which favours the longer, existing rule.
        if (h == 0)
            h = sign(int(a.length()) - int(n.length()));
    }
    // The terminal is the same for both actions, but the association is read from the existing
    // action's occurrence.
    const Element* terminal = existing.terminal();
    const int association = terminal ? terminal->association : 0;
    for (const SDecisionRow& row : kDecisions)
    {
        if (row.existing_reduce == 1 && existing.is_shift())
            continue;
        if (row.added_reduce == 1 && added.is_shift())
            continue;
        if (row.o != kAny && row.o != o)
            continue;
        if (row.h != kAny && (!both_reduce || row.h != h))
            continue;
        if (row.association != 0 && row.association != association)
            continue;
        if (row.reported)
        {
            // A later silent row can still decide: two reductions with o = +1 and h = -1 skip row
            // 3 and end at row 7, which keeps the existing one.
            if (keep_conflicts)
                continue;
            if (dump && dump->should_dump(IGenerationDump::EKindActions))
                dump->on_conflict(false, state, report_of(existing), report_of(added));
        }
        return row.take_new ? ETakeNew : EKeepExisting;
    }
    return EUnresolved;
}

void TableGenerator::STablesBuildInfo::offer(const SAction& action, IGenerationDump* dump)
{
    // Competing actions stay side by side here until resolve_kept_conflicts thins them out, once
    // the state has all its actions.
    if (keep_conflicts)
    {
        actions.insertnu(action);
        return;
    }
    bool inserted = false;
    auto* node = actions.insert_or_find(action, inserted);
    // Overwriting in place keeps the tree ordered, because both actions are equal under Order. An
    // unresolved pair leaves the existing action.
    if (!inserted && resolve(node->value, action, dump, action.state) == ETakeNew)
        node->value = action;
}

// Must run after the state's last action is offered and before the next state adds any. `states`
// is in rising number order, as register_state numbers each state when appending it, so the
// current state's actions are at the end of the tree.
void TableGenerator::STablesBuildInfo::resolve_kept_conflicts(int state, IGenerationDump* dump)
{
    // The state's actions are the last in the tree: find where they begin.
    auto first = actions.Last();
    // True when this state has no actions at all.
    if (first.is_end() || first->state != state)
        return;
    for (auto before = first; !before.is_end() && before->state == state; --before)
        first = before;

    SAction::Order order;
    for (auto group = first; !group.is_end();)
    {
        auto end = group;
        std::vector<decltype(group)> members;
        while (!end.is_end() && order(*end, *group) == 0)
        {
            members.push_back(end);
            ++end;
        }
        if (members.size() > 1)
        {
            std::vector<bool> removed(members.size(), false);
            // Losers are only marked, and a marked member still takes part in later pairs. Take
            // three reductions of different rules with occurrence priorities 1, 2 and 3: the first
            // loses to both others, the second to the third, and the third alone remains.
            for (std::size_t i = 0; i < members.size(); ++i)
            {
                for (std::size_t j = i + 1; j < members.size(); ++j)
                {
                    const EDecision decision = resolve(*members[i], *members[j], nullptr, state);
                    if (decision == EKeepExisting)
                        removed[j] = true;
                    else if (decision == ETakeNew)
                        removed[i] = true;
                }
            }
            // Survivors are reported in neighbouring pairs, so three of them give two reports.
            const SAction* previous = nullptr;
            for (std::size_t i = 0; i < members.size(); ++i)
            {
                if (removed[i])
                    continue;
                if (previous && dump && dump->should_dump(IGenerationDump::EKindActions))
                    dump->on_conflict(false, state, report_of(*previous), report_of(*members[i]));
                previous = &*members[i];
            }
            for (std::size_t i = 0; i < members.size(); ++i)
            {
                if (removed[i])
                    actions.remove(members[i]);
            }
        }
        group = end;
    }
}

// Needs the finished automaton, since reductions are offered per look-ahead terminal and a
// look-ahead added later would get no action.
void TableGenerator::STablesBuildInfo::actions_phase(IGenerationDump* dump)
{
    const bool report = dump && dump->should_dump(IGenerationDump::EKindActions);
    if (report)
        dump->section(IGenerationDump::EKindActions, true);

    for (const auto& state : states)
    {
        for (auto it = state->transitions.Begin(); it != state->transitions.End(); ++it)
        {
            const Element& symbol = it.GetKey().element_after_dot();
            if (!symbol.is_terminal())
                successors.insert({symbol.rule_set, state->number, (*it).target->number});
        }
    }

    for (const auto& state : states)
    {
        const int number = state->number;
        for (auto it = state->transitions.Begin(); it != state->transitions.End(); ++it)
        {
            // Shifts go in before the state's reductions are offered, so offer meets the shift as
            // the existing action.
            if (it.GetKey().element_after_dot().is_terminal())
                actions.insert({number, it.GetKey(), nullptr, 0, (*it).target->number});
        }
        auto offer_all = [&](const SFirstTerminalsRules& look_aheads, RuleSet* set, int rule)
        {
            // The first recorded occurrence stands for the terminal, so its priority and
            // association are the ones resolve sees.
            for (auto t = look_aheads.terminals.Begin(); t != look_aheads.terminals.End(); ++t)
                offer({number, *(*t).Begin(), set, rule, -1}, dump);
        };
        for (auto it = state->items.Begin(); it != state->items.End(); ++it)
        {
            const StateRuleLookAhead& kernel = *it;
            const StateRule& item = kernel.item;
            if (item.at_end())
            {
                offer_all(kernel.look_aheads, item.set, item.rule);
                continue;
            }
            const Element& symbol = item.element_after_dot();
            if (symbol.is_terminal())
                continue;
            SItemRest rest{*this, item};
            const Derivations& derivations = info(symbol.rule_set).derivations;
            for (auto d = derivations.Begin(); d != derivations.End(); ++d)
            {
                const RuleKey& key = d.GetKey();
                // expand creates no target items for empty rules, so their reductions are worked
                // out here from the kernel item.
                if (key.set->rules[std::uint32_t(key.rule)].length() != 0)
                    continue;
                // A copy, so that the merges below do not alter the analysis record, which other
                // items use too.
                SFirstTerminalsRules look_aheads((*d).spontaneous);
                if ((*d).propagates)
                {
                    // For A -> . B C, an empty rule derived at the end of B is reduced on the
                    // first terminals of C and, if C is nullable, also on the look-aheads of the
                    // kernel item itself.
                    look_aheads.merge(rest.get());
                    if (rest.nullable)
                        look_aheads.merge(kernel.look_aheads);
                }
                offer_all(look_aheads, key.set, key.rule);
            }
        }
        if (keep_conflicts)
            resolve_kept_conflicts(number, dump);
    }

    if (report)
        dump->section(IGenerationDump::EKindActions, false);
}

} // namespace Zub::Compiler::LALR
