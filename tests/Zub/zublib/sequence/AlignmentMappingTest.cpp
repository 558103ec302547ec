// The alignment mapping: built from a common items array's compensations, and its
// position queries (visual length, visual position of a file position, positions at a
// visual position) inside and past the aligned area, against a Python model of the
// columns and against GNU diff's side-by-side output.
#include "Zub/zublib/sequence/AlignmentMapping.h"

#include "Zub/zublib/core/ZubError.h"
#include "tests/Zub/zublib/sequence/AlignmentTestSupport.h"
#include "tests/support/DiffUnchangedGroups.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestData.h"
#include "tests/support/TestProcess.h"
#include "tests/support/ZubTestText.h"

#include <gtest/gtest.h>
#include <deque>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace Zub::Differentiation::Seq;
using ULL = unsigned long long;
using Range2 = Zub::SRange2<ULL>;
using Mapping = CompensatedItemsArray::SMapping;
using Positions = std::vector<ULL>;
using vindle_test::apply_associations;
using vindle_test::set_mappings;

// The associator's part: a file list (role = index), best orders that start with the
// file and follow the list, and displayed-lines mappings known by their extent only.
class Roles : public IAlignmentRoles
{
public:
    // Role r gets an extent of [0, displayed[r]) on both sides over a null array, so its list
    // holds no associations and only its length can count. The two vectors are matched by index.
    Roles(std::vector<unsigned> list, const std::vector<ULL>& displayed) : files(std::move(list))
    {
        for (ULL length : displayed)
            lines.emplace_back(nullptr, Range2(0, 0, length, length));
    }

    // The role is the file's index in the list: with {7, 3}, file 3 has role 1. An unlisted file
    // throws instead of returning a sentinel, and a test below expects that code to come out of a
    // query.
    uint32_t alignment_role_of(unsigned file) override
    {
        for (uint32_t r = 0; r < files.size(); ++r)
            if (files[r] == file)
                return r;
        throw ZubError(1003, "file not listed");
    }
    // The answer is built in the member `order`, because the caller gets a bare pointer to it. The
    // next call rewrites the storage, so a result must be used before asking again. With files {7,
    // 3}, asking for 3 gives {3, 7}.
    uint32_t alignment_best_order(unsigned file, const unsigned*& out) override
    {
        order = {file};
        for (unsigned f : files)
            if (f != file)
                order.push_back(f);
        out = order.data();
        return uint32_t(order.size());
    }
    const Zub::PositionalMapping<ULL>& alignment_displayed_lines(uint32_t role) override
    {
        return lines[role];
    }

    std::vector<unsigned> files;
    std::vector<unsigned> order;
    // A deque leaves its elements in place as it grows at the end, and the getter hands out
    // references to them. Tests also edit an entry directly to change what a role displays.
    std::deque<Zub::AssociationListConstOverObjArray<ULL>> lines;
};

Positions values(const AlignmentMapping::Positions& p)
{
    return Positions(p.data(), p.data() + p.nb_elem());
}

// Asks for the single visual position v, passed as the empty range [v, v). The answer has one file
// position per role, in role order.
Positions at_visual(AlignmentMapping& alignment, ULL v)
{
    Zub::SRange1<ULL> visual(v, v);
    return values(alignment.file_positions_at_visual(visual));
}

// A side's mappings as (compensated, dense) pairs.
using Pairs = std::vector<std::pair<ULL, ULL>>;
Pairs side(const CompensatedItemsArray& array, uint32_t s)
{
    Pairs out;
    for (uint32_t k = 0; k < array.mapping_count(s); ++k)
        out.emplace_back(array.mappings(s)[k].compensated, array.mappings(s)[k].dense);
    return out;
}

