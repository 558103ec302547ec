// The patch parser on worked examples: unrelated text, header and run-header lines, every
// parse error, no-newline markers, CR LF patches, normal commands, the shapes GNU diff and
// git write, and the round trip through the writer.
#include "Zub/zublib/diff/ZubUnixDiff.h"

#include "tests/Zub/zublib/diff/PatchTestSupport.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace patch_test;

namespace
{
using SSide = ZubUnixDiff::SPatchItem::SSide;

std::vector<std::string> lines_of(const CZUBList<ZubDescStr>& list)
{
    std::vector<std::string> out;
    for (auto it = list.Begin(); it != list.End(); ++it)
        out.push_back(text_of(*it));
    return out;
}

using V = std::vector<std::string>;
} // namespace

TEST(ZubUnixDiffParse, UnrelatedTextGivesNothing)
{
    // Several lines start like patch text: "--- dashes" could be a header or a removal, and "***
    // stars" a context header. Neither is followed by its partner line, so no patch may begin
    // there.
    auto p = parsed("Hello,\n\nthis is mail text.\n-- \nsignature\n*** stars\n\n--- dashes\n+-+\n");
    EXPECT_EQ(0, p->code);
    EXPECT_EQ(0, p->patches.Count());
    // The first information value is the format: 0 is normal, 1 context and 2 unified, as the
    // round trip below confirms. Here 4 comes back because no format was recognised.
    EXPECT_EQ(4, p->information[0]);
    EXPECT_EQ(0, p->information[1]);
}

TEST(ZubUnixDiffParse, HeaderLines)
{
    ZubDescStr name;
    // The date starts out set, so the null check after the first call shows that a header without
    // a date clears the caller's value instead of leaving the old one.
    ZubDate date = ZubDate::from_time_t(5, true);
    // Without a tab the name stops at the first space, so "a b" gives "a". In the next call a tab
    // ends the name and the space before it belongs to it, giving "x y".
    EXPECT_TRUE(ZubUnixDiff::parse_file_header_line(bytes("--- a b"), '-', name, date));
    EXPECT_EQ("a", text_of(name));
    EXPECT_TRUE(date.is_null());
    EXPECT_TRUE(ZubUnixDiff::parse_file_header_line(
        bytes("--- x y\t2024-01-02 03:04:05.123 +0000\n"), '-', name, date));
    EXPECT_EQ("x y", text_of(name));
    ZubDate expected;
    ASSERT_EQ(0, ZubDate::parse(expected, bytes("2024-01-02 03:04:05.123 +0000")));
    EXPECT_FALSE(date.is_null());
    EXPECT_NEAR(double(expected - date), 0.0, 1e-9);
    // GNU diff's nanoseconds: the digits past the milliseconds are dropped.
    EXPECT_TRUE(ZubUnixDiff::parse_file_header_line(
        bytes("--- x\t2024-01-02 05:04:05.123456789 +0200\n"), '-', name, date));
    EXPECT_NEAR(double(expected - date), 0.0, 1e-9);
    EXPECT_TRUE(ZubUnixDiff::parse_file_header_line(bytes("+++ b/f"), '+', name, date));
    EXPECT_EQ("b/f", text_of(name));
    EXPECT_FALSE(ZubUnixDiff::parse_file_header_line(bytes("-- f"), '-', name, date));
    EXPECT_FALSE(ZubUnixDiff::parse_file_header_line(bytes("+++ f"), '-', name, date));
}

