// Zub::Differentiation::Seq::TAssociationListT: a growable association list
// kept in a gap buffer of two-sided ranges, with a stored applicability range.
// Its owner pushes the associations in order (each side non-decreasing, as
// the mapping queries require).
//
// Ownership: reference counted, destroyed by its last release. Not locked.
#pragma once

#include "Zub/zublib/core/GapStorage.h"
#include "Zub/zublib/sequence/CountedAssociationListT.h"

#include <cstdint>

namespace Zub::Differentiation::Seq
{

template <class T>
class TAssociationListT : public CountedAssociationListT<T>
{
public:
    TAssociationListT() = default;
    TAssociationListT(const TAssociationListT&) = delete;
    TAssociationListT& operator=(const TAssociationListT&) = delete;

    // Appends association; its index, -1 when the storage cannot grow.
    long push(const SRange2<T>& association) { return m_associations.push(association); }
    void set_applicability_range(const SRange2<T>& range) { m_applicability = range; }

    SRange2<T> operator[](unsigned long index) const override { return m_associations[index]; }
    uint32_t nb_elem() const override { return m_associations.nb_elem(); }
    SRange2<T> get_applicability_range() const override { return m_applicability; }

private:
    GapStorage<SRange2<T>> m_associations;
    SRange2<T> m_applicability;
};

} // namespace Zub::Differentiation::Seq
