// Diff excerpts and range statuses: set-up, split and merge, the carrying of
// statuses through change-list edits (against a python3 model of the rule on
// random cases), re-based change lists, links leaving the breakpoints, the
// scheduler's scope look-up, invalidation and the creation of associations.
#include "tests/Zub/zublib/dynamic/DiffControllerFixture.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/sequence/NullChangeList.h"
#include "tests/support/PythonPeer.h"

#include <gtest/gtest.h>
#include <random>
#include <sstream>

using namespace dynobj_test;
using Zub::Differentiation::Seq::SChange;
using Zub::Differentiation::Seq::TChangeList;

namespace
{
using Statuses = DiffController::SDiffRangeStatuses;
using ChangeListPtr = DiffController::ChangeListPtr;


// Copies the statuses into a vector, so a test can compare the whole list with a braced list in
// one EXPECT_EQ and a failure covers order and count as well as values.
std::vector<Status> statuses_of(const Statuses& statuses)
{
    std::vector<Status> out;
    for (uint32_t i = 0; i < statuses.nb_elem(); ++i)
        out.push_back(statuses[i]);
    return out;
}

// empty() clears the list here, it does not query it. Inserting at nb_elem() appends, so the
// statuses end up in the order of values.
void set_statuses(Statuses& statuses, const std::vector<Status>& values)
{
    statuses.empty();
    for (const Status& s : values)
        statuses.insert(statuses.nb_elem(), s);
}

// Builds a list in which only the needs-details flags matter. Change i takes [2i, 2i + 1) on side
// 0 and [3i, 3i + 1) on side 1, so the changes stay ordered and apart; change 2, for example, runs
// from (4, 6) to (5, 7).
ChangeListPtr list_of(const std::vector<bool>& needs_details)
{
    ChangeListPtr list(new TChangeList());
    for (size_t i = 0; i < needs_details.size(); ++i)
        list->append(SChange(i * 2, i * 3, i * 2 + 1, i * 3 + 1,
                             needs_details[i] ? SChange::needs_details_bit : 0));
    return list;
}

// Reads the description kept for the current thread, so it is called inside the handler, straight
// after the error was thrown.
std::string message()
{
    return utf8(ZubError::get_thread_description().message);
}

// Three files: pair 0 = (0, 1) compared, pair 1 = (0, 2) dependent (index 0);
// association 1 with sides [0, 100) in every file, set up on both pairs;
// link 10 of pair 0 at (20, 25), link 11 of pair 1 at (30, 35).
struct Scene
{
    // Declared first because the initialisers below call it, and members are initialised in the
    // order of their declaration. Moving it down would use a controller that is not yet
    // constructed.
    TestController controller{3};
    int compared = controller.add_pair_record(0, 1, false);
    int dependent = controller.add_pair_record(0, 2, true);
    Association* a = controller.create_association(1);
    Link* l10 = nullptr;
    Link* l11 = nullptr;

    Scene()
    {
        // The order matters: the sides give the excerpts their ranges, so they come first, and the
        // links come last because each one splits a status of its pair. Each of the two pairs
        // therefore ends with one breakpoint and two statuses.
        for (int f = 0; f < 3; ++f)
            add_side(controller, *a, f, 0, 100);
        controller.set_up_excerpts(*a, compared, -1);
        controller.set_up_excerpts(*a, dependent, 0);
        l10 = add_link(controller, *a, compared, 20, 25, 10);
        l11 = add_link(controller, *a, dependent, 30, 35, 11);
    }
    DiffController::SBuiltInDiffExcerpt& built_in(int p) { return *a->built_in_excerpts[size_t(p)]; }
    // Dependent excerpts are indexed by the pair's dependent index and not by the pair: pair 1
    // uses slot 0 here, while its built-in excerpt sits at index 1.
    DiffController::SDependentDiffExcerpt& dependent_excerpt() { return *a->dependent_excerpts[0]; }
};

// update_status_for_edit, from the rule: one case a line
// (needs-details bits, k, first, removed, inserted, must_compare, statuses).
const char* const kStatusEditModel = R"(
import sys
M = 1 << 32
def needing(nd, s, e):
    e = min(e, len(nd))
    if s >= e: return (0, 0)
    f = s
    while f < e and not nd[f]: f += 1
    if f == e: return (0, 0)
    l = e
    while not nd[l - 1]: l -= 1
    return (f, l)
def cover(a, b):
    if a[0] >= a[1]: return b
    return (min(a[0], b[0]), max(a[1], b[1]))
for line in open(sys.argv[1]):
    w = line.split()
    nd = [c == '1' for c in w[0].strip('.')]
    k, first, removed, inserted, f = map(int, w[1:6])
    S = [list(map(int, x.split(','))) for x in w[6:]]
    if inserted != removed:
        for j in range(k + 1, len(S)):
            if S[j][0] & 12 == 4:
                S[j][1] = (S[j][1] + inserted - removed) % M
                S[j][2] = (S[j][2] + inserted - removed) % M
    s = S[k]
    if f:
        s[0] = (s[0] & ~4) | 8
    else:
        I = (first, first + inserted)
        if s[0] & 12 == 4:
            b, e = s[1], s[2]
            er = first + removed
            e = e + inserted - removed if e >= er else (first + inserted if first < e else e)
            b = b if b < first else (first if b < er else b + inserted - removed)
            r = (b, e)
            if b < e and I[0] < I[1] and b < I[1] and I[0] < e:
                c = cover(r, I)
                r = needing(nd, c[0], c[1])
            else:
                r = needing(nd, r[0], r[1])
                n = needing(nd, I[0], I[1])
                if n[0] < n[1]: r = cover(r, n)
        else:
            r = needing(nd, I[0], I[1])
        s[1], s[2] = r
        s[0] &= ~12
        if r[0] < r[1]: s[0] |= 4
    print(' '.join('%d,%d,%d' % tuple(x) for x in S))
)";
} // namespace

