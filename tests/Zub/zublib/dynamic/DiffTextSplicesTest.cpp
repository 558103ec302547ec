// Text splices in the diff controller: positions mapped through a
// replacement, associations spliced (locations, objects receivers), excerpts
// of compared and dependent pairs spliced and re-cut, side changes merged.
#include "tests/Zub/zublib/dynamic/DiffControllerFixture.h"

#include <gtest/gtest.h>
#include <random>

using namespace dynobj_test;
using Zub::Differentiation::Seq::ESpliceLocation;
using Zub::Differentiation::Seq::SChange;
using Zub::Differentiation::Seq::TChangeList;

namespace
{
using Replacement = Zub::PositionArray::SReplacement<long long>;
using Events = CombStorage<DiffController::SNewDifferencesEvent>;

// The using-declarations make the splice steps callable from the tests, so each step can be run
// alone with a hand-made replacement instead of through a whole text edit. The inherited
// constructor takes the number of files.
class SpliceController : public TestController
{
public:
    using DiffController::is_after_replacement;
    using DiffController::is_before_replacement;
    using DiffController::map_through_replacement;
    using DiffController::merge_side_changes;
    using DiffController::splice_association;
    using DiffController::splice_pair_excerpt;
    using DiffController::SSplice;
    using TestController::TestController;
};
using Splice = SpliceController::SSplice;

// Holds the arguments of one de_spliced_text call by value, because the replacement and the range
// arrive as references and are checked only after the splice has returned.
struct Spliced
{
    int file;
    Association* association;
    Replacement replacement;
    ESpliceLocation location;
    Zub::SRange1<unsigned long long> range;
};

// Appends one record per notification, so the size of calls tells how often receivers were told
// and an empty vector means the association was left alone.
struct Receiver : DiffController::ObjectsEvents
{
    void de_spliced_text(int file, Association* a, const Replacement& r, ESpliceLocation location,
                         const Zub::SRange1<unsigned long long>& range) override
    {
        calls.push_back(Spliced{file, a, r, location, range});
    }
    std::vector<Spliced> calls;
};

// A registered coordinate without owner at position.
std::unique_ptr<SegmentedCoord> coordinate(TestController& controller, int file,
                                           unsigned long long position)
{
    // The segmentation is given the raw address, so the caller has to hold the returned pointer
    // for as long as the coordinate is in use. Returning the unique_ptr moves only the ownership;
    // the registered object stays at its address.
    auto c = std::make_unique<SegmentedCoord>(SCoord(nullptr, 0, position));
    controller.segmentation(file).register_position(c.get());
    return c;
}

DiffController::ChangeListPtr list_of(const std::vector<SChange>& changes)
{
    DiffController::ChangeListPtr list(new TChangeList());
    for (const SChange& c : changes)
        list->append(c);
    list->set_origin({0, 0}, true);
    return list;
}

std::vector<SChange> changes_of(const DiffController::ChangeListPtr& list)
{
    std::vector<SChange> out;
    // A null list gives an empty vector, since the loop condition tests the pointer before it asks
    // for the count.
    for (uint32_t i = 0; list && i < list->nb_elem(); ++i)
        out.push_back((*list)[i]);
    return out;
}
} // namespace

