// ZubMaskList: mask-to-expression conversion, joining, the dirty state, case modes,
// compile failures, and the generated expressions checked against python3's re.
#include "Zub/zublib/grammar/ZubMaskList.h"

#include "Zub/zublib/core/ZubError.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"
#include "tests/support/ZubTestText.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using vindle_test::in;
using vindle_test::thrown_by;
using vindle_test::utf8;
using vindle_test::utf8_of;

ZubMaskList list_of(const std::vector<std::string>& masks, bool anchored)
{
    // The returned list is changed but not compiled; the first call of matches() compiles it.
    ZubMaskList list;
    list.set_anchored(anchored);
    for (const std::string& mask : masks)
        list.add(utf8(mask));
    return list;
}

TEST(ZubMaskListTest, MaskToExpressionAppliesTheReplacementsInOrder)
{
    // Each mask character is replaced once: the "*" and "/" that the replacement of "///" brings
    // in are not replaced again, and "///" is taken as a whole, not as three separators. Square
    // brackets pass through unchanged, so "[ch]" stays a character class.
    const struct
    {
        const char* mask;
        const char* expression;
    } cases[] = {
        {"*.txt", R"([^\\/]*\.txt)"},
        {"a?b", R"(a[^\\/]b)"},
        {"a+b", R"(a\+b)"},
        {"src///*.c", R"(src(([\\/][^\\/]+)*[\\/]|^([^\\/]+[\\/])*)[^\\/]*\.c)"},
        {"dir\\sub/x+y.*", R"(dir[\\/]sub[\\/]x\+y\.[^\\/]*)"},
        {"[ch]x", R"([ch]x)"},
        {"", ""},
        {"**", R"([^\\/]*[^\\/]*)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8_of(ZubMaskList::mask_to_expression(utf8(c.mask))), c.expression) << c.mask;

    // Other encodings are converted in their own encoding.
    const ZubDescStr wide = ZubMaskList::mask_to_expression(in(ZubEnc::wide, "\xC3\xA9*.txt"));
    EXPECT_EQ(wide.get_encoding(), ZubEnc::wide);
    EXPECT_EQ(utf8_of(wide), "\xC3\xA9[^\\\\/]*\\.txt");
}

TEST(ZubMaskListTest, BuildExpressionJoinsTheMasks)
{
    // The group is needed because "|" binds loosest. Without it "^" would hold for the first mask
    // only and "$" for the last, and "x.cpp" would pass through "*.c".
    EXPECT_EQ(utf8_of(list_of({"*.c", "*.h"}, true).build_expression()),
              R"(^([^\\/]*\.c|[^\\/]*\.h)$)");
    EXPECT_EQ(utf8_of(list_of({"*.c", "*.h"}, false).build_expression()),
              R"([^\\/]*\.c|[^\\/]*\.h)");
    EXPECT_EQ(utf8_of(list_of({"a"}, true).build_expression()), "^(a)$");
    // An empty list gives an empty expression even when anchored, not "^()$", which would accept
    // little more than the empty text.
    EXPECT_TRUE(list_of({}, true).build_expression().is_empty());
    EXPECT_TRUE(list_of({}, false).build_expression().is_empty());

    // The flag is set after the masks were added and still takes effect, so conversion happens
    // when the expression is built, not in add(). Converted, "a+.*" would have become
    // "a\+\.[^\\/]*".
    ZubMaskList verbatim = list_of({"a+.*", "[0-9]{2}"}, true);
    verbatim.set_verbatim(true);
    EXPECT_EQ(utf8_of(verbatim.build_expression()), "^(a+.*|[0-9]{2})$");

    // Masks of different encodings are joined in UTF-8; one shared encoding is kept.
    ZubMaskList mixed;
    mixed.add(in(ZubEnc::wide, "\xC3\xA9.c"));
    mixed.add(utf8("*.h"));
    const ZubDescStr joined = mixed.build_expression();
    EXPECT_EQ(joined.get_encoding(), ZubEnc::utf8);
    EXPECT_EQ(utf8_of(joined), "\xC3\xA9\\.c|[^\\\\/]*\\.h");
    ZubMaskList wide;
    wide.add(in(ZubEnc::wide, "a"));
    wide.add(in(ZubEnc::wide, "b"));
    wide.set_anchored(true);
    EXPECT_EQ(wide.build_expression().get_encoding(), ZubEnc::wide);
    EXPECT_EQ(utf8_of(wide.build_expression()), "^(a|b)$");
}

TEST(ZubMaskListTest, InitialStateAndDirtyFlag)
{
    ZubMaskList list;
    EXPECT_TRUE(list.is_empty());
    EXPECT_EQ(list.comparison_mode(), 0);
    EXPECT_FALSE(list.is_anchored());
    EXPECT_FALSE(list.is_verbatim());
    // A new list is neither dirty nor compiled, which is why matches() fails with 1007 here, while
    // a dirty list is compiled on demand.
    EXPECT_FALSE(list.is_dirty());
    // Never compiled: matching is refused, not guessed.
    EXPECT_EQ(thrown_by([&] { list.matches(utf8("a")); }).code, 1007);

    // Setting a value the list already has counts as a change too: set_verbatim(false) repeats the
    // initial state and must still make the list dirty.
    const std::vector<void (*)(ZubMaskList&)> changes = {
        [](ZubMaskList& l) { l.add(utf8("*.txt")); },
        [](ZubMaskList& l) { l.set_anchored(true); },
        [](ZubMaskList& l) { l.set_verbatim(false); },
        [](ZubMaskList& l) { l.set_comparison_mode(1); },
        [](ZubMaskList& l) { l.clear(); },
    };
    // One list goes through all the changes. The compile() in each round clears the flag, so the
    // next round proves its own change, and clear() comes last to leave the list empty.
    for (auto change : changes)
    {
        change(list);
        EXPECT_TRUE(list.is_dirty());
        EXPECT_EQ(list.compile().code(), 0);
        EXPECT_FALSE(list.is_dirty());
    }
    EXPECT_TRUE(list.is_empty());
    // An empty list compiles to an expression that matches every text.
    EXPECT_TRUE(list.matches(utf8("anything/at all")));
    EXPECT_TRUE(list.matches(utf8("")));
}

TEST(ZubMaskListTest, MatchingFollowsAnchoringAndCaseMode)
{
    ZubMaskList anchored = list_of({"*.txt"}, true);
    EXPECT_TRUE(anchored.matches(utf8("notes.txt")));
    EXPECT_FALSE(anchored.matches(utf8("notes.txt.bak")));
    // "*" becomes [^\\/]*, which cannot cross the "/", and "^" forbids starting after it.
    EXPECT_FALSE(anchored.matches(utf8("dir/notes.txt")));
    // The first matches() compiled the list and cleared the flag.
    EXPECT_FALSE(anchored.is_dirty());

    // Unanchored, the expression may hit anywhere in the text, so a directory before the name or a
    // suffix after it does no harm.
    ZubMaskList loose = list_of({"*.txt"}, false);
    EXPECT_TRUE(loose.matches(utf8("notes.txt.bak")));
    EXPECT_TRUE(loose.matches(utf8("dir/notes.txt")));
    EXPECT_FALSE(loose.matches(utf8("notes.TXT")));

    // Only modes 1 and 2 ignore case; the other values tried, including 7 and -1, compare exactly.
    const struct
    {
        int mode;
        bool insensitive;
    } modes[] = {{0, false}, {1, true}, {2, true}, {3, false}, {7, false}, {-1, false}};
    for (const auto& m : modes)
    {
        ZubMaskList list = list_of({"*.txt", "\xC3\xA9t\xC3\xA9"}, true);
        list.set_comparison_mode(m.mode);
        EXPECT_EQ(list.matches(utf8("NOTES.Txt")), m.insensitive) << m.mode;
        // The text is the mask's accented word in capitals, so folding has to work on characters
        // beyond ASCII.
        EXPECT_EQ(list.matches(utf8("\xC3\x89T\xC3\x89")), m.insensitive) << m.mode;
        EXPECT_TRUE(list.matches(utf8("notes.txt"))) << m.mode;
    }

    // Texts of other encodings are matched by their characters.
    ZubMaskList list = list_of({"\xC3\xA9*.c"}, true);
    EXPECT_TRUE(list.matches(in(ZubEnc::wide, "\xC3\xA9t\xC3\xA9.c")));
    EXPECT_TRUE(list.matches(in(1252, "\xC3\xA9.c")));
}

TEST(ZubMaskListTest, UnbalancedBracketThrowsAndStaysDirty)
{
    // Brackets and parentheses reach the expression unescaped, so one bad mask spoils the whole
    // joined expression, and the good "*.txt" beside it cannot match either.
    for (const char* mask : {"[ab", "(x", "a)"})
    {
        ZubMaskList list = list_of({"*.txt", mask}, true);
        // compile() returns the failure as an error value, while matches() below throws it as
        // 1090.
        EXPECT_GE(list.compile().code(), 1000) << mask;
        // The second attempt shows that a failed compile leaves the list dirty, so matching is
        // refused again.
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            const auto thrown = thrown_by([&] { list.matches(utf8("a.txt")); });
            EXPECT_EQ(thrown.code, 1090) << mask;
            EXPECT_NE(thrown.message, "stale") << mask;
            EXPECT_TRUE(list.is_dirty());
        }
        // Mending the list makes it usable again.
        list.clear();
        list.add(utf8("*.txt"));
        EXPECT_TRUE(list.matches(utf8("a.txt")));
    }
}

// The generated expressions mean the same to python3's re: each mask accepts and refuses
// the intended names, here and there.
TEST(ZubMaskListTest, ExpressionsAgreeWithPythonRe)
{
    if (vindle_test::run_command("command -v python3").empty())
        GTEST_SKIP() << "python3 is not installed";
    const struct
    {
        const char* mask;
        bool anchored;
        const char* name;
        bool expected;
    } cases[] = {
        {"*.txt", true, "a.txt", true},
        {"*.txt", true, ".txt", true},
        {"*.txt", true, "a.txt.bak", false},
        {"*.txt", true, "d/a.txt", false},
        {"*.txt", true, "axtxt", false},
        {"*.txt", false, "d/a.txt", true},
        {"a?b", true, "axb", true},
        {"a?b", true, "ab", false},
        {"a?b", true, "a/b", false},
        {"a?b", true, "a\\b", false},
        {"a+b", true, "a+b", true},
        {"a+b", true, "aab", false},
        {"src///*.c", true, "src/x.c", true},
        {"src///*.c", true, "src/a/b/x.c", true},
        {"src///*.c", true, "src\\a\\x.c", true},
        {"src///*.c", true, "srcx.c", false},
        {"src///*.c", true, "lib/x.c", false},
        {"///*.o", true, "a.o", true},
        {"///*.o", true, "x/y/a.o", true},
        {"///*.o", true, "x/y/a.c", false},
        {"dir\\sub/x+y.*", true, "dir/sub/x+y.z", true},
        {"dir\\sub/x+y.*", true, "dir\\sub\\x+y.", true},
        {"dir\\sub/x+y.*", true, "dir/sub/xxy.z", false},
        {"[ch]?.[ch]", true, "hx.c", true},
        {"[ch]?.[ch]", true, "ax.c", false},
        {"a/b", true, "a\\b", true},
        {"*", true, "", true},
        {"*", true, "a/b", false},
    };
    std::string script = "import re\n";
    for (const auto& c : cases)
    {
        ZubMaskList list = list_of({c.mask}, c.anchored);
        EXPECT_EQ(list.matches(utf8(c.name)), c.expected) << c.mask << " ~ " << c.name;
        std::string expression = utf8_of(list.build_expression());
        // A raw Python literal keeps the expression's backslashes as they are. A mask containing a
        // single quote would end the literal early, so the table must not hold one.
        std::string pattern_literal = "r'" + expression + "'";
        // The name goes into an ordinary literal, so its backslashes are doubled; otherwise Python
        // would read the "\b" in "a\b" as a backspace.
        std::string name_literal;
        for (char ch : std::string(c.name))
            name_literal += ch == '\\' ? "\\\\" : std::string(1, ch);
        // re.search is used because anchoring has to come from the expression alone; re.match
        // would refuse "d/a.txt" for the unanchored "*.txt".
        script += "print(1 if re.search(" + pattern_literal + ", '" + name_literal + "') else 0)\n";
    }
    vindle_test::TempFile file(script);
    const std::string out = vindle_test::run("python3 " + vindle_test::shell_quoted(file.path));
    std::string expected;
    for (const auto& c : cases)
        expected += std::string(c.expected ? "1" : "0") + "\n";
    // The script prints one digit a line in table order; the last newline is dropped to fit the
    // captured output.
    expected.pop_back();
    EXPECT_EQ(out, expected);
}
} // namespace
