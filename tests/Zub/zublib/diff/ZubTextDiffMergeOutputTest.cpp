// The merged text with conflict markers and the text of one block under each resolution
// kind; byte for byte against git merge-file and diff3 where the markers agree.
#include "Zub/zublib/diff/ZubTextDiffMerge.h"

#include "tests/Zub/zublib/diff/MergeSupport.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"
#include "tests/support/ThreeWayFamily.h"
#include "tests/support/ZubTestText.h"

#include "Zub/zublin/platform/CZUBFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace vindle_test;
using Merge = ZubTextDiffMerge;
using Options = Merge::SMergedTextOutputOptions;

namespace
{
// Takes the ancestor first, then left and right, and merges in mode 0 with default options. The
// result is 0 when nothing is left unresolved and 1088 when a conflict remains.
int merge3(Merge& merge, const std::string& base, const std::string& left,
           const std::string& right)
{
    return merge.realize_3ways_merge(utf8(base), utf8(left), utf8(right), 0,
                                     SLCSTextDiffOptions(), nullptr, nullptr, nullptr);
}

// With code given, the caller judges the result itself. Without it any result but 0 fails the
// test, though the text is still returned for the comparison that follows.
std::string merged(Merge& merge, const Options& options, int* code = nullptr)
{
    ZubDescStr text;
    const int result = merge.get_merged_text(text, &options);
    if (code)
        *code = result;
    else
        EXPECT_EQ(0, result);
    return bytes_of(text);
}

Options inclusive()
{
    Options options;
    options.inclusive = true;
    return options;
}

// Sets the four marker lines that git writes with --diff3. The texts carry no line end, as the
// merge adds one, and the labels L, B and R must match the -L arguments in git_merge.
Options git_markers()
{
    Options options = inclusive();
    options.conflict_before_left = utf8("<<<<<<< L");
    options.conflict_before_ancestor = utf8("||||||| B");
    options.conflict_after_ancestor = utf8("=======");
    options.conflict_after_right = utf8(">>>>>>> R");
    return options;
}

// git merge-file wants left, base, right, unlike merge3, and the three -L labels follow that
// order. The status is not looked at, because git exits with the number of conflicts and a nonzero
// exit is then no failure.
std::string git_merge(const std::string& base, const std::string& left, const std::string& right,
                      const char* options)
{
    const TempFile b(base), l(left), r(right);
    int status = -1;
    return run_command(std::string("git merge-file -p ") + options + " -L L -L B -L R " + l.path +
                           " " + b.path + " " + r.path,
                       &status);
}

std::string pieces_text(const Merge::PieceList& pieces)
{
    std::string out;
    for (auto it = pieces.Begin(); it != pieces.End(); ++it)
        out += utf8_of(*it);
    return out;
}

// The marker lines written when the options set no marker text.
const std::string sixteen_left(16, '<'), sixteen_anc(16, '-'), sixteen_right(16, '>');
} // namespace

TEST(ZubTextDiffMergeOutput, InclusiveMarkersTwoAndThreeWay)
{
    Merge merge;
    ASSERT_EQ(0, merge.realize_diff(utf8("a\nb\nc\n"), utf8("a\nB\nc\n"), 0, SLCSTextDiffOptions(),
                                    nullptr, {}, {}, {}));
    // Without an ancestor each side is framed by its own marker, the same line before and after
    // it. The three-way block below has four marker lines instead, with the ancestor framed
    // between left and right.
    EXPECT_EQ("a\n" + sixteen_left + "\nb\n" + sixteen_left + "\n" + sixteen_right + "\nB\n" +
                  sixteen_right + "\nc\n",
              merged(merge, inclusive()));
    ASSERT_EQ(1088, merge3(merge, "a\nb\nc\n", "a\nL\nc\n", "a\nR\nc\n"));
    EXPECT_EQ("a\n" + sixteen_left + "\nL\n" + sixteen_anc + "\nb\n" + sixteen_anc + "\nR\n" +
                  sixteen_right + "\nc\n",
              merged(merge, inclusive()));
}

