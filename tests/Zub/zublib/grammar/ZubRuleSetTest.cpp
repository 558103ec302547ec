// Rule sets: the visit, numbering, highest id, reversal, the construction operators and the
// collection of grammars that only a rooted pointer reaches.
#include "Zub/zublib/grammar/ZubRuleSet.h"

#include "GrammarTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using namespace Zub::Compiler;
using grammar_test::make_grammar;

// The sets a pre- or post-order visit hands over, by name.
std::vector<std::string> visit_order(const grammar_test::Grammar& grammar, bool pre, bool post)
{
    // Calling this with both flags set records a set twice, once on entry and once on leaving. The
    // visited record is new for each call, so one walk cannot hide sets from the next.
    std::vector<std::string> order;
    auto visitor = [&](RuleSet& set) { order.push_back(grammar.name_of(&set)); };
    NullActor actor;
    VisitedRecord visited;
    grammar.start()->recursive_visit(visitor, actor, visited, pre, post);
    return order;
}

std::vector<int> codes(const Rule& rule)
{
    // Flattens a rule to plain integers so that it compares with a literal. Terminals appear as
    // positive codes, and a reference to a set that has no number yet appears as -1.
    std::vector<int> out;
    for (std::uint32_t i = 0; i < rule.elements.nb_elem(); ++i)
        out.push_back(rule.elements[i].value());
    return out;
}

TEST(RuleSet, VisitMeetsEverySetOnceInDepthFirstOrder)
{
    // The grammar has self references (S, A) and a longer cycle S, A, C, S, so the walk ends only
    // because a set already met is not entered again. In post-order C comes before S although it
    // refers to S, which is still open at that moment.
    const auto grammar = make_grammar("S: A B | S; A: B C | A; B: b; C: S c", false);
    EXPECT_EQ(visit_order(grammar, true, false), (std::vector<std::string>{"S", "A", "B", "C"}));
    EXPECT_EQ(visit_order(grammar, false, true), (std::vector<std::string>{"B", "C", "A", "S"}));
    // Four sets, each handed over on entry and on leaving, give 8.
    EXPECT_EQ(visit_order(grammar, true, true).size(), 8u);
}

TEST(RuleSet, NumberingIsPostOrderWithConsecutiveRuleIndexes)
{
    {
        // A self reference gets no number of its own: S is the only set and takes id 1, and its
        // two alternatives take 1 and 2 in the order they are written.
        const auto grammar = make_grammar("S: S a | b");
        EXPECT_EQ(grammar.id("S"), 1);
        EXPECT_EQ(grammar["S"]->rules[0].index, 1);
        EXPECT_EQ(grammar["S"]->rules[1].index, 2);
    }
    {
        // B is finished first, then A, then S. Rule indexes do not restart per set: B uses 1, A
        // uses 2 and 3, and S ends with 4.
        const auto grammar = make_grammar("S: A B; A: B a | c; B: b");
        EXPECT_EQ(grammar.id("B"), 1);
        EXPECT_EQ(grammar.id("A"), 2);
        EXPECT_EQ(grammar.id("S"), 3);
        EXPECT_EQ(grammar["B"]->rules[0].index, 1);
        EXPECT_EQ(grammar["A"]->rules[0].index, 2);
        EXPECT_EQ(grammar["A"]->rules[1].index, 3);
        EXPECT_EQ(grammar["S"]->rules[0].index, 4);
        // The odd starting value shows that the function writes its output rather than raising
        // whatever the caller left there.
        int highest_rule = -5;
        EXPECT_EQ(highest_rule_set_id(*grammar.start(), &highest_rule), 3);
        EXPECT_EQ(highest_rule, 4);
    }
    {
        // The two flags are independent: with true, false the sets receive ids while the rules
        // keep the index -1 they were created with.
        auto grammar = make_grammar("S: A; A: a | b", false);
        number_rule_sets(*grammar.start(), true, false);
        EXPECT_EQ(grammar.id("A"), 1);
        EXPECT_EQ(grammar.id("S"), 2);
        for (const char* name : {"S", "A"})
        {
            for (std::uint32_t r = 0; r < grammar[name]->rules.nb_elem(); ++r)
                EXPECT_EQ(grammar[name]->rules[r].index, -1) << name;
        }
    }
}

TEST(RuleSet, HighestIdOfAGrammarNeverNumberedIsZero)
{
    // Unnumbered rules carry -1, yet the answers are 0, so a caller can add one to get the first
    // free number. A's empty alternative and the recursion in S do not change that.
    const auto grammar = make_grammar("S: A S | a; A: ", false);
    int highest_rule = -5;
    EXPECT_EQ(highest_rule_set_id(*grammar.start(), &highest_rule), 0);
    EXPECT_EQ(highest_rule, 0);
    // The rule output is optional; without it only the highest set id is answered.
    EXPECT_EQ(highest_rule_set_id(*grammar.start()), 0);
}

