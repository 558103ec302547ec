// Positioned objects of a live comparison: their order at equal positions,
// the breakpoints order, defaults, ownership of coordinates and run-time
// classes.
#include "tests/Zub/zublib/dynamic/DiffControllerFixture.h"

#include "Zub/zublib/core/ZubError.h"

#include <gtest/gtest.h>

using namespace dynobj_test;

namespace
{
using Comparator = SPositionedTextItem::SidedHierarchicalComparator;
using Traits = SPositionedTextItem::CoordTraits;

// Both coordinates are passed with Traits::zero() in front of them, so the result depends on
// nothing but what the two coordinates themselves hold.
int order(const Comparator& compare, const SegmentedCoord& a, const SegmentedCoord& b)
{
    return compare(Traits::zero(), a.coordinate(), Traits::zero(), b.coordinate());
}

// Reads the message from the calling thread's error description, not from the exception object, so
// the tests call it inside the handler that caught the error.
std::string error_text()
{
    return utf8(ZubError::get_thread_description().message);
}

// Root side [0, 100), outer side [10, 20) inside it, inner side [10, 20)
// inside the outer one, all in file 0 and unregistered.
struct Nest
{
    // Declared before the three associations because their initializers call it; members are
    // initialized in declaration order, so moving it down would use an unconstructed controller.
    TestController controller{1};
    Association* root = controller.create_association(1);
    Association* outer = controller.create_association(2);
    Association* inner = controller.create_association(3);
    Side* root_side = nullptr;
    Side* outer_side = nullptr;
    Side* inner_side = nullptr;

    Nest()
    {
        root_side = make(*root, 0, 100, nullptr);
        outer_side = make(*outer, 10, 20, root);
        inner_side = make(*inner, 10, 20, outer);
    }
    // Replaces slot 0 of the association with a new side. The association owns that side and the
    // returned pointer is borrowed, so it is valid only as long as the slot keeps its object. A
    // null container makes a top-level side.
    static Side* make(Association& a, unsigned long long start, unsigned long long end,
                      Association* container)
    {
        a.sides[0] = std::make_unique<Side>();
        Side* s = a.sides[0].get();
        // Both ends get the same container, so the side lies wholly inside it.
        s->start_container = s->end_container = container;
        place(s->start, start);
        place(s->end, end);
        return s;
    }
};

// A side that, on its second container question (inside the chain walk), compares two coordinates
// with the comparator under test (from inside that comparator's comparison).
class ReentrantSide : public Side
{
public:
    STextAssociationSide* get_container_side(const SCoord& c, int file) const override
    {
        // The counter goes up before the test, so the first question is answered normally and the
        // second one triggers the nested comparison. Its result is dropped, because what matters
        // is whether the call throws. A null compare switches the trigger off.
        if (++calls == 2 && compare)
            (*compare)(Traits::zero(), a->coordinate(), Traits::zero(), b->coordinate());
        return Side::get_container_side(c, file);
    }

    // Mutable because get_container_side is const and still has to count its calls.
    mutable int calls = 0;
    const Comparator* compare = nullptr;
    const SegmentedCoord* a = nullptr;
    const SegmentedCoord* b = nullptr;
};

// Adds the is_automatic answer and passes 0 to the base constructor, which is enough to create a
// bare range and read its defaults in the test below.
class PlainRange : public SPositionedTextRange
{
public:
    PlainRange() : SPositionedTextRange(0) {}
    bool is_automatic() const override { return false; }
};
} // namespace

