// Zub::AssociationListRangedSubset: the associations of a list between the
// point indices [f, l] of a match, the first one's start replaced by the
// covered start when f is even and the last one's end replaced by the covered
// end when l is odd; its applicability range is the covered range. It is the
// result of get_associations.
//
// Ownership: reference counted, destroyed by its last release; keeps its
// source list referenced.
#pragma once

#include "Zub/zublib/sequence/CountedAssociationListT.h"

#include <cstdint>

namespace Zub
{

template <class T>
class AssociationListRangedSubset : public CountedAssociationListT<T>
{
public:
    AssociationListRangedSubset() = default;

    // Sets the source, the covered range (side order) and the point indices.
    void set(const ZubSmartPtr<IAssociationListConstT<T>>& list, const SRange2<T>& covered,
             const SRange1<unsigned long>& point_indices);

    SRange2<T> operator[](unsigned long index) const override;
    uint32_t nb_elem() const override { return m_count; }
    SRange2<T> get_applicability_range() const override { return m_covered; }

private:
    ZubSmartPtr<IAssociationListConstT<T>> m_list;
    SRange2<T> m_covered;
    unsigned long m_first = 0; // index of the first association in m_list
    uint32_t m_count = 0;
    bool m_clip_start = false;
    bool m_clip_end = false;
};

extern template class AssociationListRangedSubset<unsigned long long>;

} // namespace Zub
