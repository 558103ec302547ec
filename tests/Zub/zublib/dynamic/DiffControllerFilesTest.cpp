// What the diff controller keeps per file and pair while comparisons run:
// recorded and combined replacements (against a python3 string oracle),
// busy marks, the judging and carrying of results, excerpts of the text,
// pair clearing, breakpoint look-ups and the position predicates.
#include "tests/Zub/zublib/dynamic/DiffControllerFixture.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"
#include "tests/support/PythonPeer.h"

#include <gtest/gtest.h>
#include <random>
#include <sstream>

using namespace dynobj_test;
using Zub::Differentiation::Seq::IChangeList;
using Zub::Differentiation::Seq::SChange;
using Zub::Differentiation::Seq::TChangeList;

namespace
{
using Action = DiffController::SAction;
using Edit = IChangeList::SReplacement;

// Republishes identifier_counter, so that a test can put the counter just below 2^32 and watch the
// next identifier go past it.
class FilesController : public TestController
{
public:
    using DiffController::identifier_counter;
    using TestController::TestController;
};


// Copies the changes out in index order, so that a test can check the size first and then look at
// single entries.
std::vector<SChange> changes_of(const CombStorage<SChange>& changes)
{
    std::vector<SChange> out;
    for (uint32_t i = 0; i < changes.nb_elem(); ++i)
        out.push_back(changes[i]);
    return out;
}

// The storage is emptied first because one result is refilled between calls to
// check_result_against_edits, which rewrites the list in place.
void set_changes(CombStorage<SChange>& storage, const std::vector<SChange>& changes)
{
    storage.empty();
    for (const SChange& c : changes)
        *storage.new_top() = c;
}

// Checks each line "A len s r i ... | S R I" (replacements applied in turn to
// a string of len labelled items against the one combined replacement) and
// "E s1 r1 a1 s2 r2 a2 | b r a" (two edits of a labelled list against their
// composition); prints "ok N" or the first bad line.
const char* oracle = R"PY(
import sys
def apply(items, s, r, new):
    return items[:s] + new + items[s + r:]
count = 0
fresh = -1
for line in open(sys.argv[1]):
    head, tail = line.split('|')
    words = head.split()
    want = [int(w) for w in tail.split()]
    nums = [int(w) for w in words[1:]]
    if words[0] == 'A':
        n = nums[0]
        orig = list(range(n))
        cur = orig
        for k in range(1, len(nums), 3):
            s, r, i = nums[k:k + 3]
            new = list(range(fresh, fresh - i, -1))
            fresh -= i
            cur = apply(cur, s, r, new)
        S, R, I = want
        good = len(cur) == n - R + I and cur[:S] == orig[:S] and cur[S + I:] == orig[S + R:]
    else:
        s1, r1, a1, s2, r2, a2 = nums
        orig = list(range(40))
        cur = apply(orig, s1, r1, ['x'] * a1)
        cur = apply(cur, s2, r2, ['y'] * a2)
        b, r, a = want
        good = len(cur) == 40 - r + a and cur[:b] == orig[:b] and cur[b + a:] == orig[b + r:]
    if not good:
        print('bad ' + line.strip())
        sys.exit(0)
    count += 1
print('ok %d' % count)
)PY";
} // namespace

// Actions are kept only while a comparison is busy on the file. The first part records one with no
// busy comparison and expects no trace of it; the loop then combines pairs of actions and releases
// them again.
TEST(DiffControllerFiles, RecordActionCombines)
{
    DiffController::SFileInformation info;
    DiffController::record_action(info, Action{1, 2, 3});
    EXPECT_EQ(0u, info.recorded_actions.nb_elem());
    EXPECT_EQ(Action(), info.combined_action);

    struct Case
    {
        // Here n is recorded after (10, 5, 8), which turned the original [10, 15) into [10, 18),
        // and its positions count in that changed text. For (5, 10, 2), n removes 5 untouched
        // items and 5 of the 8 inserted ones: 5 + 5 = 10 original items are gone and 3 + 2 = 5 new
        // ones stand there. For (30, 2, 3), the end 32 was 29 originally, so 29 - 10 = 19 are
        // removed and 33 - 10 = 23 inserted.
        Action n, combined;
    } const cases[] = {{{12, 2, 3}, {10, 5, 9}},  // inside the text C inserted
                       {{5, 10, 2}, {5, 10, 5}},  // starting before C
                       {{30, 2, 3}, {10, 19, 23}}, // after C's end
                       {{15, 5, 1}, {10, 7, 6}}};  // over C's end
    for (const Case& c : cases)
    {
        // The count has to be above zero before the first action, or record_action would drop it
        // as it did above.
        info.busy_comparisons = 1;
        DiffController::record_action(info, Action{10, 5, 8});
        DiffController::record_action(info, c.n);
        EXPECT_EQ(c.combined, info.combined_action);
        ASSERT_EQ(2u, info.recorded_actions.nb_elem());
        EXPECT_EQ((Action{10, 5, 8}), info.recorded_actions[0]);
        EXPECT_EQ(c.n, info.recorded_actions[1]);
        // With the count back at zero, the release clears both the list and the combined action,
        // so the next case starts from nothing.
        info.busy_comparisons = 0;
        DiffController::release_idle_file(info);
        EXPECT_EQ(0u, info.recorded_actions.nb_elem());
        EXPECT_EQ(Action(), info.combined_action);
    }
}

