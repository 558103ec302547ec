// The rendering sources' shared parts: the kind words, the visual position of an
// association limit, the zone stack (views, zone index, with a python3 model of the index
// table) and the change stack of the diff couple source (lists chosen, change index), their
// overflow past 64 entries, and the links source (hand-made cases and a python3 replay of
// random links).
#include "tests/Zub/zublib/dynamic/MergeControllerFixture.h"
#include "tests/Zub/zublib/dynamic/RenderingSourcesFixture.h"
#include "tests/support/PythonPeer.h"

#include "Zub/zublib/sequence/ChangeListSearches.h"
#include "Zub/zublib/sequence/NullChangeList.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

namespace render_test
{
namespace
{
using merge_test::change;
using merge_test::Rig;
using merge_test::TestMerge;
using dynobj_test::add_link;
using dynobj_test::add_side;
using dynobj_test::Association;
using dynobj_test::Range2;
using Side = DiffController::SAnnotatedTextAssociationSide;
using Record = SAssociationLimitRecord;
// As the end of a range it leaves that side unbounded. It is also the position of an empty record
// and the index carried by link limits.
constexpr ULL all = ~0ull;

// Looks the text up by error code. The string is built from pointer and byte length, so it doesn't
// depend on a terminating zero.
std::string message_of(const ZubError& e)
{
    const ZubDescStr m = ZubError::get_message(e.code());
    return std::string(reinterpret_cast<const char*>(m.get_data()), m.get_byte_length());
}

// ---- Kind words ---------------------------------------------------------------------------

seq::SZoneOfInterestMetadata metadata(bool differences, uint32_t mergeable, bool solved,
                                      bool draft)
{
    // Mergeable is a number and not a flag; the zone cases below use the values 0 to 3.
    seq::SZoneOfInterestMetadata m;
    m.set_differences(differences);
    m.set_mergeable(mergeable);
    m.set_solved(solved);
    m.set_draft(draft);
    return m;
}

TEST(RenderingSourcesTest, KindWords)
{
    // The low bits tell the event type: 1 for an association limit, 2 for a link, 3 for a change
    // and 4 for a zone. The first argument here adds 64 and the second 128.
    EXPECT_EQ(fnAssociationLimitKind(true, false), 65u);
    EXPECT_EQ(fnAssociationLimitKind(false, false), 1u);
    EXPECT_EQ(fnAssociationLimitKind(true, true), 65u + 128u);
    EXPECT_EQ(fnAssociationLimitKind(false, true), 1u + 128u);
    EXPECT_EQ(fnLinkKind(true), 66u);
    EXPECT_EQ(fnLinkKind(false), 2u);

    const uint32_t details = seq::SChange::needs_details_bit;
    struct ChangeCase
    {
        seq::SChange change;
        bool dependent;
        int pair;
        int position;
        uint32_t kind;
    };
    // The first kind splits into 3 for a change, 0x40 for the details bit, pair 3 shifted by 8,
    // shape 1 shifted by 24 and position 2 shifted by 28, which gives 0x21000343. A dependent
    // change adds 0x80, as in the fourth case. In the last case pair 0x1FF is cut to 0xFF and
    // position 0x1F to 0xF, so neither spills into its neighbours.
    const ChangeCase changes[] = {
        {seq::SChange(0, 0, 5, 0, details), false, 3, 2, 0x21000343u},
        {seq::SChange(0, 0, 5, 0), false, 3, 2, 0x21000303u},
        {seq::SChange(4, 4, 4, 9), false, 0, 1, 0x12000003u},  // content only in the second
        {seq::SChange(4, 4, 6, 9), true, 1, 1, 0x13000183u},   // both, dependent
        {seq::SChange(4, 4, 4, 4), false, 0, 0, 0x02000003u},  // none at all: side 0 empty
        {seq::SChange(0, 0, 1, 1), false, 0x1FF, 0x1F, 0xF300FF03u}, // fields masked
    };
    for (const ChangeCase& c : changes)
        EXPECT_EQ(fnChangeKind(c.change, c.dependent, c.pair, c.position), c.kind)
            << std::hex << c.kind;
    // The shape is 1 with content on the first side alone, 2 when the first side is empty and 3
    // when both have content. A change empty on both sides counts as 2, as the table above shows.
    EXPECT_EQ(fnChangeShape(seq::SChange(0, 0, 5, 0)), 1u);
    EXPECT_EQ(fnChangeShape(seq::SChange(0, 0, 0, 5)), 2u);
    EXPECT_EQ(fnChangeShape(seq::SChange(0, 0, 5, 5)), 3u);

    struct ZoneCase
    {
        seq::SZoneOfInterestMetadata m;
        uint32_t zone_class;
        uint32_t kind;
    };
    // Class 0 covers zones without differences, whatever their mergeable value, and those with
    // mergeable 2, even as a draft. Mergeable 1 gives class 1 unless the zone is a draft; the
    // other cases give class 2. The kind is 4, plus 64 when solved, plus 128 for a draft, plus the
    // class shifted by 28.
    const ZoneCase zones[] = {
        {metadata(false, 0, false, false), 0, 4},
        {metadata(false, 1, false, false), 0, 4},
        {metadata(true, 2, false, false), 0, 4},
        {metadata(true, 2, true, true), 0, 4 | 64 | 128},
        {metadata(true, 1, false, false), 1, 4 | (1u << 28)},
        {metadata(true, 1, true, false), 1, 4 | 64 | (1u << 28)},
        {metadata(true, 1, false, true), 2, 4 | 128 | (2u << 28)},
        {metadata(true, 0, false, false), 2, 4 | (2u << 28)},
        {metadata(true, 3, false, false), 2, 4 | (2u << 28)},
    };
    for (const ZoneCase& z : zones)
    {
        EXPECT_EQ(fnZoneClass(z.m), z.zone_class) << std::hex << z.m.bits;
        EXPECT_EQ(fnZoneKind(z.m), z.kind) << std::hex << z.m.bits;
    }
}

// ---- Visual position of an association limit ------------------------------------------

TEST(RenderingSourcesTest, LimitVisualPositionGivesEveryRolesSide)
{
    Rig rig({100, 100, 100});
    // The association has sides in files 0 and 2 but none in file 1, so the request has to fill in
    // a position for the missing one.
    Association* a = rig.create_association(5);
    add_side(rig, *a, 0, 10, 20);
    add_side(rig, *a, 2, 30, 40);
    TableRoles roles = TableRoles::identity(3);
    UnitsMapping mapping(1000);
    SSidedObjectsWalk walk;
    // Walking file 2 puts it first in each request, and the other files follow in role order. The
    // mapping relies on this, since it derives the unit from the first position.
    walk.mapper.set_up(2, roles, &mapping);
    // Position 30 lies in unit 0, which covers [0, 1000). The value is therefore just the offset
    // 30, with nothing in the bits from 16 up.
    EXPECT_EQ(walk.get_limit_visual_position(*a, true).value, 30);
    // File 1 has no side of this association and is given position 0.
    EXPECT_EQ(mapping.calls.back().positions, (std::vector<ULL>{30, 10, 0}));
    EXPECT_EQ(mapping.calls.back().sides, (std::vector<uint32_t>{2, 0, 1}));
    EXPECT_EQ(walk.get_limit_visual_position(*a, false).value, 40);
    EXPECT_EQ(mapping.calls.back().positions, (std::vector<ULL>{40, 20, 0}));

    // Without a mapping, the walked file's own position.
    SSidedObjectsWalk plain;
    plain.mapper.set_up(0, roles, nullptr);
    // Without a mapping the position itself takes the place of the unit number, so the end at 20
    // becomes 20 shifted left by 16.
    EXPECT_EQ(plain.get_limit_visual_position(*a, false).value, 20ll << 16);
}

// ---- The zone stack -------------------------------------------------------------------

// Three files of 20 units (left 0, ancestor 1, right 2) merged; association 1 over all of
// them with two zones, at [3, 4) and [10, 11) on every side; association 2 over [2, 15) of
// every file with one zone.
struct ZoneStack : ::testing::Test
{
    ZoneStack() : rig({20, 20, 20}), schema(merge_test::three_way()), roles(TableRoles::identity(3))
    {
        // The merge is bound to the controller and schema before the association is announced to
        // it.
        merge.bind(rig, schema);
        a = rig.association(1);
        merge.get_diff_events_receiver().de_object_added_or_removed(a, true);
        // The changes are stored first and then announced over the whole range. The tests rely on
        // the two zones that the merge holds afterwards.
        rig.set_changes(*a, 0, {change(3, 3, 4, 4), change(10, 10, 11, 11)});
        rig.new_differences(*a, 0, Range2(0, 0, 20, 20));
        inner = nested(2, 2, 15);
    }

