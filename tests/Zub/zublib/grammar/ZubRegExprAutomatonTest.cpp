// Automaton compiler and matcher: the worked tables, accept resolution and conflicts,
// classes and pages, action words, longest match with rollback, random languages against
// python3's re with a minimality check, Unicode categories, refused codes and the "full"
// alphabet.
#include "Zub/zublib/grammar/ZubRegExprAutomaton.h"

#include "tests/Zub/zublib/grammar/RegExprTrees.h"

#include "tests/support/TempFile.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <unistd.h>
#include <functional>
#include <tuple>

namespace
{
using namespace regexpr_test;
namespace A = Zub::Compiler::RegExpr::AFD;
using vindle_test::thrown_by;
using vindle_test::utf8;

// Puts the accept node behind the expression, so the code is reached after the whole expression
// has matched. Several rules joined with alt give one table that tells their codes apart.
NodePtr rule(const NodePtr& expression, std::int32_t kind, int code)
{
    return cat(expression, accept(kind, code));
}

// Builds new tables on each call and returns them by value, so a test can hold several and compare
// them. An error thrown by the generator passes straight through, which is what the refusal tests
// catch when they wrap this call in thrown_by.
A::AutomatonTables compile(const NodePtr& tree, std::int32_t alphabet = R::k_alphabet_8bits,
                           A::AutomatonDump* dump = nullptr)
{
    A::AutomatonTables tables;
    A::TableGenerator::generate_tables(tree, alphabet, tables, dump);
    return tables;
}

// A row holds one target per character class and then one action word, so the stride is columns +
// 1. For the "abc" rule this gives 15 / (4 + 1) = 3 states.
std::int32_t rows_of(const A::AutomatonTables& t)
{
    return static_cast<std::int32_t>(t.transitions.entries.size() / (t.transitions.columns + 1));
}
// Plain row-major lookup without a range check. The column may equal the number of columns, which
// addresses the action word, but the state must be a real row: callers have to sort out negative
// targets first, because -1 cast to std::size_t would index far outside the array.
std::int32_t entry(const A::AutomatonTables& t, std::int32_t state, std::int32_t column)
{
    return t.transitions.entries[std::size_t(state) * (t.transitions.columns + 1) + column];
}
std::int32_t action(const A::AutomatonTables& t, std::int32_t state)
{
    return entry(t, state, t.transitions.columns);
}

// Whole-string acceptance from `state`: an immediate accept on the last character, or a
// final state whose action is 0 or more.
bool accepts_from(const A::AutomatonTables& t, std::int32_t state, const std::u32string& s)
{
    A::Parser parser(t);
    for (std::size_t i = 0; i < s.size(); ++i)
    {
        const std::int32_t target = entry(t, state, A::afd_class_of(parser, s[i]));
        // A target of -2 or below is an immediate accept, which has no next state to go on from.
        // The string is therefore accepted only if this was its last character. With the rule
        // "abc" under code 7, the text "abcd" meets -9 at index 2 of 4 characters and is rejected.
        if (target <= -2)
            return i + 1 == s.size();
        if (target == -1)
            return false;
        state = target;
    }
    // The empty string comes straight here, so the start state's own action word decides it. A
    // negative action word means the state does not accept, even when it already names the one
    // code that can still follow.
    return action(t, state) >= 0;
}

// Pairs of states with the same language: the table's states completed with a dead state
// (target -1) and an accepting sink (immediate accepts), then pair marking.
int equivalent_state_pairs(const A::AutomatonTables& t)
{
    const std::int32_t rows = rows_of(t), columns = t.transitions.columns;
    // The two added states are numbered just past the real rows, so n = rows + 2 and a test
    // against rows is enough to tell them from table states. They make the transition function
    // total, which pair marking needs.
    const std::int32_t dead = rows, sink = rows + 1, n = rows + 2;
    auto next = [&](std::int32_t s, std::int32_t c)
    {
        // Both added states lead to the dead state on every class. For the sink this says that
        // nothing may follow an immediate accept, the same rule accepts_from applies.
        if (s >= rows)
            return dead;
        const std::int32_t target = entry(t, s, c);
        // All immediate accepts fall into one sink whatever their code, so this function compares
        // acceptance and not codes. That is enough for a table compiled from one rule, as in the
        // random test; with several codes, states that differ only in the code would be counted as
        // equal.
        return target >= 0 ? target : target == -1 ? dead : sink;
    };
    auto accepting = [&](std::int32_t s) { return s == sink || (s < rows && action(t, s) >= 0); };
    std::vector<std::vector<bool>> apart(n, std::vector<bool>(n, false));
    // Starting marks: two states are apart at once if exactly one of them accepts, since the empty
    // suffix already separates them.
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t j = 0; j < n; ++j)
            apart[i][j] = accepting(i) != accepting(j);
    // Repeats until a whole pass marks nothing new. A pair becomes apart when some class leads it
    // to a pair already apart, so each pass can reach suffixes one character longer. Marks are
    // never removed, which bounds the number of passes.
    for (bool changed = true; changed;)
    {
        changed = false;
        for (std::int32_t i = 0; i < n; ++i)
            for (std::int32_t j = i + 1; j < n; ++j)
                for (std::int32_t c = 0; c < columns && !apart[i][j]; ++c)
                    if (apart[next(i, c)][next(j, c)])
                        apart[i][j] = apart[j][i] = changed = true;
    }
    int pairs = 0;
    // Only pairs of real rows are counted, each once because j starts above i. A row that behaves
    // like the dead state or the sink does not add to the result; 0 means no two rows of the table
    // could be merged.
    for (std::int32_t i = 0; i < rows; ++i)
        for (std::int32_t j = i + 1; j < rows; ++j)
            pairs += !apart[i][j];
    return pairs;
}

