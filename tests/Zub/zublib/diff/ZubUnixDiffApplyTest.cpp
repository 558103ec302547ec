// Patch application on worked examples: pieces over the original text, offsets within the
// window, fuzz, rejected items, reversal, trying both directions, line-end kinds, the
// default and given matching options, and items that can never be placed.
#include "Zub/zublib/diff/ZubUnixDiff.h"

#include "tests/Zub/zublib/diff/PatchTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace patch_test;

namespace
{
// Both ends are included and every line ends in a line feed; from greater than to gives an empty
// text.
std::string numbered(int from, int to)
{
    std::string text;
    for (int i = from; i <= to; ++i)
        text += std::to_string(i) + "\n";
    return text;
}

// 30 lines with three separate changes.
const std::string original = numbered(1, 30);
std::string edited()
{
    std::string text;
    for (int i = 1; i <= 30; ++i)
    {
        if (i == 5)
            text += "five\n";
        else if (i == 15)
            continue;
        else
            text += std::to_string(i) + "\n";
        if (i == 25)
            text += "after 25\n";
    }
    return text;
}

// Copies the list into a vector so that it can be compared with a literal list, and printed by the
// test library when it differs.
std::vector<int> list_of(const CombStorage<int>& list)
{
    std::vector<int> out;
    for (uint32_t i = 0; i < list.nb_elem(); ++i)
        out.push_back(list[i]);
    return out;
}

std::vector<unsigned long> list_of(const CombStorage<unsigned long>& list)
{
    std::vector<unsigned long> out;
    for (uint32_t i = 0; i < list.nb_elem(); ++i)
        out.push_back(list[i]);
    return out;
}
} // namespace

// Checks the pieces themselves as well as the composed text, since different pieces could compose
// to the same text.
TEST(ZubUnixDiffApply, OnTheOriginalText)
{
    const auto patch = prepared(original, edited(), 2, 3);
    ASSERT_EQ(3u, patch.items.nb_elem());
    ZubTextArray text;
    text.set_text(bytes(original));
    CombStorage<ZubLCSDiff::SOutput> output;
    CombStorage<ZubDescStr> inserted;
    CombStorage<int> offsets;
    ASSERT_EQ(0, ZubUnixDiff::apply_patch(text, patch.items, output, inserted, 0, false, false, 0,
                                          0, nullptr, nullptr, nullptr, nullptr, &offsets));
    EXPECT_EQ(edited(), composed(text, output, inserted));
    EXPECT_EQ((std::vector<int>{0, 0, 0}), list_of(offsets));
    // Side 0 for the unchanged stretches (the final empty token included), side 1 for new lines.
    const int32_t expected[][3] = {{0, 0, 4}, {1, 0, 1}, {0, 5, 9}, {0, 15, 10}, {1, 1, 1}, {0, 25, 6}};
    ASSERT_EQ(6u, output.nb_elem());
    for (uint32_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(expected[i][0], output[i].side) << i;
        EXPECT_EQ(expected[i][1], output[i].start) << i;
        EXPECT_EQ(expected[i][2], output[i].count) << i;
        EXPECT_EQ(-1, output[i].change_index);
        EXPECT_FALSE(output[i].is_changed || output[i].is_filler || output[i].is_ignored);
    }

    // No items: one piece over the whole text.
    CombStorage<ZubUnixDiff::SPatchItem> none;
    // The output still holds six pieces from the call above, so finding exactly one also shows
    // that apply_patch replaces its content. The count 31 is 30 lines plus the empty token after
    // the last line feed.
    ASSERT_EQ(0, ZubUnixDiff::apply_patch(text, none, output, inserted, 0, false, false, 0, 0));
    ASSERT_EQ(1u, output.nb_elem());
    EXPECT_EQ(0, output[0].start);
    EXPECT_EQ(31, output[0].count);
}