// Writes random edits with the answers of record_action and compose_edits as text lines, then lets
// the script replay them on lists of labelled items. The labels make a kept item distinguishable
// from an inserted one, so a combined replacement that is too narrow is caught.
TEST(DiffControllerFiles, CombinedActionAndEditCompositionAgainstPython)
{
    // The fixed seed gives the same edits on each run, so a bad line printed by the script can be
    // reproduced.
    std::mt19937_64 rng(157);
    std::ostringstream input;
    for (int sequence = 0; sequence < 10000; ++sequence)
    {
        DiffController::SFileInformation info;
        info.busy_comparisons = 1;
        long long length = 1 + (long long)(rng() % 60);
        input << "A " << length;
        const int steps = 1 + int(rng() % 8);
        for (int k = 0; k < steps; ++k)
        {
            // A start equal to the length is allowed, which covers insertion at the very end. The
            // removed count then has at most length - s as its limit, and the + 1 keeps the
            // divisor above zero even when the text has become empty.
            const long long s = (long long)(rng() % (unsigned long long)(length + 1));
            const long long r = (long long)(rng() % (unsigned long long)(length - s + 1));
            const long long i = (long long)(rng() % 7);
            DiffController::record_action(info, Action{s, r, i});
            // Positions refer to the text as the earlier actions left it, so the length must
            // follow each step before the next start is drawn.
            length += i - r;
            input << ' ' << s << ' ' << r << ' ' << i;
        }
        const Action& c = info.combined_action;
        input << " | " << c.start << ' ' << c.removed << ' ' << c.inserted << '\n';
    }
    for (int pair = 0; pair < 10000; ++pair)
    {
        // With s1 at most 19 and r1 at most 5, the first edit stays within the 40 items that the
        // script uses for its E lines.
        const uint32_t s1 = uint32_t(rng() % 20), r1 = uint32_t(rng() % 6), a1 = uint32_t(rng() % 6);
        // The second edit is drawn against the length after the first one, between 35 and 45
        // items, because its position counts in the already edited list.
        const uint32_t n = 40 - r1 + a1;
        const uint32_t s2 = uint32_t(rng() % (n + 1));
        const uint32_t r2 = uint32_t(rng() % (n - s2 + 1)), a2 = uint32_t(rng() % 6);
        // The result is one edit of the original list. Take (2, 1, 3) and then (4, 2, 1): the
        // first leaves its new items at [2, 5), the second removes the last of them and one
        // original item. That makes 1 + 1 = 2 removed and 3 - 1 + 1 = 3 inserted at 2.
        const Edit e = DiffController::compose_edits(Edit{s1, r1, a1}, Edit{s2, r2, a2});
        input << "E " << s1 << ' ' << r1 << ' ' << a1 << ' ' << s2 << ' ' << r2 << ' ' << a2
              << " | " << e.first << ' ' << e.removed << ' ' << e.inserted << '\n';
    }
    // The script leaves with status 0 even after a bad line, so the verdict is the printed line.
    // The expected count is 10000 action sequences plus 10000 edit pairs; a smaller number would
    // mean that lines were lost.
    const auto lines = vindle_test::run_python(oracle, input.str());
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("ok 20000", lines[0]);
    // The composition of the Part's example, and an empty first edit.
    EXPECT_EQ((Edit{2, 2, 3}), DiffController::compose_edits(Edit{2, 1, 3}, Edit{4, 2, 1}));
    // An empty first edit must leave the second as it is; its own position may not widen the
    // result.
    EXPECT_EQ((Edit{7, 1, 0}), DiffController::compose_edits(Edit{}, Edit{7, 1, 0}));
}

