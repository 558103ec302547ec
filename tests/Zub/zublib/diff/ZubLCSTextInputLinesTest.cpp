// The one definition of "the same line": keys, the direct and the detailed comparison, the
// significant text, and the side options' columns, lines filter and ignorable-line pattern.
#include "Zub/zublib/diff/STextDiffSideOptions.h"
#include "Zub/zublib/diff/ZubLCSTextInput.h"

#include "tests/support/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using SOptions = ZubLCSTextInput::SOptions;

ZubDescStr text(const std::string& s)
{
    return ZubDescStr(s.data(), s.size(), ZubEnc::utf8);
}

// The key of a line under the default options unless told otherwise; `end` is only there because
// `hash_line` needs somewhere to write, and its value is not checked.
uint32_t key(const std::string& line, const SOptions& options = SOptions(),
             const STextDiffSideOptions& side = STextDiffSideOptions())
{
    uint64_t end = 0;
    return ZubLCSTextInput::hash_line(text(line), end, options, side);
}

// `side1` applies to `a` and `side2` to `b`, so the two lines can be filtered differently;
// `compare_lines` returns 0 for equal lines.
bool same(const std::string& a, const std::string& b, const SOptions& options = SOptions(),
          const STextDiffSideOptions& side1 = STextDiffSideOptions(),
          const STextDiffSideOptions& side2 = STextDiffSideOptions())
{
    ZubDescStr one = text(a), two = text(b);
    return ZubLCSTextInput::compare_lines(one, two, options, side1, side2) == 0;
}

// Takes `options` by value and returns the changed copy, so calls can be nested or built on an
// earlier set without altering it.
SOptions with(bool SOptions::*member, bool value, SOptions options = SOptions())
{
    options.*member = value;
    return options;
}
} // namespace

TEST(ZubLCSTextInputLines, Keys)
{
    // 'a' is 97; shifted left by 7 bits that is 12416, and XOR with 'b' (98) gives 12514. The line
    // end adds nothing.
    EXPECT_EQ(12514u, key("ab\n"));
    // A line without a line end gets the complement of its key: 4294967295 - 12514 = 4294954781.
    EXPECT_EQ(4294954781u, key("ab"));
    // Folding goes to lower case, so the key is the very number of "ab\n".
    EXPECT_EQ(12514u, key("AB\r\n", with(&SOptions::match_case, false)));
    EXPECT_EQ(key("x y\r\n"), key("x y\n"));
    EXPECT_EQ(key("x y\r"), key("x y\n"));
    EXPECT_NE(key("x\n"), key("x"));
    // A run of blanks counts as one blank but never as none, so "ab" keeps a key of its own.
    const SOptions loose = with(&SOptions::match_whitespaces_in_middle, false);
    EXPECT_EQ(key("a  b\n", loose), key("a b\n", loose));
    EXPECT_NE(key("ab\n", loose), key("a b\n", loose));
    const SOptions endings = with(&SOptions::match_line_endings, true);
    EXPECT_NE(key("x\r\n", endings), key("x\n", endings));
}