TEST(PositionedTextItems, OrderAtEqualPositions)
{
    // Outer and inner both cover [10, 20), so their starts tie and their ends tie; nesting has to
    // decide those comparisons.
    Nest n;
    const Comparator compare(0);
    // One range: its start before its end, nested or at top level.
    EXPECT_EQ(-1, order(compare, n.inner_side->start, n.inner_side->end));
    EXPECT_EQ(1, order(compare, n.inner_side->end, n.inner_side->start));
    Side top;
    // Start and end share position 5, so this empty range can be ordered only by telling a start
    // from an end.
    place(top.start, 5);
    place(top.end, 5);
    EXPECT_EQ(-1, order(compare, top.start, top.end));
    // Container start before the nested start; nested end before container end.
    EXPECT_EQ(-1, order(compare, n.outer_side->start, n.inner_side->start));
    // Each tie is also asked with its arguments swapped, since an ordered container needs the two
    // answers to be opposite.
    EXPECT_EQ(1, order(compare, n.inner_side->start, n.outer_side->start));
    EXPECT_EQ(-1, order(compare, n.inner_side->end, n.outer_side->end));
    EXPECT_EQ(1, order(compare, n.outer_side->end, n.inner_side->end));
    // Without container side (a key, a top-level side) before one with a container.
    EXPECT_EQ(-1, compare(Traits::zero(), Traits::key(10), Traits::zero(),
                          n.inner_side->start.coordinate()));
    place(top.start, 10);
    EXPECT_EQ(-1, order(compare, top.start, n.inner_side->start));
    // A key and a top-level start at 10 are equal to the comparator, although one of them has no
    // object behind it.
    EXPECT_EQ(0, compare(Traits::zero(), Traits::key(10), Traits::zero(), top.start.coordinate()));
    // Positions first.
    EXPECT_EQ(1, order(compare, n.outer_side->end, n.root_side->start));

    // An object being inserted, its container side given: before a sibling
    // that starts at the common position, after one that does not.
    Side incoming;
    // The incoming side has no container of its own yet. The comparator takes n.outer_side for it,
    // through the two fields set below.
    place(incoming.start, 10);
    place(incoming.end, 20);
    Comparator inserting(0);
    inserting.substituted = &incoming;
    inserting.substituted_container_side = n.outer_side;
    EXPECT_EQ(-1, order(inserting, incoming.start, n.inner_side->start));
    EXPECT_EQ(1, order(inserting, n.inner_side->start, incoming.start));
    // Together with the start result this places the incoming [10, 20) around the existing inner
    // [10, 20): it starts before inner and ends after it.
    EXPECT_EQ(1, order(inserting, incoming.end, n.inner_side->end));

    // Registered, the segmentation keeps that order.
    auto& seg = n.controller.segmentation(0);
    // The sides are registered as inner, root, outer, and each end goes in before its start. The
    // expected sequence therefore can't come from the order of registration.
    for (Side* s : {n.inner_side, n.root_side, n.outer_side})
    {
        seg.register_position(&s->end);
        seg.register_position(&s->start);
    }
    const SegmentedCoord* expected[] = {&n.root_side->start, &n.outer_side->start,
                                        &n.inner_side->start, &n.inner_side->end,
                                        &n.outer_side->end, &n.root_side->end};
    auto it = seg.begin();
    for (const SegmentedCoord* c : expected)
    {
        EXPECT_EQ(c, &*it);
        ++it;
    }
    // Reaching the end here proves that the segmentation holds exactly the six coordinates just
    // walked.
    EXPECT_TRUE(it == seg.end());
}

TEST(PositionedTextItems, ComparatorRefusesReentrancy)
{
    Nest n;
    Comparator compare(0);
    // A fourth association inside outer carries the reentrant side. It starts at 10 like inner, so
    // comparing the two starts is a tie and makes the comparator ask for container sides, which is
    // where the nested call happens.
    Association* middle = n.controller.create_association(4);
    auto side = std::make_unique<ReentrantSide>();
    ReentrantSide* reentrant = side.get();
    reentrant->start_container = reentrant->end_container = n.outer;
    place(reentrant->start, 10);
    place(reentrant->end, 20);
    middle->sides[0] = std::move(side);
    reentrant->compare = &compare;
    // The nested comparison uses two other coordinates that also lie at 10, and it goes through
    // the same comparator object as the outer one.
    reentrant->a = &n.outer_side->start;
    reentrant->b = &n.inner_side->start;
    try
    {
        order(compare, reentrant->start, n.inner_side->start);
        // Reached only if the comparison returned normally. The failure is recorded without
        // leaving the test, so the checks after the handler still run.
        ADD_FAILURE() << "no error";
    }
    catch (const ZubError& e)
    {
        EXPECT_EQ(1003, e.code());
        EXPECT_EQ("SPositionedTextItem::SidedHierarchicalComparator is not expected to be used "
                  "with reentrancy or parallelism",
                  error_text());
    }
    // The mark that the scratch data is in use must be released when the comparison is left by an
    // exception; otherwise this comparator would refuse every later call.
    EXPECT_FALSE(compare.scratch_in_use());
    reentrant->compare = nullptr;
    // The same comparator object works again after the refusal. Outer contains the reentrant side,
    // so its start comes first at the shared position 10.
    EXPECT_EQ(-1, order(compare, n.outer_side->start, reentrant->start));
}

