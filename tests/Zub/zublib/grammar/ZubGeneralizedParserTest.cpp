// The generalized parser on hand-made tables: look-ups, forks, reductions and acceptance,
// rejection and the driver's retry, reconciliation and its table, node hashes, and the
// release of a very deep stack.
#include "Zub/zublib/grammar/ZubGeneralizedParser.h"

#include "GeneralizedParserTestSupport.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{

using namespace glr_test;
using Zub::Compiler::LALR::find_actions;
using Zub::Compiler::LALR::find_goto;
using Zub::Compiler::LALR::SActionRun;

std::vector<std::uint32_t> values_of(const SActionRun& run)
{
    std::vector<std::uint32_t> out;
    for (std::uint32_t k = 0; k < run.count; ++k)
        out.push_back(run.first[k].value);
    return out;
}

// The actions of a list by its definition: every entry but the last with key t, in order,
// else the last when its key is all ones.
std::vector<std::uint32_t> expected_actions(const std::vector<STableEntry>& list, std::uint32_t t)
{
    std::vector<std::uint32_t> out;
    for (std::size_t k = 0; k + 1 < list.size(); ++k)
    {
        if (list[k].key == t)
            out.push_back(list[k].value);
    }
    if (out.empty() && !list.empty() && list.back().key == STableEntry::k_any)
        out.push_back(list.back().value);
    return out;
}

TEST(GeneralizedParserLookUp, ListsAnswerAsDefined)
{
    HandTables tables;
    tables.states = {
        {shift(1, 5), shift(3, 6), otherwise(2)},     // a default answers unlisted tokens
        {shift(1, 5), terminator()},                  // a terminator answers nothing
        {shift(1, 5), shift(2, 6)},                   // the last entry is never searched
        {},                                           // an empty list
    };
    tables.gotos = {{{2, 7}, {5, 8}, {STableEntry::k_any, 9}}, {}};
    const auto& view = tables.view();
    struct Case
    {
        std::uint32_t state;
        std::uint32_t token;
        std::vector<std::uint32_t> actions;
    } cases[] = {
        {0, 1, {5}},
        {0, 2, {STableEntry::k_reduce | 2}},
        {0, 3, {6}},
        {0, 0xFFFFFFF0u, {STableEntry::k_reduce | 2}},
        {1, 1, {5}},
        {1, 2, {}},
        {1, STableEntry::k_no_default, {}},
        {2, 2, {}},
        {3, 1, {}},
        {4, 1, {}}, // past the last state
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actions, values_of(find_actions(view, c.state, c.token)))
            << "state " << c.state << " token " << c.token;

    struct GotoCase
    {
        std::uint32_t nonterminal;
        std::uint32_t state;
        bool found;
        std::uint32_t target;
    } gotos[] = {{0, 2, true, 7}, {0, 5, true, 8}, {0, 3, true, 9}, {0, 0, true, 9},
                 {1, 2, false, 0}, {2, 2, false, 0}};
    for (const GotoCase& c : gotos)
    {
        std::uint32_t target = 0;
        EXPECT_EQ(c.found, find_goto(view, c.nonterminal, c.state, target));
        EXPECT_EQ(c.target, target) << "non-terminal " << c.nonterminal << " state " << c.state;
    }
}

// The goto target of a list by its definition: the first entry but the last with key
// `state`, else the last.
std::uint32_t expected_goto(const std::vector<STableEntry>& list, std::uint32_t state)
{
    for (std::size_t k = 0; k + 1 < list.size(); ++k)
    {
        if (list[k].key == state)
            return list[k].value;
    }
    return list.back().value;
}

