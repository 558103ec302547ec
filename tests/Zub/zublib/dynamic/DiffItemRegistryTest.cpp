// The diff controller's item registry: identifiers, lookups by kind (queried through
// wxWidgets' class registry), the definition and redefinition of associations, patches,
// markers, the walks over nested associations, positions mapped through a pair (replayed
// by python3 over a plain interval model) and the dump of a file.
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/sequence/TChangeList.h"
#include "tests/Zub/zublib/dynamic/DiffControllerFixture.h"
#include "tests/support/PositionalComparison.h"
#include "tests/support/PythonPeer.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include <wx/log.h>

using namespace dynobj_test;

namespace
{
namespace seq = Zub::Differentiation::Seq;
using ull = unsigned long long;
using Marker = DiffController::Marker;

// One side of an association to declare. The default flags mean an applicable side, so most
// specifications need just a file and a range.
struct SSideSpec
{
    int file;
    ull start, end;
    uint32_t flags = 0;
};

// Files with byte texts; associations declared through set_association, then given their
// sides (inside `container`) and their excerpts on every pair they cover.
class Registry : public TestController
{
public:
    using DiffController::create_demand;
    using DiffController::get_pair_changes;
    using DiffController::set_up_excerpts;

    // Creates one file per text, so the index of a text is also its file number.
    explicit Registry(const std::vector<std::string>& texts) : TestController(int(texts.size()))
    {
        for (size_t f = 0; f < texts.size(); ++f)
            files[uint32_t(f)].text = vindle_test::byte_text(texts[f]);
    }

    // Needs the pairs to be recorded beforehand, as it sets up excerpts only for those it finds,
    // and a container to be declared before what lies inside it. An identifier of 0 is an ordinary
    // one here, distinct from unset_identifier.
    Association* declare(ull identifier, std::initializer_list<SSideSpec> sides,
                         Association* container = nullptr)
    {
        STextAssociation description;
        description.identifier = identifier;
        Association* a = get_association(set_association(description));
        // The sides must be in place before the loop over the pairs, which asks whether the
        // association has an applicable side in each pair.
        for (const SSideSpec& s : sides)
            add_side(*this, *a, s.file, s.start, s.end, container, s.flags);
        for (uint32_t p = 0; p < files_pairs.nb_elem(); ++p)
            if (a->has_applicable_side_in_pair(files_pairs[p].first_file,
                                               files_pairs[p].second_file))
                set_up_excerpts(*a, int(p), files_pairs[p].dependent_index);
        return a;
    }