// Checks what an excerpt holds directly after set-up: one change spanning both sides, or no list
// when both sides are empty, and a first status that depends on the association's flags and on
// whether the pair is dependent.
TEST(DiffExcerpts, SetUp)
{
    TestController controller(3);
    const int compared = controller.add_pair_record(0, 1, false);
    const int dependent = controller.add_pair_record(0, 2, true);
    // A pair range empty on both sides: no change list, one status.
    Association* empty = controller.create_association(1);
    loose_side(*empty, 0, 5, 5);
    loose_side(*empty, 1, 7, 7);
    controller.set_up_excerpts(*empty, compared, -1);
    EXPECT_FALSE(empty->built_in_excerpts[0]->changes);
    EXPECT_EQ(1u, empty->built_in_excerpts[0]->statuses.nb_elem());

    // Flag bit 1 makes the single change ignored, so it needs no details. Bit 0 leaves the change
    // needing details, yet like bit 1 it keeps the first status at 0 instead of 8, the
    // must-compare value.
    struct Case
    {
        uint32_t flags;
        bool ignored;
        uint32_t first_status;
    } const cases[] = {{2, true, 0}, {0, false, 8}, {1, false, 0}};
    // Identifier 1 belongs to the empty association above. The loop uses 2, 3 and 4, which leaves
    // id at 5 for the dependent association at the end.
    unsigned long long id = 2;
    for (const Case& c : cases)
    {
        Association* a = controller.create_association(id++);
        a->flags = c.flags;
        // The code is expected back as the change's diff_algo, which shows that set-up copies it
        // from the association into the flags of the change.
        a->encapsulation_code = 9;
        loose_side(*a, 0, 10, 30);
        loose_side(*a, 1, 40, 45);
        CombStorage<DiffController::SNewDifferencesEvent> events;
        controller.set_up_pair_excerpts(*a, compared, -1, events);
        const auto& excerpt = *a->built_in_excerpts[0];
        ASSERT_TRUE(excerpt.changes);
        ASSERT_EQ(1u, excerpt.changes->nb_elem());
        const SChange change = (*excerpt.changes)[0];
        // The copy drops flag bit 0 before the two changes are compared. The flags themselves are
        // checked on the untouched change in the lines that follow.
        EXPECT_TRUE(SChange(10, 40, 30, 45).is_same_change(SChange(change, change.flags & ~1u)));
        EXPECT_EQ(c.ignored, change.ignored());
        EXPECT_EQ(!c.ignored, change.needs_details());
        EXPECT_EQ(9u, change.diff_algo());
        EXPECT_EQ(c.first_status, excerpt.statuses[0].flags);
        // Set-up reports one event over the whole pair range, with nothing removed and one change
        // inserted, as if the list had been empty before.
        ASSERT_EQ(1u, events.nb_elem());
        EXPECT_EQ(a, events[0].association);
        EXPECT_EQ(0u, events[0].removed);
        EXPECT_EQ(1u, events[0].inserted);
        EXPECT_TRUE(events[0].edited);
        EXPECT_TRUE(Range2(10, 40, 30, 45) == events[0].range);
    }

    // A dependent pair: its first built-in status is not to be compared, its
    // dependent excerpt's change needs no details.
    Association* a = controller.create_association(id);
    // Only files 0 and 2 get a side, so this association is set up on the dependent pair alone.
    // Its built-in excerpt is found at pair index 1 and its dependent one at index 0.
    loose_side(*a, 0, 0, 8);
    loose_side(*a, 2, 0, 9);
    controller.set_up_excerpts(*a, dependent, 0);
    EXPECT_EQ(0u, a->built_in_excerpts[1]->statuses[0].flags);
    EXPECT_TRUE((*a->built_in_excerpts[1]->changes)[0].needs_details());
    ASSERT_TRUE(a->dependent_excerpts[0]->changes);
    EXPECT_FALSE((*a->dependent_excerpts[0]->changes)[0].needs_details());
}