TEST(ZubUnixDiffParse, RangesAndRunHeaders)
{
    ZubUnixDiff::SRange r, s;
    uint32_t read = 0;
    bool comma = false;
    // Reading stops at the first character that cannot belong to the range: "12,30" takes 5
    // characters, and the x is left for the caller to judge.
    EXPECT_TRUE(ZubUnixDiff::parse_range(bytes("12,30x"), read, comma, r));
    EXPECT_EQ(5u, read);
    EXPECT_TRUE(comma);
    EXPECT_EQ(12, r.first);
    EXPECT_EQ(30, r.last);
    // This value shows that a range without a comma leaves last untouched. The caller must look at
    // comma and fill in last itself, since a lone number means different things in different
    // formats.
    r.last = -7;
    EXPECT_TRUE(ZubUnixDiff::parse_range(bytes("4"), read, comma, r));
    EXPECT_FALSE(comma);
    EXPECT_EQ(-7, r.last);
    // Both numbers must fit a signed 32-bit integer: 2147483648 is one too many, while 2147483647
    // is accepted below. A number missing on either side of the comma is refused as well.
    for (const char* bad : {",3", "3,", "1,2,3", "", "2147483648", "1,99999999999"})
        EXPECT_FALSE(ZubUnixDiff::parse_range(bytes(bad), read, comma, r)) << bad;
    EXPECT_TRUE(ZubUnixDiff::parse_range(bytes("2147483647"), read, comma, r));

    // For a unified header the last field holds the line count, not a last line: "+2,4" gives
    // first 2 and last 4. The words after the closing @@ are ignored.
    EXPECT_TRUE(ZubUnixDiff::parse_unified_run_header(bytes("@@ -1,3 +2,4 @@ int main()\n"), r, s));
    EXPECT_EQ(1, r.first);
    EXPECT_EQ(3, r.last);
    EXPECT_EQ(2, s.first);
    EXPECT_EQ(4, s.last);
    EXPECT_TRUE(ZubUnixDiff::parse_unified_run_header(bytes("@@ -1 +1 @@"), r, s));
    EXPECT_EQ(1, r.last);
    EXPECT_EQ(1, s.last);
    for (const char* bad : {"@@ -x +1 @@", "@@ +1,1 -1,1 @@", "@@ -0,2 +1,1 @@",
                            "@@ -1,1 +1,1 x @@", "@@ -3000000000,1 +1 @@"})
        EXPECT_FALSE(ZubUnixDiff::parse_unified_run_header(bytes(bad), r, s)) << bad;

    char letter = 0;
    EXPECT_TRUE(ZubUnixDiff::parse_normal_command(bytes("2,3c2,4\r\n"), r, s, letter));
    EXPECT_EQ('c', letter);
    // An insertion names one line on the left and a deletion one line on the right, so "2,3a4" and
    // "2d4,5" fail. An unknown letter, trailing text or a missing left range fails too.
    for (const char* bad : {"2,3a4", "2d4,5", "2x3", "2c3 x", "c3"})
        EXPECT_FALSE(ZubUnixDiff::parse_normal_command(bytes(bad), r, s, letter)) << bad;
}

TEST(ZubUnixDiffParse, UnifiedRun)
{
    auto p = parsed("diff -u old new\n--- old\t2024-01-02 03:04:05.123 +0000\n+++ new\n"
                    "@@ -0,0 +1,3 @@ trailing words\n+a\n+b\n+c\n");
    ASSERT_EQ(0, p->code) << p->message;
    ASSERT_EQ(1, p->patches.Count());
    EXPECT_EQ(2, p->information[0]);
    const auto& patch = p->patch();
    EXPECT_EQ("old", text_of(patch.left_name));
    EXPECT_FALSE(patch.left_date.is_null());
    EXPECT_TRUE(patch.right_date.is_null());
    ASSERT_EQ(1u, patch.items.nb_elem());
    const SSide& left = patch.items[0].sides[0];
    const SSide& right = patch.items[0].sides[1];
    // Starts are stored counting from 0, so the header's +1,3 becomes start 0, count 3. An empty
    // range names the line before it, so -0,0 needs no subtraction and stays 0.
    EXPECT_EQ(0, left.start);
    EXPECT_EQ(0, left.count);
    EXPECT_EQ(0, right.start);
    EXPECT_EQ(3, right.count);
    EXPECT_EQ((V{"a\n", "b\n", "c\n"}), lines_of(right.lines));

    // Two items of one run split the common lines between them; the odd one goes later.
    p = parsed("--- f\n+++ f\n@@ -1,1 +1,1 @@\n-x\n+y\n@@ -3,7 +3,7 @@\n c\n-d\n+D\n e\n f\n g\n-h\n+H\n i\n");
    ASSERT_EQ(0, p->code) << p->message;
    const auto& two = p->patch();
    ASSERT_EQ(3u, two.items.nb_elem());
    // The flag sits on the earlier of two items that share a run. Item 1 has it because item 2
    // follows in the same run, while item 0 is alone in its own.
    EXPECT_FALSE(two.items[0].continues_in_run);
    EXPECT_TRUE(two.items[1].continues_in_run);
    EXPECT_EQ(3, two.items[1].sides[0].start);
    EXPECT_EQ((V{"c\n"}), lines_of(two.items[1].sides[1].leading_context));
    EXPECT_EQ((V{"e\n"}), lines_of(two.items[1].sides[0].trailing_context));
    EXPECT_EQ((V{"f\n", "g\n"}), lines_of(two.items[2].sides[1].leading_context));
    EXPECT_EQ(7, two.items[2].sides[0].start);
    EXPECT_EQ((V{"i\n"}), lines_of(two.items[2].sides[0].trailing_context));
    EXPECT_EQ(2, p->information[1]);
}

