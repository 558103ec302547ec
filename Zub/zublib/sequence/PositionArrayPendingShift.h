// Zub::PositionArray::PendingShift: the lazily applied tail shift that a
// position store keeps for one side. Entry i reads as raw[i] + base, plus the
// shift when i is at or past the boundary; `raw` is any indexable array of T
// (one side of the store's blocks) that can also add a value to a range of
// its entries. Arithmetic is modulo 2^N of T. Moving the boundary costs one
// range addition on the entries it passes: two blocks and a log of the block
// count (PositionArrayBlocks.h), not the distance.
#pragma once

namespace Zub::PositionArray
{

template <class T>
struct PendingShift
{
    T shift{};
    unsigned long boundary = 0;
    T base{};

    template <class Raw>
    T read(const Raw& raw, unsigned long i) const
    {
        T v = static_cast<T>(raw[i] + base);
        return i >= boundary ? static_cast<T>(v + shift) : v;
    }
    // Entries read through raw as read() reads them, for the searches.
    template <class Raw>
    struct Reading
    {
        const PendingShift* pending;
        Raw raw;
        T operator[](unsigned long i) const { return pending->read(raw, i); }
    };
    template <class Raw>
    Reading<Raw> reading(Raw raw) const
    {
        return {this, raw};
    }

    // The raw value that makes entry i read as value.
    T raw_for(unsigned long i, T value) const
    {
        T r = static_cast<T>(value - base);
        return i >= boundary ? static_cast<T>(r - shift) : r;
    }
    // Moves the boundary to k without changing any reading: the shift is
    // written into, or taken out of, the entries passed.
    template <class Raw>
    void move_boundary_to(Raw& raw, unsigned long k)
    {
        if (boundary < k)
            raw.add(boundary, k, shift);
        else if (boundary > k)
            raw.add(k, boundary, static_cast<T>(T(0) - shift));
        boundary = k;
    }
    // Adds x to every entry at index j or later.
    template <class Raw>
    void shift_from(Raw& raw, unsigned long j, T x)
    {
        move_boundary_to(raw, j);
        shift = static_cast<T>(shift + x);
    }
    // n entries were opened at index: a boundary at or past it follows them.
    void opened(unsigned long index, unsigned long n)
    {
        if (boundary >= index)
            boundary += n;
    }
    // n entries were removed at index.
    void removed(unsigned long index, unsigned long n)
    {
        if (boundary > index)
            boundary = boundary < index + n ? index : boundary - n;
    }
};

} // namespace Zub::PositionArray