TEST(ZubTextDiffMergeOutput, GitMarkersGiveGitsBytes)
{
    const std::string base = "1\n2\n3\n4\n5\n", left = "1\nL2\n3\n4\n5\n", right = "1\n2\nR3\n4\n5\n";
    Merge merge;
    ASSERT_EQ(1088, merge3(merge, base, left, right));
    EXPECT_EQ(1u, merge.get_context()->conflicts.nb_elem());
    EXPECT_EQ(git_merge(base, left, right, "--diff3"), merged(merge, git_markers()));
    for (uint64_t seed : {3u, 4u})
    {
        const SThreeWayFamily family = three_way_family(seed, 100000, 500, 10, 10);
        const std::string b = joined(family.ancestor), l = joined(family.left),
                          r = joined(family.right);
        ASSERT_EQ(1088, merge3(merge, b, l, r));
        // Comparing with == inside EXPECT_TRUE makes a failure print the seed and not both merged
        // texts.
        EXPECT_TRUE(git_merge(b, l, r, "--diff3") == merged(merge, git_markers())) << seed;
    }
    // Without conflict the plain text equals git's and diff3's.
    const SThreeWayFamily clean = three_way_family(5, 100000, 500, 0, 10, true);
    const std::string b = joined(clean.ancestor), l = joined(clean.left), r = joined(clean.right);
    ASSERT_EQ(0, merge3(merge, b, l, r));
    const std::string ours = merged(merge, Options());
    EXPECT_TRUE(ours == git_merge(b, l, r, ""));
    // diff3 reads its inputs by path, in the order left, ancestor, right, so the files must exist
    // until the command has run.
    const TempFile fb(b), fl(l), fr(r);
    EXPECT_TRUE(ours == run_command("diff3 -m -E " + fl.path + " " + fb.path + " " + fr.path));
    // The generator's own merged lines are a third reference that depends on neither tool.
    EXPECT_TRUE(ours == joined(clean.merged));
}

TEST(ZubTextDiffMergeOutput, MarkerLineEnds)
{
    Merge merge;
    // CR LF text: the markers take CR LF.
    ASSERT_EQ(1088, merge3(merge, "a\r\nb\r\nc\r\n", "a\r\nL\r\nc\r\n", "a\r\nR\r\nc\r\n"));
    EXPECT_EQ("a\r\n" + sixteen_left + "\r\nL\r\n" + sixteen_anc + "\r\nb\r\n" + sixteen_anc +
                  "\r\nR\r\n" + sixteen_right + "\r\nc\r\n",
              merged(merge, inclusive()));
    // A last side line without line end gets one before the marker.
    ASSERT_EQ(1088, merge3(merge, "a\nb", "a\nL", "a\nR"));
    // The added line ends are LF although no side line has one of its own; the first line of the
    // text ends in LF. A block fetched alone from sides without line ends gets CR LF, as
    // ConflictLinesByKind shows.
    EXPECT_EQ("a\n" + sixteen_left + "\nL\n" + sixteen_anc + "\nb\n" + sixteen_anc + "\nR\n" +
                  sixteen_right + "\n",
              merged(merge, inclusive()));
    // No marker at all: the sides follow one another.
    Options none = inclusive();
    // An empty marker mask removes only the marker lines. The ancestor's line still stands between
    // the two sides.
    none.conflict_markers3 = 0;
    ASSERT_EQ(1088, merge3(merge, "a\nb\nc\n", "a\nL\nc\n", "a\nR\nc\n"));
    EXPECT_EQ("a\nL\nb\nR\nc\n", merged(merge, none));
}

