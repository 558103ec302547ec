// The text comparison engine: single- and multi-level comparisons, inline records, ignored
// changes, three-way merges and side exchanges on worked examples.
#include "Zub/zublib/diff/ZubTextDiffMerge.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubRunnableBreaker.h"
#include "tests/Zub/zublib/diff/MergeSupport.h"
#include "tests/support/ZubTestText.h"

#include <gtest/gtest.h>

using namespace vindle_test;
using Merge = ZubTextDiffMerge;

namespace
{
// Copies the list in its stored order, so the result outlives later comparisons or exchanges on
// the same engine.
ChangeList changes_of(const CombStorage<Change>& list)
{
    return to_vector(list);
}

// Levels enabled as given (lines, words, characters).
ZubSmartPtr<Merge::SAddendum> levels(bool lines, bool words, bool chars)
{
    auto* addendum = new Merge::SMultiLevelAddendum;
    addendum->level_enabled[0] = lines;
    addendum->level_enabled[1] = words;
    addendum->level_enabled[2] = chars;
    return ZubSmartPtr<Merge::SAddendum>(addendum);
}

ZubSmartPtr<Merge::SFileAddendum> ignoring(const char* pattern)
{
    auto* addendum = new Merge::SFileAddendum;
    addendum->ignore_lines_matching = utf8(pattern);
    return ZubSmartPtr<Merge::SFileAddendum>(addendum);
}

// Passes no breaker and returns the engine's code for the caller to check. In mode 1 a null
// addendum stands for the engine's default levels, which refine down to characters.
int diff(Merge& merge, const std::string& a, const std::string& b, int mode,
         const ZubSmartPtr<Merge::SAddendum>& addendum = {},
         const ZubSmartPtr<Merge::SFileAddendum>& file_a = {},
         const ZubSmartPtr<Merge::SFileAddendum>& file_b = {})
{
    return merge.realize_diff(utf8(a), utf8(b), mode, SLCSTextDiffOptions(), nullptr, addendum,
                              file_a, file_b);
}

// Each record as {line range, its inline changes}.
struct SRecord
{
    // Counted in lines of the whole texts, unlike the inline changes below.
    Change range;
    uint32_t line_change_index;
    // Offsets and lengths in characters from the start of the record's first line on each side,
    // line ends included. They therefore stay the same when the record moves to another line.
    ChangeList changes;
    bool operator==(const SRecord& o) const
    {
        return range == o.range && line_change_index == o.line_change_index &&
               changes == o.changes;
    }
};
// Lets gtest print records that differ. The fields come in the argument order of ch(), so a
// printed record can be compared directly with the expected one in the test.
std::ostream& operator<<(std::ostream& out, const SRecord& r)
{
    out << "{" << r.range.inserted << "," << r.range.deleted << "," << r.range.line0 << ","
        << r.range.line1 << " #" << r.line_change_index << ":";
    for (const auto& c : r.changes)
        out << " {" << c.inserted << "," << c.deleted << "," << c.line0 << "," << c.line1 << "}";
    return out << "}";
}

std::vector<SRecord> records_of(const Merge::InlineList& list)
{
    std::vector<SRecord> out;
    for (uint32_t i = 0; i < list.nb_elem(); ++i)
        out.push_back({ch(list[i].inserted, list[i].deleted, list[i].line0, list[i].line1),
                       list[i].line_change_index, to_vector(list[i].changes)});
    return out;
}

// Ascending line order, whatever the stored order.
void forward_order(ChangeList& list)
{
    // The first two entries tell the direction, so the list must be monotonic; a list of one or
    // none is left alone. The reversed copy is complete before it replaces the list it was read
    // from.
    if (list.size() > 1 && list[0].line0 > list[1].line0)
        list = ChangeList(list.rbegin(), list.rend());
}

// Returns a reference into the engine's context, so a later comparison on the same engine changes
// what it shows; records_of takes a copy. Couple 2 is left against right, the pair a two-way
// comparison fills. The tests read it after mode 1 runs.
const Merge::InlineList& records(const Merge& merge, int couple = 2)
{
    return merge.get_multi_level_context()->inline_changes[couple];
}
} // namespace