TEST(PositionedTextItems, BreakpointsOrder)
{
    using Breakpoints = SPositionedTextItem::BreakpointsCoordComparator;
    TestController controller(1);
    auto& seg = controller.segmentation(0);
    // Enough positions for two segments; they keep increasing positions.
    std::vector<std::unique_ptr<SegmentedCoord>> coords;
    // Each coordinate is allocated separately, so its address stays the same when the vector
    // grows. That matters because the segmentation is given raw pointers to them.
    for (unsigned long long p = 0; p < 1500; ++p)
    {
        coords.push_back(std::make_unique<SegmentedCoord>(Traits::key((long long)p)));
        seg.register_position(coords.back().get());
    }
    // The comparisons between segments below need a second segment, so the test stops here if 1500
    // positions no longer produce exactly two.
    ASSERT_EQ(2u, seg.nb_segments());
    const Breakpoints by_coordinate;
    const SegmentedCoord* low = &*seg.begin();
    // The last element is addressed by rank, from 0 to nb_elem() - 1, and not by its slot in the
    // gapped storage.
    const SegmentedCoord* high_in_first = seg.segment(0)->at(seg.segment(0)->nb_elem() - 1);
    const SegmentedCoord* first_of_second = seg.segment(1)->at(0);
    EXPECT_EQ(0, by_coordinate(low, low));
    EXPECT_EQ(-1, by_coordinate(low, high_in_first));
    EXPECT_EQ(1, by_coordinate(high_in_first, low));
    EXPECT_EQ(-1, by_coordinate(high_in_first, first_of_second));
    // No segment counts as order -1.
    SegmentedCoord loose(Traits::key(5000));
    // The loose coordinate lies at 5000 and low at 0, so comparing positions would give 1. The
    // expected -1 therefore comes from the missing segment.
    EXPECT_EQ(-1, by_coordinate(&loose, low));

    // Against a key: after it exactly when the position is greater.
    EXPECT_EQ(1, by_coordinate(coords[7].get(), 6ull));
    // An equal key gives -1 like a greater one, so this form has no zero result: position 7
    // answers 1 for key 6 and -1 for keys 7 and 8.
    EXPECT_EQ(-1, by_coordinate(coords[7].get(), 7ull));
    EXPECT_EQ(-1, by_coordinate(coords[7].get(), 8ull));

    // Ranks: below the gap the slot, past it the slot less the gap, inside -1.
    seg.unregister_position(coords[3].get());
    const auto* segment = seg.segment(0);
    const uint32_t gap_start = segment->positions().gap_start();
    const uint32_t gap_length = segment->positions().gap_length();
    ASSERT_EQ(3u, gap_start);
    // With an empty gap, gap_start + gap_length - 1 would be slot 2, an occupied one, and the
    // check for a slot inside the gap would be wrong.
    ASSERT_GT(gap_length, 0u);
    EXPECT_EQ(2, SPositionedTextItem::rank_in_segment(segment, 2));
    EXPECT_EQ(-1, SPositionedTextItem::rank_in_segment(segment, gap_start));
    EXPECT_EQ(-1, SPositionedTextItem::rank_in_segment(segment, gap_start + gap_length - 1));
    EXPECT_EQ(3, SPositionedTextItem::rank_in_segment(segment, gap_start + gap_length));
    EXPECT_EQ(coords[4].get(), segment->at(3));
    // These two elements lie on either side of the gap, at ranks 3 and 2, so they must compare
    // correctly although their slots are far from adjacent ranks.
    EXPECT_EQ(1, by_coordinate(coords[4].get(), coords[2].get()));
}