TEST(ZubTextDiffMergeOutput, UnresolvedWithoutInclusiveAndNoComparison)
{
    Merge empty;
    int code = 0;
    // A merge object that has compared nothing answers 1003 and gives no text.
    EXPECT_EQ("", merged(empty, Options(), &code));
    EXPECT_EQ(1003, code);
    Merge merge;
    ASSERT_EQ(1088, merge3(merge, "a\nb\nc\n", "a\nL\nc\n", "a\nR\nc\n"));
    // An unresolved conflict gives no partial text: the output is empty and the code tells why.
    EXPECT_EQ("", merged(merge, Options(), &code));
    EXPECT_EQ(1088, code);
    // Allowed: the plain output leaves the unresolved sides out.
    Options allowed;
    allowed.allow_unresolved_conflicts = true;
    // Neither L, R nor the ancestor's b appears, so the conflict leaves no trace in this output.
    EXPECT_EQ("a\nc\n", merged(merge, allowed));
}

TEST(ZubTextDiffMergeOutput, OutputRangesCoverChangedRuns)
{
    Merge merge;
    // Both sides change b, but only the left changes e, so the second change resolves itself and
    // one conflict remains.
    ASSERT_EQ(1088, merge3(merge, "a\nb\nc\nd\ne\n", "a\nL\nc\nd\nE\n", "a\nR\nc\nd\ne\n"));
    CombStorage<SZubRange<int, int>> ranges;
    Options options = inclusive();
    // The ranges are filled while the text is built, so the list must outlive the call to merged,
    // whose text is not needed here.
    options.output_ranges = &ranges;
    merged(merge, options);
    // a, [marker L marker b marker R marker], c, d, E: the resolved change of the left is
    // not an unresolved segment.
    ASSERT_EQ(1u, ranges.nb_elem());
    // Ranges count output lines from 0. The line a is 0, the block takes four markers and three
    // text lines, 1 to 7, and c follows at 8.
    EXPECT_EQ(1, ranges[0].start);
    EXPECT_EQ(7, ranges[0].length);
}

