// Zub::SPointDyn: a point over a number of sides chosen at run time, one
// coordinate per side (side 0 first) in a copy-on-write array: copies share
// the array until one of them writes. Distinct holders may live on distinct
// threads under ThreadSafety; one holder is written by one thread at a time.
#pragma once

#include "Zub/zublib/core/CopyOnWrite.h"

#include <cstdint>

namespace Zub
{

template <class T, class Policy = CopyOnWrite::ThreadSafety>
struct SPointDyn
{
    CopyOnWrite::CopyOnWriteArray<T, Policy> coords;

    // Holds a new array of n sides, every coordinate T(); false (nothing
    // changed) on exhausted memory.
    [[nodiscard]] bool allocate(uint32_t n) { return coords.allocate(n); }

    // Number of sides; 0 when no array is held.
    uint32_t nb_elem() const { return coords.nb_elem(); }
    // Coordinate of side i (i below nb_elem).
    const T& operator[](unsigned long i) const { return coords[i]; }

    // Sets the coordinate of side i in this holder's own array (copied first
    // when shared); false when i is not below nb_elem or on exhausted memory.
    [[nodiscard]] bool set(unsigned long i, const T& value)
    {
        if (i >= nb_elem())
            return false;
        T* data = coords.writable_data();
        if (!data)
            return false;
        data[i] = value;
        return true;
    }
};

} // namespace Zub
