// Grammar rule sets: elements, rules and the collected rule set (one non-terminal), the
// depth-first visit every grammar pass uses, numbering, highest id, reversal, and the
// sequence and alternation operators that build grammars.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/ZubGC.h"

#include <cstdint>

// A grammar is a graph of rule sets; recursion is a cycle. Rule sets are objects of the
// calling thread's collector heap: keep the start set in a rooted `Zub::GC::Pointer` while
// the grammar is used, and build, visit and collect on that thread. References between sets
// are traced by the collector, not counted.
//
// Failure: exhausted memory while copying or appending raises ZubError 1024.
namespace Zub::Compiler
{

class RuleSet;

// One grammar symbol: a token, an error terminal or a reference to a rule set.
struct Element
{
    enum EType
    {
        ETypeToken = 0,
        ETypeErrorTerminal = 1,
        ETypeRuleSet = 2
    };

    int type = ETypeToken;
    std::int16_t error_code = 0; // the terminal's code for type 1 (0..32767)
    std::int16_t token_code = 0; // the terminal's code for type 0 (0..32767; 0 = end of input)
    // Compared on its low 16 bits as a signed value by the table generator.
    int priority = 0;
    // 1 and 2 let a shift win a conflict silently; 4 marks the augmented start element.
    int association = 0;
    RuleSet* rule_set = nullptr; // type 2 only; not owned, traced by the collector

    static Element token(int code, int priority = 0, int association = 0)
    {
        return {ETypeToken, 0, std::int16_t(code), priority, association, nullptr};
    }
    static Element error_terminal(int code, int priority = 0, int association = 0)
    {
        return {ETypeErrorTerminal, std::int16_t(code), 0, priority, association, nullptr};
    }
    static Element reference(RuleSet* set, int priority = 0, int association = 0)
    {
        return {ETypeRuleSet, 0, 0, priority, association, set};
    }

    bool is_terminal() const { return type != ETypeRuleSet; }
    // The token code, the error code, or the referenced set's id (for reports and hashes).
    int value() const;
    // Same type and the same token code, error code or rule-set pointer; priority and
    // association take no part.
    bool same_symbol(const Element& other) const;
    // type << 27 XOR value().
    std::uint32_t symbol_hash() const;
};

// One alternative of a rule set: an ordered list of elements. Empty derives the empty phrase.
struct Rule
{
    Rule() = default;
    Rule(const Rule& other);
    Rule& operator=(const Rule& other);
    Rule(Rule&& other) noexcept;
    Rule& operator=(Rule&& other) noexcept;

    // Appends a copy of `element` (1024 when memory runs out).
    void append(const Element& element);
    // Appends the elements of `other` in order (other may be this rule).
    void append(const Rule& other);
    std::uint32_t length() const { return elements.nb_elem(); }

    int index = -1;    // global rule number in parser tables; -1 until numbered
    int priority = -1; // decides reduce/reduce conflicts
    CombStorage<Element> elements;
};

// Does nothing; the actor of every visit in this system.
struct NullActor
{
    void operator()(RuleSet&) {}
};

// The sets a visit has met, keyed by their full address.
class VisitedRecord : public CZUBDictionary<std::uintptr_t, bool>
{
public:
    // Sized for large grammars: the bucket count is fixed at construction.
    VisitedRecord() : CZUBDictionary<std::uintptr_t, bool>(false, 1 << 16, 4) {}
};

// One non-terminal: an id and an ordered list of rules. Create with `new` on the thread whose
// heap owns it; the heap destroys it once no root reaches it.
class RuleSet : public Zub::GC::Object
{
public:
    RuleSet() = default;
    // Copies are made by `alternation`: a constructor that throws would leave the heap a
    // registered object that no longer exists.
    RuleSet(const RuleSet&) = delete;
    RuleSet& operator=(const RuleSet&) = delete;

    void gc_mark_used(Zub::GC::Heap& heap) const override;

    // Appends a copy of `rule` (1024 when memory runs out).
    void append(const Rule& rule);

    // Depth-first walk over this set and the sets reachable through rule-set elements, in
    // rule and element order: a set already in `visited` is skipped; otherwise it is
    // recorded, handed to `visitor(set)` when `pre`, its referenced sets are walked, and it
    // is handed to the visitor again when `post`. `actor(set)` is called as each set is
    // recorded. Iterative: deep grammars need no deep stack.
    template <class Visitor, class Actor>
    void recursive_visit(Visitor& visitor, Actor& actor, VisitedRecord& visited, bool pre,
                         bool post);

