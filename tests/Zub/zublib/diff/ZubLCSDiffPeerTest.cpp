// The line comparison engine against GNU diff, git diff and GNU patch on generated inputs:
// exact change lists where the longest common subsequence is unique, minimal edit counts,
// and valid scripts on inputs with many repeats.
#include "Zub/zublib/diff/ZubLCSDiff.h"

#include "tests/support/LCSInputs.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <unordered_map>

using vindle_test::ChangeList;
using vindle_test::Lines;
using vindle_test::run_command;
using vindle_test::shell_quoted;
using Change = ZubLCSDiff::SChange;

namespace
{
using ScratchDir = vindle_test::TempDir;

// GNU normal output converted to changes: "l1[,l2]cr1[,r2]" and the "a" and "d" forms.
ChangeList parse_normal_diff(const std::string& output)
{
    // Hunk headers count lines from 1 with inclusive ranges, while a Change holds counts and
    // zero-based starts in the order inserted, deleted, line0, line1, ignored.
    ChangeList changes;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line))
    {
        // A hunk header is the only kind of line that starts with a digit. The "<" and ">" text
        // lines and the "---" separators are skipped here.
        if (line.empty() || !isdigit(static_cast<unsigned char>(line[0])))
            continue;
        const size_t op = line.find_first_of("acd");
        // Without a comma the range is one line, so "7" gives 7 and 7 while "3,5" gives 3 and 5.
        // substr(0, npos) then takes the whole text.
        auto range = [](const std::string& text, long& first, long& last) {
            const size_t comma = text.find(',');
            first = std::stol(text.substr(0, comma));
            last = comma == std::string::npos ? first : std::stol(text.substr(comma + 1));
        };
        long l1, l2, r1, r2;
        range(line.substr(0, op), l1, l2);
        range(line.substr(op + 1), r1, r2);
        Change c;
        switch (line[op])
        {
        case 'c':
            // "5,6c8" gives two deleted lines at 4 and one inserted line at 7. Each count is last
            // - first + 1 because both ends belong to the range.
            c = Change{int32_t(r2 - r1 + 1), int32_t(l2 - l1 + 1), int32_t(l1 - 1), int32_t(r1 - 1), 0};
            break;
        case 'a':
            // For an insertion l1 is the line after which the text goes, so it is already the
            // zero-based insertion point: "2a3,4" gives Change{2, 0, 2, 2, 0}. Subtracting 1 here
            // would move the change up a line.
            c = Change{int32_t(r2 - r1 + 1), 0, int32_t(l1), int32_t(r1 - 1), 0};
            break;
        default:
            // A deletion mirrors that on the right side: "3,4d2" deletes two lines at 2, and r1 is
            // kept as it is, giving line1 = 2.
            c = Change{0, int32_t(l2 - l1 + 1), int32_t(l1 - 1), int32_t(r1), 0};
            break;
        }
        changes.push_back(c);
    }
    return changes;
}

// Lines of `output` that begin with one of the two prefixes.
uint64_t count_prefixed(const std::string& output, char first, char second, int skip_headers)
{
    uint64_t count = 0;
    std::istringstream in(output);
    std::string line;
    int headers = 0;
    while (std::getline(in, line))
    {
        // The file headers would otherwise count as one deletion and one insertion. Only the first
        // `skip_headers` of them are dropped, because later on a deleted line whose own text
        // begins with "-- " also prints as "--- " and has to count.
        if (headers < skip_headers && (line.rfind("--- ", 0) == 0 || line.rfind("+++ ", 0) == 0))
        {
            ++headers;
            continue;
        }
        if (!line.empty() && (line[0] == first || line[0] == second))
            ++count;
    }
    return count;
}

// Counts deleted plus inserted lines. Normal output has no file headers, and its "---" separators
// start with neither prefix, so nothing needs skipping.
uint64_t gnu_edit_count(const std::string& a, const std::string& b, bool minimal)
{
    const std::string out = run_command(std::string("diff ") + (minimal ? "--minimal " : "") +
                                        shell_quoted(a) + " " + shell_quoted(b));
    return count_prefixed(out, '<', '>', 0);
}

// -U0 leaves out context lines. The two headers skipped are "--- " and "+++ "; the "diff", "index"
// and "@@" lines start with neither prefix.
uint64_t git_edit_count(const std::string& a, const std::string& b, bool minimal)
{
    const std::string out =
        run_command(std::string("git diff --no-index --no-color -U0 ") +
                    (minimal ? "--minimal " : "") + shell_quoted(a) + " " + shell_quoted(b));
    return count_prefixed(out, '-', '+', 2);
}

