// Zub::Differentiation::Seq::IMatchSpace: what a match algorithm reports its matched
// stretches to. The space turns them into changes and files them in a result space,
// with the flags it is set to: the kind of every change, the algorithm identifier of
// the provisional change (the part an algorithm left pending), the one of closed
// changes, and whether changes are ignored or need details.
//
// Ownership: reference counted (counts start at 0, atomic). Threads: one comparison
// task at a time; no lock.
#pragma once

#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/sequence/ICoordinateSpace.h"
#include "Zub/zublib/sequence/IResultSpace.h"
#include "Zub/zublib/sequence/SChange.h"
#include "Zub/zublib/sequence/SComparisonRange.h"
#include "Zub/zublib/sequence/SPoint2.h"

#include <cstdint>

namespace Zub::Differentiation::Seq
{

class IMatchSpace
{
public:
    virtual void add_ref(int n) = 0;
    // True when this release destroyed the space.
    virtual bool release(int n) = 0;
    virtual int get_ref_count(int n) const = 0;

    // Stored in the kind (7 bits) of every recorded change.
    virtual IMatchSpace& set_changes_kind(int32_t kind);
    // Stored in the diff_algo (16 bits) of the provisional change.
    virtual IMatchSpace& set_changes_diff_algo(int32_t algo);
    // Stored in the diff_algo (16 bits) of every closed change.
    virtual IMatchSpace& set_changes_sub_diff_algo(int32_t algo);
    // Every recorded change ignored; returns the previous setting.
    virtual bool set_ignored_changes(bool ignored);
    // Closed changes non-empty on both sides need details; returns the previous setting.
    virtual bool set_changes_need_details(bool need);
    // The five settings back to 0.
    virtual void reset();
    // p, less `origin` on each side when one is given.
    virtual SPoint2<unsigned long long>
    get_weighted_coordinates(const SPoint2<unsigned long long>& p,
                             const SPoint2<unsigned long long>* origin) const;

    // Records the changes of zone `zone` around the matched stretch `match` (algorithm
    // coordinates) and files them in `result`. `forward`: match is the next one after
    // the zone's start and the part after it stays pending (described in
    // `trailing_out`); `backward`: the mirror case (`leading_out`); both: every change
    // is closed. Returns what the result space answered (0: results no longer wanted).
    // Mapping errors (ZubError 1003) pass through.
    virtual int record_changes(const SComparisonRange& zone,
                               const SRange2<unsigned long long>& match, bool forward,
                               bool backward, SComparisonRange* leading_out,
                               SComparisonRange* trailing_out, IResultSpace* result) = 0;
    // `out` = `range` with the settings' flags; `ignored` and `closed` as recorded.
    // The other flag bits of `out` stay as they were.
    virtual void make_change(const SRange2<unsigned long long>& range, SChange& out, bool ignored,
                             bool closed) const;
    // A fresh space of the same class, settings 0, no coordinate spaces.
    virtual ZubSmartPtr<IMatchSpace> new_instance() const = 0;
    // The coordinate spaces of the two compared inputs (neither empty).
    virtual void set_coordinate_spaces(const ZubSmartPtr<ICoordinateSpace>& side0,
                                       const ZubSmartPtr<ICoordinateSpace>& side1) = 0;

    int32_t get_changes_kind() const { return m_changes_kind; }
    int32_t get_changes_diff_algo() const { return m_changes_diff_algo; }
    int32_t get_changes_sub_diff_algo() const { return m_changes_sub_diff_algo; }
    bool get_ignored_changes() const { return m_ignored_changes; }
    bool get_changes_need_details() const { return m_changes_need_details; }

protected:
    virtual ~IMatchSpace() = default;

private:
    int32_t m_changes_kind = 0;
    int32_t m_changes_diff_algo = 0;
    int32_t m_changes_sub_diff_algo = 0;
    bool m_ignored_changes = false;
    bool m_changes_need_details = false;
};

} // namespace Zub::Differentiation::Seq
