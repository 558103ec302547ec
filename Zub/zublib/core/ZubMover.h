// Element-moving policies: how sorts, gap buffers and fixed storages move one
// element onto another.
#pragma once

#include <type_traits>
#include <utility>

// Moves by assignment: dst = src; src keeps its value.
template <class T>
struct ZubAssignMover
{
    void operator()(T& dst, T& src) const { dst = src; }
};

// Moves through the element's own move_from: dst takes over the contents of
// src, which is left empty. Types without move_from (plain values) are moved
// with their move assignment.
template <class T>
struct ZubMover
{
    void operator()(T& dst, T& src) const
    {
        if constexpr (requires { dst.move_from(src); })
            dst.move_from(src);
        else
            dst = std::move(src);
    }
};

// Moves element `from` onto element `to` of the storage it is called with,
// through the element mover M. Indices are element indices of that storage.
template <class T, class M = ZubAssignMover<T>>
struct ZubIndexedMover
{
    M mover;

    template <class Storage>
    void operator()(Storage& storage, unsigned long from, unsigned long to)
    {
        if (from != to)
            mover(storage[to], storage[from]);
    }
};
