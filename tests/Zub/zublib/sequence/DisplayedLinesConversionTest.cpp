// Associations re-expressed in displayed lines: folds on one or both sides, with
// mappings made by hand and by the folded text, the competition of lighter pairs, and
// displayed lines past the last association.
#include "Zub/zublib/sequence/DisplayedLinesConversion.h"

#include "Zub/zublib/text/FoldedNWrappedPositionMapping.h"
#include "Zub/zublib/text/FoldedPositions.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestData.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

namespace
{

using ULL = unsigned long long;
using Range2 = Zub::SRange2<ULL>;
using List = Zub::Differentiation::Seq::TAssociationListT<ULL>;
using Ranges = std::vector<Range2>;
using Zub::Differentiation::Seq::convert_to_displayed_lines;

// Fails the calling test if a push returns a negative value. The applicability range is set after
// the pushes and stays a default Range2 unless the caller gives one, as folded_by_hand does.
ZubSmartPtr<List> list_of(const Ranges& associations, const Range2& applicability = Range2())
{
    ZubSmartPtr<List> list(new List());
    for (const Range2& a : associations)
        EXPECT_GE(list->push(a), 0);
    list->set_applicability_range(applicability);
    return list;
}

// A displayed-lines mapping of `lines` text lines folding each [start, end) into one
// displayed line, by hand. A list maps only between its first and last boundary, so
// a fold at the start begins after an empty association.
ZubSmartPtr<List> folded_by_hand(ULL lines, const std::vector<std::pair<ULL, ULL>>& folds)
{
    Ranges stretches;
    if (!folds.empty() && folds.front().first == 0)
        stretches.emplace_back(0, 0, 0, 0);
    ULL text = 0, shown = 0;
    // Folds must be sorted and must not overlap, because start - text is unsigned and would wrap
    // around if a fold began before the previous one ended.
    for (const auto& [start, end] : folds)
    {
        // Skipped when no straight line precedes the fold, which would otherwise add an empty
        // stretch.
        if (start > text)
            stretches.emplace_back(text, shown, start, shown + (start - text));
        // The straight lines before the fold count one each, and the whole fold adds one more.
        shown += start - text + 1;
        text = end;
    }
    // A fold reaching the last line leaves no tail, yet the applicability range below still covers
    // its displayed line.
    if (lines > text)
        stretches.emplace_back(text, shown, lines, shown + (lines - text));
    shown += lines - text;
    return list_of(stretches, Range2(0, 0, lines, shown));
}

// The same through the folded text: each line one unit, a fold's placeholder one unit.
struct FoldedText
{
    Zub::Text::FoldedPositions folds;
    // Declared after folds, whose address it is given, so it is destroyed first.
    Zub::Text::FoldedNWrappedPositionMapping mapping;