// File 0 takes part in both pairs, so its busy count reaches 2 while files 1 and 2 have one pair
// each. What is kept for a file may go only when its last comparison ends, which is checked by
// ending the two in turn.
TEST(DiffControllerFiles, BusyMarksAndIdleRelease)
{
    TestController controller(3);
    const int compared = controller.add_pair_record(0, 1, false);
    const int dependent = controller.add_pair_record(0, 2, true);
    Association* a = controller.create_association(1);
    loose_side(*a, 0, 0, 10);
    loose_side(*a, 1, 0, 10);
    loose_side(*a, 2, 0, 10);
    controller.set_up_excerpts(*a, compared, -1);
    controller.set_up_excerpts(*a, dependent, 0);
    // Only file 0 gets a text; file 1 stays without one for the check near the end that no excerpt
    // is made for it.
    controller.files[0].text = new ZubDescStrTextEnumerator(ZubDescStr("hello"));

    DiffController::SComparisonScope scope;
    scope.association = a;
    scope.pair = uint32_t(compared);
    // Marking a scope does two things: it sets the busy bit in the status of the association's
    // excerpt and raises the count of both files of the pair.
    controller.set_busy(scope, true);
    EXPECT_NE(0u, a->built_in_excerpts[0]->statuses[0].flags & Status::busy_bit);
    EXPECT_EQ(1, controller.files[0].busy_comparisons);
    EXPECT_EQ(1, controller.files[1].busy_comparisons);
    EXPECT_EQ(0, controller.files[2].busy_comparisons);

    // The dependent scope marks the dependent excerpt only.
    DiffController::SComparisonScope dep = scope;
    // The pair field holds the pair index and the dependent bit together, so the bit has to be
    // added to the index and not put in its place.
    dep.pair = uint32_t(dependent) | DiffController::SComparisonScope::dependent_bit;
    controller.set_busy(dep, true);
    EXPECT_NE(0u, a->dependent_excerpts[0]->statuses[0].flags & Status::busy_bit);
    EXPECT_EQ(0u, a->built_in_excerpts[1]->statuses[0].flags & Status::busy_bit);
    EXPECT_EQ(2, controller.files[0].busy_comparisons);

    // The second request returns the same object, so the excerpt is made once and then kept with
    // the file while comparisons run.
    auto excerpt = controller.get_text_excerpt(0);
    ASSERT_TRUE(excerpt);
    EXPECT_EQ(excerpt.pointer(), controller.get_text_excerpt(0).pointer());
    EXPECT_EQ(5u, excerpt->get_length());
    // Recorded while two comparisons are busy on file 0, so that there is something to lose when
    // the count reaches zero.
    DiffController::record_action(controller.files[0], Action{1, 1, 2});
    // Ending the first comparison takes file 1 to zero but file 0 only from 2 to 1.
    controller.set_busy(scope, false);
    EXPECT_EQ(0u, a->built_in_excerpts[0]->statuses[0].flags & Status::busy_bit);
    EXPECT_EQ(0, controller.files[1].busy_comparisons);
    // File 0 still has the dependent comparison: nothing released.
    EXPECT_EQ(1u, controller.files[0].recorded_actions.nb_elem());
    EXPECT_TRUE(controller.files[0].text_excerpt);
    // This takes file 0 to zero, and set_busy itself then releases the actions, the combined
    // action and the excerpt; no separate call is needed.
    controller.set_busy(dep, false);
    EXPECT_EQ(0u, a->dependent_excerpts[0]->statuses[0].flags & Status::busy_bit);
    EXPECT_EQ(0u, controller.files[0].recorded_actions.nb_elem());
    EXPECT_EQ(Action(), controller.files[0].combined_action);
    EXPECT_FALSE(controller.files[0].text_excerpt);
    // A new excerpt after the release; none for a file without text.
    EXPECT_NE(excerpt.pointer(), controller.get_text_excerpt(0).pointer());
    EXPECT_FALSE(controller.get_text_excerpt(1));
    EXPECT_EQ(controller.files[0].text.pointer(), controller.get_file_text(0).pointer());
    controller.set_file_tracking(1, true);
    EXPECT_TRUE(controller.files[1].tracking);
}

