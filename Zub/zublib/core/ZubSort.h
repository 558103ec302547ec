// Three-way comparators, element-exchange policies, and the in-place sorts
// and binary searches over any indexable array (storage, plain array or
// pointer).
#pragma once

#include "Zub/zublib/core/ZubMover.h"

#include <cstdint>
#include <type_traits>
#include <utility>

// Three-way comparison through operator< and operator==: -1 when a < b, 0 when
// a == b, 1 otherwise (so an unordered floating-point pair compares greater).
// `user` is ignored.
template <class T>
int compare_item(const T& a, const T& b, void* user)
{
    (void)user;
    if (a < b)
        return -1;
    if (a == b)
        return 0;
    return 1;
}

// A compare function with its user data; calling it returns negative, 0 or
// positive as a is before, equal to or after b.
template <class T>
struct ZubComparator
{
    using compare_fn = int (*)(const T&, const T&, void*);

    compare_fn compare = &compare_item<T>;
    void* user = nullptr;

    ZubComparator() = default;
    explicit ZubComparator(compare_fn function, void* user_data = nullptr)
        : compare(function), user(user_data)
    {
    }

    int operator()(const T& a, const T& b) const { return compare(a, b, user); }
};

// compare_item as a static function, for containers that take the comparison
// as a type.
template <class T>
struct CZUBComparator
{
    static int Compare(const T& a, const T& b) { return compare_item<T>(a, b, nullptr); }
};

// Exchanges through a temporary with three assignments.
template <class T>
struct ZubAssignSwapper
{
    void operator()(T& a, T& b) const
    {
        T tmp = a;
        a = b;
        b = tmp;
    }
};

// Exchanges with three moves (ZubMover: contents are taken over, not copied)
// through a temporary that the swapper holds, so one swapper serves one
// thread at a time. Exchanging an element with itself does nothing.
template <class T>
struct ZubMoveNTSSwapper
{
    T tmp{};

    void operator()(T& a, T& b)
    {
        if (&a == &b)
            return;
        ZubMover<T> move;
        move(tmp, a);
        move(a, b);
        move(b, tmp);
    }
};

// Exchanges through the element's own exchange operation (member `exchange`,
// else the swap found for the type).
template <class T>
struct ZubExchanger
{
    void operator()(T& a, T& b) const
    {
        if constexpr (requires { a.exchange(b); })
        {
            a.exchange(b);
        }
        else
        {
            using std::swap;
            swap(a, b);
        }
    }
};

// Sorts elements [0, n) of `a` in place, ascending by order(x, y) (negative,
// 0, positive); swapper(x, y) exchanges two elements. Not stable: equal keys
// stop both scans and are exchanged, which splits runs of them evenly.
// The larger part of each partition is stacked and the smaller continued, so
// the 128-range stack cannot overflow for any int n; returns false only if it
// did. `a` is anything indexable by int: a storage, a plain array, a pointer.
template <class Array, class Order, class Swapper>
bool quick_sort(Array&& a, int n, Order&& order, Swapper&& swapper)
{
    if (n <= 1)
        return true;
    struct Range
    {
        int32_t low, high;
    };
    constexpr int kStackSize = 128;
    Range stack[kStackSize];
    int depth = 0;
    stack[depth++] = {0, n - 1};
    while (depth > 0)
    {
        --depth;
        int32_t low = stack[depth].low;
        int32_t high = stack[depth].high;
        while (low < high)
        {
            swapper(a[low], a[low + (high - low) / 2]);
            int32_t i = low + 1;
            int32_t j = high;
            for (;;)
            {
                while (i < j && order(a[low], a[i]) > 0)
                    ++i;
                while (j >= i && order(a[j], a[low]) > 0)
                    --j;
                if (j <= i)
                    break;
                swapper(a[i], a[j]);
                ++i;
                --j;
            }
            swapper(a[low], a[j]);
            if (high - j < j - low)
            {
                if (j - 1 > low)
                {
                    if (depth == kStackSize)
                        return false;
                    stack[depth++] = {low, j - 1};
                }
                low = j + 1;
            }
            else
            {
                if (high > j + 1)
                {
                    if (depth == kStackSize)
                        return false;
                    stack[depth++] = {j + 1, high};
                }
                high = j - 1;
            }
        }
    }
    return true;
}

// Stable insertion sort of elements [0, n) of `a` by order(x, y); each element
// is taken out with mover(dst, src), the strictly greater elements before it
// move up one place, and it is put in the gap. Always returns true.
template <class Array, class Order, class Mover>
bool insert_sort(Array&& a, int n, Order&& order, Mover&& mover)
{
    using T = std::remove_cvref_t<decltype(a[0])>;
    if (n <= 1)
        return true;
    T tmp{};
    for (int i = 1; i < n; ++i)
    {
        mover(tmp, a[i]);
        int j = i;
        for (; j > 0 && order(a[j - 1], tmp) > 0; --j)
            mover(a[j], a[j - 1]);
        mover(a[j], tmp);
    }
    return true;
}

// Searches the ascending elements [start, nb) of `array` for `key`; order is
// called as order(element, key). True when an equal element was found, with
// `index` designating it (any one among equal elements); false with `index`
// the position where key would be inserted to keep the order (start for an
// empty range). Indices are element indices of the whole array.
template <class Key, class Array, class Order>
bool binary_search(unsigned long& index, const Key& key, const Array& array, Order&& order,
                   unsigned long nb, unsigned long start = 0)
{
    if (start >= nb)
    {
        index = start;
        return false;
    }
    long long lo = static_cast<long long>(start);
    long long hi = static_cast<long long>(nb) - 1;
    while (lo < hi)
    {
        long long mid = (lo + hi) / 2;
        int c = order(array[mid], key);
        if (c < 0)
        {
            lo = mid + 1;
        }
        else if (c > 0)
        {
            hi = mid - 1;
        }
        else
        {
            index = static_cast<unsigned long>(mid);
            return true;
        }
    }
    index = static_cast<unsigned long>(lo);
    int c = order(array[lo], key);
    if (c < 0)
        index = static_cast<unsigned long>(lo + 1);
    return c == 0;
}

// binary_search for a key known to lie at or after position `hint` (typically
// the previous result of an ascending scan): looks at hint + 1 and hint first,
// then searches [hint, nb). Same results as binary_search.
template <class Key, class Array, class Order>
bool binary_search_with_hint(unsigned long& index, const Key& key, const Array& array,
                             Order&& order, unsigned long nb, unsigned long hint)
{
    if (hint + 1 < nb)
    {
        int c = order(array[hint + 1], key);
        if (c == 0)
        {
            index = hint + 1;
            return true;
        }
        if (c > 0)
        {
            index = hint;
            int d = order(array[hint], key);
            if (d < 0)
                index = hint + 1;
            return d == 0;
        }
    }
    return binary_search(index, key, array, order, nb, hint);
}

// Index of the first element of the ascending [start, nb) of `array` that is
// after `key` (past_equal true) or not before it (false), nb when there is
// none; order as binary_search's. One search, however many elements equal key.
template <class Key, class Array, class Order>
unsigned long bound_index(const Key& key, const Array& array, Order&& order, unsigned long nb,
                          unsigned long start, bool past_equal)
{
    unsigned long index = start;
    binary_search(
        index, key, array,
        [&order, past_equal](const auto& element, const Key& k) {
            const int c = order(element, k);
            return (c < 0 || (past_equal && c == 0)) ? -1 : 1;
        },
        nb, start);
    return index;
}
