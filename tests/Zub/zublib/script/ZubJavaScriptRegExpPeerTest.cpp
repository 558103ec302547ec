// RegExp exec against python3's re on random patterns in the syntax both engines share and
// random ASCII texts: a non-global exec answers as re.search, a global exec from lastIndex k
// as re.compile(p).search(text, k) (which, like the interpreter, sees the character before
// k: "^" and "\b" keep their meaning there).
#include "tests/Zub/zublib/script/PeerTestSupport.h"
#include "tests/Zub/zublib/script/ScriptHost.h"
#include "tests/support/TempFile.h"
#include "tests/support/ZubTestText.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace
{
// A random pattern: literals, classes, groups, alternation and quantifiers.
std::string random_pattern(std::mt19937& random, int depth)
{
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    std::string pattern;
    const int items = 1 + pick(3);
    for (int i = 0; i < items; ++i)
    {
        std::string item;
        switch (pick(depth > 0 ? 9 : 7))
        {
        case 0: item = "a"; break;
        case 1: item = "b"; break;
        case 2: item = "."; break;
        case 3: item = "[ab]"; break;
        case 4: item = "[^a ]"; break;
        case 5: item = i == 0 && pick(2) ? "^" : "\\b"; break;
        case 6: item = "\\d"; break;
        case 7: item = "(" + random_pattern(random, depth - 1) + ")"; break;
        default: item = "(" + random_pattern(random, depth - 1) + "|" + random_pattern(random, depth - 1) + ")";
        }
        if (item != "^" && item != "\\b" && item[0] != '(')
            switch (pick(6))
            {
            case 0: item += "*"; break;
            case 1: item += "+"; break;
            case 2: item += "?"; break;
            case 3: item += "{1,2}"; break;
            default: break;
            }
        pattern += item;
    }
    return pattern;
}

std::string random_text(std::mt19937& random)
{
    static const char alphabet[] = "aab b1c";
    std::string text;
    const int length = int(random() % 12);
    for (int i = 0; i < length; ++i)
        text += alphabet[random() % (sizeof alphabet - 1)];
    return text;
}

std::string literal(const std::string& text)
{
    std::string out = "'";
    for (const char c : text)
        out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out + "'";
}

TEST(ZubJavaScriptRegExpPeerTest, ExecAgreesWithPythonRe)
{
    if (!script_test::have("python3"))
        GTEST_SKIP() << "python3 is not available";
    std::mt19937 random(72);
    std::string cases_script = "var C = [";
    std::string cases_python;
    const int count = 400;
    for (int i = 0; i < count; ++i)
    {
        const std::string pattern = random_pattern(random, 2);
        const std::string text = random_text(random);
        const int k = text.empty() ? 0 : int(random() % (text.size() + 1));
        cases_script += "[" + literal(pattern) + ", " + literal(text) + ", " + std::to_string(k) + "],";
        cases_python += vindle_test::hex_of(pattern) + " " + vindle_test::hex_of(text) + " " +
                        std::to_string(k) + "\n";
    }
    cases_script += "];\n"
                    "function show(m) { if (!m) return 'none'; var s = m.index + ' ' + m.endIndex; "
                    "for (var i = 1; i < m.length; i++) s += ' ' + (m[i] === undefined ? 'U' : '<' + m[i] + '>'); "
                    "return s; }\n"
                    "for (var i = 0; i < C.length; i++) { out(show(new RegExp(C[i][0]).exec(C[i][1]))); "
                    "var g = new RegExp(C[i][0], 'g'); g.lastIndex = C[i][2]; out(show(g.exec(C[i][1]))); }\n";
    const std::string python = R"PY(
import re, sys
def show(m):
    if not m:
        return "none"
    s = "%d %d" % (m.start(), m.end())
    for g in m.groups():
        s += " U" if g is None else " <%s>" % g
    return s
for line in open(sys.argv[1]):
    p, t, k = line.split(" ") if line.count(" ") == 2 else (line.split(" ")[0], "", line.split(" ")[-1])
    p = bytes.fromhex(p).decode(); t = bytes.fromhex(t).decode(); k = int(k)
    rx = re.compile(p)
    print(show(rx.search(t)))
    print(show(rx.search(t, k)))
)PY";
    const vindle_test::TempFile script_file(python);
    const vindle_test::TempFile input_file(cases_python);
    int status = -1;
    const std::string expected =
        vindle_test::run_command("python3 " + script_file.path + " " + input_file.path, &status);
    ASSERT_EQ(status, 0) << expected;

    script_test::ScriptHost host;
    const SZubInterpretResult result = host.run(cases_script);
    ASSERT_EQ(result.status, 0) << script_test::utf8(result.exception_text);
    const std::vector<std::string> ours = script_test::lines_of(host.output);
    const std::vector<std::string> theirs = script_test::lines_of(expected);
    ASSERT_EQ(ours.size(), std::size_t(2 * count));
    ASSERT_EQ(theirs.size(), ours.size());
    for (std::size_t i = 0; i < ours.size(); ++i)
        EXPECT_EQ(ours[i], theirs[i]) << "case " << i / 2 << (i % 2 ? " (global)" : "");
}
} // namespace
