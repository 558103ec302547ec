// The three-way schema's decision against GNU diff3 -m -E and git merge-file -p on
// one-line files: every combination of left changed, right changed and left
// equal to right gives the couple states those files have; a conflict block
// appears exactly when the schema answers a conflict, and otherwise the text
// the peers keep is the side the schema prefers. diff3 runs with -E: plain -m
// (its -A) also brackets the changes both sides made alike, which are no
// conflict.
#include "Zub/zublib/dynamic/MergeSchema.h"

#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zub::Differentiation::DynamicText;
using namespace vindle_test;

namespace
{
TEST(MergeSchemaPeerTest, ThreeWayDecisionsAgreeWithDiff3AndGitMergeFile)
{
    struct Case
    {
        const char* left;
        const char* ancestor;
        const char* right;
    };
    const std::vector<Case> cases = {
        {"a\n", "a\n", "a\n"}, // nothing changed
        {"b\n", "a\n", "a\n"}, // left changed
        {"a\n", "a\n", "c\n"}, // right changed
        {"b\n", "a\n", "b\n"}, // both changed alike
        {"b\n", "a\n", "c\n"}, // both changed apart
    };
    FourWayMergeSchema schema;
    FourWayMergeSchema::SConfiguration c;
    c.left = 0;
    c.right = 1;
    c.ancestor = 2;
    c.preferred_file = EMergeSchemaLeft;
    schema.set_up(c);

    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string left = dir.path + "/left", base = dir.path + "/base",
                      right = dir.path + "/right";
    for (const Case& k : cases)
    {
        write_file(left, k.left);
        write_file(base, k.ancestor);
        write_file(right, k.right);
        const std::string l = k.left, a = k.ancestor, r = k.right;
        // Couples (left, ancestor), (ancestor, right), (left, right).
        const uint32_t states[3] = {uint32_t(l == a), uint32_t(a == r), uint32_t(l == r)};
        uint32_t side = 99;
        const uint32_t decision = schema.get_merge_decision(states, side);
        ASSERT_NE(decision, uint32_t(EMergeUndecided));

        int status = -1;
        const std::string gnu = run_command("diff3 -m -E " + left + " " + base + " " + right, &status);
        const std::string git = run_command(
            "git merge-file -p -L L -L B -L R " + left + " " + base + " " + right, &status);
        for (const std::string& merged : {gnu, git})
        {
            const bool conflict = merged.find("<<<<<<<") != std::string::npos;
            EXPECT_EQ(conflict, decision == EMergeConflict) << l << a << r << merged;
            if (decision == EMergeFromPreferredSide)
            {
                ASSERT_TRUE(side == 0 || side == 2);
                EXPECT_EQ(merged, side == 0 ? l : r) << l << a << r;
            }
        }
    }
}
} // namespace