// Exercises the static status helpers on an excerpt that belongs to no association, so that no
// set-up or link takes part in the result.
TEST(DiffExcerpts, SplitMergeAndEdit)
{
    DiffController::SBuiltInDiffExcerpt excerpt;
    // A default excerpt starts with one status at 8, and splitting it gives two neighbours that
    // both keep that flag.
    DiffController::split_status(excerpt.statuses, 0);
    ASSERT_EQ(2u, excerpt.statuses.nb_elem());
    EXPECT_EQ(8u, excerpt.statuses[0].flags);
    EXPECT_EQ(8u, excerpt.statuses[1].flags);
    // Makes the two halves differ before they are merged. The merged status comes out as 8, so one
    // half that must still be compared makes the whole one due for comparison.
    excerpt.statuses[0].flags = 4;
    DiffController::merge_statuses(excerpt.statuses, 0);
    ASSERT_EQ(1u, excerpt.statuses.nb_elem());
    EXPECT_EQ(8u, excerpt.statuses[0].flags);

    // Removing 3 changes and inserting 1 at index 2, in status 0, moves a
    // later status tracking [10, 12) to [8, 10).
    set_statuses(excerpt.statuses, {{8, 0, 0}, {4, 10, 12}, {8, 3, 4}});
    // The list passed to update_status_for_edit is the one after the edit: its 12 changes are
    // already final, while the statuses still hold indices from before.
    excerpt.changes = list_of(std::vector<bool>(12, true));
    // The difference is 1 - 3 = -2. Status 0 was at 8 and tracked nothing, so it takes just the
    // inserted change, [2, 3), and its flag becomes 4. Status 2 is also at 8, so its indices are
    // not maintained and stay at 3 and 4.
    DiffController::update_status_for_edit(excerpt.statuses, excerpt.changes, 0, 2, 3, 1, false);
    EXPECT_EQ((std::vector<Status>{{4, 2, 3}, {4, 8, 10}, {8, 3, 4}}),
              statuses_of(excerpt.statuses));
    // After a side replacement the edited status must be compared again.
    DiffController::update_status_for_edit(excerpt.statuses, excerpt.changes, 1, 0, 0, 0, true);
    EXPECT_EQ((Status{8, 8, 10}), excerpt.statuses[1]);
}

