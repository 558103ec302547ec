// The patch writer on worked examples: ranges, runs, context splitting, no-newline markers,
// the final empty line, context-format range lines, encodings, dates, ignored changes and
// the records' copy, move and equality.
#include "Zub/zublib/diff/ZubUnixDiff.h"

#include "Zub/zublib/diff/ZubLCSTextArrayInput.h"
#include "tests/Zub/zublib/diff/PatchTestSupport.h"
#include "tests/support/TestLocale.h"
#include "tests/support/Utf8Text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using Change = ZubLCSDiff::SChange;
using patch_test::joined;

// The length is passed explicitly, so the bytes are taken as they stand and a text without a final
// line end stays without one.
ZubDescStr latin1(const std::string& s)
{
    return ZubDescStr(reinterpret_cast<const uint8_t*>(s.data()), s.size(), EEncoding(28591));
}

// Writes the numbers from..to, one on a line, each line ended by LF. The line whose number equals
// `replaced` gets the replacement text: numbered(1, 3, 2, "x") gives "1\nx\n3\n". The default 0
// lies below the ranges used here, so nothing is replaced.
std::string numbered(int from, int to, int replaced = 0, const char* replacement = "")
{
    std::string text;
    for (int i = from; i <= to; ++i)
        text += (i == replaced ? std::string(replacement) : std::to_string(i)) + "\n";
    return text;
}

// Keeps both texts together with their change list, because the changes are positions in these two
// texts and make_patch reads all three. The texts sit on the heap, so their addresses stay the
// same when the pair is handed on.
struct SPair
{
    std::unique_ptr<ZubTextArray> old_text = std::make_unique<ZubTextArray>();
    std::unique_ptr<ZubTextArray> new_text = std::make_unique<ZubTextArray>();
    CombStorage<Change> changes;
};

// Two texts and their change list from the engine (forward order unless `reverse`).
std::unique_ptr<SPair> compared(const std::string& a, const std::string& b, bool reverse = false)
{
    auto pair = std::make_unique<SPair>();
    EXPECT_EQ(0, pair->old_text->set_text(latin1(a)).code());
    EXPECT_EQ(0, pair->new_text->set_text(latin1(b)).code());
    // One line comparator serves both sides, so the left and right lines are judged under the same
    // options.
    ZubSmartPtr<ZubLCSTextArrayInput::Comparator> lines(
        new ZubLineComparator(ZubLCSTextInput::SOptions()));
    ZubSmartPtr<ZubLCSTextArrayInput> left(new ZubLCSTextArrayInput), right(new ZubLCSTextArrayInput);
    left->set_array(pair->old_text.get(), false, false);
    right->set_array(pair->new_text.get(), false, false);
    left->comparator = lines;
    right->comparator = lines;
    // Both sides' options are prepared before the engine reads the inputs.
    left->side_options.prepare();
    right->side_options.prepare();
    ZubLCSDiff engine;
    ZubLCSDiff::SComputeOptions options;
    options.forward_order = !reverse;
    EXPECT_EQ(0, engine.compute_difference(*left, *right, pair->changes, nullptr, &options));
    return pair;
}

// Turns the change list into patch items and fills in the header data. The dates stay unset, which
// is why the expected headers end right after the tab, as in "--- L\t". Format and context must be
// the ones later given to write_patch, since the items are prepared for them.
ZubUnixDiff::SPatch make_patch(const SPair& pair, int32_t format, int32_t context,
                               int32_t encoding = 28591)
{
    ZubUnixDiff::SPatch patch;
    ZubUnixDiff::SWriterOptions options{format, context};
    EXPECT_EQ(0, ZubUnixDiff::prepare_patch(*pair.old_text, *pair.new_text, pair.changes, options,
                                            false, patch.items));
    patch.left_name = latin1("L");
    patch.right_name = latin1("R");
    patch.encoding = encoding;
    return patch;
}