    // Replaces a's changes for the pair.
    void set_changes(Association& a, int pair, const std::vector<Range2>& changes)
    {
        // A reference to the excerpt's own pointer: assigning to it puts a new list in place
        // instead of editing the old one, so whoever still holds the old list is not affected.
        auto& list = a.built_in_excerpts[size_t(pair)]->changes;
        list = new seq::TChangeList();
        for (const Range2& c : changes)
            list->append(seq::SChange(c.start[0], c.start[1], c.end[0], c.end[1]));
    }
};

// Keeps the notifications in the order they arrive, with true for an added item and false for a
// removed one.
struct RecordingObjects : DiffController::ObjectsEvents
{
    void de_object_added_or_removed(SIdentifiedTextItem* item, bool added) override
    {
        events.emplace_back(item->identifier, added);
    }
    std::vector<std::pair<ull, bool>> events;
};

// Records only the pair of each event, which is enough to check which pairs were reported and in
// what order.
struct RecordingDiffs : DiffController::DiffEvents
{
    void de_new_differences(const DiffController::SNewDifferencesEvent& e) override
    {
        pairs.push_back(int(e.files_pair));
    }
    std::vector<int> pairs;
};

// "code description" of the ZubError the call throws, "no error" otherwise.
std::string error_of(const std::function<void()>& call)
{
    // Only ZubError is turned into text. Another exception passes through and fails the test, so
    // it cannot be taken for an expected error.
    try
    {
        call();
    }
    catch (const ZubError& e)
    {
        return std::to_string(e.code()) + " " + utf8(ZubError::get_thread_description().message);
    }
    return "no error";
}

// Keeps the ranges and drops the flags, so lists compared through it are equal whenever their
// coordinates are.
std::vector<Range2> listed(const seq::TChangeList& list)
{
    std::vector<Range2> out;
    for (uint32_t i = 0; i < list.nb_elem(); ++i)
        out.push_back(Range2(list[i]));
    return out;
}

// Counts wxWidgets assertions while it lives.
struct AssertionCount
{
    // Static because wxWidgets takes a plain function pointer as handler: the lambda can capture
    // nothing and can reach only a static counter. One object at a time should therefore be alive.
    static inline int count = 0;
    wxAssertHandler_t previous;
    AssertionCount()
    {
        count = 0;
        // While this handler is installed a failed wxWidgets assertion only adds one to the
        // counter, so the test goes on. The destructor puts the previous handler back.
        previous = wxSetAssertHandler([](const wxString&, int, const wxString&, const wxString&,
                                         const wxString&) { ++count; });
    }
    ~AssertionCount() { wxSetAssertHandler(previous); }
};

TEST(DiffItemRegistryTest, IdentifiersStartAtOneAndAGivenOneRedefines)
{
    Registry c({"abc", "abd"});
    RecordingObjects objects;
    c.add_objects_events(&objects);
    // The identifier is left unset, which asks the controller to assign one. The description is
    // not updated by the call, so passing it twice creates two associations, 1 and 2.
    STextAssociation d;
    EXPECT_EQ(c.set_association(d), 1u);
    EXPECT_EQ(c.set_association(d), 2u);
    d.identifier = 10;
    EXPECT_EQ(c.set_association(d), 10u);
    d.encapsulation_code = 3;
    EXPECT_EQ(c.set_association(d), 10u);
    EXPECT_EQ(c.get_association(10)->encapsulation_code, 3u);
    // A given identifier ahead of the counter is not handed out again.
    d.identifier = 3;
    // The counter has handed out 1 and 2, so 3 would be next; the explicit 10 did not move it. As
    // 3 is now taken, the next automatic identifier is 4.
    c.set_association(d);
    d.identifier = SIdentifiedTextItem::unset_identifier;
    EXPECT_EQ(c.set_association(d), 4u);
    // Five additions for six calls: redefining 10 sends no second notification. The order is that
    // of creation, not of the identifiers.
    EXPECT_EQ(objects.events, (std::vector<std::pair<ull, bool>>{
                                  {1, true}, {2, true}, {10, true}, {3, true}, {4, true}}));
    // Reinitialising drops the items and also restarts the counter, so the next automatic
    // identifier is 1 again.
    c.reinitialise();
    EXPECT_EQ(c.get_association(10), nullptr);
    EXPECT_EQ(c.set_association(d), 1u);
}

TEST(DiffItemRegistryTest, ADemandsIdentifierIsRefusedAndNothingChanges)
{
    Registry c({"ab", "ab"});
    const int p = c.add_pair_record(0, 1, false);
    // Demands and associations share one identifier space, so this demand occupies 5 for both
    // kinds.
    Demand* demand = c.create_demand(p, 5);
    const uint32_t before = c.identified_items.Count();
    // Creates an ordinary association after the count was taken; it accounts for the + 1 expected
    // below. Its identifier marks where the counter stands before the refused call.
    const ull counter = c.set_association(STextAssociation());
    STextAssociation d;
    d.identifier = 5;
    EXPECT_EQ(error_of([&] { c.set_association(d); }),
              "1003 reusing object key for object of different type!");
    EXPECT_EQ(c.identified_items.Count(), before + 1);
    EXPECT_EQ(c.find_identified_item(5), demand);
    EXPECT_EQ(c.associations.Count(), 1);
    // The next identifier follows directly on the last one, so the refused call did not use one up
    // either.
    EXPECT_EQ(c.set_association(STextAssociation()), counter + 1);
}

TEST(DiffItemRegistryTest, RedefinitionResetsTheExcerptsAndRearmsTheDemandsOfCoveredPairs)
{
    Registry c({std::string(10, 'a'), std::string(10, 'b'), std::string(10, 'c')});
    c.add_pair_record(0, 1, false);
    c.add_pair_record(0, 2, false);
    RecordingDiffs diffs;
    // One recorder listens to both couples, so the order of its entries is the order in which the
    // pairs were processed.
    c.add_diff_events(SCouple(0, 1), &diffs);
    c.add_diff_events(SCouple(0, 2), &diffs);
    Association* a = c.declare(1, {{0, 0, 10}, {1, 0, 10}, {2, 0, 10}});
    const std::vector<Range2> compared{Range2(2, 2, 3, 3)};
    // Puts pair 0 in the state a finished comparison would leave: a small change list, status 0
    // settled and the records cleared. It is repeated before the last step because each
    // redefinition resets the excerpt.
    auto compare_pair_0 = [&]
    {
        c.set_changes(*a, 0, compared);
        a->built_in_excerpts[0]->statuses[0].flags = 0;
        c.reactivated.clear();
        diffs.pairs.clear();
    };
    compare_pair_0();

    // Same codes and bits 0 and 1: nothing, bit 2 included.
    STextAssociation d;
    d.identifier = 1;
    d.flags = 4;
    c.set_association(d);
    EXPECT_EQ(a->flags, 0u);
    EXPECT_EQ(listed(*c.get_pair_changes(*a, 0)), compared);
    EXPECT_TRUE(c.reactivated.empty());
    EXPECT_TRUE(diffs.pairs.empty());

    // A new first code: both pairs reset and rearmed over the association.
    d.encapsulation_code = 1;
    c.set_association(d);
    // Bit 2 was ignored on its own above, but it is stored once something else makes the
    // redefinition count.
    EXPECT_EQ(a->flags, 4u);
    // The change found at [2, 3) is gone and one change over the whole association takes its
    // place, with the status marked for a new comparison.
    EXPECT_EQ(listed(*c.get_pair_changes(*a, 0)), (std::vector<Range2>{Range2(0, 0, 10, 10)}));
    EXPECT_TRUE(a->built_in_excerpts[0]->statuses[0].flags & Status::must_compare_bit);
    ASSERT_EQ(c.reactivated.size(), 2u);
    EXPECT_EQ(c.reactivated[0], std::make_pair(0, Range2(0, 0, 10, 10)));
    EXPECT_EQ(c.reactivated[1], std::make_pair(1, Range2(0, 0, 10, 10)));
    EXPECT_EQ(diffs.pairs, (std::vector<int>{0, 1}));

    // Bit 1 newly set: reset, ignored, nothing rearmed.
    compare_pair_0();
    // The first code stays at 1 and bit 2 stays set, so bit 1 is the only difference from the
    // stored association.
    d.flags = 4 | 2;
    c.set_association(d);
    const auto& reset = *c.get_pair_changes(*a, 0);
    ASSERT_EQ(reset.nb_elem(), 1u);
    EXPECT_EQ(Range2(reset[0]), Range2(0, 0, 10, 10));
    EXPECT_TRUE(reset[0].ignored());
    EXPECT_TRUE(c.reactivated.empty());
    // Both pairs are still reported to the listeners, since their lists were replaced, although no
    // demand is woken.
    EXPECT_EQ(diffs.pairs, (std::vector<int>{0, 1}));
}

// compute_patch accepts an association only if it has an applicable side in the requested pair;
// the four refusals share one message.
TEST(DiffItemRegistryTest, APatchIsACopyOfTheAssociationsChanges)
{
    Registry c({std::string(10, 'a'), std::string(10, 'b'), std::string(10, 'c')});
    c.add_pair_record(0, 1, false);
    seq::TChangeList out;
    const std::string bad = "1003 bad association ID or couple in compute_patch";
    EXPECT_EQ(error_of([&] { c.compute_patch(0, 99, out); }), bad);
    // Association 2 exists but lies on file 2 only, outside pair 0. The next one is on file 1 but
    // inapplicable, which counts as having no side there.
    c.declare(2, {{2, 0, 10}});
    EXPECT_EQ(error_of([&] { c.compute_patch(0, 2, out); }), bad);
    c.declare(3, {{1, 0, 10, STextAssociationSide::inapplicable_bit}});
    EXPECT_EQ(error_of([&] { c.compute_patch(0, 3, out); }), bad);
    Association* one_side = c.declare(4, {{1, 0, 10}});
    // The association is fine this time; the refusal comes from pair 7, as only pair 0 was
    // recorded.
    EXPECT_EQ(error_of([&] { c.compute_patch(7, 4, out); }), bad);

    // One applicable side suffices; no list yet empties the output.
    one_side->built_in_excerpts[0]->changes.empty();
    // A leftover entry, so that the count of 0 below proves that the output was emptied and not
    // just left alone.
    out.append(seq::SChange(1, 1, 2, 2));
    EXPECT_EQ(error_of([&] { c.compute_patch(0, 4, out); }), "no error");
    EXPECT_EQ(out.nb_elem(), 0u);

    Association* both = c.declare(5, {{0, 0, 10}, {1, 0, 10}});
    const std::vector<Range2> changes{Range2(1, 1, 2, 2), Range2(5, 5, 6, 7)};
    c.set_changes(*both, 0, changes);
    c.compute_patch(0, 5, out);
    EXPECT_EQ(listed(out), changes);
    // Clearing the association's own list must not touch the patch. If the two shared storage, the
    // next check would find an empty list.
    c.get_pair_changes(*both, 0)->clear();
    EXPECT_EQ(listed(out), changes);
}

// Files 0 and 1 ([0, 40) and [0, 45)): root 0 over both, A (1) inside it on file 0 over
// [10, 20), B (2) and C (3) inside A over [12, 14) and [16, 18), E (4) empty at 30 inside
// the root, F (5) with an inapplicable side on file 1.
class RegistryNesting : public ::testing::Test
{
protected:
    // The pair comes first because declare sets up excerpts only for recorded pairs, then each
    // association after its container. On file 0 the coordinates run 0, 10, 12, 14, 16, 18, 20,
    // 30, 30, 32, 34, 40; the marker tests depend on this order.
    RegistryNesting()
    {
        c.add_pair_record(0, 1, false);
        root = c.declare(0, {{0, 0, 40}, {1, 0, 45}});
        a = c.declare(1, {{0, 10, 20}}, root);
        b = c.declare(2, {{0, 12, 14}}, a);
        cc = c.declare(3, {{0, 16, 18}}, a);
        e = c.declare(4, {{0, 30, 30}}, root);
        f = c.declare(5, {{0, 32, 34}, {1, 32, 34, STextAssociationSide::inapplicable_bit}}, root);
    }
    // A tagged marker refers to a coordinate, here one of an item's ends or a link's side. The
    // untagged form appears in the test of inside markers.
    static Marker at(const SegmentedCoord& coord) { return DiffController::tagged_marker(&coord); }

