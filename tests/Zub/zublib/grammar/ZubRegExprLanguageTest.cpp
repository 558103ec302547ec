// RegExpr languages against python3's re: random trees over {a, b, c}, their canonical
// forms and their mirrors, printed and run by re.fullmatch on every string up to length 6.
#include "tests/Zub/zublib/grammar/RegExprTrees.h"

#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>
#include <sstream>

namespace
{
using namespace regexpr_test;

std::string bits(const std::vector<bool>& language)
{
    std::string out;
    for (bool b : language)
        out += b ? '1' : '0';
    return out;
}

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
    std::string patterns;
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
        patterns += pattern(s.tree) + "\n" + pattern(s.canonical) + "\n" + pattern(s.mirrored) + "\n";
        samples.push_back(std::move(s));
    }
    vindle_test::TempFile input(patterns);
    const std::string script = R"PY(
import itertools, re, signal, sys
strings = ['']
for n in range(1, 7):
    strings += [''.join(p) for p in itertools.product('abc', repeat=n)]
# Nested quantifiers can make re backtrack for minutes: such a pattern is given up.
class Slow(Exception):
    pass
def give_up(*_):
    raise Slow()
signal.signal(signal.SIGALRM, give_up)
for line in open(sys.argv[1], encoding='utf-8'):
    try:
        r = re.compile(line.rstrip('\n'))
        signal.setitimer(signal.ITIMER_REAL, 0.25)
        result = ''.join('1' if r.fullmatch(s) else '0' for s in strings)
        signal.setitimer(signal.ITIMER_REAL, 0)
        print(result)
    except re.error as e:
        print('error', e)
    except Slow:
        print('slow')
)PY";
    vindle_test::TempFile program(script);
    int status = -1;
    const std::string out = vindle_test::run_command(
        "python3 " + vindle_test::shell_quoted(program.path) + " " + vindle_test::shell_quoted(input.path), &status);
    ASSERT_EQ(status, 0) << out;
    std::istringstream lines(out);
    std::string tree_line, canonical_line, mirrored_line;
    int nonempty = 0, slow = 0;
    for (const Sample& s : samples)
    {
        ASSERT_TRUE(std::getline(lines, tree_line) && std::getline(lines, canonical_line) &&
                    std::getline(lines, mirrored_line));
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