TEST(DiffTextSplices, PositionsThroughAReplacement)
{
    SpliceController controller(1);
    std::unique_ptr<SegmentedCoord> at[4];
    const unsigned long long positions[] = {5, 12, 15, 20};
    for (int i = 0; i < 4; ++i)
        at[i] = coordinate(controller, 0, positions[i]);
    // Five characters from 10 to 15 become three, so what follows moves by -2. The anchor is the
    // coordinate at 15, the first one behind the removed text.
    Splice r{Replacement{10, 5, 3}, at[2].get(), false};
    // 5 lies before the start and stays; 12 lies in the removed text and falls back to the start,
    // 10; 15 and 20 shift by -2 to 13 and 18.
    const long long mapped[] = {5, 10, 13, 18};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(mapped[i], SpliceController::map_through_replacement(r, *at[i])) << i;
    bool inside = false;
    // The flag is written on each call, true as well as false, so one variable serves all three
    // checks.
    SpliceController::map_through_replacement(r, *at[2], &inside);
    EXPECT_TRUE(inside); // at the anchor
    SpliceController::map_through_replacement(r, *at[1], &inside);
    EXPECT_FALSE(inside); // before the anchor
    SpliceController::map_through_replacement(r, *at[3], &inside);
    EXPECT_FALSE(inside); // beyond the removed text

    // Once a replacement is marked as applied, the coordinates already hold their new positions.
    // Mapping must then return them unchanged, or the shift would be counted twice.
    r.applied = true;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ((long long)positions[i], SpliceController::map_through_replacement(r, *at[i]));

    // A deletion maps everything inside it to its start.
    auto at11 = coordinate(controller, 0, 11);
    // 11 and 12 are pulled back to the start, while 15, the end of the removed text, reaches the
    // same 10 by the shift of -5.
    Splice deletion{Replacement{10, 5, 0}, at11.get(), false};
    for (auto* c : {at11.get(), at[1].get(), at[2].get()})
        EXPECT_EQ(10, SpliceController::map_through_replacement(deletion, *c));

    // Two coordinates at the start of an insertion: the one at the anchor
    // moves behind the inserted text, the one ordered before it stays.
    auto first = coordinate(controller, 0, 10);
    auto second = coordinate(controller, 0, 10);
    SegmentedCoord* early = first.get();
    SegmentedCoord* late = second.get();
    // Both coordinates have position 10, so only the comparator tells which one sorts first. The
    // swap makes early the lower one whatever order the comparator gives the two objects; the
    // expectations below rely on it.
    if (SPositionedTextItem::BreakpointsCoordComparator()(early, late) > 0)
        std::swap(early, late);
    // Nothing is removed, so position cannot separate the two sides of the insertion point. The
    // anchor does: late and whatever sorts after it move by 4, to 14, and early stays at 10.
    Splice insertion{Replacement{10, 0, 4}, late, false};
    EXPECT_EQ(10, SpliceController::map_through_replacement(insertion, *early));
    EXPECT_EQ(14, SpliceController::map_through_replacement(insertion, *late));
    EXPECT_TRUE(SpliceController::is_before_replacement(insertion, *early));
    EXPECT_FALSE(SpliceController::is_before_replacement(insertion, *late));
    EXPECT_TRUE(SpliceController::is_after_replacement(insertion, *late));
    EXPECT_FALSE(SpliceController::is_after_replacement(insertion, *early));
    // Without anchor, by position alone.
    Splice loose{Replacement{10, 2, 0}, nullptr, false};
    // The removed text runs from 10 to 12. Its end already counts as after (12), its start does
    // not count as before (10), and 11 is not after; only a position below 10, such as 5, is
    // before.
    EXPECT_FALSE(SpliceController::is_after_replacement(loose, *at11));
    EXPECT_TRUE(SpliceController::is_after_replacement(loose, *at[1]));
    EXPECT_FALSE(SpliceController::is_before_replacement(loose, *early));
    EXPECT_TRUE(SpliceController::is_before_replacement(loose, *at[0]));
}

