// Composing lines from output pieces over text arrays, and the conflict marker options.
#include "Zub/zublib/diff/ZubLCSDiff.h"

#include "Zub/zublib/diff/ZubTextDiffMerge.h"
#include "Zub/zublib/text/ZubTextArray.h"
#include "tests/Zub/zublib/diff/MergeSupport.h"
#include "tests/support/ZubTestText.h"

#include <gtest/gtest.h>

using namespace vindle_test;

namespace
{
// Checks both ways between output pieces and lines of text. Composing walks a list of pieces, each
// naming a side, a start and a count, and gathers the lines from that side's text array;
// collecting copies the lines of one side's pieces into a list and rewrites those pieces to point
// into it. Both work on the same two small texts, whose lines carry a side letter and a number so
// that a wrong source shows at once. The last case covers the default conflict markers and which
// options take part in equality.
std::vector<std::string> texts_of(const CombStorage<ZubDescStr>& lines)
{
    std::vector<std::string> out;
    for (uint32_t i = 0; i < lines.nb_elem(); ++i)
        out.push_back(utf8_of(lines[i]));
    return out;
}

struct STexts
{
    STexts()
    {
        EXPECT_EQ(0, sides[0].set_text(utf8("a0\na1\na2\na3\n")));
        // The last line has no line end, so a piece that reaches it must give "b4" without "\n".
        EXPECT_EQ(0, sides[1].set_text(utf8("b0\nb1\nb2\nb3\nb4")));
    }
    ZubTextArray sides[2];
    // The pointers refer to this object's own sides and are valid only while it lives.
    const ZubTextArray* const array[2] = {&sides[0], &sides[1]};
};
} // namespace

TEST(ZubLCSDiffCompose, ComposeReadsEachPieceFromItsSide)
{
    STexts texts;
    CombStorage<Segment> pieces;
    CombStorage<ZubDescStr> lines;
    // A leftover line shows that compose empties the list, even when there are no pieces.
    lines.push(utf8("old"));
    ZubLCSDiff::compose(2, texts.array, pieces, lines);
    EXPECT_EQ(0u, lines.nb_elem());
    pieces.push(Segment{0, 0, 2});
    pieces.push(Segment{1, 3, 2});
    pieces.push(Segment{0, 3, 0});
    pieces.push(Segment{0, 2, 2}); // ends with the empty token after the final line end
    ZubLCSDiff::compose(2, texts.array, pieces, lines);
    EXPECT_EQ((std::vector<std::string>{"a0\n", "a1\n", "b3\n", "b4", "a2\n", "a3\n"}),
              texts_of(lines));
    // With two sides the valid numbers are 0 and 1, so side 2 is refused. The six lines from the
    // pieces before it stay in the list, and the good piece behind it is not composed.
    pieces.push(Segment{2, 0, 1});
    pieces.push(Segment{0, 0, 1});
    const Thrown thrown = thrown_by([&] { ZubLCSDiff::compose(2, texts.array, pieces, lines); });
    EXPECT_EQ(1003, thrown.code);
    EXPECT_EQ("in ZubLCSDiff::compose, trying to compose from unavailable side", thrown.message);
    EXPECT_EQ(6u, lines.nb_elem());
    pieces.set_nb_elem(0);
    // A negative side gives the same error as one that is too large.
    pieces.push(Segment{-1, 0, 1});
    EXPECT_EQ(1003, thrown_by([&] { ZubLCSDiff::compose(2, texts.array, pieces, lines); }).code);
}

TEST(ZubLCSDiffCompose, CollectSideOutputsPointsPiecesAtTheLines)
{
    STexts texts;
    CombStorage<Segment> pieces;
    pieces.push(Segment{1, 1, 2});
    pieces.push(Segment{0, 2, 1});
    pieces.push(Segment{1, 2, 3});
    CombStorage<ZubDescStr> lines;
    // Collects pieces 0 and 2, which overlap at "b2": the line is copied twice, so each piece owns
    // a contiguous run, starting at 0 and at 2.
    ZubLCSDiff::collect_side_outputs(1, pieces, texts.sides[1], lines);
    EXPECT_EQ((std::vector<std::string>{"b1\n", "b2\n", "b2\n", "b3\n", "b4"}), texts_of(lines));
    EXPECT_EQ(0, pieces[0].start);
    EXPECT_EQ(2, pieces[0].count);
    EXPECT_EQ(2, pieces[1].start); // side 0, left alone
    EXPECT_EQ(2, pieces[2].start);
    EXPECT_EQ(3, pieces[2].count);
    // Appends to what the list holds.
    ZubLCSDiff::collect_side_outputs(0, pieces, texts.sides[0], lines);
    // The list already held five lines, so the new run starts at 5 and the starts of the earlier
    // pieces remain valid.
    EXPECT_EQ(5, pieces[1].start);
    EXPECT_EQ("a2\n", utf8_of(lines[5]));
}

TEST(ZubTextDiffMergeOutputOptions, DefaultsAndEquality)
{
    using Options = ZubTextDiffMerge::SInclusiveLookNFeelOutputOptions;
    const Options options;
    const std::string left(16, '<'), ancestor(16, '-'), right(16, '>');
    for (const ZubDescStr* s : {&options.conflict_after_left, &options.conflict_before_left})
        EXPECT_EQ(left, utf8_of(*s));
    for (const ZubDescStr* s :
         {&options.conflict_after_ancestor, &options.conflict_before_ancestor})
        EXPECT_EQ(ancestor, utf8_of(*s));
    for (const ZubDescStr* s : {&options.conflict_after_right, &options.conflict_before_right})
        EXPECT_EQ(right, utf8_of(*s));
    EXPECT_EQ(" <<< ", utf8_of(options.inline_conflict_after_left));
    EXPECT_EQ(" <<< ", utf8_of(options.inline_conflict_before_left));
    EXPECT_EQ(" ||| ", utf8_of(options.inline_conflict_after_ancestor));
    EXPECT_EQ(" ||| ", utf8_of(options.inline_conflict_before_ancestor));
    EXPECT_EQ(" >>> ", utf8_of(options.inline_conflict_after_right));
    EXPECT_EQ(" >>> ", utf8_of(options.inline_conflict_before_right));
    EXPECT_EQ(ZubEnc::us_ascii, options.conflict_before_left.get_encoding());
    EXPECT_EQ(ZubEnc::us_ascii, options.inline_conflict_after_right.get_encoding());
    EXPECT_EQ(27, options.conflict_markers2);
    EXPECT_EQ(43, options.conflict_markers3);
    EXPECT_EQ(0, options.text_escapement);

    Options other;
    other.text_escapement = 1;
    // The escapement differs, yet the options are equal: this field is left out of the comparison.
    EXPECT_TRUE(options == other);
    other.conflict_markers2 = 0;
    EXPECT_FALSE(options == other);
    // Starting again from the defaults leaves a single field different in each check.
    other = Options();
    other.conflict_markers3 = 0;
    EXPECT_FALSE(options == other);
    other = Options();
    // Assigning the same characters keeps the options equal, while dropping the trailing space
    // below makes them differ.
    other.inline_conflict_before_right = utf8(" >>> ");
    EXPECT_TRUE(options == other);
    other.inline_conflict_before_right = utf8(" >>>");
    EXPECT_TRUE(options != other);
    other = Options();
    other.conflict_after_ancestor = utf8(std::string(16, '='));
    EXPECT_FALSE(options == other);
}
