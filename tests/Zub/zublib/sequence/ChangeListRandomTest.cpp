// Random sequences of edits on change lists against an eager model: a plain vector of
// changes to which every step is applied literally, point by point (the merge of a text
// splice and its shift, cuts at a point, splices of new changes between two gaps). The
// list, with its pending shifts, thresholds and gap buffer, must read as the model after
// every step and again after its pending shifts are flushed.
#include "Zub/zublib/sequence/TChangeList.h"

#include "Zub/zublib/core/ZubSort.h"
#include "Zub/zublib/sequence/AssociationListOverChangeList.h"
#include "Zub/zublib/sequence/ChangeListConstSubset.h"
#include "tests/support/ZubTestText.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <sstream>
#include <string>
#include <random>
#include <vector>

namespace
{

using namespace Zub::Differentiation::Seq;
using ULL = unsigned long long;
using Point = Zub::SPoint2<ULL>;
using Range2 = Zub::SRange2<ULL>;
using Replacement = IChangeList::SReplacement;

class Plain : public IChangeListConst
{
public:
    std::vector<SChange> v;
    SChange operator[](unsigned long i) const override { return v[i]; }
    uint32_t nb_elem() const override { return uint32_t(v.size()); }

    ULL point(unsigned long k, unsigned s) const { return k & 1 ? v[k / 2].end[s] : v[k / 2].start[s]; }
    ULL& point(unsigned long k, unsigned s) { return k & 1 ? v[k / 2].end[s] : v[k / 2].start[s]; }
};

// Changes as (start0,start1)-(end0,end1), for failure messages.
std::string show(const std::vector<SChange>& changes)
{
    std::ostringstream out;
    for (const SChange& c : changes)
        out << " (" << c.start[0] << "," << c.start[1] << ")-(" << c.end[0] << "," << c.end[1]
            << ")";
    return out.str();
}

std::vector<SChange> changes_of(const IChangeListConst& list)
{
    std::vector<SChange> out;
    for (unsigned long i = 0; i < list.nb_elem(); ++i)
        out.push_back(list[i]);
    return out;
}

// The merge of a text splice on side s, step by step on the plain vector; outputs as the
// list gives them.
void model_merge(Plain& m, unsigned s, const IChangeList::STextSplice& sp, int b, const SChange& z,
                 Replacement& rep, unsigned long& k1, unsigned long& k2, SChange& merged)
{
    const ULL P = sp.position, R = sp.removed, E = P + R;
    const auto I = static_cast<ULL>(sp.inserted);
    const ULL lo = std::max(P, z.start[s]), hi = std::max(lo, std::min(E, z.end[s]));
    ChangeListConstSubset subset(m, 0, m.v.size());
    AssociationListOverChangeList gaps(&subset, z.start, z.end);
    Zub::SRange1<unsigned long> indices;
    Range2 match = gaps.find_matching_range(Zub::SRange1<ULL>(lo, hi), s, &indices, 0, 1, {});
    if (s == 1)
        match = match.swapped();
    const unsigned long first = indices.start / 2, last = indices.end / 2;
    SChange M(match, SChange::needs_details_bit | (1u << SChange::detail_level_shift));
    const ULL start = M.start[s], end = M.end[s];
    ULL end2, start2;
    if (end >= E)
        end2 = end + I - R;
    else if (b == 1)
        end2 = end >= P ? P : end;
    else
        end2 = end > P ? P + I : end;
    if (P >= z.start[s])
        start2 = start;
    else if (start >= E)
        start2 = start + I - R;
    else if (b == -1)
        start2 = start > P ? P + I : start;
    else
        start2 = std::min(start, P);
    m.v.erase(m.v.begin() + long(first), m.v.begin() + long(last));
    if (end2 <= start2 && M.end[1 - s] <= M.start[1 - s])
    {
        k1 = k2 = 2 * first;
        rep = {uint32_t(first), uint32_t(last - first), 0};
    }
    else
    {
        m.v.insert(m.v.begin() + long(first), M);
        k1 = 2 * first + (P >= z.start[s] ? 1 : 0);
        k2 = 2 * first + 1 + static_cast<unsigned long>(b);
        rep = {uint32_t(first), uint32_t(last - first), 1};
    }
    merged = M;
    merged.start[s] = start2;
    merged.end[s] = end2;
}

void model_shift(Plain& m, unsigned s, const IChangeList::STextSplice& sp, unsigned long k1,
                 unsigned long k2)
{
    const unsigned long n = 2 * m.v.size();
    if (m.v.empty() || m.v.back().end[s] < sp.position)
        return;
    // the points inside the removed stretch, up to the first one past it, land on its
    // position; every later one moves down by the removed length
    bool inside = true;
    for (unsigned long k = k1; k < n; ++k)
    {
        ULL& v = m.point(k, s);
        inside = inside && v < sp.position + sp.removed;
        v = inside ? sp.position : v - sp.removed;
    }
    for (unsigned long k = k2; k < n; ++k)
        m.point(k, s) += static_cast<ULL>(sp.inserted);
}

void model_cut(Plain& m, const Point& x, const Range2& bounds, unsigned long& index, Replacement& rep)
{
    const unsigned long f = 0, l = m.v.size();
    struct Side
    {
        const Plain* m;
        unsigned s;
        ULL operator[](unsigned long k) const { return m->point(k, s); }
    };
    unsigned long j[2];
    bool found[2];
    for (unsigned s = 0; s < 2; ++s)
        found[s] = binary_search(j[s], x[s], Side{&m, s}, ZubComparator<ULL>(), 2 * l, 2 * f);
    const unsigned low = j[0] < j[1] ? 0 : j[1] < j[0] ? 1 : (x[1] < x[0] ? 1 : 0);
    const unsigned high = 1 - low;
    const unsigned long S = j[low] / 2;
    const unsigned long E = found[high] ? j[high] / 2 + 1 : (j[high] + 1) / 2;
    const Point F = S == l ? bounds.end : m.v[S].start;
    Point a_start, c_end;
    if (found[low] || (j[low] & 1))
        a_start = Point(std::min(F[0], x[0]), std::min(F[1], x[1]));
    else
    {
        const ULL d = x[low] - F[low];
        a_start = Point(F[0] + d, F[1] + d);
    }
    const Point G = E <= f ? bounds.start : m.v[E - 1].end;
    if (found[low] || (j[high] & 1))
        c_end = Point(std::max(G[0], x[0]), std::max(G[1], x[1]));
    else
    {
        const ULL d = x[high] - G[high];
        c_end = Point(G[0] + d, G[1] + d);
    }
    m.v.erase(m.v.begin() + long(S), m.v.begin() + long(E));
    const SChange A(Range2(a_start, x)), C(Range2(x, c_end));
    const bool keep_a = A.end[0] > A.start[0] || A.end[1] > A.start[1];
    const bool keep_c = C.end[0] > C.start[0] || C.end[1] > C.start[1];
    unsigned long at = S;
    if (keep_a)
        m.v.insert(m.v.begin() + long(at++), A);
    if (keep_c)
        m.v.insert(m.v.begin() + long(at), C);
    index = S + (keep_a ? 1 : 0);
    rep = {uint32_t(S), uint32_t(E - S), uint32_t(keep_a + keep_c)};
}

// Whether the points never decrease on either side (what the searches need).
bool ordered(const Plain& m)
{
    for (unsigned s = 0; s < 2; ++s)
        for (unsigned long k = 1; k < 2 * m.v.size(); ++k)
            if (m.point(k, s) < m.point(k - 1, s))
                return false;
    return true;
}

// Up to 50 changes with sides of 0 to 6 items and unchanged gaps of 1 to 9 (as long on
// both sides, as unchanged stretches are), within bounds (0, 0) to the end of the last
// change plus a gap.
Plain random_list(std::mt19937_64& rng, Range2& bounds)
{
    Plain m;
    ULL p0 = rng() % 5, p1 = p0;
    const unsigned n = unsigned(rng() % 51);
    for (unsigned i = 0; i < n; ++i)
    {
        const ULL gap = 1 + rng() % 9;
        p0 += gap;
        p1 += gap;
        const ULL l0 = rng() % 7, l1 = rng() % 7;
        m.v.emplace_back(p0, p1, p0 + l0, p1 + l1);
        p0 += l0;
        p1 += l1;
    }
    const ULL gap = 1 + rng() % 9;
    bounds = Range2(0, 0, p0 + gap, p1 + gap);
    return m;
}

// A distance into the gap from prev to next, the same on both sides, that reaches next
// only where it does so on both sides at once.
ULL into_gap(std::mt19937_64& rng, const Point& prev, const Point& next)
{
    const ULL g0 = next[0] - prev[0], g1 = next[1] - prev[1], room = std::min(g0, g1);
    if (g0 == g1)
        return rng() % (room + 1);
    return room ? rng() % room : 0;
}

// A point X on both sides that keeps the list ordered when cut there: in a gap, the same
// distance from the gap's start on both sides; inside a change, anywhere in it.
Point random_cut_point(std::mt19937_64& rng, const Plain& m, const Range2& bounds)
{
    const unsigned long n = m.v.size();
    const unsigned long i = rng() % (n + 1); // gap before change i, or change i
    const Point prev = i == 0 ? bounds.start : m.v[i - 1].end;
    const Point next = i == n ? bounds.end : m.v[i].start;
    if (i < n && rng() % 2)
    {
        const SChange& c = m.v[i];
        return Point(c.start[0] + rng() % (c.end[0] - c.start[0] + 1),
                     c.start[1] + rng() % (c.end[1] - c.start[1] + 1));
    }
    const ULL d = into_gap(rng, prev, next);
    return Point(prev[0] + d, prev[1] + d);
}

TEST(ChangeListRandom, MergeShiftCutAndSpliceMatchAnEagerModel)
{
    std::mt19937_64 rng(20261219);
    int unordered = 0;
    for (int sequence = 0; sequence < 10000; ++sequence)
    {
        Range2 bounds;
        Plain m = random_list(rng, bounds);
        TChangeList list;
        for (const SChange& c : m.v)
            ASSERT_GE(list.append(c), 0);
        const int steps = 1 + int(rng() % 6);
        for (int step = 0; step < steps; ++step)
        {
            const unsigned kind = unsigned(rng() % 4);
            const std::vector<SChange> before = m.v;
            Point at[2]; // the points of a cut or a splice
            try
            {
            if (kind < 2) // typing or deleting on one side: merge, then shift
            {
                const unsigned s = unsigned(rng() % 2);
                IChangeList::STextSplice sp;
                sp.position = rng() % (bounds.end[s] + 1);
                sp.removed = rng() % 3 == 0 ? 0 : rng() % 12;
                sp.inserted = (long long)(rng() % 8);
                const int b = int(rng() % 3) - 1;
                const SChange z(bounds);
                Replacement rep{9, 9, 9}, want;
                unsigned long k1 = 0, k2 = 0, mk1 = 0, mk2 = 0;
                SChange merged, model_merged;
                list.merge_for_text_splice(s, sp, Zub::SRange1<unsigned long>(0, list.nb_elem()),
                                           b, z, rep, k1, k2, merged);
                model_merge(m, s, sp, b, z, want, mk1, mk2, model_merged);
                ASSERT_EQ(rep, want) << "sequence " << sequence << " step " << step;
                ASSERT_EQ(k1, mk1);
                ASSERT_EQ(k2, mk2);
                ASSERT_EQ(merged, model_merged);
                ASSERT_EQ(merged.flags, model_merged.flags);
                list.shift_for_text_splice(s, sp, k1, k2);
                model_shift(m, s, sp, k1, k2);
                // the zone follows the edit when it reaches into it
                if (bounds.end[s] >= sp.position)
                    bounds.end[s] = std::max(bounds.end[s], sp.position + sp.removed) -
                                    sp.removed + ULL(sp.inserted);
            }
            else if (kind == 2) // a cut
            {
                const Point x = random_cut_point(rng, m, bounds);
                at[0] = x;
                unsigned long index = 99, want_index = 98;
                Replacement rep{9, 9, 9}, want;
                list.cut_at(x, bounds, index, Zub::SRange1<unsigned long>(0, list.nb_elem()), rep);
                model_cut(m, x, bounds, want_index, want);
                ASSERT_EQ(index, want_index)
                    << "sequence " << sequence << " step " << step << " at " << x[0] << ","
                    << x[1] << " on " << show(before);
                ASSERT_EQ(rep, want);
            }
            else // new changes spliced between a point of one gap and a point of a later one
            {
                const unsigned long n = m.v.size();
                // a change empty on both sides (a merge can leave one) lies within any
                // limits at its place: which ones a splice takes is not modelled here
                if (std::any_of(m.v.begin(), m.v.end(), [](const SChange& c) {
                        return c.end[0] <= c.start[0] && c.end[1] <= c.start[1];
                    }))
                    continue;
                unsigned long i = rng() % (n + 1), j = rng() % (n + 1);
                if (j < i)
                    std::swap(i, j);
                // x keeps the distance to the previous change's end on both sides, y the
                // distance to the next change's start (to the last change's end after it)
                const Point prev = i == 0 ? Point(0, 0) : m.v[i - 1].end;
                const Point after_prev = i == n ? bounds.end : m.v[i].start;
                const ULL room_x = std::min(after_prev[0] - prev[0], after_prev[1] - prev[1]);
                if (i == 0 && n > 0 && room_x == 0 && after_prev[0] != after_prev[1])
                    continue; // (0, 0) is no point of the list and meets change 0 on one side
                const ULL dx = into_gap(rng, prev, after_prev);
                const Point x(prev[0] + dx, prev[1] + dx);
                Point y;
                if (j == n)
                {
                    const ULL room = std::min(bounds.end[0] - prev[0], bounds.end[1] - prev[1]);
                    const Point last = n ? m.v[n - 1].end : Point(0, 0);
                    const ULL from = i == n ? dx : 0;
                    const ULL d = from + rng() % (room - from + 1);
                    y = i == n || n == 0 ? Point(prev[0] + d, prev[1] + d)
                                         : Point(last[0] + d % (std::min(bounds.end[0] - last[0],
                                                                         bounds.end[1] - last[1]) + 1),
                                                 last[1] + d % (std::min(bounds.end[0] - last[0],
                                                                         bounds.end[1] - last[1]) + 1));
                }
                else
                {
                    const Point next = m.v[j].start;
                    const Point before_next = j == 0 ? Point(0, 0) : m.v[j - 1].end;
                    ULL dy = into_gap(rng, before_next, next);
                    if (i == j && dx + dy > room_x)
                        dy = room_x - dx;
                    y = Point(next[0] - dy, next[1] - dy);
                }
                CombStorage<SChange> fresh;
                std::vector<SChange> inserted;
                ULL p0 = x[0], p1 = x[1];
                for (int k = int(rng() % 4); k > 0; --k)
                {
                    const ULL a0 = p0 + rng() % 3, a1 = p1 + rng() % 3;
                    const ULL e0 = a0 + rng() % 3, e1 = a1 + rng() % 3;
                    if (e0 > y[0] || e1 > y[1] || (e0 == a0 && e1 == a1))
                        break;
                    inserted.emplace_back(a0, a1, e0, e1);
                    ASSERT_GE(fresh.push(inserted.back()), 0);
                    p0 = e0;
                    p1 = e1;
                }
                Replacement rep;
                at[0] = x;
                at[1] = y;
                list.splice(Range2(x, y), fresh, rep);
                m.v.erase(m.v.begin() + long(i), m.v.begin() + long(j));
                m.v.insert(m.v.begin() + long(i), inserted.begin(), inserted.end());
            }
            }
            catch (const ZubError& e)
            {
                FAIL() << "sequence " << sequence << " step " << step << " kind " << kind
                       << ": error " << e.code() << " "
                       << utf8_text(ZubError::get_thread_description().message)
                       << " at " << at[0][0] << "," << at[0][1] << " " << at[1][0] << ","
                       << at[1][1] << " on " << show(before);
            }
            ASSERT_EQ(changes_of(list), m.v) << "sequence " << sequence << " step " << step
                                             << " kind " << kind;
            // Cuts at points the generator picks inside changes, and merges with a
            // direction, can leave points out of order; the searches of later steps then
            // mean nothing, so the sequence ends there (lazy and eager forms agreed).
            if (!ordered(m))
            {
                ++unordered;
                break;
            }
        }
        list.flush_pending_shifts();
        ASSERT_EQ(changes_of(list), m.v) << "sequence " << sequence << " after the flush";
    }
    EXPECT_LT(unordered, 400); // most sequences run to their end (199 with this seed)
}

} // namespace
