// CZUBPair and CZUBPairS: pairs of two members, the second a plain-data pair
// with orderings by either member.
#pragma once

#include "Zub/zublib/core/ZubSort.h"

// Two members compared and copied member-wise; == needs == of both, < orders
// by first, then by second.
template <class A, class B>
struct CZUBPair
{
    A first{};
    B second{};

    CZUBPair() = default;
    CZUBPair(const A& a, const B& b) : first(a), second(b) {}

    friend bool operator==(const CZUBPair& a, const CZUBPair& b)
    {
        return a.first == b.first && a.second == b.second;
    }
    friend bool operator<(const CZUBPair& a, const CZUBPair& b)
    {
        if (a.first < b.first)
            return true;
        if (b.first < a.first)
            return false;
        return a.second < b.second;
    }
};

// Plain-data pair of an x and a y member.
template <class A, class B>
struct CZUBPairS
{
    A x;
    B y;

    // Three-way order of pairs by x through Cmp (a ZubComparator-like functor
    // cmp(x1, x2) -> negative, 0, positive).
    template <class Cmp = ZubComparator<A>>
    struct XMemberOrder
    {
        Cmp cmp{};
        int operator()(const CZUBPairS& a, const CZUBPairS& b) const { return cmp(a.x, b.x); }
    };
    // The same by y.
    template <class Cmp = ZubComparator<B>>
    struct YMemberOrder
    {
        Cmp cmp{};
        int operator()(const CZUBPairS& a, const CZUBPairS& b) const { return cmp(a.y, b.y); }
    };
};
