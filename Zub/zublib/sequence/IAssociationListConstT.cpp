#include "Zub/zublib/sequence/IAssociationListConstT.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubSort.h"
#include "Zub/zublib/sequence/AssociationListExcerptT.h"
#include "Zub/zublib/sequence/AssociationListRangedSubset.h"
#include "Zub/zublib/sequence/BestSelection.h"
#include "Zub/zublib/sequence/PointSideArrayOverRangeArrayConst.h"

#include <typeinfo>
#include <vector>

namespace Zub
{

namespace
{
constexpr const char* outside_message = "search points outside of the association's list range";

// The mapping context of association lists: per source side, the point index
// where the last lookup fell strictly between two points (0: none). The next
// lookup tries it and the few after it before searching, which makes a walk in
// increasing positions cost a few reads per step. A hint is only a guess,
// checked against the list as it is now.
class SearchHint final : public AlgorithmSpecificInfoRefCount<AlgorithmSpecificInfo>
{
public:
    ZubSmartPtr<AlgorithmSpecificInfo, 0> asi_clone() const override
    {
        auto* copy = new SearchHint();
        copy->after[0] = after[0];
        copy->after[1] = after[1];
        return ZubSmartPtr<AlgorithmSpecificInfo, 0>(copy);
    }
    unsigned long after[2] = {0, 0};
};

// Points the hint tries before a search.
constexpr unsigned kHintSteps = 4;

// The boundary points of a list on both sides (point 2k the start of association k, 2k + 1
// its end), reading each association once for the points that follow one another: a
// lookup reads the two points around a position and the other side's point before it,
// mostly of one association. Lives for one lookup, while the list does not change.
template <class T>
class BoundaryPoints
{
public:
    explicit BoundaryPoints(const IAssociationListConstT<T>& list) : m_list(list) {}

    T at(unsigned long k, unsigned side) const
    {
        const unsigned long index = k / 2;
        if (index != m_index)
        {
            m_range = m_list[index];
            m_index = index;
        }
        return (k & 1) ? m_range.end[side] : m_range.start[side];
    }

