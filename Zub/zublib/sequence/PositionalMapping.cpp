/*
 * Supplies the default behaviour of a mapping between two texts, built on two calls that do the
 * real work: get_mapped_position for single positions and get_associations for lists. The range
 * methods map both ends of a range separately and pick an edge from each result. The association
 * methods derive an inner range from the list's first and last entries, then mix its edges with
 * the outer range.
 */
#include "Zub/zublib/sequence/PositionalMapping.h"

#include "Zub/zublib/sequence/IAssociationListConstT.h"

namespace Zub
{

template <class T>
bool PositionalMapping<T>::is_identity() const
{
    return false;
}

template <class T>
typename PositionalMapping<T>::Context PositionalMapping<T>::get_new_mapping_context() const
{
    return Context();
}

template <class T>
void PositionalMapping<T>::get_mapped_range(bool direction, const SRange1<T>& range,
                                            SRange2<T> out[2], const Context& context) const
{
    out[0] = get_mapped_position(direction, range.start, context);
    out[1] = get_mapped_position(direction, range.end, context);
}

template <class T>
SRange2<T> PositionalMapping<T>::get_mapped_range_wr(bool direction, const SRange1<T>& range,
                                                     unsigned start_choice, unsigned end_choice,
                                                     const Context& context) const
{
    SRange2<T> at_end = get_mapped_position(direction, range.end, context);
    SRange2<T> at_start = get_mapped_position(direction, range.start, context);
    return SRange2<T>(start_choice ? at_start.end : at_start.start,
                      end_choice ? at_end.end : at_end.start);
}

template <class T>
SRange2<T> PositionalMapping<T>::get_mapped_endish_range(bool direction, const SRange1<T>& range,
                                                         const Context& context) const
{
    // Takes the end edge at both ends: if range.start maps to [3, 5) and range.end to [8, 9), the
    // result is [5, 9).
    return get_mapped_range_wr(direction, range, 1, 1, context);
}

template <class T>
typename PositionalMapping<T>::ListPtr
PositionalMapping<T>::get_associations_oi(bool direction, const SRange1<T>& range,
                                          SRange2<T>& outer, SRange2<T>& inner,
                                          const Context& context) const
{
    ListPtr list = get_associations(direction, range, outer, context);
    uint32_t n = list ? list->nb_elem() : 0;
    if (n == 0)
    {
        // With no associations the inner range is the outer one inverted: outer [10, 14) gives
        // start 14 and end 10, so end - start would wrap in an unsigned T.
        inner = SRange2<T>(outer.end, outer.start);
    }
    else
    {
        // Relies on the list being in order.
        inner.start = (*list)[0].start;
        inner.end = (*list)[n - 1].end;
    }
    return list;
}

template <class T>
typename PositionalMapping<T>::ListPtr
PositionalMapping<T>::get_associations_wr(bool direction, const SRange1<T>& range, SRange2<T>& out,
                                          unsigned start_choice, unsigned end_choice,
                                          const Context& context) const
{
    SRange2<T> outer;
    SRange2<T> inner;
    ListPtr list = get_associations_oi(direction, range, outer, inner, context);
    // The flags pick opposite ranges: nonzero means inner for the start but outer for the end.
    // With an empty list, 0 and 0 collapse to outer.start, 1 and 1 to outer.end.
    out.start = start_choice ? inner.start : outer.start;
    out.end = end_choice ? outer.end : inner.end;
    return list;
}

template class PositionalMapping<unsigned long long>;

} // namespace Zub