// A result was computed on the text as it was when the comparison began.
// check_result_against_edits decides from the recorded actions whether it is still of use, and if
// so rewrites its range and changes in place to positions in the edited text.
TEST(DiffControllerFiles, ResultsJudgedAndCarried)
{
    using Result = Zub::Differentiation::Seq::ResultSpace::SAssociationChanges;
    FilesController controller(2);
    const int p = controller.add_pair_record(0, 1, false);
    Association* a = controller.create_association(1);
    loose_side(*a, 0, 0, 200);
    loose_side(*a, 1, 0, 200);
    controller.set_up_excerpts(*a, p, -1);
    auto& file = controller.files[0];
    file.busy_comparisons = 1;

    // The half rule: K = [0, R) against L = [0, 100).
    for (long long overlap : {49, 50, 51})
    {
        // The previous turn left the count at zero, so its action is cleared here. Otherwise the
        // overlaps of successive turns would be combined.
        DiffController::release_idle_file(file);
        file.busy_comparisons = 1;
        // As many items are inserted as removed, so the length stays the same and only the size of
        // the overlap decides. An edit over 49 of the 100 items drops the result, one over 50
        // keeps it: the limit itself counts as enough.
        DiffController::record_action(file, Action{0, overlap, overlap});
        Result result;
        result.range = Range2(0, 0, 100, 100);
        bool valid = false;
        controller.check_result_against_edits(*a, p, result, valid);
        EXPECT_EQ(overlap >= 50, valid) << overlap;
        file.busy_comparisons = 0;
    }

    // Carried: (40, 60, 10) merges the touched change, an empty action is
    // skipped; the range follows the edit.
    DiffController::release_idle_file(file);
    file.busy_comparisons = 1;
    // The action turns [40, 100) of file 0 into [40, 50), so the range there shrinks from 100 to
    // 50 while file 1 keeps its 95. The change at (60, 55) is swallowed. The merged change starts
    // at 40 and, behind the first change with its shift of -5, at 35 in file 1; it runs to the end
    // of the range on both sides.
    DiffController::record_action(file, Action{40, 60, 10});
    DiffController::record_action(file, Action{30, 0, 0});
    Result result;
    result.range = Range2(0, 0, 100, 95);
    set_changes(result.changes, {SChange(10, 10, 20, 15), SChange(60, 55, 70, 65)});
    bool valid = false;
    controller.check_result_against_edits(*a, p, result, valid);
    ASSERT_TRUE(valid);
    EXPECT_TRUE(Range2(0, 0, 50, 95) == result.range);
    const auto changes = changes_of(result.changes);
    ASSERT_EQ(2u, changes.size());
    EXPECT_EQ(SChange(10, 10, 20, 15), changes[0]);
    // The positions are compared through a copy built with 0, as the merged change itself carries
    // a detail level and a request for details, which the next two checks look at.
    EXPECT_TRUE(SChange(40, 35, 50, 95).is_same_change(SChange(changes[1], 0)));
    EXPECT_TRUE(changes[1].needs_details());
    EXPECT_EQ(1u, changes[1].detail_level());

    // An action after the carried range changes nothing; a later one inside
    // it merges the changes it touches.
    file.busy_comparisons = 0;
    DiffController::release_idle_file(file);
    file.busy_comparisons = 1;
    DiffController::record_action(file, Action{40, 60, 10});
    DiffController::record_action(file, Action{150, 0, 5});
    // This position counts in the text after the first two actions. [2, 5) becomes [2, 3) in file
    // 0 against the untouched [2, 5) in file 1, and everything behind it in file 0 moves by -2:
    // the change at 10 goes to 8, the merged one from [40, 50) to [38, 48), and the range end from
    // 50 to 48.
    DiffController::record_action(file, Action{2, 3, 1});
    // The previous check rewrote the result, so both the range and the changes have to be set
    // again before the next one.
    result.range = Range2(0, 0, 100, 95);
    set_changes(result.changes, {SChange(10, 10, 20, 15), SChange(60, 55, 70, 65)});
    controller.check_result_against_edits(*a, p, result, valid);
    ASSERT_TRUE(valid);
    EXPECT_TRUE(Range2(0, 0, 48, 95) == result.range);
    ASSERT_EQ(3u, result.changes.nb_elem());
    EXPECT_TRUE(SChange(2, 2, 3, 5).is_same_change(SChange(result.changes[0], 0)));
    EXPECT_TRUE(result.changes[0].needs_details());
    EXPECT_EQ(SChange(8, 10, 18, 15), result.changes[1]);
    EXPECT_TRUE(SChange(38, 35, 48, 95).is_same_change(SChange(result.changes[2], 0)));

    // Dropped by an insertion elsewhere: the range is to be compared again.
    file.busy_comparisons = 0;
    DiffController::release_idle_file(file);
    file.busy_comparisons = 1;
    DiffController::record_action(file, Action{150, 0, 5});
    // The overlap of 49 above dropped a result too, so the flags and the list are cleared to make
    // sure that what is seen below comes from this call.
    a->built_in_excerpts[0]->statuses[0].flags = 0;
    controller.reactivated.clear();
    result.range = Range2(0, 0, 100, 100);
    controller.check_result_against_edits(*a, p, result, valid);
    EXPECT_FALSE(valid);
    EXPECT_NE(0u, a->built_in_excerpts[0]->statuses[0].flags & Status::must_compare_bit);
    ASSERT_EQ(1u, controller.reactivated.size());
    EXPECT_EQ(p, controller.reactivated[0].first);
    EXPECT_TRUE(Range2(0, 0, 100, 100) == controller.reactivated[0].second);
}