// The key as its definition states it, character by character (ASCII and UTF-8 two-byte
// characters here), against the key of lines whose line ends, control characters and
// non-ASCII characters fall at every offset of the eight-character words the key is
// computed by; with the line ends compared, their characters (CR LF both) take part too.
TEST(ZubLCSTextInputLines, KeysFollowTheirDefinitionAtEveryOffset)
{
    // A plain one-character-at-a-time model of the key: rotate left by 7 bits, then XOR the next
    // character. It stops at the first line end, so whatever follows has no influence, and
    // complements the result when there was no line end.
    auto defined = [](const std::string& line, bool line_ends)
    {
        uint32_t h = 0;
        auto mix = [&h](uint32_t c) { h = ((h << 7) | (h >> 25)) ^ c; };
        for (size_t i = 0; i < line.size(); ++i)
        {
            const unsigned char c = static_cast<unsigned char>(line[i]);
            if (c == '\r' || c == '\n')
            {
                if (line_ends)
                {
                    mix(c);
                    // CR LF is one line end of two characters; after a lone CR, as in "\rx", the
                    // next character already belongs to the following line and stays out.
                    if (c == '\r' && i + 1 < line.size() && line[i + 1] == '\n')
                        mix('\n');
                }
                return h;
            }
            // Characters enter by code point, not by byte: C3 A9 gives (3 << 6) | 0x29 = 0xE9, and
            // `++i` consumes the second byte. Longer sequences are not handled, as the inputs have
            // none.
            uint32_t code_point = c;
            if (c >= 0xC0)
                code_point = (c & 0x1Fu) << 6 | (static_cast<unsigned char>(line[++i]) & 0x3Fu);
            mix(code_point);
        }
        return ~h;
    };
    const SOptions endings = with(&SOptions::match_line_endings, true);
    const SOptions endings_any_case =
        with(&SOptions::match_case, false, with(&SOptions::match_line_endings, true));
    // Must be longer than the largest `length` below, and its first 40 characters must hold no
    // capitals, or the any-case check would need a folded model.
    const std::string base = "the quick brown fox jumps over the lazy dog 0123456789";
    // Lengths up to 40 span five eight-character words, and `at` puts the insert at every position
    // in them. The insert "\x0B\x0E" holds the codes just above LF and CR, which must be mixed in
    // like ordinary characters and not end the line.
    for (size_t length = 0; length <= 40; ++length)
        for (size_t at = 0; at <= length; ++at)
            for (const char* insert : {"", "\n", "\r\n", "\r", "\xC3\xA9", "\t", "\x0B\x0E"})
            {
                const std::string line = base.substr(0, at) + insert + base.substr(at, length - at);
                SCOPED_TRACE(line);
                EXPECT_EQ(key(line), defined(line, false));
                // Without a line end in the insert, the added "\n" switches the expected key from
                // the complemented to the plain form.
                EXPECT_EQ(key(line + "\n"), defined(line + "\n", false));
                for (const char* end : {"", "\n", "\r\n", "\r", "\rx"})
                {
                    EXPECT_EQ(key(line + end, endings), defined(line + end, true));
                    // Lower-case letters only: folding changes nothing.
                    EXPECT_EQ(key(line + end, endings_any_case), defined(line + end, true));
                }
            }
}

TEST(ZubLCSTextInputLines, CompareLinesTable)
{
    const SOptions defaults;
    const SOptions no_middle = with(&SOptions::match_whitespaces_in_middle, false);
    // Drops blanks at the end of the text whether or not a line end follows.
    const SOptions no_end = with(&SOptions::match_whitespaces_at_end, false);
    const SOptions no_start = with(&SOptions::match_whitespaces_at_start, false);
    // Builds on `no_start`: that switch alone still tells "   \n" from "\n", and only the
    // blank-line switch makes them equal.
    const SOptions blank_empty = with(&SOptions::blank_lines_as_empty_lines, true, no_start);
    const SOptions endings = with(&SOptions::match_line_endings, true);
    const SOptions no_case = with(&SOptions::match_case, false);
    // Each row gives the expected answer for one pair. The pair "x\n" and "x" appears twice,
    // because it differs under the defaults but is equal once middle blanks are loosened.
    const struct
    {
        const char* name;
        SOptions options;
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"defaults, inner blanks", defaults, "a  b", "a b", false},
        {"no middle, inner blanks", no_middle, "a  b", "a b", true},
        {"no middle, no blank", no_middle, "ab", "a b", false},
        {"no middle, tab", no_middle, "a\tb\n", "a b\n", true},
        {"no end, before line end", no_end, "x  \n", "x\n", true},
        {"no end, last line", no_end, "x  ", "x", true},
        {"no end, inner kept", no_end, "a  b", "a b", false},
        {"no start", no_start, "   x\n", "x\n", true},
        {"no start, blank line", no_start, "   \n", "\n", false},
        {"blank lines empty", blank_empty, "   \n", "\n", true},
        {"last line against line", defaults, "x\n", "x", false},
        {"detailed, line ends removed", no_middle, "x\n", "x", true},
        {"line endings compared", endings, "x\r\n", "x\n", false},
        {"line endings ignored", defaults, "x\r\n", "x\n", true},
        {"case", no_case, "Ab", "aB", true},
        {"case kept", defaults, "Ab", "aB", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.equal, same(c.a, c.b, c.options)) << c.name;
    // The detailed comparison calls these equal while their keys still differ.
    EXPECT_NE(key("x\n", no_middle), key("x", no_middle));
}

