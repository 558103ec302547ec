// Change lists: pending shifts against a model, splice with its limit errors,
// replace_range, merge_for_text_splice followed by shift_for_text_splice.
#include "Zub/zublib/sequence/TChangeList.h"

#include "Zub/zublib/sequence/ChangeListReplacementLimits.h"
#include "tests/support/ZubTestText.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace
{

using namespace Zub::Differentiation::Seq;
using vindle_test::thrown_by;
using Zub::SRange1;
using Zub::SRange2;

// Reads through operator[], which answers coordinates with the pending shifts applied, so the
// result can be compared with a model whether or not the shifts have been flushed.
std::vector<SChange> changes_of(const IChangeListConst& list)
{
    std::vector<SChange> out;
    for (unsigned long i = 0; i < list.nb_elem(); ++i)
        out.push_back(list[i]);
    return out;
}

// A fatal assertion in a helper returns from the helper only, so after a failed append the calling
// test goes on with a shorter list.
void fill(TChangeList& list, const std::vector<SChange>& changes)
{
    for (const SChange& c : changes)
        ASSERT_GE(list.append(c), 0);
}

// Changes handed to replace_range.
struct VectorChanges : IObjArrayConst<SChange, unsigned long>
{
    // Holds its own copy of the changes, so it must outlive the replace_range call that is given
    // its address.
    explicit VectorChanges(std::vector<SChange> c) : changes(std::move(c)) {}
    SChange operator[](unsigned long i) const override { return changes[i]; }
    uint32_t nb_elem() const override { return uint32_t(changes.size()); }
    std::vector<SChange> changes;
};

// Side 0 edits with collapse: points inside the removed stretch land on its
// position, later points move; side 1 never moves.
TEST(TChangeList, ShiftForTextSpliceMatchesAModelWhateverThePendingState)
{
    std::mt19937 rng(7);
    TChangeList list;
    std::vector<SChange> model;
    unsigned long long pos = 0;
    for (int i = 0; i < 40; ++i)
    {
        // Gaps and lengths can both be zero, so the list also holds empty changes, touching
        // changes and several points at one position.
        pos += rng() % 10;
        unsigned long long len = rng() % 6;
        model.emplace_back(pos, pos, pos + len, pos + len);
        pos += len;
    }
    fill(list, model);
    for (int step = 0; step < 300; ++step)
    {
        const unsigned long long p = rng() % (pos + 10);
        const unsigned long long r = rng() % 3 == 0 ? 0 : rng() % 15;
        const long long ins = rng() % 12;
        // First point at or after p; second point after the collapsed ones.
        unsigned long n = 2 * model.size();
        // Points are numbered across the list: even k is the start of change k / 2 and odd k its
        // end, so point 5 is the end of change 2. The shift calls take indices in this numbering,
        // not change indices.
        auto point = [&](unsigned long k)
        { return (k & 1) ? model[k / 2].end[0] : model[k / 2].start[0]; };
        unsigned long k1 = 0;
        while (k1 < n && point(k1) < p)
            ++k1;
        unsigned long k2 = k1;
        while (k2 < n && point(k2) <= p + r)
            ++k2;
        bool moves = !model.empty() && model.back().end[0] >= p;
        // The indices come from the model before it is edited, because they must describe the
        // positions before the splice.
        list.shift_for_text_splice(0, IChangeList::STextSplice{p, r, ins}, k1, k2);
        if (moves)
        {
            for (unsigned long k = k1; k < n; ++k)
            {
                unsigned long long& v = (k & 1) ? model[k / 2].end[0] : model[k / 2].start[0];
                // With p = 15, r = 20 and ins = 4, a point at 18 lands on 15, one at 35 also lands
                // on 15 and gets no insertion because it lies before k2, and one at 36 becomes 16
                // and then 20.
                v = v < p + r ? p : v - r;
                if (k >= k2)
                    v += ins;
            }
        }
        ASSERT_EQ(changes_of(list), model) << "step " << step;
        if (step % 50 == 49)
        {
            // Once flushed, nothing is pending: the threshold stands past the last point, at twice
            // the number of changes, and the offset is zero. The coordinates read must be the same
            // as before.
            list.flush_pending_shifts();
            list.compact();
            EXPECT_EQ(list.pending_threshold(0), 2 * list.nb_elem());
            EXPECT_EQ(list.pending_offset(0), 0);
            ASSERT_EQ(changes_of(list), model);
        }
    }
}

// Edits at random places of a list spanning several storage blocks, on both sides, so
// that each side's threshold jumps across blocks in both directions between edits:
// shifts, replacements of a few changes (kept in order), set_at, copies and flushes,
// against a plain array the steps are applied to literally.
TEST(TChangeList, EditsFarApartMatchAPlainModelOnBothSides)
{
    using ULL = unsigned long long;
    std::mt19937_64 rng(31);
    TChangeList list;
    std::vector<SChange> model;
    ULL pos[2] = {0, 0};
    for (int i = 0; i < 3000; ++i)
    {
        // Each side draws its own gaps and lengths, so the two sides drift apart and a shift
        // applied to the wrong side shows in the comparison.
        SChange c;
        for (unsigned s = 0; s < 2; ++s)
        {
            pos[s] += rng() % 8;
            c.start[s] = pos[s];
            pos[s] += rng() % 5;
            c.end[s] = pos[s];
        }
        c.flags = uint32_t(rng());
        model.push_back(c);
    }
    fill(list, model);
    auto coordinate = [&](unsigned long k, unsigned s) -> ULL&
    { return (k & 1) ? model[k / 2].end[s] : model[k / 2].start[s]; };
    for (int step = 0; step < 3000; ++step)
    {
        const unsigned long n = 2 * model.size();
        const unsigned kind = unsigned(rng() % 8);
        if (kind < 5 && n > 0) // a text splice on one side
        {
            const unsigned s = unsigned(rng() % 2);
            // The position can lie up to 9 past the last point. Then k1 and k2 both equal n and
            // the splice must move nothing.
            const ULL p = rng() % (coordinate(n - 1, s) + 10);
            const ULL r = rng() % 3 == 0 ? 0 : rng() % 15;
            const long long ins = (long long)(rng() % 12);
            // k1 is the first point at or after p and k2 the first one beyond p + r on the edited
            // side. Points from k1 up to k2 collapse onto p, and those from k2 on also move by the
            // insertion.
            unsigned long k1 = 0;
            while (k1 < n && coordinate(k1, s) < p)
                ++k1;
            unsigned long k2 = k1;
            while (k2 < n && coordinate(k2, s) <= p + r)
                ++k2;
            const bool moves = coordinate(n - 1, s) >= p;
            list.shift_for_text_splice(s, IChangeList::STextSplice{p, r, ins}, k1, k2);
            for (unsigned long k = k1; moves && k < n; ++k)
            {
                ULL& v = coordinate(k, s);
                v = v < p + r ? p : v - r;
                if (k >= k2)
                    v += ULL(ins);
            }
        }
        else if (kind == 5) // a few changes replaced by empty ones at the previous end
        {
            const unsigned long first = model.empty() ? 0 : rng() % model.size();
            // The count is clamped to the changes left after first, so a replacement near the end
            // never runs past it. An empty model gives first = 0 and count = 0, which is a plain
            // insertion or nothing.
            const unsigned long count = std::min<unsigned long>(rng() % 3, model.size() - first);
            SChange at(0, 0, 0, 0);
            if (first)
            {
                // Empty changes at the end of the previous one cannot pass the next start, so both
                // sides stay in order. Without a previous change they sit at zero.
                const auto& e = model[first - 1].end;
                at = SChange(e[0], e[1], e[0], e[1]);
            }
            std::vector<SChange> fresh(rng() % 3, at);
            for (SChange& c : fresh)
                c.flags = uint32_t(rng());
            const VectorChanges by_value(fresh);
            list.replace_range(first, count, &by_value);
            model.erase(model.begin() + long(first), model.begin() + long(first + count));
            model.insert(model.begin() + long(first), fresh.begin(), fresh.end());
        }
        else if (kind == 6 && !model.empty()) // a change rewritten in place
        {
            const unsigned long i = rng() % model.size();
            // Only a flag bit is toggled, yet set_at writes the whole change. The coordinates must
            // therefore survive being stored while shifts are pending.
            SChange c = model[i];
            c.flags ^= SChange::needs_details_bit;
            list.set_at(i, c);
            model[i] = c;
        }
        else if (rng() % 4 == 0)
        {
            list.flush_pending_shifts();
        }
        else
        {
            // The copy is made with whatever shifts are still pending, and the later steps go on
            // from it, so the pending state has to be carried over correctly.
            list = TChangeList(list);
        }
        // The comparison runs on one step in ten, so the step reported can be up to nine steps
        // after the one that caused a difference.
        if (step % 10 == 0)
        {
            ASSERT_EQ(changes_of(list), model) << "step " << step;
        }
    }
    ASSERT_EQ(changes_of(list), model);
    // The flags were drawn at random, so these queries by index are checked against both set and
    // clear bits.
    for (unsigned long i = 0; i < model.size(); ++i)
    {
        ASSERT_EQ(list.is_ignored(i), model[i].ignored());
        ASSERT_EQ(list.needs_details(i), model[i].needs_details());
    }
}

TEST(TChangeList, InsertionAtPointZeroMovesEverythingThroughTheOffset)
{
    TChangeList list;
    fill(list, {SChange(5, 5, 8, 9), SChange(20, 21, 22, 22)});
    // With both indices at 0 no point collapses and each side 0 point moves by 3: 5 becomes 8, 8
    // becomes 11, 20 becomes 23 and 22 becomes 25. Side 1 keeps its values.
    list.shift_for_text_splice(0, IChangeList::STextSplice{0, 0, 3}, 0, 0);
    EXPECT_EQ(list.pending_offset(0), 3);
    EXPECT_EQ(changes_of(list),
              (std::vector<SChange>{SChange(8, 5, 11, 9), SChange(23, 21, 25, 22)}));
    // set_at after shifts reads back unchanged.
    list.set_at(1, SChange(30, 31, 32, 33, 0x80000001u));
    // set_at takes real coordinates, so the offset of 3 still pending on side 0 must not be added
    // to the 30 and 32 just written.
    EXPECT_EQ(list[1], SChange(30, 31, 32, 33, 0x80000001u));
    EXPECT_EQ(list[1].flags, 0x80000001u);
}

TEST(TChangeList, SpliceReplacesTheChangesInsideTheRangeAndReportsTheMiddle)
{
    TChangeList list;
    fill(list, {SChange(0, 0, 2, 3), SChange(10, 11, 12, 11), SChange(14, 13, 16, 15),
                SChange(20, 19, 25, 25), SChange(40, 40, 41, 41)});
    CombStorage<SChange> fresh;
    fresh.push(SChange(10, 11, 12, 11)); // same as the old one
    fresh.push(SChange(14, 13, 15, 14));
    fresh.push(SChange(20, 19, 25, 25)); // same
    IChangeList::SReplacement rep;
    // The range covers old changes 1 to 3. The first and last of them equal their fresh
    // counterparts, so the replacement is narrowed to the middle: from index 2, one change out and
    // one in. The range keeps equal distances to its neighbours: 3 after (2,3), and 10 before
    // (40,40).
    list.splice(SRange2<unsigned long long>(5, 6, 30, 30), fresh, rep);
    EXPECT_EQ(rep, (IChangeList::SReplacement{2, 1, 1}));
    EXPECT_EQ(
        changes_of(list),
        (std::vector<SChange>{SChange(0, 0, 2, 3), SChange(10, 11, 12, 11), SChange(14, 13, 15, 14),
                              SChange(20, 19, 25, 25), SChange(40, 40, 41, 41)}));
    EXPECT_EQ(fresh.nb_elem(), 3u); // kept: the list was not replaced whole

    // The whole list replaced: the array is taken over.
    CombStorage<SChange> all;
    all.push(SChange(1, 1, 2, 2));
    // Here all five old changes go and one comes in, so the report starts at index 0 and the array
    // passed in ends up empty. A caller must not count on its content after a splice.
    list.splice(SRange2<unsigned long long>(0, 0, 50, 50), all, rep);
    EXPECT_EQ(rep, (IChangeList::SReplacement{0, 5, 1}));
    EXPECT_EQ(changes_of(list), (std::vector<SChange>{SChange(1, 1, 2, 2)}));
    EXPECT_EQ(all.nb_elem(), 0u);
}

TEST(TChangeList, SpliceLimitErrorsLeaveTheListUnchanged)
{
    TChangeList list;
    const std::vector<SChange> before = {SChange(10, 10, 20, 15), SChange(30, 25, 31, 25)};
    fill(list, before);
    struct Case
    {
        SRange2<unsigned long long> range;
        const char* message;
    };
    // In order: 15 cuts through [10, 20); (22,18) lies 2 and 3 after the end (20,15); (4,5) lies 4
    // and 5 after the origin; (25,21) lies 5 and 4 before the start (30,25); and 20 is exactly the
    // first change's end on side 0, while 16 is already past its end 15 on side 1.
    const Case cases[] = {
        {SRange2<unsigned long long>(0, 0, 15, 12),
         "in TChangeList::find_replacement_limit, trying to replace a change partially"},
        {SRange2<unsigned long long>(22, 18, 40, 35),
         "in TChangeList::splice, distance to previous change in side 0 and 1 different"},
        {SRange2<unsigned long long>(4, 5, 40, 35),
         "in TChangeList::splice, distance to previous change in side 0 and 1 different"},
        {SRange2<unsigned long long>(0, 0, 25, 21),
         "in TChangeList::splice, distance to next change in side 0 and 1 different"},
        {SRange2<unsigned long long>(20, 16, 40, 35),
         "in TChangeList::find_replacement_limit, incoherent limit match found"},
    };
    for (const Case& c : cases)
    {
        CombStorage<SChange> fresh;
        IChangeList::SReplacement rep;
        auto t = thrown_by([&] { list.splice(c.range, fresh, rep); });
        EXPECT_EQ(t.code, 1003);
        EXPECT_EQ(t.message, c.message);
        // The limits have to be checked before anything is written, so that a refused splice
        // leaves the list as it was.
        EXPECT_EQ(changes_of(list), before);
    }
    // Coherent limits: the gap [22, 28) -> [17, 23) holds no change.
    EXPECT_EQ(find_replacement_range(list, SRange2<unsigned long long>(22, 17, 28, 23)),
              (SRange1<unsigned long>(1, 1)));
    // A range that starts and ends exactly on change boundaries takes those changes in whole. The
    // result is a half-open range of indices: (0, 2) means changes 0 and 1, and (1, 1) above is an
    // empty place before change 1.
    EXPECT_EQ(find_replacement_range(list, SRange2<unsigned long long>(10, 10, 31, 25)),
              (SRange1<unsigned long>(0, 2)));

    // A nested zone's sides start at different positions: the stretch before its first
    // change runs from the list's origin (the zone's start), not from 0.
    TChangeList nested;
    fill(nested, {SChange(110, 130, 112, 130)});
    EXPECT_EQ(thrown_by([&] {
                  find_replacement_range(nested, SRange2<unsigned long long>(100, 120, 150, 168));
              }).message,
              "in TChangeList::splice, distance to previous change in side 0 and 1 different");
    // With this origin the distances before the first change are 0 and 0, and after it 150 - 112
    // and 168 - 130 are both 38. Measured from zero, the start gave 100 against 120 and was
    // refused.
    nested.set_origin(Zub::SPoint2<unsigned long long>(100, 120), false);
    EXPECT_EQ(find_replacement_range(nested, SRange2<unsigned long long>(100, 120, 150, 168)),
              (SRange1<unsigned long>(0, 1)));
    // Starting at 121 leaves distances of 0 and 1 from the origin, so setting an origin does not
    // switch the check off.
    EXPECT_EQ(thrown_by([&] {
                  find_replacement_range(nested, SRange2<unsigned long long>(100, 121, 150, 168));
              }).message,
              "in TChangeList::splice, distance to previous change in side 0 and 1 different");
}

TEST(TChangeList, ReplaceRangeKeepsPendingShiftsOfTheOtherChanges)
{
    TChangeList list;
    fill(list, {SChange(0, 0, 1, 1), SChange(10, 10, 11, 11), SChange(20, 20, 21, 21)});
    // Point 2 is the start of change 1, so changes 1 and 2 now read 4 further on side 0:
    // (14,10)-(15,11) and (24,20)-(25,21).
    list.shift_for_text_splice(0, IChangeList::STextSplice{5, 0, 4}, 2, 2); // pending at point 2
    const VectorChanges arr({SChange(15, 10, 16, 12), SChange(17, 13, 18, 13)});
    // The new changes are given in coordinates that already include the shift and must read back
    // as they are, while the change after them must still read 24 and 25.
    list.replace_range(1, 1, &arr);
    EXPECT_EQ(changes_of(list),
              (std::vector<SChange>{SChange(0, 0, 1, 1), SChange(15, 10, 16, 12),
                                    SChange(17, 13, 18, 13), SChange(24, 20, 25, 21)}));
    // A null array with a count of 2 is a plain removal.
    list.replace_range(0, 2, nullptr);
    EXPECT_EQ(changes_of(list),
              (std::vector<SChange>{SChange(17, 13, 18, 13), SChange(24, 20, 25, 21)}));
}

TEST(TChangeList, MergeForTextSpliceWidensOverTouchedChangesThenShiftMovesThem)
{
    TChangeList list;
    fill(list, {SChange(10, 10, 20, 12), SChange(30, 22, 32, 30), SChange(50, 48, 55, 50)});
    const SChange bounds(0, 0, 100, 95);
    // Remove [15, 35) on side 0 and insert 4: changes 0 and 1 are touched.
    IChangeList::STextSplice sp{15, 20, 4};
    IChangeList::SReplacement rep;
    unsigned long k1 = 0, k2 = 0;
    SChange merged;
    // The merge runs first, on positions from before the edit, and gives the point indices that
    // the shift needs. Between the two calls the list still holds old coordinates on side 0.
    list.merge_for_text_splice(0, sp, SRange1<unsigned long>(0, 3), 0, bounds, rep, k1, k2, merged);
    EXPECT_EQ(rep, (IChangeList::SReplacement{0, 2, 1}));
    EXPECT_EQ(list.nb_elem(), 2u);
    // The removal ends at 35, 3 past the end of change 1 on side 0, so side 1 is widened by the
    // same 3, from 30 to 33. The start stays at (10,10), the first touched change's start.
    EXPECT_EQ(list[0], SChange(10, 10, 35, 33, list[0].flags));
    EXPECT_TRUE(list[0].needs_details());
    EXPECT_EQ(list[0].detail_level(), 1u);
    // The merged change is reported in positions from after the edit, while the list still says 35
    // until the shift.
    EXPECT_EQ(merged.start[0], 10u);
    EXPECT_EQ(merged.end[0], 19u); // 35 + 4 - 20
    // Point 1 is the merged change's end. As k2 is 1 too, that end is not collapsed but moves by 4
    // - 20, from 35 to 19, which keeps the inserted text inside the change.
    EXPECT_EQ(k1, 1u);
    EXPECT_EQ(k2, 1u);
    list.shift_for_text_splice(0, sp, k1, k2);
    EXPECT_EQ(list[0].end[0], 19u);
    EXPECT_EQ(list[1], SChange(34, 48, 39, 50));
}

// Typing at one place: after the first edit has brought the pending thresholds there,
// each typed unit writes a number of stored coordinates that does not depend on the list's
// length.
TEST(TChangeList, TypingAtOnePlaceWritesAConstantNumberOfPointsPerEdit)
{
    std::vector<unsigned long long> per_edit;
    for (unsigned long n : {1000ul, 100000ul})
    {
        TChangeList list;
        // Each change is 3 long on side 0 and 4 on side 1, with gaps of 7 on both sides, so the
        // distances between changes agree.
        for (unsigned long long i = 0; i < n; ++i)
            ASSERT_GE(list.append(SChange(10 * i, 11 * i, 10 * i + 3, 11 * i + 4)), 0);
        const SChange bounds(0, 0, 10 * n, 11 * n);
        unsigned long long at = 10 * (n / 2) + 5; // in the gap after the middle change
        auto type_one = [&] {
            // The position advances by one per call, so each unit is typed right after the
            // previous one.
            IChangeList::STextSplice sp{at++, 0, 1};
            IChangeList::SReplacement rep;
            unsigned long k1 = 0, k2 = 0;
            SChange merged;
            list.merge_for_text_splice(0, sp, SRange1<unsigned long>(0, list.nb_elem()), 0, bounds,
                                       rep, k1, k2, merged);
            list.shift_for_text_splice(0, sp, k1, k2);
        };
        // This first edit is left out of the count, because bringing the thresholds here may cost
        // writes that depend on where they stood.
        type_one();
        const unsigned long long before = list.stored_point_writes();
        for (int k = 0; k < 1000; ++k)
            type_one();
        // Rounds the average up: 8000 writes over the 1000 edits give 8, and 8001 give 9, so a
        // small excess is not lost in the division.
        per_edit.push_back((list.stored_point_writes() - before + 999) / 1000);
        // each unit typed became a change of its own; the next old change moved by all
        ASSERT_EQ(list.nb_elem(), n + 1001);
        // For n = 1000 the first typed change is at index 501 and starts at (5005, 5506), 2 past
        // the end of change 500 on both sides. The old change 501 is now at index 1502 and starts
        // at 5010 + 1001 = 6011.
        EXPECT_EQ(list[n / 2 + 1].start, Zub::SPoint2<unsigned long long>(10 * (n / 2) + 5, 11 * (n / 2) + 6));
        EXPECT_EQ(list[n / 2 + 1002].start[0], 10 * (n / 2 + 1) + 1001);
    }
    // The longer list is 100 times the shorter, so a cost that grew with the length would make the
    // two averages differ.
    EXPECT_EQ(per_edit[0], per_edit[1]);
    EXPECT_LE(per_edit[1], 8u);
}

} // namespace