// Collects what the generator reports while it builds, so that tests can look at decisions which
// the finished tables no longer show: the code that lost a conflict, and how many classes were
// reported with a size. It asks for dump kinds 0 and 3 and declines the others.
struct Recorder : A::AutomatonDump
{
    std::vector<std::tuple<int, int, int, int>> conflicts;
    std::vector<std::pair<int, std::uint64_t>> class_sizes;
    bool wants_dump(int kind) const override { return kind == 3 || kind == 0; }
    void on_accept_conflict(std::int32_t from, std::int32_t c, std::int32_t winner, std::int32_t other) override
    {
        conflicts.emplace_back(from, c, winner, other);
    }
    void on_class_size(std::int32_t c, std::uint64_t count) override { class_sizes.emplace_back(c, count); }
};

TEST(ZubRegExprAutomatonTest, OneRuleGivesTheWorkedTable)
{
    // The three kinds of accept must give the same table here. Nothing can follow "abc", so the
    // last character can be an immediate accept in each case and there is nothing to record or
    // roll back to.
    for (std::int32_t kind : {R::nk_accept, R::nk_accept_recorded, R::nk_accept_immediate})
    {
        const A::AutomatonTables t = compile(rule(word("abc"), kind, 7));
        A::Parser parser(t);
        EXPECT_EQ(t.transitions.columns, 4);
        // Three states with four classes and one action word each: 3 * (4 + 1) = 15. No state is
        // spent on the end of the match, because the step on 'c' holds the encoded accept itself.
        ASSERT_EQ(t.transitions.entries.size(), 15u);
        EXPECT_EQ(rows_of(t), 3);
        const std::int32_t a = A::afd_class_of(parser, 'a'), b = A::afd_class_of(parser, 'b'),
                           c = A::afd_class_of(parser, 'c');
        EXPECT_EQ(std::make_tuple(a, b, c), std::make_tuple(0, 1, 2));
        EXPECT_EQ(entry(t, 0, a), 1);
        EXPECT_EQ(entry(t, 1, b), 2);
        // An accept is stored in a transition as -code - 2, so code 7 becomes -9. The offset of 2
        // keeps code 0 apart from -1, which means no transition.
        EXPECT_EQ(entry(t, 2, c), -7 - 2);
        // The last class stands for the characters the rule does not mention, and no state may
        // move on it.
        for (std::int32_t s = 0; s < 3; ++s)
            EXPECT_EQ(entry(t, s, t.transitions.columns - 1), -1);
        EXPECT_EQ(A::afd_class_of(parser, 'z'), 3);
        EXPECT_EQ(t.charsets.default_class, 3);
        // Inside the one token: -7 - 2, certain of it.
        EXPECT_EQ(action(t, 1), -9);
    }
}

TEST(ZubRegExprAutomatonTest, SmallerCodeWinsAndConflictsAreReported)
{
    Recorder dump;
    const A::AutomatonTables t =
        compile(alt(rule(word("ab"), R::nk_accept, 5), rule(word("ab"), R::nk_accept, 3)), 4, &dump);
    A::Parser parser(t);
    const std::int32_t b = A::afd_class_of(parser, 'b');
    // Both rules finish on the same transition, so one code has to give way: 3 is smaller than 5
    // and the cell holds -3 - 2 = -5.
    EXPECT_EQ(entry(t, 1, b), -3 - 2);
    ASSERT_EQ(dump.conflicts.size(), 1u);
    // The report names the source state, the class, the winning code and the losing one: from
    // state 1, reached by 'a', on the class of 'b', 3 beat 5. One clash gives one report.
    EXPECT_EQ(dump.conflicts[0], std::make_tuple(1, b, 3, 5));
    // Compared unsigned: 0x3FFFFF wins over 0? No: 0 is smaller.
    const A::AutomatonTables u =
        compile(alt(rule(ch('a'), R::nk_accept, 0x3FFFFF), rule(ch('a'), R::nk_accept, 0)));
    // Code 0 wins and is stored as -0 - 2 = -2, the highest value that still means an accept. The
    // loser, 0x3FFFFF, is the largest code the generator takes; 0x400000 is refused in a later
    // test.
    EXPECT_EQ(entry(u, 0, 0), -2);
}

TEST(ZubRegExprAutomatonTest, EmptyMatchesEmptyTreesAndTheDefaultClass)
{
    const A::AutomatonTables star_rule = compile(rule(star(ch('a')), R::nk_accept, 4));
    // The expression matches the empty string, so the start state itself must accept. Its action
    // word may carry flag bits above the code, which is why the code is compared after
    // afd_decode_action and the raw word is only checked for its sign.
    EXPECT_GE(action(star_rule, 0), 0);
    EXPECT_EQ(A::afd_decode_action(action(star_rule, 0)), 4);

    // A tree without any accept node still gets a start row, filled with -1 in the transition
    // cells and in the action word. Such tables can be run and match nothing, unlike
    // default-constructed tables, which have no row at all.
    const A::AutomatonTables none = compile(empty());
    EXPECT_EQ(rows_of(none), 1);
    for (std::int32_t v : none.transitions.entries)
        EXPECT_EQ(v, -1);
    // With no character mentioned there are no pages to store, and lo above hi is not needed to
    // say so: the bounds are -1 and 0 and each lookup falls to class 0, the only one. 0xFFFFFFFF
    // is tried as well because its bits, read as a signed number, equal the -1 in lo.
    EXPECT_EQ(none.charsets.lo, -1);
    EXPECT_EQ(none.charsets.hi, 0);
    EXPECT_TRUE(none.charsets.entries.empty());
    EXPECT_TRUE(none.charsets.page_offsets.empty());
    EXPECT_EQ(none.charsets.default_class, 0);
    A::Parser parser(none);
    EXPECT_EQ(A::afd_class_of(parser, 'a'), 0);
    EXPECT_EQ(A::afd_class_of(parser, 0xFFFFFFFFu), 0);
}

