// The sided positions mapper: without a visual mapping, through a mapping of fixed units
// (fractions, monotone answers, the context), and the role order seen from a file.
#include "tests/Zub/zublib/dynamic/RenderingSourcesFixture.h"

#include "Zub/zublib/core/ZubError.h"

#include <gtest/gtest.h>

namespace render_test
{
namespace
{

std::vector<uint32_t> roles_of(const SidedPositionsMapper& m)
{
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < m.roles_count(); ++i)
        out.push_back(m.role(i));
    return out;
}
std::vector<uint32_t> files_of(const SidedPositionsMapper& m)
{
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < m.roles_count(); ++i)
        out.push_back(m.file_of(i));
    return out;
}

TEST(SidedPositionsMapperTest, WithoutMappingAPositionIsItsOwnUnit)
{
    TableRoles roles = TableRoles::identity(2);
    SidedPositionsMapper m;
    m.set_up(0, roles, nullptr);
    EXPECT_EQ(m.get_visual_coordinate(5, 0).value, 0x50000);
    EXPECT_EQ(m.get_visual_coordinate(5, 0).value, 327680);
    EXPECT_EQ(m.last().value, 0);
    EXPECT_EQ(m.get_visual_coordinate_of_pair(7, 1000, 0, 1).value, 7ll << 16);
    // No floor without a mapping: a smaller position gives a smaller coordinate.
    EXPECT_EQ(m.get_visual_coordinate(3, 0).value, 3ll << 16);
    EXPECT_EQ(m.last().value, 0);
}

TEST(SidedPositionsMapperTest, MappedUnitsFractionsAndTheFloor)
{
    TableRoles roles = TableRoles::identity(2);
    UnitsMapping mapping(100000);
    SidedPositionsMapper m;
    m.set_up(0, roles, &mapping);
    EXPECT_EQ(mapping.contexts, 1);

    struct Case
    {
        ULL position;
        int64_t expected;
    };
    const Case cases[] = {
        {5, 5},                                   // fraction 5 in unit 0
        {65534, 65534},                           // the last fraction below 0xFFFF
        {65535, 0xFFFF},                          // from 0xFFFF on, 0xFFFF
        {170000, (1ll << 16) | 0xFFFF},           // 70,000 past its unit's start
        {250000, (2ll << 16) | 50000},
        {100, (2ll << 16) | 50000},               // below an earlier answer: that answer
        {250001, (2ll << 16) | 50001},
        {300000, 3ll << 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(m.get_visual_coordinate(c.position, 0).value, c.expected);
        EXPECT_EQ(m.last().value, c.expected);
    }
    // Every call carried the one context made at set-up.
    for (const UnitsMapping::Call& call : mapping.calls)
        EXPECT_EQ(call.context, mapping.calls[0].context);
    EXPECT_NE(mapping.calls[0].context, nullptr);

    // A pair: both positions and both roles reach the mapping, the first one places.
    EXPECT_EQ(m.get_visual_coordinate_of_pair(400010, 7, 0, 1).value, (4ll << 16) | 10);
    EXPECT_EQ(mapping.calls.back().positions, (std::vector<ULL>{400010, 7}));
    EXPECT_EQ(mapping.calls.back().sides, (std::vector<uint32_t>{0, 1}));

    // Set up again, the floor is gone.
    m.set_up(0, roles, &mapping);
    EXPECT_EQ(mapping.contexts, 2);
    EXPECT_EQ(m.get_visual_coordinate(5, 0).value, 5);
}

TEST(SidedPositionsMapperTest, NegativeUnitsOrderAsSignedValues)
{
    // A mapping answering unit -1 (all ones) then unit 0: -1 is the smaller.
    struct Signed final : SidedPositionsMapper::VisualMapping
    {
        Zub::SRange1<ULL> get_target_for_positions(const ULL* positions, uint32_t, ULL* starts,
                                                   ULL* ends, const uint32_t*, uint32_t,
                                                   const Context&) override
        {
            starts[0] = ends[0] = positions[0];
            const ULL u = positions[0] == 0 ? ~0ull : 0;
            return Zub::SRange1<ULL>(u, u);
        }
        ULL get_source_for_position(ULL, uint32_t, Zub::SRange1<ULL>&, ULL&, ULL&,
                                    const Context&) override
        {
            return 0;
        }
    } mapping;
    TableRoles roles = TableRoles::identity(1);
    SidedPositionsMapper m;
    m.set_up(0, roles, &mapping);
    // -1 << 16 is below the initial 0: the floor answers 0.
    EXPECT_EQ(m.get_visual_coordinate(0, 0).value, 0);
    EXPECT_EQ(m.get_visual_coordinate(1, 0).value, 0);
}

TEST(SidedPositionsMapperTest, RoleOrderSeenFromAFile)
{
    struct Case
    {
        std::vector<int> role_of; // by file
        unsigned file;
        std::vector<uint32_t> roles;
        std::vector<uint32_t> files;
    };
    const Case cases[] = {
        {{0, 1}, 1, {1, 0}, {1, 0}},
        {{0, 1}, 0, {0, 1}, {0, 1}},
        {{0, 1, 2}, 2, {2, 0, 1}, {2, 0, 1}},
        // file 0 plays role 2, file 1 role 0, file 2 role 1.
        {{2, 0, 1}, 2, {1, 0, 2}, {2, 1, 0}},
        {{2, 0, 1}, 0, {2, 0, 1}, {0, 1, 2}},
        // A role without file is left out.
        {{0, 2, -1}, 0, {0, 2}, {0, 1}},
    };
    for (const Case& c : cases)
    {
        TableRoles roles(c.role_of);
        SidedPositionsMapper m;
        m.set_up(c.file, roles, nullptr);
        EXPECT_EQ(roles_of(m), c.roles);
        EXPECT_EQ(files_of(m), c.files);
    }
}

TEST(SidedPositionsMapperTest, BadInput)
{
    TableRoles roles = TableRoles::identity(2);
    SidedPositionsMapper m;
    try
    {
        m.set_up(5, roles, nullptr);
        FAIL() << "a file without role";
    }
    catch (const ZubError& e)
    {
        EXPECT_EQ(e.code(), 1003);
    }
    UnitsMapping mapping(10);
    m.set_up(0, roles, &mapping);
    const ULL positions[3] = {1, 2, 3};
    const uint32_t sides[3] = {0, 1, 0};
    try
    {
        m.map_positions(positions, 3, sides, 3);
        FAIL() << "more roles than the mapper has";
    }
    catch (const ZubError& e)
    {
        EXPECT_EQ(e.code(), 1003);
    }
    EXPECT_TRUE(mapping.calls.empty());
}

} // namespace
} // namespace render_test