    // An association over [start, end) of every file, known to the merge.
    Association* nested(unsigned long long id, ULL start, ULL end)
    {
        Association* n = rig.create_association(id);
        for (int f = 0; f < 3; ++f)
            add_side(rig, *n, f, start, end);
        // Each file pair gets its excerpts and an empty change list before the merge hears of the
        // association. The announcement must not be left out, because push_zone throws for an
        // association without a merge record.
        for (uint32_t p = 0; p < rig.files_pairs.nb_elem(); ++p)
        {
            rig.set_up_excerpts(*n, int(p), rig.files_pairs[p].dependent_index);
            rig.set_changes(*n, int(p), {});
        }
        merge.get_diff_events_receiver().de_object_added_or_removed(n, true);
        return n;
    }

    // A source over [start, ...) of `file`, zones read as the merge holds them.
    void set_up(ZonesProbe& source, unsigned file, ULL start, bool gaps)
    {
        // Prepares a source for pushing zones, without a visual mapping. The range end is fixed at
        // 20, the length of the fixture's files.
        source.merge_controller = &merge;
        source.walk.controller = &rig;
        source.walk.mapper.set_up(file, roles, nullptr);
        const uint32_t n = source.walk.mapper.roles_count();
        // A failing ASSERT leaves this helper only, not the test that called it.
        ASSERT_TRUE(source.sides.allocate(n));
        // Translates each role index of the source into the side number used by the merge. Role
        // index 0 is the walked file, so for file 2 the sides come out as 2, 0, 1.
        for (uint32_t i = 0; i < n; ++i)
            source.sides[i] = unsigned(merge.get_file_side(int(source.walk.mapper.file_of(i))));
        source.range = Zub::SRange1<ULL>(start, 20);
        // Class 0 stands for zones without differences. Asking for it makes the views complete,
        // with the gaps between the zones as elements of their own.
        source.emit_class[0] = gaps;
        source.emit_class[1] = source.emit_class[2] = true;
    }