TEST(RuleSet, ReversalTurnsEveryReachableRule)
{
    // A refers to itself, so it must be turned exactly once: a second reversal would restore a A d
    // and go unnoticed by the compiler. Letters map to tokens by first appearance, hence a b c is
    // 1 2 3 and d is 4.
    const auto grammar = make_grammar("S: a b c | A; A: a A d | ; B: a b", false);
    reverse_rule_sets(*grammar.start());
    EXPECT_EQ(codes(grammar["S"]->rules[0]), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(codes(grammar["A"]->rules[0]), (std::vector<int>{4, -1, 1}));
    // An empty rule has nothing to swap and stays at length 0.
    EXPECT_EQ(grammar["A"]->rules[1].length(), 0u);
    // B is not reachable from S.
    EXPECT_EQ(codes(grammar["B"]->rules[0]), (std::vector<int>{1, 2}));
}

TEST(RuleSet, SequenceOperators)
{
    const Element a = Element::token(1);
    const Element b = Element::token(2);
    // A rule made from two bare elements has no operand to inherit from, so index and priority
    // start at -1.
    const Rule ab = sequence(a, b);
    EXPECT_EQ(ab.index, -1);
    EXPECT_EQ(ab.priority, -1);
    EXPECT_EQ(codes(ab), (std::vector<int>{1, 2}));

    // Distinct values in the left operand make it visible which side the result takes its index
    // and priority from.
    Rule numbered = ab;
    numbered.index = 7;
    numbered.priority = 3;
    const Rule abc = sequence(numbered, Element::token(3));
    EXPECT_EQ(abc.index, 7);
    EXPECT_EQ(abc.priority, 3);
    EXPECT_EQ(codes(abc), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(codes(numbered), (std::vector<int>{1, 2})) << "the operand stays";

    // The right operand has index -1 and the left has 7; the result keeps 7, so only the elements
    // of the right side are taken over.
    const Rule abab = sequence(numbered, ab);
    EXPECT_EQ(abab.index, 7);
    EXPECT_EQ(codes(abab), (std::vector<int>{1, 2, 1, 2}));

    Rule in_place = ab;
    EXPECT_EQ(&sequence_in_place(in_place, Element::token(4)), &in_place);
    EXPECT_EQ(codes(in_place), (std::vector<int>{1, 2, 4}));
    // Source and target are the same object here. The append has to work from the three elements
    // present at the start, giving six, and must not follow the length while it grows.
    sequence_in_place(in_place, in_place);
    EXPECT_EQ(codes(in_place), (std::vector<int>{1, 2, 4, 1, 2, 4}));
}

TEST(RuleSet, AlternationOperators)
{
    const Element a = Element::token(1);
    const Element b = Element::token(2);
    Rule ab = sequence(a, b);
    ab.index = 4;

    // The pointer in each case roots its result, so the sets stay alive until the array goes out
    // of scope at the end of the test.
    struct Case
    {
        const char* name;
        Zub::GC::Pointer result;
        std::vector<std::vector<int>> rules;
    };
    // The four overloads differ only in operand kinds. A bare element becomes a rule of length
    // one, and equal rules are not merged: ab with ab yields two rules.
    const Case cases[] = {
        {"element, element", alternation(a, b), {{1}, {2}}},
        {"rule, rule", alternation(ab, ab), {{1, 2}, {1, 2}}},
        {"rule, element", alternation(ab, b), {{1, 2}, {2}}},
        {"element, rule", alternation(a, ab), {{1}, {1, 2}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const RuleSet* set = rule_set_of(c.result);
        EXPECT_EQ(set->id, -1);
        ASSERT_EQ(set->rules.nb_elem(), c.rules.size());
        for (std::uint32_t r = 0; r < set->rules.nb_elem(); ++r)
            EXPECT_EQ(codes(set->rules[r]), c.rules[r]);
    }
    // Rules made from elements have no index, while a rule passed as operand brings its own along,
    // here the 4 set above.
    EXPECT_EQ(rule_set_of(cases[0].result)->rules[0].index, -1);
    EXPECT_EQ(rule_set_of(cases[0].result)->rules[0].priority, -1);
    EXPECT_EQ(rule_set_of(cases[2].result)->rules[0].index, 4);

    // This set is still rooted by the first case, so the reference stays valid through the
    // collections that later allocations may cause.
    RuleSet& original = *rule_set_of(cases[0].result);
    original.id = 9;
    // With a set on the left the result is a separate set that takes over the id 9 and gains one
    // rule: two from the original plus ab makes three.
    const Zub::GC::Pointer copied = alternation(original, ab);
    EXPECT_NE(rule_set_of(copied), &original);
    EXPECT_EQ(rule_set_of(copied)->id, 9);
    ASSERT_EQ(rule_set_of(copied)->rules.nb_elem(), 3u);
    EXPECT_EQ(codes(rule_set_of(copied)->rules[2]), (std::vector<int>{1, 2}));
    EXPECT_EQ(original.rules.nb_elem(), 2u) << "the operand stays";
    const Zub::GC::Pointer with_element = alternation(original, Element::token(5));
    EXPECT_EQ(codes(rule_set_of(with_element)->rules[2]), (std::vector<int>{5}));

    // This is identity, not a copy: the pointer and the name original now denote one set, and its
    // rule count is unchanged.
    Zub::GC::Pointer empty;
    EXPECT_EQ(rule_set_of(alternation_in_place(empty, original)), &original)
        << "an empty pointer takes the very set";
    EXPECT_EQ(original.rules.nb_elem(), 2u);

    // For an element there is no set to adopt, so an empty pointer gets a new one with id -1. The
    // next two calls extend that set in place, first by one rule and then by the two rules of
    // original.
    Zub::GC::Pointer fresh;
    alternation_in_place(fresh, a);
    ASSERT_NE(rule_set_of(fresh), nullptr);
    EXPECT_EQ(rule_set_of(fresh)->id, -1);
    alternation_in_place(fresh, ab);
    alternation_in_place(fresh, original);
    std::vector<std::vector<int>> rules;
    for (std::uint32_t r = 0; r < rule_set_of(fresh)->rules.nb_elem(); ++r)
        rules.push_back(codes(rule_set_of(fresh)->rules[r]));
    EXPECT_EQ(rules, (std::vector<std::vector<int>>{{1}, {1, 2}, {1}, {2}}));
    // As with the rule appended to itself, the four rules present at the start are added once,
    // giving eight.
    alternation_in_place(fresh, *rule_set_of(fresh));
    EXPECT_EQ(rule_set_of(fresh)->rules.nb_elem(), 8u) << "a set appended to itself doubles";

    Zub::GC::Pointer rule_first;
    alternation_in_place(rule_first, ab);
    EXPECT_EQ(rule_set_of(rule_first)->rules[0].index, 4);
}

// A rule set that counts its destructions.
struct CountedRuleSet : RuleSet
{
    // The counter is held by reference, so it must outlive the collection that destroys the set,
    // not just the last pointer to it.
    explicit CountedRuleSet(int& destroyed) : destroyed(destroyed) {}
    ~CountedRuleSet() override { ++destroyed; }
    int& destroyed;
};

TEST(RuleSet, GrammarLivesWhileARootedPointerReachesIt)
{
    Zub::GC::Heap& heap = Zub::GC::thread_heap()->heap();
    heap.collect();
    int destroyed = 0;
    Zub::GC::Pointer pointer(new CountedRuleSet(destroyed));
    RuleSet* s = rule_set_of(pointer);
    // This is a bare address that roots nothing. Until the rule to_a is appended to s, no rooted
    // pointer reaches the set, so no collection may run in between.
    auto* a = new CountedRuleSet(destroyed);
    // S -> S a | A, A -> S: cycles through S and A.
    Rule left;
    left.append(Element::reference(s));
    left.append(Element::token(1));
    s->append(left);
    Rule to_a;
    to_a.append(Element::reference(a));
    s->append(to_a);
    Rule back;
    back.append(Element::reference(s));
    a->append(back);

    heap.collect();
    EXPECT_EQ(destroyed, 0);
    {
        // Copying roots the same set a second time. Giving the first pointer a new target then
        // leaves S and A reachable through the copy alone.
        const Zub::GC::Pointer copy(pointer);
        pointer = new CountedRuleSet(destroyed);
        heap.collect();
        EXPECT_EQ(destroyed, 0) << "the copy still holds the grammar";
        EXPECT_EQ(rule_set_of(copy), s);
    }
    // S and A refer to each other, so counting references would never free them; reachability
    // does. The third set survives because pointer holds it, which is why the count is 2 and not
    // 3.
    heap.collect();
    EXPECT_EQ(destroyed, 2) << "S and A go once no pointer reaches them";
    {
        Zub::GC::Pointer other(new CountedRuleSet(destroyed));
        // The third set loses its only root here. The fourth is now held twice, so the end of this
        // block does not release it.
        pointer = other;
        EXPECT_EQ(rule_set_of(pointer), rule_set_of(other));
        heap.collect();
        EXPECT_EQ(destroyed, 3) << "the assignment replaced the target";
    }
    // Clearing the last root frees the fourth set, so the four sets created in this test have each
    // been destroyed once.
    pointer = nullptr;
    heap.collect();
    EXPECT_EQ(destroyed, 4);
}

} // namespace