TEST(ZubTextDiffMergeOutput, ConflictLinesByKind)
{
    Merge merge;
    // The three versions hold different mixes of & and <, so the escaping checks further down can
    // tell which line was changed and how.
    ASSERT_EQ(1088, merge3(merge, "a\nb&<\nc\n", "a\nL<\nc\n", "a\nR&\nc\n"));
    struct SCase
    {
        int kind, code;
        std::string text;
    };
    // Kinds 5 to 7 give left, right and ancestor alone, 8 and 9 both sides in either order, and 10
    // the whole block with markers. Kinds 0 and 1 report the conflict as unresolved, 4 is refused
    // with 1023, and 2, 3 and 16 succeed without adding text.
    const SCase cases[] = {
        {0, 1088, ""},
        {1, 1088, ""},
        {2, 0, ""},
        {3, 0, ""},
        {4, 1023, ""},
        {5, 0, "L<\n"},
        {6, 0, "R&\n"},
        {7, 0, "b&<\n"},
        {8, 0, "L<\nR&\n"},
        {9, 0, "R&\nL<\n"},
        {10, 0, sixteen_left + "\nL<\n" + sixteen_anc + "\nb&<\n" + sixteen_anc + "\nR&\n" +
                    sixteen_right + "\n"},
        {16, 0, ""},
    };
    for (const auto& c : cases)
    {
        Merge::PieceList pieces;
        // A piece already in the list tells appending from replacing: kinds 2 and 3 empty the
        // list, while the others leave this piece in front of what they add.
        pieces.AddTail(utf8("before\n"));
        bool unterminated = true;
        EXPECT_EQ(c.code, merge.get_conflict_lines(nullptr, 0, c.kind, pieces, unterminated, nullptr))
            << c.kind;
        const std::string expected = (c.kind == 2 || c.kind == 3 ? "" : "before\n") + c.text;
        EXPECT_EQ(expected, pieces_text(pieces)) << c.kind;
    }
    // Escaping touches the side lines, never the markers.
    Options escaped;
    escaped.text_escapement = 1;
    // Were markers escaped, this one would come out as "&lt;&lt;&lt;". The other markers keep
    // their default text.
    escaped.conflict_before_left = utf8("<<<");
    Merge::PieceList pieces;
    bool unterminated = false;
    ASSERT_EQ(0, merge.get_conflict_lines(nullptr, 0, 10, pieces, unterminated, &escaped));
    EXPECT_EQ("<<<\nL&lt;\n" + sixteen_anc + "\nb&amp;&lt;\n" + sixteen_anc + "\nR&amp;\n" +
                  sixteen_right + "\n",
              pieces_text(pieces));
    // The merged text is never escaped.
    Options merged_escaped = inclusive();
    merged_escaped.text_escapement = 1;
    // Escaped, the line would read "b&amp;&lt;", so finding the raw characters shows that the
    // option has no effect on the merged text.
    EXPECT_NE(std::string::npos, merged(merge, merged_escaped).find("b&<\n"));

    // Two-way: no ancestor; kind 10 doubles the two-way mask.
    ASSERT_EQ(0, merge.realize_diff(utf8("a\nb\n"), utf8("a\nB\n"), 0, SLCSTextDiffOptions(),
                                    nullptr, {}, {}, {}));
    // Asking for the ancestor of a two-way comparison is no error: kind 7 returns 0 and adds
    // nothing.
    for (int kind : {7, 10})
    {
        Merge::PieceList two;
        ASSERT_EQ(0, merge.get_conflict_lines(nullptr, 0, kind, two, unterminated, nullptr));
        EXPECT_EQ(kind == 7 ? "" : sixteen_left + "\nb\n" + sixteen_left + "\n" + sixteen_right +
                                       "\nB\n" + sixteen_right + "\n",
                  pieces_text(two));
    }
    // Side lines without any line end: the markers take the default delimiter of their
    // encoding, on lines of their own.
    ASSERT_EQ(0, merge.realize_diff(utf8("a\nb"), utf8("a\nB"), 0, SLCSTextDiffOptions(), nullptr,
                                    {}, {}, {}));
    Merge::PieceList last;
    ASSERT_EQ(0, merge.get_conflict_lines(nullptr, 0, 10, last, unterminated, nullptr));
    EXPECT_EQ(sixteen_left + "\r\nb\r\n" + sixteen_left + "\r\n" + sixteen_right + "\r\nB\r\n" +
                  sixteen_right + "\r\n",
              pieces_text(last));
}