// Random sorted lists with runs of equal keys, short (scanned in order) and long (searched
// by halves), against the definition for every key around them.
TEST(GeneralizedParserLookUp, RunsOfEqualKeysComeWholeInListOrder)
{
    std::mt19937 random(142);
    for (int round = 0; round < 400; ++round)
    {
        const std::size_t searched = round % 2 ? 10 + random() % 40 : 1 + random() % 9;
        std::vector<STableEntry> list;
        std::uint32_t key = random() % 3;
        for (std::size_t k = 0; k < searched; ++k)
        {
            list.push_back({key, std::uint32_t(k)});
            if (random() % 3)
                key += 1 + random() % 2;
        }
        list.push_back(round % 3 ? otherwise(99) : terminator());
        HandTables tables;
        tables.states = {list};
        tables.gotos = {list};
        const auto& view = tables.view();
        for (std::uint32_t t = 0; t <= key + 1; ++t)
        {
            ASSERT_EQ(expected_actions(list, t), values_of(find_actions(view, 0, t)))
                << "round " << round << " token " << t;
            std::uint32_t target = 12345;
            ASSERT_TRUE(find_goto(view, 0, t, target));
            ASSERT_EQ(expected_goto(list, t), target);
        }
    }
}

// Rules: 0 S' -> S; 1 X -> t1; 2 S -> t1 t2; 3 S -> X t2; 4 S -> S t3. Non-terminals: 0
// (unused), 1 X, 2 S. State 1 holds for t2 a shift and then the reduction of X.
HandTables fork_tables(bool reduction_first = false)
{
    HandTables tables;
    std::vector<STableEntry> state1 = {shift(2, 2), reduce(2, 1), terminator()};
    if (reduction_first)
        std::swap(state1[0], state1[1]);
    tables.states = {
        {shift(1, 1), terminator()},              // 0
        state1,                                   // 1: S -> t1 . t2, X -> t1 .
        {otherwise(2)},                           // 2: S -> t1 t2 .
        {shift(2, 4), terminator()},              // 3: S -> X . t2
        {otherwise(3)},                           // 4: S -> X t2 .
        {reduce(0, 0), shift(3, 6), terminator()}, // 5: S' -> S ., S -> S . t3
        {otherwise(4)},                           // 6: S -> S t3 .
    };
    tables.gotos = {{{STableEntry::k_any, 0}},
                    {{STableEntry::k_any, 3}},
                    {{STableEntry::k_any, 5}}};
    tables.rules = {{1, 0}, {1, 1}, {2, 2}, {2, 2}, {2, 2}};
    return tables;
}

// The fork tables with a parser of at most `maximum` heads set up on them.
struct ForkParser
{
    explicit ForkParser(std::uint32_t maximum, bool reduction_first = false)
        : tables(fork_tables(reduction_first))
    {
        parser.setup(tables.view(), maximum);
    }

    HandTables tables;
    Parser parser;
};

// Offers t1 and t2 with the values 11 and 12.
template <class Handler>
void feed_t1_t2(Parser& parser, Handler& handler, bool& reduced)
{
    parser.handle_token(1, 11, handler, reduced);
    parser.handle_token(2, 12, handler, reduced);
}

std::vector<std::int32_t> stack_states(const Parser::Node* node)
{
    std::vector<std::int32_t> states;
    for (; node; node = node->parent())
        states.insert(states.begin(), node->entry.state);
    return states;
}

std::vector<std::int32_t> top_states(const Parser& parser, std::uint32_t head)
{
    return stack_states(parser.head(head).top.pointer());
}

// Records each reduction, with the state the head was in, and gives 100 + rule.
struct RecordingHandler
{
    struct Call
    {
        std::uint32_t head;
        std::int32_t rule;
        std::uint32_t token;
        unsigned long long value;
        std::int32_t top_state;
    };
    std::vector<Call> calls;

    void on_reduction(Parser& parser, std::uint32_t head, std::int32_t rule, std::uint32_t token,
                      const unsigned long long& value, unsigned long long& reduced)
    {
        calls.push_back({head, rule, token, value, parser.head(head).top->entry.state});
        reduced = 100 + std::uint32_t(rule);
    }
};

