// The change mover and the change joiner over word-broken text arrays, through the engine
// and on change vectors directly.
#include "Zub/zublib/diff/ZubLCSTextArrayChangeJoiner.h"
#include "Zub/zublib/diff/ZubLCSTextArrayChangeMover.h"
#include "Zub/zublib/diff/ZubLCSTextArrayInput.h"

#include "Zub/zublib/diff/ZubTextBreakingDefaultWordAlgorithm.h"
#include "tests/support/LCSInputs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Change = ZubLCSDiff::SChange;
using vindle_test::ChangeList;

ZubDescStr text(const std::string& s)
{
    return ZubDescStr(s.data(), s.size(), ZubEnc::utf8);
}

// Breaks `content` into word tokens, so "one to" gives "one", " " and "to", and the token numbers
// in the tests below count blanks and line ends as tokens of their own.
ZubSmartPtr<ZubLCSTextArrayInput> words(const std::string& content)
{
    // Both sides of a comparison must use the same comparator, so one static instance serves every
    // input; with `true` it keeps "to" and "TO" apart, which the joiner tests rely on.
    static ZubSmartPtr<ZubLCSTextArrayInput::Comparator> comparator(
        new ZubLCSTextArrayInput::CaseComparator(true));
    auto* array = new ZubTextArray;
    array->set_algorithm(
        ZubSmartPtr<ZubTextBreaking::Algorithm>(new ZubTextBreaking::DefaultWordAlgorithm));
    EXPECT_EQ(0, array->set_text(text(content)).code());
    ZubSmartPtr<ZubLCSTextArrayInput> input(new ZubLCSTextArrayInput);
    input->set_array(array, true, false);
    input->comparator = comparator;
    input->side_options.prepare();
    return input;
}

// A null mover or joiner leaves that step out, which gives the tests a baseline. In the expected
// changes the first number counts tokens found only in `b`, the second those found only in `a`.
ChangeList compare(const std::string& a, const std::string& b, ZubLCSDiff::ChangeMover* mover,
                   ZubLCSDiff::ChangeJoiner* joiner)
{
    auto left = words(a), right = words(b);
    ZubLCSDiff engine;
    ZubLCSDiff::SComputeOptions options;
    options.forward_order = true;
    options.mover = mover;
    options.joiner = joiner;
    CombStorage<Change> list;
    EXPECT_EQ(0, engine.compute_difference(*left, *right, list, nullptr, &options));
    return vindle_test::to_vector(list);
}

// Line ends get priority 0 and a space -1, so a run that can reach both a line end and a space
// settles after the line end.
void line_terminators(ZubLCSTextArrayChangeMover& mover)
{
    CZUBList<SLCSTextDiffOptions::STerminatorWithPriority> list;
    const std::pair<const char*, int32_t> items[] = {{"\r", 0}, {"\n", 0}, {" ", -1}};
    for (const auto& [t, priority] : items)
        list.AddTail(SLCSTextDiffOptions::STerminatorWithPriority{text(t), priority});
    ASSERT_TRUE(mover.setup(&list, true));
}
} // namespace

TEST(ZubLCSTextArrayChangeMover, RunsMoveUpToPreferredTerminators)
{
    ZubLCSTextArrayChangeMover mover;
    line_terminators(mover);
    EXPECT_EQ(ChangeList{(Change{4, 0, 4, 4, 0})}, compare("p\nq r", "p\nq X\nq r", nullptr, nullptr));
    // The inserted run "X\nq " at 4 may slide up while its last token equals the token before it:
    // " ", then "q", then "\n" match, so starts 4 to 1 are possible. Start 2 follows the line end
    // and wins over start 4, which follows a space.
    EXPECT_EQ(ChangeList{(Change{4, 0, 2, 2, 0})}, compare("p\nq r", "p\nq X\nq r", &mover, nullptr));
    // Only space-ended tokens within reach: after the farthest of them.
    EXPECT_EQ(ChangeList{(Change{2, 0, 4, 4, 0})}, compare("a a b", "a a a b", nullptr, nullptr));
    // Starts 4 and 2 both follow a space; 2 is the farther one.
    EXPECT_EQ(ChangeList{(Change{2, 0, 2, 2, 0})}, compare("a a b", "a a a b", &mover, nullptr));
    // A run whose last token differs from the token before it stays.
    EXPECT_EQ(ChangeList{(Change{1, 0, 2, 2, 0})}, compare("p\nq", "p\n-q", &mover, nullptr));
    // Without terminators nothing moves.
    ZubLCSTextArrayChangeMover idle;
    // Setup with no list still succeeds, and the run then stays where the engine put it.
    ASSERT_TRUE(idle.setup(nullptr, false));
    EXPECT_EQ(ChangeList{(Change{4, 0, 4, 4, 0})}, compare("p\nq r", "p\nq X\nq r", &idle, nullptr));
}

