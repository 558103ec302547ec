/*
 * Turns a pair of point indices into a window of whole associations once, in set(), so that each
 * read costs one lookup and at most two replaced ends.
 */
#include "Zub/zublib/sequence/AssociationListRangedSubset.h"

namespace Zub
{

template <class T>
void AssociationListRangedSubset<T>::set(const ZubSmartPtr<IAssociationListConstT<T>>& list,
                                         const SRange2<T>& covered,
                                         const SRange1<unsigned long>& point_indices)
{
    m_list = list;
    m_covered = covered;
    const unsigned long f = point_indices.start;
    const unsigned long l = point_indices.end;
    // Rounding both up to even leaves two indices per association: f = 2, l = 5 gives 2 and 6, so
    // associations 1 and 2 with both outer ends replaced.
    const unsigned long f2 = f + (f & 1);
    const unsigned long l2 = l + (l & 1);
    m_count = l2 > f2 ? uint32_t((l2 - f2) / 2) : 0;
    m_first = (f + 1) / 2;
    m_clip_start = (f & 1) == 0;
    m_clip_end = (l & 1) != 0;
}

template <class T>
SRange2<T> AssociationListRangedSubset<T>::operator[](unsigned long index) const
{
    SRange2<T> a = (*m_list)[m_first + index];
    if (index == 0 && m_clip_start)
        a.start = m_covered.start;
    if (index + 1 == m_count && m_clip_end)
        a.end = m_covered.end;
    return a;
}

template class AssociationListRangedSubset<unsigned long long>;

} // namespace Zub