TEST(GeneralizedParser, ForkShiftsAndReducesInTheSameCall)
{
    ForkParser fork(256);
    Parser& parser = fork.parser;
    RecordingHandler handler;
    bool reduced = true;
    EXPECT_EQ(0, parser.handle_token(1, 11, handler, reduced));
    EXPECT_FALSE(reduced);
    EXPECT_EQ(0, parser.handle_token(2, 12, handler, reduced));
    EXPECT_TRUE(reduced);
    ASSERT_EQ(2u, parser.head_count());
    EXPECT_EQ((std::vector<std::int32_t>{0, 1, 2}), top_states(parser, 0)) << "the head shifted";
    EXPECT_EQ((std::vector<std::int32_t>{0, 3, 4}), top_states(parser, 1))
        << "the fork at the end reduced X and then shifted t2 in its new state";
    EXPECT_EQ(12u, parser.head(1).top->entry.value);
    EXPECT_EQ(101u, parser.head(1).top->parent()->entry.value);
    ASSERT_EQ(1u, handler.calls.size());
    EXPECT_EQ(1u, handler.calls[0].head);
    EXPECT_EQ(1, handler.calls[0].rule);
    EXPECT_EQ(2u, handler.calls[0].token);
    EXPECT_EQ(12u, handler.calls[0].value);
    EXPECT_EQ(1, handler.calls[0].top_state) << "the handler sees the stack before the reduction";
}

TEST(GeneralizedParser, HeadAppliesItsFirstActionWhenAForkShifted)
{
    ForkParser fork(256, true);
    Parser& parser = fork.parser;
    Parser::DoNothingOnReduction handler{7};
    bool reduced = false;
    parser.handle_token(1, 11, handler, reduced);
    EXPECT_EQ(0, parser.handle_token(2, 12, handler, reduced));
    ASSERT_EQ(2u, parser.head_count());
    EXPECT_EQ((std::vector<std::int32_t>{0, 3, 4}), top_states(parser, 0))
        << "the head took its reduction, then the token";
    EXPECT_EQ((std::vector<std::int32_t>{0, 1, 2}), top_states(parser, 1)) << "the fork shifted";
}

TEST(GeneralizedParser, MaximumOfOneFollowsTheFirstActionOnly)
{
    ForkParser fork(1);
    Parser& parser = fork.parser;
    Parser::DoNothingOnReduction handler{7};
    bool reduced = true;
    parser.handle_token(1, 11, handler, reduced);
    EXPECT_EQ(0, parser.handle_token(2, 12, handler, reduced));
    EXPECT_FALSE(reduced);
    ASSERT_EQ(1u, parser.head_count());
    EXPECT_EQ((std::vector<std::int32_t>{0, 1, 2}), top_states(parser, 0));
    EXPECT_EQ(3u, parser.graph().live_nodes()) << "the dropped alternative left no node";
    EXPECT_TRUE(recognize(parser, {1, 2}));
    EXPECT_FALSE(recognize(parser, {2}));
}

TEST(GeneralizedParser, ReductionsPopPushAndAccept)
{
    ForkParser fork(1);
    Parser& parser = fork.parser;
    RecordingHandler handler;
    bool reduced = false;
    feed_t1_t2(parser, handler, reduced);
    EXPECT_FALSE(parser.accepted());
    EXPECT_EQ(0, parser.handle_token(0, 13, handler, reduced));
    EXPECT_TRUE(reduced);
    EXPECT_TRUE(parser.accepted());
    const Parser::Node* accept = parser.head(0).top.pointer();
    EXPECT_EQ((std::vector<std::int32_t>{0, -1}), stack_states(accept));
    EXPECT_EQ(parser.root(), accept->parent()) << "rule 0 popped S, which had popped t1 t2";
    EXPECT_EQ(100u, accept->entry.value);
    ASSERT_EQ(2u, handler.calls.size());
    EXPECT_EQ(2, handler.calls[0].rule);
    EXPECT_EQ(0, handler.calls[1].rule);
    EXPECT_EQ(2u, parser.graph().live_nodes()) << "root and accept node";

    EXPECT_EQ(0, parser.handle_token(0, 14, handler, reduced)) << "the end again is taken";
    EXPECT_EQ(1, parser.handle_token(1, 15, handler, reduced)) << "any other token blocks";
    EXPECT_TRUE(parser.head(0).blocked);
    EXPECT_TRUE(parser.accepted()) << "until the next reset";
    parser.init();
    EXPECT_FALSE(parser.accepted());
    EXPECT_EQ(1u, parser.head_count());
    EXPECT_EQ(1u, parser.graph().live_nodes());

    // The value every reduced node gets from the do-nothing handler.
    Parser::DoNothingOnReduction all_ones{~0ull};
    parser.handle_token(1, 11, all_ones, reduced);
    parser.handle_token(2, 12, all_ones, reduced);
    parser.handle_token(3, 13, all_ones, reduced);
    EXPECT_EQ((std::vector<std::int32_t>{0, 5, 6}), top_states(parser, 0));
    EXPECT_EQ(~0ull, parser.head(0).top->parent()->entry.value);
    EXPECT_EQ(13u, parser.head(0).top->entry.value);
}

