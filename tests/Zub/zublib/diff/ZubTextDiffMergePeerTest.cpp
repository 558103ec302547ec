// The text comparison engine against GNU diff (line changes, -I), and its merges against git
// merge-file and GNU diff3, on generated texts whose lines are distinct.
#include "Zub/zublib/diff/ZubTextDiffMerge.h"

#include "tests/Zub/zublib/diff/MergeSupport.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"
#include "tests/support/ThreeWayFamily.h"
#include "tests/support/ZubTestText.h"

#include <gtest/gtest.h>

using namespace vindle_test;
using Merge = ZubTextDiffMerge;

namespace
{
// Copies the list in ascending line order, as rendering a patch from top to bottom needs. The
// first two entries decide: a descending line0 means the list runs backwards and is reversed
// whole, so it must be ordered one way throughout.
ChangeList forward_changes(const CombStorage<Change>& list)
{
    ChangeList out = to_vector(list);
    if (out.size() > 1 && out[0].line0 > out[1].line0)
        out = ChangeList(out.rbegin(), out.rend());
    return out;
}

// Each call overwrites the files a and b, so one TempDir serves several comparisons. The options
// are pasted unquoted, so "-I IGN" reaches diff as two arguments.
std::string gnu_diff(const TempDir& dir, const Lines& a, const Lines& b, const std::string& options)
{
    const std::string pa = dir.path + "/a", pb = dir.path + "/b";
    write_lines(pa, a);
    write_lines(pb, b);
    int status = -1;
    return run_command("diff " + options + " " + pa + " " + pb, &status);
}
} // namespace

TEST(ZubTextDiffMergePeer, LineChangesEqualGnuDiff)
{
    TempDir dir;
    for (uint64_t seed = 1; seed <= 3; ++seed)
    {
        const SGeneratedPair pair = edited_family(seed, 5000, 0.05);
        Merge merge;
        ASSERT_EQ(0, merge.realize_diff(utf8(joined(pair.a)), utf8(joined(pair.b)), 0,
                                        SLCSTextDiffOptions(), nullptr, {}, {}, {}));
        const ChangeList changes = forward_changes(merge.get_context()->changes[2]);
        // Checks the script's length against the generator's own figure, independently of what
        // diff prints.
        EXPECT_EQ(int64_t(edit_count(changes)), pair.optimal);
        // The text arrays hold each line with its line end; the patch shows them without.
        EXPECT_TRUE(render_normal_patch(pair.a, pair.b, changes) == gnu_diff(dir, pair.a, pair.b, ""))
            << seed;
    }
}

TEST(ZubTextDiffMergePeer, IgnoredChangesEqualGnuDiffI)
{
    TempDir dir;
    SGeneratedPair pair = edited_family(9, 3000, 0.1);
    // Half the new lines carry the pattern.
    std::set<std::string> old_lines(pair.a.begin(), pair.a.end());
    // Lines also found in the old text keep their wording, so they still match; a new line at
    // index 4 gets the prefix, one at index 5 doesn't.
    for (size_t i = 0; i < pair.b.size(); ++i)
        if (!old_lines.count(pair.b[i]) && i % 2 == 0)
            pair.b[i] = "IGN " + pair.b[i];
    auto* file = new Merge::SFileAddendum;
    file->ignore_lines_matching = utf8("IGN");
    const ZubSmartPtr<Merge::SFileAddendum> ignore(file);
    Merge merge;
    ASSERT_EQ(0, merge.realize_diff(utf8(joined(pair.a)), utf8(joined(pair.b)), 0,
                                    SLCSTextDiffOptions(), nullptr, {}, ignore, ignore));
    ChangeList kept;
    size_t ignored = 0;
    // Ignored changes stay in the engine's list, flagged, while diff -I prints nothing for them;
    // they are dropped here before the patches are compared.
    for (const auto& c : forward_changes(merge.get_context()->changes[2]))
    {
        if (c.is_ignored())
            ++ignored;
        else
            kept.push_back(c);
    }
    // Without enough ignored changes the patch comparison below would pass without exercising the
    // pattern.
    EXPECT_GT(ignored, 10u);
    EXPECT_TRUE(render_normal_patch(pair.a, pair.b, kept) == gnu_diff(dir, pair.a, pair.b, "-I IGN"));
}

TEST(ZubTextDiffMergePeer, MergeOutcomeEqualsGitAndDiff3)
{
    for (bool clean : {false, true})
    {
        const SThreeWayFamily family = three_way_family(clean ? 12 : 11, 100000, 500,
                                                        clean ? 0 : 10, 10, clean);
        TempDir dir;
        const std::string base = dir.path + "/base", left = dir.path + "/left",
                          right = dir.path + "/right";
        write_lines(base, family.ancestor);
        write_lines(left, family.left);
        write_lines(right, family.right);
        int status = -1;
        // With -p git prints the merge instead of overwriting the left file, which diff3 still has
        // to read unmerged.
        const std::string git = run_command(
            "git merge-file -p --diff3 " + left + " " + base + " " + right, &status);
        // Both tools take the ancestor as the second file, whereas realize_3ways_merge takes it
        // first.
        const std::string gnu = run_command("diff3 -m -E " + left + " " + base + " " + right);
        Merge merge;
        const int code = merge.realize_3ways_merge(
            utf8(joined(family.ancestor)), utf8(joined(family.left)), utf8(joined(family.right)),
            0, SLCSTextDiffOptions(), nullptr, nullptr, nullptr);
        // 1088 reports a finished merge that has conflicts, 0 one that has none.
        EXPECT_EQ(clean ? 0 : 1088, code);
        EXPECT_EQ(code == 0, count_conflicts(git) == 0);
        EXPECT_EQ(count_conflicts(git), merge.get_context()->conflicts.nb_elem());
        EXPECT_EQ(count_conflicts(gnu), merge.get_context()->conflicts.nb_elem());
    }
}