TEST(ZubRegExprAutomatonTest, ClassesMergeAndAreNumberedInCodePointOrder)
{
    // 'b' and 'c' lead to the same target from each state, so they share a column. The alternation
    // and the set therefore end in identical tables, although their trees differ.
    const A::AutomatonTables alternation = compile(rule(cat(ch('a'), alt(ch('b'), ch('c'))), R::nk_accept, 1));
    const A::AutomatonTables set = compile(rule(cat(ch('a'), set_of("bc")), R::nk_accept, 1));
    EXPECT_TRUE(A::tables_equal(alternation, set));
    A::Parser parser(set);
    EXPECT_EQ(A::afd_class_of(parser, 'b'), A::afd_class_of(parser, 'c'));
    // First occurrence in code-point order: z is mentioned first but numbered after a.
    const A::AutomatonTables order = compile(rule(cat(ch('z'), ch('a')), R::nk_accept, 1));
    A::Parser by_order(order);
    EXPECT_EQ(A::afd_class_of(by_order, 'a'), 0);
    EXPECT_EQ(A::afd_class_of(by_order, 'z'), 1);
    // A set and a category covering the same characters give one class.
    R::CharSetPtr lt(new R::CharSet);
    // Copies the ranges of category 2 into a set of its own, so the generator sees the same
    // characters once as a plain set and once as a category node.
    lt->values = R::category_charset(2)->values;
    NodePtr lt_set = R::new_node(R::nk_set);
    lt_set->set = lt;
    Recorder dump;
    const A::AutomatonTables same = compile(rule(alt(lt_set, category(2)), R::nk_accept, 1), 2, &dump);
    // Class 0 is the shared one and class 1 the default. Had the set and the category been kept
    // apart, the default class would have a higher number and more than one class size would be
    // reported.
    EXPECT_EQ(same.charsets.default_class, 1);
    ASSERT_EQ(dump.class_sizes.size(), 1u);
}

TEST(ZubRegExprAutomatonTest, ActionWordsCarryRecordedAndCertainBits)
{
    // "a" recorded (1) and "abc" plain (2).
    const A::AutomatonTables t =
        compile(alt(rule(ch('a'), R::nk_accept_recorded, 1), rule(word("abc"), R::nk_accept, 2)));
    A::Parser parser(t);
    const std::int32_t after_a = entry(t, 0, A::afd_class_of(parser, 'a'));
    ASSERT_GE(after_a, 0);
    // The state after "a" accepts code 1 but can still run on to "abc", so the match has to be
    // remembered for a later rollback. The flag sits above the code, whose 22 bits are taken out
    // with 0x3FFFFF.
    EXPECT_EQ(action(t, after_a) & A::k_recorded_bit, A::k_recorded_bit);
    EXPECT_EQ(action(t, after_a) & 0x3FFFFF, 1);
    const std::int32_t after_ab = entry(t, after_a, A::afd_class_of(parser, 'b'));
    // After "ab" nothing has been accepted in this state, yet only code 2 can follow. The action
    // word says so as -2 - 2 = -4: negative for not accepting, and decodable to the code that is
    // certain.
    EXPECT_EQ(action(t, after_ab), -2 - 2);
    // A state accepting a code all of whose continuations have that code is certain.
    const A::AutomatonTables certain = compile(rule(cat(ch('a'), star(ch('b'))), R::nk_accept, 6));
    A::Parser p2(certain);
    const std::int32_t s = entry(certain, 0, A::afd_class_of(p2, 'a'));
    EXPECT_EQ(action(certain, s), 6 | A::k_certain_bit);
    // Decoding undoes both forms: -(-5) - 2 = 3 for a negative word, and for 0x800007 the flag
    // bits are cut off to leave 7. For -1 the same formula gives -1 again, so "no code" survives
    // decoding.
    EXPECT_EQ(A::afd_decode_action(-5), 3);
    EXPECT_EQ(A::afd_decode_action(-1), -1);
    EXPECT_EQ(A::afd_decode_action(0x800007), 7);
}

TEST(ZubRegExprAutomatonTest, ClassPagesAreFlatOrShared)
{
    const A::AutomatonTables one = compile(rule(ch(0x10000), R::nk_accept, 1), R::k_alphabet_unicode);
    // One mentioned character costs one page of 256 entries, aligned to 0x100: base 0x10000, end
    // 0x10100. With a single page there is nothing to share, so the entries are indexed directly
    // and page_offsets stays empty.
    EXPECT_EQ(one.charsets.base, 0x10000);
    EXPECT_EQ(one.charsets.end, 0x10100);
    EXPECT_EQ(one.charsets.entries.size(), 256u);
    EXPECT_TRUE(one.charsets.page_offsets.empty());
    A::Parser p1(one);
    EXPECT_EQ(A::afd_class_of(p1, 0x10000), 0);
    EXPECT_EQ(A::afd_class_of(p1, 0x10001), 1);
    // 0xFFFF lies just below base. The lookup must answer it with the default class and not with
    // an index before the array.
    EXPECT_EQ(A::afd_class_of(p1, 0xFFFF), 1);

    // The bytes C5 81 are U+0141, so the set is 0x41 and 0x141. Each sits at offset 0x41 of its
    // own page, which makes the two pages equal: one copy of 256 entries is stored and both page
    // offsets point at it.
    const A::AutomatonTables two = compile(rule(set_of("A\xC5\x81"), R::nk_accept, 1), R::k_alphabet_unicode);
    EXPECT_EQ(two.charsets.entries.size(), 256u);
    ASSERT_EQ(two.charsets.page_offsets.size(), 2u);
    EXPECT_EQ(two.charsets.page_offsets[0], two.charsets.page_offsets[1]);
    A::Parser p2(two);
    for (std::uint32_t cp : {0x41u, 0x141u})
        EXPECT_EQ(A::afd_class_of(p2, cp), 0);
    // The neighbours on both pages show that sharing a page does not widen the set, and 0x10000
    // shows that a character beyond the last page gets the default class.
    for (std::uint32_t cp : {0x40u, 0x42u, 0x140u, 0x142u, 0x10000u})
        EXPECT_EQ(A::afd_class_of(p2, cp), 1);
}

