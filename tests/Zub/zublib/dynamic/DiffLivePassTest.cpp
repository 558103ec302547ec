// Two texts compared live through the controller's demands, its pool and the application of
// results, driven by the test pass until no demand is active: the pair's changes are those
// of the direct run of each matcher, also after edits made while comparisons run.
#include "tests/support/LivePass.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{

using vindle_test::LiveComparison;
using Range = vindle_test::PoolController::Range;

// Two texts of about 1 MB: 18,000 lines against a copy with 1 % of them edited.
const vindle_test::SGeneratedPair& megabyte_lines()
{
    static const vindle_test::SGeneratedPair lines = vindle_test::edited_family(11, 18000, 0.01);
    return lines;
}

// No demand is active, nothing runs, nothing is left to compare or detail, the changes
// rebuild the second text, and (`exact`) they are those of the direct run over the texts.
void expect_compared_as_directly(LiveComparison& live, const std::string& a, const std::string& b,
                                 uint32_t code, bool exact = true)
{
    EXPECT_TRUE(live.demand->inactive);
    EXPECT_TRUE(live.comparison_providers.is_empty());
    EXPECT_TRUE(live.is_settled());
    const std::vector<Range> changes = live.pair_changes();
    EXPECT_TRUE(vindle_test::rebuilt(a, b, changes) == b);
    if (!exact)
        return;
    std::vector<Range> direct;
    ASSERT_EQ(vindle_test::direct_changes(a, b, code, direct).code(), 0);
    EXPECT_EQ(changes.size(), direct.size());
    EXPECT_TRUE(changes == direct);
}

TEST(DiffLivePassTest, TheSatisfiedDemandLeavesThePairComparedAsTheDirectRunComparesIt)
{
    const std::string a = vindle_test::joined(megabyte_lines().a);
    const std::string b = vindle_test::joined(megabyte_lines().b);
    ASSERT_GT(a.size(), 1000000u);
    for (uint32_t code : {vindle_test::positional_code, vindle_test::rolling_hash_code})
    {
        SCOPED_TRACE(code);
        LiveComparison live(a, b, code);
        ASSERT_TRUE(live.run_until_satisfied());
        expect_compared_as_directly(live, a, b, code);
    }
}

// 1,000 random edits of both texts, ten between two passes while the pass's comparison runs:
// results are carried through them or dropped and compared again, and once no demand is
// active no range is left uncompared. The positional matcher pairs bytes by offset, so its
// edits keep the lengths, and its changes are a fresh comparison of the final texts. The
// rolling hash gets any edit; it details the changes an edit merged over their own ranges,
// where it may find a common stretch shorter than a whole-text run's minimal match, so its
// changes are checked for what they rebuild, not for equality.
TEST(DiffLivePassTest, EditsMadeWhileComparisonsRunLeaveNoRangeUncompared)
{
    for (uint32_t code : {vindle_test::positional_code, vindle_test::rolling_hash_code})
    {
        SCOPED_TRACE(code);
        std::mt19937_64 rng(159 + code);
        LiveComparison live(vindle_test::joined(megabyte_lines().a),
                            vindle_test::joined(megabyte_lines().b), code);
        int made = 0, in_flight = 0;
        while (made < 1000)
        {
            live.launch_pass();
            in_flight += live.comparison_providers.is_empty() ? 0 : 1;
            for (int k = 0; k < 10; ++k, ++made)
            {
                const int f = int(rng() % 2);
                const std::string& text = live.texts[f];
                const unsigned long long start = 1 + rng() % text.size();
                const unsigned long long removed = rng() % std::min<size_t>(9, text.size() - start + 1);
                const size_t length =
                    code == vindle_test::positional_code ? size_t(removed) : size_t(rng() % 9);
                std::string inserted;
                while (inserted.size() < length)
                    inserted.push_back("ab\n"[rng() % 3]);
                live.edit(f, start, removed, inserted);
            }
            ASSERT_TRUE(live.wait_pass());
        }
        EXPECT_GT(in_flight, 50);
        ASSERT_TRUE(live.run_until_satisfied());
        expect_compared_as_directly(live, live.texts[0], live.texts[1], code,
                                    code == vindle_test::positional_code);
    }
}

// 200 numbered lines (2,000 bytes), and a copy with a few bytes changed at 1,000.
std::string numbered_lines()
{
    std::string text;
    for (int i = 0; i < 200; ++i)
    {
        const std::string n = std::to_string(1000 + i);
        text += "line " + n + "\n";
    }
    return text;
}

std::string with_changed_middle()
{
    std::string text = numbered_lines();
    text.replace(1000, 3, "xyz");
    return text;
}

// Each case holds a comparison in flight while edits are made, so that its result is checked
// against them and carried onto the edited text: after the pass settles, every change the
// edits left needing details has been detailed, and the changes are those of a fresh
// comparison of the final texts.
TEST(DiffLivePassTest, ResultsCarriedThroughEditsLeaveNoEditUncompared)
{
    const std::string a = numbered_lines(), b = with_changed_middle();
    {
        SCOPED_TRACE("a detailing comparison overtaken by edits outside its range");
        LiveComparison live(a, b, vindle_test::positional_code);
        // The whole comparison runs while 1,200 bytes are overwritten: its result stays valid,
        // and the overwritten stretch becomes one change that needs details.
        ASSERT_TRUE(live.launch_pass());
        live.edit(0, 100, 1200, std::string(1200, 'q'));
        ASSERT_TRUE(live.wait_pass());
        // Its detailing runs while two bytes outside that stretch are overwritten; its result
        // is carried past them.
        ASSERT_TRUE(live.launch_pass());
        ASSERT_FALSE(live.comparison_providers.is_empty());
        live.edit(0, 50, 1, "z");
        live.edit(0, 1800, 1, "z");
        ASSERT_TRUE(live.wait_pass());
        ASSERT_TRUE(live.run_until_satisfied());
        expect_compared_as_directly(live, live.texts[0], live.texts[1],
                                    vindle_test::positional_code);
    }
    {
        SCOPED_TRACE("a whole comparison whose carried changes repeat the excerpt's at both ends");
        LiveComparison live(a, b, vindle_test::positional_code);
        ASSERT_TRUE(live.run_until_satisfied());
        // Compared again over the whole text for an edit made while nothing runs, with one edit
        // near either end while that comparison runs: the excerpt and the carried result both
        // hold those two edits as equal changes needing details.
        live.edit(0, 600, 2, "zz");
        ASSERT_TRUE(live.launch_pass());
        ASSERT_FALSE(live.comparison_providers.is_empty());
        live.edit(0, 50, 1, "z");
        live.edit(0, 1950, 1, "z");
        ASSERT_TRUE(live.wait_pass());
        ASSERT_TRUE(live.run_until_satisfied());
        expect_compared_as_directly(live, live.texts[0], live.texts[1],
                                    vindle_test::positional_code);
    }
}

} // namespace