// Runs 600 random edits through both update_status_for_edit and the python model, then compares
// the printed statuses. A change of the rule has to be made in the model too, or this test fails.
TEST(DiffExcerpts, StatusEditsMatchModel)
{
    // The fixed seed makes each run produce the same cases, so a failing line can be reproduced.
    std::mt19937 random(1560);
    std::ostringstream input;
    std::vector<std::string> mine;
    const auto pick = [&](uint32_t n) { return uint32_t(random() % n); };
    for (int t = 0; t < 600; ++t)
    {
        const uint32_t length = pick(16);
        std::vector<bool> needs(length);
        // The leading dot keeps the word present when the list is empty. Without it, the model's
        // split() would drop the field and read the status index as the bits; the model strips the
        // dot again.
        std::string bits = ".";
        for (uint32_t i = 0; i < length; ++i)
        {
            needs[i] = pick(3) != 0;
            bits += needs[i] ? '1' : '0';
        }
        // first and inserted are drawn so that first + inserted never passes length: the inserted
        // changes must lie inside the list as it stands after the edit.
        const uint32_t first = pick(length + 1);
        const uint32_t inserted = pick(length - first + 1);
        const uint32_t removed = pick(5);
        const bool must_compare = pick(5) == 0;
        // Length of the list before the edit, which the statuses refer to. With length 10,
        // inserted 2 and removed 4 it is 12. As first + inserted is at most length, first +
        // removed is at most this value.
        const uint32_t before = length - inserted + removed;
        std::vector<Status> statuses(1 + pick(4));
        for (Status& s : statuses)
        {
            // Only flags with bit 2 set and bit 3 clear count as tracking a range, so 12 is there
            // to test the pair of bits together. The variants with 16 and 1 check that the other
            // bits survive the edit.
            const uint32_t flag_choices[] = {0, 4, 8, 12, 4 | 16, 4 | 1};
            s.flags = flag_choices[pick(6)];
            // The statuses are drawn independently and may overlap or lie before the edit. A later
            // one at 0 with three changes removed and none inserted wraps to 4294967293, which is
            // why the model reduces its sums modulo 2^32.
            s.first_change = pick(before + 1);
            s.end_change = s.first_change + pick(before - s.first_change + 1);
        }
        const uint32_t k = pick(uint32_t(statuses.size()));
        input << bits << " " << k << " " << first << " " << removed << " " << inserted << " "
              << must_compare;
        for (const Status& s : statuses)
            input << " " << s.flags << "," << s.first_change << "," << s.end_change;
        input << "\n";

        // The edit works on a copy, so the vector still holds the values that went into the
        // model's input.
        Statuses live;
        set_statuses(live, statuses);
        ChangeListPtr changes = list_of(needs);
        DiffController::update_status_for_edit(live, changes, k, first, removed, inserted,
                                               must_compare);
        std::string line;
        // Must follow the model's print format exactly, comma-separated triples with one space
        // between them, because the results are compared as text.
        for (const Status& s : statuses_of(live))
            line += (line.empty() ? "" : " ") + std::to_string(s.flags) + "," +
                    std::to_string(s.first_change) + "," + std::to_string(s.end_change);
        mine.push_back(line);
    }
    // All cases go to python in one run, and comparing the two vectors also catches a model that
    // stopped early or printed too many lines.
    EXPECT_EQ(mine, vindle_test::run_python(kStatusEditModel, input.str()));
}

