// Zone metadata and its merging, and the zone list over a multi-side store:
// zones and side views, point bounds, zone ranges of a changed stretch, reset,
// the pending partition and moves.
#include "Zub/zublib/sequence/ZoneOfInterestList.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/sequence/PositionArraySplicedText.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Zub::Differentiation::Seq;

namespace
{
ZonePositions positions(std::vector<unsigned long long> values)
{
    ZonePositions out;
    EXPECT_TRUE(out.allocate(uint32_t(values.size())));
    for (size_t i = 0; i < values.size(); ++i)
        out.writable_data()[i] = values[i];
    return out;
}

std::vector<unsigned long long> values(const ZonePositions& array)
{
    return std::vector<unsigned long long>(array.data(), array.data() + array.nb_elem());
}

SZoneOfInterestMetadata metadata(uint32_t mergeable, uint32_t side = 0, uint32_t flags = 0)
{
    // from_bits comes first because it sets the whole word; the setters then fill in their own
    // fields. metadata(1, 7, 1u) gives 1 | 1 << 2 | 7 << 8 = 0x705.
    SZoneOfInterestMetadata m = SZoneOfInterestMetadata::from_bits(flags);
    m.set_mergeable(mergeable);
    m.set_preferred_side(side);
    return m;
}

SZoneOfInterest zone(std::vector<unsigned long long> start, std::vector<unsigned long long> end,
                     SZoneOfInterestMetadata m = {})
{
    SZoneOfInterest z;
    z.metadata = m;
    z.start = positions(start);
    z.end = positions(end);
    return z;
}

TEST(ZoneOfInterestMetadata, FieldsAndMerging)
{
    const SZoneOfInterestMetadata fresh;
    EXPECT_EQ(fresh.bits, 8u);
    EXPECT_EQ(fresh.mergeable(), 2u);
    EXPECT_EQ(SZoneOfInterestMetadata::from_bits(0xAB123456u).bits, 0x123456u);
    SZoneOfInterestMetadata m;
    // The side field is 16 bits wide, from bit 8 up: the 17th bit of 0x1FFFF is cut off and the
    // low byte keeps its 8.
    m.set_preferred_side(0x1FFFF);
    EXPECT_EQ(m.bits, 0xFFFF08u);

    // The OR-ed flags: differences, replacement, unsecure, reordered.
    const uint32_t or_ed = 1u | 2u | 64u | 128u;
    SZoneOfInterestMetadata g = metadata(2, 0, 1u);
    merge_metadata(g, metadata(2, 0, 2u | 64u | 128u));
    EXPECT_EQ(g.bits & or_ed, or_ed);

    struct Case
    {
        uint32_t g, g_side, z, z_side, result;
    };
    // A 0 on either side gives 0. A zone with 2 turns a group's 1 or 3 into 2. Two 1s stay 1 only
    // with the same preferred side: 4 and 4 give 1, 4 and 5 give 0. Otherwise the group's value
    // stands, so order matters: group 3 with zone 1 gives 3, group 1 with zone 3 gives 1.
    const std::vector<Case> cases = {
        {0, 0, 2, 0, 0}, {2, 0, 0, 0, 0}, {1, 4, 0, 4, 0}, {3, 0, 0, 0, 0},
        {1, 4, 2, 9, 2}, {0, 0, 2, 0, 0}, {3, 0, 2, 0, 2}, {1, 4, 1, 4, 1},
        {1, 4, 1, 5, 0}, {2, 0, 1, 7, 2}, {3, 0, 1, 7, 3}, {1, 4, 3, 0, 1},
    };
    for (const Case& c : cases)
    {
        SZoneOfInterestMetadata group = metadata(c.g, c.g_side);
        merge_metadata(group, metadata(c.z, c.z_side));
        EXPECT_EQ(group.mergeable(), c.result) << c.g << " " << c.z;
        EXPECT_EQ(group.preferred_side(), c.g_side);
    }

    // solved, draft and the preferred side of the group never change.
    SZoneOfInterestMetadata group = metadata(1, 3, 16u);
    merge_metadata(group, metadata(1, 3, 32u | 1u));
    EXPECT_TRUE(group.solved());
    EXPECT_FALSE(group.draft());
    EXPECT_EQ(group.preferred_side(), 3u);
    EXPECT_TRUE(group.differences());
}

// gtest builds a new fixture for each TEST_F, so edits, resets and moves in one test do not reach
// another. The zones give four points numbered from 1, in file 0 at 10, 20, 30 and 40.
struct TwoZones : ::testing::Test
{
    void SetUp() override
    {
        list.reset(positions({0, 0}));
        list.append_zone(zone({10, 11}, {20, 21}, metadata(2, 0, 1u)));
        list.append_zone(zone({30, 31}, {40, 41}, metadata(1, 7, 1u)));
    }
    ZoneOfInterestList list;
};

TEST_F(TwoZones, ZonesSideViewsAndPointBounds)
{
    ASSERT_EQ(list.nb_elem(), 2u);
    EXPECT_EQ(list.nb_files(), 2u);
    const SZoneOfInterest z = list[1];
    EXPECT_EQ(values(z.start), (std::vector<unsigned long long>{30, 31}));
    EXPECT_EQ(values(z.end), (std::vector<unsigned long long>{40, 41}));
    EXPECT_EQ(z.metadata, metadata(1, 7, 1u));
    EXPECT_TRUE(z.first_indices.is_empty());
    EXPECT_TRUE(z.second_indices.is_empty());
    EXPECT_THROW(list[2], ZubError);

    const ZoneOfInterestList::SideView side = list.side_view(1);
    ASSERT_EQ(side.nb_elem(), 2u);
    EXPECT_EQ(side[1].metadata, metadata(1, 7, 1u));
    EXPECT_EQ(side[1].start, 31u);
    EXPECT_EQ(side[1].end, 41u);

    const ZonePositions ds = positions({0, 1}), de = positions({100, 101});
    // Number 0 stands for the default start, 1 to 4 for the points and 5, twice the zones plus
    // one, for the default end. So 2 and 3 pick zone 0's end and zone 1's start, and 6 is out of
    // range.
    Zub::SRangeDyn<unsigned long long> b = list.point_bounds(2, 3, ds, de);
    EXPECT_EQ(values(b.start), (std::vector<unsigned long long>{20, 21}));
    EXPECT_EQ(values(b.end), (std::vector<unsigned long long>{30, 31}));
    b = list.point_bounds(0, 5, ds, de);
    EXPECT_EQ(b.start.data(), ds.data()); // the defaults themselves, shared
    EXPECT_EQ(b.end.data(), de.data());
    EXPECT_THROW(list.point_bounds(0, 6, ds, de), ZubError);

    // The points follow an edit of one file through its side's shift.
    Zub::PositionArray::spliced_text(list.get_points(), 1, false,
                                     Zub::SRange1<unsigned long long>(25, 25), 5ull, 2);
    // The edit at 25 in file 1 falls between 21 and 31, so the second zone moves on by 5 to 36,
    // while file 0 keeps its 30.
    EXPECT_EQ(list.side_view(1)[1].start, 36u);
    EXPECT_EQ(list.side_view(0)[1].start, 30u);
}

TEST_F(TwoZones, ZonesInRange)
{
    using R = Zub::SRange1<unsigned long long>;
    struct Case
    {
        uint32_t file;
        R range;
        uint32_t lo, hi;
    };
    // lo counts the points strictly before the range. hi is the first point strictly after it,
    // raised to an odd number so that it names a zone's start or the default end. For 11 to 19 in
    // file 0, only 10 lies before, so lo is 1; the first point after is number 2, at 20, so hi
    // becomes 3. A point equal to a range end counts as touched: 10 to 20 gives 0 and 3.
    const std::vector<Case> cases = {
        {0, R(25, 35), 2, 5}, {0, R(0, 35), 0, 5}, {0, R(0, 5), 0, 1},   {0, R(0, 0), 0, 1},
        {0, R(10, 20), 0, 3}, {0, R(11, 19), 1, 3}, {0, R(20, 30), 1, 5}, {0, R(45, 50), 4, 5},
        {1, R(25, 35), 2, 5}, {1, R(41, 41), 3, 5}, {0, R(5, 5), 0, 1},
    };
    for (const Case& c : cases)
    {
        const auto [lo, hi] = list.find_zones_in_range(c.file, c.range);
        EXPECT_EQ(lo, c.lo) << c.file << ": " << c.range.start << "-" << c.range.end;
        EXPECT_EQ(hi, c.hi) << c.file << ": " << c.range.start << "-" << c.range.end;
    }
    EXPECT_THROW(list.find_zones_in_range(2, R(0, 1)), ZubError);
}

TEST_F(TwoZones, ResetPartitioningAndMove)
{
    EXPECT_EQ(list.get_state(), 1u);
    list.reset(positions({5, 6, 7}));
    EXPECT_EQ(list.nb_files(), 3u);
    EXPECT_EQ(list.nb_elem(), 0u);
    EXPECT_EQ(values(list.get_bounds()), (std::vector<unsigned long long>{5, 6, 7}));
    const ZoneOfInterestList::PendingPartitioning& p = list.get_partitioning();
    // Boundaries are point numbers too: without zones the pending stretch runs from 0 to 2 * 0 + 1
    // = 1, and with one zone, further down, to 3.
    ASSERT_EQ(p.nb_boundaries(), 2u);
    EXPECT_EQ(p[0], 0u);
    EXPECT_EQ(p[1], 1u);
    EXPECT_TRUE(p.get_style(0));
    EXPECT_TRUE(list.get_partitioning_flag());
    EXPECT_EQ(list.get_state(), 1u);
    EXPECT_FALSE(list.has_trivial_partitioning());
    list.reset_partitioning(false);
    EXPECT_TRUE(list.has_trivial_partitioning());

    list.append_zone(zone({1, 2, 3}, {4, 5, 6}, metadata(2, 0, 1u)));
    list.reset_partitioning(true);
    EXPECT_EQ(list.get_partitioning()[1], 3u);
    ZoneOfInterestList moved;
    moved.reset(positions({9, 9, 9}));
    // The zones move over but the bounds do not: the target keeps its own 9s. The source is left
    // with no files and no partition, so get_partitioning throws, though its state stays 1.
    moved = std::move(list);
    EXPECT_EQ(moved.nb_elem(), 1u);
    EXPECT_EQ(moved.side_view(2)[0].end, 6u);
    EXPECT_FALSE(moved.has_trivial_partitioning());
    EXPECT_EQ(values(moved.get_bounds()), (std::vector<unsigned long long>{9, 9, 9}));
    EXPECT_EQ(list.nb_elem(), 0u);
    EXPECT_EQ(list.nb_files(), 0u);
    EXPECT_EQ(list.get_state(), 1u);
    EXPECT_FALSE(list.get_partitioning_flag());
    EXPECT_THROW(list.get_partitioning(), ZubError);

    ZoneOfInterestList fresh;
    // State 0 means no reset yet, so there is no file count to hold a zone against and append_zone
    // throws.
    EXPECT_EQ(fresh.get_state(), 0u);
    EXPECT_THROW(fresh.append_zone(zone({1}, {2})), ZubError);
}

TEST_F(TwoZones, AppendRejectsZonesOfAnotherFilesCount)
{
    EXPECT_THROW(list.append_zone(zone({50}, {60})), ZubError);
    EXPECT_THROW(list.append_zone(zone({50, 50, 50}, {60, 60, 60})), ZubError);
    // The rejected zones must leave nothing behind: still two zones with two points each.
    EXPECT_EQ(list.nb_elem(), 2u);
    EXPECT_EQ(list.nb_points(), 4u);
    // Only the low 24 bits of a record are stored.
    SZoneOfInterest z = zone({41, 42}, {50, 50});
    // Written straight to the field, past the masking in from_bits, so the list itself has to drop
    // the high byte.
    z.metadata.bits = 0xFF000009u;
    list.append_zone(z);
    EXPECT_EQ(list.get_metadata(2).bits, 9u);
}

} // namespace