TEST(ZubTextDiffMerge, IdenticalTexts)
{
    for (int mode : {0, 1})
    {
        Merge merge;
        ASSERT_EQ(0, diff(merge, "a\nb\nc\n", "a\nb\nc\n", mode));
        EXPECT_EQ(0u, merge.get_context()->changes[2].nb_elem());
        if (mode == 1)
        {
            EXPECT_EQ(0u, records(merge).nb_elem());
        }
        // The flag tells an empty list that means "equal" from one that hasn't been computed yet,
        // as after a three-way merge.
        EXPECT_TRUE(merge.get_context()->left_right_computed);
    }
}

TEST(ZubTextDiffMerge, WordAndCharacterRefinement)
{
    Merge merge;
    // At word level the whole word is replaced: it starts at offset 4, after "the ", with 6
    // characters deleted and 5 inserted.
    ASSERT_EQ(0, diff(merge, "the colour red\n", "the color red\n", 1, levels(true, true, false)));
    EXPECT_EQ(ChangeList{ch(1, 1, 0, 0)}, changes_of(merge.get_context()->changes[2]));
    EXPECT_EQ((std::vector<SRecord>{{ch(1, 1, 0, 0), 0, {ch(5, 6, 4, 4)}}}),
              records_of(records(merge)));
    // The default levels go on to characters. Only the "u" is deleted, at offset 8: 4 for "the "
    // and 4 for "colo". The engine is reused, so the earlier record must be gone.
    ASSERT_EQ(0, diff(merge, "the colour red\n", "the color red\n", 1));
    EXPECT_EQ((std::vector<SRecord>{{ch(1, 1, 0, 0), 0, {ch(0, 1, 8, 8)}}}),
              records_of(records(merge)));
}

TEST(ZubTextDiffMerge, InlineRecordsGroupConsecutiveLines)
{
    Merge merge;
    // Two neighbouring changed lines form one line change and share one record. The second word's
    // offset is 9: 6 for the first line with its LF, then 3 for "cc ".
    ASSERT_EQ(0, diff(merge, "aa bb\ncc dd\n", "aa XX\ncc YY\n", 1, levels(true, true, false)));
    EXPECT_EQ((std::vector<SRecord>{{ch(2, 2, 0, 0), 0, {ch(2, 2, 3, 3), ch(2, 2, 9, 9)}}}),
              records_of(records(merge)));
    // The unchanged line splits the edit into two line changes, each with its own record and
    // index.
    ASSERT_EQ(0, diff(merge, "aa bb\nkeep\ncc dd\n", "aa XX\nkeep\ncc YY\n", 1,
                      levels(true, true, false)));
    const auto got = records_of(records(merge));
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ(0u, got[0].line_change_index);
    EXPECT_EQ(1u, got[1].line_change_index);
    // Takes a couple and the index of a line change, and gives the position of its record in that
    // couple's list.
    EXPECT_EQ(0, merge.find_inline_changes(2, 0));
    EXPECT_EQ(1, merge.find_inline_changes(2, 1));
}

TEST(ZubTextDiffMerge, WordsAndCharactersOnlySynthesiseLineChanges)
{
    Merge merge;
    // With the line level off, the line change is derived from the finer comparison. The shared LF
    // is the one match, so the inline change covers the 3 characters before it.
    ASSERT_EQ(0, diff(merge, "abc\n", "xyz\n", 1, levels(false, true, true)));
    EXPECT_EQ(ChangeList{ch(1, 1, 0, 0)}, changes_of(merge.get_context()->changes[2]));
    EXPECT_EQ((std::vector<SRecord>{{ch(1, 1, 0, 0), 0, {ch(3, 3, 0, 0)}}}),
              records_of(records(merge)));
    // Without the line ends the texts have nothing in common. The line change remains but gets no
    // inline record, and the lookup answers -1.
    ASSERT_EQ(0, diff(merge, "abc", "xyz", 1, levels(false, true, true)));
    EXPECT_EQ(ChangeList{ch(1, 1, 0, 0)}, changes_of(merge.get_context()->changes[2]));
    EXPECT_EQ(0u, records(merge).nb_elem());
    EXPECT_EQ(-1, merge.find_inline_changes(2, 0));
}