TEST(AlignmentMapping, BuiltFromCompensationsAndQueriedAtFilePositions)
{
    // file 1's items from 3 on need two positions of room: the record (1, 3, 2) alone
    CommonItemsArray aligned(2);
    // Items 5 and 6 of side 0 match items 3 and 4 of side 1. Side 1 reaches the match after 3
    // items and side 0 after 5, hence the room of two; the tails, 7 to 10 and 5 to 8, are equally
    // long and need none.
    apply_associations(aligned, 0, 1, {Range2(5, 3, 7, 5)}, Range2(0, 0, 10, 8));
    // The file numbers differ from their roles on purpose: queries take a file number, while
    // mappings and answers are indexed by role.
    Roles roles({7, 3}, {10, 8});
    AlignmentMapping alignment(roles);
    alignment.build(aligned);
    EXPECT_EQ(side(alignment.mapping(), 0), (Pairs{{0, 0}}));
    EXPECT_EQ(side(alignment.mapping(), 1), (Pairs{{0, 0}, {5, 3}}));
    EXPECT_EQ(alignment.mapping().compensated_range().end, 10u);

    // file 7 has role 0: inside file 3's room, file 3 keeps the item after it
    EXPECT_EQ(values(alignment.file_positions_at(7, 4, 0)), (Positions{4, 3}));
    // Past the room, side 1 follows its second mapping: compensated 6 is 6 - 5 + 3 = item 4.
    EXPECT_EQ(values(alignment.file_positions_at(7, 6, 0)), (Positions{6, 4}));
    // file 3's item 3 is drawn after its room (choice 0) or at its start (1); with
    // choice 2 it stays apart
    EXPECT_EQ(values(alignment.file_positions_at(3, 3, 0)), (Positions{5, 3}));
    EXPECT_EQ(values(alignment.file_positions_at(3, 3, 1)), (Positions{3, 3}));
    // Staying apart shows as 0 for the other role, so here 0 stands for no partner and not for
    // item 0.
    EXPECT_EQ(values(alignment.file_positions_at(3, 3, 2)), (Positions{0, 3}));
    // The displayed lengths equal the dense ends, 10 and 3 + (10 - 5) = 8, so no tail is added to
    // the compensated end.
    EXPECT_EQ(alignment.visual_length(), 10u);
    EXPECT_EQ(vindle_test::thrown_by([&] { alignment.file_positions_at(9, 0, 0); }).code, 1003);
}

TEST(AlignmentMapping, RoomForTheSameItemTwiceMakesOneMapping)
{
    CommonItemsArray aligned(3);
    // Both lists are empty: these calls give only the couples' ranges, and the rows that ask for
    // room are appended by hand below.
    apply_associations(aligned, 0, 2, {}, Range2(0, 0, 10, 10));
    apply_associations(aligned, 1, 2, {}, Range2(0, 0, 6, 10));
    const uint32_t first = aligned.append_row();
    // This row sets item 3 of role 1 against item 5 of role 0; the second row sets the same item
    // against item 7 of role 2. The item has to move to 5 for one and to 7 for the other.
    aligned.set_position(first, 0, 5, true);
    aligned.set_position(first, 1, 3, true);
    aligned.set_row_length(first, 0);
    const uint32_t second = aligned.append_row();
    aligned.set_position(second, 1, 3, true);
    aligned.set_position(second, 2, 7, true);
    aligned.set_row_length(second, 1);
    Roles roles({0, 1, 2}, {10, 6, 10});
    AlignmentMapping alignment(roles);
    alignment.build(aligned);
    // The larger demand wins in a single entry. There is no separate (5, 3) before (7, 3), so each
    // dense position starts one mapping at most here.
    EXPECT_EQ(side(alignment.mapping(), 1), (Pairs{{0, 0}, {7, 3}}));
    EXPECT_EQ(side(alignment.mapping(), 2), (Pairs{{0, 0}}));
}

TEST(AlignmentMapping, PastTheAlignedAreaOneForOne)
{
    {
        // role 1 has the longest tail (displayed 20, dense end 8)
        Roles roles({0, 1}, {14, 20});
        AlignmentMapping alignment(roles);
        set_mappings(alignment.mapping(), {{{0, 0}}, {{0, 0}, {5, 3}}}, 10);
        // Side 0 ends at dense 10 and displays 14, a tail of 4; side 1 ends at 3 + (10 - 5) = 8
        // and displays 20, a tail of 12. Only the longest tail counts.
        EXPECT_EQ(alignment.visual_length(), 12u + 10u);
        EXPECT_EQ(at_visual(alignment, 10), (Positions{10, 8}));
        // Two past the aligned end, the role with the longest tail goes on from its own dense end,
        // 8 + 2 = 10, and the other role answers 0.
        EXPECT_EQ(at_visual(alignment, 12), (Positions{0, 10}));
        // Cutting role 1 to 8 lines removes its tail, so role 0's tail of 4 becomes the longest.
        // The same alignment object must notice, which requires the extents to be read at query
        // time.
        roles.lines[1].set_applicability_range(Range2(0, 0, 8, 8));
        EXPECT_EQ(at_visual(alignment, 12), (Positions{12, 0}));
    }
    {
        // a side starting after its first items: before them, the role that starts
        // latest continues
        Roles roles({0, 1}, {5, 5});
        AlignmentMapping alignment(roles);
        set_mappings(alignment.mapping(), {{{0, 0}}, {{2, 2}}}, 4);
        // Side 1's first mapping starts at dense 2, so two of its items come before the aligned
        // area. Visual positions count from those items: visual 1 is one before the start, item 2
        // - 1 = 1.
        EXPECT_EQ(alignment.leading_extent(), 2u);
        EXPECT_EQ(at_visual(alignment, 1), (Positions{0, 1}));
    }
    // Length 0 leaves an empty aligned area, so visual position 0 is already in the tail; length 7
    // has it inside. Both must answer item 0.
    for (ULL length : {0ull, 7ull})
    {
        // no couple: one side over [0, L)
        Roles roles({0}, {length + 2});
        AlignmentMapping alignment(roles);
        set_mappings(alignment.mapping(), {{{0, 0}}}, length);
        EXPECT_EQ(alignment.visual_length(), length + 2);
        EXPECT_EQ(at_visual(alignment, 0), (Positions{0}));
    }
}