TEST(ZubLCSTextInputLines, SignificantText)
{
    SOptions loose;
    loose.match_whitespaces_at_start = false;
    loose.match_whitespaces_in_middle = false;
    loose.match_whitespaces_at_end = false;
    const STextDiffSideOptions side;
    // The leading blanks go, the two inner ones become one space, the trailing one goes, and CR LF
    // is written as "\n".
    EXPECT_EQ("a b\n", utf8_text(ZubLCSTextInput::get_significant_text(text("  a  b \r\n"), loose, side)));
    const ZubDescStr empty = ZubLCSTextInput::get_significant_text(text(""), SOptions(), side);
    EXPECT_EQ(0u, empty.get_length());
    EXPECT_EQ(65563, int(empty.get_encoding()));
    // A bare line end is kept, so an empty line stays distinct from empty text.
    EXPECT_EQ("\n", utf8_text(ZubLCSTextInput::get_significant_text(text("\n"), SOptions(), side)));
}

TEST(ZubLCSTextInputLines, ColumnsAndLinesFilter)
{
    STextDiffSideOptions columns;
    // Columns count from 1 and both ends are included, so "1-3" leaves only the fourth character
    // of "abcX". The text takes effect through `prepare`, which has to follow each change to it.
    columns.columns_to_ignore = text("1-3");
    columns.prepare();
    EXPECT_TRUE(same("abcX", "xyzX", SOptions(), columns, columns));
    EXPECT_FALSE(same("abcX", "xyzY", SOptions(), columns, columns));

    // Columns together with a filter that removes what it matches elsewhere in the line.
    STextDiffSideOptions both = columns;
    both.lines_filter = text("[0-9]+");
    both.lines_filter_removes = 1;
    both.prepare();
    // Both sides come down to "XY": the columns take "abc" and "xyz", the filter takes "12" and
    // "345".
    EXPECT_TRUE(same("abcX12Y", "xyzX345Y", SOptions(), both, both));
    EXPECT_FALSE(same("abcXY", "xyzZY", SOptions(), both, both));

    STextDiffSideOptions removes;
    removes.lines_filter = text("[0-9]+");
    removes.lines_filter_removes = 1;
    removes.prepare();
    EXPECT_TRUE(same("a12b", "a345b", SOptions(), removes, removes));
    // The key goes through the filter as well, so lines that differ only in the removed digits
    // share one.
    EXPECT_EQ(key("a12b\n", SOptions(), removes), key("a345b\n", SOptions(), removes));

    STextDiffSideOptions keeps;
    keeps.lines_filter = text("id=[0-9]+");
    // With 0 the filter works the other way round: only the matched part is compared, here "id=5"
    // on both sides, and the rest of the line is ignored.
    keeps.lines_filter_removes = 0;
    keeps.prepare();
    EXPECT_TRUE(same("x id=5 y", "z id=5 w", SOptions(), keeps, keeps));
    EXPECT_FALSE(same("x id=5 y", "x id=6 y", SOptions(), keeps, keeps));
    EXPECT_FALSE(same("x y", "x z", SOptions(), keeps, keeps)); // no match: whole line

    STextDiffSideOptions sub;
    sub.lines_filter = text("v=([0-9]+)");
    sub.lines_filter_removes = 0;
    // Only the group in parentheses is compared, so "v=12 x" stands for "12".
    sub.lines_filter_use_sub_expression = true;
    sub.prepare();
    EXPECT_TRUE(same("v=12 x", "v=12 y", SOptions(), sub, sub));
    EXPECT_FALSE(same("v=12 x", "v=13 x", SOptions(), sub, sub));
}