TEST(ZubLCSTextArrayChangeJoiner, ShortGapsJoin)
{
    // The gap must count fewer than 3 characters: " to " counts 2 and joins the changes into one
    // of five tokens, while " too " counts 3 and keeps them apart.
    ZubLCSTextArrayChangeJoiner joiner(3);
    EXPECT_EQ(ChangeList{(Change{5, 5, 0, 0, 0})}, compare("one to two", "ONE to TWO", nullptr, &joiner));
    EXPECT_EQ((ChangeList{Change{1, 1, 0, 0, 0}, Change{1, 1, 4, 4, 0}}),
              compare("one too two", "ONE too TWO", nullptr, &joiner));
    // Spaces and tabs do not count; line ends do.
    EXPECT_EQ(1u, compare("one \t to\t two", "ONE \t to\t TWO", nullptr, &joiner).size());
    // The line end counts as one character: "\nt " makes 2 and joins, "\nto " makes 3 and does
    // not.
    EXPECT_EQ(1u, compare("one\nt two", "ONE\nt TWO", nullptr, &joiner).size());
    EXPECT_EQ(2u, compare("one\nto two", "ONE\nto TWO", nullptr, &joiner).size());
    // No gap counts fewer than 0 characters, so a limit of 0 turns joining off.
    ZubLCSTextArrayChangeJoiner off(0);
    EXPECT_EQ(2u, compare("one to two", "ONE to TWO", nullptr, &off).size());
}

TEST(ZubLCSTextArrayChangeJoiner, AbsorbsTheGapBeforeTheFirstChange)
{
    // On change vectors: the engine's edge trimming would give the gap back.
    auto left = words("to one"), right = words("to ONE");
    ZubLCSDiff::Input* inputs[2] = {left.pointer(), right.pointer()};
    // The vectors hold one unchanged flag before the first token and one after the last, hence
    // five flags for three tokens and the `+ 1` below. Only token 2, "one" against "ONE", starts
    // out changed.
    bool flags0[] = {false, false, false, true, false};
    bool flags1[] = {false, false, false, true, false};
    bool* changed[2] = {flags0 + 1, flags1 + 1};
    ZubLCSTextArrayChangeJoiner(0).join_changes(inputs, changed);
    EXPECT_FALSE(flags0[1]);
    // The leading gap "to " counts 2, under the limit, so tokens 0 and 1 become changed on both
    // sides.
    ZubLCSTextArrayChangeJoiner(3).join_changes(inputs, changed);
    EXPECT_TRUE(flags0[1] && flags0[2] && flags1[1] && flags1[2]);
}

TEST(ZubLCSTextArrayChangeMover, AReplacementMovesOnlySideZero)
{
    // On change vectors: "a a a b" has the run "a " at tokens 4 and 5 replaced by "- -"
    // (tokens 4 and 5 of "a a --b").
    auto left = words("a a a b"), right = words("a a --b");
    // The engine is bypassed here, so the test supplies the token classes itself: 0 is "a", 1 a
    // space, 2 "b" and 3 "-", and equal numbers stand for equal tokens.
    ZubLCSDiff::SSideInfo sides[2];
    for (unsigned c : {0u, 1u, 0u, 1u, 0u, 1u, 2u})
        sides[0].equivs.push(c);
    for (unsigned c : {0u, 1u, 0u, 1u, 3u, 3u, 2u})
        sides[1].equivs.push(c);
    // Seven tokens with a spare flag at each end; indexes 5 and 6 are tokens 4 and 5.
    bool flags0[] = {false, false, false, false, false, true, true, false, false};
    bool flags1[] = {false, false, false, false, false, true, true, false, false};
    bool* changed[2] = {flags0 + 1, flags1 + 1};
    ZubLCSDiff::Input* inputs[2] = {left.pointer(), right.pointer()};
    const ZubLCSDiff::SSideInfo* side_infos[2] = {&sides[0], &sides[1]};
    ZubLCSTextArrayChangeMover mover;
    line_terminators(mover);
    mover.move_changes(inputs, changed, side_infos);
    // Side 0's run now starts after the farthest space within reach; side 1's stays.
    EXPECT_EQ((std::vector<bool>{false, false, true, true, false, false, false}),
              std::vector<bool>(flags0 + 1, flags0 + 8));
    // The run "- -" ends in class 3 but follows class 1, so it cannot slide.
    EXPECT_EQ((std::vector<bool>{false, false, false, false, true, true, false}),
              std::vector<bool>(flags1 + 1, flags1 + 8));
}
