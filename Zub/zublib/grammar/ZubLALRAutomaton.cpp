// The LR automaton: kernel states built depth first from the initial item, with closures
// derived from the analysis' derivation records instead of stored items; states registered
// under the construction mode's equality; mode 0 propagates look-aheads along links to the
// fixed point.
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/grammar/ZubTableGenerator.h"

namespace Zub::Compiler::LALR
{

namespace
{

using State = TableGenerator::State;
using StateRuleLookAhead = TableGenerator::StateRuleLookAhead;
using SFirstTerminalsRules = TableGenerator::SFirstTerminalsRules;

// Each step is reversible in 32 bits (the multiplier is odd), so different inputs give different
// outputs. Scrambling before get_hash adds the values up matters because plain sums collide
// easily: 1 + 4 equals 2 + 3.
std::uint32_t mix(std::uint32_t value)
{
    value ^= value >> 16;
    value *= 0x7feb352du;
    value ^= value >> 15;
    return value;
}

// A link found while a state is expanded, from one of its items to an item of a target that
// is not registered yet.
struct SPendingLink
{
    // Points into the items of the state being expanded. The other end is kept as a position, not
    // a pointer, because the target may be dropped in favour of an equal registered state.
    StateRuleLookAhead* from;
    StateRule to;
};

} // namespace

// The result is cached on the first call, so the items must be complete by then. Summing makes it
// independent of the order of the items, and mode 1 mixes in the look-aheads to agree with
// StatePtrEqual.
int TableGenerator::State::get_hash(int mode)
{
    if (hash != -1)
        return hash;
    std::uint32_t value = std::uint32_t(items.Count());
    StateRule::Hash item_hash;
    for (auto it = items.Begin(); it != items.End(); ++it)
    {
        std::uint32_t one = item_hash(it.GetKey());
        if (mode == 1)
            one ^= std::uint32_t((*it).look_aheads.get_hash()) * 0x9E3779B1u;
        value += mix(one);
    }
    // -1 marks a hash not yet computed, so a real -1 is stored as -2.
    hash = int(value) == -1 ? -2 : int(value);
    return hash;
}

bool TableGenerator::StatePtrEqual::operator()(State* a, State* b) const
{
    if (a == b)
        return true;
    // With equal counts, finding each item of `a` in `b` is enough; no check in the other
    // direction is needed.
    if (a->items.Count() != b->items.Count())
        return false;
    StateRule::Hash item_hash;
    for (auto it = a->items.Begin(); it != a->items.End(); ++it)
    {
        const auto* cell = b->items.FindCell(it.GetKey(), item_hash(it.GetKey()));
        if (!cell)
            return false;
        if (mode == 1)
        {
            const SFirstTerminalsRules& mine = (*it).look_aheads;
            const SFirstTerminalsRules& theirs = cell->value.look_aheads;
            // The hashes reject most differences cheaply, and the terminals are compared only when
            // the hashes agree.
            if (mine.get_hash() != theirs.get_hash() || !mine.same_terminals(theirs))
                return false;
        }
    }
    return true;
}

// Registers the start item, with the end marker as its look-ahead, then expands states until no
// unexpanded one is reachable. The start rule is rule 0 of `start`.
void TableGenerator::STablesBuildInfo::automaton(RuleSet* start, State*& initial,
                                                 IGenerationDump* dump)
{
    auto first = std::make_unique<State>();
    const StateRule item{start, 0, 0};
    StateRuleLookAhead& kernel = first->items[item];
    kernel.item = item;
    kernel.look_aheads.add({0, 0}, StateRule{end_marker(), 0, 0});
    initial = register_state(std::move(first));

    // Depth first: a state's targets are expanded in the order of its transitions, each
    // before the next sibling.
    struct SFrame
    {
        State* state;
        std::vector<State*> children;
        std::size_t next;
    };
    // An explicit stack replaces recursion, so a long chain of states does not use up the call
    // stack.
    std::vector<SFrame> stack;
    auto open = [&](State* state)
    {
        expand(*state);
        SFrame frame{state, {}, 0};
        for (auto it = state->transitions.Begin(); it != state->transitions.End(); ++it)
            frame.children.push_back((*it).target);
        stack.push_back(std::move(frame));
    };
    open(initial);
    while (!stack.empty())
    {
        SFrame& frame = stack.back();
        if (frame.next == frame.children.size())
        {
            stack.pop_back();
            continue;
        }
        // `next` is advanced before open() runs, because open() pushes onto the stack and may move
        // the frames; `frame` must not be used after that call.
        State* child = frame.children[frame.next++];
        // A state can be the target of several transitions, or of its own; the flag keeps it from
        // being expanded twice and lets cycles end.
        if (!child->expanded)
            open(child);
    }

    // Waits until all states are expanded, because expansion is what creates the links.
    if (mode == 0)
        propagate();
    dump_states(dump);
}

// Builds the targets privately and registers them only at the end, since the registry compares
// whole item sets and several items may add to one target. Closure items are not stored: each
// derivation goes straight into its target with the dot already past the first element.
void TableGenerator::STablesBuildInfo::expand(State& state)
{
    state.expanded = true;
    std::vector<std::unique_ptr<State>> targets;
    std::vector<std::vector<SPendingLink>> pending;

    // The target of the symbol after the dot of `key`, created on first use.
    auto target_of = [&](const StateRule& key) -> State&
    {
        bool found = false;
        STransition& transition = *state.transitions.FindAlways(key, &found);
        if (!found)
        {
            // The index links the transition to its entries in `targets` and `pending`: the first
            // symbol gets 0, the next new one 1.
            transition.pending = int(targets.size());
            targets.push_back(std::make_unique<State>());
            pending.emplace_back();
        }
        return *targets[std::size_t(transition.pending)];
    };
    // An item reached along several paths gets a single entry, in which the look-aheads of all
    // those paths are merged.
    auto item_in = [](State& target, const StateRule& item) -> StateRuleLookAhead&
    {
        StateRuleLookAhead& entry = target.items[item];
        entry.item = item;
        return entry;
    };

    for (auto it = state.items.Begin(); it != state.items.End(); ++it)
    {
        StateRuleLookAhead& kernel = *it;
        const StateRule& item = kernel.item;
        if (item.at_end())
            continue;
        const StateRule moved{item.set, item.rule, item.position + 1};
        {
            State& target = target_of(item);
            StateRuleLookAhead& next = item_in(target, moved);
            // Mode 1 needs the look-aheads now, as they decide which states are equal. Mode 0
            // records a link instead and leaves the transfer to propagate().
            if (mode == 1)
                next.look_aheads.merge(kernel.look_aheads);
            else if (mode == 0)
                pending[std::size_t(state.transitions.Find(item)->pending)].push_back(
                    {&kernel, moved});
        }
        const Element& symbol = item.element_after_dot();
        if (symbol.is_terminal())
            continue;

        SItemRest rest{*this, item};
        const Derivations& derivations = info(symbol.rule_set).derivations;
        for (auto d = derivations.Begin(); d != derivations.End(); ++d)
        {
            const RuleKey& key = d.GetKey();
            const Rule& rule = key.set->rules[std::uint32_t(key.rule)];
            // An empty rule has no element to move over; actions_phase turns it into a reduction.
            if (rule.length() == 0)
                continue;
            const StateRule closure{key.set, key.rule, 0};
            State& target = target_of(closure);
            StateRuleLookAhead& next = item_in(target, StateRule{key.set, key.rule, 1});
            next.look_aheads.merge((*d).spontaneous);
            if (!(*d).propagates)
                continue;
            // For A -> . B C, a rule derived at the end of B can be followed by the first
            // terminals of C. If C is nullable, the look-aheads of the kernel item can follow as
            // well, and mode 0 passes these on through a link.
            next.look_aheads.merge(rest.get());
            if (!rest.nullable)
                continue;
            if (mode == 0)
                pending[std::size_t(state.transitions.Find(closure)->pending)].push_back(
                    {&kernel, next.item});
            else if (mode == 1)
                next.look_aheads.merge(kernel.look_aheads);
        }
    }

    for (auto it = state.transitions.Begin(); it != state.transitions.End(); ++it)
    {
        STransition& transition = *it;
        // Registering in transition order fixes the numbers of new states. The private target may
        // be destroyed in this call, so from here on only the survivor may be used.
        State* survivor = register_state(std::move(targets[std::size_t(transition.pending)]));
        // The survivor has the same items as the target, so the lookup finds an existing entry and
        // adds none.
        for (const SPendingLink& link : pending[std::size_t(transition.pending)])
            link.from->links.AddTail(&survivor->items[link.to]);
        transition.target = survivor;
        transition.pending = -1;
    }
}

// Takes ownership. A new state gets the next number and moves into `states`; its address does not
// change, so the raw pointer in the registry stays valid. A duplicate is destroyed on return,
// after its look-aheads have been merged into the registered state.
State* TableGenerator::STablesBuildInfo::register_state(std::unique_ptr<State> target)
{
    bool found = false;
    auto it = registry.FindAlways(target.get(), &found);
    if (!found)
    {
        target->number = state_count++;
        states.push_back(std::move(target));
        return states.back().get();
    }
    State* existing = it.GetKey();
    for (auto item = target->items.Begin(); item != target->items.End(); ++item)
        existing->items[item.GetKey()].look_aheads.merge((*item).look_aheads);
    return existing;
}

// Repeats whole passes until one changes nothing. If the link B to C is visited before A to B, the
// look-aheads of A reach B in the first pass and C in the second, and the third finds no change.
// Sets only grow and the grammar is finite, so the loop ends.
void TableGenerator::STablesBuildInfo::propagate()
{
    bool changed = true;
    while (changed)
    {
        changed = false;
        for (const auto& state : states)
        {
            for (auto it = state->items.Begin(); it != state->items.End(); ++it)
            {
                const StateRuleLookAhead& from = *it;
                // `|=` does not short-circuit, so the merge runs even when `changed` is already
                // true.
                for (auto link = from.links.Begin(); link != from.links.End(); ++link)
                    changed |= (*link)->look_aheads.merge(from.look_aheads);
            }
        }
    }
}

// Called after propagation, so mode 0 reports its final look-aheads.
void TableGenerator::STablesBuildInfo::dump_states(IGenerationDump* dump)
{
    if (!dump || !dump->should_dump(IGenerationDump::EKindStates))
        return;
    dump->section(IGenerationDump::EKindStates, true);
    for (const auto& state : states)
    {
        dump->on_state(state->number, state->items.Count(), state->transitions.Count());
        for (auto it = state->items.Begin(); it != state->items.End(); ++it)
        {
            const StateRule& item = it.GetKey();
            const SFirstTerminalsRules& look_aheads = (*it).look_aheads;
            dump->on_item(state->number, item.set->id, item.rule, item.position,
                          look_aheads.count());
            for (auto t = look_aheads.terminals.Begin(); t != look_aheads.terminals.End(); ++t)
            {
                // Each occurrence is reported separately, so a terminal written in two places
                // gives two calls.
                for (auto o = (*t).Begin(); o != (*t).End(); ++o)
                    dump->on_item_look_ahead(state->number, item.set->id, item.rule,
                                             item.position, t.GetKey().type, t.GetKey().code,
                                             o->set->id, o->rule, o->position);
            }
        }
        for (auto it = state->transitions.Begin(); it != state->transitions.End(); ++it)
        {
            // The key is one item that has the symbol after its dot; it stands for all items of
            // the state that move over the same symbol.
            const StateRule& key = it.GetKey();
            const Element& symbol = key.element_after_dot();
            dump->on_transition(state->number, key.set->id, key.rule, key.position, symbol.type,
                                symbol.value(), (*it).target->number);
        }
    }
    dump->section(IGenerationDump::EKindStates, false);
}

} // namespace Zub::Compiler::LALR