TEST(ZubRegExprAutomatonTest, LongestMatchRollsBackToTheRecordedAccept)
{
    const A::AutomatonTables t =
        compile(alt(rule(ch('a'), R::nk_accept_recorded, 1), rule(word("abc"), R::nk_accept, 2)));
    A::Parser parser(t);
    auto run = [&](const std::string& text, A::SMatchState& match)
    {
        const ZubDescStr s = utf8(text);
        ZubDescStr::Iterator cursor(s);
        std::int64_t budget = 100;
        const bool stopped = A::afd_run(parser, cursor, static_cast<std::uint32_t>(s.get_byte_length()), budget, match);
        return std::make_pair(stopped, cursor.get_byte_position());
    };
    A::SMatchState abx;
    // The run goes through 'a' and 'b' and stops before 'x', with the cursor at byte 2. The
    // recorded accept lies one character back, so the caller has to take off length 1 and ends
    // with the token "a".
    EXPECT_EQ(run("abx", abx), std::make_pair(true, 2u));
    std::uint64_t length = 0;
    EXPECT_EQ(A::afd_recorded_result(abx, length), 1);
    EXPECT_EQ(length, 1u);
    EXPECT_LT(abx.action, 0);
    // The match keeps the state reached by "ab", from which 'x' had no transition. Its negative
    // action word is what tells the caller to fall back on the recorded accept.
    EXPECT_EQ(abx.state, entry(t, entry(t, 0, 0), 1));

    A::SMatchState abc;
    // The step on 'c' is an immediate accept: the run ends with the cursor behind 'c' and never
    // needs 'd'. The action is already decoded here, 2 and not -4.
    EXPECT_EQ(run("abcd", abc), std::make_pair(true, 3u));
    EXPECT_EQ(abc.action, 2);

    // afd_step counts every character after the recorded accept, the accepting one too,
    // and leaves the length alone on an immediate accept.
    A::SMatchState step;
    EXPECT_FALSE(A::afd_step(parser, 'a', 1, step));
    EXPECT_EQ(step.length, 1u);
    // An action word of -4 leaves code 2 as the only outcome, so it counts as certain although
    // nothing has been accepted yet. After "a" in the tables above, codes 1 and 2 are both open,
    // so that match is not certain.
    EXPECT_TRUE(A::afd_is_certain(A::SMatchState{0, -4, -1, 0}));
    EXPECT_FALSE(A::afd_is_certain(step));
    EXPECT_FALSE(A::afd_step(parser, 'b', 1, step));
    EXPECT_EQ(step.length, 2u);
    EXPECT_TRUE(A::afd_step(parser, 'c', 1, step));
    EXPECT_EQ(step.length, 2u);
    EXPECT_EQ(step.action, 2);
    EXPECT_FALSE(A::afd_can_step(parser, 0, 'b'));
    EXPECT_TRUE(A::afd_can_step(parser, 0, 'a'));
    EXPECT_TRUE(A::afd_is_certain(A::SMatchState{0, 3 | A::k_certain_bit, -1, 0}));
}

TEST(ZubRegExprAutomatonTest, RandomLanguagesAgreeWithPythonReAndAreMinimal)
{
    if (vindle_test::run_command("command -v python3").empty())
        GTEST_SKIP() << "python3 is not installed";
    const std::vector<std::u32string> strings = all_strings(U"abc", 6);
    // The fixed seed makes std::mt19937 draw the same trees on each run, so a failure can be
    // repeated. The pattern printed with a failed check names the tree.
    std::mt19937 random(139);
    std::vector<NodePtr> trees;
    std::vector<std::string> patterns;
    for (int i = 0; i < 1000; ++i)
    {
        trees.push_back(random_tree(random, 1 + static_cast<int>(random() % 8)));
        patterns.push_back(pattern(trees.back()));
    }
    // All patterns are handed to python3 in one call and not one by one inside the loop below. The
    // size check matters because the results are matched to the trees by index alone.
    const std::vector<std::string> python = python_languages(patterns);
    ASSERT_EQ(python.size(), trees.size());
    int slow = 0;
    for (std::size_t i = 0; i < trees.size(); ++i)
    {
        const A::AutomatonTables t = compile(rule(trees[i], R::nk_accept, 0));
        std::string got;
        for (const std::u32string& s : strings)
            got += accepts_from(t, 0, s) ? '1' : '0';
        // For a pattern that python3 reports as "slow" there is no answer to compare with. The
        // tree is not dropped: it is still checked against the sets computed by language() and for
        // minimality.
        if (python[i] == "slow")
            ++slow;
        else
            EXPECT_EQ(got, python[i]) << patterns[i];
        EXPECT_EQ(got, bits(language(trees[i], strings))) << patterns[i];
        // No two states accept the same suffixes (of any length: expanded repetitions make
        // states that only strings longer than 6 tell apart).
        EXPECT_EQ(equivalent_state_pairs(t), 0) << patterns[i];
    }
    // Keeps the comparison with python3 meaningful: if 30 or more of the 1000 patterns went
    // unanswered, the test fails and does not pass on the remaining checks alone.
    EXPECT_LT(slow, 30);
}