// Each call uses a new engine, so no comparison can lean on state from an earlier one. A failing
// code is reported without stopping, and the list is still returned.
ChangeList engine_changes(const Lines& a, const Lines& b)
{
    ZubLCSDiff engine;
    ChangeList changes;
    EXPECT_EQ(0, vindle_test::compare_lines(engine, a, b, changes));
    return changes;
}

// Applies the engine's script with GNU patch and compares the result with `b`.
void expect_patch_rebuilds(const ScratchDir& dir, const Lines& a, const Lines& b,
                           const ChangeList& changes)
{
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(vindle_test::write_lines(dir.file("old"), a));
    ASSERT_TRUE(vindle_test::write_lines(dir.file("new"), b));
    {
        // The inner scope closes the stream, so the whole patch is on disk before the command
        // below reads it.
        std::ofstream patch(dir.file("p"), std::ios::binary);
        patch << vindle_test::render_normal_patch(a, b, changes);
    }
    int status = -1;
    // The steps are chained with &&, so a failing cd, a rejected hunk or one differing byte each
    // give a nonzero status. Writing to "out" keeps "old" as it was.
    run_command("cd " + shell_quoted(dir.path) +
                    " && patch -s -o out old < p && cmp -s out new && echo ok",
                &status);
    EXPECT_EQ(0, status) << "patch did not rebuild the right side";
}
} // namespace

TEST(ZubLCSDiffPeer, SameChangesAsGnuDiffWhereTheCommonSubsequenceIsUnique)
{
    ScratchDir dir;
    ASSERT_FALSE(dir.path.empty());
    // The sizes and edit fractions run from nearly equal texts (2000 lines, 0.01) to nearly
    // rewritten ones (40 lines, 0.9).
    const struct
    {
        uint64_t seed;
        size_t lines;
        double fraction;
    } cases[] = {{1, 50, 0.2}, {2, 300, 0.05}, {3, 2000, 0.01}, {4, 2000, 0.3}, {5, 5000, 0.5},
                 {6, 40, 0.9}};
    for (const auto& c : cases)
    {
        const auto pair = vindle_test::edited_family(c.seed, c.lines, c.fraction);
        ASSERT_TRUE(vindle_test::write_lines(dir.file("a"), pair.a));
        ASSERT_TRUE(vindle_test::write_lines(dir.file("b"), pair.b));
        const ChangeList gnu = parse_normal_diff(
            run_command("diff " + shell_quoted(dir.file("a")) + " " + shell_quoted(dir.file("b"))));
        const ChangeList mine = engine_changes(pair.a, pair.b);
        // Comparing whole lists checks where each change is placed and in which order, beyond how
        // many lines it touches.
        EXPECT_EQ(gnu, mine) << "seed " << c.seed;
        // The optimal count comes from the generator, so this check does not depend on GNU diff.
        EXPECT_EQ(uint64_t(pair.optimal), vindle_test::edit_count(mine)) << "seed " << c.seed;
    }
}

TEST(ZubLCSDiffPeer, OptimalCountsOnLargeFamilies)
{
    ScratchDir dir;
    ASSERT_FALSE(dir.path.empty());
    const struct
    {
        const char* name;
        vindle_test::SGeneratedPair pair;
    } families[] = {{"1 %", vindle_test::edited_family(21, 100000, 0.01)},
                    {"half edited", vindle_test::edited_family(22, 100000, 0.5)},
                    {"every line changed", vindle_test::every_line_changed(23, 100000)}};
    for (const auto& family : families)
    {
        const ChangeList mine = engine_changes(family.pair.a, family.pair.b);
        // The script must be valid before its size means something: a list that skipped a
        // difference could show a low count. An empty string means no problem was found.
        ASSERT_EQ("", vindle_test::check_edit_script(family.pair.a, family.pair.b, mine));
        const uint64_t count = vindle_test::edit_count(mine);
        EXPECT_EQ(uint64_t(family.pair.optimal), count) << family.name;
        ASSERT_TRUE(vindle_test::write_lines(dir.file("a"), family.pair.a));
        ASSERT_TRUE(vindle_test::write_lines(dir.file("b"), family.pair.b));
        // Both tools run without --minimal here, and their counts are still expected to equal the
        // optimum on these families.
        EXPECT_EQ(count, gnu_edit_count(dir.file("a"), dir.file("b"), false)) << family.name;
        EXPECT_EQ(count, git_edit_count(dir.file("a"), dir.file("b"), false)) << family.name;
    }
}

