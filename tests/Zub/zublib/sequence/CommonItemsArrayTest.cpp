// The common items array: sewing couples' associations into rows (slices, rows of three
// files, crossings dropped, the two inconsistencies), the compensations that line rows
// up, and a property run over random label models of two to four files.
#include "Zub/zublib/sequence/CommonItemsArray.h"

#include "tests/Zub/zublib/sequence/AlignmentTestSupport.h"
#include "tests/support/ZubTestText.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace
{

using namespace Zub::Differentiation::Seq;
using ULL = unsigned long long;
using Range2 = Zub::SRange2<ULL>;
using vindle_test::thrown_by;

// Applies associations for files (a, b); an empty range leaves the ends as they are.
void apply(CommonItemsArray& array, uint32_t a, uint32_t b, std::vector<Range2> associations,
           const Range2& range = Range2(0, 0, 0, 0))
{
    vindle_test::apply_associations(array, a, b, std::move(associations), range);
}

// Rows as "[p0,p1,·]L": positions, "·" for an absent file, then the length.
std::vector<std::string> rows(const CommonItemsArray& array)
{
    std::vector<std::string> out;
    for (uint32_t r = 0; r < array.row_count(); ++r)
    {
        std::string s = "[";
        for (uint32_t f = 0; f < array.file_count(); ++f)
        {
            s += f ? "," : "";
            s += array.is_present(r, f) ? std::to_string(array.position(r, f)) : "·";
        }
        out.push_back(s + "]" + std::to_string(array.row_length(r)));
    }
    return out;
}

using Rows = std::vector<std::string>;

CommonItemsArray two_rows_of_three_files()
{
    CommonItemsArray array(3);
    apply(array, 0, 1, {Range2(0, 0, 5, 5), Range2(8, 10, 12, 14)}, Range2(0, 0, 12, 14));
    return array;
}

TEST(CommonItemsArray, OneListOnAnEmptyArrayGivesOneRowPerAssociation)
{
    const CommonItemsArray array = two_rows_of_three_files();
    EXPECT_EQ(rows(array), (Rows{"[0,0,·]5", "[8,10,·]4"}));
    EXPECT_EQ(array.row_end(0), 5u);
    EXPECT_EQ(array.row_end(1), 9u);
    EXPECT_EQ(array.end_of(0), 12u);
    EXPECT_EQ(array.end_of(1), 14u);
    // an absent file stands where its previous row left it
    EXPECT_EQ(array.value(1, 2), CommonItemsArray::absent_flag | 0);
}

TEST(CommonItemsArray, ASecondCoupleSlicesRowsAndAddsTheThirdFile)
{
    CommonItemsArray array = two_rows_of_three_files();
    apply(array, 0, 2, {Range2(2, 0, 6, 4)}, Range2(0, 0, 12, 4));
    const Rows sewn{"[0,0,·]2", "[2,2,0]3", "[5,·,3]1", "[8,10,·]4"};
    EXPECT_EQ(rows(array), sewn);
    EXPECT_EQ(array.row_end(3), 10u);

    // already represented: nothing changes
    apply(array, 0, 1, {Range2(0, 0, 5, 5), Range2(8, 10, 12, 14)}, Range2(0, 0, 12, 14));
    EXPECT_EQ(rows(array), sewn);
    apply(array, 0, 2, {Range2(2, 0, 6, 4)}, Range2(0, 0, 12, 4));
    EXPECT_EQ(rows(array), sewn);
}

TEST(CommonItemsArray, ACrossingAssociationIsDroppedFromTheCrossingOn)
{
    struct Case
    {
        const char* name;
        std::vector<Range2> associations;
        Rows expected;
    };
    const Case cases[] = {
        // file 0's [8, 12) is aligned with file 1's [10, 14): pairing it with [12, 16)
        // crosses that row at once
        {"at once", {Range2(6, 12, 10, 16)}, {"[0,0]5", "[8,10]4"}},
        // the gap before the crossing is sewn, the rest dropped
        {"after a gap", {Range2(5, 5, 11, 11)}, {"[0,0]5", "[5,5]3", "[8,10]4"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CommonItemsArray array(2);
        apply(array, 0, 1, {Range2(0, 0, 5, 5), Range2(8, 10, 12, 14)}, Range2(0, 0, 12, 16));
        apply(array, 0, 1, c.associations, Range2(0, 0, 12, 16));
        EXPECT_EQ(rows(array), c.expected);
    }

    // Through a third file: file 0's item 5 is aligned with file 2's item 0, which comes
    // before file 2's item 5, aligned with file 1's item 3; so file 0's item 4 cannot
    // pair with file 1's item 6, although neither file's own row holds the other file.
    CommonItemsArray three(3);
    apply(three, 0, 2, {Range2(5, 0, 7, 2)}, Range2(0, 0, 10, 10));
    apply(three, 1, 2, {Range2(3, 5, 5, 7)}, Range2(0, 0, 10, 10));
    const Rows before = rows(three);
    EXPECT_EQ(before, (Rows{"[5,·,0]2", "[·,3,5]2"}));
    apply(three, 0, 1, {Range2(4, 6, 5, 7)}, Range2(0, 0, 10, 10));
    EXPECT_EQ(rows(three), before);
}

TEST(CommonItemsArray, InconsistenciesLeaveTheRowsButRaiseTheEnds)
{
    {
        // file 0's row holds file 2, file 1's row does not: circular even so
        CommonItemsArray array(4);
        apply(array, 0, 2, {Range2(0, 0, 4, 4)}, Range2(0, 0, 4, 4));
        apply(array, 1, 3, {Range2(0, 0, 4, 4)}, Range2(0, 0, 4, 4));
        const Rows before = rows(array);
        const auto t = thrown_by([&] { apply(array, 0, 1, {Range2(0, 0, 4, 4)}, Range2(0, 0, 9, 7)); });
        EXPECT_EQ(t.code, 1003);
        EXPECT_EQ(t.message, "circular indirect sewing detected in CommonItemsArray::apply_difference");
        EXPECT_EQ(rows(array), before);
        EXPECT_EQ(array.end_of(0), 9u);
        EXPECT_EQ(array.end_of(1), 7u);
    }
    {
        // a third file held only by the second file's row is copied into the new row
        CommonItemsArray array(4);
        apply(array, 1, 3, {Range2(0, 0, 4, 4)}, Range2(0, 0, 4, 4));
        apply(array, 0, 1, {Range2(0, 0, 4, 4)}, Range2(0, 0, 4, 4));
        EXPECT_EQ(rows(array), (Rows{"[0,0,·,0]4"}));
    }
    {
        // an association whose sides differ in length leaves nothing to sew
        CommonItemsArray array(2);
        apply(array, 0, 1, {Range2(0, 0, 5, 5), Range2(8, 10, 12, 14)}, Range2(0, 0, 12, 14));
        const auto t = thrown_by([&] { apply(array, 0, 1, {Range2(5, 5, 8, 5)}, Range2(0, 0, 20, 30)); });
        EXPECT_EQ(t.code, 1003);
        EXPECT_EQ(t.message, "in CommonItemsArray::apply_associations, case 4) used_length==0");
        EXPECT_EQ(rows(array), (Rows{"[0,0]5", "[8,10]4"}));
        EXPECT_EQ(array.end_of(0), 20u);
        EXPECT_EQ(array.end_of(1), 30u);
        // a later success only raises them further
        apply(array, 0, 1, {}, Range2(0, 0, 15, 15));
        EXPECT_EQ(array.end_of(0), 20u);
        EXPECT_EQ(array.end_of(1), 30u);
    }
}

struct Record
{
    uint32_t file;
    ULL position;
    ULL length;
    bool operator==(const Record& o) const
    {
        return file == o.file && position == o.position && length == o.length;
    }
};

std::vector<Record> compensations(const CommonItemsArray& array, bool visual)
{
    CombStorageS<CommonItemsArray::SOutput> out;
    array.output_compensations(out, visual);
    std::vector<Record> records;
    for (uint32_t i = 0; i < out.nb_elem(); ++i)
    {
        EXPECT_EQ(out[i].flag0 | out[i].flag1 | out[i].flag2, 0);
        EXPECT_EQ(out[i].index, -1);
        records.push_back({out[i].file, out[i].position, out[i].length});
    }
    return records;
}

TEST(CommonItemsArray, CompensationsLineUpRowsAndEnds)
{
    CommonItemsArray array(2);
    apply(array, 0, 1, {}, Range2(0, 0, 20, 12));
    const uint32_t r = array.append_row();
    array.set_position(r, 0, 10, true);
    array.set_position(r, 1, 4, true);
    array.set_row_length(r, 3);
    EXPECT_EQ(compensations(array, false), (std::vector<Record>{{1, 4, 6}, {1, 12, 2}}));
    EXPECT_EQ(compensations(array, true), (std::vector<Record>{{1, 4, 6}, {1, 18, 2}}));

    // absent files take no part in a row's maximum
    CommonItemsArray three(3);
    apply(three, 0, 2, {}, Range2(0, 0, 10, 10));
    apply(three, 1, 2, {}, Range2(0, 0, 10, 10));
    const uint32_t row = three.append_row();
    three.set_position(row, 0, 2, true);
    three.set_position(row, 1, 5, true);
    three.set_position(row, 2, 50, false);
    three.set_row_length(row, 1);
    EXPECT_EQ(compensations(three, false),
              (std::vector<Record>{{0, 2, 3}, {1, 10, 3}, {2, 10, 3}}));
}

// Files are sequences of labels drawn from a shared master sequence, with items dropped,
// unique items inserted and blocks moved (so couples' lists cross one another); each
// couple's associations are runs of a longest common subsequence, cut at random places
// so that associations touch.
struct LabelModel
{
    std::vector<std::vector<int>> files;

    LabelModel(std::mt19937& random, uint32_t count)
    {
        std::uniform_int_distribution<int> percent(0, 99);
        int unique = -1;
        for (uint32_t f = 0; f < count; ++f)
        {
            std::vector<int> file;
            for (int label = 0; label < 40; ++label)
            {
                if (percent(random) < 15)
                    continue;
                if (percent(random) < 10)
                    file.push_back(unique--);
                file.push_back(label);
            }
            if (percent(random) < 50 && file.size() > 10)
            {
                const size_t from = size_t(percent(random)) % (file.size() - 5);
                std::rotate(file.begin() + long(from), file.begin() + long(from) + 4, file.end());
            }
            files.push_back(file);
        }
    }

    std::vector<Range2> associations(std::mt19937& random, uint32_t a, uint32_t b) const
    {
        const std::vector<int>& x = files[a];
        const std::vector<int>& y = files[b];
        std::vector<std::vector<int>> lcs(x.size() + 1, std::vector<int>(y.size() + 1, 0));
        for (size_t i = x.size(); i-- > 0;)
            for (size_t j = y.size(); j-- > 0;)
                lcs[i][j] = x[i] == y[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
        std::vector<Range2> out;
        std::uniform_int_distribution<int> percent(0, 99);
        size_t i = 0, j = 0;
        while (i < x.size() && j < y.size())
        {
            if (x[i] == y[j])
            {
                const bool extends = !out.empty() && out.back().end[0] == i && out.back().end[1] == j;
                if (extends && percent(random) >= 20)
                {
                    ++out.back().end[0];
                    ++out.back().end[1];
                }
                else
                    out.emplace_back(i, j, i + 1, j + 1);
                ++i;
                ++j;
            }
            else if (lcs[i + 1][j] >= lcs[i][j + 1])
                ++i;
            else
                ++j;
        }
        return out;
    }
};

void expect_consistent(const CommonItemsArray& array, const LabelModel& model)
{
    const uint32_t n = array.file_count();
    for (uint32_t f = 0; f < n; ++f)
    {
        ULL reached = 0;
        for (uint32_t r = 0; r < array.row_count(); ++r)
        {
            if (!array.is_present(r, f))
                continue;
            ASSERT_GE(array.position(r, f), reached) << "file " << f << " row " << r;
            reached = array.position(r, f) + array.row_length(r);
            ASSERT_LE(reached, model.files[f].size()) << "file " << f << " row " << r;
        }
    }
    for (uint32_t r = 0; r < array.row_count(); ++r)
        for (ULL t = 0; t < array.row_length(r); ++t)
        {
            int label = 0;
            bool first = true;
            for (uint32_t f = 0; f < n; ++f)
            {
                if (!array.is_present(r, f))
                    continue;
                const int here = model.files[f][array.position(r, f) + t];
                ASSERT_TRUE(first || here == label) << "row " << r << " file " << f;
                label = here;
                first = false;
            }
        }
    // every file ends at the same visual position once compensated
    ULL room[CommonItemsArray::max_files] = {};
    for (const Record& c : compensations(array, false))
        room[c.file] += c.length;
    for (uint32_t f = 1; f < n; ++f)
        ASSERT_EQ(array.end_of(f) + room[f], array.end_of(0) + room[0]) << "file " << f;
}

TEST(CommonItemsArray, RandomCouplesKeepRowsConsistent)
{
    std::mt19937 random(154);
    int circular = 0, sewn = 0;
    for (int round = 0; round < 600; ++round)
    {
        const uint32_t n = 2 + uint32_t(round % 3);
        const LabelModel model(random, n);
        std::vector<std::pair<uint32_t, uint32_t>> couples;
        for (uint32_t a = 0; a < n; ++a)
            for (uint32_t b = a + 1; b < n; ++b)
                couples.emplace_back(a, b);
        std::shuffle(couples.begin(), couples.end(), random);
        CommonItemsArray array(n);
        for (auto [a, b] : couples)
        {
            SCOPED_TRACE(testing::Message() << "round " << round << " couple " << a << "-" << b);
            const Range2 range(0, 0, model.files[a].size(), model.files[b].size());
            const Rows before = rows(array);
            const auto assoc = model.associations(random, a, b);
            const auto t = thrown_by([&] { apply(array, a, b, assoc, range); });
            if (t.code != 0)
            {
                ASSERT_EQ(t.code, 1003) << t.message;
                ASSERT_EQ(rows(array), before);
                ++circular;
            }
            else
                ++sewn;
            ASSERT_NO_FATAL_FAILURE(expect_consistent(array, model));
        }
    }
    EXPECT_GT(sewn, 1000);
    RecordProperty("failed_sewings", circular);
}

} // namespace