TEST(ZubRegExprAutomatonTest, UnicodeCategoriesGiveOneClassEach)
{
    NodePtr expression = cat(category(0), star(category(1)));
    const A::AutomatonTables t = compile(rule(expression, R::nk_accept, 1), R::k_alphabet_unicode);
    // Category 0 gets class 0, category 1 gets class 1, and everything else shares class 2.
    // Thousands of characters need no more columns than that, since the rule treats all members of
    // a category alike.
    EXPECT_EQ(t.charsets.default_class, 2);
    A::Parser parser(t);
    for (const std::u32string& s : {std::u32string(U"Ab"), std::u32string(U"\u00C0\u00E0"), std::u32string(U"Z")})
        EXPECT_TRUE(accepts_from(t, 0, s));
    EXPECT_FALSE(accepts_from(t, 0, U"bA"));
    EXPECT_EQ(A::afd_class_of(parser, 'A'), A::afd_class_of(parser, 0x0410));
    // mirror is applied to the expression before the accept node is added, because the code must
    // stay at the end. The mirrored rule reads category 1 any number of times and then category 0,
    // so "bA" passes and "Ab" fails.
    const A::AutomatonTables mirrored = compile(rule(R::mirror(expression), R::nk_accept, 1), R::k_alphabet_unicode);
    EXPECT_TRUE(accepts_from(mirrored, 0, U"bA"));
    EXPECT_FALSE(accepts_from(mirrored, 0, U"Ab"));
}

TEST(ZubRegExprAutomatonTest, RefusedCodesAndTheFullAlphabet)
{
    // Codes have 22 bits, so 0x400000 is the first one too large. 0x80000000 turns negative in the
    // cast to int and has to be refused too.
    for (std::uint32_t code : {0x400000u, 0x800000u, 0x80000000u})
    {
        EXPECT_EQ(thrown_by([&] { compile(rule(ch('a'), R::nk_accept, static_cast<int>(code))); }).code, 1023);
    }
    EXPECT_EQ(thrown_by([&] { compile(rule(marked(ch('a'), 1), R::nk_accept, 1)); }).code, 1003);

    // Class numbers are 16-bit: 32768 characters with distinct columns are refused, 32767
    // compile.
    for (int count : {32767, 32768})
    {
        std::vector<NodePtr> rules;
        for (int i = 0; i < count; ++i)
            rules.push_back(rule(ch(0x4E00 + i), R::nk_accept, i));
        NodePtr all = R::balanced_from_nodes(rules, 0);
        EXPECT_EQ(thrown_by([&] { compile(all, R::k_alphabet_unicode); }).code, count > 32767 ? 1023 : 0) << count;
    }

    NodePtr not_x = R::new_node(R::nk_set);
    // Under a non-zero alphabet charset_from_text gives the complement, here all 32-bit values
    // except 'x'. That turns the usual picture round: the excluded 'x' has the default class and
    // the other characters have the numbered one.
    not_x->set = R::charset_from_text(utf8("x"), R::k_alphabet_full);
    const A::AutomatonTables t = compile(rule(not_x, R::nk_accept_immediate, 3), R::k_alphabet_full);
    A::Parser parser(t);
    const std::int32_t default_class = t.charsets.default_class;
    EXPECT_NE(A::afd_class_of(parser, 'y'), default_class);
    EXPECT_EQ(A::afd_class_of(parser, 'x'), default_class);
    // 0x7FFFFFFE still has the class of 'y', while 0x7FFFFFFF and 0xFFFFFFFF get the default class
    // although the set contains them. Values that large are not told apart by the tables.
    EXPECT_EQ(A::afd_class_of(parser, 0x7FFFFFFEu), A::afd_class_of(parser, 'y'));
    EXPECT_EQ(A::afd_class_of(parser, 0x7FFFFFFFu), default_class);
    EXPECT_EQ(A::afd_class_of(parser, 0xFFFFFFFFu), default_class);
    EXPECT_EQ(entry(t, 0, A::afd_class_of(parser, 'y')), -3 - 2);
}
// Takes the tables by value because serialize_tables works in both directions and so wants a
// reference it may change. The flag passed to start chooses writing. The body is written in packed
// mode whatever the caller chose, so the check on is_packed makes sure the caller's mode is put
// back.
std::string write_bytes(A::AutomatonTables tables, bool packed)
{
    ZubByteStream stream;
    ZubBinarySerializer context;
    context.start(&stream, true);
    context.set_packed(packed);
    A::serialize_tables(tables, context);
    EXPECT_EQ(context.is_packed(), packed);
    std::uint64_t length = 0;
    stream.get_length(length);
    std::string bytes(length, '\0');
    if (length)
        stream.read(0, bytes.data(), length);
    return bytes;
}

// The code of the read's failure (0: read), and the tables it left.
int read_bytes(const std::string& bytes, bool packed, A::AutomatonTables& tables)
{
    ZubByteStream stream;
    stream.attach_memory(bytes.data(), bytes.size());
    ZubBinarySerializer context;
    context.start(&stream, false);
    context.set_packed(packed);
    // The tables are passed in by the caller, so a test can hand over filled ones and see what a
    // failed read leaves behind. The mode is checked after a failure as well: a throw in the
    // middle of the packed part must not leave the context packed.
    const int code = thrown_by([&] { A::serialize_tables(tables, context); }).code;
    EXPECT_EQ(context.is_packed(), packed);
    return code;
}

// Looks at the three arrays alone; scalar fields such as columns or default_class are not
// considered.
bool is_empty(const A::AutomatonTables& t)
{
    return t.transitions.entries.empty() && t.charsets.entries.empty() && t.charsets.page_offsets.empty();
}

