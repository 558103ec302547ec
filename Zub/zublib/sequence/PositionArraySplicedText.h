// Zub::PositionArray::spliced_text: updates a sorted position store after the
// text stretch [removed.start, removed.end) was replaced by inserted_length
// units. Entries inside (start, end] collapse onto start; entries after end
// move by inserted - removed; entries equal to start never move with the
// removal. Then every entry from first_to_move on moves up by inserted_length
// (none when first_to_move is at or past the count, all ones included), so the
// caller chooses which collapsed entries end up behind the inserted text.
//
// side and the flag are ignored by the single-side Store; a StoreDyn edits its
// side `side` only (1003 when it has no such side), with the same rule over
// that side's coordinates. hint, when given, is
// a lower bound for the search of removed.start (all ones counts as 0);
// out_index, when given, receives the index of the last entry at or before
// removed.start (all ones when there is none).
//
// Cost: one search, the entries inside the removed stretch and the moves of the
// pending boundary; the entries after the edit move through the pending shift.
#pragma once

#include "Zub/zublib/sequence/PositionArrayStore.h"
#include "Zub/zublib/sequence/PositionArrayStoreDyn.h"
#include "Zub/zublib/sequence/SRange1.h"

namespace Zub::PositionArray
{

template <class StoreT, class T>
void spliced_text(StoreT& store, unsigned side, bool flag, const SRange1<T>& removed,
                  T inserted_length, unsigned long first_to_move,
                  const unsigned long* hint = nullptr, unsigned long* out_index = nullptr)
{
    (void)side;
    (void)flag;
    const unsigned long count = store.nb_elem();
    const T rs = removed.start;
    unsigned long d = 0;
    unsigned long start = (hint && *hint != ~0ul) ? *hint : 0;
    if (start > count)
        start = count;
    bool found =
        hint ? store.search_with_hint(d, rs, count, start) : store.search(d, rs, count, start);
    if (found)
    {
        while (d < count && store[d] == rs)
            ++d;
    }
    if (out_index)
        *out_index = d - 1; // all ones when d is 0
    T remaining = removed.end > rs ? static_cast<T>(removed.end - rs) : T(0);
    for (unsigned long j = d; remaining != T(0) && j < count; ++j)
    {
        T offset = static_cast<T>(store[j] - rs);
        T m = remaining < offset ? remaining : offset;
        if (m != T(0))
        {
            store.shift(j, static_cast<T>(T(0) - m));
            remaining = static_cast<T>(remaining - m);
        }
    }
    if (first_to_move < count)
        store.shift(first_to_move, inserted_length);
}

template <class T, class Comparator, class Mover>
void spliced_text(StoreDyn<T, Comparator, Mover>& store, unsigned side, bool flag,
                  const SRange1<T>& removed, T inserted_length, unsigned long first_to_move,
                  const unsigned long* hint = nullptr, unsigned long* out_index = nullptr)
{
    spliced_text(store.side(side), side, flag, removed, inserted_length, first_to_move, hint,
                 out_index);
}

} // namespace Zub::PositionArray