TEST(DiffTextSplices, AssociationsSplicedAndReceiversTold)
{
    SpliceController controller(2);
    const int p = controller.add_pair_record(0, 1, false);
    Receiver receiver;
    controller.add_objects_events(&receiver);
    Association* a = controller.create_association(1);
    // The side covers 20 to 40 in file 0. Its two coordinates serve as anchors in the cases below,
    // and all expected ranges are worked out from these two numbers.
    Side* side = add_side(controller, *a, 0, 20, 40);
    add_side(controller, *a, 1, 20, 40);
    controller.set_up_excerpts(*a, p, -1);
    // Anchor for replacements that end behind the side, where neither of the side's own
    // coordinates follows the replaced text.
    auto later = coordinate(controller, 0, 60);

    struct Case
    {
        Replacement r;
        SegmentedCoord* anchor;
        bool applied;
        // Tells whether a notification is expected. When it is false, location and range are
        // placeholders that the loop does not read.
        bool spliced;
        ESpliceLocation location;
        // The side's range after the splice. Replacing 2 by 4 in front gives 22 to 42; replacing 5
        // by 2 inside moves only the end, 40 - 3 = 37; removing 35 to 45 pulls the end back to 35.
        Zub::SRange1<unsigned long long> range;
    } const cases[] = {
        // starts inside the replaced text: left alone
        {{15, 10, 0}, &side->start, false, false, Zub::Differentiation::Seq::splice_inside, {}},
        // before the side
        {{5, 2, 4}, &side->start, false, true, Zub::Differentiation::Seq::splice_before, {22, 42}},
        // inside it
        {{25, 5, 2}, &side->end, false, true, Zub::Differentiation::Seq::splice_inside, {20, 37}},
        // over its end, the anchor beyond it
        {{35, 10, 0}, later.get(), false, true, Zub::Differentiation::Seq::splice_after, {20, 35}},
        // after it: left alone
        {{50, 1, 1}, later.get(), false, false, Zub::Differentiation::Seq::splice_inside, {}},
        // an overwrite: excerpts re-based, nobody told
        {{25, 3, 3}, &side->end, true, false, Zub::Differentiation::Seq::splice_inside, {}},
    };
    // The cases share one association. The expected ranges start from 20 and 40 each time, so
    // splice_association has to report the mapped range without moving the side's coordinates.
    for (const Case& c : cases)
    {
        receiver.calls.clear();
        // A splice may alter the change list, so each case starts from a fresh one.
        a->built_in_excerpts[0]->changes = list_of({SChange(22, 22, 30, 30)});
        Events events;
        controller.splice_association(0, Splice{c.r, c.anchor, c.applied}, *a, events);
        ASSERT_EQ(c.spliced ? 1u : 0u, receiver.calls.size()) << c.r.start;
        // For the overwrite, 3 characters by 3, no difference event may be raised and the change
        // keeps its positions.
        if (c.applied)
        {
            EXPECT_EQ(0u, events.nb_elem());
            EXPECT_EQ(SChange(22, 22, 30, 30), changes_of(a->built_in_excerpts[0]->changes)[0]);
        }
        if (!c.spliced)
            continue;
        const Spliced& s = receiver.calls[0];
        EXPECT_EQ(0, s.file);
        EXPECT_EQ(a, s.association);
        EXPECT_TRUE(c.r == s.replacement);
        EXPECT_EQ(c.location, s.location) << c.r.start;
        EXPECT_EQ(c.range.start, s.range.start) << c.r.start;
        EXPECT_EQ(c.range.end, s.range.end) << c.r.start;
    }
    // The receiver is declared after the controller and so is destroyed before it. Unregistering
    // it here keeps the controller from holding a pointer to a dead object.
    controller.remove_objects_events(&receiver);
}