TEST(GeneralizedParser, RejectionLeavesOneBlockedHeadThatTheDriverRetries)
{
    ForkParser fork(256);
    Parser& parser = fork.parser;
    Parser::DoNothingOnReduction handler{7};
    bool reduced = false;
    EXPECT_EQ(1, parser.handle_token(2, 1, handler, reduced));
    ASSERT_EQ(1u, parser.head_count());
    EXPECT_TRUE(parser.head(0).blocked);

    parser.init();
    parser.handle_token(1, 1, handler, reduced);
    parser.handle_token(2, 2, handler, reduced);
    ASSERT_EQ(2u, parser.head_count());
    EXPECT_EQ(1, parser.handle_token(1, 3, handler, reduced)) << "neither head takes t1";
    ASSERT_EQ(1u, parser.head_count());
    EXPECT_TRUE(parser.head(0).blocked);
    EXPECT_EQ((std::vector<std::int32_t>{0, 5}), top_states(parser, 0))
        << "the first head, with the reductions it made before rejecting";

    parser.head(0).blocked = false;
    EXPECT_EQ(0, parser.handle_token(0, 3, handler, reduced));
    EXPECT_TRUE(parser.accepted());
}

TEST(GeneralizedParser, ReconciliationMergesEqualStacksIntoTheFirst)
{
    ForkParser fork(256);
    Parser& parser = fork.parser;
    RecordingHandler handler;
    bool reduced = false;
    feed_t1_t2(parser, handler, reduced);
    parser.check_for_reconciliation();
    EXPECT_EQ(2u, parser.head_count()) << "different stacks stay";
    EXPECT_EQ(0, parser.handle_token(3, 13, handler, reduced));
    ASSERT_EQ(2u, parser.head_count());
    // Both reduced to S (different rules, so different values) and shifted t3.
    EXPECT_EQ(top_states(parser, 0), top_states(parser, 1));
    EXPECT_NE(parser.head(0).top.pointer(), parser.head(1).top.pointer());
    EXPECT_EQ(parser.head(0).top->entry.hash, parser.head(1).top->entry.hash);
    EXPECT_EQ(102u, parser.head(0).top->parent()->entry.value);
    EXPECT_EQ(103u, parser.head(1).top->parent()->entry.value);
    const Parser::Node* first = parser.head(0).top.pointer();
    parser.check_for_reconciliation();
    ASSERT_EQ(1u, parser.head_count());
    EXPECT_EQ(first, parser.head(0).top.pointer());
    EXPECT_EQ(102u, parser.head(0).top->parent()->entry.value) << "the first head's value";
    EXPECT_EQ(0u, parser.reconciliation_used());
}