// Checks how resynchronize_excerpt finds the status that an edit falls into, from the edit's start
// and the breakpoints between the statuses.
TEST(DiffExcerpts, ResynchronizePicksTheEditedStatus)
{
    Scene scene;
    // Breakpoints of pair 0: link 10 at (20, 25) and link 12 at (50, 55).
    add_link(scene.controller, *scene.a, scene.compared, 50, 55, 12);
    auto& excerpt = scene.built_in(scene.compared);
    ASSERT_EQ(3u, excerpt.statuses.nb_elem());
    // The index is the number of breakpoints reached by the edit's start, counted on each side.
    // For (30, 60), side 0 has passed only 20 but side 1 has passed 25 and 55, which gives 1 and
    // 2, and the smaller is taken.
    struct Case
    {
        Range2 edited;
        uint32_t status;
    } const cases[] = {
        {Range2(0, 0, 5, 5), 0},     // at the origin
        {Range2(20, 30, 22, 32), 1}, // between the links on both sides
        {Range2(50, 60, 52, 62), 2}, // at link 12 on side 0, past it on side 1
        {Range2(30, 60, 40, 70), 1}, // the sides disagree: the smaller index
        {Range2(90, 90, 95, 95), 2}, // past every breakpoint
    };
    for (const Case& c : cases)
    {
        // All three statuses go back to 0 before each case, so an 8 afterwards can only come from
        // this call.
        set_statuses(excerpt.statuses, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
        // One change is replaced by one and must_compare is true, so the chosen status turns to 8
        // and no later index needs to move.
        DiffController::resynchronize_excerpt(excerpt.statuses, excerpt.changes,
                                              excerpt.breakpoints, Zub::SPoint2<unsigned long long>(0, 0),
                                              c.edited, 0, 1, 1, true);
        // Looks at each status and not just the expected one, so an edit that marks a neighbour as
        // well is caught.
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ(i == c.status ? 8u : 0u, excerpt.statuses[i].flags)
                << c.edited.start[0] << "," << c.edited.start[1] << " status " << i;
    }
    // An edit that neither removes nor inserts changes nothing.
    DiffController::resynchronize_excerpt(excerpt.statuses, excerpt.changes, excerpt.breakpoints,
                                          Zub::SPoint2<unsigned long long>(0, 0),
                                          Range2(0, 0, 1, 1), 0, 0, 0, true);
    // Status 0 still holds the 0 written for the last case, and an edit at the origin would have
    // picked it. A direct call to update_status_for_edit with the same counts does set 8, as the
    // test above shows, so the edit is dropped before it reaches a status.
    EXPECT_EQ(0u, excerpt.statuses[0].flags);
}

// Covers two ways of getting a change list: moving a stored list to a new origin, copying it only
// when it is shared, and building a one-change list for a couple of files.
TEST(DiffExcerpts, ChangesAtOriginAndCoupleLists)
{
    ChangeListPtr changes(new TChangeList());
    changes->append(SChange(12, 22, 14, 24, SChange::needs_details_bit));
    // Passing true records the origin (10, 20) without moving the change, which stays at (12, 22).
    // The shifts below are measured from that origin.
    changes->set_origin(Zub::SPoint2<unsigned long long>(10, 20), true);
    // The raw pointer serves only to tell whether a later call kept the list or replaced it; it
    // holds no reference.
    TChangeList* original = changes.pointer();
    EXPECT_EQ(original, DiffController::get_changes_at_origin(
                            changes, Zub::SPoint2<unsigned long long>(10, 20))
                            .pointer());
    // The pointer returned by the call above is gone by now, so changes must be the sole holder.
    // An extra reference would make the list look shared.
    EXPECT_EQ(1, original->get_ref_count(0));

    ChangeListPtr held = changes; // a running comparison's reference
    // The origin moves by 5 on side 0 only, so 12 becomes 17 and 14 becomes 19. As held shares the
    // list, changes gets a shifted copy and the holder keeps seeing the old coordinates.
    DiffController::get_changes_at_origin(changes, Zub::SPoint2<unsigned long long>(15, 20));
    EXPECT_NE(original, changes.pointer());
    EXPECT_TRUE(Range2(17, 22, 19, 24) == Range2((*changes)[0]));
    EXPECT_TRUE(Range2(12, 22, 14, 24) == Range2((*held)[0]));
    held.empty();
    // Now changes is the only holder of its list, so the next move is done in place and the
    // address stays the same. Side 1 goes from 20 to 21, which turns 22 and 24 into 23 and 25.
    TChangeList* alone = changes.pointer();
    DiffController::get_changes_at_origin(changes, Zub::SPoint2<unsigned long long>(15, 21));
    EXPECT_EQ(alone, changes.pointer());
    EXPECT_TRUE(Range2(17, 23, 19, 25) == Range2((*changes)[0]));
    // A null pointer gives back an empty list, so callers can read the result without testing it
    // first.
    ChangeListPtr missing;
    EXPECT_EQ(0u, DiffController::get_changes_at_origin(missing, {0, 0})->nb_elem());

    TestController controller(2);
    const int p = controller.add_pair_record(0, 1, false);
    Association* a = controller.create_association(1);
    // Only file 0's side is inapplicable, which makes the answer depend on the order of the
    // couple: (1, 0) gives the shared null list, (0, 1) a single change over both sides.
    loose_side(*a, 0, 5, 9, STextAssociationSide::inapplicable_bit);
    loose_side(*a, 1, 6, 11);
    // Storage supplied by the caller: the returned reference is this very object, so it must
    // outlive each use of the list, and the next call overwrites it.
    Zub::Differentiation::Seq::SingleChangeList holder;
    EXPECT_EQ(&Zub::Differentiation::Seq::NullChangeList::instance(),
              &controller.get_couple_change_list(*a, p, SCouple(1, 0), holder));
    // Both passes share the holder, so the second one also shows that the ignored flag is set anew
    // from the association and not left over from the pass before.
    for (uint32_t flags : {0u, 2u})
    {
        a->flags = flags;
        const auto& list = controller.get_couple_change_list(*a, p, SCouple(0, 1), holder);
        ASSERT_EQ(&holder, &list);
        ASSERT_EQ(1u, list.nb_elem());
        EXPECT_TRUE(Range2(5, 6, 9, 11) == Range2(list[0]));
        EXPECT_EQ(flags == 2, list[0].ignored());
    }
}

// Taking a link out of the breakpoints joins the statuses on its two sides; a link that was never
// a breakpoint is an error and must leave the excerpt as it was.
TEST(DiffExcerpts, LinksLeavingTheBreakpoints)
{
    Scene scene;
    // This link has a pair and registered positions in both files but was never entered as a
    // breakpoint. The other one, unpaired, has not even been given a pair; both must raise the
    // same error.
    Link stray;
    stray.set_files_pair(scene.compared);
    place(stray.first_side, 70);
    place(stray.second_side, 75);
    scene.controller.segmentation(0).register_position(&stray.first_side);
    scene.controller.segmentation(1).register_position(&stray.second_side);
    Link unpaired;
    for (Link* link : {&stray, &unpaired})
    {
        try
        {
            scene.controller.note_inapplicable_link(*scene.a, *link, -1);
            ADD_FAILURE() << "no error";
        }
        catch (const ZubError& e)
        {
            EXPECT_EQ(1003, e.code());
            EXPECT_EQ("in note_inapplicable_link, link was not applicable before or badly registered",
                      message());
        }
    }
    // Two statuses are still there, so the failed calls threw before merging anything.
    EXPECT_EQ(2u, scene.built_in(scene.compared).statuses.nb_elem());

    // The statuses on the two sides of link 10 are now 4 and 8. After the merge one is left at 8,
    // so results on one side do not hide that the other still needs comparing.
    scene.built_in(scene.compared).statuses[0].flags = 4;
    EXPECT_EQ(0u, scene.controller.note_inapplicable_link(*scene.a, *scene.l10, -1));
    EXPECT_EQ(0u, scene.built_in(scene.compared).breakpoints.nb_elem());
    ASSERT_EQ(1u, scene.built_in(scene.compared).statuses.nb_elem());
    EXPECT_EQ(8u, scene.built_in(scene.compared).statuses[0].flags);

    ASSERT_EQ(2u, scene.dependent_excerpt().statuses.nb_elem());
    // Passing the dependent index has the breakpoint taken out of both excerpts of the pair. Each
    // held two statuses split at link 11, and they must shrink together to keep matching indices.
    EXPECT_EQ(0u, scene.controller.note_inapplicable_link(*scene.a, *scene.l11, 0));
    EXPECT_EQ(1u, scene.built_in(scene.dependent).statuses.nb_elem());
    EXPECT_EQ(1u, scene.dependent_excerpt().statuses.nb_elem());
}

// Checks which stretch of an association is chosen for work around a coordinate, and when there is
// nothing to do there.
TEST(DiffExcerpts, ComparisonScope)
{
    Scene scene;
    // Only the start coordinates are used. On file 0, 10 lies before link 10 at 20 and 40 after
    // it; on file 2, 40 lies after link 11, whose second side is at 35.
    Demand before, after, facing;
    place(before.start, 10);
    place(after.start, 40);
    place(facing.start, 40);
    scene.controller.segmentation(0).register_position(&before.start);
    scene.controller.segmentation(0).register_position(&after.start);
    scene.controller.segmentation(2).register_position(&facing.start);
    // These are references into the live excerpts, so the case table below can set flags directly
    // and the next look-up sees them.
    auto& compared = scene.built_in(scene.compared).statuses;
    auto& built_in_of_dependent = scene.built_in(scene.dependent).statuses;
    auto& dependent = scene.dependent_excerpt().statuses;

    DiffController::SComparisonScope scope;
    ASSERT_TRUE(scene.controller.get_comparison_scope_at(0, scene.compared, *scene.a, &after.start,
                                                         scope));
    EXPECT_EQ(scene.a, scope.association);
    // The scope begins at the last link before the coordinate, and its status index counts the
    // links passed: link 10 and 1 for position 40. Before the first link there is no starting link
    // and the index is 0.
    EXPECT_EQ(scene.l10, scope.start);
    EXPECT_EQ(uint32_t(scene.compared), scope.pair);
    EXPECT_EQ(1, scope.status_index);
    EXPECT_EQ(8u, scope.status_flags);
    ASSERT_TRUE(scene.controller.get_comparison_scope_at(0, scene.compared, *scene.a, &before.start,
                                                         scope));
    EXPECT_EQ(nullptr, scope.start);
    EXPECT_EQ(0, scope.status_index);

    // Each row sets the flags at status index 1, the stretch after the link. In scope_pair the low
    // part is the pair and bit 16 tells that the dependent excerpt was chosen, so 1 | (1u << 16)
    // is 65537. When that excerpt is busy, the built-in one is offered and the value is plain 1.
    struct Case
    {
        const char* what;
        uint32_t association_flags, compared_flags, built_in_flags, dependent_flags;
        int pair;
        bool answer;
        uint32_t scope_pair;
    } const cases[] = {
        {"busy", 0, 8 | 16, 0, 0, 0, false, 0},
        {"state 1", 0, 8 | 1, 0, 0, 0, false, 0},
        {"settled", 0, 0, 0, 0, 0, false, 0},
        {"needs details", 0, 4, 0, 0, 0, true, 0},
        {"association bit 0", 1, 8, 0, 0, 0, false, 0},
        {"association bit 1", 2, 8, 0, 0, 0, false, 0},
        {"dependent to compare", 0, 0, 4, 8, 1, false, 0},
        {"dependent details", 0, 0, 0, 4, 1, true, 1 | (1u << 16)},
        {"dependent busy, built-in details", 0, 0, 4, 4 | 16, 1, true, 1},
        {"neither", 0, 0, 0, 0, 1, false, 0},
    };
    for (const Case& c : cases)
    {
        scene.a->flags = c.association_flags;
        compared[1].flags = c.compared_flags;
        built_in_of_dependent[1].flags = c.built_in_flags;
        dependent[1].flags = c.dependent_flags;
        // Pair 1 is queried from file 2, its second file, so the look-up is tested from both ends
        // of a pair.
        const SegmentedCoord* at = c.pair == 0 ? &after.start : &facing.start;
        const int file = c.pair == 0 ? 0 : 2;
        // A fresh scope for each case, so a value left by the case before cannot satisfy the
        // checks.
        scope = DiffController::SComparisonScope();
        EXPECT_EQ(c.answer,
                  scene.controller.get_comparison_scope_at(file, c.pair, *scene.a, at, scope))
            << c.what;
        if (c.answer)
        {
            EXPECT_EQ(c.scope_pair, scope.pair) << c.what;
            EXPECT_EQ(1, scope.status_index) << c.what;
        }
    }
}

TEST(DiffExcerpts, InvalidationIndicesAndCreation)
{
    Scene scene;
    auto& compared = scene.built_in(scene.compared).statuses;
    // One status awaits details and the other is settled; both must end at 8, since invalidation
    // discards results whatever their state.
    compared[0].flags = 4;
    compared[1].flags = 0;
    scene.controller.invalidate_pair_results(*scene.a, scene.compared);
    EXPECT_EQ(8u, compared[0].flags);
    EXPECT_EQ(8u, compared[1].flags);
    // The demands are woken once over the association's whole range, not once per status.
    ASSERT_EQ(1u, scene.controller.reactivated.size());
    EXPECT_EQ(scene.compared, scene.controller.reactivated[0].first);
    EXPECT_TRUE(Range2(0, 0, 100, 100) == scene.controller.reactivated[0].second);
    // For the dependent pair the count stays at 1: invalidating it wakes no demand.
    scene.controller.invalidate_pair_results(*scene.a, scene.dependent);
    EXPECT_EQ(1u, scene.controller.reactivated.size());

    // A free dependent slot is reused before one is appended.
    TestController& controller = scene.controller;
    const int p2 = controller.add_pair_record(1, 2, false);
    const int p3 = controller.add_pair_record(2, 1, false);
    // Slot 0 belonged to pair 1; writing -1 marks it free. p2 then takes it, p3 finds none free
    // and gets the appended slot 1, and asking again for p3 returns the same slot instead of
    // another.
    controller.dependent_pairs[0] = -1;
    EXPECT_EQ(0, controller.get_dependent_index(p2));
    EXPECT_EQ(1, controller.get_dependent_index(p3));
    EXPECT_EQ(1, controller.get_dependent_index(p3));
    EXPECT_EQ(1, controller.files_pairs[uint32_t(p3)].dependent_index);

    // resize_excerpts keeps the existing excerpts.
    DiffController::SBuiltInDiffExcerpt* kept = scene.a->built_in_excerpts[0].get();
    controller.resize_excerpts();
    // The address must not change, because references to an excerpt, such as the one behind
    // compared above, are held across the resize. Four pairs and two dependent slots now exist, so
    // new excerpts are added behind the kept ones.
    EXPECT_EQ(kept, scene.a->built_in_excerpts[0].get());
    EXPECT_EQ(4u, scene.a->built_in_excerpts.size());
    EXPECT_EQ(2u, scene.a->dependent_excerpts.size());

    Association* fresh = controller.create_association(99);
    EXPECT_EQ(fresh, controller.find_identified_item(99));
    EXPECT_EQ(99ull, fresh->identifier);
    // There is a slot for each of the three files from the start, but count_sides() is 0 because
    // none holds a side yet.
    EXPECT_EQ(3u, fresh->sides.size());
    EXPECT_EQ(0, fresh->count_sides());
    ASSERT_EQ(4u, fresh->built_in_excerpts.size());
    ASSERT_EQ(2u, fresh->dependent_excerpts.size());
    // Unlike a default excerpt, whose status starts at 8, the status here is 0, so nothing is due
    // for comparison before set-up.
    EXPECT_EQ((Status{0, 0, 0}), fresh->built_in_excerpts[3]->statuses[0]);
    EXPECT_EQ(1u, fresh->built_in_excerpts[3]->statuses.nb_elem());
    EXPECT_FALSE(fresh->built_in_excerpts[3]->changes);
}

// Follows one association through three redefinitions. The events and the list of reactivated
// ranges are never cleared, so the expected counts add up from call to call.
TEST(DiffExcerpts, UpdateAssociation)
{
    Scene scene;
    CombStorage<DiffController::SNewDifferencesEvent> events;
    STextAssociation model;
    model.encapsulation_code = scene.a->encapsulation_code;
    model.secondary_code = scene.a->secondary_code;
    model.flags = 4; // bit 2 alone does not count as a change
    const std::vector<int> pairs = {scene.compared, scene.dependent};
    scene.controller.update_association(*scene.a, false, model, scene.controller, pairs, events);
    EXPECT_EQ(0u, events.nb_elem());
    // The flags stay at 0: with no other difference the update stops before copying anything, bit
    // 2 included.
    EXPECT_EQ(0u, scene.a->flags);

    model.encapsulation_code = 7;
    scene.controller.update_association(*scene.a, false, model, scene.controller, pairs, events);
    EXPECT_EQ(7, scene.a->encapsulation_code);
    // Now that the code differs, the whole description is taken over, and bit 2 comes along with
    // it.
    EXPECT_EQ(4u, scene.a->flags);
    // One event and one reactivation for each of the two pairs passed in.
    ASSERT_EQ(2u, events.nb_elem());
    EXPECT_EQ(2u, scene.controller.reactivated.size());
    EXPECT_EQ(7u, (*scene.built_in(scene.compared).changes)[0].diff_algo());

    model.flags = 2; // ignored from now on: no demand reactivated
    scene.controller.update_association(*scene.a, false, model, scene.controller, pairs, events);
    // Two more events make 4, as both pairs were set up again, while the reactivation count stays
    // at 2.
    EXPECT_EQ(4u, events.nb_elem());
    EXPECT_EQ(2u, scene.controller.reactivated.size());
    EXPECT_TRUE((*scene.built_in(scene.compared).changes)[0].ignored());
}

TEST(DiffExcerpts, PairsSetUpResetAndRebased)
{
    Scene scene;
    auto& compared = scene.built_in(scene.compared);
    // Gives the word a value other than 0, so the check below can tell that the reset cleared it.
    scene.dependent_excerpt().word = 3;
    // With false, the excerpts are emptied: no breakpoints, no change list and a single status at
    // 8. With true, further down, the change list is built again from the sides.
    scene.controller.set_up_pair_in_associations(false, scene.compared, -1);
    scene.controller.set_up_pair_in_associations(false, scene.dependent, 0);
    EXPECT_EQ(0u, compared.breakpoints.nb_elem());
    EXPECT_FALSE(compared.changes);
    EXPECT_EQ((std::vector<Status>{{8, 0, 0}}), statuses_of(compared.statuses));
    EXPECT_EQ(0u, scene.dependent_excerpt().word);
    EXPECT_EQ(1u, scene.dependent_excerpt().statuses.nb_elem());

    // Set up again, then the file's coordinates move: the change list follows
    // the sides' starts when the file's excerpts are rebased.
    scene.controller.set_up_pair_in_associations(true, scene.compared, -1);
    ASSERT_TRUE(compared.changes);
    scene.controller.get_pair_changes(*scene.a, scene.compared);
    auto& seg = scene.controller.segmentation(0);
    // Moving the first coordinate by 5 carries the rest of file 0 along, so the side becomes [5,
    // 105). File 1 does not move, hence the origin (5, 0) and the change from (5, 0) to (105,
    // 100).
    seg.move(seg.begin(), SPositionedTextItem::CoordTraits::key(5));
    scene.controller.rebase_excerpts_of_file(0);
    EXPECT_TRUE(Zub::SPoint2<unsigned long long>(5, 0) == compared.changes->get_origin());
    EXPECT_TRUE(Range2(5, 0, 105, 100) == Range2((*compared.changes)[0]));
    // File 0 is in both pairs, file 1 only in the compared one.
    EXPECT_EQ((std::vector<int>{scene.compared, scene.dependent}),
              scene.controller.pairs_of_file(0));
    EXPECT_EQ((std::vector<int>{scene.compared}), scene.controller.pairs_of_file(1));
}