TEST(ZubTextDiffMerge, Errors)
{
    Merge merge;
    // A multi-level comparison with every level off is refused with 1023, and a mode other than 0
    // or 1 with 1003.
    EXPECT_EQ(1023, diff(merge, "a\n", "b\n", 1, levels(false, false, false)));
    EXPECT_EQ(1003, diff(merge, "a\n", "b\n", 2));
    // The merge returns its code instead of throwing. The error is built from that code alone, so
    // the message checked below must come from what the call recorded for the thread.
    const Thrown thrown = thrown_by([&] {
        throw ZubError(merge.realize_3ways_merge(utf8("a"), utf8("b"), utf8("c"), 2,
                                                 SLCSTextDiffOptions(), nullptr, nullptr,
                                                 nullptr));
    });
    EXPECT_EQ(1003, thrown.code);
    EXPECT_EQ("in ZubTextDiffMerge::realize_3ways_merge", thrown.message);

    std::string a, b;
    for (int i = 0; i < 20000; ++i)
    {
        a += "line " + std::to_string(i) + "\n";
        b += (i % 7 ? "line " : "other ") + std::to_string(i) + "\n";
    }
    for (int mode : {0, 1})
    {
        ZubRunnableNoBreaker breaker(false);
        EXPECT_EQ(1004, merge.realize_diff(utf8(a), utf8(b), mode, SLCSTextDiffOptions(),
                                           &breaker, {}, {}, {}));
        // A stopped comparison must not leave the couple marked as computed, or its list would
        // pass for a result.
        EXPECT_FALSE(merge.get_context()->left_right_computed);
    }
}

