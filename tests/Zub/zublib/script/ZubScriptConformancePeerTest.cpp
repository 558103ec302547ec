// The differential conformance runner: the scripts under tests/data/script-conformance run
// under the script-runner program and under node (with a two-line prelude giving `out`),
// both under TZ=UTC LC_ALL=C.UTF-8. Shared cases must print byte-identical output;
// deviation cases must print their pinned output here and something else under node. A
// seeded generator of random expressions adds volume to the shared cases; where node and
// the interpreter disagree on one, duk (when installed) gives a second opinion in the report.
#include "tests/Zub/zublib/script/PeerTestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using script_test::have;
using vindle_test::run_command;
using vindle_test::shell_quoted;

const fs::path corpus = ZUB_SCRIPT_CORPUS_DIR;

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Standard output of a program run on `script` in the fixed locale and zone.
std::string run_with(const std::string& program, const fs::path& script)
{
    return run_command("env TZ=UTC LC_ALL=C.UTF-8 " + program + " " +
                       shell_quoted(script.string()) + " 2>/dev/null");
}

std::string ours(const fs::path& script)
{
    return run_with(shell_quoted(ZUB_SCRIPT_RUNNER_PATH), script);
}

std::string node(const fs::path& script)
{
    return run_with("node " + shell_quoted((corpus / "node-prelude.js").string()), script);
}

std::vector<fs::path> scripts_in(const fs::path& folder)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".js")
            found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

// The first line where two outputs differ, for the report.
std::string first_difference(const std::string& a, const std::string& b)
{
    const auto la = script_test::lines_of(a);
    const auto lb = script_test::lines_of(b);
    for (std::size_t i = 0; i < la.size() || i < lb.size(); ++i)
    {
        const std::string x = i < la.size() ? la[i] : "(none)";
        const std::string y = i < lb.size() ? lb[i] : "(none)";
        if (x != y)
            return "line " + std::to_string(i + 1) + ": ours «" + x + "», node «" + y + "»";
    }
    return "same lines";
}

TEST(ZubScriptConformancePeerTest, SharedCasesPrintWhatNodePrints)
{
    if (!have("node"))
        GTEST_SKIP() << "node is not installed";
    const auto scripts = scripts_in(corpus / "shared");
    ASSERT_FALSE(scripts.empty());
    for (const fs::path& script : scripts)
    {
        const std::string expected = node(script);
        const std::string actual = ours(script);
        EXPECT_FALSE(expected.empty()) << script;
        EXPECT_EQ(actual, expected) << script << "\n" << first_difference(actual, expected);
    }
}

TEST(ZubScriptConformancePeerTest, DeviationCasesPrintTheirPinnedOutput)
{
    if (!have("node"))
        GTEST_SKIP() << "node is not installed";
    const auto scripts = scripts_in(corpus / "deviations");
    ASSERT_FALSE(scripts.empty());
    for (const fs::path& script : scripts)
    {
        fs::path pinned = script;
        pinned.replace_extension(".expected");
        ASSERT_TRUE(fs::exists(pinned)) << pinned;
        const std::string expected = read_file(pinned);
        EXPECT_EQ(ours(script), expected) << script;
        EXPECT_NE(node(script), expected) << script << ": node agrees, so this is no deviation";
    }
}

// Random expressions over integers, decimals, ASCII strings, booleans, null and undefined.
// Inner operators keep numbers short and exact (no division, product or left shift below the
// top), so that texts made from numbers agree; `show` prints a number only when its shortest
// form surely has at most 15 significant digits.
class ExpressionGenerator
{
public:
    explicit ExpressionGenerator(std::uint32_t seed) : m_random(seed) {}

    std::string expression(int depth, bool top)
    {
        const int choice = pick(depth == 0 ? 1 : 10);
        if (choice == 0)
            return atom();
        if (choice <= 2)
        {
            static const char* const unary[] = {"!", "- ", "+ ", "typeof ", "~", "void "};
            return std::string("(") + unary[pick(6)] + expression(depth - 1, false) + ")";
        }
        static const char* const inner[] = {"+", "-", "%", "<", ">", "<=", ">=", "==", "!=",
                                            "===", "!==", "&", "|", "^", ">>", ">>>", "&&",
                                            "||"};
        static const char* const outer[] = {"*", "/", "<<"};
        const bool use_outer = top && pick(4) == 0;
        const std::string op = use_outer ? outer[pick(3)] : inner[pick(18)];
        return "(" + expression(depth - 1, false) + " " + op + " " +
               expression(depth - 1, false) + ")";
    }

    std::string script(int count)
    {
        std::string text =
            "function show(e, v) {\n"
            "  if (typeof v == \"number\" && v == v && v != 1 / 0 && v != -1 / 0) {\n"
            "    var a = v < 0 ? -v : v;\n"
            "    if (!(a < 1e9 && (v * 1e6) % 1 == 0)) { out(e + \" => inexact\"); return; }\n"
            "  }\n"
            "  out(e + \" => \" + typeof v + \" \" + v);\n"
            "}\n";
        for (int i = 0; i < count; ++i)
        {
            const std::string e = expression(3, true);
            text += "show(\"" + e + "\", " + e + ");\n";
        }
        return text;
    }

private:
    int pick(int n) { return int(m_random() % std::uint32_t(n)); }

    std::string atom()
    {
        static const char* const atoms[] = {
            "0",    "1",     "2",    "7",     "-3",      "100",   "-42",   "2147483647",
            "0.5",  "-2.5",  "0.25", "1.75",  "''",      "'a'",   "'10'",  "'9'",
            "'abc'", "' 7 '", "'1e3'", "'0x1F'", "'-0.5'", "true",  "false", "null",
            "undefined", "'true'", "' '", "-0"};
        return atoms[pick(int(std::size(atoms)))];
    }

    std::mt19937 m_random;
};

TEST(ZubScriptConformancePeerTest, RandomExpressionsAgreeWithNode)
{
    if (!have("node"))
        GTEST_SKIP() << "node is not installed";
    const fs::path folder = fs::temp_directory_path() / "zub-script-conformance";
    fs::create_directories(folder);
    for (std::uint32_t seed : {20261218u, 7u, 4242u})
    {
        const fs::path script = folder / ("random-" + std::to_string(seed) + ".js");
        {
            std::ofstream out(script, std::ios::binary);
            out << ExpressionGenerator(seed).script(400);
        }
        const std::string expected = node(script);
        const std::string actual = ours(script);
        ASSERT_EQ(script_test::lines_of(expected).size(), 400u) << script;
        if (actual != expected)
        {
            std::string second;
            if (have("duk"))
                second = "\nduk: " + first_difference(run_with("duk", script), expected);
            ADD_FAILURE() << script << "\n" << first_difference(actual, expected) << second;
        }
    }
}
} // namespace