// The whole patch text.
std::string patch_text(const std::string& a, const std::string& b, int32_t format,
                       int32_t context, int32_t encoding = 28591)
{
    auto pair = compared(a, b);
    ZubUnixDiff::SPatch patch = make_patch(*pair, format, context, encoding);
    CZUBList<ZubDescStr> out;
    EXPECT_EQ(0, ZubUnixDiff::write_patch(ZubUnixDiff::SWriterOptions{format, context}, patch, out));
    return joined(out);
}

// The patch text after its two header lines.
std::string body(const std::string& patch)
{
    // Finds the second line end and returns what follows it. The patch must hold both header
    // lines, which write_patch gives even when there are no items.
    size_t at = patch.find('\n');
    at = patch.find('\n', at + 1);
    return patch.substr(at + 1);
}
} // namespace

TEST(ZubUnixDiff, FormatNames)
{
    const char* scripts[] = {"unix-diff-normal", "unix-diff-context", "unix-diff-unified"};
    const char* displays[] = {"normal", "context, both sides", "context, unified"};
    for (int32_t f = 0; f < 3; ++f)
    {
        EXPECT_EQ(scripts[f], utf8_text(ZubUnixDiff::get_format_script_name(f)));
        EXPECT_EQ(displays[f], utf8_text(ZubUnixDiff::get_format_display_name(f)));
    }
    // The valid formats are 0 to 2. An index past them gives an empty name here, while the writer
    // below refuses the same index with code 1002.
    EXPECT_EQ("", utf8_text(ZubUnixDiff::get_format_display_name(3)));
    int32_t format = -1;
    EXPECT_TRUE(ZubUnixDiff::find_format_by_script_name(latin1("unix-diff-unified"), format));
    EXPECT_EQ(2, format);
    // The whole script name has to match; a common beginning is not enough.
    EXPECT_FALSE(ZubUnixDiff::find_format_by_script_name(latin1("unix-diff"), format));
    ZubUnixDiff::SPatch patch;
    CZUBList<ZubDescStr> out;
    EXPECT_EQ(1002, ZubUnixDiff::write_patch(ZubUnixDiff::SWriterOptions{3, 3}, patch, out));
}

TEST(ZubUnixDiff, OneReplacedLineInEachFormat)
{
    const std::string a = numbered(1, 15), b = numbered(1, 15, 8, "eight");
    EXPECT_EQ("--- L\t\n+++ R\t\n@@ -5,7 +5,7 @@\n 5\n 6\n 7\n-8\n+eight\n 9\n 10\n 11\n",
              patch_text(a, b, 2, 3));
    // This format repeats the context on both sides and marks a replaced line with "!" in both.
    // Its range gives first and last line, 5,11, where the unified one gives start and count, 5,7.
    EXPECT_EQ("*** L\t\n--- R\t\n***************\n*** 5,11 ****\n  5\n  6\n  7\n! 8\n  9\n  10\n"
              "  11\n--- 5,11 ----\n  5\n  6\n  7\n! eight\n  9\n  10\n  11\n",
              patch_text(a, b, 1, 3));
    EXPECT_EQ("Left file: L\t\nRight file: R\t\n8c8\n< 8\n---\n> eight\n", patch_text(a, b, 0, 3));
    // Without context the range is a single line, and a count of 1 is left out: "-8 +8" and not
    // "-8,1 +8,1".
    EXPECT_EQ("@@ -8 +8 @@\n-8\n+eight\n", body(patch_text(a, b, 2, 0)));
    EXPECT_EQ("0a1,2\n> a\n> b\n", body(patch_text("", "a\nb\n", 0, 3)));
    // An empty left side is written as start 0, count 0.
    EXPECT_EQ("@@ -0,0 +1,2 @@\n+a\n+b\n", body(patch_text("", "a\nb\n", 2, 3)));
}