TEST(DiffTextSplices, PairExcerptsMergedShiftedAndRecut)
{
    SpliceController controller(3);
    const int compared = controller.add_pair_record(0, 1, false);
    const int dependent = controller.add_pair_record(0, 2, true);
    Association* a = controller.create_association(1);
    add_side(controller, *a, 0, 0, 100);
    add_side(controller, *a, 1, 0, 100);
    add_side(controller, *a, 2, 0, 100);
    controller.set_up_excerpts(*a, compared, -1);
    // The last argument is the index of the dependent excerpt: 0 makes dependent_excerpts[0] the
    // partner of this pair, while the compared pair above passes -1 and has none.
    controller.set_up_excerpts(*a, dependent, 0);
    // The link puts a breakpoint at 30 on both sides. A change that spans it after the splice has
    // to be cut there.
    Link* link = add_link(controller, *a, compared, 30, 30, 2);
    const std::vector<SChange> three = {SChange(10, 10, 20, 20), SChange(40, 40, 50, 50),
                                        SChange(70, 70, 80, 80)};
    auto& excerpt = *a->built_in_excerpts[size_t(compared)];
    excerpt.changes = list_of(three);
    DiffController::ChangeListPtr shared = excerpt.changes; // a running comparison's hold
    // With only the details bit set beforehand, the checks below can see both effects of the
    // splice: this bit cleared and the must-compare bit set.
    for (uint32_t i = 0; i < excerpt.statuses.nb_elem(); ++i)
        excerpt.statuses[i] = Status{Status::needs_details_bit, 0, 1};

    // (25, 20, 5) over the breakpoint at 30 and into the second change.
    Events events;
    // Text from 25 to 45 becomes 5 characters ending at 30, so later positions move by -15. The
    // anchor is the breakpoint at 30, which therefore counts as behind the inserted text and maps
    // to 25 + 5 = 30.
    const Splice r{Replacement{25, 20, 5}, &link->first_side, false};
    controller.splice_pair_excerpt(0, r, Zub::Differentiation::Seq::splice_inside, *a, compared,
                                   {0, 85}, events);
    // The list has a second holder, so the splice must work on its own copy. Editing in place
    // would change the positions under whoever still reads the old list.
    EXPECT_EQ(three, changes_of(shared)); // copied before the splice
    const auto changes = changes_of(excerpt.changes);
    // The replaced text and the change it touches merge into one, 25 to 35 on side 0 and 25 to 50
    // on side 1. The breakpoint at (30, 30) cuts it in two, which makes four changes out of three.
    ASSERT_EQ(4u, changes.size());
    EXPECT_EQ(three[0], changes[0]);
    EXPECT_TRUE(SChange(25, 25, 30, 30).is_same_change(SChange(changes[1], 0)));
    EXPECT_TRUE(SChange(30, 30, 35, 50).is_same_change(SChange(changes[2], 0)));
    // This change lies behind the replacement: its side 0 moves by -15, from 70 and 80 to 55 and
    // 65, while side 1, whose text was not edited, stays.
    EXPECT_EQ(SChange(55, 70, 65, 80), changes[3]);
    for (uint32_t i = 0; i < 2; ++i)
    {
        EXPECT_NE(0u, excerpt.statuses[i].flags & Status::must_compare_bit) << i;
        EXPECT_EQ(0u, excerpt.statuses[i].flags & Status::needs_details_bit) << i;
    }
    ASSERT_EQ(1u, events.nb_elem());
    const auto& e = events[0];
    EXPECT_EQ(a, e.association);
    EXPECT_EQ(uint32_t(compared), e.files_pair);
    // The event describes the list edit: at index 1, one old change gave way to the two halves.
    EXPECT_EQ(1u, e.first);
    EXPECT_EQ(1u, e.removed);
    EXPECT_EQ(2u, e.inserted);
    // The edited side has its length after the splice, 100 - 20 + 5 = 85, and the other side keeps
    // its 100.
    EXPECT_TRUE(Range2(0, 0, 85, 100) == e.range);
    EXPECT_EQ(0, e.edited_file);
    EXPECT_EQ(25, e.replacement_start);
    EXPECT_EQ(20, e.replacement_removed);
    EXPECT_EQ(5, e.replacement_inserted);
    EXPECT_TRUE(e.edited);

    // No breakpoint touched: the touched change becomes one that needs
    // details, later ones move. On the dependent pair the built-in statuses
    // keep bit 3 clear and the dependent excerpt follows.
    auto& built_in = *a->built_in_excerpts[size_t(dependent)];
    auto& dep = *a->dependent_excerpts[0];
    built_in.changes = list_of(three);
    dep.changes = list_of(three);
    // Cleared first, so that a must-compare bit found afterwards can only come from this splice.
    built_in.statuses[0] = Status{};
    dep.statuses[0] = Status{};
    auto anchor = coordinate(controller, 0, 42);
    Events more;
    // Four characters at 42 become one, a shift of -3, so the side's new range ends at 97. The
    // edit lies wholly inside the change from 40 to 50, which shrinks to end at 47.
    controller.splice_pair_excerpt(0, Splice{Replacement{42, 4, 1}, anchor.get(), false},
                                   Zub::Differentiation::Seq::splice_inside, *a, dependent,
                                   {0, 97}, more);
    for (auto* list : {&built_in.changes, &dep.changes})
    {
        const auto c = changes_of(*list);
        ASSERT_EQ(3u, c.size());
        EXPECT_TRUE(SChange(40, 40, 47, 50).is_same_change(SChange(c[1], 0)));
        EXPECT_TRUE(c[1].needs_details());
        EXPECT_EQ(1u, c[1].detail_level());
        EXPECT_EQ(SChange(67, 70, 77, 80), c[2]);
    }
    // Only the dependent excerpt is marked for comparison, although both change lists were spliced
    // alike.
    EXPECT_EQ(0u, built_in.statuses[0].flags & Status::must_compare_bit);
    EXPECT_NE(0u, dep.statuses[0].flags & Status::must_compare_bit);
    // The two lists produce a single event, filed under the pair.
    ASSERT_EQ(1u, more.nb_elem());
    EXPECT_EQ(uint32_t(dependent), more[0].files_pair);
}