    int id = -1; // 1, 2, … after numbering; 0 is the generator's augmented start set
    CombStorage<Rule> rules;
};

// A new rule set as a rooted pointer.
Zub::GC::Pointer new_rule_set();
inline RuleSet* rule_set_of(const Zub::GC::Pointer& pointer)
{
    return pointer.get_as<RuleSet>();
}

// Numbers the sets reachable from `start` in post-order: with `number_sets` the ids 1, 2, …;
// with `number_rules` each set's rules then the next global indexes from 1 (consecutive
// within a set).
void number_rule_sets(RuleSet& start, bool number_sets, bool number_rules);
// The greatest id reachable from `start` (0 when none is greater); stores the greatest rule
// index (0 when none is greater) in `highest_rule_index` when given.
int highest_rule_set_id(RuleSet& start, int* highest_rule_index = nullptr);
// Reverses the element order of every rule of every set reachable from `start`.
void reverse_rule_sets(RuleSet& start);

// Visitors of the passes above.
struct RuleSetIdentifier
{
    bool number_sets;
    bool number_rules;
    int next_id = 1;
    int next_rule = 1;
    void operator()(RuleSet& set);
};
struct RuleSetHighestId
{
    int highest_id = 0;
    int highest_rule = 0;
    void operator()(RuleSet& set);
};
struct RuleSetReverser
{
    void operator()(RuleSet& set);
};

// ---- Construction operators: results are new values, operands stay unchanged -------------

// {index -1, priority -1, elements a, b}.
Rule sequence(const Element& a, const Element& b);
// A copy of `rule` (index and priority kept) with the element or the other rule's elements
// appended.
Rule sequence(const Rule& rule, const Element& element);
Rule sequence(const Rule& rule, const Rule& other);
// The same, changing `rule`; returns it.
Rule& sequence_in_place(Rule& rule, const Element& element);
Rule& sequence_in_place(Rule& rule, const Rule& other);

// New sets (id -1) of one-element rules (index -1, priority -1) and the rules given.
Zub::GC::Pointer alternation(const Element& a, const Element& b);
Zub::GC::Pointer alternation(const Rule& a, const Rule& b);
Zub::GC::Pointer alternation(const Rule& rule, const Element& element);
Zub::GC::Pointer alternation(const Element& element, const Rule& rule);
// A copy of `set` (id and rules) with the rule or a one-element rule appended.
Zub::GC::Pointer alternation(const RuleSet& set, const Rule& rule);
Zub::GC::Pointer alternation(const RuleSet& set, const Element& element);
// Appends to the set `pointer` holds; an empty pointer first receives a new set. With a set
// operand its rules are appended in order, and an empty pointer receives that very set.
Zub::GC::Pointer& alternation_in_place(Zub::GC::Pointer& pointer, const Element& element);
Zub::GC::Pointer& alternation_in_place(Zub::GC::Pointer& pointer, const Rule& rule);
Zub::GC::Pointer& alternation_in_place(Zub::GC::Pointer& pointer, RuleSet& set);

// ---- Implementation of the visit -----------------------------------------------------------

namespace Detail
{
struct SVisitFrame
{
    RuleSet* set;
    std::uint32_t rule;
    std::uint32_t element;
};
// Records `set` in `visited`; false when it was there already.
bool record_visit(VisitedRecord& visited, RuleSet* set);
// Pushes a frame (1024 when memory runs out).
void push_frame(CombStorage<SVisitFrame>& stack, RuleSet* set);
} // namespace Detail

template <class Visitor, class Actor>
void RuleSet::recursive_visit(Visitor& visitor, Actor& actor, VisitedRecord& visited, bool pre,
                              bool post)
{
    if (!Detail::record_visit(visited, this))
        return;
    actor(*this);
    if (pre)
        visitor(*this);
    CombStorage<Detail::SVisitFrame> stack;
    Detail::push_frame(stack, this);
    while (!stack.is_empty())
    {
        Detail::SVisitFrame& frame = stack[stack.nb_elem() - 1];
        RuleSet* child = nullptr;
        while (frame.rule < frame.set->rules.nb_elem() && !child)
        {
            const Rule& rule = frame.set->rules[frame.rule];
            if (frame.element >= rule.elements.nb_elem())
            {
                ++frame.rule;
                frame.element = 0;
                continue;
            }
            RuleSet* target = rule.elements[frame.element++].rule_set;
            if (target && Detail::record_visit(visited, target))
                child = target;
        }
        if (child)
        {
            actor(*child);
            if (pre)
                visitor(*child);
            Detail::push_frame(stack, child);
            continue;
        }
        RuleSet* done = frame.set;
        stack.set_nb_elem(stack.nb_elem() - 1);
        if (post)
            visitor(*done);
    }
}

} // namespace Zub::Compiler