TEST(ZubUnixDiff, RunsAndContextSplitting)
{
    const std::string a = numbered(1, 20);
    // Changes at lines 2 and 9: 6 = 2c lines apart, one run split 3 / 3.
    const std::string one_run = body(patch_text(a, numbered(1, 20, 2, "x").replace(
                                                       numbered(1, 8).size(), 2, "y\n"),
                                                2, 3));
    EXPECT_EQ(0u, one_run.find("@@ -1,12 +1,12 @@\n"));
    EXPECT_EQ(std::string::npos, one_run.find("\n@@"));
    // Lines 2 and 10: two runs.
    std::string b = numbered(1, 20, 2, "x");
    b.replace(numbered(1, 9).size(), 3, "y\n");
    const std::string two_runs = body(patch_text(a, b, 2, 3));
    EXPECT_EQ(0u, two_runs.find("@@ -1,5 +1,5 @@\n"));
    EXPECT_NE(std::string::npos, two_runs.find("@@ -7,7 +7,7 @@\n"));

    // Items 0, 1 and 3 of a four-item run: items 0 and 1, then item 3.
    std::string c = numbered(1, 20);
    // Searching with the line end in front keeps "3\n" from matching inside "13\n"; the + 1 steps
    // over it, so the previous line keeps its end.
    for (const char* line : {"3\n", "5\n", "7\n", "9\n"})
        c.replace(c.find(std::string("\n") + line) + 1, std::string(line).size(), "z\n");
    auto pair = compared(a, c);
    ZubUnixDiff::SPatch patch = make_patch(*pair, 2, 1);
    ASSERT_EQ(4u, patch.items.nb_elem());
    EXPECT_TRUE(patch.items[0].continues_in_run && patch.items[2].continues_in_run);
    CombStorage<unsigned long> selection;
    for (unsigned long index : {0ul, 1ul, 3ul})
        selection.push(index);
    ZubUnixDiff::SPatch part;
    // With item 2 left out, item 1 has nothing to continue into. The copy has to end the run there
    // and let item 3 start a new one, or the ranges would count lines that are not written.
    ASSERT_TRUE(patch.copy_selected_items(part, selection));
    CZUBList<ZubDescStr> out;
    ASSERT_EQ(0, ZubUnixDiff::write_patch(ZubUnixDiff::SWriterOptions{2, 1}, part, out));
    // Line 6 was item 2's leading context: the first run ends without it.
    EXPECT_EQ("@@ -2,4 +2,4 @@\n 2\n-3\n+z\n 4\n-5\n+z\n@@ -8,3 +8,3 @@\n 8\n-9\n+z\n 10\n",
              body(joined(out)));
}

TEST(ZubUnixDiff, NoNewlineAndTheFinalEmptyLine)
{
    // Both last lines lack a line end, so the marker follows the removed line and again the added
    // one.
    EXPECT_EQ("@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+c\n\\ No newline at end of "
              "file\n",
              body(patch_text("a\nb", "a\nc", 2, 1)));
    // The lines hold the same text and differ only in the final line end. That is still a
    // replacement, and the marker stands after the side that lacks the end.
    EXPECT_EQ("@@ -1 +1 @@\n-a\n+a\n\\ No newline at end of file\n",
              body(patch_text("a\n", "a", 2, 3)));
    EXPECT_EQ("@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+c\n",
              body(patch_text("a\nb", "a\nc\n", 2, 3)));
    EXPECT_EQ("0a1\n> a\n\\ No newline at end of file\n", body(patch_text("", "a", 0, 3)));
    // A text ending with a line end never gets the marker in its context.
    EXPECT_EQ(std::string::npos, patch_text("a\nb\nc\n", "a\nX\nc\n", 2, 3).find("No newline"));

    // A change of nothing but the final empty tokens gives no item.
    auto pair = compared("a\n", "a\n");
    // In "a\n" token 0 is the line and token 1 the empty rest after its line end, so this change
    // touches just the empty token of both sides.
    pair->changes.push(Change{1, 1, 1, 1, 0});
    ZubUnixDiff::SPatch patch = make_patch(*pair, 2, 3);
    EXPECT_EQ(0u, patch.items.nb_elem());
}