// State 0 on t4 shifts to 7 and reduces N -> empty, whose goto from 0 is 0: the heads end as
// [0 7] and [0 0 7], with equal hashes (a pushed state 0 keeps hash 0) and equal tops.
TEST(GeneralizedParser, ReconciliationWalksStacksOnEqualHashes)
{
    HandTables tables;
    tables.states.assign(8, {terminator()});
    tables.states[0] = {shift(4, 7), reduce(4, 1), shift(5, 1), shift(6, 2), terminator()};
    tables.states[1] = {shift(5, 3), terminator()};
    tables.states[2] = {shift(5, 3), terminator()};
    tables.gotos = {{{STableEntry::k_any, 0}}, {{STableEntry::k_any, 0}}};
    tables.rules = {{1, 0}, {0, 1}};
    Parser parser;
    parser.setup(tables.view(), 2);
    Parser::DoNothingOnReduction handler{7};
    bool reduced = false;
    EXPECT_EQ(0, parser.handle_token(4, 1, handler, reduced));
    ASSERT_EQ(2u, parser.head_count());
    EXPECT_EQ((std::vector<std::int32_t>{0, 7}), top_states(parser, 0));
    EXPECT_EQ((std::vector<std::int32_t>{0, 0, 7}), top_states(parser, 1));
    EXPECT_EQ(parser.head(0).top->entry.hash, parser.head(1).top->entry.hash);
    parser.check_for_reconciliation();
    EXPECT_EQ(2u, parser.head_count()) << "one stack runs out first";

    // [0 1 3] and [0 2 3]: equal tops over different states are not merged.
    HandTables split;
    split.states.assign(4, {terminator()});
    split.states[0] = {shift(5, 1), shift(5, 2), terminator()};
    split.states[1] = {shift(6, 3), terminator()};
    split.states[2] = {shift(6, 3), terminator()};
    split.gotos = {{{STableEntry::k_any, 0}}};
    split.rules = {{1, 0}};
    parser.setup(split.view(), 256);
    parser.handle_token(5, 1, handler, reduced);
    parser.handle_token(6, 2, handler, reduced);
    ASSERT_EQ(2u, parser.head_count());
    parser.check_for_reconciliation();
    EXPECT_EQ(2u, parser.head_count());
}

// State 0 forks on t1 into `width` heads [0 k]; each then shifts t2 onto a shared state, so
// that a second pass finds them all equal.
TEST(GeneralizedParser, ReconciliationTableGrowsOnlyWithItsUsedSlots)
{
    const std::uint32_t width = 150;
    HandTables tables;
    tables.states.assign(width + 2, {shift(2, width + 1), terminator()});
    tables.states[0].clear();
    for (std::uint32_t k = 1; k <= width; ++k)
        tables.states[0].push_back(shift(1, k));
    tables.states[0].push_back(terminator());
    tables.states[width + 1] = {shift(3, width + 1), terminator()};
    tables.gotos = {{{STableEntry::k_any, 0}}};
    tables.rules = {{1, 0}};
    Parser parser;
    EXPECT_EQ(200u, parser.reconciliation_slots());
    parser.setup(tables.view(), 256);
    Parser::DoNothingOnReduction handler{7};
    bool reduced = false;
    parser.handle_token(1, 1, handler, reduced);
    ASSERT_EQ(width, parser.head_count());
    parser.check_for_reconciliation();
    EXPECT_EQ(width, parser.head_count());
    EXPECT_EQ(400u, parser.reconciliation_slots()) << "doubled past 100 used slots";
    EXPECT_EQ(0u, parser.reconciliation_used());

    // [0 k w+1] differ below their tops; after t3 the same holds, pass after pass.
    parser.handle_token(2, 2, handler, reduced);
    for (int pass = 0; pass < 2000; ++pass)
    {
        parser.check_for_reconciliation();
        ASSERT_EQ(width, parser.head_count());
        ASSERT_EQ(0u, parser.reconciliation_used());
        ASSERT_LE(parser.reconciliation_slots(), 800u) << "pass " << pass;
    }
}

