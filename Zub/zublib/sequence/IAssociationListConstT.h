// Zub::IAssociationListConstT: a read-only list of associations, each an SRange2
// pairing a stretch of side 0 with the stretch of side 1 it corresponds to;
// what lies between two associations is unassociated. Point 2k is the start of
// association k, point 2k + 1 its end. The mapping queries require that on each
// side the boundary coordinates never decrease (associations neither overlap
// nor cross; zero extents allowed); a position maps only from the first to the
// last boundary point of its side.
//
// Ownership: reference counted (ZubSmartPtr protocol); each concrete list says
// whether its last release destroys it. Lists are not locked; counts are
// atomic. Association lists create no mapping context and ignore the one they
// are given.
#pragma once

#include "Zub/zublib/core/ZubArrayInterfaces.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/sequence/PositionalMapping.h"
#include "Zub/zublib/sequence/SPoint2.h"
#include "Zub/zublib/sequence/SRange1.h"
#include "Zub/zublib/sequence/SRange2.h"

namespace Zub
{

template <class T>
class AssociationListExcerptT;

template <class T>
class IAssociationListConstT : public IObjArrayConst<SRange2<T>, unsigned long>,
                               public PositionalMapping<T>
{
public:
    using typename PositionalMapping<T>::Context;
    using typename PositionalMapping<T>::ListPtr;

    SRange2<T> operator[](unsigned long index) const override = 0;
    uint32_t nb_elem() const override = 0;
    bool is_empty() const override { return nb_elem() == 0; }
    virtual void add_ref(int n) = 0;
    // True when this release destroyed the list.
    virtual bool release(int n) = 0;
    virtual int get_ref_count(int n) const = 0;
    virtual ~IAssociationListConstT() = default;

    // A search hint: lookups near the previous one through the same context
    // read a few points instead of searching.
    Context get_new_mapping_context() const override;
    // Point form of find_matching_range on the source side.
    SRange2<T> get_mapped_position(bool direction, T position,
                                   const Context& context) const override;
    // A new AssociationListRangedSubset over this list (which it keeps
    // referenced) holding the associations that range touches, the outer ones
    // clipped to the covered range.
    ListPtr get_associations(bool direction, const SRange1<T>& range, SRange2<T>& covered,
                             const Context& context) const override;

    // The range that position matches on side `side`, in (side, other side)
    // order: a position at boundary points matches the whole run of equal
    // points; one strictly inside an association maps to the empty range at
    // the same offset in it; one in a gap maps to the whole gap. point_indices,
    // when given, receives the first and last point index of the match.
    // Throws ZubError 1003 "search points outside of the association's list
    // range" outside the boundary points (or on an empty list).
    SRange2<T> find_matching_range(T position, unsigned side, SRange1<unsigned long>* point_indices,
                                   const Context& context) const;
    // Range form: matches range.start and range.end (when the range is not
    // empty); the result's start is the start match's end point when
    // start_choice is nonzero, else its start point; its end likewise from
    // the end match with end_choice. Point indices from the first index of the
    // start match to the last index of the end match.
    SRange2<T> find_matching_range(const SRange1<T>& range, unsigned side,
                                   SRange1<unsigned long>* point_indices, unsigned start_choice,
                                   unsigned end_choice, const Context& context) const;
    // The association at point (side `side` coordinate), preferring among
    // those that share it the one nearest to its other coordinate; the
    // insertion index when none is at it. index_range (default all) limits
    // the associations searched.
    unsigned long find_association_at_or_after(const SPoint2<T>& point, unsigned side,
                                               const SRange1<unsigned long>* index_range) const;

    // An association crosses point when its start lies strictly after it on
    // one side and strictly before it on the other (its end is not read).
    // When one does, out becomes a new excerpt of this list (kept referenced)
    // selecting every association that does not, in order, with an
    // applicability range of all zeros; otherwise out is left as it was. The
    // flag is not read. 1024 on exhausted memory, out unchanged.
    void build_selection_not_crossing(const SPoint2<T>& point,
                                      ZubSmartPtr<AssociationListExcerptT<T>>& out,
                                      bool flag) const;
    // The best chain of non-crossing associations (BestSelection.h). With a
    // point, the associations crossing it are dropped first
    // (build_selection_not_crossing into out). When out then holds an
    // excerpt, its selection is narrowed to the chain; otherwise out becomes
    // a new excerpt of this list, with this list's applicability range,
    // selecting the chain's indices in chain order. The flag is not
    // read. 1024 on exhausted memory.
    void build_best_selection(ZubSmartPtr<AssociationListExcerptT<T>>& out, const SPoint2<T>* point,
                              bool flag) const;
};

extern template class IAssociationListConstT<unsigned long long>;

} // namespace Zub
