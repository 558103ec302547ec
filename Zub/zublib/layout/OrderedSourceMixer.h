// Zub::OrderedSourceMixer: merges several ordered streams into one ordered stream. At equal
// keys the streams keep the order in which they were given, and a stream that has just
// yielded keeps the lead while its next item is not later than every other stream's pending
// one: the views rely on both, so the order is kept by a stable insertion sort.
#pragma once

#include "Zub/zublib/core/FixedStorage.h"
#include "Zub/zublib/core/ZubArrayInterfaces.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubMover.h"
#include "Zub/zublib/layout/OrderedSource.h"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace Zub
{

// Accessor: item -> key; Order: (key, key) -> negative, zero or positive; Mover: (dst, src)
// hands a pending item out. Reads its streams on the caller's thread; locks nothing.
template <class T, class Accessor, class Order, class Mover = ZubAssignMover<T>>
class OrderedSourceMixer : public OrderedSource<T>
{
public:
    using Key = std::decay_t<std::invoke_result_t<Accessor, const T&>>;

    struct SourceWithLastEvent
    {
        OrderedSource<T>* source = nullptr;
        // The key of the pending item.
        Key found_at{};
        // The pending item.
        T last_event{};
    };

    // Reads the first item of every stream of `sources`, in array order. A stream without
    // any is dropped at once: deleted when the mixer owns its streams, else forgotten. With
    // `owns_sources` the mixer deletes every stream it keeps when it is destroyed, and every
    // stream given when the construction fails (ZubError 1024, exhausted memory).
    OrderedSourceMixer(const IArrayConst<OrderedSource<T>*>& sources, bool owns_sources)
        : m_owns_sources(owns_sources)
    {
        const uint32_t count = sources.nb_elem();
        if (!m_entries.allocate(count) || !m_order.allocate(count))
        {
            if (m_owns_sources)
            {
                for (uint32_t i = 0; i < count; ++i)
                    delete sources[i];
            }
            m_entries.allocate(0);
            throw ZubError(1024);
        }
        uint32_t kept = 0;
        for (uint32_t i = 0; i < count; ++i)
        {
            OrderedSource<T>* source = sources[i];
            SourceWithLastEvent& entry = m_entries[kept];
            if (source->get_next_event(entry.last_event))
            {
                entry.source = source;
                entry.found_at = Accessor()(entry.last_event);
                m_order[kept] = kept;
                ++kept;
            }
            else if (m_owns_sources)
            {
                delete source;
            }
        }
        m_entries.allocate(kept);
        m_order.allocate(kept);
        sort_order();
    }
    OrderedSourceMixer(const OrderedSourceMixer&) = delete;
    OrderedSourceMixer& operator=(const OrderedSourceMixer&) = delete;

    // Deletes every stream recorded, exhausted ones included, when it owns them.
    ~OrderedSourceMixer() override
    {
        if (!m_owns_sources)
            return;
        for (uint32_t i = 0; i < m_entries.nb_elem(); ++i)
            delete m_entries[i].source;
    }

    bool get_next_event(T& out) override
    {
        uint32_t pending = m_order.nb_elem();
        if (pending == 0)
            return false;
        SourceWithLastEvent& lead = m_entries[m_order[0]];
        Mover()(out, lead.last_event);
        if (!lead.source->get_next_event(lead.last_event))
        {
            for (uint32_t i = 1; i < pending; ++i)
                m_order[i - 1] = m_order[i];
            m_order.allocate(pending - 1);
            return true;
        }
        lead.found_at = Accessor()(lead.last_event);
        if (pending > 1 && Order()(m_entries[m_order[1]].found_at, lead.found_at) < 0)
            sort_order();
        return true;
    }

private:
    // Stable insertion sort of the order by the entries' keys: an entry moves behind every
    // entry with a smaller key and stays in front of those with an equal one.
    void sort_order()
    {
        const uint32_t pending = m_order.nb_elem();
        for (uint32_t i = 1; i < pending; ++i)
        {
            const uint32_t moving = m_order[i];
            uint32_t j = i;
            while (j > 0 && Order()(m_entries[moving].found_at, m_entries[m_order[j - 1]].found_at) < 0)
            {
                m_order[j] = m_order[j - 1];
                --j;
            }
            m_order[j] = moving;
        }
    }

    // One per stream that yielded at least one item, in the order the streams were given.
    FixedStorage<SourceWithLastEvent> m_entries;
    // Indices of the entries with an item pending, by their keys; the first comes next.
    FixedStorage<uint32_t> m_order;
    bool m_owns_sources;
};

} // namespace Zub
