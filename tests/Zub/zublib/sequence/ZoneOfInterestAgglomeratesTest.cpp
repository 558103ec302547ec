// The agglomeration pass with LessThanAgglomerator, the group views and the
// gaps between elements, and random zone lists against a python3 model of the
// pass (tests/data/sequence/agglomeration_model.py).
#include "Zub/zublib/sequence/ZoneOfInterestAgglomerates.h"

#include "tests/support/TempFile.h"
#include "tests/support/TestData.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace Zub::Differentiation::Seq;

namespace
{
using Positions = std::vector<unsigned long long>;

// Flag bits of the raw metadata word. Bits 2 and 3, skipped here, hold the mergeable value, so the
// 8u in the specs below means mergeable 2.
constexpr uint32_t DIFF = 1u, REPLACEMENT = 2u, SOLVED = 16u, DRAFT = 32u;

ZonePositions positions(const Positions& v)
{
    ZonePositions out;
    EXPECT_TRUE(out.allocate(uint32_t(v.size())));
    for (size_t i = 0; i < v.size(); ++i)
        out.writable_data()[i] = v[i];
    return out;
}

struct SZoneSpec
{
    uint32_t bits;
    Positions start, end;
};

ZoneOfInterestList make_list(const std::vector<SZoneSpec>& zones, uint32_t files)
{
    ZoneOfInterestList list;
    // reset has to come first: it sets the number of files, and append_zone throws on a list never
    // reset or on a zone with another count.
    list.reset(positions(Positions(files, 0)));
    for (const SZoneSpec& z : zones)
    {
        SZoneOfInterest zone;
        zone.metadata = SZoneOfInterestMetadata::from_bits(z.bits);
        zone.start = positions(z.start);
        zone.end = positions(z.end);
        list.append_zone(zone);
    }
    return list;
}

// "first,last,bits" per group.
std::string groups_of(const ZoneOfInterestAgglomerates& groups)
{
    std::string out;
    // The pair holds the numbers of the group's first and last point. Points count from 1, two per
    // zone, so zone i owns 2i + 1 and 2i + 2: zones 0 and 1 together print as 1,4 and zone 1 alone
    // as 3,4.
    for (uint32_t g = 0; g < groups.nb_groups(); ++g)
        out += (g ? " " : "") + std::to_string(groups.pair(2 * g)) + "," +
               std::to_string(groups.pair(2 * g + 1)) + "," +
               std::to_string(groups.get_metadata(g).bits);
    return out;
}

std::string agglomerated(const ZoneOfInterestList& list, unsigned long long tolerance = 0)
{
    ZoneOfInterestAgglomerates groups;
    const LessThanAgglomerator rule(tolerance);
    SZoneGroupBuilder builder(groups, rule);
    builder.agglomerate(list, 0, list.nb_elem());
    return groups_of(groups);
}

// Expected metadata in decimal: bits(DIFF) is 1 | 2 << 2, printed as 9, and bits(DIFF, 0) is 1.
std::string bits(uint32_t flags, uint32_t mergeable = 2)
{
    return std::to_string(flags | (mergeable << 2));
}

TEST(ZoneOfInterestAgglomerates, GroupingRules)
{
    const uint32_t D = DIFF | 8u; // differences, mergeable 2
    struct Case
    {
        const char* name;
        std::vector<SZoneSpec> zones;
        std::string groups;
    };
    // A zone joins when its start is below the open group's end in at least one file. In the
    // chain, 19 < 20 takes in the second zone and 25 < 30 the third, whose mergeable 0 brings the
    // group to 0. A zone without differences inside a group must not pull that end back: 15 < 20
    // still joins the last zone, while 15 against the skipped zone's 14 would not.
    const std::vector<Case> cases = {
        {"touching exactly in every file",
         {{D, {10, 10}, {20, 20}}, {D, {20, 20}, {30, 30}}},
         "1,2," + bits(DIFF) + " 3,4," + bits(DIFF)},
        {"overlapping in one file",
         {{D, {10, 10}, {20, 20}}, {D | REPLACEMENT, {20, 15}, {30, 30}}},
         "1,4," + bits(DIFF | REPLACEMENT)},
        {"a chain of three",
         {{D, {10, 10}, {20, 20}}, {D, {19, 20}, {30, 30}}, {DIFF, {25, 35}, {40, 40}}},
         "1,6," + bits(DIFF, 0)},
        {"no differences: skipped, never starts a group",
         {{8u | REPLACEMENT, {10, 10}, {20, 20}}, {D, {15, 15}, {30, 30}}},
         "3,4," + bits(DIFF)},
        {"no differences inside a group: its flags stay out",
         {{D, {10, 10}, {20, 20}}, {8u | REPLACEMENT, {12, 12}, {14, 14}}, {D, {15, 15}, {30, 30}}},
         "1,6," + bits(DIFF)},
        {"solved differs: the group closes",
         {{D, {10, 10}, {20, 20}}, {D | SOLVED, {15, 15}, {30, 30}}},
         "1,2," + bits(DIFF) + " 3,4," + bits(DIFF | SOLVED)},
        {"draft differs: the group closes",
         {{D | DRAFT, {10, 10}, {20, 20}}, {D, {15, 15}, {30, 30}}},
         "1,2," + bits(DIFF | DRAFT) + " 3,4," + bits(DIFF)},
        {"equal solved and draft group",
         {{D | SOLVED | DRAFT, {10, 10}, {20, 20}}, {D | SOLVED | DRAFT, {15, 15}, {30, 30}}},
         "1,4," + bits(DIFF | SOLVED | DRAFT)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(agglomerated(make_list(c.zones, 2)), c.groups) << c.name;

    // A tolerance reaches past the group's end.
    const ZoneOfInterestList touching =
        make_list({{D, {10, 10}, {20, 20}}, {D, {20, 20}, {30, 30}}}, 2);
    // The test becomes 20 < 20 + 1, so the two zones that stay apart in the first case now form
    // one group.
    EXPECT_EQ(agglomerated(touching, 1), "1,4," + bits(DIFF));

    // joins takes the group's end first and the zone's start second. An empty end joins nothing, 4
    // < 5 in one file is enough, and equality in both files is not.
    const LessThanAgglomerator rule;
    EXPECT_FALSE(rule.joins(ZonePositions(), positions({0, 0})));
    EXPECT_TRUE(rule.joins(positions({5, 5}), positions({5, 4})));
    EXPECT_FALSE(rule.joins(positions({5, 5}), positions({5, 5})));
}

TEST(ZoneOfInterestAgglomerates, ViewsAndGaps)
{
    const uint32_t D = DIFF | 8u;
    // The second zone joins through file 0, where 18 < 20, although file 1 only touches at 21. The
    // third starts past {25, 26} in both files and opens its own group.
    const ZoneOfInterestList list = make_list({{D, {10, 11}, {20, 21}},
                                               {D, {18, 21}, {25, 26}},
                                               {D, {40, 41}, {50, 51}}},
                                              2);
    ZoneOfInterestAgglomerates groups;
    const LessThanAgglomerator rule;
    SZoneGroupBuilder builder(groups, rule);
    builder.agglomerate(list, 0, list.nb_elem());
    ASSERT_EQ(groups.nb_groups(), 2u);

    // A view turns point numbers back into positions through the list, so it needs the list the
    // groups were built from. Group 0 gets its start from zone 0 and its end from zone 1.
    const ZoneOfInterestAgglomerates::View view(groups, list);
    ASSERT_EQ(view.nb_elem(), 2u);
    const SZoneOfInterest first = view[0];
    EXPECT_EQ(first.start[0], 10u);
    EXPECT_EQ(first.start[1], 11u);
    EXPECT_EQ(first.end[0], 25u);
    EXPECT_EQ(first.end[1], 26u);
    EXPECT_EQ(first.metadata.bits, D);
    EXPECT_TRUE(first.first_indices.is_empty());

    const ZoneOfInterestAgglomerates::SideView side(1, groups, list);
    ASSERT_EQ(side.nb_elem(), 2u);
    EXPECT_EQ(side[1].start, 41u);
    EXPECT_EQ(side[1].end, 51u);

    using R = Zub::SRange1<unsigned long long>;
    const R bounds(3, 90);
    // Gap i runs from the end of element i - 1 to the start of element i. Where a neighbour is
    // missing, bounds steps in, so i may equal the number of elements: gap 0 starts at 3 and gap 2
    // ends at 90.
    auto gap = [&](unsigned long i) {
        const R r = ZoneOfInterestAgglomerates::gap_before(side, i, bounds);
        return std::to_string(r.start) + "-" + std::to_string(r.end);
    };
    EXPECT_EQ(gap(0), "3-11");
    EXPECT_EQ(gap(1), "26-41");
    EXPECT_EQ(gap(2), "51-90");
    // Gaps between the zones themselves.
    const R z = ZoneOfInterestAgglomerates::gap_before(list.side_view(0), 2, bounds);
    EXPECT_EQ(z.start, 25u);
    EXPECT_EQ(z.end, 40u);

    // Groups entered out of order take their place by start.
    ZoneOfInterestAgglomerates ordered;
    ordered.insert_group(5, 8, SZoneOfInterestMetadata());
    ordered.insert_group(1, 4, SZoneOfInterestMetadata::from_bits(9));
    EXPECT_EQ(groups_of(ordered), "1,4,9 5,8,8");
}

TEST(ZoneOfInterestAgglomeratesPeerTest, RandomListsMatchThePythonModel)
{
    std::mt19937 rng(152);
    std::ostringstream input;
    // Results are collected first so that a single python3 process can answer all the trials, one
    // line each.
    std::vector<std::string> ours;
    for (int trial = 0; trial < 300; ++trial)
    {
        const uint32_t files = 2 + rng() % 3;
        const unsigned long long tolerance = rng() % 4 == 0 ? rng() % 3 : 0;
        Positions at(files, 0);
        std::vector<SZoneSpec> zones;
        const int count = int(rng() % 12);
        input << tolerance << " " << files;
        for (int i = 0; i < count; ++i)
        {
            SZoneSpec z;
            // Differences mostly, any mergeable value and preferred side among
            // two, solved and draft now and then, the high byte set at times.
            z.bits = (rng() % 5 != 0 ? DIFF : 0) | (rng() % 3 == 0 ? REPLACEMENT : 0) |
                     ((rng() % 4) << 2) | (rng() % 6 == 0 ? SOLVED : 0) |
                     (rng() % 6 == 0 ? DRAFT : 0) | (rng() % 4 == 0 ? 64u : 0) |
                     (rng() % 4 == 0 ? 128u : 0) | ((rng() % 2) << 8) |
                     (rng() % 8 == 0 ? 0x5A000000u : 0);
            // The model gets the raw word, high byte included, while make_list drops that byte
            // through from_bits. The results can match only if the model drops it too.
            input << " " << z.bits << ":";
            for (uint32_t f = 0; f < files; ++f)
            {
                // Starts move forward; a zone may start before the previous end.
                at[f] += rng() % 6;
                z.start.push_back(at[f]);
                z.end.push_back(at[f] + rng() % 7);
                input << (f ? "," : "") << z.start.back() << "," << z.end.back();
            }
            zones.push_back(z);
        }
        input << "\n";
        // The leading = keeps a trial without groups from being an empty line, and the model has
        // to print it as well.
        ours.push_back("=" + agglomerated(make_list(zones, files), tolerance));
    }
    vindle_test::TempFile in(input.str());
    const std::string out = vindle_test::run(
        "python3 " + vindle_test::data_path("sequence/agglomeration_model.py") + " < " + in.path);
    std::istringstream lines(out);
    std::string line;
    size_t i = 0;
    while (std::getline(lines, line) && i < ours.size())
    {
        EXPECT_EQ(ours[i], line) << "trial " << i;
        ++i;
    }
    // Without this count, a model run with no output would compare nothing and pass.
    EXPECT_EQ(i, ours.size());
}

} // namespace