TEST(DiffTextSplices, SideChangesMerged)
{
    SpliceController controller(3);
    const int p1 = controller.add_pair_record(0, 1, false);
    const int p2 = controller.add_pair_record(0, 2, false);
    Association* a = controller.create_association(1);
    // File 0 has a side in both pairs, so one edit there must reach both excerpts.
    for (int f = 0; f < 3; ++f)
        add_side(controller, *a, f, 0, 100);
    controller.set_up_excerpts(*a, p1, -1);
    controller.set_up_excerpts(*a, p2, -1);
    struct Case
    {
        long long at;
        bool ignored;
    } const cases[] = {{30, true}, {45, false}}; // in a gap, inside a change
    for (const Case& c : cases)
    {
        // The merge of the previous case altered the lists and statuses, so both pairs are reset
        // before the next one.
        for (int p : {p1, p2})
        {
            auto& excerpt = *a->built_in_excerpts[size_t(p)];
            excerpt.changes = list_of({SChange(10, 10, 20, 20), SChange(40, 40, 50, 50)});
            excerpt.statuses[0] = Status{};
        }
        Events events;
        controller.merge_side_changes(*a, 0, Replacement{c.at, 0, 3}, events, true);
        // One event per pair, in the order in which the pairs were registered.
        ASSERT_EQ(2u, events.nb_elem());
        for (uint32_t k = 0; k < 2; ++k)
        {
            const int p = k == 0 ? p1 : p2;
            EXPECT_EQ(uint32_t(p), events[k].files_pair);
            // Only the insertion in a gap is an edit that only inserts.
            EXPECT_EQ(c.ignored ? 0u : 1u, events[k].removed);
            EXPECT_EQ(1u, events[k].inserted);
            EXPECT_TRUE(events[k].edited);
            EXPECT_EQ(0, events[k].edited_file);
            auto& excerpt = *a->built_in_excerpts[size_t(p)];
            const auto changes = changes_of(excerpt.changes);
            // The event's first is an index into the list as it stands after the merge. In the gap
            // at 30 it points to a new change; at 45 it points to the one that replaced the change
            // from 40 to 50.
            const SChange& merged = changes[events[k].first];
            EXPECT_EQ(c.ignored, merged.ignored()) << c.at;
            EXPECT_TRUE(merged.needs_details());
            EXPECT_NE(0u, excerpt.statuses[0].flags & Status::must_compare_bit);
        }
    }
}