TEST(ZubTextDiffMerge, ThreeWayOutcomeAndExchanges)
{
    Merge merge;
    EXPECT_EQ(0, merge.realize_3ways_merge(utf8("a\nb\nc\nd\n"), utf8("a\nB\nc\nd\n"),
                                           utf8("a\nb\nc\nD\n"), 0, SLCSTextDiffOptions(),
                                           nullptr, nullptr, nullptr));
    // Plants an old message in the thread's error description. Code 1088 is an outcome and not a
    // failure, so a merge that returns it must leave the message empty.
    ZubError::Description stale;
    stale.message = "stale";
    ZubError::set_thread_description(stale);
    for (int mode : {0, 1})
    {
        EXPECT_EQ(1088, merge.realize_3ways_merge(utf8("a\nb\nc\n"), utf8("a\nL\nc\n"),
                                                  utf8("a\nR\nc\n"), mode, SLCSTextDiffOptions(),
                                                  nullptr, nullptr, nullptr));
        EXPECT_EQ("", utf8_text(ZubError::get_thread_description().message));
        const Merge::SLCSMergeContext& c = *merge.get_context();
        EXPECT_EQ(1u, c.conflicts.nb_elem());
        EXPECT_EQ(1u, c.inclusive_conflicts.nb_elem());
        // A three-way merge needs only the two comparisons against the ancestor; left against
        // right stays uncomputed until something asks for it.
        EXPECT_FALSE(c.left_right_computed);
        EXPECT_EQ(0u, c.changes[2].nb_elem());
        // Couple 0 is ancestor against left, couple 1 ancestor against right. These are copies,
        // because c refers to the live context that the exchanges rewrite.
        const ChangeList c0 = changes_of(c.changes[0]), c1 = changes_of(c.changes[1]);

        // Left and right exchanged twice: every list as it was.
        ASSERT_EQ(0, merge.exchange_sides(1, 2, nullptr));
        // The exchange has computed the left/right couple on the way, so its list can be recorded
        // now and compared after the second exchange.
        EXPECT_TRUE(c.left_right_computed);
        const ChangeList c2 = changes_of(c.changes[2]);
        // Right has become left, so the former ancestor/right list is now couple 0's.
        EXPECT_EQ(c1, changes_of(c.changes[0]));
        // The order of the two sides doesn't matter: (2, 1) undoes (1, 2).
        ASSERT_EQ(0, merge.exchange_sides(2, 1, nullptr));
        EXPECT_EQ(c0, changes_of(c.changes[0]));
        EXPECT_EQ(c1, changes_of(c.changes[1]));
        EXPECT_EQ(c2, changes_of(c.changes[2]));
        // Exchanging a side with itself is accepted and returns 0.
        EXPECT_EQ(0, merge.exchange_sides(1, 1, nullptr));
    }
    // Ancestor and left exchanged: couple 0's insertions become deletions, the former
    // left/right list becomes couple 1's.
    ASSERT_EQ(0, merge.realize_3ways_merge(utf8("a\nc\n"), utf8("a\nb\nc\n"), utf8("a\nc\nd\n"),
                                           0, SLCSTextDiffOptions(), nullptr, nullptr, nullptr));
    const Merge::SLCSMergeContext& c = *merge.get_context();
    // Left against right has to be computed here, so that its list can be saved before the
    // exchange moves it.
    ASSERT_EQ(0, merge.compute_couple(2, nullptr));
    const ChangeList left_right = changes_of(c.changes[2]);
    ChangeList c0 = changes_of(c.changes[0]);
    forward_order(c0);
    EXPECT_EQ(ChangeList{ch(1, 0, 1, 1)}, c0);
    ASSERT_EQ(0, merge.exchange_sides(0, 1, nullptr));
    c0 = changes_of(c.changes[0]);
    EXPECT_EQ(ChangeList{ch(0, 1, 1, 1)}, c0);
    // The former left is the new ancestor and right hasn't moved, so couple 1 now compares what
    // couple 2 did.
    EXPECT_EQ(left_right, changes_of(c.changes[1]));
    EXPECT_EQ("a\nb\nc\n", utf8_of(c.texts[0].get_chunk(0)));
}

TEST(ZubTextDiffMerge, IgnoredChangesTable)
{
    struct SCase
    {
        const char* what;
        std::string a, b;
        const char *ignore_a, *ignore_b;
        std::vector<bool> expected; // per change, ascending
    };
    // The rows show that a change is ignored when each line it inserts or deletes matches its own
    // side's pattern. In "foo", "zz", "foo" the middle line spoils the match, and replacing "foo"
    // by "bar" fails on the B side. "xb" matches "a|b", so a pattern may match anywhere in a line
    // and its alternatives hold together.
    const SCase cases[] = {
        {"no ignore texts", "a\nb\n", "a\nfoo\nb\n", "", "", {false}},
        {"insertion matching B only", "a\nb\n", "a\nfoo\nfoo2\nb\n", "", "foo", {true}},
        {"replacement: B does not match", "a\nfoo\nb\n", "a\nbar\nb\n", "foo", "foo", {false}},
        {"two matches with a gap", "a\nb\n", "a\nfoo\nzz\nfoo\nb\n", "foo", "^foo", {false}},
        {"grouped alternatives", "a\nk\n", "a\nxb\nk\n", "a|b", "a|b", {true}},
    };
    for (const auto& c : cases)
        for (int mode : {0, 1})
        {
            Merge merge;
            // Mode 1 runs with the line level alone, so both modes mark plain line changes and
            // must agree.
            ASSERT_EQ(0, diff(merge, c.a, c.b, mode, mode ? levels(true, false, false)
                                                           : ZubSmartPtr<Merge::SAddendum>(),
                              ignoring(c.ignore_a), ignoring(c.ignore_b)))
                << c.what;
            ChangeList got = changes_of(merge.get_context()->changes[2]);
            // Mode 0 can store its list from the last change to the first, while the expected
            // flags are in ascending order.
            forward_order(got);
            std::vector<bool> ignored;
            for (const auto& change : got)
                ignored.push_back(change.is_ignored());
            EXPECT_EQ(c.expected, ignored) << c.what << " mode " << mode;
        }
}

