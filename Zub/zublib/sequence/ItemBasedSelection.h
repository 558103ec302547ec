// Zub::ItemBasedSelection: a selection of items of another array, kept as a
// gap buffer of item indices (in the order the selection gives them). The
// rebuilding operations read a flag array that covers the items [start,
// start + nb_flags): an item inside that window is kept when its flag equals
// the wanted value; an item outside it is kept when the outside value equals
// the wanted value.
//
// Units: item indices of the underlying array (I), positions within the
// selection. Every operation is linear in the items it reads plus the given
// array; exhausted memory answers false and leaves the selection as it was.
// Not locked: one thread at a time.
#pragma once

#include "Zub/zublib/core/GapStorage.h"

#include <cstdint>
#include <new>
#include <vector>

namespace Zub
{

template <class I = unsigned long>
class ItemBasedSelection
{
public:
    ItemBasedSelection() = default;
    ItemBasedSelection(const ItemBasedSelection&) = delete;
    ItemBasedSelection& operator=(const ItemBasedSelection&) = delete;

    uint32_t nb_elem() const { return m_items.nb_elem(); }
    bool is_empty() const { return m_items.nb_elem() == 0; }
    // The item index at position k of the selection.
    I operator[](unsigned long k) const { return m_items[k]; }

    // Keeps the selected items whose flag (or outside value) equals value.
    bool prune(const unsigned char* flags, unsigned long nb_flags, unsigned char value,
               I start, unsigned char outside)
    {
        return rebuild([&](std::vector<I>& out) {
            for (uint32_t k = 0; k < nb_elem(); ++k)
                if (kept((*this)[k], flags, nb_flags, value, start, outside))
                    out.push_back((*this)[k]);
        });
    }
    // The items 0 .. n - 1 whose flag (or outside value) equals value, in
    // increasing order.
    bool build_pruned(const unsigned char* flags, unsigned long nb_flags, unsigned char value,
                      I start, unsigned char outside, I n)
    {
        return rebuild([&](std::vector<I>& out) {
            for (I item = 0; item < n; ++item)
                if (kept(item, flags, nb_flags, value, start, outside))
                    out.push_back(item);
        });
    }
    // keep: exactly the given indices below n, in their order; otherwise
    // every item of 0 .. n - 1 not among them, in increasing order.
    bool build_filtered(const I* indices, unsigned long nb, bool keep, I n)
    {
        return rebuild([&](std::vector<I>& out) {
            if (keep)
            {
                for (unsigned long k = 0; k < nb; ++k)
                    if (indices[k] < n)
                        out.push_back(indices[k]);
                return;
            }
            const std::vector<bool> given = marks(indices, nb, n);
            for (I item = 0; item < n; ++item)
                if (!given[item])
                    out.push_back(item);
        });
    }
    // keep: the selected items at the given positions of the selection, in
    // the given order; otherwise the selection without those positions.
    // Positions past the selection are ignored.
    bool filter(const unsigned long* positions, unsigned long nb, bool keep)
    {
        return rebuild([&](std::vector<I>& out) {
            const uint32_t count = nb_elem();
            if (keep)
            {
                for (unsigned long k = 0; k < nb; ++k)
                    if (positions[k] < count)
                        out.push_back((*this)[positions[k]]);
                return;
            }
            const std::vector<bool> given = marks(positions, nb, count);
            for (uint32_t k = 0; k < count; ++k)
                if (!given[k])
                    out.push_back((*this)[k]);
        });
    }

private:
    // One flag per value below n: whether values holds it.
    template <class V>
    static std::vector<bool> marks(const V* values, unsigned long nb, unsigned long n)
    {
        std::vector<bool> given(n);
        for (unsigned long k = 0; k < nb; ++k)
            if (values[k] < n)
                given[values[k]] = true;
        return given;
    }
    static bool kept(I item, const unsigned char* flags, unsigned long nb_flags,
                     unsigned char value, I start, unsigned char outside)
    {
        if (item >= start && item - start < nb_flags)
            return flags[item - start] == value;
        return outside == value;
    }
    // Computes the new items aside, then swaps them in: the room is made
    // before the old items go.
    template <class Fill>
    bool rebuild(Fill fill)
    {
        try
        {
            std::vector<I> items;
            fill(items);
            const uint32_t old = m_items.nb_elem();
            if (!m_items.make_room(old, uint32_t(items.size())))
                return false;
            m_items.set(old, items.data(), uint32_t(items.size()));
            m_items.remove(0, old);
            return true;
        }
        catch (const std::bad_alloc&)
        {
            return false;
        }
    }

    GapStorage<I> m_items;
};

} // namespace Zub
