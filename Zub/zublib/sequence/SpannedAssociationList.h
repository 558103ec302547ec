// Zub::Differentiation::Seq::SpannedAssociationList: a list of spans, each the
// range of one association in couple coordinates with that association's own
// list of associations (the unchanged stretches between its changes); element
// i is span i's range. The user appends the spans in text order and enlarges
// the applicability range to contain each one.
//
// Ownership: reference counted, destroyed by its last release; each span holds
// a reference to its own list, released with the span. The change list a span
// names is borrowed (its own list, or the shared empty list, keeps it alive).
#pragma once

#include "Zub/zublib/core/GapStorage.h"
#include "Zub/zublib/core/ZubMover.h"
#include "Zub/zublib/sequence/CountedAssociationListT.h"
#include "Zub/zublib/sequence/IChangeListConst.h"

#include <cstdint>

namespace Zub::Differentiation::Seq
{

class SpannedAssociationList : public CountedAssociationListT<unsigned long long>
{
public:
    struct Span
    {
        SRange2<unsigned long long> range;
        ListPtr list;
        uint32_t first_index = 0;
        uint32_t end_index = 0; // changes in the change list
        const IChangeListConst* changes = nullptr;
    };

    SpannedAssociationList() = default;
    SpannedAssociationList(const SpannedAssociationList&) = delete;
    SpannedAssociationList& operator=(const SpannedAssociationList&) = delete;

    // Appends span; its index, -1 when the storage cannot grow.
    long push(const Span& span) { return m_spans.push(span); }
    const Span& span(unsigned long i) const { return m_spans[i]; }
    void set_applicability_range(const SRange2<unsigned long long>& range)
    {
        m_applicability = range;
    }

    SRange2<unsigned long long> operator[](unsigned long index) const override
    {
        return m_spans[index].range;
    }
    uint32_t nb_elem() const override { return m_spans.nb_elem(); }
    SRange2<unsigned long long> get_applicability_range() const override
    {
        return m_applicability;
    }

private:
    GapStorage<Span, ZubMover<Span>> m_spans;
    SRange2<unsigned long long> m_applicability;
};

} // namespace Zub::Differentiation::Seq
