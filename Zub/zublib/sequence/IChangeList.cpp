#include "Zub/zublib/sequence/IChangeList.h"

#include "Zub/zublib/core/ZubArrayInterfaces.h"
#include "Zub/zublib/sequence/AssociationListOverChangeList.h"
#include "Zub/zublib/sequence/ChangeListConstSubset.h"
#include "Zub/zublib/sequence/ChangeListReplacementLimits.h"
#include "Zub/zublib/sequence/PointSideArrayOverRangeArrayConst.h"

namespace Zub::Differentiation::Seq
{

namespace
{
// Changes held elsewhere (by reference) seen as an array by value.
class ChangesByValue : public IObjArrayConst<SChange, unsigned long>
{
public:
    ChangesByValue(const SChange* few, uint32_t count = 1) : m_few(few), m_count(count) {}
    ChangesByValue(const CombStorage<SChange>* many) : m_many(many) {}
    SChange operator[](unsigned long i) const override { return m_few ? m_few[i] : (*m_many)[i]; }
    uint32_t nb_elem() const override { return m_few ? m_count : m_many->nb_elem(); }

private:
    const SChange* m_few = nullptr;
    uint32_t m_count = 0;
    const CombStorage<SChange>* m_many = nullptr;
};
} // namespace

void IChangeList::splice(const SRange2<unsigned long long>& range,
                         CombStorage<SChange>& new_changes, SReplacement& replacement)
{
    const unsigned long nb = nb_elem();
    const unsigned long count = new_changes.nb_elem();
    unsigned long lo = 0;
    unsigned long hi = 0;
    bool whole = true;
    if (nb != 0)
    {
        SRange1<unsigned long> r = find_replacement_range(*this, range);
        lo = r.start;
        hi = r.end;
        whole = lo == 0 && hi == nb;
    }
    unsigned long a = 0;
    if (nb == 0)
    {
        replacement = SReplacement{0, 0, uint32_t(count)};
    }
    else if (count == 0)
    {
        replacement = SReplacement{uint32_t(lo), uint32_t(hi - lo), 0};
    }
    else
    {
        unsigned long i = lo;
        while (i < hi && i - lo < count && (*this)[i] == new_changes[i - lo])
            ++i;
        a = i - lo;
        unsigned long b = hi;
        unsigned long t = 0;
        while (i + 1 < b && a + t < count && (*this)[b - 1] == new_changes[count - 1 - t])
        {
            --b;
            ++t;
        }
        replacement = SReplacement{uint32_t(i), uint32_t(b - i), uint32_t(count - a - t)};
    }
    if (whole)
    {
        assign_changes(new_changes);
        return;
    }
    SRange1<unsigned long> sub(a, a + replacement.inserted);
    ChangesByValue changes(&new_changes);
    replace_range(replacement.first, replacement.removed, &changes, &sub);
}

void IChangeList::merge_for_text_splice(unsigned side, const STextSplice& splice,
                                        const SRange1<unsigned long>& index_range, int direction,
                                        const SChange& bounds, SReplacement& replacement,
                                        unsigned long& first_point, unsigned long& second_point,
                                        SChange& merged)
{
    using ull = unsigned long long;
    const unsigned other = 1 - side;
    const ull p = splice.position;
    const ull e = p + splice.removed;
    const ull ins = (ull)splice.inserted;
    const SRange1<ull> removed = SRange1<ull>(p, e).intersection(bounds.range(side));

    ChangeListConstSubset subset(*this, index_range.start, index_range.end);
    AssociationListOverChangeList gaps(&subset, bounds.start, bounds.end);
    SRange1<unsigned long> indices;
    SRange2<ull> match = gaps.find_matching_range(removed, side, &indices, 0, 1,
                                                  AssociationListOverChangeList::Context());
    if (side == 1)
        match = match.swapped();
    const unsigned long first = (2 * index_range.start + indices.start) / 2;
    const unsigned long last = (2 * index_range.start + indices.end) / 2;

    SChange m(match);
    m.set_needs_details(true);
    m.set_detail_level(1);

    const ull es = m.end[side];
    ull end2;
    if (es >= e)
        end2 = es + ins - splice.removed;
    else if (direction == 1)
        end2 = es >= p ? p : es;
    else
        end2 = es > p ? p + ins : es;
    const ull ss = m.start[side];
    const bool after_zone_start = p >= bounds.start[side];
    ull start2;
    if (after_zone_start)
        start2 = ss;
    else if (ss >= e)
        start2 = ss + ins - splice.removed;
    else if (direction == -1)
        start2 = ss > p ? p + ins : ss;
    else
        start2 = ss < p ? ss : p;

    uint32_t inserted = 0;
    if (end2 <= start2 && !(m.end[other] > m.start[other]))
    {
        replace_range(first, last - first, nullptr);
        first_point = second_point = 2 * first;
    }
    else
    {
        ChangesByValue one(&m);
        replace_range(first, last - first, &one);
        first_point = 2 * first + (after_zone_start ? 1 : 0);
        second_point = 2 * first + 1 + direction;
        inserted = 1;
    }
    replacement = SReplacement{uint32_t(first), uint32_t(last - first), inserted};
    merged = m;
    merged.start[side] = start2;
    merged.end[side] = end2;
}

void IChangeList::cut_at(const SPoint2<unsigned long long>& x,
                         const SRange2<unsigned long long>& bounds, unsigned long& index,
                         const SRange1<unsigned long>& index_range, SReplacement& replacement)
{
    const unsigned long f = index_range.start, l = index_range.end;
    unsigned long j[2] = {0, 0};
    bool found[2] = {false, false};
    for (unsigned s = 0; s < 2; ++s)
    {
        PointSideArrayOverRangeArrayConst<unsigned long long, unsigned long, SChange> points(*this,
                                                                                             s);
        found[s] = binary_search(j[s], x[s], points, ZubComparator<unsigned long long>(), 2 * l,
                                 2 * f);
    }
    const unsigned low = j[0] != j[1] ? (j[1] < j[0] ? 1 : 0) : (x[1] < x[0] ? 1 : 0);
    const unsigned high = 1 - low;
    const unsigned long first = j[low] / 2;
    const unsigned long end = found[high] ? j[high] / 2 + 1 : (j[high] + 1) / 2;
    const bool on_boundary_low = found[low] || (j[low] & 1) != 0;
    const bool on_boundary_high = found[low] || (j[high] & 1) != 0;

    // The first part runs from the start of the first touched change (or the
    // bounds' end) to x; the second from x to the end of the last touched
    // change (or the bounds' start). In a gap both sides move alike.
    SPoint2<unsigned long long> from = first == l ? bounds.end : (*this)[first].start;
    SPoint2<unsigned long long> to = end <= f ? bounds.start : (*this)[end - 1].end;
    SPoint2<unsigned long long> a_start, c_end;
    for (unsigned s = 0; s < 2; ++s)
    {
        a_start[s] = on_boundary_low ? (from[s] < x[s] ? from[s] : x[s])
                                     : from[s] + (x[low] - from[low]);
        c_end[s] = on_boundary_high ? (to[s] > x[s] ? to[s] : x[s]) : to[s] + (x[high] - to[high]);
    }
    // A part is kept unless it is empty on both sides, an end not after its start
    // counting as empty: in a gap whose sides differ in length, a part moved
    // alike on both sides can end before it starts on one side.
    auto kept = [](const SChange& part) {
        return part.end[0] > part.start[0] || part.end[1] > part.start[1];
    };
    SChange parts[2];
    uint32_t count = 0;
    SChange a(SRange2<unsigned long long>(a_start, x));
    SChange c(SRange2<unsigned long long>(x, c_end));
    if (kept(a))
        parts[count++] = a;
    const bool a_inserted = count == 1;
    if (kept(c))
        parts[count++] = c;
    const unsigned long removed = end > first ? end - first : 0;
    ChangesByValue inserted(parts, count);
    replace_range(first, removed, &inserted);
    index = first + (a_inserted ? 1 : 0);
    replacement = {uint32_t(first), uint32_t(removed), count};
}

} // namespace Zub::Differentiation::Seq
