// SortedGapStorage<T, Order, Mover, S>: a GapStorage whose owner keeps the
// elements in the order given by Order (a ZubComparator-like three-way
// comparison); it carries that order and searches with it, but does not sort
// by itself.
#pragma once

#include "Zub/zublib/core/GapStorage.h"
#include "Zub/zublib/core/ZubSort.h"

#include <utility>

template <class T, class Order = ZubComparator<T>, class Mover = ZubAssignMover<T>,
          class S = CombStorage<T>>
class SortedGapStorage : public GapStorage<T, Mover, S>
{
public:
    SortedGapStorage() = default;
    explicit SortedGapStorage(Order order) : m_order(std::move(order)) {}

    // binary_search over the logical elements with order(element, key): true
    // with the index of an equal element, else false with the index where key
    // would be inserted.
    template <class Key>
    bool search(unsigned long& index, const Key& key) const
    {
        return binary_search(index, key, *this, m_order, this->nb_elem());
    }

    // Inserts value at its place in the order (after nothing in particular
    // among equal elements); its index, -1 on exhausted memory.
    long insert_sorted(const T& value)
    {
        unsigned long index;
        search(index, value);
        if (!this->make_room(uint32_t(index), 1))
            return -1;
        (*this)[index] = value;
        return long(index);
    }

    Order& order() { return m_order; }
    const Order& order() const { return m_order; }

private:
    Order m_order{};
};
