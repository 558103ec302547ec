// ZubDifferentiation::ordered_set_differentiation: the one walk over two sequences sorted
// by the same order, reporting each element as only in the first, in both, or only in the
// second; and Zub::SConstantCharDiff, the receiver that tells whether one ascending
// character set is a subset of another.
#pragma once

namespace ZubDifferentiation
{
// Walks [first, first_end) and [second, second_end), both ascending under `comparator`
// (comparator(*a, *b): negative, 0 or positive; equal elements within one range are not
// expected), in one pass and in comparator order. For each step it calls one of the
// receiver's operations with the current positions:
//   receiver.only_in_first(position of the first range)   the first's element is smaller,
//                                                         or the second range is exhausted;
//   receiver.only_in_second(position of the second range) the second's element is smaller,
//                                                         or the first range is exhausted;
//   receiver.in_both(first position, second position)     the elements compare equal.
// The next position of each range concerned is taken before the receiver runs, so a
// receiver may remove or insert at the position it is given (a list node, a tree element)
// without disturbing the walk. Iterators need ++, != and * (forward iterators). The walk
// ends when both ranges are exhausted; exceptions of the receiver or the comparator pass
// to the caller.
template <class FirstIterator, class SecondIterator, class Receiver, class Comparator>
void ordered_set_differentiation(FirstIterator first, FirstIterator first_end,
                                 SecondIterator second, SecondIterator second_end,
                                 Receiver&& receiver, Comparator&& comparator)
{
    while (first != first_end || second != second_end)
    {
        int order;
        if (first == first_end)
            order = 1;
        else if (second == second_end)
            order = -1;
        else
            order = comparator(*first, *second);

        if (order < 0)
        {
            FirstIterator current = first;
            ++first;
            receiver.only_in_first(current);
        }
        else if (order > 0)
        {
            SecondIterator current = second;
            ++second;
            receiver.only_in_second(current);
        }
        else
        {
            FirstIterator current_first = first;
            SecondIterator current_second = second;
            ++first;
            ++second;
            receiver.in_both(current_first, current_second);
        }
    }
}
} // namespace ZubDifferentiation

namespace Zub
{
// Receiver of ordered_set_differentiation over two ascending character sets (first the
// set that should be contained, then the containing one): `missing` is set as soon as an
// element of the first set is absent from the second; the sequences are never changed.
struct SConstantCharDiff
{
    bool missing = false;

    template <class Iterator>
    void only_in_first(const Iterator&)
    {
        missing = true;
    }
    template <class Iterator>
    void only_in_second(const Iterator&)
    {
    }
    template <class FirstIterator, class SecondIterator>
    void in_both(const FirstIterator&, const SecondIterator&)
    {
    }
};
} // namespace Zub