// Two extra lines on top push every item down by 2, so windows of 2 and 5 reach the new places and
// a window of 1 does not.
TEST(ZubUnixDiffApply, WindowOffsetsAndRejects)
{
    const auto patch = prepared(original, edited(), 2, 3);
    const std::string shifted = "extra 1\nextra 2\n" + original;
    for (int32_t window : {2, 5})
    {
        CombStorage<int> offsets;
        EXPECT_EQ("extra 1\nextra 2\n" + edited(),
                  applied(shifted, patch.items, false, window, 0, nullptr, &offsets));
        // Each offset is measured from the item's own recorded place, not from the item before it;
        // otherwise the list would be 2, 0, 0.
        EXPECT_EQ((std::vector<int>{2, 2, 2}), list_of(offsets));
    }
    CombStorage<unsigned long> rejected;
    // With a list to receive the rejects, the call succeeds even when every item fails, and the
    // text comes back unchanged. Without the list, the same failure is reported as code 1079.
    EXPECT_EQ(shifted, applied(shifted, patch.items, false, 1, 0, &rejected));
    EXPECT_EQ((std::vector<unsigned long>{0, 1, 2}), list_of(rejected));
    EXPECT_EQ("<code 1079>", applied(shifted, patch.items, false, 1, 0));

    // One item's place changed beyond recognition: the others still apply, result 0.
    std::string damaged = original;
    damaged.replace(damaged.find("\n14\n"), 4, "\nXIV\n");
    damaged.replace(damaged.find("\n16\n"), 4, "\nXVI\n");
    std::string expected = edited();
    expected.replace(expected.find("\n14\n"), 4, "\nXIV\n");
    expected.replace(expected.find("\n16\n"), 4, "\nXVI\n");
    rejected.empty();
    const std::string result = applied(damaged, patch.items, false, 3, 0, &rejected);
    EXPECT_EQ((std::vector<unsigned long>{1}), list_of(rejected));
    std::string keep_15 = expected;
    keep_15.insert(keep_15.find("XVI\n"), "15\n");
    EXPECT_EQ(keep_15, result);
}

TEST(ZubUnixDiffApply, FuzzKeepsTheTextsOwnLines)
{
    const auto patch = prepared(original, edited(), 2, 3);
    std::string text = original;
    text.replace(text.find("\n2\n"), 3, "\ntwo\n"); // first context line of item 0
    CombStorage<unsigned long> rejected;
    std::string only_later = edited();
    // Items 1 and 2 still apply, so the expected text is the fully edited one with item 0's change
    // taken back.
    only_later.replace(only_later.find("\n2\n"), 3, "\ntwo\n");
    only_later.replace(only_later.find("\nfive\n"), 6, "\n5\n");
    EXPECT_EQ(only_later, applied(text, patch.items, false, 0, 0, &rejected));
    EXPECT_EQ((std::vector<unsigned long>{0}), list_of(rejected));
    std::string expected = edited();
    expected.replace(expected.find("\n2\n"), 3, "\ntwo\n");
    EXPECT_EQ(expected, applied(text, patch.items, false, 0, 1));
}

// Reversal can be asked for outright, as in the first check, or found by apply_patch when it may
// try both directions.
TEST(ZubUnixDiffApply, ReversedAndBothDirections)
{
    const auto patch = prepared(original, edited(), 2, 3);
    EXPECT_EQ(original, applied(edited(), patch.items, true));

    ZubTextArray text;
    text.set_text(bytes(edited()));
    CombStorage<ZubLCSDiff::SOutput> output;
    CombStorage<ZubDescStr> inserted;
    ASSERT_EQ(0, ZubUnixDiff::apply_patch(text, patch.items, output, inserted, 0, false, true, 0, 0));
    EXPECT_EQ(original, composed(text, output, inserted));

    // Once an item is applied forwards, a later one already applied is not reversed.
    std::string half = edited();
    // Only item 0 is undone here. It applies forwards and settles the direction, after which items
    // 1 and 2 find their changes already present and are rejected. The text still ends up as
    // edited(), whereas reversing them would have taken their changes out again.
    half.replace(half.find("\nfive\n"), 6, "\n5\n");
    CombStorage<unsigned long> rejected;
    ZubTextArray half_text;
    half_text.set_text(bytes(half));
    ASSERT_EQ(0, ZubUnixDiff::apply_patch(half_text, patch.items, output, inserted, 0, false, true,
                                          0, 0, &rejected));
    EXPECT_EQ((std::vector<unsigned long>{1, 2}), list_of(rejected));
    EXPECT_EQ(edited(), composed(half_text, output, inserted));
}