TEST(ZubUnixDiffParse, ErrorMessages)
{
    const std::string u = "--- f\n+++ f\n";
    const std::string pre = "Patch parsing error: in line ";
    struct SCase
    {
        std::string text;
        std::string message;
    } cases[] = {
        {u + "@@ -1,3 +1,3 @@\n a\n-b\n+c\nxyz\n",
         pre + "7, number of lines encountered different in patch than what was expect from the "
               "header (side: left, actual: 2, expected: 3"},
        {u + "@@ -1,2 +1,3 @@\n a\n-b\n+c\n\n", pre +
         "7, number of lines encountered different in patch than what was expect from the header "
         "(side: right, actual: 2, expected: 3"},
        {u + "@@ -x +1 @@\n", pre + "3, unexpected patch run header format"},
        {u + "@@ -1,1 +1,1 @@\n a\n", pre + "5, patch ending before even starting!"},
        {u + "@@ -1,1 +1,1 @@\n\\ No newline at end of file\n-a\n+b\n", pre + "4, missing context line"},
        {u + "@@ -1,2 +1,2 @@\n a\n\\ No newline at end of file\n b\n",
         pre + "6, cannot have a context line after missing line end"},
        {u + "@@ -1,2 +1,2 @@\n-a\n+b\n\\ No newline at end of file\n\\ No newline at end of file\n c\n",
         pre + "7, missing end of line symbol (\\) already encountered on right side"},
        {"*** f\n--- f\n***************\n*** 1,5 ****\n  a\n  b\n",
         pre + "4, header implies more lines than remaining"},
        {"*** f\n--- f\n***************\n*** 1,2 ****\n--- 1,2 ----\n  a\n+ b\n",
         pre + "4, invalid line range"},
        {"1c1\nx\n---\n> y\n", "Patch parsing error: expected line 2 to begin with < "},
        {"1,2c1\n< a\n", "Patch parsing error: expected 2 lines for left side, but reached end of patch"},
        {"1c1\n< a\n> b\n", pre + "3, expected '---' separation line"},
        {"5,3d2\n< a\n", pre + "1, invalid line range"},
        {"text\n0,2d0\n< a\n", pre + "2, invalid line range"},
        {"99999999999a1\n> a\n", pre + "1, invalid line range"},
    };
    for (const auto& c : cases)
    {
        auto p = parsed(c.text);
        // The cases of this table share one code, so the message alone tells them apart. It is
        // compared in full, so a change of wording in the parser must be made here too.
        EXPECT_EQ(1090, p->code) << c.text;
        EXPECT_EQ(c.message, p->message) << c.text;
    }
}

// A side whose last line was marked as lacking its line end has ended: a further line of it
// is refused, as GNU patch refuses it ("malformed patch").
TEST(ZubUnixDiffParse, NothingAfterAMissingLineEnd)
{
    const std::string u = "--- f\n+++ f\n";
    const std::string pre = "Patch parsing error: in line ";
    const std::string mark = "\\ No newline at end of file\n";
    struct SCase
    {
        // A marker after a common line ends both sides, so the last case refuses -b on the left. A
        // marker after a - line ends the left side alone, yet a later common line is still
        // refused, because it needs both sides.
        std::string text;
        std::string message;
    } cases[] = {
        {u + "@@ -1,2 +1,2 @@\n-a\n" + mark + "-b\n+c\n+d\n",
         pre + "6, cannot have a line after missing line end on left side"},
        {u + "@@ -1,2 +1,3 @@\n a\n-b\n+c\n" + mark + "+d\n",
         pre + "8, cannot have a line after missing line end on right side"},
        {u + "@@ -1,2 +1,2 @@\n-a\n" + mark + "+b\n c\n",
         pre + "7, cannot have a context line after missing line end"},
        {u + "@@ -1,2 +1,2 @@\n a\n" + mark + "-b\n+c\n",
         pre + "6, cannot have a line after missing line end on left side"},
    };
    vindle_test::TempDir dir;
    const std::string target = dir.path + "/f";
    vindle_test::write_file(target, "a\nb\n");
    for (const auto& c : cases)
    {
        auto p = parsed(c.text);
        EXPECT_EQ(1090, p->code) << c.text;
        EXPECT_EQ(c.message, p->message) << c.text;
        const std::string patch = dir.path + "/p";
        vindle_test::write_file(patch, c.text);
        // The dry run leaves the target unchanged for the next case, -f keeps patch from asking
        // questions, and 2>&1 brings its error text into the output searched below. The closing
        // true gives the shell line status 0 although patch itself is expected to fail.
        const std::string gnu = vindle_test::run_command(
            "patch --dry-run -f '" + target + "' < '" + patch + "' 2>&1; true");
        EXPECT_NE(std::string::npos, gnu.find("malformed patch")) << c.text << gnu;
    }
}

