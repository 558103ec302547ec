// IArrayConstIterator<Array>: a position in a read-only array view (IArrayConstT and its
// kin): the view, borrowed, and an element index. Two iterators over one view compare by
// index.
#pragma once

template <class Array>
struct IArrayConstIterator
{
    const Array* array = nullptr;
    unsigned long index = 0;

    // The element at the index, as the view gives it (by reference or by value).
    decltype(auto) operator*() const { return (*array)[index]; }
    IArrayConstIterator& operator++()
    {
        ++index;
        return *this;
    }
    friend bool operator==(const IArrayConstIterator& a, const IArrayConstIterator& b)
    {
        return a.array == b.array && a.index == b.index;
    }
};