TEST(GeneralizedParser, NodeHashes)
{
    struct Case
    {
        std::int32_t state;
        std::uint32_t parent;
        std::uint32_t hash;
    } pushes[] = {
        {5, 0, 5},
        {3, 5, 0xFFFFFFD0u},          // 3 ^ (5 * -9 = 0xFFFFFFD3)
        {0, 0, 0},
        {7, 0xFFFFFFFFu, 7u ^ 9u},    // -1 * -9 = 9
        {1, 0x80000000u, 0x80000001u}, // 0x80000000 * -9 wraps to 0x80000000
    };
    for (const Case& c : pushes)
        EXPECT_EQ(c.hash, Parser::push_hash(c.state, c.parent)) << c.state << " " << c.parent;
    EXPECT_EQ(0xFFFFFFFFu, Parser::accept_hash(0));
    EXPECT_EQ(0xFFFFFE4Fu, Parser::accept_hash(0xFFFFFFD0u)); // -48 * 9 - 1 = -433
    EXPECT_EQ(8u, Parser::accept_hash(1));

    ForkParser fork(256);
    Parser& parser = fork.parser;
    EXPECT_EQ(0u, parser.root()->entry.hash);
    EXPECT_EQ(0, parser.root()->entry.state);
    Parser::DoNothingOnReduction handler{7};
    bool reduced = false;
    parser.handle_token(1, 1, handler, reduced);
    parser.handle_token(2, 2, handler, reduced);
    // [0 1 2]: 1, then 2 ^ (1 * -9); [0 3 4]: 3, then 4 ^ (3 * -9).
    EXPECT_EQ(2u ^ 0xFFFFFFF7u, parser.head(0).top->entry.hash);
    EXPECT_EQ(4u ^ 0xFFFFFFE5u, parser.head(1).top->entry.hash);
    parser.handle_token(0, 3, handler, reduced);
    ASSERT_TRUE(parser.accepted());
    EXPECT_EQ(0xFFFFFFFFu, parser.head(0).top->entry.hash);
}

TEST(GeneralizedParser, DeepStackIsReleasedWhole)
{
    HandTables tables;
    tables.states = {{shift(1, 1), terminator()}, {shift(1, 1), terminator()}};
    tables.gotos = {{{STableEntry::k_any, 0}}};
    tables.rules = {{1, 0}};
    Parser parser;
    parser.setup(tables.view(), 256);
    Parser::DoNothingOnReduction handler{7};
    bool reduced = false;
    for (unsigned long long i = 0; i < 1000000; ++i)
        ASSERT_EQ(0, parser.handle_token(1, i, handler, reduced));
    EXPECT_EQ(1000001u, parser.graph().live_nodes());
    parser.init();
    EXPECT_EQ(1u, parser.graph().live_nodes());
    for (unsigned long long i = 0; i < 1000000; ++i)
        parser.handle_token(1, i, handler, reduced);
    // The destructor releases it too (a recursive release would overflow the stack).
}

// Rules: 0 S' -> S; 1 S -> B S; 2 S -> t1; 3 B -> empty. The reduction of B comes first for
// t1 in the states before S, so a head reduces B again and again without ever shifting.
TEST(GeneralizedParser, EndlessReductionsBlockTheHead)
{
    HandTables tables;
    tables.states = {
        {reduce(1, 3), shift(1, 2), terminator()}, // 0
        {reduce(0, 0), terminator()},               // 1: S' -> S .
        {otherwise(2)},                             // 2: S -> t1 .
        {reduce(1, 3), shift(1, 2), terminator()}, // 3: S -> B . S
        {otherwise(1)},                             // 4: S -> B S .
    };
    tables.gotos = {{{STableEntry::k_any, 0}},
                    {{0, 1}, {STableEntry::k_any, 4}},
                    {{STableEntry::k_any, 3}}};
    tables.rules = {{1, 0}, {2, 1}, {1, 1}, {0, 2}};
    for (std::uint32_t maximum : {1u, 4u, 256u})
    {
        Parser parser;
        parser.setup(tables.view(), maximum);
        EXPECT_EQ(maximum > 1, recognize(parser, {1})) << maximum;
        EXPECT_LE(parser.graph().live_nodes(), 64u);
    }
}

} // namespace
