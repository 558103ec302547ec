/*
 * Builds, combines, numbers and reverses grammars held as graphs of rule sets, where an element is
 * a terminal or points to a further set. Storage calls report failure by their result, and the
 * append and copy functions turn that into error 1024. The sequence and alternation functions rest
 * on those appends and differ in whether they make a new value or change an operand. The
 * whole-grammar passes hand a small visitor to one shared walk, which meets a set once even in a
 * recursive grammar, and they run the visitor after the referenced sets are done.
 */
#include "Zub/zublib/grammar/ZubRuleSet.h"

#include "Zub/zublib/core/ZubError.h"

namespace Zub::Compiler
{

namespace
{

[[noreturn]] void out_of_memory()
{
    throw ZubError(1024);
}

void copy_elements(CombStorage<Element>& target, const CombStorage<Element>& source)
{
    if (!target.copy(source))
        out_of_memory();
}

Rule one_element_rule(const Element& element)
{
    Rule rule;
    rule.append(element);
    return rule;
}

// Copies the id and the rules but not the sets they refer to: the copied elements point to the
// same sets as before. A rule that refers to `set` itself still points to `set`, not to the copy.
Zub::GC::Pointer copy_of(const RuleSet& set)
{
    // Filled after construction: a failure leaves an unreachable set for the collector.
    Zub::GC::Pointer result(new RuleSet());
    RuleSet* copy = rule_set_of(result);
    copy->id = set.id;
    for (std::uint32_t r = 0; r < set.rules.nb_elem(); ++r)
        copy->append(set.rules[r]);
    return result;
}

} // namespace

int Element::value() const
{
    switch (type)
    {
    case ETypeToken:
        return token_code;
    case ETypeErrorTerminal:
        return error_code;
    default:
        return rule_set ? rule_set->id : -1;
    }
}

// Sets are compared by pointer because ids cannot tell them apart before numbering, when different
// new sets share the id -1.
bool Element::same_symbol(const Element& other) const
{
    if (type != other.type)
        return false;
    switch (type)
    {
    case ETypeToken:
        return token_code == other.token_code;
    case ETypeErrorTerminal:
        return error_code == other.error_code;
    default:
        return rule_set == other.rule_set;
    }
}

// Token 5 gives 5, error terminal 5 gives 0x08000005 and a reference to set 5 gives 0x10000005.
// The hash of a reference follows the set's id, so numbering the sets changes it and hashes taken
// earlier no longer match.
std::uint32_t Element::symbol_hash() const
{
    return (std::uint32_t(type) << 27) ^ std::uint32_t(value());
}

Rule::Rule(const Rule& other) : index(other.index), priority(other.priority)
{
    copy_elements(elements, other.elements);
}

Rule& Rule::operator=(const Rule& other)
{
    if (this != &other)
    {
        // The elements are copied first because this step can raise an error; index and priority
        // are then still the old ones.
        copy_elements(elements, other.elements);
        index = other.index;
        priority = other.priority;
    }
    return *this;
}

Rule::Rule(Rule&& other) noexcept
    : index(other.index), priority(other.priority), elements(std::move(other.elements))
{
}

Rule& Rule::operator=(Rule&& other) noexcept
{
    index = other.index;
    priority = other.priority;
    elements.move_from(other.elements);
    return *this;
}

void Rule::append(const Element& element)
{
    if (elements.push(element) < 0)
        out_of_memory();
}

void Rule::append(const Rule& other)
{
    // The count is read once, so a rule appended to itself doubles exactly.
    const std::uint32_t n = other.elements.nb_elem();
    // Room for the total is secured before the loop, which is why its pushes go unchecked. A rule
    // of three elements appended to itself asks for room for six and reads elements 0 to 2.
    if (!elements.extends_to(elements.nb_elem() + n))
        out_of_memory();
    for (std::uint32_t i = 0; i < n; ++i)
        elements.push(other.elements[i]);
}

void RuleSet::gc_mark_used(Zub::GC::Heap& heap) const
{
    for (std::uint32_t r = 0; r < rules.nb_elem(); ++r)
    {
        const CombStorage<Element>& elements = rules[r].elements;
        for (std::uint32_t e = 0; e < elements.nb_elem(); ++e)
        {
            // Terminals hold a null pointer here. Leaving out a reference would let the collector
            // destroy a set that a rule still points to.
            if (elements[e].rule_set)
                heap.mark(elements[e].rule_set);
        }
    }
}

void RuleSet::append(const Rule& rule)
{
    Rule* slot = rules.new_top();
    if (!slot)
        out_of_memory();
    // The slot already counts as a rule, so a failed copy has to take it off again; the set then
    // has as many rules as before.
    try
    {
        *slot = rule;
    }
    catch (...)
    {
        rules.set_nb_elem(rules.nb_elem() - 1);
        throw;
    }
}

namespace Detail
{

// FindAlways enters the address when it is new, so one call both tests and records, and a second
// call for the same set returns false.
bool record_visit(VisitedRecord& visited, RuleSet* set)
{
    bool found = false;
    visited.FindAlways(reinterpret_cast<std::uintptr_t>(set), &found);
    return !found;
}

void push_frame(CombStorage<SVisitFrame>& stack, RuleSet* set)
{
    if (stack.push(SVisitFrame{set, 0, 0}) < 0)
        out_of_memory();
}

} // namespace Detail

Zub::GC::Pointer new_rule_set()
{
    return Zub::GC::Pointer(new RuleSet());
}

// The counters live in the visitor and run on from set to set, so numbers follow the order in
// which the walk hands sets over.
void RuleSetIdentifier::operator()(RuleSet& set)
{
    if (number_sets)
        set.id = next_id++;
    if (number_rules)
    {
        for (std::uint32_t r = 0; r < set.rules.nb_elem(); ++r)
            set.rules[r].index = next_rule++;
    }
}

// Both maxima start at 0, so unnumbered sets and rules, which hold -1, do not count.
void RuleSetHighestId::operator()(RuleSet& set)
{
    if (set.id > highest_id)
        highest_id = set.id;
    for (std::uint32_t r = 0; r < set.rules.nb_elem(); ++r)
    {
        if (set.rules[r].index > highest_rule)
            highest_rule = set.rules[r].index;
    }
}

void RuleSetReverser::operator()(RuleSet& set)
{
    for (std::uint32_t r = 0; r < set.rules.nb_elem(); ++r)
    {
        CombStorage<Element>& elements = set.rules[r].elements;
        const std::uint32_t n = elements.nb_elem();
        // Half the length is enough: with three elements, 0 and 2 change places and 1 stays.
        for (std::uint32_t i = 0; i < n / 2; ++i)
            std::swap(elements[i], elements[n - 1 - i]);
    }
}

// A set gets its number after the sets first reached through it. If S refers to A and A holds just
// a token, A becomes 1 and S becomes 2. Numbers not asked for keep their old values.
void number_rule_sets(RuleSet& start, bool number_sets, bool number_rules)
{
    RuleSetIdentifier identifier{number_sets, number_rules};
    NullActor actor;
    VisitedRecord visited;
    start.recursive_visit(identifier, actor, visited, false, true);
}

int highest_rule_set_id(RuleSet& start, int* highest_rule_index)
{
    RuleSetHighestId highest;
    NullActor actor;
    VisitedRecord visited;
    start.recursive_visit(highest, actor, visited, false, true);
    if (highest_rule_index)
        *highest_rule_index = highest.highest_rule;
    return highest.highest_id;
}

// The record of visited sets matters here, since reversing a set twice would restore it. Reversing
// after the walk has left a set also keeps the walk's position in its rules valid.
void reverse_rule_sets(RuleSet& start)
{
    RuleSetReverser reverser;
    NullActor actor;
    VisitedRecord visited;
    start.recursive_visit(reverser, actor, visited, false, true);
}

Rule sequence(const Element& a, const Element& b)
{
    Rule rule;
    rule.append(a);
    rule.append(b);
    return rule;
}

Rule sequence(const Rule& rule, const Element& element)
{
    Rule result(rule);
    result.append(element);
    return result;
}

Rule sequence(const Rule& rule, const Rule& other)
{
    Rule result(rule);
    result.append(other);
    return result;
}

Rule& sequence_in_place(Rule& rule, const Element& element)
{
    rule.append(element);
    return rule;
}

Rule& sequence_in_place(Rule& rule, const Rule& other)
{
    rule.append(other);
    return rule;
}

Zub::GC::Pointer alternation(const Rule& a, const Rule& b)
{
    Zub::GC::Pointer result = new_rule_set();
    rule_set_of(result)->append(a);
    rule_set_of(result)->append(b);
    return result;
}

Zub::GC::Pointer alternation(const Element& a, const Element& b)
{
    return alternation(one_element_rule(a), one_element_rule(b));
}

Zub::GC::Pointer alternation(const Rule& rule, const Element& element)
{
    return alternation(rule, one_element_rule(element));
}

Zub::GC::Pointer alternation(const Element& element, const Rule& rule)
{
    return alternation(one_element_rule(element), rule);
}

// The new set carries the same id as `set`, so the two share a number until the grammar is
// numbered again.
Zub::GC::Pointer alternation(const RuleSet& set, const Rule& rule)
{
    Zub::GC::Pointer result = copy_of(set);
    rule_set_of(result)->append(rule);
    return result;
}

Zub::GC::Pointer alternation(const RuleSet& set, const Element& element)
{
    return alternation(set, one_element_rule(element));
}

Zub::GC::Pointer& alternation_in_place(Zub::GC::Pointer& pointer, const Rule& rule)
{
    if (pointer.is_empty())
        pointer = new RuleSet();
    rule_set_of(pointer)->append(rule);
    return pointer;
}

Zub::GC::Pointer& alternation_in_place(Zub::GC::Pointer& pointer, const Element& element)
{
    return alternation_in_place(pointer, one_element_rule(element));
}

// After a call with an empty pointer, `pointer` and `set` are the same object, so later in-place
// alternations through the pointer change `set` too.
Zub::GC::Pointer& alternation_in_place(Zub::GC::Pointer& pointer, RuleSet& set)
{
    if (pointer.is_empty())
    {
        pointer = &set;
        return pointer;
    }
    RuleSet* target = rule_set_of(pointer);
    // Read the count once: a set appended to itself doubles exactly.
    const std::uint32_t n = set.rules.nb_elem();
    for (std::uint32_t r = 0; r < n; ++r)
        target->append(set.rules[r]);
    return pointer;
}

} // namespace Zub::Compiler
