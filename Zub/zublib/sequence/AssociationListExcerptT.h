// Zub::AssociationListExcerptT: the associations of another list at the item
// indices of a selection: element i is the list's association at the i-th
// selected index. The applicability range is stored (all zeros until set).
//
// Ownership: reference counted, destroyed by its last release; keeps the list
// referenced for its whole life. The selection belongs to the excerpt; fill it
// through selection() with indices below the list's count.
#pragma once

#include "Zub/zublib/sequence/CountedAssociationListT.h"
#include "Zub/zublib/sequence/ItemBasedSelection.h"

#include <cstdint>

namespace Zub
{

template <class T>
class AssociationListExcerptT : public CountedAssociationListT<T>
{
public:
    using typename IAssociationListConstT<T>::ListPtr;

    explicit AssociationListExcerptT(const ListPtr& list) : m_list(list), m_plain(list.pointer()) {}
    AssociationListExcerptT(const AssociationListExcerptT&) = delete;
    AssociationListExcerptT& operator=(const AssociationListExcerptT&) = delete;

    ItemBasedSelection<unsigned long>& selection() { return m_selection; }
    const ItemBasedSelection<unsigned long>& selection() const { return m_selection; }
    const IAssociationListConstT<T>* list() const { return m_plain; }
    void set_applicability_range(const SRange2<T>& range) { m_applicability = range; }

    SRange2<T> operator[](unsigned long index) const override
    {
        return (*m_plain)[m_selection[index]];
    }
    uint32_t nb_elem() const override { return m_selection.nb_elem(); }
    SRange2<T> get_applicability_range() const override { return m_applicability; }

private:
    ListPtr m_list;
    const IAssociationListConstT<T>* m_plain;
    ItemBasedSelection<unsigned long> m_selection;
    SRange2<T> m_applicability;
};

} // namespace Zub