    // One side as an array for binary_search.
    struct Side
    {
        const BoundaryPoints& points;
        unsigned side;
        T operator[](unsigned long k) const { return points.at(k, side); }
    };

private:
    const IAssociationListConstT<T>& m_list;
    mutable unsigned long m_index = ~0ul;
    mutable SRange2<T> m_range;
};
} // namespace

template <class T>
typename IAssociationListConstT<T>::Context
IAssociationListConstT<T>::get_new_mapping_context() const
{
    return Context(new SearchHint());
}

template <class T>
SRange2<T> IAssociationListConstT<T>::get_mapped_position(bool direction, T position,
                                                          const Context& context) const
{
    return find_matching_range(position, direction ? 0u : 1u, nullptr, context);
}

template <class T>
typename IAssociationListConstT<T>::ListPtr
IAssociationListConstT<T>::get_associations(bool direction, const SRange1<T>& range,
                                            SRange2<T>& covered, const Context& context) const
{
    SRange1<unsigned long> indices;
    SRange2<T> r = find_matching_range(range, direction ? 0u : 1u, &indices, 0, 1, context);
    covered = direction ? r : r.swapped();
    auto* subset = new AssociationListRangedSubset<T>();
    ListPtr result(subset);
    subset->set(ListPtr(const_cast<IAssociationListConstT*>(this)), covered, indices);
    return result;
}

template <class T>
SRange2<T> IAssociationListConstT<T>::find_matching_range(T position, unsigned side,
                                                          SRange1<unsigned long>* point_indices,
                                                          const Context& context) const
{
    const BoundaryPoints<T> points(*this);
    const typename BoundaryPoints<T>::Side a{points, side};
    const typename BoundaryPoints<T>::Side b{points, 1 - side};
    const unsigned long n2 = 2 * static_cast<unsigned long>(nb_elem());
    unsigned long d = 0;
    // A context of another mapping gives no hint (the exact type is tested: the class is
    // final, and the test costs far less than a cast's walk of the hierarchy).
    SearchHint* hint = context && typeid(*context.pointer()) == typeid(SearchHint)
                           ? static_cast<SearchHint*>(context.pointer())
                           : nullptr;
    bool hinted = false;
    if (hint)
    {
        // From a point below position, the first point above it, as long as
        // none equals it (equal points are left to the search).
        unsigned long k = hint->after[side & 1];
        if (k > 0 && k < n2 && a[k - 1] < position)
        {
            for (unsigned step = 0; step < kHintSteps && k < n2 && !hinted; ++step, ++k)
            {
                const T v = a[k];
                if (position == v)
                    break;
                hinted = position < v;
                d = k;
            }
        }
    }
    ZubComparator<T> order;
    const bool equal = !hinted && binary_search(d, position, a, order, n2, 0);
    if (hint)
        hint->after[side & 1] = equal ? 0 : d;
    if (equal)
    {
        unsigned long first = d;
        unsigned long last = d;
        while (first > 0 && a[first - 1] == position)
            --first;
        while (last + 1 < n2 && a[last + 1] == position)
            ++last;
        if (point_indices)
            *point_indices = SRange1<unsigned long>(first, last);
        return SRange2<T>(a[first], b[first], a[last], b[last]);
    }
    if (d == 0 || d >= n2)
        throw ZubError(1003, outside_message);
    if (point_indices)
        *point_indices = SRange1<unsigned long>(d - 1, d);
    if (d & 1)
    {
        T mapped = static_cast<T>(b[d - 1] + (position - a[d - 1]));
        return SRange2<T>(position, mapped, position, mapped);
    }
    return SRange2<T>(a[d - 1], b[d - 1], a[d], b[d]);
}

template <class T>
SRange2<T> IAssociationListConstT<T>::find_matching_range(const SRange1<T>& range, unsigned side,
                                                          SRange1<unsigned long>* point_indices,
                                                          unsigned start_choice,
                                                          unsigned end_choice,
                                                          const Context& context) const
{
    if (!(range.start < range.end))
        return find_matching_range(range.start, side, point_indices, context);
    SRange1<unsigned long> si;
    SRange1<unsigned long> ei;
    SRange2<T> s = find_matching_range(range.start, side, &si, Context());
    SRange2<T> e = find_matching_range(range.end, side, &ei, Context());
    if (point_indices)
        *point_indices = SRange1<unsigned long>(si.start, ei.end);
    return SRange2<T>(start_choice ? s.end : s.start, end_choice ? e.end : e.start);
}

template <class T>
unsigned long IAssociationListConstT<T>::find_association_at_or_after(
    const SPoint2<T>& point, unsigned side, const SRange1<unsigned long>* index_range) const
{
    const unsigned long n = nb_elem();
    const unsigned long lo = index_range ? 2 * index_range->start : 0;
    const unsigned long hi = index_range ? 2 * index_range->end : 2 * n;
    PointSideArrayOverRangeArrayConst<T, unsigned long, SRange2<T>> a(*this, side);
    PointSideArrayOverRangeArrayConst<T, unsigned long, SRange2<T>> b(*this, 1 - side);
    ZubComparator<T> order;
    unsigned long ka = 0;
    if (!binary_search(ka, point[side], a, order, hi, lo))
        return ka / 2;
    unsigned long kb = 0;
    binary_search(kb, point[1 - side], b, order, hi, lo);
    if (kb > ka)
    {
        while (ka != kb && ka + 1 < 2 * n && ka + 1 < hi && a[ka + 1] == point[side])
            ++ka;
    }
    else
    {
        while (ka != kb && ka > lo && a[ka - 1] == point[side])
            --ka;
    }
    return ka / 2;
}

template <class T>
void IAssociationListConstT<T>::build_selection_not_crossing(
    const SPoint2<T>& point, ZubSmartPtr<AssociationListExcerptT<T>>& out, bool) const
{
    std::vector<unsigned long> crossing;
    const uint32_t n = nb_elem();
    for (uint32_t i = 0; i < n; ++i)
    {
        const SPoint2<T> s = (*this)[i].start;
        if ((s[0] > point[0] && s[1] < point[1]) || (s[0] < point[0] && s[1] > point[1]))
            crossing.push_back(i);
    }
    if (crossing.empty())
        return;
    ZubSmartPtr<AssociationListExcerptT<T>> excerpt(
        new AssociationListExcerptT<T>(ListPtr(const_cast<IAssociationListConstT*>(this))));
    if (!excerpt->selection().build_filtered(crossing.data(), crossing.size(), false, n))
        throw ZubError(1024);
    out = excerpt;
}

template <class T>
void IAssociationListConstT<T>::build_best_selection(ZubSmartPtr<AssociationListExcerptT<T>>& out,
                                                     const SPoint2<T>* point, bool flag) const
{
    if (point)
        build_selection_not_crossing(*point, out, flag);
    FixedStorageS<unsigned long> chosen;
    if (out.pointer())
    {
        Differentiation::Seq::compute_best_selection(*out, chosen);
        if (!out->selection().filter(chosen.data(), chosen.nb_elem(), true))
            throw ZubError(1024);
        return;
    }
    // Chain order: increasing indices for a list in side-0 order, and still
    // ordered on both sides for one that is not.
    Differentiation::Seq::compute_best_selection(*this, chosen);
    ZubSmartPtr<AssociationListExcerptT<T>> excerpt(
        new AssociationListExcerptT<T>(ListPtr(const_cast<IAssociationListConstT*>(this))));
    excerpt->set_applicability_range(this->get_applicability_range());
    if (!excerpt->selection().build_filtered(chosen.data(), chosen.nb_elem(), true, nb_elem()))
        throw ZubError(1024);
    out = excerpt;
}

template class IAssociationListConstT<unsigned long long>;

} // namespace Zub
