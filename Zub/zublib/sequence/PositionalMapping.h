// Zub::PositionalMapping: relates positions of two coordinate spaces, side 0 and
// side 1. Every query takes a direction: true maps a position of side 0 to side
// 1, false a position of side 1 to side 0 (the given side is the source side).
//
// A context (from get_new_mapping_context, may be null) is an opaque per-caller
// cache handed back with each query to make neighbouring lookups cheap; it
// belongs to one caller and one thread.
//
// Positions are unsigned 64-bit. Failures throw ZubError (1003 for a position
// outside the mapping). Abstract, owns nothing; no virtual destructor
// (implementations are destroyed through their own type or count).
#pragma once

#include "Zub/zublib/core/AlgorithmSpecificInfo.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/sequence/SRange1.h"
#include "Zub/zublib/sequence/SRange2.h"

namespace Zub
{

template <class T>
class IAssociationListConstT;

template <class T>
class PositionalMapping
{
public:
    using Context = ZubSmartPtr<AlgorithmSpecificInfo, 0>;
    using ListPtr = ZubSmartPtr<IAssociationListConstT<T>>;

    // Default false.
    virtual bool is_identity() const;
    // Default: an empty pointer.
    virtual Context get_new_mapping_context() const;
    // The matched range that holds position, in source-then-target order (the
    // first coordinate of both points on the source side).
    virtual SRange2<T> get_mapped_position(bool direction, T position,
                                           const Context& context) const = 0;
    // out[0] = mapping of range.start, out[1] = mapping of range.end.
    virtual void get_mapped_range(bool direction, const SRange1<T>& range, SRange2<T> out[2],
                                  const Context& context) const;
    // Maps the end, then the start; the result's start is the start's match
    // end point when start_choice is nonzero, else its start point; likewise
    // the result's end from the end's match with end_choice.
    virtual SRange2<T> get_mapped_range_wr(bool direction, const SRange1<T>& range,
                                           unsigned start_choice, unsigned end_choice,
                                           const Context& context) const;
    // get_mapped_range_wr with both choices 1.
    virtual SRange2<T> get_mapped_endish_range(bool direction, const SRange1<T>& range,
                                               const Context& context) const;
    // The associations that range covers; covered receives the range they
    // span, in side order (first coordinate on side 0).
    virtual ListPtr get_associations(bool direction, const SRange1<T>& range, SRange2<T>& covered,
                                     const Context& context) const = 0;
    // Through get_associations_oi: start = inner start when start_choice is
    // nonzero, else outer start; end = outer end when end_choice is nonzero,
    // else inner end.
    virtual ListPtr get_associations_wr(bool direction, const SRange1<T>& range, SRange2<T>& out,
                                        unsigned start_choice, unsigned end_choice,
                                        const Context& context) const;
    // outer = covered range of get_associations; inner = from the first
    // association's start to the last one's end (inverted, outer end to
    // outer start, when none).
    virtual ListPtr get_associations_oi(bool direction, const SRange1<T>& range, SRange2<T>& outer,
                                        SRange2<T>& inner, const Context& context) const;
    // The range of positions the mapping applies to (side order).
    virtual SRange2<T> get_applicability_range() const = 0;

protected:
    ~PositionalMapping() = default;
};

extern template class PositionalMapping<unsigned long long>;

} // namespace Zub