    Registry c{{std::string(40, 'a'), std::string(45, 'b')}};
    Association *root, *a, *b, *cc, *e, *f;
};

TEST_F(RegistryNesting, MarkersDesignateTheCoordinatesNextToAnItem)
{
    EXPECT_EQ(error_of([&] { c.get_marker_for_set_inside(0, 99); }),
              "1003 bad key or file in get_marker_for_set_inside");
    // F does have a side on file 1, but it is inapplicable, and that is refused just like an
    // unknown identifier.
    EXPECT_EQ(error_of([&] { c.get_marker_for_set_inside(1, 5); }),
              "1003 bad key or file in get_marker_for_set_inside");
    // The position for inserting at the end of A's content is given by A's end coordinate, as an
    // untagged marker. get_marker returns the same one when it is given a container and no
    // neighbour.
    const Marker inside = c.get_marker_for_set_inside(0, 1);
    EXPECT_EQ(inside, DiffController::untagged_marker(&a->side(0)->end));
    EXPECT_FALSE(DiffController::is_tagged(inside));
    EXPECT_EQ(c.get_marker(0, 1, SIdentifiedTextItem::unset_identifier), inside);

    Marker m[2];
    // The array is uninitialised, so the null markers checked below must have been written by the
    // call; an unknown identifier is not an error here.
    c.get_association_markers(0, 99, m);
    EXPECT_EQ(m[0], DiffController::null_marker);
    EXPECT_EQ(m[1], DiffController::null_marker);
    c.get_association_markers(1, 1, m); // no side on file 1
    EXPECT_EQ(m[0], DiffController::null_marker);
    c.get_link_markers(99, m);
    EXPECT_EQ(m[0], DiffController::null_marker);
    EXPECT_EQ(m[1], DiffController::null_marker);
    c.get_association_markers(0, 1, m);
    // The markers name the coordinate that follows each end of A. After A's start at 10 comes B's
    // start at 12, and after its end at 20 comes E's start at 30.
    EXPECT_EQ(m[0], at(b->side(0)->start));
    EXPECT_EQ(m[1], at(e->side(0)->start));
    // E's start is directly followed by its end: both markers are after its end.
    c.get_association_markers(0, 4, m);
    EXPECT_EQ(m[0], at(f->side(0)->start));
    EXPECT_EQ(m[1], at(f->side(0)->start));

    // The link sits at 25 on file 0, where E at 30 is next, and at 26 on file 1, where F's start
    // at 32 is next. An inapplicable side still counts as a neighbour here.
    Link* link = add_link(c, *root, 0, 25, 26, 7);
    c.get_link_markers(7, m);
    EXPECT_EQ(m[0], at(e->side(0)->start));
    EXPECT_EQ(m[1], at(f->side(1)->start));

    // Item markers and their enclosing side.
    const SPositionedTextItem* container = nullptr;
    EXPECT_EQ(error_of([&] { c.get_item_marker(0, false, container, 99); }),
              "1003 item does not exist");
    // The container argument works both ways: passed as null it is filled with the side around the
    // item, passed with a value it must match. That is why the calls that follow depend on this
    // one.
    EXPECT_EQ(c.get_item_marker(0, false, container, 2), at(b->side(0)->start));
    EXPECT_EQ(container, a->side(0));
    EXPECT_EQ(c.get_item_marker(0, true, container, 3), at(cc->side(0)->end));
    EXPECT_EQ(c.get_marker(0, 1, 3), at(cc->side(0)->start));
    // A itself lies in the root, but container still holds A's side, so the two disagree. On file
    // 1 B has no side at all, and the same message is given.
    EXPECT_EQ(error_of([&] { c.get_item_marker(0, false, container, 1); }),
              "1003 'after/before' and 'inside' are not coherent");
    EXPECT_EQ(error_of([&] { c.get_item_marker(1, false, container, 2); }),
              "1003 'after/before' and 'inside' are not coherent");
    // Cleared so that the next call can fill it in for another file; the old value, a side on file
    // 0, would not match.
    container = nullptr;
    EXPECT_EQ(c.get_item_marker(1, false, container, 7), at(link->second_side));
    EXPECT_EQ(container, root->side(1));
    Demand* demand = c.create_demand(0, 8);
    (void)demand;
    container = nullptr;
    // A demand cannot act as a neighbour, even though container is null and sets no condition.
    EXPECT_EQ(error_of([&] { c.get_item_marker(0, false, container, 8); }),
              "1003 'after/before' and 'inside' are not coherent");
}

TEST_F(RegistryNesting, AMarkerForAPositionAgainstARange)
{
    // Two ranges are used: A's [10, 20), and E's, which is empty at 30 so that both of its ends
    // share one position.
    const Side& s = *a->side(0);
    const Side& empty = *e->side(0);
    const Marker none = DiffController::null_marker;
    // A row is a call and its answer. On an end of the range, that end is returned; strictly
    // inside, at 15, the end is. Outside, take decides between the nearer end and a null marker,
    // so 5 gives the start or nothing. For the empty range the position fits both ends, and the
    // end flag chooses.
    struct SCase
    {
        const Side* item;
        bool end;
        ull position;
        bool take;
        Marker expected;
    };
    for (const SCase& k : std::vector<SCase>{{&s, false, 10, false, at(s.start)},
                                             {&s, false, 20, false, at(s.end)},
                                             {&s, false, 5, true, at(s.start)},
                                             {&s, false, 5, false, none},
                                             {&s, false, 30, true, at(s.end)},
                                             {&s, false, 30, false, none},
                                             {&s, false, 15, false, at(s.end)},
                                             {&empty, false, 30, false, at(empty.start)},
                                             {&empty, true, 30, false, at(empty.end)}})
        EXPECT_EQ(c.get_marker_at(0, k.end, *k.item, k.position, k.take), k.expected)
            << k.position << " " << k.end << " " << k.take;
}

TEST_F(RegistryNesting, LookupsAnswerOnlyTheirKind)
{
    // A has no side on file 1, and F's side there is inapplicable; both give null. A file of -1
    // leaves out the check on sides.
    EXPECT_EQ(c.get_association(1, 1), nullptr);
    EXPECT_EQ(c.get_association(5, 1), nullptr);
    EXPECT_EQ(c.get_association(5, -1), f);
    EXPECT_EQ(c.get_association(5, 0), f);
    add_link(c, *root, 0, 25, 26, 7);
    Demand* demand = c.create_demand(0, 8);
    // Created after the set-up, so it counts only the look-ups below.
    AssertionCount assertions;
    EXPECT_EQ(c.get_demand(1), nullptr);
    EXPECT_EQ(c.get_link(1), nullptr);
    EXPECT_EQ(c.get_association(7), nullptr);
    EXPECT_EQ(c.get_demand(7), nullptr);
    EXPECT_EQ(c.get_link(8), nullptr);
    EXPECT_EQ(c.get_association(8), nullptr);
    // Six look-ups met an existing item of another kind; they returned null and raised six
    // assertions in all. An unknown identifier, such as 99, returns null without one, so the count
    // stays at 6.
    EXPECT_EQ(AssertionCount::count, 6);
    EXPECT_EQ(c.get_demand(8), demand);
    EXPECT_NE(c.get_link(7), nullptr);
    EXPECT_EQ(c.get_demand(99), nullptr);
    EXPECT_EQ(AssertionCount::count, 6);
    // The registry's names, as wxWidgets knows them.
    EXPECT_TRUE(c.get_link(7)->IsKindOf(wxClassInfo::FindClass("SSynchronizationLink")));
    EXPECT_TRUE(a->IsKindOf(wxClassInfo::FindClass("STextAssociation")));
    const wxClassInfo* annotated =
        wxClassInfo::FindClass("DiffController::SAnnotatedTextAssociation");
    // Stops here if the class is not registered, as the two checks that follow need a valid class
    // description.
    ASSERT_NE(annotated, nullptr);
    EXPECT_TRUE(a->IsKindOf(annotated));
    EXPECT_FALSE(demand->IsKindOf(annotated));
}

TEST_F(RegistryNesting, WalksOverTheNesting)
{
    // The common association may be one of the two items: B with itself gives B, and B with its
    // container A gives A. A link takes part through the association that contains it.
    EXPECT_EQ(c.find_common_association(b, b), b);
    EXPECT_EQ(c.find_common_association(b, cc), a);
    EXPECT_EQ(c.find_common_association(b, a), a);
    EXPECT_EQ(c.find_common_association(b, e), root);
    Link* link = add_link(c, *root, 0, 25, 26, 7);
    EXPECT_EQ(c.find_common_association(link, b), root);

    DiffController::AssociationsById enclosing(nullptr, 16, 4);
    // The walk starts with the item itself and goes outwards, so B, A and the root are collected.
    c.collect_enclosing(0, b, enclosing);
    EXPECT_EQ(enclosing.Count(), 3u);
    for (Association* x : {b, a, root})
        EXPECT_NE(enclosing.Find(x->identifier), enclosing.End()) << x->identifier;

    EXPECT_EQ(c.get_enclosing_association(0, DiffController::null_marker), nullptr);
    EXPECT_EQ(c.get_enclosing_association(0, c.get_marker_for_set_inside(0, 1)), a);
    // A marker on an item's start stands in front of that item, so the answer is A, which
    // surrounds B, and not B itself.
    EXPECT_EQ(c.get_enclosing_association(0, at(b->side(0)->start)), a);
    EXPECT_EQ(c.get_enclosing_association(0, at(link->first_side)), root);
    // This coordinate belongs to no item, so its surroundings can be found only from its
    // neighbours in the segmentation. Position 13 lies between B's ends at 12 and 14.
    SegmentedCoord bare(SPositionedTextItem::CoordTraits::key(13));
    c.segmentation(0).register_position(&bare);
    EXPECT_EQ(c.get_enclosing_association(0, at(bare)), b);

    // The last argument makes the walk strict. From C forwards a loose walk leaves through A's end
    // and returns A, while from B backwards a strict one stops at A's start and returns null.
    // Giving a container and no item starts at the container's edge, so the first one found in A
    // is B.
    EXPECT_EQ(c.find_adjacent_association(0, true, nullptr, b, false), cc);
    EXPECT_EQ(c.find_adjacent_association(0, false, nullptr, cc, true), b);
    EXPECT_EQ(c.find_adjacent_association(0, true, a, nullptr, true), b);
    EXPECT_EQ(c.find_adjacent_association(0, false, nullptr, b, true), nullptr);
    EXPECT_EQ(c.find_adjacent_association(0, true, nullptr, cc, false), a);
    EXPECT_EQ(c.find_adjacent_association(0, true, nullptr, nullptr, false), root);
    EXPECT_EQ(c.find_adjacent_association(0, true, nullptr, e, true), f);
    // A link between B and C whose container is the root ends a strict walk.
    Link* stray = add_link(c, *a, 0, 15, 15, 9);
    stray->first_container = root;
    EXPECT_EQ(c.find_adjacent_association(0, true, nullptr, b, true), nullptr);
    // A loose walk does not look at the link's container and goes on to C.
    EXPECT_EQ(c.find_adjacent_association(0, true, nullptr, b, false), cc);
}

TEST_F(RegistryNesting, APositionIsMappedThroughTheFirstAssociationWithASideOnTheOtherFile)
{
    c.set_changes(*root, 0, {Range2(10, 10, 20, 25)});
    // Past the change, the distance to its end is kept: 30 - 20 + 25 = 35. Inside it there is no
    // exact counterpart, so position 15 gives the whole change.
    EXPECT_EQ(c.map_position(0, 0, 30, root), Range2(30, 35, 30, 35));
    EXPECT_EQ(c.map_position(0, 0, 15, root), Range2(10, 10, 20, 25));
    // From B up to the root; from the second file the answer starts with that file.
    EXPECT_EQ(c.map_position(0, 0, 13, b), Range2(10, 10, 20, 25));
    // The same arithmetic from the other side: 35 - 25 + 20 = 30. Position 12 lies in [10, 25) on
    // file 1, so the change is returned with its two files swapped.
    EXPECT_EQ(c.map_position(1, 0, 35, nullptr), Range2(35, 30, 35, 30));
    EXPECT_EQ(c.map_position(1, 0, 12, nullptr), Range2(10, 10, 25, 20));
    // No association up the chain has a side on file 1: the whole of it.
    Association* loose = c.declare(6, {{0, 1, 3}});
    // 45 is the full length of file 1, and the given position 2 stays exact on its own side.
    EXPECT_EQ(c.map_position(0, 0, 2, loose), Range2(2, 0, 2, 45));
}

// Random change lists of one association, every position of both sides mapped, against
// a plain model of the list's points (python3).
TEST(DiffItemRegistryTest, MappedPositionsAgreeWithAnIntervalModel)
{
    // The model lists the corners: the start, both ends of each change, then the end. Between an
    // even corner and the next the text is unchanged and the offset is kept; after an odd one lies
    // a change. A position equal to several corners spans them all, so with a change from (1, 1)
    // to (1, 2), position 1 on side 0 maps to (1, 1)-(1, 2).
    const std::string script = R"(import sys
for line in open(sys.argv[1]):
    head, changes, queries = line.split('|')
    s0, s1, e0, e1 = map(int, head.split())
    pts = [(s0, s1)]
    for c in changes.split(';'):
        if c.strip():
            a0, a1, b0, b1 = map(int, c.split())
            pts += [(a0, a1), (b0, b1)]
    pts.append((e0, e1))
    out = []
    for q in queries.split(';'):
        side, p = map(int, q.split())
        o = 1 - side
        eq = [i for i, pt in enumerate(pts) if pt[side] == p]
        if eq:
            lo, hi = pts[eq[0]], pts[eq[-1]]
        else:
            k = max(i for i, pt in enumerate(pts) if pt[side] < p)
            if k % 2 == 0:
                x = pts[k][o] + p - pts[k][side]
                lo = hi = (p, x) if side == 0 else (x, p)
            else:
                lo, hi = pts[k], pts[k + 1]
        out.append('%d %d %d %d' % (lo[side], lo[o], hi[side], hi[o]))
    print(';'.join(out))
)";
    std::mt19937 random(162);
    std::ostringstream input;
    std::vector<std::vector<Range2>> got;
    for (int round = 0; round < 60; ++round)
    {
        std::uniform_int_distribution<int> small(0, 4);
        // The two starts are drawn apart from each other, so a mapping that mixes up the offsets
        // of the files is noticed.
        const ull s0 = ull(small(random)), s1 = ull(small(random));
        std::vector<Range2> changes;
        ull x = s0, y = s1;
        for (int k = small(random); k > 0; --k)
        {
            // A gap of at least 1 keeps neighbouring changes from touching. Both sides advance by
            // the same gap, because the text between changes is equal.
            const ull gap = ull(small(random)) + 1;
            ull l0 = ull(small(random)), l1 = ull(small(random));
            // A change may be empty on one side, as an insertion or a removal, but not on both,
            // since that would be no change at all.
            if (l0 + l1 == 0)
                l1 = 1;
            changes.push_back(Range2(x + gap, y + gap, x + gap + l0, y + gap + l1));
            x += gap + l0;
            y += gap + l1;
        }
        // The tail may be 0, in which case the last change ends exactly at the association's end
        // and their corners coincide.
        const ull tail = ull(small(random));
        const ull e0 = x + tail, e1 = y + tail;
        // The texts are two characters longer than the sides need, so the association's end is
        // never the end of the file.
        Registry c({std::string(e0 + 2, 'a'), std::string(e1 + 2, 'b')});
        c.add_pair_record(0, 1, false);
        Association* a = c.declare(0, {{0, s0, e0}, {1, s1, e1}});
        c.set_changes(*a, 0, changes);
        input << s0 << ' ' << s1 << ' ' << e0 << ' ' << e1 << '|';
        for (const Range2& ch : changes)
            input << ch.start[0] << ' ' << ch.start[1] << ' ' << ch.end[0] << ' ' << ch.end[1]
                  << ';';
        input << '|';
        got.emplace_back();
        bool first = true;
        // Asks for each position of both sides, the end included. Queries and answers are stored
        // in the same order, which is how they are matched up later.
        for (int side = 0; side < 2; ++side)
            for (ull p = side ? s1 : s0; p <= (side ? e1 : e0); ++p)
            {
                input << (first ? "" : ";") << side << ' ' << p;
                first = false;
                got.back().push_back(c.map_position(unsigned(side), 0, p, nullptr));
            }
        input << '\n';
    }
    const std::vector<std::string> lines = vindle_test::run_python(script, input.str());
    // Has to stop the test on a mismatch, as the loop below indexes lines by the round number.
    ASSERT_EQ(lines.size(), got.size());
    for (size_t r = 0; r < got.size(); ++r)
    {
        std::istringstream expected(lines[r]);
        std::string one;
        for (const Range2& mapped : got[r])
        {
            // Fails if the model gave fewer answers than there were queries. Both results put the
            // queried file first, so no swap is needed before comparing.
            ASSERT_TRUE(std::getline(expected, one, ';')) << "round " << r;
            std::istringstream numbers(one);
            Range2 model;
            numbers >> model.start[0] >> model.start[1] >> model.end[0] >> model.end[1];
            EXPECT_EQ(mapped, model) << "round " << r << ": " << one;
        }
    }
}