TEST(PositionedTextItems, OppositeCoordinatesBreakpointsAndLinkRanges)
{
    Side side;
    Link link;
    Demand demand;
    place(link.first_side, 7);
    place(link.second_side, 9);
    // Just the two ends of a link are exchanged. A coordinate of a side or a demand is its own
    // opposite.
    EXPECT_EQ(&side.start, fnOppositeCoordinate(&side.start));
    EXPECT_EQ(&link.second_side, fnOppositeCoordinate(&link.first_side));
    EXPECT_EQ(&link.first_side, fnOppositeCoordinate(&link.second_side));
    EXPECT_EQ(&demand.start, fnOppositeCoordinate(&demand.start));

    EXPECT_TRUE(fnIsBreakpointCoordinate(link.first_side.coordinate()));
    EXPECT_TRUE(fnIsBreakpointCoordinate(link.second_side.coordinate()));
    EXPECT_TRUE(fnIsBreakpointCoordinate(side.end.coordinate()));
    EXPECT_FALSE(fnIsBreakpointCoordinate(demand.start.coordinate()));
    // A demand is refused whatever its position, and the next line shows that an end bit without
    // an object is not enough either.
    EXPECT_FALSE(fnIsBreakpointCoordinate(SCoord(&demand, 0, 3)));
    EXPECT_FALSE(fnIsBreakpointCoordinate(SCoord(nullptr, SCoord::end_bit, 3)));

    // A link lies at a single point in each file, so its range is empty: start and end are both
    // its position, 7 on one side and 9 on the other.
    EXPECT_TRUE(Zub::SRange1<unsigned long long>(7, 7) ==
                link.get_range(0, link.first_side.coordinate()));
    EXPECT_TRUE(Zub::SRange1<unsigned long long>(9, 9) ==
                link.get_range(1, link.second_side.coordinate()));
}

TEST(PositionedTextItems, DefaultsStateAndOwnership)
{
    Side side;
    Link link;
    Demand demand;
    PlainRange range;
    STextAssociation association;
    // The element type is spelled out because the addresses have different pointer types, from
    // which a braced list can't deduce a common one.
    for (const SIdentifiedTextItem* item :
         std::initializer_list<const SIdentifiedTextItem*>{&side, &link, &demand, &association})
        EXPECT_EQ(~0ull, item->identifier);
    for (const SegmentedCoord* c : {&side.start, &side.end, &link.first_side, &link.second_side})
    {
        // All bits set is the offset of a side or link that has not been placed. Plain ranges and
        // demands start at 0 instead, as the next loop checks.
        EXPECT_EQ(~0ull, c->coordinate().offset);
        EXPECT_FALSE(c->segment().get());
    }
    for (const SegmentedCoord* c : {&range.start, &range.end, &demand.start, &demand.end})
        EXPECT_EQ(0ull, c->coordinate().offset);
    EXPECT_EQ(0, association.encapsulation_code);
    EXPECT_EQ(0xFFFF, association.secondary_code);
    EXPECT_EQ(0xFFFF, link.files_pair());
    EXPECT_EQ(-1, demand.file);
    EXPECT_TRUE(demand.deactivate_when_satisfied);

    // copy_state: the three values and the inapplicable bit, nothing else.
    Side other;
    other.values[0] = 4;
    other.values[1] = 5;
    other.values[2] = 6;
    other.flags = STextAssociationSide::inapplicable_bit;
    // This position is there to show that it is not copied; side.start must still be unplaced
    // after copy_state.
    place(other.start, 40);
    side.flags = STextAssociationSide::automatic_bit;
    side.copy_state(other);
    EXPECT_EQ(4, side.values[0]);
    EXPECT_EQ(6, side.values[2]);
    // The automatic bit was set on the target before the copy and must survive it, while the
    // inapplicable bit comes from the source.
    EXPECT_EQ(STextAssociationSide::inapplicable_bit | STextAssociationSide::automatic_bit,
              side.flags);
    EXPECT_EQ(~0ull, side.start.coordinate().offset);
    // The second copy goes the other way: the source no longer has the inapplicable bit, so
    // copying must clear it in the target too.
    other.flags = STextAssociationSide::automatic_bit;
    side.copy_state(other);
    EXPECT_EQ(STextAssociationSide::automatic_bit, side.flags);

    // An annotated side applies only when neither its own bit nor the inherited one is set.
    EXPECT_TRUE(side.is_applicable());
    // The inherited flag and the side's own bit are set one at a time, so that each is shown to be
    // sufficient alone.
    side.container_flags = 1;
    EXPECT_FALSE(side.is_applicable());
    side.container_flags = 0;
    side.flags |= STextAssociationSide::inapplicable_bit;
    EXPECT_FALSE(side.is_applicable());

    // Destroying a side, link or demand unregisters its coordinates.
    TestController controller(2);
    auto placed_side = std::make_unique<Side>();
    auto placed_link = std::make_unique<Link>();
    auto placed_demand = std::make_unique<Demand>();
    place(placed_side->start, 1);
    place(placed_side->end, 9);
    place(placed_link->first_side, 4);
    place(placed_link->second_side, 5);
    place(placed_demand->start, 2);
    place(placed_demand->end, 3);
    for (SegmentedCoord* c : {&placed_side->start, &placed_side->end, &placed_link->first_side,
                              &placed_demand->start, &placed_demand->end})
        controller.segmentation(0).register_position(c);
    // The second end of the link goes into the other file's segmentation. File 0 thus holds five
    // coordinates, and destroying the link has to reach both files.
    controller.segmentation(1).register_position(&placed_link->second_side);
    ASSERT_EQ(5u, controller.count(0));
    placed_side.reset();
    // The side takes its start and end with it, 5 to 3. The demand then takes two more, and the
    // link one from each file.
    EXPECT_EQ(3u, controller.count(0));
    placed_demand.reset();
    EXPECT_EQ(1u, controller.count(0));
    placed_link.reset();
    EXPECT_EQ(0u, controller.count(0));
    EXPECT_EQ(0u, controller.count(1));
}