TEST(ZubUnixDiff, ContextFormatRangeLines)
{
    // The emptied right side has the range 0 and no lines below it.
    EXPECT_EQ("***************\n*** 1,3 ****\n- a\n- b\n- c\n--- 0 ----\n",
              body(patch_text("a\nb\nc\n", "", 1, 3)));
    EXPECT_EQ("***************\n*** 2 ****\n--- 3,4 ----\n+ X\n+ Y\n",
              body(patch_text("a\nb\nc\n", "a\nb\nX\nY\nc\n", 1, 0)));
}

// Structural lines end with LF in every encoding, as GNU diff ends them; content lines keep
// their own ends, in UTF-16 too.
TEST(ZubUnixDiff, StructuralLinesEndWithLf)
{
    EXPECT_EQ("--- L\t\n+++ R\t\n@@ -1,3 +1,3 @@\n a\n-b\n+X\n c\n",
              patch_text("a\nb\nc\n", "a\nX\nc\n", 2, 1, 65001));
    // The content lines keep their CR LF while the headers and the range line end with LF alone,
    // so one patch can mix both ends.
    EXPECT_EQ("--- L\t\n+++ R\t\n@@ -1,2 +1,2 @@\n a\r\n-b\r\n+X\r\n",
              patch_text("a\r\nb\r\n", "a\r\nX\r\n", 2, 1, 65001));
}

TEST(ZubUnixDiff, HeaderDates)
{
    auto pair = compared("a\n", "b\n");
    ZubUnixDiff::SPatch patch = make_patch(*pair, 1, 3);
    // 2024-01-02 03:04:05.123 UTC.
    patch.left_date = ZubDate::from_time_t(1704164645, false) + 0.123 / 86400.0;
    CZUBList<ZubDescStr> out;
    ASSERT_EQ(0, ZubUnixDiff::write_patch(ZubUnixDiff::SWriterOptions{1, 3}, patch, out));
    const std::string utc = joined(out);
    EXPECT_EQ(0u, utc.find("*** L\t2024-01-02 03:04:05.123000000 +0000\n--- R\t\n")) << utc;
    {
        // In this zone notation the sign is reversed: -5:30 means 5:30 ahead of UTC. The same
        // moment, 03:04:05 UTC, is then written as 08:34:05 +0530.
        vindle_test::ScopedZone zone("XST-5:30");
        CZUBList<ZubDescStr> local;
        ASSERT_EQ(0, ZubUnixDiff::write_patch(ZubUnixDiff::SWriterOptions{1, 3}, patch, local));
        EXPECT_EQ(0u, joined(local).find("*** L\t2024-01-02 08:34:05.123000000 +0530\n"))
            << joined(local);
    }
}