TEST(AlignmentMapping, VisualPositionsApartFromTheOtherSides)
{
    // both sides in room: [2, 4) before role 0's item 2, [3, 5) before role 1's item 3
    Roles roles({0, 1}, {8, 8});
    AlignmentMapping alignment(roles);
    set_mappings(alignment.mapping(), {{{0, 0}, {4, 2}}, {{0, 0}, {5, 3}}}, 10);
    const ULL positions[2] = {2, 3};
    // Role 0's item 2 can stand from 2 to 4 and role 1's item 3 from 3 to 5. They meet from 3 to
    // 4; choice 0 takes the late end of that overlap and choice 1 the early one.
    EXPECT_EQ(alignment.visual_position_of(1, positions, 0), 4u);
    EXPECT_EQ(alignment.visual_position_of(1, positions, 1), 3u);
    // after the start: counted from the end, one for one (10 - (8 - 3))
    EXPECT_EQ(alignment.visual_position_of(1, positions, 2), 5u);
    const ULL met[2] = {1, 1};
    // Neither item 1 has room before it, so both stand at compensated 1 and choice 2 keeps that
    // shared place. Counting from the end would have given 10 - (8 - 1) = 3.
    EXPECT_EQ(alignment.visual_position_of(0, met, 2), 1u);

    // at or before the start: counted back from the leading extent
    Roles late({0, 1}, {8, 8});
    AlignmentMapping leading(late);
    set_mappings(leading.mapping(), {{{0, 0}, {4, 2}}, {{3, 2}}}, 10);
    ASSERT_EQ(leading.leading_extent(), 2u);
    const ULL at_start[2] = {2, 2};
    // The item is exactly at the side's start, so nothing is taken off the leading extent: 2 - (2
    // - 2) = 2.
    EXPECT_EQ(leading.visual_position_of(1, at_start, 2), 2u);
    // With choice 0 the sides meet at compensated 3, which lies in role 0's room before its item
    // 2. The visual position is that value after the leading extent of 2.
    EXPECT_EQ(leading.visual_position_of(1, at_start, 0), 2u + 3u);
}