TEST(PositionedTextItems, RunTimeClasses)
{
    const char* const names[] = {"SPositionedTextItem",
                                 "STextAssociation",
                                 "DiffController::SAnnotatedTextAssociation",
                                 "SPositionedTextRange",
                                 "STextAssociationSide",
                                 "DiffController::SAnnotatedTextAssociationSide",
                                 "SSynchronizationLink",
                                 "DiffController::SAnnotatedSynchronizationLink",
                                 "SDemandForDifferences",
                                 "DiffController::SAnnotatedDemandForDifferences"};
    for (const char* name : names)
    {
        const wxClassInfo* info = wxClassInfo::FindClass(name);
        ASSERT_TRUE(info) << name;
        EXPECT_FALSE(info->IsDynamic()) << name;
        // These classes are registered by name for type queries but have no constructor function,
        // so wxWidgets can't create them and returns null.
        EXPECT_FALSE(info->CreateObject()) << name;
    }
    EXPECT_STREQ(wxT("STextAssociation"),
                 wxClassInfo::FindClass("DiffController::SAnnotatedTextAssociation")
                     ->GetBaseClassName1());
    Side side;
    Association association;
    Link link;
    EXPECT_TRUE(side.IsKindOf(wxClassInfo::FindClass("STextAssociationSide")));
    EXPECT_TRUE(side.IsKindOf(wxClassInfo::FindClass("SPositionedTextRange")));
    EXPECT_TRUE(association.IsKindOf(wxClassInfo::FindClass("STextAssociation")));
    EXPECT_FALSE(link.IsKindOf(wxClassInfo::FindClass("STextAssociationSide")));

    // Asking an association what only its sides answer is an inconsistency.
    STextAssociation plain;
    int assertions = 0;
    // The handler must be a plain function pointer, so the lambda can't capture anything. A static
    // pointer can be used without capture and leads it to the local count.
    static int* counter = nullptr;
    counter = &assertions;
    const wxAssertHandler_t previous = wxSetAssertHandler(
        [](const wxString&, int, const wxString&, const wxString&, const wxString&) { ++*counter; });
    for (int which = 0; which < 2; ++which)
    {
        try
        {
            // Both calls must raise a wxWidgets assertion and then throw; the handler counts the
            // first and lets execution go on to the second.
            if (which == 0)
                (void)plain.is_applicable();
            else
                (void)plain.get_range(0, SCoord());
            ADD_FAILURE() << "no error";
        }
        catch (const ZubError& e)
        {
            EXPECT_EQ(1003, e.code());
        }
    }
    // The handler writes through a pointer to a local variable, so the previous one must be back
    // before this test returns.
    wxSetAssertHandler(previous);
    EXPECT_EQ(2, assertions);
}