// Covers the identifier counter, the end sentinel of a file, and the clearing of a pair, which has
// to take its positions out of both files' segmentations but leave the sentinel alone.
TEST(DiffControllerFiles, IdentifiersSentinelAndPairClearing)
{
    FilesController controller(2);
    EXPECT_EQ(1u, controller.next_identifier());
    // The counter is set to 2^32 - 1, so the next identifier is 2^32 and would come out as 0 if it
    // were cut to 32 bits.
    controller.identifier_counter = 4294967295ull;
    EXPECT_EQ(4294967296ull, controller.next_identifier());

    // Setting up the file registers its end sentinel at 2^62 - 1, with no owner. It counts as one
    // registered position, which is why file 0 starts at 1.
    DiffController::set_up_file(controller.files[0], 0);
    const auto& sentinel = controller.files[0].end_sentinel;
    EXPECT_TRUE(sentinel.is_registered());
    EXPECT_EQ(4611686018427387903ull, SPositionedTextItem::absolute_position(sentinel));
    EXPECT_EQ(nullptr, sentinel.coordinate().owner());
    EXPECT_EQ(1u, controller.count(0));

    const int p = controller.add_pair_record(0, 1, false);
    auto& pair = controller.files_pairs[uint32_t(p)];
    auto* link = new Link();
    place(link->first_side, 4);
    place(link->second_side, 5);
    pair.links.AddTail(link);
    // The two sides of a link belong to different files, so each is registered with the
    // segmentation of its own file.
    controller.segmentation(0).register_position(&link->first_side);
    controller.segmentation(1).register_position(&link->second_side);
    // Active and inactive demands live in separate lists, and both must be emptied, so each gets
    // one demand with a start and an end in file 1.
    for (auto* list : {&pair.active_demands, &pair.inactive_demands})
    {
        auto* demand = new Demand();
        place(demand->start, 1);
        place(demand->end, 3);
        list->AddTail(demand);
        controller.segmentation(1).register_position(&demand->start);
        controller.segmentation(1).register_position(&demand->end);
    }
    // The receiver is a local object that the pair's list merely refers to, so clearing may unlink
    // it but must not delete it. It overrides nothing, because only its place in the list matters
    // here.
    struct Receiver : DiffController::DiffEvents
    {
    } receiver;
    pair.receivers.AddTail(&receiver);
    // The markers get a value other than -1, so that the reset by the clearing can be seen.
    pair.marker_a = pair.marker_b = 3;
    // One link side plus two positions for each of the two demands.
    EXPECT_EQ(5u, controller.count(1));
    DiffController::clear_files_pair(pair);
    EXPECT_EQ(1u, controller.count(0)); // the sentinel stays
    EXPECT_EQ(0u, controller.count(1));
    EXPECT_TRUE(pair.links.is_empty() && pair.active_demands.is_empty() &&
                pair.inactive_demands.is_empty() && pair.receivers.is_empty());
    EXPECT_EQ(-1, pair.first_file);
    EXPECT_EQ(-1, pair.second_file);
    EXPECT_EQ(-1, pair.marker_a);
    EXPECT_EQ(-1, pair.marker_b);
}

// Checks the look-up of breakpoints by index and then the position predicates. In the predicate
// part one property is changed at a time and put back before the next, so that a failure points to
// a single property.
TEST(DiffControllerFiles, BreakpointsAndPredicates)
{
    TestController controller(2);
    const int p = controller.add_pair_record(0, 1, false);
    Association* a = controller.create_association(1);
    add_side(controller, *a, 0, 10, 50);
    add_side(controller, *a, 1, 20, 70);
    controller.set_up_excerpts(*a, p, -1);
    add_link(controller, *a, p, 30, 44, 2);
    using P = Zub::SPoint2<unsigned long long>;
    // Index -1 gives the starts of the two sides, the indices from 0 give the links, and the index
    // after the last link gives the ends. With one link that is index 1.
    EXPECT_TRUE(P(10, 20) == controller.get_breakpoint_positions(*a, p, -1));
    EXPECT_TRUE(P(30, 44) == controller.get_breakpoint_positions(*a, p, 0));
    EXPECT_TRUE(P(50, 70) == controller.get_breakpoint_positions(*a, p, 1));

    Side side, other;
    struct Case
    {
        // The side is [s, e) and the range [rs, re). A side with items is at the limits only when
        // both ends agree, and [10, 25) strictly contains [10, 20) although they share a start. An
        // empty side at 10 is at the limits as soon as it touches either end, as with [10, 15) or
        // [5, 10), and is strictly contained only when it lies inside, as in [5, 15).
        unsigned long long s, e, rs, re;
        bool at_limits, strictly_contains;
    } const cases[] = {
        {10, 20, 10, 20, true, false},  {10, 20, 5, 25, false, true},
        {10, 20, 10, 25, false, true},  {10, 20, 12, 20, false, false},
        {10, 10, 10, 15, true, false},  {10, 10, 5, 10, true, false},
        {10, 10, 5, 15, false, true},   {10, 10, 11, 12, false, false},
    };
    for (const Case& c : cases)
    {
        place(side.start, c.s);
        place(side.end, c.e);
        const Zub::SRange1<unsigned long long> range(c.rs, c.re);
        EXPECT_EQ(c.at_limits, DiffController::range_is_at_side_limits(range, side)) << c.rs;
        EXPECT_EQ(c.strictly_contains, DiffController::range_strictly_contains_side(range, side))
            << c.rs;
    }
    place(side.start, 1);
    place(side.end, 2);
    place(other.start, 1);
    place(other.end, 2);
    EXPECT_TRUE(DiffController::sides_are_equal(side, other));
    // The values count for equality but not for the comparison of positions.
    other.values[1] = 4;
    EXPECT_TRUE(DiffController::sides_have_same_positions(side, other));
    EXPECT_FALSE(DiffController::sides_are_equal(side, other));
    // The value is put back first, so that the inapplicable bit is the only difference left.
    other.values[1] = side.values[1];
    other.flags = Side::inapplicable_bit;
    EXPECT_FALSE(DiffController::sides_are_equal(side, other));
    other.flags = Side::automatic_bit; // not compared
    EXPECT_TRUE(DiffController::sides_are_equal(side, other));
    EXPECT_TRUE(DiffController::side_is_placed(side));
    // The largest 64-bit value marks a position as not placed. One such end is enough for the
    // whole side to count as not placed.
    place(other.end, ~0ull);
    EXPECT_FALSE(DiffController::side_is_placed(other));
    EXPECT_FALSE(DiffController::sides_have_same_positions(side, other));

    Association x, y;
    x.flags = y.flags = 1;
    EXPECT_TRUE(DiffController::same_codes_and_flags(x, y));
    y.flags = 1 | 4; // bit 2 is not compared
    EXPECT_TRUE(DiffController::same_codes_and_flags(x, y));
    y.secondary_code = 3;
    EXPECT_FALSE(DiffController::same_codes_and_flags(x, y));
    // The codes agree again, so the flags alone, 2 against 1, must make the difference.
    y.secondary_code = x.secondary_code;
    y.flags = 2;
    EXPECT_FALSE(DiffController::same_codes_and_flags(x, y));

    Link l1, l2;
    place(l1.first_side, 3);
    place(l1.second_side, 4);
    place(l2.first_side, 3);
    place(l2.second_side, 4);
    EXPECT_TRUE(DiffController::items_have_same_positions(l1, l2));
    EXPECT_TRUE(DiffController::item_is_placed(l1));
    place(l2.second_side, ~0ull);
    EXPECT_FALSE(DiffController::items_have_same_positions(l1, l2));
    EXPECT_FALSE(DiffController::item_is_placed(l2));
}