TEST(ZubLCSTextInputLines, OpenColumnRangesAndPatterns)
{
    STextDiffSideOptions side;
    // A range may be open at either end. "-2" becomes start 0, length 2; "5-" becomes start 4 with
    // a length that makes start plus length exactly 2147483647, so the sum does not overflow an
    // `int32_t`.
    side.columns_to_ignore = text("-2;5-");
    side.prepare();
    ASSERT_EQ(2u, side.ignored_column_count());
    EXPECT_EQ(0, side.ignored_columns[0].start);
    EXPECT_EQ(2, side.ignored_columns[0].length);
    EXPECT_EQ(4, side.ignored_columns[1].start);
    EXPECT_EQ(2147483647 - 4, side.ignored_columns[1].length);
    // Only "cd" remains on each side, though the lines have different lengths.
    EXPECT_TRUE(same("abcdEFG\n", "xxcdZZ\n", SOptions(), side, side));

    // A bad list keeps the previous ranges.
    side.columns_to_ignore = text("x");
    side.prepare();
    EXPECT_EQ(2u, side.ignored_column_count());

    // The filter sits in its own group so that an alternation cannot split the pattern, the outer
    // `+` lets neighbouring lines form one match, and the line end is optional for the last line.
    EXPECT_EQ("(^.*(?:foo).*$(\\r\\n|\\n|\\r)?)+",
              utf8_text(STextDiffSideOptions::ignorable_lines_pattern(text("foo"), ZubDescStr())));
    // The second argument is matched as plain text anywhere, without being widened to whole lines,
    // and comes first in the alternation.
    EXPECT_EQ("((?:a|b)|^.*(?:c).*$(\\r\\n|\\n|\\r)?)+",
              utf8_text(STextDiffSideOptions::ignorable_lines_pattern(text("c"), text("a|b"))));
    STextDiffSideOptions ignorable;
    EXPECT_TRUE(ignorable.no_ignorable_lines);
    ignorable.ignore_lines_matching = text("a|b");
    ignorable.prepare();
    EXPECT_FALSE(ignorable.no_ignorable_lines);
    // The alternation stays inside the line pattern: a line without a or b is not covered.
    EXPECT_FALSE(ignorable.ignorable_lines_expression.search(text("xyz\n")));
    EXPECT_TRUE(ignorable.ignorable_lines_expression.search(text("xbz\n")));
    // Unlike a bad column list, a pattern that does not compile replaces the earlier one: the side
    // ends up with no ignorable lines.
    ignorable.ignore_lines_matching = text("(");
    ignorable.prepare();
    EXPECT_TRUE(ignorable.no_ignorable_lines);

    // Equality sees the filter text itself; neither side has been prepared here.
    STextDiffSideOptions a, b;
    b.lines_filter = text("x");
    EXPECT_FALSE(a == b);
    b = a;
    EXPECT_TRUE(a == b);
}

TEST(ZubLCSTextInputLines, IgnorableLinesExpressionMatches)
{
    auto match = [](const STextDiffSideOptions& side, const std::string& in) {
        Zub::RegularExpression::Ranges ranges;
        if (!side.ignorable_lines_expression.search(text(in), &ranges))
            return std::string("<none>");
        return in.substr(size_t(ranges[0].start), size_t(ranges[0].length));
    };
    STextDiffSideOptions side;
    side.ignore_lines_matching = text("foo");
    side.prepare();
    // The match covers the whole line with its line end, not just "foo", and leaves the neighbours
    // alone.
    EXPECT_EQ("afoob\n", match(side, "x\nafoob\ny\n"));
    // Consecutive matching lines come back as a single range.
    EXPECT_EQ("foo1\nfoo2\n", match(side, "foo1\nfoo2\nz"));
    side.ignore_lines_matching = text("a|b");
    side.prepare();
    EXPECT_EQ("xb\n", match(side, "q\nxb\nr\n"));

    // An anchored filter matches at the line start only, not where a search resumes.
    STextDiffSideOptions anchored;
    anchored.lines_filter = text("^x");
    anchored.lines_filter_removes = 1;
    anchored.prepare();
    EXPECT_TRUE(same("xxa", "xxa", SOptions(), anchored, anchored));
    // Only the first x is removed, leaving "xa" against "a". If the anchor matched again where the
    // search resumes, both would shrink to "a" and compare equal.
    EXPECT_FALSE(same("xxa", "xa", SOptions(), anchored, anchored));
}