TEST(ZubRegExprAutomatonTest, SerialisedTablesReadBackAndBadOnesAreRefused)
{
    const A::AutomatonTables paged = compile(rule(set_of("A\xC5\x81\xC9\x81"), R::nk_accept_recorded, 9), R::k_alphabet_unicode);
    ASSERT_FALSE(paged.charsets.page_offsets.empty());
    // The three samples cover the shapes the format has to carry: pages shared through offsets,
    // one flat page, and no class entries at all. The bytes C9 81 in the first one are U+0241, a
    // third page with the same contents.
    const A::AutomatonTables samples[] = {paged, compile(rule(word("abc"), R::nk_accept, 2)), compile(empty())};
    for (bool packed : {false, true})
    {
        for (const A::AutomatonTables& sample : samples)
        {
            const std::string bytes = write_bytes(sample, packed);
            A::AutomatonTables back;
            ASSERT_EQ(read_bytes(bytes, packed, back), 0);
            EXPECT_TRUE(A::tables_equal(back, sample));
            // Every cut of the stream is refused and leaves the tables empty.
            for (std::size_t cut = 0; cut < bytes.size(); ++cut)
            {
                // The target starts as a copy of the full sample, so finding it empty afterwards
                // proves that the failed read cleared it and did not just leave it untouched.
                A::AutomatonTables part = sample;
                EXPECT_EQ(read_bytes(bytes.substr(0, cut), packed, part), 1090) << cut;
                EXPECT_TRUE(is_empty(part));
            }
        }
        // The version leads, signed 16-bit; fixed mode is big-endian.
        const std::string bytes = write_bytes(samples[1], packed);
        EXPECT_EQ(bytes.substr(0, packed ? 1 : 2), packed ? std::string("\x01") : std::string("\0\x01", 2));
        std::string version2 = bytes;
        version2[packed ? 0 : 1] = 2;
        A::AutomatonTables t;
        EXPECT_EQ(read_bytes(version2, packed, t), 1090);
    }

    // Tables the matcher would index outside their arrays.
    auto refused = [](const std::function<void(A::AutomatonTables&)>& spoil, const A::AutomatonTables& base)
    {
        A::AutomatonTables t = base;
        spoil(t);
        A::AutomatonTables back;
        return read_bytes(write_bytes(t, true), true, back) == 1090 && is_empty(back);
    };
    const A::AutomatonTables& abc = samples[1];
    // 100 is not the start of a 256-entry page. In the next case 512 is, but the three equal pages
    // are stored once, so only offset 0 has entries behind it. After pop_back there are fewer
    // offsets than pages between base and end.
    EXPECT_TRUE(refused([](A::AutomatonTables& t) { t.charsets.page_offsets[1] = 100; }, paged));
    EXPECT_TRUE(refused([](A::AutomatonTables& t) { t.charsets.page_offsets[1] = 512; }, paged));
    EXPECT_TRUE(refused([](A::AutomatonTables& t) { t.charsets.page_offsets.pop_back(); }, paged));
    // The tables have 4 columns, so 4 is the first class number that would run past the
    // transitions into the action word. 0xFFFF and a default class of 7 fail for the same reason.
    EXPECT_TRUE(refused([](A::AutomatonTables& t) { t.charsets.entries[5] = 4; }, abc));
    EXPECT_TRUE(refused([](A::AutomatonTables& t) { t.charsets.entries[5] = 0xFFFF; }, abc));
    EXPECT_TRUE(refused([](A::AutomatonTables& t) { t.charsets.default_class = 7; }, abc));
    EXPECT_TRUE(refused([](A::AutomatonTables& t) { t.charsets.entries.pop_back(); }, abc));
    EXPECT_TRUE(refused([](A::AutomatonTables& t) { t.charsets.base += 256; }, abc));
    // With 3 states the valid targets end at 2, so 3 is the first row that does not exist.
    // Dropping an entry leaves 14, which is no multiple of 4 + 1.
    EXPECT_TRUE(refused([](A::AutomatonTables& t) { t.transitions.entries[0] = 3; }, abc));
    EXPECT_TRUE(refused([](A::AutomatonTables& t) { t.transitions.entries.pop_back(); }, abc));
    EXPECT_TRUE(refused([](A::AutomatonTables& t) { t.transitions.columns = 0; }, abc));
    // This range and the next differ only in the last value: 9 is no valid column among 4, while 1
    // is. The accepted one shows that ranges as such are allowed.
    EXPECT_TRUE(refused([](A::AutomatonTables& t) { t.charsets.ranges.push_back({0x20000, 5, 9}); }, abc));
    EXPECT_FALSE(refused([](A::AutomatonTables& t) { t.charsets.ranges.push_back({0x20000, 5, 1}); }, abc));
    // A count beyond the bytes left is refused before anything is allocated.
    std::string huge = write_bytes(abc, true);
    // Keeps the version byte and replaces the entry count. The five LEB128 bytes give 28 one bits
    // and then 7 << 28, together 0x7FFFFFFF, the largest signed 32-bit count, with no data behind
    // it.
    huge = huge.substr(0, 1) + std::string("\xFF\xFF\xFF\xFF\x07", 5);
    A::AutomatonTables t;
    EXPECT_EQ(read_bytes(huge, true, t), 1090);
}

// An absent automaton: empty tables read back empty where it may be absent, and are refused
// where tables must be runnable.
TEST(ZubRegExprAutomatonTest, EmptyTablesReadBackOnlyWhereOptional)
{
    for (bool packed : {false, true})
    {
        const std::string bytes = write_bytes(A::AutomatonTables(), packed);
        A::AutomatonTables t;
        EXPECT_EQ(read_bytes(bytes, packed, t), 1090);
        ZubByteStream stream;
        stream.attach_memory(bytes.data(), bytes.size());
        ZubBinarySerializer context;
        context.start(&stream, false);
        context.set_packed(packed);
        // Starts from filled tables, so the read must both accept the absent automaton and clear
        // what was there. An automaton that matches nothing is a different case: it has a start
        // row and does not count as empty.
        A::AutomatonTables optional = compile(rule(word("abc"), R::nk_accept, 2));
        EXPECT_EQ(thrown_by([&] { A::serialize_optional_tables(optional, context); }).code, 0);
        EXPECT_TRUE(A::tables_empty(optional));
        EXPECT_FALSE(A::tables_empty(compile(empty())));
    }
}

