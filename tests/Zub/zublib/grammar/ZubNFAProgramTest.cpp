// NFA programs: compiled instruction sequences, runs with captures and priorities,
// placeholder expansion, dynamic sets, the stored form (and refused stored programs), and
// python3's re as the leftmost-priority oracle over random patterns.
#include "Zub/zublib/grammar/ZubNFAProgram.h"
#include "Zub/zublib/grammar/ZubMultiStateLexer.h"

#include "tests/Zub/zublib/grammar/RegExprTrees.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <tuple>

namespace
{
using namespace regexpr_test;
namespace N = Zub::Compiler::RegExpr::NFA;
using vindle_test::thrown_by;
using vindle_test::utf8;

// The lexer's dynamic codes: the sets of the lexeme and the part, then their complements.
constexpr N::SCodeRange k_dynamic = Zub::Compiler::LexicalAnalysis::k_dynamic_codes;

N::SProgram compile(const NodePtr& tree)
{
    N::SProgram program;
    // The canonical tree is a temporary that lives until the end of this statement, which is long
    // enough for build to read it through the raw pointer. Passing k_dynamic makes codes in that
    // range compile to kind 4 instead of plain characters.
    N::SProgram::build(R::canonicalize_keep_sets(tree).pointer(), program, k_dynamic);
    return program;
}

using Ins = std::tuple<int, int, int, std::uint32_t, std::int32_t>; // kind, flag, slot, value, target
// Flattens a program into tuples that gtest can compare and that can be written as literals. In
// the expected listings kind 1 is a character, 2 a set by index, 3 a category, 4 a dynamic code, 5
// the match, 6 a jump, 7 a split between the next instruction and the target, and 9 a save into a
// slot. Fields that a kind does not use are 0.
std::vector<Ins> listing(const N::SProgram& p)
{
    std::vector<Ins> out;
    for (std::uint32_t i = 0; i < p.instructions.nb_elem(); ++i)
    {
        const N::Instruction& in = p.instructions[i];
        out.emplace_back(in.kind, in.flag, in.slot, in.value, in.target);
    }
    return out;
}

struct SRun
{
    // One answer per call of step, so the length also shows where the run stopped.
    std::vector<bool> steps;                 // the answers of the steps, in order
    std::vector<unsigned long long> captures; // of the last match; empty when none
    // Kept apart from captures, because a program without groups can match and still have no
    // captures.
    bool matched = false;
};

// Runs from `start` over the text (then the step on -1), stopping as soon as a step says so.
SRun run(const N::SProgramView& view, const std::u32string& text, N::Parser::DynamicCharSetTest* test = nullptr,
         std::uint64_t start = 0)
{
    N::Parser parser;
    parser.setup(view, test);
    N::Parser::SThreadLists lists;
    parser.start(lists, start);
    N::CaptureArray match;
    SRun r;
    std::uint64_t position = start;
    bool done = false;
    for (char32_t c : text)
    {
        // The position passed is the one after the character, so a save made in this step holds an
        // end offset: after the first character from start 0 it is 1.
        done = parser.step(++position, static_cast<std::int32_t>(c), match, lists);
        r.steps.push_back(done);
        if (done)
            break;
    }
    // The end of the text consumes nothing, so the position stays. This step is skipped when an
    // earlier one has already ended the run.
    if (!done)
        r.steps.push_back(parser.step(position, -1, match, lists));
    // The array's block, not its element count, tells whether there was a match; the count is 0
    // for a match without groups too.
    r.matched = match.block() != nullptr;
    for (std::uint32_t i = 0; i < match.nb_elem(); ++i)
        r.captures.push_back(match[i]);
    return r;
}
SRun run(const N::SProgram& program, const std::u32string& text, N::Parser::DynamicCharSetTest* test = nullptr)
{
    return run(program.view(), text, test);
}

TEST(NFAProgram, CompilesStarsAlternationsGroupsAndSharedSets)
{
    // The split at 0 enters the body at 1 or leaves to 3; the jump at 2 goes back to the split.
    // The lazy form differs in the split's flag, which is 1.
    EXPECT_EQ(listing(compile(star(ch('a')))),
              (std::vector<Ins>{{7, 0, 0, 0, 3}, {1, 0, 0, 'a', 0}, {6, 0, 0, 0, 0}, {5, 0, 0, 0, 0}}));
    EXPECT_EQ(std::get<1>(listing(compile(star(ch('a'), true)))[0]), 1);
    // The split tries 1 first and 3 second, and the jump at 2 carries the first branch over the
    // second to the match at 4.
    EXPECT_EQ(listing(compile(alt(ch('a'), ch('b')))),
              (std::vector<Ins>{{7, 0, 0, 0, 3}, {1, 0, 0, 'a', 0}, {6, 0, 0, 0, 4}, {1, 0, 0, 'b', 0}, {5, 0, 0, 0, 0}}));
    // Group g saves its start in slot 2g and its end in slot 2g + 1, so group 0 needs two slots.
    const N::SProgram group = compile(marked(ch('x'), 0));
    EXPECT_EQ(listing(group),
              (std::vector<Ins>{{9, 0, 0, 0, 0}, {1, 0, 0, 'x', 0}, {9, 0, 1, 0, 0}, {5, 0, 0, 0, 0}}));
    EXPECT_EQ(group.slot_count, 2);

    // One set object used twice, a second set, a category, a dynamic code.
    NodePtr digits = set_of("0123456789");
    NodePtr letters = set_of("abcx");
    // The digits node occurs twice but is stored once: the first and third instructions both name
    // set 0, and letters becomes set 1.
    const N::SProgram sets = compile(cat(cat(digits, letters), cat(cat(digits, category(0)), ch(0xE004))));
    const auto l = listing(sets);
    ASSERT_EQ(l.size(), 6u);
    EXPECT_EQ(l[0], Ins(2, 0, 0, 0, 0));
    EXPECT_EQ(l[1], Ins(2, 0, 0, 1, 0));
    EXPECT_EQ(l[2], Ins(2, 0, 0, 0, 0));
    EXPECT_EQ(l[3], Ins(3, 0, 0, 0, 0));
    EXPECT_EQ(l[4], Ins(4, 0, 0, 0xE004, 0));
    // Each entry is the end of that set's stretch in bounds: set 0 has entries 0 and 1, set 1 has
    // entries 2 to 5.
    const std::vector<unsigned> ends(sets.set_ends.data(), sets.set_ends.data() + sets.set_ends.nb_elem());
    EXPECT_EQ(ends, (std::vector<unsigned>{2, 6}));
    // Bounds come in pairs, the first character and the one after the last. The letters "abcx"
    // form two runs, a to c and x alone, hence four bounds.
    const std::vector<unsigned> bounds(sets.bounds.data(), sets.bounds.data() + sets.bounds.nb_elem());
    EXPECT_EQ(bounds, (std::vector<unsigned>{'0', '9' + 1, 'a', 'c' + 1, 'x', 'x' + 1}));
}

TEST(NFAProgram, RefusesNodeKindsItCannotCompile)
{
    for (std::int32_t kind : {R::nk_group, R::nk_repeat, R::nk_accept, R::nk_accept_recorded, R::nk_accept_immediate})
    {
        NodePtr n = R::new_node(kind);
        // Only these two kinds get a child here; the accept kinds stay leaves.
        if (kind == R::nk_group || kind == R::nk_repeat)
            n->set_child(0, ch('a').pointer());
        n->maximum = 1;
        n->minimum = 1;
        N::SProgram program;
        // The tree goes straight to build, so canonicalization has no chance to rewrite the node
        // first. The node is the second child of a concatenation, so the refusal has to come from
        // below the root.
        EXPECT_EQ(thrown_by([&] { N::SProgram::build(cat(ch('a'), n).pointer(), program, k_dynamic); }).code, 1003)
            << kind;
    }
}

TEST(NFAProgram, RunsWithCapturesAndPriorities)
{
    // The third character, b, leaves no thread alive and ends the run. The end of the group is 2,
    // the position after the last a, not that of the step which noticed the end.
    const N::SProgram greedy = compile(marked(star(ch('a')), 0));
    const SRun aab = run(greedy, U"aab");
    EXPECT_EQ(aab.steps, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(aab.captures, (std::vector<unsigned long long>{0, 2}));

    const N::SProgram ab_a = compile(marked(alt(word("ab"), ch('a')), 0));
    const SRun ab = run(ab_a, U"ab");
    // Nothing can follow "ab" in this pattern, yet the second step still answers false; the step
    // on -1 ends the run.
    EXPECT_EQ(ab.steps, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(ab.captures, (std::vector<unsigned long long>{0, 2}));
    // The preferred branch "ab" dies at c, so the match of the second branch, found after one
    // character, is the one that remains.
    EXPECT_EQ(run(ab_a, U"ac").captures, (std::vector<unsigned long long>{0, 1}));

    // The list empties at the third character: the last match found (at 2) stays.
    const SRun cut = run(compile(marked(star(ch('a'), false), 0)), U"aaxaa");
    // Three answers for five characters: the run stops at x and the last two letters are never
    // looked at.
    EXPECT_EQ(cut.steps, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(cut.captures, (std::vector<unsigned long long>{0, 2}));
    // A lazy star takes the exit first: the empty match wins.
    EXPECT_EQ(run(compile(marked(star(ch('a'), true), 0)), U"aa").captures, (std::vector<unsigned long long>{0, 0}));
    // No match at all.
    EXPECT_FALSE(run(compile(word("ab")), U"ax").matched);
    // Sets and categories: bounds are half-open.
    const N::SProgram digits = compile(marked(star(set_of("0123456789")), 0));
    // The colon follows 9 in ASCII, so it equals the set's upper bound and must be left out.
    EXPECT_EQ(run(digits, U"09:").captures, (std::vector<unsigned long long>{0, 2}));
    EXPECT_EQ(run(compile(marked(star(category(0)), 0)), U"ABc").captures, (std::vector<unsigned long long>{0, 2}));
}

TEST(NFAProgram, ExpandsPlaceholders)
{
    // (x | P) y*, P a placeholder: the jump and the star's targets follow the text.
    const N::SProgram source = compile(cat(alt(ch('x'), ch(0xE001)), star(ch('y'))));
    // The placeholder compiles as an ordinary character, kind 1, since 0xE001 is not among the
    // dynamic codes. The later expectations are this listing with shifted targets.
    ASSERT_EQ(listing(source), (std::vector<Ins>{{7, 0, 0, 0, 3},
                                                 {1, 0, 0, 'x', 0},
                                                 {6, 0, 0, 0, 4},
                                                 {1, 0, 0, 0xE001, 0},
                                                 {7, 0, 0, 0, 7},
                                                 {1, 0, 0, 'y', 0},
                                                 {6, 0, 0, 0, 4},
                                                 {5, 0, 0, 0, 0}}));
    // The length starts at -1 and the expansion fills it in, which is checked below.
    N::SLiteralPlaceholder end{0xE001, utf8("end"), -1};
    FixedStorageS<N::Instruction> expanded;
    // Starts at a value the program cannot yield, so the 0 expected below shows that the call
    // wrote it.
    std::uint16_t slots = 99;
    N::SProgram::expand_placeholders(source, &end, 1, expanded, slots);
    EXPECT_EQ(slots, 0);
    EXPECT_EQ(end.length, 3);
    N::SProgram copy;
    // Only the instructions are moved; the source uses no sets, so the empty set tables of the
    // copy do no harm when it runs.
    copy.instructions.move_from(expanded);
    // Three instructions replace one, so targets behind the placeholder grow by 2: the jump from 4
    // to 6, the star's exit from 7 to 9 and its way back from 4 to 6. The first split's target
    // stays 3, now the first letter of the text.
    EXPECT_EQ(listing(copy), (std::vector<Ins>{{7, 0, 0, 0, 3},
                                               {1, 0, 0, 'x', 0},
                                               {6, 0, 0, 0, 6},
                                               {1, 0, 0, 'e', 0},
                                               {1, 0, 0, 'n', 0},
                                               {1, 0, 0, 'd', 0},
                                               {7, 0, 0, 0, 9},
                                               {1, 0, 0, 'y', 0},
                                               {6, 0, 0, 0, 6},
                                               {5, 0, 0, 0, 0}}));
    EXPECT_EQ(run(copy, U"endyy").captures, std::vector<unsigned long long>{});
    EXPECT_TRUE(run(copy, U"endyy").matched);

    // An empty text: the instruction disappears and the split's target (3) is now the star.
    N::SLiteralPlaceholder none{0xE001, ZubDescStr(), -1};
    N::SProgram::expand_placeholders(source, &none, 1, expanded, slots);
    copy.instructions.move_from(expanded);
    // With one instruction less, the targets behind it shrink by 1: 4 becomes 3 and 7 becomes 6.
    EXPECT_EQ(listing(copy), (std::vector<Ins>{{7, 0, 0, 0, 3},
                                               {1, 0, 0, 'x', 0},
                                               {6, 0, 0, 0, 3},
                                               {7, 0, 0, 0, 6},
                                               {1, 0, 0, 'y', 0},
                                               {6, 0, 0, 0, 3},
                                               {5, 0, 0, 0, 0}}));
    // A code without a record stays a character.
    N::SLiteralPlaceholder other{0xE002, utf8("zz"), -1};
    N::SProgram::expand_placeholders(source, &other, 1, expanded, slots);
    copy.instructions.move_from(expanded);
    EXPECT_EQ(listing(copy), listing(source));
}

TEST(NFAProgram, DynamicSetsTestTheCapturedTexts)
{
    const ZubDescStr texts[2] = {utf8("<<"), utf8("")};
    N::TrivialDynamicCharSetTest test;
    // Codes count up from each base by text index: 0xE003 and 0xE004 are the sets of texts 0 and
    // 1, 0xE005 and 0xE006 their complements.
    test.setup(texts, 2, 0xE003, 0xE005);
    EXPECT_TRUE(test.test(0xE003, '<'));
    EXPECT_FALSE(test.test(0xE003, '>'));
    EXPECT_FALSE(test.test(0xE005, '<'));
    EXPECT_TRUE(test.test(0xE005, '>'));
    EXPECT_FALSE(test.test(0xE004, '<'));
    EXPECT_TRUE(test.test(0xE006, '<'));
    // With two texts the last complement is 0xE006, so this is the first code with nothing behind
    // it.
    const auto missing = thrown_by([&] { test.test(0xE007, '<'); });
    EXPECT_EQ(missing.code, 1003);
    EXPECT_EQ(missing.message, "dynamic character set with code 0xE007 does not exist");

    // In a program: a run of characters not in the lexeme.
    const N::SProgram program = compile(marked(star(ch(0xE005)), 0));
    // The run ends at "<", which is in the lexeme; the c after it does not count although it is
    // outside the lexeme.
    EXPECT_EQ(run(program, U"ab<c", &test).captures, (std::vector<unsigned long long>{0, 2}));
    // Without a test object the program still compiles and starts; the error comes once the run
    // has to decide a dynamic set.
    const auto untested = thrown_by([&] { run(program, U"ab"); });
    EXPECT_EQ(untested.code, 1003);
    EXPECT_EQ(untested.message, "program uses dynamic charset but no test function is provided");
}

// Writes the program in the packed or the fixed form and returns the raw bytes. The parameter is
// not const because the same serialize function also reads, with the direction set by the flag
// given to start.
std::string write_program(N::SProgram& program, bool packed)
{
    ZubByteStream stream;
    ZubBinarySerializer context;
    context.start(&stream, true);
    context.set_packed(packed);
    N::SProgram::serialize(program, context);
    EXPECT_EQ(context.is_packed(), packed);
    std::uint64_t length = 0;
    stream.get_length(length);
    std::string bytes(length, '\0');
    if (length)
        stream.read(0, bytes.data(), length);
    return bytes;
}
// Reads a program from bytes and returns the error code, 0 when nothing was thrown. The packed
// flag must equal the one used for writing. The stream is attached to the caller's bytes, which
// outlive it here.
int read_program(const std::string& bytes, bool packed, N::SProgram& program)
{
    ZubByteStream stream;
    stream.attach_memory(bytes.data(), bytes.size());
    ZubBinarySerializer context;
    context.start(&stream, false);
    context.set_packed(packed);
    return thrown_by([&] { N::SProgram::serialize(program, context); }).code;
}

TEST(NFAProgram, StoredFormReadsBackEqual)
{
    // Mixes sets, an alternation, a lazy star, a group and the highest Unicode code point, so that
    // many fields hold values other than 0. The group is number 1, so its saves use slots 2 and 3.
    N::SProgram program = compile(cat(marked(alt(set_of("xyz"), star(set_of("0123"), true)), 1), ch(0x10FFFF)));
    for (bool packed : {true, false})
    {
        const std::string bytes = write_program(program, packed);
        N::SProgram back;
        EXPECT_EQ(read_program(bytes, packed, back), 0);
        EXPECT_TRUE(back == program) << packed;
        // Cut just after the instructions: the slot count and set tables stay empty.
        N::SProgram probe;
        const std::uint32_t n = program.instructions.nb_elem();
        std::size_t cut = 0;
        // Searches for the shortest prefix that yields the full instruction count. Shorter
        // prefixes may fail, and their error codes are ignored on purpose.
        for (; cut <= bytes.size(); ++cut)
        {
            N::SProgram partial;
            read_program(bytes.substr(0, cut), packed, partial);
            if (partial.instructions.nb_elem() == n)
                break;
        }
        ASSERT_LT(cut, bytes.size());
        N::SProgram partial;
        // A stream that ends exactly here is accepted without an error, but the result is not
        // equal to the full program.
        EXPECT_EQ(read_program(bytes.substr(0, cut), packed, partial), 0);
        EXPECT_EQ(partial.set_ends.nb_elem(), 0u);
        EXPECT_EQ(partial.bounds.nb_elem(), 0u);
        EXPECT_FALSE(partial == program);
    }
    // Fixed form: the instruction count is four big-endian bytes, the fields compact.
    const std::string fixed = write_program(program, false);
    // The explicit length 3 is needed because a string built from the literal alone would end at
    // its first zero byte. The single last byte suffices as the count is far below 256.
    EXPECT_EQ(fixed.substr(0, 4), std::string("\0\0\0", 3) + char(program.instructions.nb_elem()));
    // Equality sees every field.
    N::SProgram other = compile(cat(marked(alt(set_of("xyz"), star(set_of("0123"), true)), 1), ch(0x10FFFE)));
    EXPECT_FALSE(other == program);
}

TEST(NFAProgram, RefusesStoredProgramsThatReadOutsideThemselves)
{
    N::SProgram program = compile(cat(star(set_of("ab")), ch('c')));
    const std::string good = write_program(program, true);
    struct SCase
    {
        const char* what;
        std::uint32_t index;
        N::Instruction change;
    };
    // The indexes refer to the five instructions of (set)* c: split to 3, set 0, jump to 0, the
    // character c, match. So target 40 is outside, set 7 does not exist beside the single set 0,
    // slot 3 is too high in a program without groups, and replacing the match at 4 lets a run go
    // past the end.
    const SCase cases[] = {
        {"jump past the end", 2, {6, 0, 0, 0, 40}},
        {"negative split target", 0, {7, 0, 0, 0, -1}},
        {"unknown set", 1, {2, 0, 0, 7, 0}},
        {"save beyond the slots", 3, {9, 0, 3, 0, 0}},
        {"unknown kind", 3, {0, 0, 0, 0, 0}},
        {"last instruction falls off", 4, {1, 0, 0, 'c', 0}},
    };
    for (const SCase& c : cases)
    {
        // Compiled afresh for each case, so that only one instruction is wrong at a time.
        N::SProgram bad = compile(cat(star(set_of("ab")), ch('c')));
        bad.instructions[c.index] = c.change;
        N::SProgram back;
        // Writing takes the bad program as it is; the refusal comes from the checks on reading.
        EXPECT_EQ(read_program(write_program(bad, true), true, back), 1090) << c.what;
        EXPECT_EQ(back.instructions.nb_elem(), 0u) << c.what;
    }
    // A huge count in a short stream is refused before anything is allocated.
    std::string huge = good;
    // The packed form begins with the instruction count in a single byte; a longer encoding of a
    // far larger count takes its place.
    huge.replace(0, 1, "\xFF\xFF\xFF\xFF\x0F");
    N::SProgram back;
    EXPECT_EQ(read_program(huge, true, back), 1090);
    // A bound count beyond the data, after instructions that read well: nothing stays.
    const std::string tail("\x00\x01\x02\x02\x61\x63", 6);
    // Pins the layout the next line relies on: the last three bytes are the bound count and the
    // two bounds of the set, 'a' and 'b' + 1. The length 6 is given because the text begins with a
    // zero byte.
    ASSERT_EQ(good.substr(good.size() - 6), tail);
    std::string long_bounds = good.substr(0, good.size() - 3) + "\xFF\xFF\x0F\x61\x63";
    EXPECT_EQ(read_program(long_bounds, true, back), 1090);
    // The instructions had been read without trouble, so they have to be cleared again when the
    // later table fails.
    EXPECT_EQ(back.instructions.nb_elem(), 0u);
    EXPECT_EQ(back.set_ends.nb_elem(), 0u);
}

// ---- python3's re as the oracle ----------------------------------------------------------

// A random pattern over {a, b, c} as a tree and as python text at once. Groups are
// numbered in the order of their opening parenthesis; star bodies always consume.
struct SRandomPattern
{
    // Shared between the patterns, so each new one continues the random sequence instead of
    // repeating the last.
    std::mt19937& random;
    // Starts at 1 because group 0 is put around the whole tree by the caller. In the end it is the
    // number of groups including that one.
    int groups = 1;

    // A number from 0 to n - 1; n must be above 0.
    int pick(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }

    // Builds the tree and the text side by side from the same draws. The size is a budget shared
    // out among the parts, and nullable reports whether the pattern can match the empty text,
    // which the star case needs to know about its body.
    std::pair<NodePtr, std::string> make(int size, bool& nullable)
    {
        if (size <= 1)
        {
            const char c = static_cast<char>('a' + pick(3));
            nullable = false;
            return {ch(static_cast<unsigned char>(c)), std::string(1, c)};
        }
        switch (pick(5))
        {
        case 0: // star
        {
            bool body_nullable = false;
            auto [body, text] = make(size - 1, body_nullable);
            // The appended letter makes each pass consume: a body such as (?:a)* becomes
            // (?:(?:a)*)a.
            if (body_nullable)
            {
                body = cat(body, ch('a'));
                text = "(?:" + text + ")a";
            }
            const bool lazy = pick(2);
            nullable = true;
            return {star(body, lazy), "(?:" + text + ")*" + (lazy ? "?" : "")};
        }
        case 1: // capture group
        {
            // The number is taken before the body is made, so an outer group is numbered ahead of
            // the groups inside it, as python does.
            const int g = groups++;
            auto [body, text] = make(size - 1, nullable);
            return {marked(body, g), "(" + text + ")"};
        }
        case 2: // alternation
        {
            // Between 1 and size - 1, so both sides get at least 1; the size is at least 2 here.
            const int left = 1 + pick(size - 1);
            bool n1 = false, n2 = false;
            // The two sides are made in separate statements, left first, which fixes the order of
            // the draws and of the group numbers.
            auto [a, ta] = make(left, n1);
            auto [b, tb] = make(size - left, n2);
            nullable = n1 || n2;
            return {alt(a, b), "(?:" + ta + "|" + tb + ")"};
        }
        // Takes two of the five draws, so concatenations are twice as likely as each other form.
        default: // concatenation
        {
            const int left = 1 + pick(size - 1);
            bool n1 = false, n2 = false;
            auto [a, ta] = make(left, n1);
            auto [b, tb] = make(size - left, n2);
            nullable = n1 && n2;
            return {cat(a, b), "(?:" + ta + tb + ")"};
        }
        }
    }
};

TEST(NFAProgramPeer, FinalCapturesEqualPythonMatchSpans)
{
    if (vindle_test::run_command("command -v python3").empty())
        GTEST_SKIP() << "python3 is not installed";
    std::mt19937 random(141);
    struct SCase
    {
        N::SProgram program;
        std::string text;
        int groups;
    };
    std::vector<SCase> cases;
    std::string input;
    for (int i = 0; i < 10000; ++i)
    {
        SRandomPattern maker{random};
        bool nullable = false;
        // Sizes run from 2 to 11, and the subjects below have 0 to 8 letters.
        auto [tree, text] = maker.make(2 + maker.pick(10), nullable);
        std::string subject;
        for (int k = maker.pick(9); k > 0; --k)
            subject += static_cast<char>('a' + maker.pick(3));
        cases.push_back({compile(marked(tree, 0)), subject, maker.groups});
        // The outer parentheses are the counterpart of group 0, so python's group n + 1 is the
        // tree's group n. Tab and line feed can serve as separators since patterns and subjects
        // never contain them.
        input += "(" + text + ")\t" + subject + "\n";
    }
    vindle_test::TempFile file(input);
    // Only the line feed is stripped, so an empty subject still leaves its tab and split gives two
    // fields. re.match is tied to the start but not to the end of the text, like run. Python gives
    // -1 for a group that took no part; max turns it into the 0 that the captures hold.
    const std::string script = R"PY(
import re, sys
for line in open(sys.argv[1]):
    pattern, text = line.rstrip('\n').split('\t')
    m = re.match(pattern, text)
    if not m:
        print('none')
    else:
        print(' '.join('%d %d' % (max(a, 0), max(b, 0)) for a, b in (m.span(g) for g in range(1, m.re.groups + 1))))
)PY";
    vindle_test::TempFile program(script);
    const std::string out = vindle_test::run("python3 " + vindle_test::shell_quoted(program.path) + " " +
                                             vindle_test::shell_quoted(file.path));
    std::istringstream lines(out);
    int compared = 0;
    for (const SCase& c : cases)
    {
        std::string expected;
        // The script prints one line per case in input order, so a missing line means that it
        // stopped early.
        ASSERT_TRUE(std::getline(lines, expected));
        std::u32string text(c.text.begin(), c.text.end());
        const SRun r = run(c.program, text);
        std::string got = "none";
        if (r.matched)
        {
            got.clear();
            // Slots lie in the order start, end, group by group, which is the order the script
            // prints.
            for (std::size_t k = 0; k < r.captures.size(); ++k)
                got += (k ? " " : "") + std::to_string(r.captures[k]);
            // Groups beyond the highest one the program saves are unset: 0 0.
            for (int g = static_cast<int>(r.captures.size() / 2); g < c.groups; ++g)
                got += " 0 0";
        }
        ASSERT_EQ(got, expected) << "text " << c.text << " case " << compared;
        ++compared;
    }
    EXPECT_EQ(compared, 10000);
}
} // namespace
