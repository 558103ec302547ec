// Three-way blocks and merges checked against GNU diff3 and git merge-file on generated
// families whose lines are distinct except where both sides make the same change.
#include "Zub/zublib/diff/ZubLCSDiff.h"

#include "tests/Zub/zublib/diff/MergeSupport.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"
#include "tests/support/ThreeWayFamily.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace vindle_test;

namespace
{
using Range6 = std::array<int32_t, 6>; // ancestor, left, right: start and end each

// "1:2,3c" is [1, 3), "2:2a" is [2, 2).
void parse_range(const std::string& line, int32_t& start, int32_t& end)
{
    // For "1:2,3c" the part after the colon is "2,3c": the kind is 'c' and the numbers are 2 and
    // 3, giving start 1 and end 3. The file number in front is left to the caller.
    const size_t colon = line.find(':');
    const std::string spec = line.substr(colon + 1);
    const char kind = spec.back();
    const std::string numbers = spec.substr(0, spec.size() - 1);
    const size_t comma = numbers.find(',');
    const int32_t a = std::stoi(numbers.substr(0, comma));
    // A single number stands for one line, so "2:5c" gives [4, 5).
    const int32_t b = comma == std::string::npos ? a : std::stoi(numbers.substr(comma + 1));
    if (kind == 'a')
        start = end = a;
    else
    {
        start = a - 1;
        end = b;
    }
}

// The blocks of `diff3 LEFT BASE RIGHT` (file 1 the left text, 2 the ancestor, 3 the right).
std::vector<Range6> diff3_blocks(const std::string& output)
{
    std::vector<Range6> blocks;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line))
    {
        // A prefix test, because diff3 appends a file number when only one file differs, as in
        // "====1". The new block starts as zeros and the range lines that follow fill it.
        if (line.rfind("====", 0) == 0)
        {
            blocks.push_back({});
            continue;
        }
        // Skips the copied text lines, which diff3 indents by two spaces, so their second
        // character is never a colon.
        if (line.size() < 3 || line[1] != ':' || blocks.empty())
            continue;
        const int file = line[0] - '0';
        // diff3 numbers the files left, ancestor, right, while the row holds ancestor, left,
        // right.
        const int slot = file == 2 ? 0 : file == 1 ? 2 : 4;
        parse_range(line, blocks.back()[size_t(slot)], blocks.back()[size_t(slot + 1)]);
    }
    return blocks;
}

struct SFiles
{
    explicit SFiles(const SThreeWayFamily& family)
    {
        base = dir.path + "/base";
        left = dir.path + "/left";
        right = dir.path + "/right";
        write_lines(base, family.ancestor);
        write_lines(left, family.left);
        write_lines(right, family.right);
    }
    std::string git_merge(const char* options) const
    {
        int status = -1;
        // The labels replace the temporary paths in the markers, which makes the output comparable
        // with fixed marker lines, and -p prints the result instead of overwriting the left file.
        // The exit status is not checked, since it is nonzero whenever conflicts remain.
        return run_command("git merge-file -p " + std::string(options) +
                               " -L L -L B -L R " + left + " " + base + " " + right,
                           &status);
    }
    TempDir dir;
    std::string base, left, right;
};

void check_family(const SThreeWayFamily& family, bool clean)
{
    SFiles files(family);
    SMergeInputs in(family.ancestor, family.left, family.right);
    ASSERT_EQ(0, in.code);

    CombStorage<ZubLCSDiff::SConflict> blocks;
    ASSERT_EQ(0, ZubLCSDiff::compute_conflicts(in.list_a, in.list_b, blocks, false));
    std::vector<Range6> ours;
    for (uint32_t i = 0; i < blocks.nb_elem(); ++i)
    {
        const auto& b = blocks[i];
        // Copied out here because the merge below reuses the block list and leaves just the
        // unresolved conflicts in it.
        ours.push_back({b.start[0], b.end[0], b.start[1], b.end[1], b.start[2], b.end[2]});
    }
    int status = -1;
    const std::string normal =
        run_command("diff3 " + files.left + " " + files.base + " " + files.right, &status);
    EXPECT_EQ(diff3_blocks(normal), ours);
    EXPECT_FALSE(ours.empty());

    CombStorage<Segment> output;
    const int32_t order[3] = {1, 0, 2};
    ASSERT_EQ(0, ZubLCSDiff::compute_3ways_merge(in.lists, in.input_array(), output, blocks, 1, 0,
                                                 false, 3, order, 43));
    const std::string git = files.git_merge("--diff3");
    EXPECT_EQ(count_conflicts(git), blocks.nb_elem());
    const std::string gnu = run_command("diff3 -m -E " + files.left + " " + files.base + " " +
                                        files.right, &status);
    EXPECT_EQ(count_conflicts(gnu), blocks.nb_elem());
    // git's own markers in the positions that order (1, 0, 2) and flags 43 give.
    const Lines merged = render(output, in.texts,
                                {"||||||| B", "<<<<<<< L", "", "=======", "", ">>>>>>> R"});
    // Compared inside EXPECT_TRUE so that a failure does not print both complete texts.
    EXPECT_TRUE(joined(merged) == git) << "merged text differs from git merge-file --diff3";
    if (!clean)
    {
        // Guards against a generated family with too few conflicts to test anything.
        EXPECT_GE(blocks.nb_elem(), 10u);
    }
    if (clean)
    {
        EXPECT_EQ(0u, blocks.nb_elem());
        // Without conflicts there are no markers, so the plain git merge and the diff3 merge must
        // both equal our text.
        EXPECT_TRUE(joined(merged) == files.git_merge(""));
        EXPECT_TRUE(joined(merged) == gnu);
    }
}
} // namespace

TEST(ZubLCSDiffMergePeer, SmallFamiliesMatchDiff3AndGit)
{
    // Dense sites, so that changes touch and overlap in every way.
    for (uint64_t seed = 1; seed <= 6; ++seed)
    {
        SCOPED_TRACE(seed);
        check_family(three_way_family(seed, 400, 60, 10, 10), false);
    }
}

TEST(ZubLCSDiffMergePeer, ThreeWayFamilyMatchesDiff3AndGit)
{
    check_family(three_way_family(35, 100000, 500, 10, 10), false);
    // The clean family also reaches the comparison with the unmarked merges.
    check_family(three_way_family(36, 100000, 500, 0, 10, true), true);
}