// Numbering follows identifiers, classes and code points, never addresses: the same rules
// built again at other addresses serialise to the same bytes.
TEST(ZubRegExprAutomatonTest, GenerationIsDeterministic)
{
    // Each call builds a new tree, so the two compilations share no expression nodes. The sets and
    // categories overlap on purpose: characters must be split into several classes, whose
    // numbering could otherwise follow the order of addresses.
    auto rules = []
    {
        return alt(alt(rule(cat(set_of("abc"), star(set_of("abcxyz"))), R::nk_accept, 1),
                       rule(cat(category(0), star(category(1))), R::nk_accept_recorded, 2)),
                   rule(cat(set_of("0123"), rep(set_of("0123456789"), 0, 3)), R::nk_accept, 3));
    };
    const std::string first = write_bytes(compile(rules(), R::k_alphabet_unicode), true);
    // These nodes stay alive in the vector until the test ends, so the second set of rules cannot
    // reuse their memory and is built at different places on the heap.
    std::vector<NodePtr> padding;
    for (int i = 0; i < 1000; ++i)
        padding.push_back(set_of("q"));
    const std::string second = write_bytes(compile(rules(), R::k_alphabet_unicode), true);
    EXPECT_EQ(first, second);
    // Run by the next test as a child process: hand the bytes over.
    if (const char* out = std::getenv("VINDLE_TEST_TABLES_OUT"))
        vindle_test::write_file(out, first);
}

// The same rules compiled in two other processes (other heap and library addresses under
// address-space randomisation) serialise to the bytes this process wrote.
TEST(ZubRegExprAutomatonTest, GenerationIsDeterministicAcrossProcesses)
{
    vindle_test::TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    char self[4096] = {};
    // readlink adds no terminating zero. The buffer is zeroed and one byte is held back, so the
    // path is a proper C string even when it fills the rest.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    std::vector<std::string> written;
    for (int run = 0; run < 2; ++run) {
        const std::string out = dir.path + "/tables" + std::to_string(run);
        int status = -1;
        // The filter has no wildcard and names the earlier test in full, so the child does not run
        // this one and start children of its own. The output path goes over in the environment
        // variable which that test looks for.
        vindle_test::run_command("VINDLE_TEST_TABLES_OUT=" + vindle_test::shell_quoted(out) +
                                     " " + vindle_test::shell_quoted(self) + " --gtest_filter=ZubRegExprAutomatonTest.GenerationIsDeterministic"
                                     " >/dev/null 2>&1",
                                 &status);
        ASSERT_EQ(status, 0);
        written.push_back(vindle_test::read_file(out));
        // Without this check, two children that wrote nothing would give two equal empty strings
        // and the comparison below would pass.
        ASSERT_FALSE(written.back().empty());
    }
    EXPECT_EQ(written[0], written[1]);
}

// python3 decodes the serialised tables field by field in both modes: version and class
// entries in the context's mode (fixed: big-endian), the rest in packed mode, where signed
// 32-bit values are their unsigned bit pattern in signed LEB128.
TEST(ZubRegExprAutomatonTest, PythonDecodesTheSerialisedFieldsInOrder)
{
    if (vindle_test::run_command("command -v python3").empty())
        GTEST_SKIP() << "python3 is not installed";
    const A::AutomatonTables t =
        compile(alt(rule(set_of("A\xC5\x81\xC9\x81"), R::nk_accept_recorded, 9), rule(word("ab"), R::nk_accept, 3)),
                R::k_alphabet_unicode);
    ASSERT_FALSE(t.charsets.page_offsets.empty());
    std::string expected;
    auto add = [&](long long v) { expected += std::to_string(v) + " "; };
    // The expected text lists the fields in the order of the stream, with a space after each
    // value. The leading 1 is the version.
    add(1);
    add(static_cast<long long>(t.charsets.entries.size()));
    for (std::uint16_t e : t.charsets.entries)
        add(e);
    add(t.charsets.default_class);
    for (std::int32_t v : {t.charsets.lo, t.charsets.hi, t.charsets.base, t.charsets.end})
        add(v);
    add(static_cast<long long>(t.charsets.page_offsets.size()));
    for (std::int64_t o : t.charsets.page_offsets)
        add(o);
    // The script reads a single number at this place and no list behind it, so the comparison
    // holds for tables that carry 0 here.
    add(0);
    add(t.transitions.columns);
    add(static_cast<long long>(t.transitions.entries.size()));
    // Negative targets and action words are expected as their unsigned bit pattern, since the
    // script reads them as unsigned LEB128: -1 appears as 4294967295.
    for (std::int32_t e : t.transitions.entries)
        add(static_cast<std::uint32_t>(e));
    // The script shares no code with the serialiser, so an error made alike in reading and writing
    // would still show. In leb, bit 0x40 of the last byte marks a negative signed value: the
    // single byte 0x7F gives 127 - 128 = -1. The closing assert makes sure that no bytes are left
    // over.
    const std::string script = R"PY(
import sys
data = open(sys.argv[1], 'rb').read()
packed_start = sys.argv[2] == '1'
pos = 0
def leb(signed):
    global pos
    v, shift = 0, 0
    while True:
        b = data[pos]; pos += 1
        v |= (b & 0x7F) << shift; shift += 7
        if not b & 0x80:
            return v - (1 << shift) if signed and b & 0x40 else v
def uleb():
    return leb(False)
def sleb():
    return leb(True)
def fixed(n, signed):
    global pos
    v = int.from_bytes(data[pos:pos + n], 'big', signed=signed); pos += n
    return v
def s_bits(v, bits):  # a signed field's bit pattern back to its value
    return v - (1 << bits) if v >= 1 << (bits - 1) else v
out = []
if packed_start:
    out.append(s_bits(sleb(), 16)); n = s_bits(sleb(), 32); out.append(n)
    out += [uleb() for _ in range(n)]
else:
    out.append(fixed(2, True)); n = fixed(4, True); out.append(n)
    out += [fixed(2, False) for _ in range(n)]
out.append(uleb())
out += [s_bits(sleb(), 32) for _ in range(4)]
pages = s_bits(sleb(), 32); out.append(pages)
out += [sleb() for _ in range(pages)]
out.append(s_bits(sleb(), 32))
out.append(s_bits(sleb(), 32))
n = s_bits(sleb(), 32); out.append(n)
out += [uleb() for _ in range(n)]
assert pos == len(data), (pos, len(data))
print(' '.join(map(str, out)) + ' ')
)PY";
    vindle_test::TempFile program(script);
    for (bool packed : {false, true})
    {
        vindle_test::TempFile bytes(write_bytes(t, packed));
        int status = -1;
        const std::string out = vindle_test::run_command("python3 " + vindle_test::shell_quoted(program.path) + " " +
                                                             vindle_test::shell_quoted(bytes.path) + (packed ? " 1" : " 0"),
                                                         &status);
        ASSERT_EQ(status, 0) << out;
        EXPECT_EQ(out, expected + "\n") << packed;
    }
}