TEST(ZubTextDiffMerge, ReverseListsAreMarkedInLineOrder)
{
    Merge merge;
    // In ascending order the changes are "foo1" inserted, "c" replaced by "X" and "foo2" inserted.
    // Each must be marked from its own lines although the stored list runs backwards.
    ASSERT_EQ(0, diff(merge, "a\nb\nc\nd\ne\n", "a\nfoo1\nb\nX\nd\nfoo2\ne\n", 0, {},
                      ignoring("foo"), ignoring("foo")));
    const ChangeList stored = changes_of(merge.get_context()->changes[2]);
    ASSERT_EQ(3u, stored.size());
    EXPECT_GT(stored[0].line0, stored[2].line0); // reverse order kept
    ChangeList got = stored;
    forward_order(got);
    EXPECT_TRUE(got[0].is_ignored());
    EXPECT_FALSE(got[1].is_ignored());
    // One deleted line identifies the middle entry as the replacement; the other two are pure
    // insertions.
    EXPECT_EQ(1, got[1].deleted);
    EXPECT_TRUE(got[2].is_ignored());
}

TEST(ZubTextDiffMerge, ReadersOfAFinishedComparison)
{
    // The first argument switches the escaping: with 0 the text comes back as it was.
    EXPECT_EQ("a&lt;b&amp;c", utf8_of(Merge::escape_for_html(1, utf8("a<b&c"))));
    EXPECT_EQ("a<b&c", utf8_of(Merge::escape_for_html(0, utf8("a<b&c"))));
    EXPECT_EQ("plain", utf8_of(Merge::escape_for_html(1, utf8("plain"))));
    Merge merge;
    ASSERT_EQ(0, diff(merge, "a\nb\nc\n", "a\nB\nc\n", 0));
    const Merge::SLCSMergeContext& c = *merge.get_context();
    // A two-way comparison builds blocks as well, so the block readers work without an ancestor.
    ASSERT_EQ(1u, c.conflicts.nb_elem());
    Change range;
    merge.get_couple_range(2, c.conflicts[0], range);
    EXPECT_EQ(ch(1, 1, 1, 1), range);
    ZubDescStr text;
    merge.get_side_text(2, c.conflicts[0], text, 0);
    EXPECT_EQ("B\n", utf8_of(text));
    // Couples are numbered 0 to 2; any other number throws 1003.
    EXPECT_EQ(1003, thrown_by([&] { merge.get_couple_range(3, c.conflicts[0], range); }).code);
    // Releasing empties the text arrays but keeps the change lists, so whatever needs the texts
    // must be read before this call.
    merge.release_texts();
    EXPECT_EQ(0u, c.texts[1].get_token_count());
    EXPECT_EQ(1u, c.changes[2].nb_elem());
}