TEST(ZubLCSDiffPeer, MinimalOnSmallRandomInputs)
{
    // Up to 60 lines per side where no line occurs more than 5 times on a side: nothing is
    // set aside as too frequent and the search stays far below its cost limit.
    ScratchDir dir;
    ASSERT_FALSE(dir.path.empty());
    std::mt19937_64 rng(31);
    int compared = 0;
    // Rejected draws do not advance the counter, so exactly 120 pairs are compared however many
    // are thrown away.
    while (compared < 120)
    {
        // The alphabet has 12 to 21 texts. With 12 of them, a 60-line side passes the filter below
        // only if each text occurs exactly 5 times, so long sides are often redrawn.
        const size_t alphabet = 12 + rng() % 10;
        auto draw = [&](size_t n) {
            Lines lines(n);
            for (auto& line : lines)
                line = "l" + std::to_string(rng() % alphabet);
            return lines;
        };
        // The length runs from 0 to 60, so empty sides can occur as well.
        const Lines a = draw(rng() % 61);
        Lines b;
        if (rng() % 2)
            b = draw(rng() % 61);
        else
            for (const auto& line : a) // a related side: kept, dropped or replaced lines
            {
                // Four picks in six keep the line, one replaces it and one drops it. Nothing is
                // inserted on its own, so a related side is at most as long as `a`.
                const unsigned pick = unsigned(rng() % 6);
                if (pick < 4)
                    b.push_back(line);
                else if (pick == 4)
                    b.push_back("l" + std::to_string(rng() % alphabet));
            }
        // Returns the highest number of occurrences of one text, and 0 for an empty side.
        auto max_count = [](const Lines& lines) {
            std::unordered_map<std::string, int> counts;
            int most = 0;
            for (const auto& line : lines)
                most = std::max(most, ++counts[line]);
            return most;
        };
        if (max_count(a) > 5 || max_count(b) > 5)
            continue;
        ++compared;
        const ChangeList mine = engine_changes(a, b);
        ASSERT_EQ("", vindle_test::check_edit_script(a, b, mine));
        ASSERT_TRUE(vindle_test::write_lines(dir.file("a"), a));
        ASSERT_TRUE(vindle_test::write_lines(dir.file("b"), b));
        const uint64_t count = vindle_test::edit_count(mine);
        // Both tools are asked for a minimal script here, so equality means the engine's own
        // script is minimal too.
        ASSERT_EQ(gnu_edit_count(dir.file("a"), dir.file("b"), true), count) << compared;
        ASSERT_EQ(git_edit_count(dir.file("a"), dir.file("b"), true), count) << compared;
    }
}

TEST(ZubLCSDiffPeer, PatchRebuildsInputsWithManyRepeats)
{
    ScratchDir dir;
    ASSERT_FALSE(dir.path.empty());
    const auto handful = vindle_test::handful_family(41, 200000, 8, 20000);
    // With many repeats several scripts can be equally good, so the list is not compared with GNU
    // diff. It has to be valid and to rebuild the right side.
    ChangeList changes = engine_changes(handful.a, handful.b);
    EXPECT_EQ("", vindle_test::check_edit_script(handful.a, handful.b, changes));
    expect_patch_rebuilds(dir, handful.a, handful.b, changes);

    // One long line compared word by word and character by character.
    const auto [left, right] = vindle_test::long_line_family(42, 200000, 20, 200);
    // Each word or blank becomes an item of its own and is written as one line, so the same
    // line-based patch check serves for text inside a line.
    const Lines words0 = vindle_test::split_words_and_blanks(left);
    const Lines words1 = vindle_test::split_words_and_blanks(right);
    changes = engine_changes(words0, words1);
    EXPECT_EQ("", vindle_test::check_edit_script(words0, words1, changes));
    expect_patch_rebuilds(dir, words0, words1, changes);
    // Splitting into characters leaves few distinct items with many occurrences, a harder case
    // than the words above.
    const Lines chars0 = vindle_test::split_chars(left);
    const Lines chars1 = vindle_test::split_chars(right);
    changes = engine_changes(chars0, chars1);
    EXPECT_EQ("", vindle_test::check_edit_script(chars0, chars1, changes));
    expect_patch_rebuilds(dir, chars0, chars1, changes);
}