// Repeated afd_run with rollback over each text, as the lexers use the tables: "code
// length" per token, "-" after each text.
std::string tokens_of(const A::AutomatonTables& t, const std::vector<std::string>& texts)
{
    A::Parser parser(t);
    std::string out;
    for (const std::string& text : texts)
    {
        const ZubDescStr s = utf8(text);
        const std::uint32_t end = static_cast<std::uint32_t>(s.get_byte_length());
        std::uint32_t position = 0;
        while (position < end)
        {
            A::SMatchState match;
            ZubDescStr::Iterator cursor(s, position);
            std::int64_t budget = 1 << 30;
            A::afd_run(parser, cursor, end, budget, match);
            std::uint32_t token_end = cursor.get_byte_position();
            std::int32_t code;
            std::uint64_t length = 0;
            // A final state, or a match with nothing recorded, is decided by its own action word.
            // Otherwise the run went too far and is rolled back: with the rules of the next test,
            // "abca" is read up to "abc", the recorded code 0 lies one character back, and the
            // token ends at 3 - 1 = 2.
            if (match.action >= 0 || match.recorded < 0)
                code = A::afd_decode_action(match.action);
            else
            {
                code = A::afd_recorded_result(match, length);
                token_end -= static_cast<std::uint32_t>(length);
            }
            // An empty token would leave position where it is and the loop would never end, so it
            // is treated like a missing token. The message goes into the output, where it shows up
            // in the comparison with the other scanner.
            if (code < 0 || token_end <= position)
                return out + "no token at " + std::to_string(position);
            out += std::to_string(code) + " " + std::to_string(token_end - position) + "\n";
            position = token_end;
        }
        out += "-\n";
    }
    return out;
}

// Rules that need backing up, against the scanner flex makes of the same rules: flex
// prefers the earliest rule on ties, the tables the smallest code, so codes follow the
// rules' order.
TEST(ZubRegExprAutomatonTest, TokensAgreeWithAFlexScanner)
{
    if (vindle_test::run_command("command -v flex && command -v cc").empty())
        GTEST_SKIP() << "flex or cc is not installed";
    vindle_test::TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    vindle_test::write_file(dir.file("scan.l"), R"L(%option noyywrap nounput noinput
%%
ab      { printf("0 %d\n", (int)yyleng); }
abcd    { printf("1 %d\n", (int)yyleng); }
[a-d]   { printf("2 %d\n", (int)yyleng); }
\n      { printf("-\n"); }
%%
int main(void) { return yylex(); }
)L");
    // Four letters in texts of 1 to 12 characters make prefixes such as "abc" without a 'd'
    // common. Those are the cases where the scanner must give back characters it has already read.
    std::mt19937 random(4);
    std::vector<std::string> texts;
    std::string input;
    for (int i = 0; i < 10000; ++i)
    {
        std::string text;
        for (unsigned n = 1 + random() % 12; n > 0; --n)
            text += static_cast<char>('a' + random() % 4);
        texts.push_back(text);
        // The newline separates the texts for flex and keeps a token from running into the next
        // text. Its rule prints "-", the mark tokens_of writes after each text.
        input += text + "\n";
    }
    vindle_test::write_file(dir.file("input.txt"), input);
    int status = -1;
    const std::string q = vindle_test::shell_quoted(dir.path);
    const std::string flex_out = vindle_test::run_command(
        "cd " + q + " && flex -o scan.c scan.l && cc -O2 -o scan scan.c && ./scan < input.txt", &status);
    ASSERT_EQ(status, 0) << flex_out;

    // All three rules are recorded accepts, since "a" can grow into "ab" and "ab" into "abcd". The
    // codes 0, 1 and 2 are the numbers printed by the actions in scan.l.
    NodePtr rules = alt(alt(rule(word("ab"), R::nk_accept_recorded, 0), rule(word("abcd"), R::nk_accept_recorded, 1)),
                        rule(set_of("abcd"), R::nk_accept_recorded, 2));
    const std::string ours = tokens_of(compile(rules), texts);
    EXPECT_EQ(ours.size(), flex_out.size());
    // Compares with == inside EXPECT_TRUE so that a failure prints the first 200 characters of
    // each side and not both outputs of 10000 texts.
    EXPECT_TRUE(ours == flex_out) << ours.substr(0, 200) << "\n---\n" << flex_out.substr(0, 200);
}
} // namespace