TEST(ZubTextDiffMerge, EditsAtTheEndAgreeOnCompressedTexts)
{
    // About 32 MB of short lines: the text arrays keep their tokens compressed.
    std::string large;
    // The highest number, 3599999, still fits the seven digits, so each line is exactly 9 bytes
    // and the text 32,400,000.
    const int32_t large_lines = 3600000;
    large.reserve(size_t(large_lines) * 9);
    char line[16];
    for (int32_t i = 0; i < large_lines; ++i)
    {
        std::snprintf(line, sizeof line, "l%07d\n", i);
        large += line;
    }
    const std::string small = "p\n";
    struct SEdit
    {
        std::string a, b;
    };
    // The last word changed without a final line end; the final line end removed.
    const SEdit edits[] = {{"alpha beta", "alpha gamma"}, {"alpha beta\n", "alpha beta"}};
    for (const auto& edit : edits)
    {
        Merge reference, big;
        ASSERT_EQ(0, diff(reference, small + edit.a, small + edit.b, 1));
        ASSERT_EQ(0, diff(big, large + edit.a, large + edit.b, 1));
        // Makes sure the run really reads compressed tokens; with a plain array the comparison
        // with the reference would prove nothing about them.
        ASSERT_TRUE(big.get_context()->texts[1].is_compressed());
        ChangeList expected = changes_of(reference.get_context()->changes[2]);
        for (auto& c : expected)
        {
            c.line0 += large_lines - 1;
            c.line1 += large_lines - 1;
        }
        EXPECT_EQ(expected, changes_of(big.get_context()->changes[2])) << edit.b;
        auto expected_records = records_of(records(reference));
        // Only the line range moves. Inline offsets count from the record's start, and the prefix
        // is equal on both sides, so it adds no line change that would shift the index.
        for (auto& r : expected_records)
        {
            r.range.line0 += large_lines - 1;
            r.range.line1 += large_lines - 1;
        }
        EXPECT_EQ(expected_records, records_of(records(big))) << edit.b;
    }
}

TEST(ZubTextDiffMerge, EditsAtTheEndAgreeWithOneSideCompressed)
{
    // About 32 MB of short lines on one side, its last line alone on the other: one side
    // compressed, one plain, the large side's other lines one pure change before the edit.
    std::string large;
    const int32_t large_lines = 3600000;
    large.reserve(size_t(large_lines) * 9);
    char line[16];
    for (int32_t i = 0; i < large_lines; ++i)
    {
        std::snprintf(line, sizeof line, "l%07d\n", i);
        large += line;
    }
    // The buffer still holds the last line written by the loop, "l3599999". Both sides therefore
    // share the line just before the edit.
    const std::string tail = line;
    const int32_t shift = large_lines - 1;
    struct SEdit
    {
        std::string a, b;
    };
    const SEdit edits[] = {{"alpha beta", "alpha gamma"}, {"alpha beta\n", "alpha beta"}};
    for (const auto& edit : edits)
    {
        Merge reference;
        ASSERT_EQ(0, diff(reference, tail + edit.a, tail + edit.b, 1));
        // Side 0 makes A the large text and side 1 makes B the large one, so each side is tried
        // compressed against a plain other.
        for (int big_side : {0, 1})
        {
            Merge big;
            ASSERT_EQ(0, diff(big, (big_side == 0 ? large : tail) + edit.a,
                              (big_side == 1 ? large : tail) + edit.b, 1));
            // The text arrays keep the ancestor at 0, so A is 1 and B is 2. The index 2 - big_side
            // picks the side that isn't large.
            ASSERT_TRUE(big.get_context()->texts[1 + big_side].is_compressed());
            ASSERT_FALSE(big.get_context()->texts[2 - big_side].is_compressed());
            // Only the large side's line numbers move, by the 3599999 lines that stand before the
            // shared one.
            ChangeList expected = changes_of(reference.get_context()->changes[2]);
            for (auto& c : expected)
                (big_side == 0 ? c.line0 : c.line1) += shift;
            // Those extra lines form a change of their own: a deletion when A is large, an
            // insertion when B is. It comes first because mode 1 stores its changes in ascending
            // order.
            expected.insert(expected.begin(),
                            big_side == 0 ? ch(0, shift, 0, 0) : ch(shift, 0, 0, 0));
            EXPECT_EQ(expected, changes_of(big.get_context()->changes[2]))
                << edit.b << " side " << big_side;
            auto expected_records = records_of(records(reference));
            for (auto& r : expected_records)
            {
                (big_side == 0 ? r.range.line0 : r.range.line1) += shift;
                ++r.line_change_index; // after the pure change
            }
            EXPECT_EQ(expected_records, records_of(records(big))) << edit.b << " side " << big_side;
        }
    }
}

