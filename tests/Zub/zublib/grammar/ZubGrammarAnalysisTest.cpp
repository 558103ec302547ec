// Grammar analysis: nullability, first terminals with their occurrences, derivations, first
// of a rule rest, terminal keys, the end-marker set, and the same results in every process.
#include "Zub/zublib/grammar/ZubTableGenerator.h"

#include "GrammarTestSupport.h"
#include "ProbeProcess.h"
#include "tests/support/TestProcess.h"

#include "Zub/zublib/core/ZubError.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using namespace Zub::Compiler;
using grammar_test::Grammar;
using grammar_test::make_grammar;
using grammar_test::RecordingDump;
using Info = LALR::TableGenerator::STablesBuildInfo;
using Terminal = LALR::TableGenerator::SCodedErrorTerminal;
using LookAheads = LALR::TableGenerator::SFirstTerminalsRules;

// Terminals as "a", "b" … for tokens 1 to 26, "$" for 0, "errN" for error terminals.
std::string terminal_name(const Terminal& terminal)
{
    // The type is tested first because error codes and token codes overlap: type 1 with code 2 is
    // "err2", type 0 with code 2 is "b".
    if (terminal.type == 1)
        return "err" + std::to_string(terminal.code);
    if (terminal.code == 0)
        return "$";
    return std::string(1, char('a' + terminal.code - 1));
}

// Drops the occurrences and sorts the names, so comparisons do not depend on the order in which
// the set iterates.
std::set<std::string> terminals_of(const LookAheads& set)
{
    std::set<std::string> out;
    for (auto it = set.terminals.Begin(); it != set.terminals.End(); ++it)
        out.insert(terminal_name(it.GetKey()));
    return out;
}

// Occurrences of one terminal as "(S,0,1)" in list order.
std::vector<std::string> occurrences(const Grammar& grammar, const LookAheads& set,
                                     const Terminal& terminal)
{
    std::vector<std::string> out;
    // An absent terminal gives an empty list, so a wrong expectation shows up as a readable
    // difference instead of a dereferenced end iterator.
    auto it = set.terminals.Find(terminal);
    if (it == set.terminals.End())
        return out;
    for (auto o = (*it).Begin(); o != (*it).End(); ++o)
        out.push_back("(" + grammar.name_of(o->set) + "," + std::to_string(o->rule) + "," +
                      std::to_string(o->position) + ")");
    return out;
}

// derivations(name) as "C/s {terminals} p" lines, sorted.
std::set<std::string> derivations_of(const Grammar& grammar, const Info& info,
                                     const std::string& name)
{
    std::set<std::string> out;
    // A derivation is keyed by set and rule. Its value holds the terminals that can follow it from
    // within the grammar (spontaneous) and whether the look-ahead of the starting set also passes
    // through to it (propagates).
    const auto& derivations = info.info(grammar[name]).derivations;
    for (auto it = derivations.Begin(); it != derivations.End(); ++it)
    {
        std::string terminals;
        for (const std::string& t : terminals_of((*it).spontaneous))
            terminals += (terminals.empty() ? "" : ",") + t;
        out.insert(grammar.name_of(it.GetKey().set) + "/" + std::to_string(it.GetKey().rule) +
                   " {" + terminals + "} " + ((*it).propagates ? "true" : "false"));
    }
    return out;
}