// Random sides against the Python model of their columns.
TEST(AlignmentMapping, MatchesTheColumnsModel)
{
    // A fixed seed gives the same cases on every run with a given standard library, so a failure's
    // case index can be looked up again.
    std::mt19937 random(119);
    std::uniform_int_distribution<int> small(0, 3);
    vindle_test::TempDir dir;
    const std::string cases_path = dir.file("cases");
    std::ostringstream cases;
    struct Case
    {
        std::vector<std::vector<Mapping>> sides;
        ULL end;
        std::vector<ULL> displayed;
    };
    std::vector<Case> all;
    for (int c = 0; c < 40; ++c)
    {
        Case one;
        const uint32_t count = 2 + uint32_t(c % 3);
        ULL longest = 0;
        for (uint32_t s = 0; s < count; ++s)
        {
            std::vector<Mapping> m;
            // A side may start at compensated 0 or 1, but always at dense 0, so these cases have
            // no leading items; the hand-written tests above cover those.
            ULL at = ULL(small(random) % 2), dense = 0;
            m.push_back({at, 0});
            for (int k = small(random); k > 0; --k)
            {
                const ULL items = 1 + ULL(small(random));
                dense += items;
                // The compensated position grows by the items plus 1 to 4 more, so both members
                // strictly increase and every later mapping opens some room. From (0, 0), 3 items
                // and a room of 2 give (5, 3).
                at += items + 1 + ULL(small(random));
                m.push_back({at, dense});
            }
            longest = std::max(longest, at);
            one.sides.push_back(m);
        }
        // The common end lies past the last mapping of every side, so each side's last stretch
        // holds at least one item.
        one.end = longest + 1 + ULL(small(random));
        cases << "case " << one.end << " " << count << "\n";
        for (const auto& m : one.sides)
        {
            // The last mapping runs one for one to the end: (5, 3) with end 10 gives 3 + 10 - 5 =
            // 8. Adding before subtracting keeps the unsigned value from wrapping.
            const ULL dense_end = m.back().dense + one.end - m.back().compensated;
            // Up to 3 displayed lines past the dense end give some sides a tail, so queries past
            // the aligned area are covered too.
            one.displayed.push_back(dense_end + ULL(small(random)));
            cases << one.displayed.back() << " " << m.size();
            for (const Mapping& x : m)
                cases << " " << x.compensated << " " << x.dense;
            cases << "\n";
        }
        all.push_back(one);
    }
    // The script reads one block per case: its end and side count, then for each side the
    // displayed length, the number of mappings and their pairs.
    vindle_test::write_file(cases_path, cases.str());
    int status = -1;
    const std::string table = vindle_test::run_command(
        "python3 " +
            vindle_test::shell_quoted(vindle_test::data_path("CompensatedItemsArray/alignment_model.py")) +
            " " + vindle_test::shell_quoted(cases_path),
        &status);
    ASSERT_EQ(status, 0);

    std::istringstream lines(table);
    std::string line;
    // The index starts at -1 because a "case" line raises it before use; the lines after it are
    // checked against that case.
    int index = -1, checked = 0;
    std::unique_ptr<Roles> roles;
    std::unique_ptr<AlignmentMapping> alignment;
    while (std::getline(lines, line))
    {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "case")
        {
            const Case& c = all[size_t(++index)];
            std::vector<unsigned> files;
            for (uint32_t s = 0; s < c.sides.size(); ++s)
                files.push_back(20 - s); // file numbers that are not the roles
            // The roles are made before the alignment, which is constructed over them and asks
            // them during its queries.
            roles = std::make_unique<Roles>(files, c.displayed);
            alignment = std::make_unique<AlignmentMapping>(*roles);
            set_mappings(alignment->mapping(), c.sides, c.end);
            continue;
        }
        const CompensatedItemsArray& array = alignment->mapping();
        const uint32_t count = array.side_count();
        if (kind == "R")
        {
            // An R line holds a side, a dense position and the compensated range expected for it.
            uint32_t s;
            ULL p, start, end;
            in >> s >> p >> start >> end;
            unsigned long mapping = 0;
            ASSERT_EQ(array.compensated_range_of(s, p, 0, mapping), Zub::SRange1<ULL>(start, end))
                << index << ": " << line;
        }
        else if (kind == "C")
        {
            // A C line asks for one position common to two sides. The returned flag says whether
            // they meet, and the position written to `out` is compared in both outcomes.
            uint32_t sides[2];
            ULL p[2], out = 0, expected;
            unsigned choice;
            int met;
            in >> sides[0] >> sides[1] >> p[0] >> p[1] >> choice >> met >> expected;
            ASSERT_EQ(array.common_compensated_position(p, 2, sides, out, choice, false), met == 1)
                << index << ": " << line;
            ASSERT_EQ(out, expected) << index << ": " << line;
        }
        else if (kind == "V" || kind == "F")
        {
            // V lines start from a visual position, F lines from a position in one file; both
            // expect one file position per role.
            Positions expected(count);
            if (kind == "V")
            {
                ULL v;
                in >> v;
                for (ULL& x : expected)
                    in >> x;
                ASSERT_EQ(at_visual(*alignment, v), expected) << index << ": " << line;
            }
            else
            {
                uint32_t s;
                ULL p;
                unsigned choice;
                in >> s >> p >> choice;
                for (ULL& x : expected)
                    in >> x;
                ASSERT_EQ(values(alignment->file_positions_at(20 - s, p, choice)), expected)
                    << index << ": " << line;
            }
        }
        ++checked;
    }
    // Every generated case must appear in the table, so output cut short cannot pass; the count
    // below likewise rules out a table with few or no queries.
    EXPECT_EQ(index + 1, int(all.size()));
    EXPECT_GT(checked, 10000);
    RecordProperty("checked", checked);
}

