// The ordered streams of annotation limits: the stream interface, the stable mixer, the
// stream over an array of limits and Zub::Text::PresentedItemsOrderedSource, which turns runs
// of presented items into limits. Streams are read on the painting thread; nothing is locked.
#pragma once

#include "Zub/zublib/core/IArrayConstIterator.h"
#include "Zub/zublib/core/ZubArrayInterfaces.h"
#include "Zub/zublib/layout/OrderedSource.h"
#include "Zub/zublib/layout/OrderedSourceMixer.h"
#include "Zub/zublib/layout/SAnnotationLimit.h"

#include <cstdint>

namespace Zub::Text
{

using AnnotationLimitSource = OrderedSource<SAnnotationLimit>;

using AnnotationLimitMixer =
    OrderedSourceMixer<SAnnotationLimit, SAnnotationLimit::AtAccessor,
                       SVisualPosition::IncreasingOrder, ZubAssignMover<SAnnotationLimit>>;

using AnnotationLimitArrayIterator =
    IArrayConstIterator<IArrayConstT<SAnnotationLimit, unsigned long, IArrayRef<SAnnotationLimit>>>;
// Over limits already in increasing `at`; copies each limit whole.
using AnnotationLimitArraySource =
    OrderedSourceOverIterator<AnnotationLimitArrayIterator, IdentityAccessor<SAnnotationLimit>>;

// Each run yields a start limit at its first visual position and an end limit at that
// position plus its extent; runs follow each other without gaps. A limit has kind -1,
// object = the run's text start, index = its folded length, position all ones; the
// inside-fold flag of the output is left as it was. The items are borrowed.
class PresentedItemsOrderedSource final : public AnnotationLimitSource
{
public:
    PresentedItemsOrderedSource(const IArrayConst<SPresentedItems>& items, SVisualPosition first)
        : m_items(&items), m_position(first)
    {
    }

    bool get_next_event(SAnnotationLimit& out) override
    {
        if (m_index == m_items->nb_elem())
            return false;
        const SPresentedItems& item = (*m_items)[m_index];
        out.object = item.text_start;
        out.kind = presented_items_kind;
        out.index = item.folded_length;
        out.is_start = !m_end_pending;
        out.is_end = m_end_pending;
        out.position = ~uint64_t(0);
        out.at = m_position;
        m_end_pending = !m_end_pending;
        if (!m_end_pending)
            ++m_index;
        else
            m_position += item.visual_extent;
        return true;
    }

private:
    const IArrayConst<SPresentedItems>* m_items;
    uint32_t m_index = 0;
    // Start of the current run.
    SVisualPosition m_position;
    bool m_end_pending = false;
};

} // namespace Zub::Text