TEST(ZubUnixDiffApply, LineEndKindsAndOptions)
{
    const auto patch = prepared("a\nb\nc", "a\nB\nc\nd", 2, 1);
    ZubTextArray text;
    text.set_text(bytes("a\nb\nc"));
    CombStorage<ZubLCSDiff::SOutput> output;
    CombStorage<ZubDescStr> inserted;
    ASSERT_EQ(0, ZubUnixDiff::apply_patch(text, patch.items, output, inserted, 1, false, false, 0, 0));
    // Kind 1 gives lines coming from the patch a CR LF end. "a" belongs to the text and keeps its
    // LF. "c" had no line end before and needs one now, so it is replaced and gets CR LF too,
    // while the final "d" stays without an end.
    EXPECT_EQ("a\nB\r\nc\r\nd", composed(text, output, inserted));

    // Default options: line ends count, so a CR LF text does not take an LF patch.
    const auto lf = prepared(original, edited(), 2, 3);
    std::string crlf;
    for (char c : original)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    CombStorage<unsigned long> rejected;
    EXPECT_EQ(crlf, applied(crlf, lf.items, false, 0, 0, &rejected));
    EXPECT_EQ(3u, rejected.nb_elem());

    // Trailing blanks in the text match when they do not count.
    std::string blanks;
    for (int i = 1; i <= 30; ++i)
        blanks += std::to_string(i) + "  \n";
    ZubTextArray blank_text;
    blank_text.set_text(bytes(blanks));
    ZubLCSTextInput::SOptions loose;
    loose.match_line_endings = true;
    // Fails because the trailing blanks still count by default. The second call differs only in
    // match_whitespaces_at_end, so its success is due to that option alone.
    EXPECT_EQ(1079, ZubUnixDiff::apply_patch(blank_text, lf.items, output, inserted, 0, false,
                                             false, 0, 0, nullptr, &loose));
    loose.match_whitespaces_at_end = false;
    ASSERT_EQ(0, ZubUnixDiff::apply_patch(blank_text, lf.items, output, inserted, 0, false, false,
                                          0, 0, nullptr, &loose));
    const std::string result = composed(blank_text, output, inserted);
    EXPECT_NE(std::string::npos, result.find("4  \nfive\n6  \n"));
    EXPECT_NE(std::string::npos, result.find("14  \n16  \n"));
}

// Damages one field at a time in a patch first shown to apply, so each rejection is caused by that
// field.
TEST(ZubUnixDiffApply, ItemsThatCanNeverBePlaced)
{
    auto p = parsed("--- f\n+++ f\n@@ -2,1 +2,1 @@\n-2\n+two\n");
    ASSERT_EQ(0, p->code);
    ZubUnixDiff::SPatch patch;
    patch.copy(p->patch());
    EXPECT_EQ("1\ntwo\n3\n", applied("1\n2\n3\n", patch.items));
    // Case 0 spoils the old side's start, case 1 its count and case 2 the new side's count. Each
    // round starts from a new copy, and the intact patch is needed again after the loop.
    for (int what = 0; what < 3; ++what)
    {
        ZubUnixDiff::SPatch bad;
        bad.copy(patch);
        auto& side = bad.items[0].sides[what == 2 ? 1 : 0];
        if (what == 0)
            side.start = -1;
        else
            side.count = -1;
        CombStorage<unsigned long> rejected;
        // The window of 5 and fuzz of 2 are generous for a three-line text, so tight limits cannot
        // be what rejects the item.
        EXPECT_EQ("1\n2\n3\n", applied("1\n2\n3\n", bad.items, false, 5, 2, &rejected)) << what;
        EXPECT_EQ(1u, rejected.nb_elem());
        EXPECT_EQ("<code 1079>", applied("1\n2\n3\n", bad.items, false, 5, 2)) << what;
    }
    int32_t offset = 7;
    ZubTextArray text;
    text.set_text(bytes("0\n1\n2\n3\n"));
    // The item expects "2" at index 1, but the extra line on top puts it at index 2, so it is
    // found 1 further down, just inside the window of 1. Starting offset at 7 shows that the call
    // really writes it.
    EXPECT_TRUE(ZubUnixDiff::locate_item(text, patch.items[0].sides[0], 1, 0, 0, 0, offset));
    EXPECT_EQ(1, offset);
    // The same search with 3 as the last number before offset refuses the match at index 2.
    EXPECT_FALSE(ZubUnixDiff::locate_item(text, patch.items[0].sides[0], 1, 0, 0, 3, offset));
}