TEST(GrammarAnalysis, Nullability)
{
    struct Case
    {
        const char* grammar;
        std::map<std::string, bool> nullable;
    };
    // The cyclic cases such as "A: B; B: A" must stay false: a set is nullable when some
    // derivation really ends in nothing, not because the cycle is consistent with itself. An error
    // terminal blocks nullability just as a token does.
    const Case cases[] = {
        {"S: A b; A: ", {{"S", false}, {"A", true}}},
        {"S: A B; A: ; B: ", {{"S", true}, {"A", true}, {"B", true}}},
        {"S: A | s; A: B; B: A", {{"S", false}, {"A", false}, {"B", false}}},
        {"S: A | s; A: A", {{"S", false}, {"A", false}}},
        {"S: A B | A; A: B | a; B: | A b", {{"S", true}, {"A", true}, {"B", true}}},
        {"S: A a | B; B: C; C: B | A A; A: | A", {{"S", true}, {"A", true}, {"B", true}, {"C", true}}},
        {"S: A err3; A: ", {{"S", false}, {"A", true}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.grammar);
        const Grammar grammar = make_grammar(c.grammar);
        Info info(false, 0);
        RecordingDump dump({0});
        info.analysis(grammar.start(), &dump);
        std::vector<std::string> expected_lines{"section 0 1"};
        for (const auto& [name, nullable] : c.nullable)
            EXPECT_EQ(info.info(grammar[name]).nullable, nullable) << name;
        // Ids start at 1 and the report must follow their order. The values come from the records,
        // already compared with the table above, so this part checks the form and order of the
        // lines.
        for (int id = 1; id <= int(grammar.names.size()); ++id)
            expected_lines.push_back("nullable " + std::to_string(id) + " " +
                                     std::to_string(int(info.records[std::uint32_t(id)].nullable)));
        expected_lines.push_back("section 0 0");
        EXPECT_EQ(dump.lines, expected_lines) << "only kind 0 was wanted";
    }
}

TEST(GrammarAnalysis, FirstTerminalsWithTheirOccurrences)
{
    {
        const Grammar grammar = make_grammar("S: A b; A: ");
        Info info(false, 0);
        info.analysis(grammar.start(), nullptr);
        const LookAheads& first = info.info(grammar["S"]).first;
        // A can vanish, so b at position 1 is a first terminal of S. A's own set stays empty:
        // being nullable is kept in its own flag and not as an entry among the terminals.
        EXPECT_EQ(terminals_of(first), (std::set<std::string>{"b"}));
        EXPECT_EQ(occurrences(grammar, first, {0, 2}), (std::vector<std::string>{"(S,0,1)"}));
        EXPECT_TRUE(info.info(grammar["A"]).first.is_empty());
    }
    struct Case
    {
        const char* grammar;
        std::map<std::string, std::set<std::string>> first;
    };
    // In "S: A B c" both A and B are nullable, so the scan of the rule goes on to c and S gets a,
    // b and c. In "S: A | s; A: A" the set A never produces a terminal and keeps an empty set.
    const Case cases[] = {
        {"S: S a | b", {{"S", {"b"}}}},
        {"S: A | s; A: A", {{"S", {"s"}}, {"A", {}}}},
        // Mutual left recursion gains nothing that no derivation gives.
        {"A: B x | a; B: A y | b", {{"A", {"a", "b"}}, {"B", {"a", "b"}}}},
        {"S: A B c; A: a | ; B: b | ", {{"S", {"a", "b", "c"}}, {"A", {"a"}}, {"B", {"b"}}}},
        {"S: A err2; A: ", {{"S", {"err2"}}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.grammar);
        const Grammar grammar = make_grammar(c.grammar);
        Info info(false, 0);
        info.analysis(grammar.start(), nullptr);
        for (const auto& [name, first] : c.first)
            EXPECT_EQ(terminals_of(info.info(grammar[name]).first), first) << name;
    }
    {
        // One terminal reached through two rules lists both occurrences, in the order found.
        const Grammar grammar = make_grammar("S: A | B | a; A: a; B: a");
        Info info(false, 0);
        RecordingDump dump({1});
        info.analysis(grammar.start(), &dump);
        // An occurrence names the rule where the terminal is written, not the rule of S that led
        // there, so the first two belong to A and B.
        EXPECT_EQ(occurrences(grammar, info.info(grammar["S"]).first, {0, 1}),
                  (std::vector<std::string>{"(A,0,0)", "(B,0,0)", "(S,2,0)"}));
        const int s = grammar.id("S");
        const int a = grammar.id("A");
        const int b = grammar.id("B");
        // The fields are the set's id, the terminal's type and code, then the occurrence as set
        // id, rule and position.
        const auto reported = dump.lines_of("first " + std::to_string(s) + " ");
        EXPECT_EQ(reported, (std::vector<std::string>{
                                "first " + std::to_string(s) + " 0 1 " + std::to_string(a) + " 0 0",
                                "first " + std::to_string(s) + " 0 1 " + std::to_string(b) + " 0 0",
                                "first " + std::to_string(s) + " 0 1 " + std::to_string(s) + " 2 0"}));
        // Terminals are counted, not occurrences: the three lines above give a count of 1.
        EXPECT_EQ(dump.lines_of("first_count " + std::to_string(s) + " "),
                  (std::vector<std::string>{"first_count " + std::to_string(s) + " 1"}));
    }
}

TEST(GrammarAnalysis, LookAheadSetsReportOnlyWhatIsNew)
{
    const Grammar grammar = make_grammar("S: a b");
    RuleSet* s = grammar["S"];
    LookAheads set;
    // The result says whether the set changed, down to a new occurrence of a terminal it already
    // holds.
    EXPECT_TRUE(set.add({0, 1}, {s, 0, 0}));
    EXPECT_FALSE(set.add({0, 1}, {s, 0, 0})) << "all three fields equal";
    EXPECT_TRUE(set.add({0, 1}, {s, 0, 1}));
    EXPECT_TRUE(set.add({1, 1}, {s, 0, 0})) << "an error terminal is another terminal";
    // Three additions succeeded, but two of them share the terminal {0, 1}, so the count is 2.
    EXPECT_EQ(set.count(), 2);

    LookAheads other;
    other.add({0, 1}, {s, 0, 1});
    EXPECT_FALSE(set.merge(other));
    // Merging a set into itself must leave it unchanged, although source and target are the same
    // object.
    EXPECT_FALSE(set.merge(set));
    other.add({0, 1}, {s, 1, 0});
    other.add({0, 2}, {s, 0, 1});
    // Two things are new here: occurrence (S,1,0) of a known terminal and the terminal {0, 2}. The
    // known occurrence (S,0,1) is not repeated, and new ones go to the end of the list.
    EXPECT_TRUE(set.merge(other));
    EXPECT_EQ(occurrences(grammar, set, {0, 1}),
              (std::vector<std::string>{"(S,0,0)", "(S,0,1)", "(S,1,0)"}));
    EXPECT_FALSE(set.merge(other));
    EXPECT_TRUE(set.same_terminals(set));
    // After the merge set holds everything in other, yet it also has the error terminal {1, 1}, so
    // the terminals differ.
    EXPECT_FALSE(set.same_terminals(other));
    const int hash = set.get_hash();
    EXPECT_NE(hash, -1);
    // Sets with the same terminals must hash alike, so a copy has to agree on both.
    LookAheads copy(set);
    EXPECT_EQ(copy.get_hash(), hash);
    EXPECT_TRUE(copy.same_terminals(set));
}

TEST(GrammarAnalysis, Derivations)
{
    struct Case
    {
        const char* grammar;
        const char* of;
        std::set<std::string> derivations;
    };
    // In "S: A C d" the rest after A is "C d": C gives c, and since C is nullable d joins it,
    // hence {c,d}. The d cannot vanish, so nothing propagates. In "S: A C" the whole rest can
    // vanish, so A/0 has no terminals of its own and propagates. The starting set's own rules are
    // listed as well and always propagate.
    const Case cases[] = {
        {"S: S a | b", "S", {"S/0 {a} true", "S/1 {a} true"}},
        {"S: A x; A: B y; B: z", "S", {"S/0 {} true", "A/0 {x} false", "B/0 {y} false"}},
        {"S: A C; C: ; A: a", "S", {"S/0 {} true", "A/0 {} true"}},
        {"S: A C d; C: c | ; A: a", "S", {"S/0 {} true", "A/0 {c,d} false"}},
        // Left recursion through two sets completes both cycles.
        {"A: B x | a; B: A y | b", "A",
         {"A/0 {y} true", "A/1 {y} true", "B/0 {x} false", "B/1 {x} false"}},
        {"S: A; A: ; B: b", "S", {"S/0 {} true", "A/0 {} true"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.grammar);
        const Grammar grammar = make_grammar(c.grammar);
        Info info(false, 0);
        RecordingDump dump({2});
        info.analysis(grammar.start(), &dump);
        EXPECT_EQ(derivations_of(grammar, info, c.of), c.derivations);
        // The count is one per set and rule, so a set with two rules, such as B in the mutual
        // recursion case, adds two.
        const int id = grammar.id(c.of);
        EXPECT_EQ(dump.lines_of("derivation_count " + std::to_string(id) + " "),
                  (std::vector<std::string>{"derivation_count " + std::to_string(id) + " " +
                                            std::to_string(c.derivations.size())}));
    }
}

TEST(GrammarAnalysis, FirstOfARuleRest)
{
    const Grammar grammar = make_grammar("S: A b c; A: a | ");
    Info info(false, 0);
    info.analysis(grammar.start(), nullptr);
    struct Case
    {
        int position;
        std::set<std::string> first;
        bool nullable;
    };
    // The position is where the rest begins. From 0 the rest is "A b c", where a comes from A and
    // b shows through because A is nullable; from 1 it is "b c". Position 3 equals the rule's
    // length, so the rest is empty, which counts as nullable with no terminals.
    const Case cases[] = {{0, {"a", "b"}, false}, {1, {"b"}, false}, {3, {}, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.position);
        LookAheads rest;
        // Starts as the opposite of the expected answer, so the check fails if the call leaves the
        // variable untouched.
        bool nullable = !c.nullable;
        info.first_of_rule_rest(grammar["S"], 0, c.position, rest, nullable);
        EXPECT_EQ(terminals_of(rest), c.first);
        EXPECT_EQ(nullable, c.nullable);
    }
    LookAheads rest;
    bool nullable = false;
    info.first_of_rule_rest(grammar["S"], 0, 1, rest, nullable);
    // The position is counted from the start of the whole rule: b is first in this rest but is
    // still reported at 1.
    EXPECT_EQ(occurrences(grammar, rest, {0, 2}), (std::vector<std::string>{"(S,0,1)"}));
}

TEST(GrammarAnalysis, KeysHashesAndTheEndMarker)
{
    struct Case
    {
        Terminal terminal;
        std::uint32_t key;
        std::uint32_t hash;
    };
    // The type sits above the low 16 bits, so {1, 3} gives 0x00010003. For {1, -1} the code
    // extends to 0xFFFFFFFF, and adding 0x00010000 wraps to 0x0000FFFF. The key alone then no
    // longer shows the type, and here the hash differs from the key.
    const Case cases[] = {
        {{0, 5}, 0x00000005u, 5u},
        {{1, 3}, 0x00010003u, 0x00010003u},
        {{0, 0}, 0u, 0u},
        {{1, -1}, 0x0000FFFFu, 0x0001FFFFu}, // a code past 32767 sign-extends into type 0
        {{0, 32767}, 0x00007FFFu, 0x00007FFFu},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.terminal.key(), c.key);
        EXPECT_EQ(Terminal::Hash()(c.terminal), c.hash);
    }
    EXPECT_EQ(Terminal::of(Element::error_terminal(7)).key(), 0x00010007u);

    const Grammar grammar = make_grammar("S: A b; A: a A | ");
    Info info(false, 0);
    info.analysis(grammar.start(), nullptr);
    // The text has three rules, one for S and two for A, and the count is one higher. The records
    // likewise have one slot more than the two sets, because ids index them directly and slot 0 is
    // taken.
    EXPECT_EQ(info.rule_count, 4);
    EXPECT_EQ(info.records.nb_elem(), 3u);
    EXPECT_EQ(info.records[0].set, nullptr) << "id 0 is the augmented set's";
    // The end marker is an ordinary set with one rule of one element, token code 0, the terminal
    // that terminal_name prints as "$". Its id of -1 keeps it apart from the sets numbered from 1.
    RuleSet* end = info.end_marker();
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->id, -1);
    ASSERT_EQ(end->rules.nb_elem(), 1u);
    ASSERT_EQ(end->rules[0].length(), 1u);
    const Element& marker = end->rules[0].elements[0];
    EXPECT_EQ(marker.type, 0);
    EXPECT_EQ(marker.token_code, 0);
    EXPECT_EQ(marker.priority, 0);
    EXPECT_EQ(marker.association, 0);
    EXPECT_EQ(marker.rule_set, nullptr);
    for (std::uint32_t id = 1; id < info.records.nb_elem(); ++id)
        EXPECT_NE(info.records[id].set, end) << "not reachable from the start";

    // The handle is copied before the collection and resolved after it, so the comparison does not
    // rely on the raw pointer end taken earlier.
    const Zub::GC::Pointer kept = info.end_marker_set;
    Zub::GC::thread_heap()->heap().collect();
    EXPECT_EQ(info.end_marker(), rule_set_of(kept));
}

TEST(GrammarAnalysis, SetsWithoutDistinctIdsAreRefused)
{
    const char* texts[] = {"S: A; A: a"};
    for (const char* text : texts)
    {
        // The second argument leaves the sets without ids of their own. Records are indexed by id,
        // so the analysis has to stop with an error before it mixes up two sets.
        const Grammar unnumbered = make_grammar(text, false);
        Info info(false, 0);
        try
        {
            info.analysis(unnumbered.start(), nullptr);
            ADD_FAILURE() << "no error";
        }
        catch (const ZubError& error)
        {
            EXPECT_EQ(error.code(), 1003);
        }
        const Grammar shared = make_grammar(text);
        // Overwrites a valid id so that both sets claim the same record. A new Info is used below,
        // so nothing from the first failed analysis affects this one.
        shared["A"]->id = shared["S"]->id;
        Info second(false, 0);
        try
        {
            second.analysis(shared.start(), nullptr);
            ADD_FAILURE() << "no error";
        }
        catch (const ZubError& error)
        {
            EXPECT_EQ(error.code(), 1003);
        }
    }
}

// Its presence in the environment turns the probe on; the value is not looked at.
constexpr const char* kProbeVariable = "VINDLE_GRAMMAR_ANALYSIS_PROBE";

// Run by the next test in child processes: prints the reports of a grammar with mutual
// recursion and many occurrences.
TEST(GrammarAnalysis, DeterminismProbe)
{
    if (!std::getenv(kProbeVariable))
        GTEST_SKIP() << "run by GrammarAnalysis.SameResultsInEveryProcess";
    // E, T, F, N and G form one cycle of leftmost symbols, through "N: G" and "G: E q". N can also
    // be empty, so F reaches itself through "N F" as well.
    const Grammar grammar = make_grammar(
        "E: E p T | T | E m T; T: T s F | F | T d F; F: l E r | i | m F | N F; N: | n N | "
        "G; G: N k | E q");
    Info info(false, 0);
    RecordingDump dump;
    info.analysis(grammar.start(), &dump);
    // The prefix lets the caller pick these lines out of the test framework's own output.
    for (const std::string& line : dump.lines)
        std::printf("dump %s\n", line.c_str());
}

TEST(GrammarAnalysis, SameResultsInEveryProcess)
{
    auto dump_lines = []
    {
        return grammar_test::probe_lines(kProbeVariable, "GrammarAnalysis.DeterminismProbe",
                                         "dump ");
    };
    const std::string first = dump_lines();
    const std::string second = dump_lines();
    // Two empty outputs would compare equal, so this first makes sure the probe really ran and got
    // as far as reporting derivations.
    EXPECT_NE(first.find("dump derivation_terminal"), std::string::npos) << first;
    // The text is compared unsorted, so a report order that varies with addresses in memory would
    // show up here even if the sets were equal.
    EXPECT_EQ(first, second);
}

} // namespace