    FoldedText(ULL lines, const std::vector<std::pair<ULL, ULL>>& ranges)
    {
        folds.set_full_length(lines);
        for (const auto& [start, end] : ranges)
            folds.add_fold({start, end}, 1, 0);
        mapping.set_stages(&folds, nullptr);
    }
};

Ranges converted(const Ranges& associations, ULL lines0, ULL lines1,
                 const Zub::PositionalMapping<ULL>& m0, const Zub::PositionalMapping<ULL>& m1)
{
    // Uses EXPECT checks throughout, since the fatal ASSERT macros need a function returning void.
    ZubSmartPtr<List> text = list_of(associations);
    ZubSmartPtr<List> out(new List());
    Range2 shown;
    EXPECT_EQ(convert_to_displayed_lines(*text, *out, Range2(0, 0, lines0, lines1), shown, m0, m1, true),
              0);
    // The displayed range is reported twice, through the output argument and on the list itself,
    // and both must agree.
    EXPECT_EQ(out->get_applicability_range(), shown);
    Ranges result;
    for (uint32_t k = 0; k < out->nb_elem(); ++k)
        result.push_back((*out)[k]);
    return result;
}

TEST(DisplayedLinesConversion, FoldsAgainstStraightAndFoldedLines)
{
    using Folds = std::vector<std::pair<ULL, ULL>>;
    struct Case
    {
        const char* name;
        ULL lines0, lines1;
        Folds folds0, folds1;
        // Associations are in text lines, expected ranges in displayed lines, both ordered start
        // 0, start 1, end 0, end 1.
        Ranges associations, expected;
    };
    const std::vector<Case> cases = {
        {"one association, the fold pairs with a straight line",
         30, 30,
         {{10, 20}},
         {},
         {Range2(0, 0, 30, 30)},
         {Range2(0, 0, 11, 11), Range2(11, 20, 21, 30)}},
        {"two associations, the fold a candidate",
         30, 30,
         {{10, 20}},
         {},
         {Range2(0, 0, 9, 9), Range2(10, 10, 30, 30)},
         {Range2(0, 0, 9, 9), Range2(10, 10, 11, 11), Range2(11, 20, 21, 30)}},
        {"both folded, associated at once",
         30, 30,
         {{10, 20}},
         {{10, 20}},
         {Range2(0, 0, 9, 9), Range2(10, 10, 30, 30)},
         {Range2(0, 0, 9, 9), Range2(10, 10, 21, 21)}},
        {"the heavier of three candidates sharing a line",
         11, 11,
         {{0, 10}},
         {{0, 2}, {3, 7}, {8, 10}}, // weights 2, 1, 4, 1, 2 against the one folded line
         {Range2(0, 0, 10, 10)},
         {Range2(0, 2, 1, 3)}},
        {"nothing after the last association",
         30, 30,
         {{10, 20}},
         {},
         {Range2(0, 0, 5, 5)},
         {Range2(0, 0, 5, 5)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZubSmartPtr<List> hand0 = folded_by_hand(c.lines0, c.folds0);
        ZubSmartPtr<List> hand1 = folded_by_hand(c.lines1, c.folds1);
        EXPECT_EQ(converted(c.associations, c.lines0, c.lines1, *hand0, *hand1), c.expected);
        // Both ways of building the mappings must give the same expected ranges.
        FoldedText text0(c.lines0, c.folds0), text1(c.lines1, c.folds1);
        EXPECT_EQ(converted(c.associations, c.lines0, c.lines1, text0.mapping, text1.mapping),
                  c.expected);
    }
}

TEST(DisplayedLinesConversion, RandomFoldsAgainstPythonModel)
{
    // A fixed seed and plain remainders, rather than library distributions, give the same cases on
    // every run.
    std::mt19937 random(155);
    std::vector<std::pair<ULL, std::vector<std::pair<ULL, ULL>>>> cases;
    std::ostringstream input;
    for (int k = 0; k < 40; ++k)
    {
        const ULL n = 5 + random() % 200;
        std::vector<std::pair<ULL, ULL>> folds;
        // Folds of 2 to 12 lines, at least one straight line apart.
        for (ULL at = random() % 4; at + 2 <= n; at += 1 + random() % 10)
        {
            // Clipping to n still leaves two lines or more, because the loop requires at + 2 <= n.
            const ULL end = std::min<ULL>(n, at + 2 + random() % 11);
            folds.emplace_back(at, end);
            at = end;
        }
        // One line per case: the line count, then the start and end of each fold.
        input << n;
        for (const auto& [a, b] : folds)
            input << ' ' << a << ' ' << b;
        input << '\n';
        cases.emplace_back(n, folds);
    }
    vindle_test::TempFile file(input.str());
    // Starts as a failure, so the check below passes only if a zero status is written.
    int status = -1;
    const std::string answers = vindle_test::run_command(
        "python3 " +
            vindle_test::shell_quoted(vindle_test::data_path("DisplayedLines/fold_pairs_model.py")) +
            " < " + vindle_test::shell_quoted(file.path),
        &status);
    ASSERT_EQ(status, 0);
    std::istringstream lines(answers);
    for (const auto& [n, folds] : cases)
    {
        // Answers are matched to cases by order, one line each; an empty line means no pairs are
        // expected.
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        std::istringstream in(line);
        Ranges expected;
        for (ULL s0, s1, e0, e1; in >> s0 >> s1 >> e0 >> e1;)
            expected.emplace_back(s0, s1, e0, e1);
        // Only side 0 is folded; side 1 has the same n lines, all straight.
        FoldedText text0(n, folds), text1(n, {});
        EXPECT_EQ(converted({Range2(0, 0, n, n)}, n, n, text0.mapping, text1.mapping), expected)
            << line;
    }
}

} // namespace