// Maps a stretch of one file to the other through the changes of an association. Behind the single
// change, which pairs 10 items with 15, positions in file 1 are 5 higher, which is also why the
// sides are 100 and 105 long.
TEST(DiffControllerFiles, RangesMappedThroughAPair)
{
    TestController controller(3);
    const int p = controller.add_pair_record(0, 1, false);
    Association* a = controller.create_association(1);
    add_side(controller, *a, 0, 0, 100);
    add_side(controller, *a, 1, 0, 105);
    controller.set_up_excerpts(*a, p, -1);
    auto& changes = a->built_in_excerpts[0]->changes;
    changes = new TChangeList();
    changes->append(SChange(10, 10, 20, 25));
    changes->set_origin({0, 0}, true);

    const int files[2] = {0, 1};
    struct Case
    {
        // The stretch [a, b) lies in the given file, while want lists file 0 before file 1
        // whichever way the walk goes. So [30, 40) of file 0 meets [35, 45) of file 1 in both
        // directions. A stretch inside the change, [12, 15), has no exact partner: it keeps its
        // own limits, gets the whole [10, 25) on the other side and counts no association.
        int file;
        unsigned long long a, b;
        Range2 want;
        uint32_t associations;
    } const cases[] = {
        {0, 30, 40, Range2(30, 35, 40, 45), 1},
        {0, 12, 15, Range2(12, 10, 15, 25), 0}, // inside the change
        {1, 35, 45, Range2(30, 35, 40, 45), 1},
    };
    for (const Case& c : cases)
    {
        DiffController::SAssociationWalk walk;
        DiffController::init_association_walk(walk, &controller, c.file, p, files, a, nullptr,
                                              c.a);
        // Set after init_association_walk, which puts its own end into the walk.
        walk.end = c.b;
        const auto m = controller.map_range_through_pair(walk);
        EXPECT_TRUE(c.want == m.range) << c.a;
        // The list exists even when it is empty, as for the stretch inside the change. Only a pair
        // without an applicable side gives none at all.
        ASSERT_TRUE(m.associations);
        EXPECT_EQ(c.associations, m.associations->nb_elem()) << c.a;
    }

    // The walk ends at the association's side end, or at the next one's start.
    DiffController::SAssociationWalk walk;
    DiffController::init_association_walk(walk, &controller, 0, p, files, a, nullptr, 0);
    EXPECT_EQ(100u, walk.end);
    Association* next = controller.create_association(2);
    // The next association starts at 120, behind the end of the current side at 100, and the walk
    // then runs on to 120 across the gap.
    add_side(controller, *next, 0, 120, 130);
    DiffController::init_association_walk(walk, &controller, 0, p, files, a, next, 0);
    EXPECT_EQ(120u, walk.end);

    // No applicable side in the pair: all zeros, no associations.
    Association* other = controller.create_association(3);
    // The side in file 2 lies outside the pair, and the one in file 0 is marked inapplicable, so
    // nothing is left to map through.
    add_side(controller, *other, 2, 0, 10);
    add_side(controller, *other, 0, 0, 10, nullptr, Side::inapplicable_bit);
    DiffController::init_association_walk(walk, &controller, 0, p, files, other, nullptr, 0);
    const auto m = controller.map_range_through_pair(walk);
    EXPECT_TRUE(Range2() == m.range);
    EXPECT_FALSE(m.associations);
}

