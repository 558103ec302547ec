// RegExpr languages against python3's re: random trees over {a, b, c}, their canonical
// forms and their mirrors, printed and run by re.fullmatch on every string up to length 6.
#include "tests/Zub/zublib/grammar/RegExprTrees.h"

#include <gtest/gtest.h>

namespace
{
using namespace regexpr_test;

TEST(ZubRegExprLanguageTest, PrintedTreesCanonicalFormsAndMirrorsMatchPythonRe)
{
    if (vindle_test::run_command("command -v python3").empty())
        GTEST_SKIP() << "python3 is not installed";
    const std::vector<std::u32string> strings = all_strings(U"abc", 6);
    std::vector<std::u32string> reversed;
    for (std::u32string s : strings)
        reversed.emplace_back(s.rbegin(), s.rend());

    std::mt19937 random(137);
    struct Sample
    {
        NodePtr tree, canonical, mirrored;
    };
    std::vector<Sample> samples;
    std::vector<std::string> patterns;
    for (int i = 0; i < 1000; ++i)
    {
        Sample s;
        s.tree = random_tree(random, 1 + static_cast<int>(random() % 8));
        // Trees with sets need the form that keeps them; without, both forms agree.
        s.canonical = R::canonicalize_keep_sets(s.tree);
        if (pattern(s.tree).find('[') == std::string::npos)
        {
            EXPECT_EQ(shape(R::canonicalize(s.tree)), shape(s.canonical));
        }
        s.mirrored = R::mirror(s.tree);
        patterns.insert(patterns.end(), {pattern(s.tree), pattern(s.canonical), pattern(s.mirrored)});
        samples.push_back(std::move(s));
    }
    const std::vector<std::string> out = python_languages(patterns);
    ASSERT_EQ(out.size(), 3 * samples.size());
    std::size_t line = 0;
    int nonempty = 0, slow = 0;
    for (const Sample& s : samples)
    {
        const std::string& tree_line = out[line++];
        const std::string& canonical_line = out[line++];
        const std::string& mirrored_line = out[line++];
        const std::string expected = bits(language(s.tree, strings));
        const std::string label = pattern(s.tree) + "  " + shape(s.tree);
        auto python_agrees = [&](const std::string& line, const std::string& want, const std::string& what)
        {
            if (line == "slow")
                ++slow;
            else
                EXPECT_EQ(line, want) << label << "  " << what;
        };
        python_agrees(tree_line, expected, "tree");
        EXPECT_EQ(bits(language(s.canonical, strings)), expected) << label;
        python_agrees(canonical_line, expected, "canonical " + pattern(s.canonical));
        // The mirror accepts the reversed strings.
        EXPECT_EQ(bits(language(s.mirrored, reversed)), expected) << label;
        python_agrees(mirrored_line, bits(language(s.mirrored, strings)), "mirror " + pattern(s.mirrored));
        nonempty += expected.find('1') != std::string::npos && expected != std::string(expected.size(), '1');
    }
    // The trees are neither all empty nor all universal languages.
    EXPECT_GT(nonempty, 500);
    EXPECT_LT(slow, 30);
}
} // namespace