TEST(DiffTextSplices, SplicedExcerptsAgreeWithTheEditedTexts)
{
    // The fixed seed makes each run produce the same sequences, so the sequence number printed by
    // a failure is enough to find it again.
    std::mt19937_64 rng(1571);
    for (int sequence = 0; sequence < 10000; ++sequence)
    {
        SpliceController controller(2);
        const int p = controller.add_pair_record(0, 1, false);
        std::string texts[2];
        // Two letters and at most 29 characters make chance matches, empty texts and edits that
        // touch earlier changes frequent.
        for (auto& t : texts)
            for (int k = 0, n = int(rng() % 30); k < n; ++k)
                t.push_back("ab"[rng() % 2]);
        Association* a = controller.create_association(1);
        Side* sides[2] = {loose_side(*a, 0, 0, texts[0].size()),
                          loose_side(*a, 1, 0, texts[1].size())};
        controller.set_up_excerpts(*a, p, -1);
        // A positional comparison of the two texts.
        std::vector<SChange> found;
        const size_t common = std::min(texts[0].size(), texts[1].size());
        for (size_t i = 0; i < common; ++i)
            if (texts[0][i] != texts[1][i])
            {
                // Neighbouring unequal positions grow one change. Testing side 0 is enough,
                // because up to the common length both sides have the same positions.
                if (!found.empty() && found.back().end[0] == i)
                    found.back().end[0] = found.back().end[1] = i + 1;
                else
                    found.push_back(SChange(i, i, i + 1, i + 1));
            }
        if (texts[0].size() != texts[1].size())
        {
            // A change that reaches the common length would touch the one for the surplus text, so
            // it is dropped and rebuilt as one. For "ab" and "aabb" the change at 1 is removed,
            // from walks back from 2 to 1, and the result is (1, 1) to (2, 4).
            if (!found.empty() && found.back().end[0] == common)
                found.pop_back();
            size_t from = common;
            while (from > 0 && texts[0][from - 1] != texts[1][from - 1])
                --from;
            found.push_back(SChange(from, from, texts[0].size(), texts[1].size()));
        }
        auto& excerpt = *a->built_in_excerpts[0];
        excerpt.changes = list_of(found);
        for (int k = 0, n = 1 + int(rng() % 4); k < n; ++k)
        {
            const int f = int(rng() % 2);
            std::string& t = texts[f];
            // The + 1 permits an edit at the very end and keeps the modulus above zero for an
            // empty text.
            const long long s = (long long)(rng() % (t.size() + 1));
            // The removed length stays within the text and below 6: with 10 characters and s = 8,
            // the first modulus is 3, which leaves 0 to 2.
            const long long r = (long long)(rng() % (t.size() - size_t(s) + 1) % 6);
            std::string inserted;
            for (int i = 0, m = int(rng() % 5); i < m; ++i)
                inserted.push_back("ab"[rng() % 2]);
            // The text is edited before the splice, so the range passed below is already the new
            // one.
            t.replace(size_t(s), size_t(r), inserted);
            Events events;
            const Splice splice{Replacement{s, r, (long long)inserted.size()}, nullptr, false};
            controller.splice_pair_excerpt(f, splice, Zub::Differentiation::Seq::splice_inside, *a,
                                           p, {0, t.size()}, events);
            // The splice is given the new range but does not move the side, so its end is placed
            // by hand before the next round.
            place(sides[f]->end, t.size());
        }
        // Outside the changes, the excerpt pairs equal stretches.
        const auto changes = changes_of(excerpt.changes);
        unsigned long long at[2] = {0, 0};
        // Compares the stretch between the previous change and the next. Changes may cover more
        // than really differs, but a difference left outside them fails here.
        auto check_gap = [&](unsigned long long e0, unsigned long long e1) {
            ASSERT_EQ(e0 - at[0], e1 - at[1]) << sequence;
            EXPECT_EQ(texts[0].substr(at[0], e0 - at[0]), texts[1].substr(at[1], e1 - at[1]))
                << sequence;
        };
        for (const SChange& c : changes)
        {
            check_gap(c.start[0], c.start[1]);
            at[0] = c.end[0];
            at[1] = c.end[1];
        }
        // The rest behind the last change. Without changes this compares the two whole texts.
        check_gap(texts[0].size(), texts[1].size());
    }
}
