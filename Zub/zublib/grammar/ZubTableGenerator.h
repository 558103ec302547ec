// Zub::Compiler::LALR::TableGenerator: the LR parser-table generator's types and its build
// record: the grammar analysis every build starts with (coded terminals, look-ahead sets with
// their occurrences, per-non-terminal records of nullability, first terminals and leftmost
// derivations), the automaton of items with look-aheads and their states, and the action
// and successor sets with the fixed conflict decisions.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/FixedStorage.h"
#include "Zub/zublib/core/ZubGC.h"
#include "Zub/zublib/core/ZubRBTree.h"
#include "Zub/zublib/grammar/ZubGrammarVocabulary.h"
#include "Zub/zublib/grammar/ZubRuleSet.h"

#include <cstdint>
#include <memory>
#include <vector>

// Threads: a build runs on the thread whose heap owns the grammar.
// Failure: exhausted memory raises ZubError 1024 (with the description "FixedStorage" for
// the working arrays of the analysis); a grammar whose reachable sets do not carry distinct
// ids from 0 up raises ZubError 1003.
namespace Zub::Compiler::LALR
{

class TableGenerator
{
public:
    // A terminal: type 0 (token) or 1 (error terminal) and its code.
    struct SCodedErrorTerminal
    {
        std::uint16_t type = 0;
        std::int16_t code = 0;

        static SCodedErrorTerminal of(const Element& element)
        {
            return {std::uint16_t(element.type),
                    element.type == Element::ETypeErrorTerminal ? element.error_code
                                                                : element.token_code};
        }
        // type * 65536 + the code sign-extended: token 5 is 0x00000005, error terminal 3 is
        // 0x00010003.
        std::uint32_t key() const { return std::uint32_t(int(type) * 65536 + int(code)); }
        bool operator==(const SCodedErrorTerminal& other) const
        {
            return type == other.type && code == other.code;
        }

        // code XOR (type << 16).
        struct Hash
        {
            std::uint32_t operator()(const SCodedErrorTerminal& terminal) const
            {
                return std::uint32_t(std::uint16_t(terminal.code)) ^
                       (std::uint32_t(terminal.type) << 16);
            }
        };
        struct Equal
        {
            bool operator()(const SCodedErrorTerminal& a, const SCodedErrorTerminal& b) const
            {
                return a == b;
            }
        };
    };

    // A look-ahead set: each terminal with the grammar positions where it is written, in the
    // order they were found (the first decides conflicts), and a cached hash.
    struct SFirstTerminalsRules
    {
        using Occurrences = CZUBList<StateRule>;
        using Terminals = CZUBCPDictionary<SCodedErrorTerminal, Occurrences,
                                           SCodedErrorTerminal::Hash, SCodedErrorTerminal::Equal>;

        // Adds the terminal when absent and appends the occurrence unless an equal one is
        // listed; true when something was appended.
        bool add(const SCodedErrorTerminal& terminal, const StateRule& occurrence);
        // Adds every terminal and occurrence of `source` not yet listed, in source order;
        // true when something was appended. Merging a set into itself changes nothing.
        bool merge(const SFirstTerminalsRules& source);
        int count() const { return terminals.Count(); }
        bool is_empty() const { return terminals.IsEmpty(); }
        // XOR of the terminals' hashes, computed once per content (-1 is stored as -2).
        int get_hash() const;
        // The same terminals, whatever their occurrences.
        bool same_terminals(const SFirstTerminalsRules& other) const;

        Terminals terminals;
        mutable int hash = -1; // -1: not computed
    };

    // What a derivation hands to the items it creates: spontaneous look-aheads, and whether
    // the deriving item's own look-aheads propagate.
    struct SDerivation
    {
        SFirstTerminalsRules spontaneous;
        bool propagates = false;
    };
    using SSelfConstructionDerivation = SDerivation;
    // Derivations under construction, keyed by rule; the type of the working record.
    using TSCDerivations =
        CZUBDictionary<RuleKey, SSelfConstructionDerivation, RuleKey::Hash, RuleKey::Equal>;
    using Derivations = CZUBDictionary<RuleKey, SDerivation, RuleKey::Hash, RuleKey::Equal>;

    // The analysis of one non-terminal, indexed by its id.
    struct SNonTerminalDerivedInfo
    {
        RuleSet* set = nullptr; // not owned
        bool nullable = false;
        SFirstTerminalsRules first;
        // Every rule a leftmost derivation from this non-terminal can start with (its own
        // rules included), with the look-aheads that derivation gives.
        Derivations derivations;
    };

    // A kernel item with its look-aheads and the items its look-aheads propagate to (mode 0).
    struct StateRuleLookAhead
    {
        StateRule item;
        SFirstTerminalsRules look_aheads;
        CZUBList<StateRuleLookAhead*> links; // not owned: items of registered states
    };

    struct State;
    // A transition: the target state, and while the source is expanded, its pending links.
    struct STransition
    {
        State* target = nullptr;
        int pending = -1;
    };

    // An automaton state: its kernel items only (closures are derived from the analysis) and
    // its transitions, keyed by the first item found with each symbol after the dot.
    struct State
    {
        int number = -1; // -1 until registered
        bool expanded = false;
        CZUBDictionary<StateRule, StateRuleLookAhead, StateRule::Hash, StateRule::Equal> items;
        CZUBDictionary<StateRule, STransition, StateRule::ElementHash,
                       StateRule::ElementEqualNoAssocNoPrio>
            transitions;
        int hash = -1; // -1: not computed; a computed -1 is stored as -2

        // Item count mixed with every item (and in mode 1 its look-ahead hash).
        int get_hash(int mode);
    };