// Two files of distinct lines aligned through GNU diff's own unchanged groups: the
// visual length is the number of side-by-side rows, and every row that shows a line on
// both sides gives those two lines.
TEST(AlignmentMapping, SideBySideRowsOfGnuDiff)
{
    vindle_test::TempDir dir;
    std::mt19937 random(3);
    std::uniform_int_distribution<int> percent(0, 99);
    for (int pair = 0; pair < 12; ++pair)
    {
        SCOPED_TRACE(testing::Message() << "pair " << pair);
        std::vector<std::string> a, b;
        // Pair 0 compares two empty files; the others run from 70 lines to 470.
        const int n = pair == 0 ? 0 : 30 + pair * 40;
        // The counter makes every new line unique, so unchanged lines can be matched in one way
        // only and the two diff runs cannot choose different alignments.
        int fresh = 0;
        for (int i = 0; i < n; ++i)
        {
            a.push_back("line " + std::to_string(i));
            // About 8 lines in 100 are deleted, 8 are changed and the rest are kept. A deleted
            // line also skips the insertion loop below.
            const int roll = percent(random);
            if (roll < 8)
                continue; // deleted
            if (roll < 16)
                b.push_back("new " + std::to_string(fresh++)); // changed
            else
                b.push_back(a.back());
            while (percent(random) < 6)
                b.push_back("new " + std::to_string(fresh++)); // inserted
        }
        // Pair 1 keeps its first file and empties the second, so everything is a deletion.
        if (pair == 1)
            b.clear();
        const std::string pa = dir.file("a" + std::to_string(pair));
        const std::string pb = dir.file("b" + std::to_string(pair));
        std::string ta, tb;
        for (const auto& l : a)
            ta += l + "\n";
        for (const auto& l : b)
            tb += l + "\n";
        vindle_test::write_file(pa, ta);
        vindle_test::write_file(pb, tb);
        const std::string files = vindle_test::shell_quoted(pa) + " " + vindle_test::shell_quoted(pb);
        int status = -1;
        const std::vector<Range2> associations = vindle_test::diff_unchanged_groups(files, &status);
        // The exit code is in the high byte of the wait status. diff exits with 0 for equal files
        // and 1 for different ones; larger codes mean trouble.
        ASSERT_LE(status >> 8, 1);

        CommonItemsArray aligned(2);
        apply_associations(aligned, 0, 1, associations, Range2(0, 0, a.size(), b.size()));
        Roles roles({0, 1}, {a.size(), b.size()});
        AlignmentMapping alignment(roles);
        alignment.build(aligned);

        // -t pads with spaces instead of tabs, so that an index into the row is also a column.
        const std::string side_by_side = vindle_test::run_command("diff -y -t --width=200 " + files, &status);
        ASSERT_LE(status >> 8, 1);
        std::istringstream rows(side_by_side);
        std::string row;
        ULL index = 0, left = 0, right = 0, both = 0;
        for (; std::getline(rows, row); ++index)
        {
            // with --width=200 the gutter's marker is at column 99
            const char marker = row.size() > 99 ? row[99] : ' ';
            // A blank marker is a shared line and '|' a changed pair. When 3 lines face 1, diff
            // prints one '|' row and then two '<' rows, so the room must come after the paired
            // lines. One-sided rows are not compared.
            if (marker == ' ' || marker == '|')
            {
                ASSERT_EQ(at_visual(alignment, index), (Positions{left, right})) << "row " << index;
                ++both;
            }
            // The counters move after the check, so during it they hold the 0-based lines of this
            // row. '<' advances only the left, '>' only the right, and other markers both.
            left += marker != '>';
            right += marker != '<';
        }
        EXPECT_EQ(left, a.size());
        EXPECT_EQ(right, b.size());
        EXPECT_EQ(alignment.visual_length(), index);
        // Counts the rows again without going through the marker parsing above.
        EXPECT_EQ(std::stoull(vindle_test::run_command("diff -y --width=200 " + files + " | wc -l")),
                  index);
        // Pairs 0 and 1 have an empty second file and so no row with both sides; every later pair
        // must have compared at least one.
        if (pair > 1)
        {
            EXPECT_GT(both, 0u);
        }
    }
}

} // namespace