// Runs collect_mapped_ranges with a scripted selector and a scripted advance, so that it is known
// in advance which steps are kept and how far the two bounding ranges grow.
TEST(DiffControllerFiles, MappedRangesCollected)
{
    TestController controller(2);
    const int p = controller.add_pair_record(0, 1, false);
    Association* a = controller.create_association(1);
    add_side(controller, *a, 0, 0, 100);
    add_side(controller, *a, 1, 0, 100);
    controller.set_up_excerpts(*a, p, -1);
    a->built_in_excerpts[0]->changes = new TChangeList();

    // Steps of ten items from 0 (the step at 40 empty); answers by step.
    struct Selector : DiffController::IMappedRangeSelector
    {
        void select(int, const DiffController::SMappedRange& m, bool& x, bool& y) override
        {
            // The step number comes from the mapped start in file 0, so the answers depend on the
            // position and not on how often or in which order the selector is asked.
            const auto k = m.range.start[0] / 10;
            x = k == 0 || k == 3 || k == 4 || k == 5; // (true, true) for 0, 4
            y = k == 0 || k == 2 || k == 4;           // (false, false) for 1, 6, 7
        }
    } selector;
    struct Advance : DiffController::IWalkAdvance
    {
        void advance(DiffController::SAssociationWalk& w) override
        {
            w.start += 10;
            // The step at 40 is empty, but the start still moves on by ten, so the following step
            // begins at 50.
            w.end = w.start == 40 ? 40 : w.start + 10;
        }
    } advance;
    const int files[2] = {0, 1};
    DiffController::SAssociationWalk walk, end;
    DiffController::init_association_walk(walk, &controller, 0, p, files, a, nullptr, 0);
    walk.end = 10;
    end = walk;
    // The end walk is a copy of the first step moved to 80. The walk is left standing there, as
    // the check with walks_are_at_same_step shows.
    end.start = 80;
    end.end = 90;
    Range2 bounding; // empty on both sides
    DiffController::SMappedRanges collection;
    controller.collect_mapped_ranges(walk, end, selector, 2, bounding, advance, collection);
    ASSERT_EQ(4u, collection.ranges.nb_elem());
    // Steps 0 and 4, answered (true, true), are kept, and the mixed answers at 2, 3 and 5 are not.
    // Of the steps answered (false, false), 1 and 6 are kept but 7 is not, with 2 passed to the
    // call. The last range kept ends at 70, which gives the bounding range.
    const unsigned long long starts[] = {0, 10, 40, 60};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(starts[i], collection.ranges[i].range.start[0]) << i;
    EXPECT_TRUE(Range2(0, 0, 70, 70) == collection.bounding);
    EXPECT_TRUE(Range2(0, 0, 70, 70) == bounding);
    EXPECT_TRUE(DiffController::walks_are_at_same_step(walk, end));

    // The caller's range ignores ranges empty on both sides.
    bounding = Range2(45, 45, 45, 45);
    // The step at 40 is empty on both sides and is still collected. The collection's own bounding
    // range takes its position, while the caller's stays at 45.
    DiffController::SMappedRanges only_empty;
    DiffController::init_association_walk(walk, &controller, 0, p, files, a, nullptr, 40);
    walk.end = 40;
    end = walk;
    end.start = 50;
    end.end = 60;
    controller.collect_mapped_ranges(walk, end, selector, 0, bounding, advance, only_empty);
    ASSERT_EQ(1u, only_empty.ranges.nb_elem());
    EXPECT_TRUE(Range2(40, 40, 40, 40) == only_empty.bounding);
    EXPECT_TRUE(Range2(45, 45, 45, 45) == bounding);
}

namespace
{
// Positional comparison of a[a0, a1) with b[b0, b1): runs of differing items,
// the length difference joining the last run.
std::vector<SChange> positional(const std::string& a, const std::string& b, Range2 r)
{
    // The list comes out in ascending order without overlaps, and what lies outside the changes is
    // equal item by item. The test below relies on that when it checks the stretches between
    // changes.
    std::vector<SChange> out;
    const unsigned long long n = r.end[0] - r.start[0], m = r.end[1] - r.start[1];
    const unsigned long long common = std::min(n, m);
    unsigned long long i = 0;
    while (i < common)
    {
        if (a[r.start[0] + i] == b[r.start[1] + i])
        {
            ++i;
            continue;
        }
        unsigned long long j = i;
        while (j < common && a[r.start[0] + j] != b[r.start[1] + j])
            ++j;
        out.push_back(SChange(r.start[0] + i, r.start[1] + i, r.start[0] + j, r.start[1] + j));
        i = j;
    }
    if (n != m)
    {
        // A run that reaches the end of the common part is taken back, because the change added
        // below covers it again together with the surplus items.
        if (!out.empty() && out.back().end[0] == r.start[0] + common)
            out.pop_back(), i = out.empty() ? 0 : i;
        // Goes back to the start of the differing items at the end of the common part. For "abb"
        // against "aa" the common length is 2, the items at 1 differ, and from ends at 1, giving
        // one change from (1, 1) to (3, 2). If the last common items agree, from stays at the
        // common length and the change holds only the surplus.
        unsigned long long from = common;
        while (from > 0 && a[r.start[0] + from - 1] != b[r.start[1] + from - 1])
            --from;
        out.push_back(SChange(r.start[0] + from, r.start[1] + from, r.end[0], r.end[1]));
    }
    return out;
}
} // namespace