TEST(ZubTextDiffMergeOutput, InlineMerges)
{
    // Both modes must give the same inline texts for these inputs.
    for (int mode : {0, 1})
    {
        Merge merge;
        ASSERT_EQ(1088, merge.realize_3ways_merge(utf8("abcdefg\n"), utf8("abcXefg\n"),
                                                  utf8("abcYefg\n"), mode, SLCSTextDiffOptions(),
                                                  nullptr, nullptr, nullptr));
        struct SCase
        {
            // Kind 11 joins left, ancestor and right, 12 and 13 take left or right alone, 14 puts
            // left before right and 15 right before left. For 15, "abc", "Y", " >>> ", " <<< ",
            // "X" and "efg" follow one another, hence the two blanks between the markers.
            int kind;
            std::string text;
        };
        // Markers 1 (before left) and 5 (after right) of the default flags stay with
        // their sides in every order.
        const SCase cases[] = {{11, "abc <<< X ||| d ||| Y >>> efg\n"},
                               {12, "abc <<< Xefg\n"},
                               {13, "abcY >>> efg\n"},
                               {14, "abc <<< XY >>> efg\n"},
                               {15, "abcY >>>  <<< Xefg\n"}};
        for (const auto& c : cases)
        {
            Merge::PieceList pieces;
            // Starts as true so that a call which never sets it fails the check below; the joined
            // line ends in LF and must report false.
            bool unterminated = true;
            ASSERT_EQ(0, merge.get_conflict_lines(nullptr, 0, c.kind, pieces, unterminated, nullptr))
                << c.kind;
            EXPECT_EQ(c.text, pieces_text(pieces)) << c.kind << " mode " << mode;
            EXPECT_FALSE(unterminated);
        }
        // Escaped side text, markers as they are; touching character changes form one block.
        Options escaped;
        escaped.text_escapement = 1;
        ASSERT_EQ(1088, merge.realize_3ways_merge(utf8("a<b\n"), utf8("a&b\n"), utf8("a<c\n"), mode,
                                                  SLCSTextDiffOptions(), nullptr, nullptr,
                                                  nullptr));
        Merge::PieceList pieces;
        bool unterminated = false;
        // The sides are written in the order of this array. The expected text has left, ancestor,
        // right, so 0 is the left, 2 the ancestor and 1 the right.
        const int all[3] = {0, 2, 1};
        ASSERT_EQ(0, merge.merge_all_inline(nullptr, all, 3, pieces, unterminated, &escaped));
        // Left changes < to & and right changes b to c. The two characters touch, so each version
        // contributes both of them to one block.
        EXPECT_EQ("a <<< &amp;b ||| &lt;b ||| &lt;c >>> \n", pieces_text(pieces));
    }
    // Changes of different characters are both taken.
    Merge merge;
    // As lines the two sides conflict, since both change the only line. By characters, left
    // changes the first and right the last, so the inline result holds both changes and no marker.
    ASSERT_EQ(1088, merge3(merge, "abcdefgh\n", "Xbcdefgh\n", "abcdefgY\n"));
    Merge::PieceList pieces;
    bool unterminated = true;
    ASSERT_EQ(0, merge.get_conflict_lines(nullptr, 0, 11, pieces, unterminated, nullptr));
    EXPECT_EQ("XbcdefgY\n", pieces_text(pieces));
    // Two-way: left and right between markers.
    ASSERT_EQ(0, merge.realize_diff(utf8("abcdefg\n"), utf8("abcXefg\n"), 0, SLCSTextDiffOptions(),
                                    nullptr, {}, {}, {}));
    // get_conflict_lines appends, so the pieces of the previous case have to go first.
    pieces.Empty();
    ASSERT_EQ(0, merge.get_conflict_lines(nullptr, 0, 11, pieces, unterminated, nullptr));
    // As with whole lines, a two-way change frames each side by its own marker twice: d from the
    // left between two " <<< ", then X from the right between two " >>> ".
    EXPECT_EQ("abc <<< d <<<  >>> X >>> efg\n", pieces_text(pieces));
}

TEST(ZubTextDiffMergeOutput, WritesTheMergedTextToAFile)
{
    Merge merge;
    ASSERT_EQ(1088, merge3(merge, "a\nb\nc\n", "a\nL\nc\n", "a\nR\nc\n"));
    // The directory has to outlive both writes and both reads of the file.
    TempDir dir;
    const std::string path = dir.path + "/merged.txt";
    const Options options = git_markers();
    ASSERT_EQ(0, merge.write_merged_text_file(utf8(path), CZUBFile::flag_create_always | 1,
                                              ZubEnc::unknown, false, &options));
    // Binary mode keeps line ends untranslated, so the comparison is byte for byte.
    std::ifstream in(path, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The text is built a second time from the same merge, so writing the file must not have
    // changed its state.
    EXPECT_EQ(merged(merge, options), written);
    EXPECT_EQ("a\n<<<<<<< L\nL\n||||||| B\nb\n=======\nR\n>>>>>>> R\nc\n", written);
    // Unresolved blocks without inclusive output: the file is left as it was.
    EXPECT_EQ(1088, merge.write_merged_text_file(utf8(path), CZUBFile::flag_create_always | 1,
                                                 ZubEnc::unknown, false, nullptr));
    std::ifstream again(path, std::ios::binary);
    // The second write asked for flag_create_always, yet the old content must still be there. The
    // check for unresolved blocks therefore has to come before the file is created, or it would be
    // left empty.
    EXPECT_EQ(written, std::string((std::istreambuf_iterator<char>(again)),
                                   std::istreambuf_iterator<char>()));
}
