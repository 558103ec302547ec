// Registered positions following text edits: registration and its segment,
// insertions, removals and the controller's replacement, positions at the edit
// point with and without counting items, slots through gap moves, contraction
// with resort, iterators, destruction, and a random comparison with a literal
// model of sorted positions.
#include "Zub/zublib/dynamic/CoordinateSegmentation.h"

#include "tests/support/ZubTestText.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace
{

using vindle_test::thrown_by;

// Integer positions with a chosen segment size, so that small sets span
// several segments.
template <uint32_t Limit>
struct SmallIntTraits : Zub::BaseCoordTraits<long long>
{
    // Hides the limit of the base traits; everything else is inherited, so these sets differ from
    // the plain integer ones just in how soon a segment fills.
    static constexpr uint32_t segment_limit = Limit;
};

// A stand-in for the text items: a coordinate with an item and a slot; at
// equal positions items that do not count are equal, and come before counting
// ones, which are ordered by id.
struct Item
{
    // The id orders counting items at one position, and has no effect while `counts` is false.
    int id;
    bool counts;
};
struct ItemCoord
{
    const Item* item = nullptr;
    long long pos = 0;
    // The largest uint32_t stands for "no slot"; the segmentation writes a real one through
    // set_slot.
    uint32_t slot = uint32_t(-1);
};
struct ItemComparator
{
    // Coordinates are offsets from the base of their segment, so both bases come along and the
    // sums are compared. Offset 5 on base 100 equals offset 15 on base 90, though the offsets
    // alone would say otherwise.
    int operator()(const ItemCoord& base_a, const ItemCoord& a, const ItemCoord& base_b,
                   const ItemCoord& b) const
    {
        long long pa = base_a.pos + a.pos, pb = base_b.pos + b.pos;
        if (pa != pb)
            return pa < pb ? -1 : 1;
        // A missing item is treated like one that does not count. If at least one side does not
        // count, the difference is -1, 0 or 1 and puts the counting side last.
        bool ca = a.item && a.item->counts, cb = b.item && b.item->counts;
        if (!ca || !cb)
            return int(ca) - int(cb);
        // Gives -1, 0 or 1 without subtracting the ids, so it cannot overflow.
        return (a.item->id > b.item->id) - (a.item->id < b.item->id);
    }
};
template <uint32_t Limit = 1024>
struct ItemTraits
{
    using Coord = ItemCoord;
    using Comparator = ItemComparator;
    // Read by compare_with_model too, where it tells coordinates that can carry an item from plain
    // integers.
    static constexpr bool keeps_slots = true;
    static constexpr uint32_t segment_limit = Limit;

    Comparator comparator() const { return {}; }
    // Takes only the position from the base and keeps the item and slot of the offset. sub is its
    // inverse, so a coordinate goes into a segment and out again without losing its item.
    static ItemCoord add(const ItemCoord& base, ItemCoord offset)
    {
        offset.pos += base.pos;
        return offset;
    }
    static ItemCoord sub(ItemCoord c, const ItemCoord& base)
    {
        c.pos -= base.pos;
        return c;
    }
    static long long position(const ItemCoord& c) { return c.pos; }
    static ItemCoord shifted(ItemCoord c, long long delta)
    {
        c.pos += delta;
        return c;
    }
    // A key has no item, so at its position it equals the item-less and non-counting coordinates
    // and comes before the counting ones.
    static ItemCoord key(long long pos) { return {nullptr, pos, uint32_t(-1)}; }
    static ItemCoord zero() { return key(0); }
    static uint32_t slot(const ItemCoord& c) { return c.slot; }
    static void set_slot(ItemCoord& c, uint32_t s) { c.slot = s; }
};

template <class Traits>
using SegmentationOf = Zub::CoordinateSegmentation<typename Traits::Coord, Traits>;
template <class Traits>
using PositionOf = Zub::SegmentedCoordinate<typename Traits::Coord, Traits>;

using IntTraits = Zub::BaseCoordTraits<long long>;
using IntSegmentation = SegmentationOf<IntTraits>;
using IntPosition = PositionOf<IntTraits>;

// These two overloads let the templates below read a position from either kind of coordinate.
long long pos_of(long long c) { return c; }
long long pos_of(const ItemCoord& c) { return c.pos; }

// Positions registered in order, owned by the fixture.
template <class Traits>
struct Registered
{
    // Declared before `held`, so it is destroyed after it. The destructor still unregisters each
    // position first, while both the segmentation and the positions exist.
    SegmentationOf<Traits> seg;
    std::vector<std::unique_ptr<PositionOf<Traits>>> held;

    explicit Registered(long long origin = 0) : seg(origin) {}
    ~Registered()
    {
        for (auto& p : held)
            seg.unregister_position(p.get());
    }
    PositionOf<Traits>* add(typename Traits::Coord c)
    {
        // Each position has its own heap block because the segmentation keeps its address; growth
        // of the vector moves the pointers, not the positions. The returned pointer stays valid as
        // long as the fixture.
        held.push_back(std::make_unique<PositionOf<Traits>>(c));
        seg.register_position(held.back().get());
        return held.back().get();
    }
    // Positions of the held coordinates, in the order they were added.
    std::vector<long long> positions() const
    {
        std::vector<long long> out;
        for (auto& p : held)
            out.push_back(pos_of(p->position()));
        return out;
    }
    // Positions in segmentation order.
    std::vector<long long> walk() const
    {
        std::vector<long long> out;
        // Goes through the segments in order, so this shows the sorting, where positions() shows
        // the order of adding. Tests with equal positions need this view.
        for (auto it = seg.begin(); it != seg.end(); ++it)
            out.push_back(pos_of(it->position()));
        return out;
    }
};

// Every registered position's slot names its element in its segment's storage.
template <class Seg>
void expect_slots_name_elements(const Seg& seg)
{
    for (uint32_t s = 0; s < seg.nb_segments(); ++s)
    {
        auto* segment = seg.segment(s);
        const auto& storage = segment->positions();
        for (uint32_t i = 0; i < segment->nb_elem(); ++i)
        {
            auto* p = segment->at(i);
            uint32_t slot = p->slot();
            // Storage is one array with a gap in it. Slots before the gap are the index itself,
            // those after it are too high by the gap's length: with a gap of 5 starting at 3, slot
            // 8 is element 3.
            uint32_t index = slot < storage.gap_start() ? slot : slot - storage.gap_length();
            // A slot in the gap would name no element, and the subtraction above would give a
            // meaningless index for it.
            ASSERT_TRUE(slot < storage.gap_start() ||
                        slot >= storage.gap_start() + storage.gap_length())
                << "slot inside the gap";
            ASSERT_EQ(index, i) << "segment " << s;
            // The link back to the segment is checked as well, since a position needs its
            // segment's base to work out where it stands.
            ASSERT_EQ(p->segment().get(), segment);
            ASSERT_TRUE(p->is_registered());
        }
    }
}

TEST(CoordinateSegmentation, NewSegmentationIsEmpty)
{
    IntSegmentation seg;
    EXPECT_EQ(seg.begin(), seg.end());
    // The begin and end of an empty segmentation equal a default iterator, so callers need no
    // special case for it.
    EXPECT_EQ(seg.begin(), IntSegmentation::iterator());
    uint32_t index = 7;
    EXPECT_FALSE(seg.find_segment(index, 10));
    // The index starts at 7 to show that a failed search resets it to 0.
    EXPECT_EQ(index, 0u);
    for (bool before : {false, true})
    {
        // Tried with both starting values, because the search leaves `equal` untouched when there
        // is nothing to search; a caller has to set it beforehand.
        bool equal = before;
        EXPECT_EQ(seg.find_equal_or_next(10, equal), IntSegmentation::iterator());
        EXPECT_EQ(equal, before);
    }
}

TEST(CoordinateSegmentation, RegistrationMakesAndUnregistrationDestroysTheSegment)
{
    const struct
    {
        // The offset is the position minus the origin: 10 - 0 = 10 and 10 - 1000 = -990. Offsets
        // may be negative.
        long long origin, offset;
    } cases[] = {{0, 10}, {1000, -990}};
    for (const auto& c : cases)
    {
        IntSegmentation seg(c.origin);
        IntPosition p(10);
        EXPECT_EQ(seg.register_position(&p), 0u);
        ASSERT_EQ(seg.nb_segments(), 1u);
        EXPECT_EQ(seg.segment(0)->base(), c.origin);
        EXPECT_EQ(p.coordinate(), c.offset);
        EXPECT_EQ(p.position(), 10);
        EXPECT_TRUE(p.is_registered());
        EXPECT_TRUE(p.segment().flag());

        // The last position takes its segment with it. Its base is added back to the coordinate
        // first, -990 + 1000 = 10, so the position reads the same on its own.
        seg.unregister_position(&p);
        EXPECT_EQ(seg.nb_segments(), 0u);
        EXPECT_EQ(seg.begin(), seg.end());
        EXPECT_EQ(p.position(), 10);
        EXPECT_EQ(p.coordinate(), 10);
        EXPECT_EQ(p.segment().get(), nullptr);
        EXPECT_FALSE(p.segment().flag());
        seg.unregister_position(&p); // unregistered: unchanged
        EXPECT_EQ(p.position(), 10);

        // After being emptied the segmentation starts over: the new segment takes the origin as
        // its base again and not what the old one left.
        IntPosition q(25);
        seg.register_position(&q);
        ASSERT_EQ(seg.nb_segments(), 1u);
        EXPECT_EQ(seg.segment(0)->base(), c.origin);
        EXPECT_EQ(q.coordinate(), 25 - c.origin);
        seg.unregister_position(&q);
    }
}

TEST(CoordinateSegmentation, PositionsDyingOrAskedOfAnotherSegmentation)
{
    IntSegmentation seg, other;
    IntPosition kept(7);
    seg.register_position(&kept);
    {
        IntPosition gone(5);
        seg.register_position(&gone);
    } // unregisters itself
    EXPECT_EQ(seg.begin()->position(), 7);
    EXPECT_EQ(seg.begin() + 1, seg.end());
    // A position belongs to one segmentation. Asking another to unregister it throws 1003 and must
    // leave the registration as it was.
    EXPECT_EQ(thrown_by([&] { other.unregister_position(&kept); }).code, 1003);
    EXPECT_TRUE(kept.is_registered());
    seg.unregister_position(&kept);
}

TEST(CoordinateSegmentation, InsertionsAndRemovals)
{
    const struct
    {
        std::vector<long long> positions;
        long long at, delta;
        std::vector<long long> expected;
    } cases[] = {
        {{5, 10, 20}, 10, 3, {5, 13, 23}},
        {{4, 5, 7, 9, 12}, 9, -4, {4, 5, 5, 5, 8}},
        {{4, 5, 7, 9, 12}, 12, 0, {4, 5, 7, 9, 12}},
        {{4, 5, 7, 9, 12}, 13, 5, {4, 5, 7, 9, 12}}, // after the last position
        {{10, 10, 10}, 10, -10, {0, 0, 0}},          // at the origin already
        {{1, 2, 3}, 0, 4, {5, 6, 7}},
    };
    for (const auto& c : cases)
    {
        Registered<IntTraits> r;
        for (long long v : c.positions)
            r.add(v);
        // A positive delta moves every position at or behind `at`. A negative one is a removal
        // that ends at `at`: with 9 and -4 the range is 5 to 9, so 5, 7 and 9 land on 5, the 12
        // behind it becomes 8 and the 4 in front stays.
        r.seg.move_and_contract(c.at, c.delta, false);
        EXPECT_EQ(r.positions(), c.expected) << "at " << c.at << " delta " << c.delta;
    }
}

TEST(CoordinateSegmentation, EditsThatChangeNothing)
{
    IntSegmentation empty;
    // On an empty segmentation the begin iterator designates nothing, and all three edits have to
    // accept that without making a segment.
    empty.move(empty.begin(), 5);
    empty.move_and_contract(3, -2, false);
    empty.contract(3, -2, false);
    EXPECT_EQ(empty.nb_segments(), 0u);

    Registered<IntTraits> r;
    for (long long v : {2, 4, 6})
        r.add(v);
    r.seg.move(r.seg.begin(), 0);
    // Moving from the end shifts nothing, whatever the delta.
    r.seg.move(r.seg.end(), 7);
    r.seg.contract(6, 0, false);
    r.seg.move_and_contract(4, 0, false);
    EXPECT_EQ(r.positions(), (std::vector<long long>{2, 4, 6}));
}

TEST(CoordinateSegmentation, ControllerReplacement)
{
    // Removed r at s replaced by n: the position designated before the edit
    // and all after it end behind the inserted text.
    const struct
    {
        std::vector<long long> positions;
        long long s, r, n;
        std::vector<long long> expected;
    } cases[] = {
        {{2, 5, 8, 12}, 4, 4, 6, {2, 4, 10, 14}},
        {{2, 5, 8, 12}, 4, 0, 6, {2, 11, 14, 18}},
        {{2, 5, 8, 12}, 20, 3, 6, {2, 5, 8, 12}}, // past everything
        {{2, 5, 8, 12}, 0, 12, 1, {0, 0, 0, 1}},
    };
    for (const auto& c : cases)
    {
        Registered<IntTraits> reg;
        for (long long v : c.positions)
            reg.add(v);
        bool equal = false;
        // The iterator is taken before the removal. Afterwards all positions in the removed range
        // are equal, and a search could no longer tell the designated one from those that must
        // stay in front of the inserted text.
        auto i = reg.seg.find_equal_or_next(c.s + c.r, equal);
        // In the first case the search for 8 finds the 8. The removal turns 5, 8 and 12 into 4, 4
        // and 8, and moving from the iterator by 6 gives 10 and 14, while the former 5 stays at 4.
        reg.seg.move_and_contract(c.s + c.r, -c.r, false);
        reg.seg.move(i, c.n);
        EXPECT_EQ(reg.positions(), c.expected) << "s " << c.s << " r " << c.r;
    }
}

TEST(CoordinateSegmentation, InsertionAtEqualPositionsFollowsTheComparator)
{
    // Static, because the coordinates keep pointers to these items.
    static const Item counting{1, true}, silent{2, false};
    const struct
    {
        std::vector<ItemCoord> positions;
        // The rank the search meets. In a run of three equal positions it is 1, the middle one and
        // not the first.
        uint32_t met;
        std::vector<long long> expected; // in segmentation order
    } cases[] = {
        {{{nullptr, 5}, {nullptr, 10}, {&counting, 10}}, 1, {5, 13, 13}},
        {{{nullptr, 10}, {nullptr, 10}, {nullptr, 10}}, 1, {10, 13, 13}},
        // an item that does not count stands with the item-less positions
        {{{&silent, 10}, {nullptr, 10}, {&counting, 10}}, 1, {10, 13, 13}},
    };
    for (const auto& c : cases)
    {
        Registered<ItemTraits<>> r;
        for (const ItemCoord& v : c.positions)
            r.add(v);
        bool equal = false;
        auto it = r.seg.find_equal_or_next(ItemTraits<>::key(10), equal);
        EXPECT_TRUE(equal);
        EXPECT_EQ(it.index(), c.met);
        // The insertion starts at the element the search meets, so an equal position of lower rank
        // stays at 10 while the rest go to 13. The same element must be met here as in the search
        // above.
        r.seg.move_and_contract(ItemTraits<>::key(10), ItemTraits<>::key(3), false);
        EXPECT_EQ(r.walk(), c.expected);
    }
}

// Registrations and unregistrations in an order that moves the gap back and
// forth; slots always name their elements and unregistration through the slot
// removes exactly the position asked for.
template <class Traits>
void check_slots_through_gap_moves()
{
    SegmentationOf<Traits> seg;
    std::vector<std::unique_ptr<PositionOf<Traits>>> held;
    // The fixed seed repeats the same steps in each run, so a failure can be reproduced.
    std::mt19937 rng(7);
    for (int step = 0; step < 3000; ++step)
    {
        // About two steps in three register, so the set grows while removals keep hitting random
        // places. An empty set has nothing to remove and must register.
        if (held.empty() || rng() % 3 != 0)
        {
            typename Traits::Coord c = Traits::key(static_cast<long long>(rng() % 40)); // many equal
            held.push_back(std::make_unique<PositionOf<Traits>>(c));
            seg.register_position(held.back().get());
        }
        else
        {
            size_t k = rng() % held.size();
            // Read while still registered, to check that leaving the segment keeps the position
            // although its coordinate changes from an offset to an absolute one.
            long long before = pos_of(held[k]->position());
            seg.unregister_position(held[k].get());
            ASSERT_FALSE(held[k]->is_registered());
            ASSERT_EQ(pos_of(held[k]->position()), before);
            held.erase(held.begin() + long(k));
        }
        expect_slots_name_elements(seg);
        // A failed ASSERT in the helper returns from the helper alone, so the loop has to stop
        // itself.
        if (testing::Test::HasFatalFailure())
            return;
        uint32_t total = 0;
        // Together with the slot check this shows that no position was lost or stored twice when
        // segments split or vanished.
        for (uint32_t s = 0; s < seg.nb_segments(); ++s)
            total += seg.segment(s)->nb_elem();
        ASSERT_EQ(total, held.size());
    }
    for (auto& p : held)
        seg.unregister_position(p.get());
    EXPECT_EQ(seg.nb_segments(), 0u);
}

TEST(CoordinateSegmentation, SlotsNameTheirElementsThroughGapMoves)
{
    // The same steps run for both kinds of coordinate, with large segments and with limits of 8
    // and 6 that spread the set over several.
    check_slots_through_gap_moves<IntTraits>();
    check_slots_through_gap_moves<SmallIntTraits<8>>();
    check_slots_through_gap_moves<ItemTraits<>>();
    check_slots_through_gap_moves<ItemTraits<6>>();
}

TEST(CoordinateSegmentation, HintedRegistrationGoesInFrontOfTheHint)
{
    Registered<IntTraits> r;
    for (long long v : {10, 10, 10, 20})
        r.add(v);
    auto hint = r.seg.begin() + 2;
    // The address is kept because the rank of this element changes: the new position takes rank 2
    // and pushes it to 3.
    IntPosition* designated = &*hint;
    IntPosition p(10);
    EXPECT_EQ(r.seg.register_position(&p, &hint), 2u);
    // A fresh iterator is taken after the registration instead of going on with the hint.
    auto it = r.seg.begin() + 2;
    EXPECT_EQ(&*it, &p);
    EXPECT_EQ(&*(it + 1), designated);
    expect_slots_name_elements(r.seg);
    r.seg.unregister_position(&p);
    // Taking the new position out again closes the place, and the old element is back at rank 2.
    EXPECT_EQ(&*(r.seg.begin() + 2), designated);
}

TEST(CoordinateSegmentation, ContractWithResortRestoresTheOrderAndEnds)
{
    static const Item first{0, true}, second{1, true};
    Registered<ItemTraits<>> r;
    // The item with the higher id comes first here. Once the removal puts both on 4 their order is
    // wrong, and the resort has to swap them.
    r.add({&second, 4});
    r.add({nullptr, 6});
    r.add({&first, 8});
    r.add({nullptr, 9});
    r.add({nullptr, 12});
    for (int k = 0; k < 50; ++k) // a run of equal positions inside the removal
        r.add({nullptr, 7});
    // Brings the positions from 4 to 9 onto 4. Unlike move_and_contract, it leaves those behind
    // the range where they are, so the 12 stays 12 and does not become 7.
    r.seg.contract(ItemTraits<>::key(9), ItemTraits<>::key(-5), true);
    std::vector<ItemCoord> order;
    for (auto it = r.seg.begin(); it != r.seg.end(); ++it)
        order.push_back(ItemTraits<>::add(it.segment()->base(), it->coordinate()));
    ASSERT_EQ(order.size(), 55u);
    ItemComparator compare;
    for (size_t k = 1; k < order.size(); ++k)
        EXPECT_LE(compare(ItemTraits<>::zero(), order[k - 1], ItemTraits<>::zero(), order[k]), 0)
            << "at " << k;
    // The 50 positions from the loop and those from 6 and 9 have no item, so these 52 fill ranks 0
    // to 51. The counting items follow by id, though they were registered the other way round.
    EXPECT_EQ(order[52].item, &first);
    EXPECT_EQ(order[53].item, &second);
    EXPECT_EQ(order[54].pos, 12);
    for (size_t k = 0; k < 54; ++k)
        EXPECT_EQ(order[k].pos, 4);
    expect_slots_name_elements(r.seg);
}

TEST(CoordinateSegmentation, Iterators)
{
    Registered<IntTraits> r;
    r.add(10);
    auto only = r.seg.begin();
    // Stepping in front of the first element throws, and the iterator still designates that
    // element afterwards.
    auto t = thrown_by([&] { --only; });
    EXPECT_EQ(t.code, 1003);
    EXPECT_EQ(t.message, "segmentation::iterator--");
    EXPECT_EQ(only, r.seg.begin());

    IntSegmentation::iterator null;
    // An iterator without a segment has no lower bound to check: its index wraps from 0 to the
    // largest value and nothing is thrown. Stepping such an iterator forward does throw, as tested
    // below.
    --null;
    EXPECT_EQ(null.segment(), nullptr);
    EXPECT_EQ(null.index(), 0xFFFFFFFFu);

    auto end = r.seg.end();
    t = thrown_by([&] { ++end; });
    EXPECT_EQ(t.code, 1003);
    EXPECT_EQ(t.message, "segmentation::iterator++");
    EXPECT_EQ(end, r.seg.end());
    IntSegmentation::iterator empty_end;
    EXPECT_EQ(thrown_by([&] { ++empty_end; }).code, 1003);

    for (long long v : {20, 30, 40})
        r.add(v);
    auto third = r.seg.begin() + 3;
    // Adding an offset gives a new iterator and leaves `third` alone; the offset may be negative.
    auto back = third + (-2);
    EXPECT_EQ(third.index(), 3u);
    EXPECT_EQ(back.index(), 1u);
    EXPECT_EQ(back->position(), 20);
}

TEST(CoordinateSegmentation, IterationCrossesSegments)
{
    Registered<SmallIntTraits<4>> r;
    std::vector<long long> expected;
    for (long long v = 0; v < 60; ++v)
    {
        // 37 and 60 have no common factor, so this visits each number from 0 to 59 once in
        // scattered order, and segments fill and split in the middle as well as at the end.
        r.add((v * 37) % 60);
        expected.push_back(v);
    }
    EXPECT_GT(r.seg.nb_segments(), 10u);
    EXPECT_EQ(r.walk(), expected);
    std::vector<long long> backwards;
    auto it = r.seg.end();
    while (it != r.seg.begin())
    {
        // The step comes before the read, because end() designates no element.
        --it;
        backwards.push_back(it->position());
    }
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(backwards, expected);
    // The loop stopped at the first element, so one more step back has to throw even with many
    // segments behind it.
    EXPECT_EQ(thrown_by([&] { --it; }).code, 1003);
    // A single jump over all segments lands exactly on the end.
    EXPECT_EQ((r.seg.begin() + 60), r.seg.end());
    bool equal = false;
    for (long long v = 0; v < 60; ++v)
    {
        auto found = r.seg.find_equal_or_next(v, equal);
        EXPECT_TRUE(equal);
        EXPECT_EQ(found->position(), v);
    }
}

TEST(CoordinateSegmentation, DestructionDetachesEveryPosition)
{
    // Declared outside the inner block so that the positions outlive their segmentation.
    std::vector<std::unique_ptr<PositionOf<SmallIntTraits<4>>>> held;
    {
        SegmentationOf<SmallIntTraits<4>> seg(100);
        for (long long v : {150, 120, 130, 110, 140, 160})
        {
            held.push_back(std::make_unique<PositionOf<SmallIntTraits<4>>>(v));
            seg.register_position(held.back().get());
        }
        // Shifts those at or behind 125 by 10 and leaves 110 and 120, so the bases and offsets
        // have changed before the segmentation is destroyed.
        seg.move_and_contract(125, 10, false);
    }
    std::vector<long long> after;
    for (auto& p : held)
    {
        EXPECT_FALSE(p->is_registered());
        EXPECT_EQ(p->segment().get(), nullptr);
        // Each position must have taken in its segment's base: the 150 registered first reads 160
        // afterwards, with no segment left to ask.
        after.push_back(p->position());
    }
    EXPECT_EQ(after, (std::vector<long long>{160, 120, 140, 110, 150, 170}));
}

// The random comparison: registrations (some hinted), unregistrations,
// insertions, removals and replacements against a literal model keyed by
// position object. Which positions equal to an insertion point move is read
// from the iterator's rank, which must lie inside the run of equal positions.
template <class Traits>
void compare_with_model(unsigned seed, int steps, bool with_items)
{
    // Carries the model's value in the position object itself, so the model needs no lookup and no
    // order of its own.
    struct Pos : PositionOf<Traits>
    {
        using PositionOf<Traits>::PositionOf;
        long long expected = 0; // the model's position
    };
    static const Item items[] = {{0, true}, {1, true}, {2, false}};
    SegmentationOf<Traits> seg;
    std::vector<std::unique_ptr<Pos>> held;
    std::mt19937 rng(seed);
    auto make = [&](long long v) {
        typename Traits::Coord c = Traits::key(v);
        // Integer coordinates have no `item`, so this branch must not be compiled for them.
        if constexpr (Traits::keeps_slots)
        {
            if (with_items && rng() % 2)
                c.item = &items[rng() % 3];
        }
        return c;
    };
    auto ordered = [&] {
        std::vector<Pos*> out;
        // The downcast holds because every position registered in this function is a Pos.
        for (auto it = seg.begin(); it != seg.end(); ++it)
            out.push_back(static_cast<Pos*>(&*it));
        return out;
    };
    std::vector<Pos*> order;
    unsigned grow = 5;
    for (int step = 0; step < steps; ++step)
    {
        if (step % 5000 == 0)
            grow = 3 + rng() % 5; // the population drifts up or down for a while
        // Values 0 to 5 change the population and 6 to 9 edit, so about four steps in ten are
        // edits.
        unsigned op = rng() % 10;
        bool edit = op >= 6;
        // Registers in `grow` cases out of ten and unregisters in the others.
        op = edit ? op : (rng() % 10 < grow ? 0 : 4);
        // Below 20 positions it registers whatever was drawn, so the set never runs empty. At 2000
        // a drawn registration becomes a removal, which bounds the time of the full check in each
        // step.
        if (!edit && (held.size() < 20 || (op == 0 && held.size() < 2000)))
        {
            long long v = static_cast<long long>(rng() % 3000);
            held.push_back(std::make_unique<Pos>(make(v)));
            // Hints are tried for integers alone. Equal integers are interchangeable, but a
            // position with an item could be put on the wrong side of a counting one.
            bool hinted = !Traits::keeps_slots && rng() % 8 == 0 && !order.empty();
            if (hinted)
            {
                // at the position of the element the hint designates
                size_t k = rng() % order.size();
                auto hint = seg.begin() + int(k);
                // The random value is replaced by the hinted element's position before
                // registration, since a hint for a different position would break the order.
                held.back()->set_position(Traits::key(order[k]->expected));
                held.back()->expected = order[k]->expected;
                seg.register_position(held.back().get(), &hint);
                ASSERT_EQ(&*(seg.begin() + int(k)), held.back().get());
            }
            else
            {
                held.back()->expected = v;
                seg.register_position(held.back().get());
            }
        }
        else if (!edit)
        {
            size_t k = rng() % held.size();
            seg.unregister_position(held[k].get());
            ASSERT_FALSE(held[k]->is_registered());
            ASSERT_EQ(pos_of(held[k]->position()), held[k]->expected);
            held.erase(held.begin() + long(k));
        }
        else
        {
            // Folds the fourth value back into the three edits: 6 inserts, 7 removes and 8
            // replaces.
            if (op == 9)
                op = 6 + rng() % 3;
            // removal of r at s replaced by n (an insertion when r is 0, a
            // removal when n is 0), the controller's way
            long long r = op == 6 ? 0 : static_cast<long long>(rng() % 40);
            long long n = op == 7 ? 0 : static_cast<long long>(rng() % 40);
            // Reaches up to 3099 while new positions start below 3000, so some edits fall behind
            // most of the set.
            long long s = static_cast<long long>(rng() % 3100);
            bool equal = false;
            auto i = seg.find_equal_or_next(Traits::key(s + r), equal);
            // `order` still holds the sequence from before the edit, which is the one the
            // iterator's rank refers to.
            size_t rank = i == seg.end() ? order.size()
                                         : size_t(std::find(order.begin(), order.end(), &*i) -
                                                  order.begin());
            // Count the positions in front of the edit point and those up to and including it. The
            // rank must lie between the two; which equal position is met is left to the search.
            size_t below = 0, up_to = 0;
            for (Pos* p : order)
            {
                below += p->expected < s + r;
                up_to += p->expected <= s + r;
            }
            ASSERT_GE(rank, below);
            ASSERT_LE(rank, up_to);
            seg.move_and_contract(Traits::key(s + r), Traits::key(-r), false);
            seg.move(i, Traits::key(n));
            for (size_t k = 0; k < order.size(); ++k)
            {
                long long& v = order[k]->expected;
                // The model repeats the edit in plain steps: behind the removed range subtract r,
                // inside it fall to s, then add n from the rank on. With s 4, r 4 and n 6 a met
                // position at 8 becomes 4 and then 10.
                if (v > s + r)
                    v -= r;
                else if (v > s)
                    v = s;
                if (k >= rank)
                    v += n;
            }
        }
        if (!edit) // edits keep the order
            order = ordered();
        ASSERT_EQ(order.size(), held.size()) << "step " << step;
        for (size_t k = 0; k < order.size(); ++k)
        {
            // Every position is checked after every step, so a failure names the step that caused
            // it.
            ASSERT_EQ(pos_of(order[k]->position()), order[k]->expected) << "step " << step;
            if (k > 0)
            {
                ASSERT_LE(order[k - 1]->expected, order[k]->expected) << "step " << step;
            }
        }
        expect_slots_name_elements(seg);
        if (testing::Test::HasFatalFailure())
            return;
    }
    // The positions leave while the segmentation still exists, and the last one has to take the
    // last segment with it.
    for (auto& p : held)
        seg.unregister_position(p.get());
    EXPECT_EQ(seg.nb_segments(), 0u);
}

TEST(CoordinateSegmentation, RandomEditsAgreeWithLiteralModelIntegers)
{
    // The limit of the base traits is used here; the next test takes a limit of 8, so edits cross
    // segment borders far more often.
    compare_with_model<IntTraits>(1, 40000, false);
}
TEST(CoordinateSegmentation, RandomEditsAgreeWithLiteralModelSmallSegments)
{
    compare_with_model<SmallIntTraits<8>>(2, 20000, false);
}
TEST(CoordinateSegmentation, RandomEditsAgreeWithLiteralModelItems)
{
    // About half of the coordinates carry an item, one of three and one of those not counting, so
    // equal positions meet in all combinations. The limit of 16 repeats this over many segments.
    compare_with_model<ItemTraits<>>(3, 20000, true);
    compare_with_model<ItemTraits<16>>(4, 20000, true);
}

} // namespace