// The neighbourhood is given as four markers, the two sides of where it begins and the two of
// where it ends. After the last link it ends at the association's ends; with no link given it runs
// from the starts to the first link.
TEST_F(RegistryNesting, TheNeighbourhoodOfALinkRunsToTheNextLinkOrTheEnd)
{
    Link* l1 = add_link(c, *root, 0, 10, 12, 7);
    Link* l2 = add_link(c, *root, 0, 20, 25, 8);
    Marker m[4];
    c.get_link_neighbourhood(*root, 0, l1, m);
    EXPECT_EQ(std::vector<Marker>(m, m + 4),
              (std::vector<Marker>{at(l1->first_side), at(l1->second_side), at(l2->first_side),
                                   at(l2->second_side)}));
    c.get_link_neighbourhood(*root, 0, l2, m);
    EXPECT_EQ(std::vector<Marker>(m, m + 4),
              (std::vector<Marker>{at(l2->first_side), at(l2->second_side), at(root->side(0)->end),
                                   at(root->side(1)->end)}));
    c.get_link_neighbourhood(*root, 0, nullptr, m);
    EXPECT_EQ(std::vector<Marker>(m, m + 4),
              (std::vector<Marker>{at(root->side(0)->start), at(root->side(1)->start),
                                   at(l1->first_side), at(l1->second_side)}));
    Marker one[2];
    // The form with a file index gives just that file's two markers, here the second sides of both
    // links.
    c.get_link_neighbourhood(*root, 0, l1, 1, one);
    EXPECT_EQ(one[0], at(l1->second_side));
    EXPECT_EQ(one[1], at(l2->second_side));
    // This link is contained in A, so it is no breakpoint of the root's excerpt although its
    // position falls inside the root.
    Link* elsewhere = add_link(c, *a, 0, 11, 11, 9);
    EXPECT_EQ(error_of([&] { c.get_link_neighbourhood(*root, 0, elsewhere, m); }),
              "1003 link not in the excerpt in get_link_neighbourhood");
}