// Takes a correct result for two random texts, edits the texts while recording the same edits, and
// lets the controller carry the result over. Whatever it keeps must then be a correct comparison
// of the edited texts, whichever file was edited and in whatever order.
TEST(DiffControllerFiles, CarriedResultsAgreeWithTheEditedTexts)
{
    using Result = Zub::Differentiation::Seq::ResultSpace::SAssociationChanges;
    std::mt19937_64 rng(1570);
    int kept = 0;
    for (int sequence = 0; sequence < 10000; ++sequence)
    {
        TestController controller(2);
        const int p = controller.add_pair_record(0, 1, false);
        std::string texts[2];
        for (auto& t : texts)
            for (int k = 0, n = 20 + int(rng() % 20); k < n; ++k)
                t.push_back("ab"[rng() % 2]);
        Association* a = controller.create_association(1);
        loose_side(*a, 0, 0, texts[0].size());
        loose_side(*a, 1, 0, texts[1].size());
        controller.set_up_excerpts(*a, p, -1);

        Result result;
        const unsigned long long s0 = rng() % 10, s1 = rng() % 10;
        // A start is at most 9 and a length at most 11, so the range ends at 20 or before and fits
        // the shortest possible text of 20 items.
        result.range = Range2(s0, s1, s0 + 4 + rng() % 8, s1 + 4 + rng() % 8);
        // Computed before the edits, as a comparison that began on the older texts would have
        // done.
        set_changes(result.changes, positional(texts[0], texts[1], result.range));
        for (auto& info : {&controller.files[0], &controller.files[1]})
            info->busy_comparisons = 1;
        for (int k = 0, n = 1 + int(rng() % 3); k < n; ++k)
        {
            const int f = int(rng() % 2);
            std::string& t = texts[f];
            const long long s = (long long)(rng() % (t.size() + 1));
            const long long r = (long long)(rng() % std::min<size_t>(t.size() - size_t(s) + 1, 9));
            std::string inserted;
            for (int i = 0, m = int(rng() % 9); i < m; ++i)
                inserted.push_back("ab"[rng() % 2]);
            // The text and the record must get exactly the same replacement, with its start
            // counted in the text as it is at this moment.
            t.replace(size_t(s), size_t(r), inserted);
            DiffController::record_action(controller.files[uint32_t(f)],
                                          Action{s, r, (long long)inserted.size()});
        }
        // Written before the check, because check_result_against_edits overwrites the range and
        // the changes; the state after it is appended later.
        std::ostringstream dump;
        dump << "range " << result.range.start[0] << "," << result.range.start[1] << "-"
             << result.range.end[0] << "," << result.range.end[1] << " changes";
        for (uint32_t i = 0; i < result.changes.nb_elem(); ++i)
            dump << " (" << result.changes[i].start[0] << "," << result.changes[i].start[1] << ","
                 << result.changes[i].end[0] << "," << result.changes[i].end[1] << ")";
        for (int f = 0; f < 2; ++f)
            for (uint32_t i = 0; i < controller.files[uint32_t(f)].recorded_actions.nb_elem(); ++i)
            {
                const auto& x = controller.files[uint32_t(f)].recorded_actions[i];
                dump << " f" << f << "(" << x.start << "," << x.removed << "," << x.inserted << ")";
            }
        bool valid = false;
        controller.check_result_against_edits(*a, p, result, valid);
        // A dropped result makes no statement about the texts, so there is nothing to compare. The
        // count after the loop makes sure that enough sequences get past this point.
        if (!valid)
            continue;
        ++kept;
        dump << " -> " << result.range.start[0] << "," << result.range.start[1] << "-"
             << result.range.end[0] << "," << result.range.end[1] << " changes";
        for (uint32_t i = 0; i < result.changes.nb_elem(); ++i)
            dump << " (" << result.changes[i].start[0] << "," << result.changes[i].start[1] << ","
                 << result.changes[i].end[0] << "," << result.changes[i].end[1] << ")";
        // Outside the changes, the carried result pairs equal stretches.
        unsigned long long at[2] = {result.range.start[0], result.range.start[1]};
        // Checked before the texts are cut up, since a range reaching beyond an edited text is
        // wrong whatever its changes say.
        ASSERT_LE(result.range.end[0], texts[0].size()) << sequence;
        ASSERT_LE(result.range.end[1], texts[1].size()) << sequence;
        // Between two changes the stretches must be equally long and have the same letters. The
        // ASSERT leaves only the lambda, so the walk over the remaining changes goes on after a
        // failure.
        auto check_gap = [&](unsigned long long e0, unsigned long long e1) {
            ASSERT_EQ(e0 - at[0], e1 - at[1]) << sequence << " " << dump.str();
            EXPECT_EQ(texts[0].substr(at[0], e0 - at[0]), texts[1].substr(at[1], e1 - at[1]))
                << sequence;
        };
        for (uint32_t i = 0; i < result.changes.nb_elem(); ++i)
        {
            const SChange& c = result.changes[i];
            check_gap(c.start[0], c.start[1]);
            at[0] = c.end[0];
            at[1] = c.end[1];
        }
        // The stretch behind the last change, or the whole range when there are no changes.
        check_gap(result.range.end[0], result.range.end[1]);
    }
    // Guards against a check that passes because nearly every result was dropped: more than 1000
    // of the 10000 must have been kept and compared.
    EXPECT_GT(kept, 1000);
}
