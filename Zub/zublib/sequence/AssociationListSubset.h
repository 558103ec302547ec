// Zub::AssociationListSubset: the associations [first, end) of another list;
// element i is the list's element first + i. The applicability range is the
// one given.
//
// Ownership: reference counted, destroyed by its last release; keeps the list
// referenced for its whole life.
#pragma once

#include "Zub/zublib/sequence/CountedAssociationListT.h"

#include <cstdint>

namespace Zub
{

template <class T>
class AssociationListSubset : public CountedAssociationListT<T>
{
public:
    using typename IAssociationListConstT<T>::ListPtr;

    // first at most end, end at most the list's count.
    AssociationListSubset(const ListPtr& list, unsigned long first, unsigned long end,
                          const SRange2<T>& applicability)
        : m_list(list), m_first(first), m_count(uint32_t(end > first ? end - first : 0)),
          m_applicability(applicability)
    {
    }
    AssociationListSubset(const AssociationListSubset&) = delete;
    AssociationListSubset& operator=(const AssociationListSubset&) = delete;

    SRange2<T> operator[](unsigned long index) const override
    {
        return (*m_list)[m_first + index];
    }
    uint32_t nb_elem() const override { return m_count; }
    SRange2<T> get_applicability_range() const override { return m_applicability; }

private:
    ListPtr m_list;
    unsigned long m_first;
    uint32_t m_count;
    SRange2<T> m_applicability;
};

} // namespace Zub