TEST(ZubUnixDiffParse, NoNewlineMarkersAndCrLf)
{
    auto p = parsed("--- f\n+++ f\n@@ -1,2 +1,2 @@\n a\n-b\n+c\n\\ No newline at end of file\n");
    ASSERT_EQ(0, p->code) << p->message;
    const SSide& right = p->patch().items[0].sides[1];
    // A marker belongs to the side of the line just before it. That line is stored without its
    // line end, "c" instead of "c\n", and the flag records it, while the left side stays unmarked.
    EXPECT_TRUE(right.lines_no_newline);
    EXPECT_EQ((V{"c"}), lines_of(right.lines));
    EXPECT_FALSE(p->patch().items[0].sides[0].lines_no_newline);

    // A common last line without line end: both sides' trailing context.
    p = parsed("--- f\n+++ f\n@@ -1,2 +1,2 @@\n-a\n+b\n z\n\\ No newline at end of file\n");
    ASSERT_EQ(0, p->code) << p->message;
    for (const SSide& side : p->patch().items[0].sides)
    {
        EXPECT_TRUE(side.trailing_context_no_newline);
        EXPECT_EQ((V{"z"}), lines_of(side.trailing_context));
    }

    // In a CR LF patch the name is read without its CR, but content lines keep theirs, so "a\r\n"
    // is stored whole. The line before the marker loses both characters, which leaves "c".
    p = parsed("--- f\r\n+++ f\r\n@@ -1,2 +1,2 @@\r\n a\r\n-b\r\n+c\r\n\\ No newline at end of file\r\n");
    ASSERT_EQ(0, p->code) << p->message;
    EXPECT_EQ("f", text_of(p->patch().left_name));
    EXPECT_EQ((V{"a\r\n"}), lines_of(p->patch().items[0].sides[0].leading_context));
    EXPECT_EQ((V{"b\r\n"}), lines_of(p->patch().items[0].sides[0].lines));
    EXPECT_EQ((V{"c"}), lines_of(p->patch().items[0].sides[1].lines));

    p = parsed("1c1\r\n< a\r\n\\ No newline at end of file\r\n---\r\n> b\r\n");
    ASSERT_EQ(0, p->code) << p->message;
    EXPECT_TRUE(p->patch().items[0].sides[0].lines_no_newline);
    EXPECT_EQ((V{"a"}), lines_of(p->patch().items[0].sides[0].lines));
}

TEST(ZubUnixDiffParse, NormalCommands)
{
    auto p = parsed("Left file: a\nRight file: b\n5a6,7\n> x\n> y\n3,4d2\n< p\n< q\n2,3c2,4\n< r\n< s\n---\n> t\n> u\n> v\n");
    ASSERT_EQ(0, p->code) << p->message;
    EXPECT_EQ(0, p->information[0]);
    const auto& items = p->patch().items;
    ASSERT_EQ(3u, items.nb_elem());
    const int expected[3][4] = {{5, 0, 5, 2}, {2, 2, 2, 0}, {1, 2, 1, 3}};
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(expected[i][0], items[i].sides[0].start) << i;
        EXPECT_EQ(expected[i][1], items[i].sides[0].count) << i;
        EXPECT_EQ(expected[i][2], items[i].sides[1].start) << i;
        EXPECT_EQ(expected[i][3], items[i].sides[1].count) << i;
        EXPECT_EQ(items[i].sides[0].count, items[i].sides[0].lines.Count());
        EXPECT_EQ(items[i].sides[1].count, items[i].sides[1].lines.Count());
    }
    EXPECT_EQ((V{"t\n", "u\n", "v\n"}), lines_of(items[2].sides[1].lines));
}