    Rig rig;
    FourWayMergeSchema schema;
    TestMerge merge;
    TableRoles roles;
    Association* a = nullptr;
    Association* inner = nullptr;
};

TEST_F(ZoneStack, PushSetsUpEveryRolesViewAndTheEntry)
{
    // Two zones are needed below, both for the element counts and for reading zones[1].
    ASSERT_EQ(merge.state(a).zones.nb_elem(), 2u);
    for (bool gaps : {true, false})
    {
        ZonesProbe source;
        set_up(source, 2, 0, gaps);
        source.push_zone(Record(Record::Cursor(), a, true));
        ASSERT_EQ(source.zones.nb_elem(), 1u);
        EXPECT_EQ(source.zones[0].association, a);
        EXPECT_EQ(source.zones[0].merge, merge.find_merge_association(a));
        EXPECT_FALSE(source.zones[0].open);
        const seq::ZoneOfInterestList& zones = merge.state(a).zones;
        for (uint32_t i = 0; i < 3; ++i)
        {
            const MergeController::CompletedSideView& view = source.get_view(i);
            EXPECT_EQ(view.is_completed(), gaps);
            // The two zones don't touch each other or the ends of [0, 20), so the complete view
            // has gap, zone, gap, zone, gap: 5 elements instead of 2.
            EXPECT_EQ(view.nb_elem(), gaps ? 5u : 2u);
            EXPECT_EQ(view.limits(), Zub::SRange1<ULL>(0, 20));
            const uint32_t side = source.sides[i];
            const seq::SZoneOfInterest zone = zones[1];
            // In a complete view that starts with a gap, zone i is element 2 * i + 1, so zone 1 is
            // element 3. Without gaps the indexes are the same.
            const seq::SZoneOfInterestSide shown = view[gaps ? 3 : 1];
            EXPECT_EQ(shown.start, zone.start[side]);
            EXPECT_EQ(shown.end, zone.end[side]);
        }
        EXPECT_EQ((std::vector<unsigned>{source.sides[0], source.sides[1], source.sides[2]}),
                  (std::vector<unsigned>{2, 0, 1}));
        // Three roles give views 0 to 2, so index 3 is the first one that must be refused.
        EXPECT_THROW(source.get_view(3), ZubError);
    }
}

TEST_F(ZoneStack, AgglomeratedViewsShowTheGroups)
{
    seq::LessThanAgglomerator agglomerator(10);
    // The fixture built its zones before this agglomerator was set, so the two notifications below
    // are sent again before the groups are read.
    merge.set_agglomerator(&agglomerator);
    merge.get_diff_events_receiver().de_association_side_altered(a, 0);
    rig.new_differences(*a, 0, Range2(0, 0, 20, 20));
    ASSERT_EQ(merge.state(a).zones.nb_elem(), 2u);
    const uint32_t groups = merge.state(a).agglomerates.nb_groups();
    // The zones are 6 units apart, from 4 to 10, and must share a group. With as many groups as
    // zones, the loop below couldn't tell the two kinds of view apart.
    ASSERT_LT(groups, merge.state(a).zones.nb_elem());
    for (bool agglomerate : {true, false})
    {
        ZonesProbe source;
        set_up(source, 1, 0, false);
        // Must be set before push_zone, because the push is what builds the views.
        source.agglomerated = agglomerate;
        source.push_zone(Record(Record::Cursor(), a, true));
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ(source.get_view(i).nb_elem(),
                      agglomerate ? groups : merge.state(a).zones.nb_elem());
    }
}

TEST_F(ZoneStack, ZoneIndexWhereTheRangeStarts)
{
    // View 0 shows zones [3, 4) and [10, 11) of [0, 20): with gaps its limits are
    // 0 3 4 10 11 20 (elements: gap, zone, gap, zone, gap), without them 3 4 10 11.
    struct Case
    {
        ULL start;
        bool gaps;
        uint32_t index;
    };
    // The index is one element before the one at the start position, but not below 0. With gaps,
    // start 5 lies in element 2, the gap [4, 10), and gives 1. Start 4 also gives 1, the zone that
    // ends there. Past the last limit, 25 gives 4, the last element. Without gaps, 12 lies behind
    // both zones and gives 1, the last zone.
    const Case cases[] = {
        {0, true, 0},  {3, true, 0},  {4, true, 1},  {5, true, 1},  {10, true, 2},
        {12, true, 3}, {20, true, 4}, {25, true, 4}, {0, false, 0}, {3, false, 0},
        {4, false, 0}, {5, false, 0}, {10, false, 0}, {11, false, 0}, {12, false, 1},
        {25, false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.start << (c.gaps ? " gaps" : " zones"));
        ZonesProbe source;
        set_up(source, 0, c.start, c.gaps);
        source.push_zone(Record(Record::Cursor(), a, true));
        EXPECT_EQ(source.zones[0].zone_index, c.index);
    }
}

// The index arithmetic over random sorted limits, against a python3 model of the rule.
TEST(RenderingSourcesTest, ZoneIndexTableMatchesThePythonModel)
{
    // Serves a plain vector through the array interface that first_zone_index reads, so the rule
    // can be tested without a merge or any views.
    struct Limits final : IObjArrayConst<ULL, unsigned long>
    {
        std::vector<ULL> v;
        ULL operator[](unsigned long i) const override { return v[i]; }
        uint32_t nb_elem() const override { return uint32_t(v.size()); }
        bool is_empty() const override { return v.empty(); }
    };
    // The fixed seed repeats the same sequence in every run, so a reported case number can be
    // found again.
    std::mt19937 rng(1167);
    std::ostringstream input;
    std::vector<uint32_t> ours;
    for (int k = 0; k < 500; ++k)
    {
        Limits limits;
        ULL at = rng() % 3;
        const int n = int(rng() % 9);
        // The list has 0 to 8 limits in ascending order. A step may be 0, which gives repeated
        // limits, so the choice of the first equal one is tested too.
        for (int i = 0; i < n; ++i)
        {
            limits.v.push_back(at);
            at += rng() % 4;
        }
        // The start may reach two past the final value of at, which covers starts behind the last
        // limit. Adding 3 also keeps the divisor from being zero.
        const ULL start = rng() % (at + 3);
        const bool gaps = (rng() & 1) != 0;
        ours.push_back(ZonesOfInterestRenderingSource::first_zone_index(limits, start, gaps));
        // One line per case: the start, the gaps flag as 0 or 1, then the limits. The model reads
        // the fields in this order, and a line without limits is valid.
        input << start << ' ' << int(gaps);
        for (ULL l : limits.v)
            input << ' ' << l;
        input << '\n';
    }
    // With limits 0 3 4 10 11 20, gaps and start 5, bisect_left gives 3; 5 is not a limit, so i
    // becomes 2 and the result is 1. Without gaps the limits come in pairs, so halving i turns it
    // into a zone number: limits 3 4 10 11 and start 12 give 4, then 2, then 1.
    const std::string model = R"(
import bisect, sys
for line in open(sys.argv[1]):
    f = [int(x) for x in line.split()]
    start, gaps, limits = f[0], f[1], f[2:]
    i = bisect.bisect_left(limits, start)
    equal = i < len(limits) and limits[i] == start
    if gaps:
        if not equal and i > 0:
            i -= 1
    else:
        i //= 2
    print(max(i - 1, 0))
)";
    const std::vector<std::string> expected = vindle_test::run_python(model, input.str());
    // The sizes must agree before the loop indexes both lists.
    ASSERT_EQ(expected.size(), ours.size());
    for (size_t k = 0; k < ours.size(); ++k)
        EXPECT_EQ(std::to_string(ours[k]), expected[k]) << "case " << k;
}

TEST_F(ZoneStack, PopShowsTheOuterAssociationAgain)
{
    ZonesProbe source;
    set_up(source, 0, 5, true);
    source.push_zone(Record(Record::Cursor(), a, true));
    source.push_zone(Record(Record::Cursor(), inner, true));
    ASSERT_EQ(source.zones.nb_elem(), 2u);
    EXPECT_EQ(source.get_view(0).limits(), Zub::SRange1<ULL>(2, 15));
    EXPECT_EQ(source.get_view(0).nb_elem(), 3u); // its one provisional zone with gaps
    // The push itself would have chosen index 1 for start 5, with open false. These different
    // values show that popping the inner entry brings back the stored state and doesn't compute it
    // again.
    source.zones[0].zone_index = 3;
    source.zones[0].open = true;
    source.pop_zone(Record(Record::Cursor(), inner, false));
    ASSERT_EQ(source.zones.nb_elem(), 1u);
    EXPECT_EQ(source.zones[0].association, a);
    EXPECT_EQ(source.zones[0].zone_index, 3u);
    EXPECT_TRUE(source.zones[0].open);
    // The views must follow the pop as well: from the inner [2, 15) back to the outer range with
    // its five elements.
    EXPECT_EQ(source.get_view(0).limits(), Zub::SRange1<ULL>(0, 20));
    EXPECT_EQ(source.get_view(0).nb_elem(), 5u);
    source.pop_zone(Record(Record::Cursor(), a, false));
    EXPECT_EQ(source.zones.nb_elem(), 0u);
    // The stack is empty now, so one more pop is an error instead of an underflow of the count.
    EXPECT_THROW(source.pop_zone(Record()), ZubError);
}

TEST_F(ZoneStack, AnAssociationTheMergeDoesNotKnowIsAnInconsistency)
{
    // It gets sides in all three files but is not announced to the merge, which therefore has no
    // record of it.
    Association* unknown = rig.create_association(9);
    for (int f = 0; f < 3; ++f)
        add_side(rig, *unknown, f, 0, 20);
    ZonesProbe source;
    set_up(source, 0, 0, true);
    try
    {
        source.push_zone(Record(Record::Cursor(), unknown, true));
        FAIL() << "no merge record";
    }
    catch (const ZubError& e)
    {
        EXPECT_EQ(e.code(), 1003);
        EXPECT_EQ(message_of(e), "Inconsistency found");
    }
    // The refused push must leave no entry behind.
    EXPECT_EQ(source.zones.nb_elem(), 0u);

    // Without diff controller behind the merge: 1007.
    TestMerge lone;
    ZonesProbe orphan;
    set_up(orphan, 0, 0, true);
    // Swapped in after set_up, because that helper reads the file sides from the fixture's bound
    // merge.
    orphan.merge_controller = &lone;
    // The entry is written by hand with a valid merge record, so the call gets past the lookup and
    // fails on the missing diff controller.
    ZonesOfInterestRenderingSource::SZoiPosition entry{a, merge.find_merge_association(a), 0, false};
    try
    {
        orphan.set_up_zone_views(entry);
        FAIL() << "no diff controller";
    }
    catch (const ZubError& e)
    {
        EXPECT_EQ(e.code(), 1007);
    }
}

TEST_F(ZoneStack, MoreThanSixtyFourNestedAssociationsOverflowAndUnwindInOrder)
{
    std::vector<Association*> chain;
    for (unsigned long long k = 0; k < 100; ++k)
        chain.push_back(nested(100 + k, k % 9, 20 - k % 9));
    ZonesProbe source;
    set_up(source, 1, 0, false);
    for (size_t k = 0; k < chain.size(); ++k)
    {
        source.push_zone(Record(Record::Cursor(), chain[k], true));
        // Gives each entry its own number, so the unwinding below can check that the state was
        // kept and is not mixed up between entries.
        source.zones[uint32_t(k)].zone_index = uint32_t(k);
        // Entries 0 to 63 fit in place. The push with k = 64, the 65th, is the first that needs
        // the overflow storage.
        EXPECT_EQ(source.zones.overflow() != nullptr, k >= 64) << k;
    }
    // The test in the loop header decrements k, so the body runs from 99 down to 1. Entry 0 stays
    // on the stack, and there is a top entry to inspect after each pop.
    for (size_t k = chain.size(); k-- > 1;)
    {
        source.pop_zone(Record(Record::Cursor(), chain[k], false));
        const uint32_t top = source.zones.nb_elem() - 1;
        ASSERT_EQ(top, uint32_t(k - 1));
        EXPECT_EQ(source.zones[top].association, chain[k - 1]);
        EXPECT_EQ(source.zones[top].zone_index, uint32_t(k - 1));
        // The pop must show the limits of the entry now on top: after popping 99, entry 98 gives
        // 98 % 9 = 8 and so [8, 12).
        EXPECT_EQ(source.get_view(0).limits(),
                  Zub::SRange1<ULL>((k - 1) % 9, 20 - (k - 1) % 9));
    }
}

// ---- The change stack -----------------------------------------------------------------

// Files 0, 1, 2 of 100 units; pair 0 = (0, 1) compared, pair 1 = (0, 2) dependent.
// Association 1 over everything, with changes [10, 20) x [12, 12) and [30, 35) x [30, 40)
// on pair 0.
struct DiffStack : ::testing::Test
{
    DiffStack() : rig({100, 100, 100})
    {
        // The order of these two calls gives the pairs their numbers, 0 and 1, which the tests
        // pass as plain integers.
        rig.add_pair_record(0, 1, false);
        rig.add_pair_record(0, 2, true);
        a = rig.association(1);
        rig.set_changes(*a, 0, {change(10, 12, 20, 12), change(30, 30, 35, 40)});
    }

