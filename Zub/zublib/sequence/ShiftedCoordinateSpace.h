// Zub::Differentiation::Seq::ShiftedCoordinateSpace: a coordinate space without changes
// whose own position p is the base position shift + p, over `extent` positions: its
// applicability runs from (shift, 0) to (shift + extent, extent). Made with shift 0
// and every bit of the extent set (the defaults), it is the identity over every
// position: the space the comparison controller puts under every chain of inputs.
// Its local changes are an embedded empty list, the same object at every call, which
// nobody frees.
//
// Ownership: reference counted (counts start at 0, atomic); the last release deletes it.
#pragma once

#include "Zub/zublib/core/AlgorithmSpecificInfo.h"
#include "Zub/zublib/sequence/ICoordinateSpace.h"
#include "Zub/zublib/sequence/NullChangeList.h"

namespace Zub::Differentiation::Seq
{

class ShiftedCoordinateSpace : public AlgorithmSpecificInfoRefCount<ICoordinateSpace>
{
public:
    static constexpr unsigned long long whole_extent = ~0ull;

    explicit ShiftedCoordinateSpace(unsigned long long shift = 0,
                                    unsigned long long extent = whole_extent)
        : m_shift(shift), m_extent(extent)
    {
    }

    unsigned long long get_shift() const { return m_shift; }
    unsigned long long get_extent() const { return m_extent; }

    SRange2<unsigned long long> get_applicability_range() const override
    {
        return SRange2<unsigned long long>(m_shift, 0, m_shift + m_extent, m_extent);
    }
    const IChangeListConst* get_local_changes() override { return &m_no_changes; }
    bool must_free_local_changes() const override { return false; }
    const IChangeListConst* get_changes() override { return &m_no_changes; }
    bool is_identity() const override { return m_shift == 0; }
    bool might_operate_replacements(bool&) const override { return false; }

private:
    unsigned long long m_shift;
    unsigned long long m_extent;
    NullChangeList m_no_changes;
};

} // namespace Zub::Differentiation::Seq
