// The vocabulary of the parser-table build: grammar positions (items), rule keys, and the
// optional observer of a build, IGenerationDump.
#pragma once

#include "Zub/zublib/grammar/ZubRuleSet.h"

#include <cstdint>

namespace Zub::Compiler
{

// A grammar position: rule `rule` of `set` with the dot before element `position`
// (0..rule length). Also names the place where a terminal is written (an occurrence).
// Hashes use the set's id, never its address, so that dictionary orders (and with them
// occurrence lists and state numbers) are the same in every run; ids are distinct during a
// build. Equality compares the pointer.
struct StateRule
{
    RuleSet* set = nullptr;
    int rule = 0;
    int position = 0;

    bool operator==(const StateRule& other) const
    {
        return set == other.set && rule == other.rule && position == other.position;
    }
    // The element after the dot; the position must be below the rule's length.
    const Element& element_after_dot() const
    {
        return set->rules[std::uint32_t(rule)].elements[std::uint32_t(position)];
    }
    bool at_end() const
    {
        return std::uint32_t(position) >= set->rules[std::uint32_t(rule)].length();
    }

    // id XOR rule XOR (position << 16).
    struct Hash
    {
        std::uint32_t operator()(const StateRule& item) const
        {
            return std::uint32_t(item.set ? item.set->id : -1) ^ std::uint32_t(item.rule) ^
                   (std::uint32_t(item.position) << 16);
        }
    };
    struct Equal
    {
        bool operator()(const StateRule& a, const StateRule& b) const { return a == b; }
    };
    // Over the element after the dot: type << 27 XOR its value.
    struct ElementHash
    {
        std::uint32_t operator()(const StateRule& item) const
        {
            return item.element_after_dot().symbol_hash();
        }
    };
    // The elements after the dot are the same symbol; priority and association are ignored.
    struct ElementEqualNoAssocNoPrio
    {
        bool operator()(const StateRule& a, const StateRule& b) const
        {
            return a.element_after_dot().same_symbol(b.element_after_dot());
        }
    };
};

// One rule of one set.
struct RuleKey
{
    RuleSet* set = nullptr;
    int rule = 0;

    bool operator==(const RuleKey& other) const
    {
        return set == other.set && rule == other.rule;
    }
    // id XOR rule.
    struct Hash
    {
        std::uint32_t operator()(const RuleKey& key) const
        {
            return std::uint32_t(key.set ? key.set->id : -1) ^ std::uint32_t(key.rule);
        }
    };
    struct Equal
    {
        bool operator()(const RuleKey& a, const RuleKey& b) const { return a == b; }
    };
};

// Observer of a parser-table build, passed as a pointer (null = none) and never owned. Each
// kind of report is asked for through `should_dump` and bracketed by `section`. Kinds:
// 0 nullability, 1 first terminals, 2 derivations, 3 states, 4 actions and conflicts,
// 6 error-terminal actions dropped by the encoding. Rule-set ids are -1 for the end-marker
// set; rules are indexes within their set.
class IGenerationDump
{
public:
    enum EKind
    {
        EKindNullability = 0,
        EKindFirstTerminals = 1,
        EKindDerivations = 2,
        EKindStates = 3,
        EKindActions = 4,
        EKindErrorActions = 6
    };

    virtual bool should_dump(int kind) = 0;
    virtual void section(int kind, bool entering) = 0;
    // Not called by the build.
    virtual void on_comment(const char* text) = 0;
    virtual void on_nullable(int id, bool nullable) = 0;
    virtual void on_first_count(int id, int count) = 0;
    virtual void on_first_terminal(int id, int type, int code, int occurrence_id,
                                   int occurrence_rule, int occurrence_position) = 0;
    virtual void on_derivation_count(int id, int count) = 0;
    virtual void on_derivation(int id, int derived_id, int rule, int spontaneous_count,
                               bool propagates) = 0;
    virtual void on_derivation_terminal(int id, int derived_id, int rule, int type, int code,
                                        int occurrence_id, int occurrence_rule,
                                        int occurrence_position) = 0;
    virtual void on_state(int number, int item_count, int transition_count) = 0;
    virtual void on_item(int state, int id, int rule, int position, int look_ahead_count) = 0;
    virtual void on_item_look_ahead(int state, int id, int rule, int position, int type,
                                    int code, int occurrence_id, int occurrence_rule,
                                    int occurrence_position) = 0;
    // `value` is the token code, the error code or the rule-set id.
    virtual void on_transition(int state, int id, int rule, int position, int element_type,
                               int value, int target) = 0;
    virtual void on_lexer_group_failure(int state, int error) = 0;
    // One action of a conflict.
    struct SConflictAction
    {
        bool is_reduction;
        int reduce_id; // -1 for a shift
        int reduce_rule;
        int terminal_type;
        int terminal_value;
        int occurrence_id;
        int occurrence_rule;
        int occurrence_position;
    };
    virtual void on_conflict(bool unresolved, int state, const SConflictAction& existing,
                             const SConflictAction& added) = 0;
    virtual void on_dropped_error_action(int state, int code, int occurrence_id,
                                         int occurrence_rule, int occurrence_position) = 0;

protected:
    IGenerationDump() = default;
    IGenerationDump(const IGenerationDump&) = default;
    IGenerationDump& operator=(const IGenerationDump&) = default;
    virtual ~IGenerationDump() = default;
};

} // namespace Zub::Compiler