    void set_up(DiffProbe& source, int pair, int own, const Range2& range, bool dependent = false)
    {
        // Sets the fields that the change stack is driven with here and leaves the walk's mapper
        // as it was constructed. is_first must agree with own_side, so it is derived from it.
        source.walk.controller = &rig;
        source.files_pair = pair;
        source.own_side = own;
        source.is_first = own == 0;
        source.range = range;
        source.dependent = dependent;
    }

    Rig rig;
    Association* a = nullptr;
};

TEST_F(DiffStack, TheBuiltInListAndTheChangeAtTheRangesStart)
{
    struct Case
    {
        Range2 range;
        int own;
        uint32_t index;
    };
    // The index is the first change not yet over at the range start on the source's own side.
    // Start 15 is inside the first change and gives 0, start 25 between the two gives 1, and 36
    // past both gives 2, the number of changes. The last case uses the second side, where 35 lies
    // in [30, 40) and gives 1; its start 0 on the first side would have given 0.
    const Case cases[] = {
        {Range2(0, 0, 100, all), 0, 0},   {Range2(15, 12, 100, all), 0, 0},
        {Range2(25, 30, 100, all), 0, 1}, {Range2(36, 41, 100, all), 0, 2},
        {Range2(0, 35, all, 100), 1, 1},
    };
    for (const Case& c : cases)
    {
        DiffProbe source;
        set_up(source, 0, c.own, c.range);
        source.push_diff_position(Record(Record::Cursor(), a, true));
        ASSERT_EQ(source.positions.nb_elem(), 1u);
        const DiffCoupleRenderingSource::SDiffPosition& top = source.positions[0];
        EXPECT_EQ(top.association, a);
        // The entry points to the controller's own list and not to a copy of it.
        EXPECT_EQ(top.changes, rig.get_pair_changes(*a, 0).pointer());
        EXPECT_EQ(top.change_index, c.index) << c.range.start[0] << "," << c.range.start[1];
        EXPECT_FALSE(top.open);
    }
}

TEST_F(DiffStack, ListsChosenByTheAssociation)
{
    // No excerpt for the pair: the empty list.
    Association* bare = rig.association(2);
    // The call returns a reference, so this assignment removes the list that the controller holds
    // for the pair.
    rig.get_pair_changes(*bare, 0) = nullptr;
    DiffProbe source;
    set_up(source, 0, 0, Range2(0, 0, 100, all));
    source.push_diff_position(Record(Record::Cursor(), bare, true));
    EXPECT_EQ(source.positions[0].changes->nb_elem(), 0u);

    // Applicable in the pair's second file only: one change over both whole sides, ignored
    // as the association is.
    Association* second_only = rig.create_association(3);
    add_side(rig, *second_only, 0, 5, 8, nullptr, STextAssociationSide::inapplicable_bit);
    add_side(rig, *second_only, 1, 40, 60);
    // This value makes the association ignored, which must show in the change built for it. The
    // test sets it back to 0 further down.
    second_only->flags = 2;
    source.push_diff_position(Record(Record::Cursor(), second_only, true));
    const DiffCoupleRenderingSource::SDiffPosition& whole = source.positions[1];
    // The list lives inside the entry itself, so no list of the controller is involved.
    EXPECT_EQ(whole.changes, &whole.single);
    ASSERT_EQ(whole.changes->nb_elem(), 1u);
    const seq::SChange c = (*whole.changes)[0];
    // The change spans [5, 8) in the first file and [40, 60) in the second, the full extent of
    // both sides, although the first side is not applicable.
    EXPECT_EQ(Range2(c), Range2(5, 40, 8, 60));
    EXPECT_TRUE(c.ignored());
    EXPECT_EQ(whole.change_index, 0u);

    // Not ignored when the association is not.
    second_only->flags = 0;
    // The same association is pushed again. The stack accepts duplicates, and the new entry builds
    // its change from the flags as they are now.
    source.push_diff_position(Record(Record::Cursor(), second_only, true));
    EXPECT_FALSE((*source.positions[2].changes)[0].ignored());

    // A copy of an entry reads its own one-change list.
    const DiffCoupleRenderingSource::SDiffPosition copy = source.positions[2];
    // The pointer leads into the entry's own storage, so copying must redirect it. Copied as it
    // stands, it would still lead into the original and dangle once that entry is popped.
    EXPECT_EQ(copy.changes, &copy.single);

    source.pop_diff_position(Record(Record::Cursor(), second_only, false));
    source.pop_diff_position(Record(Record::Cursor(), second_only, false));
    ASSERT_EQ(source.positions.nb_elem(), 1u);
    EXPECT_EQ(source.positions[0].association, bare);
    // An empty record is accepted as long as there is an entry to remove; the next pop finds the
    // stack empty and throws.
    source.pop_diff_position(Record());
    EXPECT_THROW(source.pop_diff_position(Record()), ZubError);
}

TEST_F(DiffStack, TheDependentExcerpt)
{
    // Pair 1 is dependent: its dependent excerpt's changes, or the empty list without them.
    auto& dependent = rig.get_dependent_changes(*a, 0, 1);
    // dependent is a reference to the controller's own pointer, so this assignment installs the
    // list that the source will find.
    dependent = new seq::TChangeList();
    dependent->append(change(50, 50, 60, 60));
    DiffProbe source;
    // The range starts at 55, inside the change [50, 60), so the index is 0.
    set_up(source, 1, 0, Range2(55, 0, 100, all), true);
    source.push_diff_position(Record(Record::Cursor(), a, true));
    EXPECT_EQ(source.positions[0].changes, dependent.pointer());
    EXPECT_EQ(source.positions[0].change_index, 0u);

    dependent = nullptr;
    source.push_diff_position(Record(Record::Cursor(), a, true));
    // Without a dependent excerpt the entry points to the shared empty list, so changes is not
    // null and can be read without a check.
    EXPECT_EQ(source.positions[1].changes, &seq::NullChangeList::instance());

    // A pair that is not registered.
    DiffProbe stray;
    set_up(stray, 7, 0, Range2(0, 0, 100, all));
    EXPECT_THROW(stray.push_diff_position(Record(Record::Cursor(), a, true)), ZubError);
    // The lookup of pair 7 fails and the refused push leaves the stack empty.
    EXPECT_EQ(stray.positions.nb_elem(), 0u);
}

TEST_F(DiffStack, MoreThanSixtyFourNestedAssociationsOverflowAndUnwindInOrder)
{
    std::vector<Association*> chain;
    for (unsigned long long k = 0; k < 150; ++k)
    {
        Association* n = rig.association(100 + k);
        // Each association has its own list, so comparing list pointers later identifies the entry
        // without doubt.
        rig.set_changes(*n, 0, {change(k, k, k + 1, k + 1)});
        chain.push_back(n);
    }
    DiffProbe source;
    set_up(source, 0, 0, Range2(0, 0, 100, all));
    for (size_t k = 0; k < chain.size(); ++k)
    {
        source.push_diff_position(Record(Record::Cursor(), chain[k], true));
        // The limit is the same as for the zone stack: the 65th entry is the first to use the
        // overflow storage.
        EXPECT_EQ(source.positions.overflow() != nullptr, k >= 64) << k;
    }
    // Unwinds from entry 149 to entry 1, so one entry is left to check after the last pop. The
    // walk crosses back from the overflow storage into the first 64 entries.
    for (size_t k = chain.size(); k-- > 1;)
    {
        source.pop_diff_position(Record(Record::Cursor(), chain[k], false));
        const uint32_t top = source.positions.nb_elem() - 1;
        ASSERT_EQ(top, uint32_t(k - 1));
        const DiffCoupleRenderingSource::SDiffPosition& entry = source.positions[top];
        EXPECT_EQ(entry.association, chain[k - 1]);
        EXPECT_EQ(entry.changes, rig.get_pair_changes(*chain[k - 1], 0).pointer());
    }
}

// ---- Records --------------------------------------------------------------------------

TEST(RenderingSourcesTest, MovingARecordEmptiesTheMovedFrom)
{
    Rig rig({10});
    Association* a = rig.association(1);
    const auto& segmentation = rig.file_segmentation(0);
    Record first(segmentation.begin(), a, true);
    EXPECT_EQ(first.position(), 0u);
    Record second;
    // An empty record reads as the highest possible position, behind any real one.
    EXPECT_EQ(second.position(), all);
    second = std::move(first);
    EXPECT_EQ(second.association, a);
    EXPECT_TRUE(second.is_start);
    EXPECT_EQ(second.cursor, segmentation.begin());
    // Reading the moved-from record is intended here: the move leaves it empty, with no
    // association, no start mark and no segment.
    EXPECT_EQ(first.association, nullptr);
    EXPECT_FALSE(first.is_start);
    EXPECT_EQ(first.cursor.segment(), nullptr);
    // Moves the record onto itself through a second name. An assignment that emptied its source
    // without checking for this case would lose the association.
    Record& same = second;
    second = std::move(same);
    EXPECT_EQ(second.association, a);
}

// ---- Links ----------------------------------------------------------------------------

struct LinkFacts
{
    ULL position;
    int32_t kind;
    const void* link;
    // Compares the three members, so a failing list comparison covers position, kind and link
    // identity at once.
    bool operator==(const LinkFacts&) const = default;
};

// Reduces events to what differs between links, and checks on the way what they share: each is a
// start and an end at once, lies outside a fold and carries no index.
std::vector<LinkFacts> facts(const std::vector<RenderingLimit>& limits)
{
    std::vector<LinkFacts> out;
    for (const RenderingLimit& l : limits)
    {
        EXPECT_TRUE(l.is_start && l.is_end);
        EXPECT_FALSE(l.inside_fold);
        EXPECT_EQ(l.index, all);
        // The event holds the link's address as an integer; it is turned back into a pointer to be
        // compared with the link itself.
        out.push_back({l.position, l.kind, reinterpret_cast<const void*>(uintptr_t(l.object))});
    }
    return out;
}

// Files 0, 1, 2 of 100 units; pair 0 = (0, 1), pair 1 = (0, 2); association 1 over all.
struct Links : ::testing::Test
{
    Links() : rig({100, 100, 100}), roles(TableRoles::identity(3))
    {
        rig.add_pair_record(0, 1, false);
        rig.add_pair_record(0, 2, false);
        a = rig.association(1);
    }
    DiffController::SAnnotatedSynchronizationLink* link(int pair, ULL first, ULL second,
                                                        bool applicable = true)
    {
        // The first position is in file 0 for both pairs, the second in the pair's other file.
        // Identifiers count up from 1000, away from the small association numbers.
        auto* l = add_link(rig, *a, pair, first, second, next_id++);
        if (!applicable)
            l->word |= 1;
        return l;
    }

