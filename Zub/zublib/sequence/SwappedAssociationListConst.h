// Zub::SwappedAssociationListConst: an association list seen with its two
// sides exchanged. Every answer comes from the wrapped list, read in the
// opposite direction, with the coordinates of its points exchanged; the
// wrapper holds one reference to the wrapped list for its whole life (released
// by its destructor) and frees nothing else. Reference counted like the other
// lists: the count starts at 0 and the release that brings it back destroys
// the wrapper.
#pragma once

#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/sequence/CountedAssociationListT.h"

#include <cstdint>

namespace Zub
{

template <class T>
class SwappedAssociationListConst : public CountedAssociationListT<T>
{
public:
    using typename IAssociationListConstT<T>::Context;
    using typename IAssociationListConstT<T>::ListPtr;

    explicit SwappedAssociationListConst(const ListPtr& wrapped) : m_wrapped(wrapped) {}
    SwappedAssociationListConst(const SwappedAssociationListConst&) = delete;
    SwappedAssociationListConst& operator=(const SwappedAssociationListConst&) = delete;

    const ListPtr& wrapped() const { return m_wrapped; }

    SRange2<T> operator[](unsigned long index) const override
    {
        return (*m_wrapped)[index].swapped();
    }
    uint32_t nb_elem() const override { return m_wrapped->nb_elem(); }

    bool is_identity() const override { return m_wrapped->is_identity(); }
    Context get_new_mapping_context() const override
    {
        return m_wrapped->get_new_mapping_context();
    }
    // Already in source-then-target order: returned as the wrapped list gives it.
    SRange2<T> get_mapped_position(bool direction, T position,
                                   const Context& context) const override
    {
        return m_wrapped->get_mapped_position(!direction, position, context);
    }
    ListPtr get_associations(bool direction, const SRange1<T>& range, SRange2<T>& covered,
                             const Context& context) const override
    {
        ListPtr inner = m_wrapped->get_associations(!direction, range, covered, context);
        covered = covered.swapped();
        return inner ? ListPtr(new SwappedAssociationListConst(inner)) : ListPtr();
    }
    SRange2<T> get_applicability_range() const override
    {
        return m_wrapped->get_applicability_range().swapped();
    }

private:
    ListPtr m_wrapped;
};

} // namespace Zub