TEST(ZubUnixDiffParse, OtherProgramsShapes)
{
    // Two diff -u outputs back to back, then a mail with a git patch.
    const std::string two = "--- a\n+++ a\n@@ -1 +1 @@\n-x\n+y\n--- b\n+++ b\n@@ -1,2 +1,2 @@\n p\n-q\n+r\n";
    // The counts decide where a run ends. After one - line and one + line the first run is full,
    // so "--- b" opens a second patch instead of being read as a removed line "-- b".
    auto p = parsed(two);
    ASSERT_EQ(0, p->code) << p->message;
    ASSERT_EQ(2, p->patches.Count());
    EXPECT_EQ("b", text_of(p->patch(1).left_name));
    EXPECT_EQ(1u, p->patch(1).items.nb_elem());

    // The mail has lines that resemble patch text: the bare --- above the file summary, and the
    // "-- " before the signature, which would be a removed line if the run's counts were not
    // already met. Git's a/ and b/ prefixes stay in the names.
    p = parsed("From 1234 Mon Sep 17 00:00:00 2001\nSubject: [PATCH] fix\n\n---\n f | 2 +-\n"
               " 1 file changed, 1 insertion(+), 1 deletion(-)\n\ndiff --git a/f b/f\n"
               "index 1..2 100644\n--- a/f\n+++ b/f\n@@ -1,2 +1,2 @@\n a\n-b\n+c\n-- \n2.39.2\n\n");
    ASSERT_EQ(0, p->code) << p->message;
    ASSERT_EQ(1, p->patches.Count());
    EXPECT_EQ("a/f", text_of(p->patch().left_name));
    EXPECT_EQ("b/f", text_of(p->patch().right_name));

    // diff -c and diff -C0 shapes read as the unified form of the same change.
    struct SPair
    {
        const char* context;
        const char* unified;
    } pairs[] = {
        // pure insertion, the old block left out
        {"*** a\n--- b\n***************\n*** 1,2 ****\n--- 1,3 ----\n  x\n+ n\n  y\n",
         "--- a\n+++ b\n@@ -1,2 +1,3 @@\n x\n+n\n y\n"},
        // deletion with no context
        {"*** a\n--- b\n***************\n*** 3 ****\n- c\n--- 2 ----\n",
         "--- a\n+++ b\n@@ -3 +2,0 @@\n-c\n"},
        // created file
        {"*** a\n--- b\n***************\n*** 0 ****\n--- 1,2 ----\n+ p\n+ q\n",
         "--- a\n+++ b\n@@ -0,0 +1,2 @@\n+p\n+q\n"},
        // deleted file
        {"*** a\n--- b\n***************\n*** 1,2 ****\n- p\n- q\n--- 0 ----\n",
         "--- a\n+++ b\n@@ -1,2 +0,0 @@\n-p\n-q\n"},
        // insertion with no context ("*** 2 ****" as the writer puts it)
        {"*** a\n--- b\n***************\n*** 2 ****\n--- 3 ----\n+ n\n",
         "--- a\n+++ b\n@@ -2,0 +3 @@\n+n\n"},
    };
    ZubLCSTextInput::SOptions exact;
    exact.match_line_endings = true;
    const STextDiffSideOptions neutral;
    for (const auto& pair : pairs)
    {
        auto c = parsed(pair.context);
        auto u = parsed(pair.unified);
        ASSERT_EQ(0, c->code) << pair.context << c->message;
        ASSERT_EQ(0, u->code) << pair.unified << u->message;
        ASSERT_EQ(1, c->patches.Count());
        EXPECT_TRUE(ZubUnixDiff::SPatch::equals(c->patch(), u->patch(), false, exact, neutral, neutral))
            << pair.context;
    }
}

