// Zub::AssociationListConstOverPositionArray: the association-list view of a
// position store (of line ends, say): association i is the zero-extent pair
// (entry i on side 0, i on side 1); the applicability range runs from (first
// entry, 0) to (last entry, count - 1). It maps text positions to entry numbers
// and back.
//
// Reads are live: the store's current entries. Ownership: the view is held by
// its owner (usually as a member next to the store) and its last release never
// destroys it; the count only tracks borrowers (the subsets get_associations
// returns), which must not outlive it. The store is borrowed and must outlive
// the view. Not locked: the thread that edits the store.
#pragma once

#include "Zub/zublib/sequence/CountedAssociationListT.h"
#include "Zub/zublib/sequence/PositionArrayStore.h"

#include <cstdint>

namespace Zub
{

template <class StoreT = PositionArray::Store<unsigned long long>>
class AssociationListConstOverPositionArray : public EmbeddedAssociationListT<unsigned long long>
{
public:
    AssociationListConstOverPositionArray() = default;
    explicit AssociationListConstOverPositionArray(const StoreT* store) : m_store(store) {}
    AssociationListConstOverPositionArray(const AssociationListConstOverPositionArray&) = delete;
    AssociationListConstOverPositionArray&
    operator=(const AssociationListConstOverPositionArray&) = delete;

    void set_store(const StoreT* store) { m_store = store; }
    const StoreT* get_store() const { return m_store; }

    SRange2<unsigned long long> operator[](unsigned long index) const override
    {
        unsigned long long p = (*m_store)[index];
        return SRange2<unsigned long long>(p, index, p, index);
    }
    uint32_t nb_elem() const override { return m_store ? m_store->nb_elem() : 0; }
    // (first entry, 0) to (last entry, count - 1); all zeros when empty.
    SRange2<unsigned long long> get_applicability_range() const override
    {
        uint32_t n = nb_elem();
        if (n == 0)
            return SRange2<unsigned long long>();
        return SRange2<unsigned long long>((*m_store)[0], 0, (*m_store)[n - 1], n - 1);
    }

private:
    const StoreT* m_store = nullptr;
};

} // namespace Zub