// Overrides the lowest hook of wxLog, so it receives each record's text as it was logged and shows
// nothing on the screen.
struct TraceCapture : wxLog
{
    void DoLogRecord(wxLogLevel, const wxString& text, const wxLogRecordInfo&) override
    {
        texts.push_back(text.utf8_string());
    }
    std::vector<std::string> texts;
};

TEST_F(RegistryNesting, TheDumpListsTheNestingAndGoesToTheTraceOnlyWhenAsked)
{
    ZubDescStr text;
    c.dump_file(0, &text);
    const std::string listing = utf8(text);
    EXPECT_NE(listing.find("+"), std::string::npos) << listing; // nested levels are indented
    // Six associations have a side on file 0, which makes twelve coordinates, so the listing has
    // at least twelve lines.
    EXPECT_GT(std::count(listing.begin(), listing.end(), '\n'), 11) << listing;

    // SetActiveTarget hands over the previous target without deleting it, and the test remains the
    // owner of its own, which it deletes at the end once the old one is back.
    auto* capture = new TraceCapture();
    wxLog* previous = wxLog::SetActiveTarget(capture);
    const wxLogLevel level = wxLog::GetLogLevel();
    // Raises the level so that trace messages are let through. What is tested is the trace mask
    // alone: without it the first dump logs nothing.
    wxLog::SetLogLevel(wxLOG_Max);
    c.dump_file(0, nullptr);
    EXPECT_TRUE(capture->texts.empty());
    wxLog::AddTraceMask(DiffController::trace_mask);
    c.dump_file(0, nullptr);
    // The mask, the level and the target are restored before the ASSERT, which can leave the test
    // early and would otherwise let these settings affect later tests.
    wxLog::RemoveTraceMask(DiffController::trace_mask);
    wxLog::SetLogLevel(level);
    wxLog::SetActiveTarget(previous);
    ASSERT_EQ(capture->texts.size(), 1u);
    // Searches for the listing within the message, so extra text around it in the trace is
    // allowed.
    EXPECT_NE(capture->texts[0].find(listing), std::string::npos);
    delete capture;
    EXPECT_EQ(error_of([&] { c.dump_file(7, &text); }), "1003 bad file number");
}

} // namespace