TEST(ZubUnixDiffParse, RoundTripThroughTheWriter)
{
    std::mt19937 rng(7);
    ZubLCSTextInput::SOptions exact;
    exact.match_line_endings = true;
    const STextDiffSideOptions neutral;
    int with_full_context = 0;
    for (int round = 0; round < 40; ++round)
    {
        std::vector<std::string> a;
        const int n = 1 + int(rng() % 30);
        // Every fourth line ends in the byte E9, an accented e in Latin-1 but not valid by itself
        // in UTF-8, so an unwanted conversion on the way would show in the comparison.
        for (int i = 0; i < n; ++i)
            a.push_back("line " + std::to_string(i) + (i % 4 == 3 ? " caf\xe9" : ""));
        std::vector<std::string> b;
        for (const auto& line : a)
        {
            const unsigned pick = rng() % 12;
            if (pick < 8)
                b.push_back(line);
            else if (pick == 8)
                b.push_back("changed " + std::to_string(rng() % 100));
            else if (pick == 9)
            {
                b.push_back("inserted");
                b.push_back(line);
            }
        }
        auto join = [](const std::vector<std::string>& lines, bool end) {
            std::string text;
            for (size_t i = 0; i < lines.size(); ++i)
                text += lines[i] + (i + 1 < lines.size() || end ? "\n" : "");
            return text;
        };
        // Round 0 leaves the last line of a without its end, round 1 that of b, and round 9 both,
        // so the no-newline marker is tried on either side and on both.
        const std::string ta = join(a, round % 3 != 0), tb = join(b, round % 4 != 1);
        if (ta == tb)
            continue;
        for (int32_t encoding : {65001, 28591})
            for (int32_t format : {0, 1, 2})
                for (int32_t c : {0, 1, 3})
                {
                    if (format == 0 && c != 0)
                        continue;
                    // The Latin-1 lines stay Latin-1 inside a UTF-8 patch's structure.
                    const ZubUnixDiff::SPatch patch = prepared(ta, tb, format, c, 28591);
                    ZubUnixDiff::SPatch labelled;
                    labelled.copy(patch);
                    labelled.encoding = encoding;
                    const std::string text = written(labelled, format, c);
                    auto p = parsed(text, 28591);
                    ASSERT_EQ(0, p->code) << text << p->message;
                    ASSERT_EQ(1, p->patches.Count()) << text;
                    EXPECT_EQ(format, p->information[0]);
                    EXPECT_TRUE(ZubUnixDiff::SPatch::equals(patch, p->patch(), format == 0, exact,
                                                            neutral, neutral))
                        << "format " << format << " context " << c << "\n"
                        << text;
                    // The parser can learn the context size only from the lines present. A change
                    // near the start or end of the file, or close to another change, may have
                    // fewer than c common lines, so the size is checked just when some item has
                    // the full number.
                    bool full = false;
                    for (uint32_t i = 0; i < patch.items.nb_elem(); ++i)
                        for (const SSide& side : patch.items[i].sides)
                            full = full || side.leading_context.Count() == c ||
                                   side.trailing_context.Count() == c;
                    if (full && format != 0)
                    {
                        ++with_full_context;
                        EXPECT_EQ(c, p->information[1]) << text;
                    }
                }
    }
    // Makes sure that the check of the context size was really reached, and often.
    EXPECT_GT(with_full_context, 20);
}

TEST(ZubUnixDiffParse, HostileInputs)
{
    const std::string u = "--- f\n+++ f\n";
    // Huge counts read only what is there; truncated runs and junk give clear errors.
    const char* texts[] = {
        "@@ -1,2147483647 +1,2147483647 @@\n a\n",
        "@@ -2147483647,2147483647 +1 @@\n-a\n",
        "@@ -1,3 +1,3 @@\n a\n-",
        "@@ -1\n",
        "@@@@@@@@\n",
    };
    for (const char* body : texts)
    {
        auto p = parsed(u + body);
        EXPECT_EQ(1090, p->code) << body;
        EXPECT_EQ(0u, p->message.rfind("Patch parsing error: ", 0)) << p->message;
    }
    auto p = parsed("*** f\n--- f\n***************\n*** 1,2147483647 ****\n  a\n--- 1 ----\n");
    EXPECT_EQ(1090, p->code);
    p = parsed("1,2147483647d0\n< a\n");
    EXPECT_EQ(1090, p->code);
    std::string junk;
    std::mt19937 rng(3);
    for (int i = 0; i < 20000; ++i)
        junk += char(rng() % 256);
    p = parsed(junk);
    // Random bytes may or may not resemble a patch, so no fixed outcome is demanded, just a normal
    // return with one of the two codes.
    EXPECT_TRUE(p->code == 0 || p->code == 1090);
    // A text in UTF-16: the structure is read from its characters.
    ZubDescStr wide = bytes("--- f\n+++ f\n@@ -1 +1 @@\n-a\n+b\n", 28591);
    wide.convert_to(ZubEnc::utf16_le, false);
    CZUBList<ZubUnixDiff::SPatch> patches;
    ASSERT_EQ(0, ZubUnixDiff::parse_patch(wide, patches));
    ASSERT_EQ(1, patches.Count());
    EXPECT_EQ("b\n", utf8_text(*patches.Begin()->items[0].sides[1].lines.Begin()));
}