TEST(ZubTextDiffMerge, ExpandDetailedChanges)
{
    struct SCase
    {
        const char* what;
        std::string a, b;
        ChangeList expected;
    };
    const SCase cases[] = {
        {"lightly edited lines", "x\none two three four\nfive six seven eight\ny\n",
         "x\none two THREE four\nfive six seven EIGHT\ny\n", {}},
        {"second of three lines edited", "x\nalpha beta gamma\ndelta epsilon zeta\neta theta iota\n",
         "x\ndelta epsilon ZETA\n", {ch(0, 1, 1, 1), ch(0, 1, 3, 2)}},
        {"no detail: pure insertion", "x\n", "x\nnew\n", {ch(1, 0, 1, 1)}},
        // Both right lines share text with the left line, neither more than half: the
        // greater amount wins it and the other right line stays unpaired.
        {"two candidates for one line", "q\nabcd efgh ijkl mnop qrst\n",
         "q\nabcd efgh XXXX YYYY ZZZZ\nabcd WWWW VVVV UUUU TTTT\n", {ch(1, 0, 2, 2)}},
    };
    for (const auto& c : cases)
    {
        Merge merge;
        ASSERT_EQ(0, diff(merge, c.a, c.b, 1, levels(true, true, false))) << c.what;
        const auto& context = *merge.get_multi_level_context();
        CombStorage<Change> out;
        // Left then right, the order in which line0 and line1 of couple 2 count.
        const ZubTextArray* const texts[2] = {&context.texts[1], &context.texts[2]};
        Merge::expand_detailed_changes(context.changes[2], context.inline_changes[2], texts, out);
        EXPECT_EQ(c.expected, to_vector(out)) << c.what;
    }
}

TEST(ZubTextDiffMerge, CollectDetailedChangesResumes)
{
    Merge merge;
    ASSERT_EQ(0, diff(merge, "aa bb\nkeep\nxx\nkeep2\ncc dd\n", "aa XX\nkeep\nkeep2\ncc YY\n", 1,
                      levels(true, true, false)));
    const auto& context = *merge.get_multi_level_context();
    const ZubTextArray* const texts[2] = {&context.texts[1], &context.texts[2]};
    const uint64_t bases[2] = {0, 0};
    Merge::SInlineChanges target;
    // The range is given by its left lines: 0 to 2 take in the changed word and the deleted "xx",
    // but not the last edit.
    target.line0 = 0;
    target.deleted = 3;
    // Both cursors are carried from one call to the next, so the second call goes on after the
    // changes already collected. They advance separately, since a whole-line deletion such as "xx"
    // has no inline record.
    uint32_t change_cursor = 0, record_cursor = 0;
    // With bases of 0 the offsets count from the start of the texts. "xx" lies at 6 + 5 = 11 and
    // is 3 characters long with its LF.
    Merge::collect_detailed_changes(texts, context.changes[2], context.inline_changes[2], bases,
                                    target, &change_cursor, &record_cursor);
    // The word change of line 0, then line 2 deleted whole.
    EXPECT_EQ((ChangeList{ch(2, 2, 3, 3), ch(0, 3, 11, 11)}), to_vector(target.changes));
    Merge::SInlineChanges rest;
    rest.line0 = 4;
    rest.deleted = 1;
    const uint64_t later[2] = {20, 17}; // the raw starts of "cc dd" and "cc YY"
    // The later bases make the offsets relative again: "dd" and "YY" both lie 3 characters after
    // their line's start, although the lines begin at 20 and 17. Ranges must be asked for in
    // ascending order, as the cursors move forward.
    Merge::collect_detailed_changes(texts, context.changes[2], context.inline_changes[2], later,
                                    rest, &change_cursor, &record_cursor);
    EXPECT_EQ((ChangeList{ch(2, 2, 3, 3)}), to_vector(rest.changes));
}
