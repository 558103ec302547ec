// Zub::OrderedSource<T>: a stream of items in increasing order of a key, read one at a time;
// Zub::OrderedSourceOverIterator, the stream over a range of an array already in order, and
// Zub::IdentityAccessor, the accessor that takes an item as it is.
#pragma once

#include <type_traits>

namespace Zub
{

template <class T>
class OrderedSource
{
public:
    virtual ~OrderedSource() = default;
    // True with the next item in out; false, out unchanged, once the stream is exhausted.
    // A stream that has answered false is not asked again.
    virtual bool get_next_event(T& out) = 0;
};

// The item itself (the element type of an array stream).
template <class T>
struct IdentityAccessor
{
    using value_type = T;
    const T& operator()(const T& item) const { return item; }
};

// The items of [begin, end) of one array, copied out whole and in array order. Holds the
// iterators only: the array must outlive the stream.
template <class Iterator, class Accessor>
class OrderedSourceOverIterator : public OrderedSource<typename Accessor::value_type>
{
public:
    using value_type = typename Accessor::value_type;

    OrderedSourceOverIterator(const Iterator& begin, const Iterator& end)
        : m_iterator(begin), m_end(end)
    {
    }

    bool get_next_event(value_type& out) override
    {
        if (m_iterator == m_end)
            return false;
        out = Accessor()(*m_iterator);
        ++m_iterator;
        return true;
    }

private:
    Iterator m_iterator;
    Iterator m_end;
};

} // namespace Zub