TEST(ZubUnixDiff, IgnoredChangesNearKeptOnes)
{
    // The flag is set after the comparison and before make_patch, so the engine's change list is
    // the same as without it and only the patch preparation sees the difference.
    auto with_ignored = [](const std::string& a, const std::string& b, int ignored_index) {
        auto pair = compared(a, b);
        pair->changes[uint32_t(ignored_index)].flags |= Change::ignored_flag;
        return pair;
    };
    const std::string a = numbered(1, 30);
    std::string near = numbered(1, 30, 10, "x");
    near.replace(near.find("\n13\n") + 1, 3, "y\n"); // lines 10 and 13
    auto pair = with_ignored(a, near, 1);
    // Two lines, 11 and 12, lie between the changes. The ignored one is close enough to share a
    // run with the kept one, so it stays as an item.
    EXPECT_EQ(2u, make_patch(*pair, 2, 3).items.nb_elem());

    std::string far = numbered(1, 30, 10, "x");
    far.replace(far.find("\n20\n") + 1, 3, "y\n"); // lines 10 and 20
    pair = with_ignored(a, far, 1);
    // Nine lines lie between 10 and 20, more than the six that two contexts cover, so the ignored
    // change is dropped.
    EXPECT_EQ(1u, make_patch(*pair, 2, 3).items.nb_elem());

    auto only = compared(a, numbered(1, 30, 20, "y"));
    only->changes[0].flags |= Change::ignored_flag;
    ZubUnixDiff::SPatch patch = make_patch(*only, 2, 3);
    EXPECT_EQ(0u, patch.items.nb_elem());
    CZUBList<ZubDescStr> out;
    ASSERT_EQ(0, ZubUnixDiff::write_patch(ZubUnixDiff::SWriterOptions{2, 3}, patch, out));
    // With its one change ignored the patch has no items, yet writing succeeds and gives the two
    // headers.
    EXPECT_EQ("--- L\t\n+++ R\t\n", joined(out));
}

TEST(ZubUnixDiff, RecordsMoveCopyAndEquality)
{
    auto pair = compared(numbered(1, 10), numbered(1, 10, 5, "five"));
    ZubUnixDiff::SPatch patch = make_patch(*pair, 2, 2);
    patch.left_date = ZubDate::from_time_t(1704164645, false);
    ZubUnixDiff::SPatch copy;
    ASSERT_TRUE(copy.copy(patch));
    const ZubLCSTextInput::SOptions options;
    const STextDiffSideOptions side;
    EXPECT_TRUE(ZubUnixDiff::SPatch::equals(patch, copy, false, options, side, side));
    // 1.0e-8 of a day is 0.864 milliseconds, which still counts as the same date. The 2
    // milliseconds tried next do not.
    copy.left_date = patch.left_date + 1.0e-8;
    EXPECT_TRUE(ZubUnixDiff::SPatch::equals(patch, copy, false, options, side, side));
    copy.left_date = patch.left_date + 2.0 / 86400000.0;
    EXPECT_FALSE(ZubUnixDiff::SPatch::equals(patch, copy, false, options, side, side));
    // With the third argument true the dates are left out of the comparison, so the pair just
    // found unequal is equal again.
    EXPECT_TRUE(ZubUnixDiff::SPatch::equals(patch, copy, true, options, side, side));
    copy.left_date = ZubDate();
    // A null date differs from a set one, and two null dates are equal.
    EXPECT_FALSE(ZubUnixDiff::SPatch::equals(patch, copy, false, options, side, side));
    patch.left_date = ZubDate();
    EXPECT_TRUE(ZubUnixDiff::SPatch::equals(patch, copy, false, options, side, side));

    ZubUnixDiff::SPatch moved;
    moved.move(copy);
    EXPECT_EQ(1u, moved.items.nb_elem());
    // The moved-from patch is put back to its initial state: its encoding returns from the 28591
    // given by make_patch to 65001, and its lists and names are empty.
    EXPECT_EQ(65001, copy.encoding);
    EXPECT_EQ(0u, copy.items.nb_elem());
    EXPECT_EQ(0u, copy.left_name.get_length());
    EXPECT_TRUE(copy.left_date.is_null() && copy.right_date.is_null());

    ZubUnixDiff::SPatchItem item;
    item.move(moved.items[0]);
    EXPECT_EQ(4, item.sides[0].start);
    EXPECT_EQ(2, item.sides[0].leading_context.Count());
    const auto& left = moved.items[0];
    // Moving an item also resets its source, numbers and flag as well as lists, so what is left
    // behind describes no change.
    EXPECT_EQ(0, left.sides[0].start);
    EXPECT_EQ(0, left.sides[0].count);
    EXPECT_TRUE(left.sides[0].lines.is_empty() && left.sides[0].leading_context.is_empty());
    EXPECT_FALSE(left.continues_in_run);
}
