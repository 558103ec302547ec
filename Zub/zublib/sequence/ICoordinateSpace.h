// Zub::Differentiation::Seq::ICoordinateSpace: the coordinates in which a sequence
// input's positions are expressed, relative to the space below it (its base). A point
// of a space has two positions: side 0 in the base space, side 1 in this space; the
// change lists a space returns map base positions (side 0) to its own (side 1).
// Positions are unsigned 64-bit item indices (code units of the input's text).
//
// Ownership: reference counted (ZubSmartPtr protocol, counts start at 0 and change
// atomically); a space holds its base through a smart pointer, so a chain dies from the
// top. The lists returned by get_changes may be shared between threads; those of
// get_local_changes belong to the caller, who deletes them only when
// must_free_local_changes says so.
#pragma once

#include "Zub/zublib/core/CopyOnWrite.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/sequence/IChangeListConst.h"
#include "Zub/zublib/sequence/SRange2.h"

namespace Zub::Differentiation::Seq
{

class ICoordinateSpace
{
public:
    using Positions = Zub::CopyOnWrite::CopyOnWriteArray<unsigned long long>;

    virtual void add_ref(int n) = 0;
    // True when this release destroyed the space.
    virtual bool release(int n) = 0;
    virtual int get_ref_count(int n) const = 0;

    // The space this one stands on (empty: it stands on nothing).
    virtual void set_base_coordinate_space(const ZubSmartPtr<ICoordinateSpace>& base);
    virtual ZubSmartPtr<ICoordinateSpace> get_base_coordinate_space() const;

    // Where the space applies: start and end point, side 0 in base coordinates and side
    // 1 in own coordinates.
    virtual SRange2<unsigned long long> get_applicability_range() const = 0;
    // The changes from base to own coordinates, for the caller's own use.
    virtual const IChangeListConst* get_local_changes() = 0;
    // Whether the caller deletes the list get_local_changes returned.
    virtual bool must_free_local_changes() const = 0;
    // The same changes, possibly shared; never freed by the caller.
    virtual const IChangeListConst* get_changes() = 0;
    // Whether the space groups several base items into one of its own (no space of
    // this system does).
    virtual bool is_grouping() const { return false; }
    // True when own positions equal base positions.
    virtual bool is_identity() const = 0;
    // Whether the changes may replace text; an implementation may also set `flag`.
    virtual bool might_operate_replacements(bool& flag) const = 0;
    // Positions whose mapping must be exact; ignored by default.
    virtual void set_positions_with_required_exact_mapping(const Positions& positions);

protected:
    virtual ~ICoordinateSpace() = default;

private:
    ZubSmartPtr<ICoordinateSpace> m_base;
};

} // namespace Zub::Differentiation::Seq