    // Registry keys: the state's cached hash; the equality of the construction mode.
    struct StatePtrHash
    {
        int mode = 0;
        std::uint32_t operator()(State* state) const { return std::uint32_t(state->get_hash(mode)); }
    };
    struct StatePtrEqual
    {
        int mode = 0;
        bool operator()(State* a, State* b) const;
    };

    // One goto: from state `from` over `set` to state `to`.
    struct SSuccessor
    {
        RuleSet* set = nullptr;
        int from = 0;
        int to = 0;

        // By the set's id, then the source state.
        struct Order
        {
            int operator()(const SSuccessor& a, const SSuccessor& b) const;
        };
    };

    // One parsing action of a state. The occurrence names where its terminal is written (a
    // null set: no terminal); a shift has no reduce set and a target, a reduction the reverse.
    struct SAction
    {
        int state = 0;
        StateRule occurrence;
        RuleSet* reduce_set = nullptr;
        int reduce_rule = 0;
        int target = -1;

        bool is_shift() const { return target >= 0; }
        bool has_terminal() const { return occurrence.set != nullptr; }
        // The terminal's 32-bit key (0 without terminal).
        std::uint32_t key() const;
        const Element* terminal() const
        {
            return has_terminal() ? &occurrence.element_after_dot() : nullptr;
        }
        // The global index of the rule reduced.
        int reduce_index() const { return reduce_set->rules[std::uint32_t(reduce_rule)].index; }

        // By state (signed), then actions without terminal first, then the key (unsigned).
        struct Order
        {
            int operator()(const SAction& a, const SAction& b) const;
        };
    };

    // The record of one build.    // The record of one build.
    struct STablesBuildInfo
    {
        STablesBuildInfo(bool keep_conflicts, int mode);
        STablesBuildInfo(const STablesBuildInfo&) = delete;
        STablesBuildInfo& operator=(const STablesBuildInfo&) = delete;

        // Analyses the grammar reachable from `start` (the augmented start set, id 0, or any
        // set whose reachable sets carry distinct ids of at least 0): creates the end-marker
        // set, sizes and indexes the records, then computes nullability, first terminals and
        // derivations, each reported to `dump` under its kind when it asks.
        void analysis(RuleSet* start, IGenerationDump* dump);
        // first(β) and whether β derives the empty phrase, β being the elements of rule
        // `rule` of `set` from `position` on; occurrences name the positions in that rule.
        void first_of_rule_rest(RuleSet* set, int rule, int position, SFirstTerminalsRules& out,
                                bool& nullable) const;
        // The record of a set (its id indexes the records).
        SNonTerminalDerivedInfo& info(const RuleSet* set) { return records[std::uint32_t(set->id)]; }
        const SNonTerminalDerivedInfo& info(const RuleSet* set) const
        {
            return records[std::uint32_t(set->id)];
        }
        RuleSet* end_marker() const { return rule_set_of(end_marker_set); }

        // Builds and registers every state from the initial item (start, rule 0, position 0)
        // with look-ahead end of input; in mode 0 then propagates look-aheads until nothing
        // changes. Reports kind 3.
        void automaton(RuleSet* start, State*& initial, IGenerationDump* dump);
        // Fills the successor and action sets from the registered states, deciding or (keep
        // conflicts) keeping conflicts. Reports kind 4.
        void actions_phase(IGenerationDump* dump);

        int state_count = 0;
        int rule_count = 0; // highest rule index + 1
        FixedStorage<SNonTerminalDerivedInfo> records;
        bool keep_conflicts;
        int mode; // 0 LALR(1), 1 canonical LR(1), others core-merged without propagation
        // One rule holding the end-of-input token: the occurrence of the initial look-ahead.
        Zub::GC::Pointer end_marker_set;
        // Registered states by number (owned), and their registry by the mode's equality.
        std::vector<std::unique_ptr<State>> states;
        CZUBDictionary<State*, int, StatePtrHash, StatePtrEqual> registry;
        ZubRBTree<SSuccessor, SSuccessor::Order> successors;
        ZubRBTree<SAction, SAction::Order> actions;

    private:
        enum EDecision
        {
            EKeepExisting,
            ETakeNew,
            EUnresolved
        };

        // first(γ) of a kernel item, γ the elements after its symbol after the dot, and
        // whether γ vanishes: computed on first use, once per item and phase.
        struct SItemRest
        {
            SItemRest(const STablesBuildInfo& info, const StateRule& item) : info(info), item(item)
            {
            }

            const STablesBuildInfo& info;
            const StateRule& item;
            bool known = false;
            bool nullable = false;
            SFirstTerminalsRules first;

            const SFirstTerminalsRules& get()
            {
                if (!known)
                    info.first_of_rule_rest(item.set, item.rule, item.position + 1, first,
                                            nullable);
                known = true;
                return first;
            }
        };

        void expand(State& state);
        // Registers a target: the new state or the equal one it was merged into.
        State* register_state(std::unique_ptr<State> target);
        void propagate();
        void dump_states(IGenerationDump* dump);

        void offer(const SAction& action, IGenerationDump* dump);
        void resolve_kept_conflicts(int state, IGenerationDump* dump);
        EDecision resolve(const SAction& existing, const SAction& added, IGenerationDump* dump,
                          int state);

        void index_rule_sets(RuleSet* start);
        void compute_nullability(IGenerationDump* dump);
        void compute_first_terminals(IGenerationDump* dump);
        void compute_derivations(IGenerationDump* dump);
        // first_of_rule_rest, telling whether anything was appended to `out`.
        bool walk_rule_rest(RuleSet* set, int rule, int position, SFirstTerminalsRules& out,
                            bool& nullable) const;

        // Per id, the ids of the sets whose rules refer to it (working array of the
        // nullability and first-terminal steps).
        FixedStorage<CombStorage<int>> referrers;
    };
};

} // namespace Zub::Compiler::LALR