    Rig rig;
    TableRoles roles;
    Association* a = nullptr;
    unsigned long long next_id = 1000;
};

TEST_F(Links, EachLinkOfThePairOnceInOrder)
{
    auto* l10 = link(0, 10, 12);
    auto* l30 = link(0, 30, 31);
    auto* l40 = link(0, 40, 44, false);
    auto* l50 = link(0, 50, 50);
    // Position 90 lies behind the range end 50, so this link must not come out.
    link(0, 90, 95);
    link(1, 20, 22); // another pair

    LinksRenderingSource source;
    // Both ends of the range are included: the links at 10 and at 50 are expected.
    source.set_up(&rig, 0, 0, roles, Range2(10, 0, 50, all), nullptr);
    EXPECT_EQ(source.other_side, 1);
    // The inner range leaves out the two end positions, 10 and 50, yet the links that lie on them
    // are still returned.
    EXPECT_EQ(source.inner_range, Zub::SRange1<ULL>(11, 49));
    std::vector<RenderingLimit> limits = drain(source);
    EXPECT_EQ(facts(limits), (std::vector<LinkFacts>{{10, 66, l10},
                                                     {30, 66, l30},
                                                     {40, 2, l40},
                                                     {50, 66, l50}}));
    for (const RenderingLimit& l : limits)
        EXPECT_EQ(l.at.value, int64_t(l.position << 16));
    RenderingLimit out;
    // Asked twice to show that a source that has run out keeps answering false.
    EXPECT_FALSE(source.get_next_event(out));
    EXPECT_FALSE(source.get_next_event(out));

    // From the pair's second file, through a mapping: positions there, the facing ones on
    // file 0, roles (1, 0).
    UnitsMapping mapping(1);
    LinksRenderingSource facing;
    // Walks the second file over 12 to 44. The bounds now apply to the second coordinate of the
    // range, so the link at 50 there is left out.
    facing.set_up(&rig, 0, 1, roles, Range2(0, 12, all, 44), &mapping);
    EXPECT_EQ(facing.other_side, 0);
    limits = drain(facing);
    EXPECT_EQ(facts(limits), (std::vector<LinkFacts>{{12, 66, l10},
                                                     {31, 66, l30},
                                                     {44, 2, l40}}));
    // One mapping request for each returned link, and none for the links outside the range.
    ASSERT_EQ(mapping.calls.size(), 3u);
    // The walked file's position, 31, comes first and the facing one, 30, second; the sides follow
    // the same order.
    EXPECT_EQ(mapping.calls[1].positions, (std::vector<ULL>{31, 30}));
    EXPECT_EQ(mapping.calls[1].sides, (std::vector<uint32_t>{1, 0}));
    EXPECT_EQ(limits[2].at.value, 44ll << 16);
}

TEST_F(Links, StartAmongOtherCoordinatesAndEmptyRanges)
{
    // A nested association side starts where a link lies.
    Association* n = rig.create_association(2);
    // Puts a coordinate that belongs to no link at position 30, where the link lies too. The
    // source must step over it without losing the link.
    add_side(rig, *n, 0, 30, 60, a);
    auto* l30 = link(0, 30, 31);
    LinksRenderingSource source;
    // A range whose start and end are both 30 is not empty, since both ends are included.
    source.set_up(&rig, 0, 0, roles, Range2(30, 0, 30, all), nullptr);
    EXPECT_EQ(facts(drain(source)), (std::vector<LinkFacts>{{30, 66, l30}}));
    // The same source is set up again and starts afresh. The nested side's end at 60 lies in this
    // range but is not a link, so nothing comes out.
    source.set_up(&rig, 0, 0, roles, Range2(31, 0, 100, all), nullptr);
    EXPECT_TRUE(drain(source).empty());

    // A file without coordinates at all.
    Rig empty({0, 0});
    empty.add_pair_record(0, 1, false);
    LinksRenderingSource none;
    // There is no first coordinate to start from here, and the source must end at once.
    none.set_up(&empty, 0, 0, roles, Range2(0, 0, all, all), nullptr);
    EXPECT_TRUE(drain(none).empty());
}

TEST_F(Links, BadSetUp)
{
    LinksRenderingSource source;
    // Refused in turn: a pair number that is not registered, a side number other than 0 or 1, and
    // a missing controller.
    EXPECT_THROW(source.set_up(&rig, 5, 0, roles, Range2(0, 0, 1, 1), nullptr), ZubError);
    EXPECT_THROW(source.set_up(&rig, 0, 2, roles, Range2(0, 0, 1, 1), nullptr), ZubError);
    EXPECT_THROW(source.set_up(nullptr, 0, 0, roles, Range2(0, 0, 1, 1), nullptr), ZubError);
    RenderingLimit out;
    // After three failed set-ups the source still answers, and has nothing to return.
    EXPECT_FALSE(source.get_next_event(out));
}

TEST_F(Links, ReadingAfterTheControllersNextStepIsRefused)
{
#ifdef NDEBUG
    // Leaves the test at this point; the code below is compiled in both kinds of build.
    GTEST_SKIP() << "checked in builds with assertions";
#endif
    struct Stepping : Rig
    {
        using Rig::Rig;
        // Raises the controller's step counter directly, without changing any object.
        void step() { ++step_count; }
    };
    Stepping stepping({10, 10});
    stepping.add_pair_record(0, 1, false);
    LinksRenderingSource source;
    // The source belongs to the controller's step at this moment. No link exists here, so the
    // error expected after the step can't come from a link.
    source.set_up(&stepping, 0, 0, roles, Range2(0, 0, all, all), nullptr);
    stepping.step();
    RenderingLimit out;
    EXPECT_THROW(source.get_next_event(out), ZubError);
}

// Random links on both pairs, read from file 0 over random ranges, against a python3 replay.
TEST_F(Links, RandomLinksMatchThePythonReplay)
{
    std::mt19937 rng(9167);
    // Positions 1 to 98 are shuffled separately for the two ends and used once each. No two links
    // share a position in a file, so the expected order has no ties.
    std::vector<ULL> free_first, free_second;
    for (ULL p = 1; p < 99; ++p)
        free_first.push_back(p), free_second.push_back(p);
    std::shuffle(free_first.begin(), free_first.end(), rng);
    std::shuffle(free_second.begin(), free_second.end(), rng);
    std::ostringstream input;
    for (int k = 0; k < 60; ++k)
    {
        // Links of pair 1 are mixed in as noise; the ranges below are read for pair 0 alone.
        const int pair = int(rng() % 2);
        const bool applicable = rng() % 4 != 0;
        const ULL first = free_first[size_t(k)];
        const ULL second = free_second[size_t(k)];
        link(pair, first, second, applicable);
        // Records the link exactly as it was created, so the replay works on the same data.
        input << "link " << pair << ' ' << first << ' ' << second << ' ' << int(applicable) << '\n';
    }
    std::vector<std::string> ours;
    for (int r = 0; r < 20; ++r)
    {
        ULL s = rng() % 100, e = rng() % 100;
        // A range must not run backwards. Equal ends are kept and describe a single position.
        if (s > e)
            std::swap(s, e);
        const int walked = int(rng() % 2);
        // The replay numbers its ranges by the order of these lines, which matches r. The link
        // lines were written first, so each range sees the complete set.
        input << "range " << walked << ' ' << s << ' ' << e << '\n';
        LinksRenderingSource source;
        source.set_up(&rig, 0, walked, roles,
                      walked == 0 ? Range2(s, 0, e, all) : Range2(0, s, all, e), nullptr);
        for (const RenderingLimit& l : drain(source))
            ours.push_back(std::to_string(r) + ' ' + std::to_string(l.position) + ' ' +
                           std::to_string(l.kind));
    }
    // Keeps the links of pair 0 whose position in the walked file lies between both ends, these
    // included, and sorts them. Index 1 + walked picks the first or the second position of the
    // link, and the kind is 66 or 2 as in the source.
    const std::string replay = R"(
import sys
links, r = [], 0
for line in open(sys.argv[1]):
    f = line.split()
    if f[0] == 'link':
        links.append((int(f[1]), int(f[2]), int(f[3]), int(f[4])))
        continue
    walked, s, e = int(f[1]), int(f[2]), int(f[3])
    here = sorted((l[1 + walked], 66 if l[3] else 2) for l in links if l[0] == 0 and s <= l[1 + walked] <= e)
    for position, kind in here:
        print(r, position, kind)
    r += 1
)";
    // Comparing whole lists also catches missing, extra and misplaced links, since each line
    // starts with its range number.
    EXPECT_EQ(ours, vindle_test::run_python(replay, input.str()));
}

} // namespace
} // namespace render_test
