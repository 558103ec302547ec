// Zub::Differentiation::Seq::IChangeList: a change list that can be edited. The
// editing operations common to all lists (splice, merge_for_text_splice) are
// written once here in terms of operator[], nb_elem, assign_changes and
// replace_range; a concrete list provides those and shift_for_text_splice.
//
// Positions are unsigned 64-bit item indices, given and returned in external
// form. Not locked: one thread at a time. Failures throw ZubError 1003 with a
// message and leave the list unchanged.
#pragma once

#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/ZubArrayInterfaces.h"
#include "Zub/zublib/sequence/IChangeListConst.h"
#include "Zub/zublib/sequence/SRange1.h"
#include "Zub/zublib/sequence/SRange2.h"

#include <cstdint>

namespace Zub::Differentiation::Seq
{

class IChangeList : public IChangeListConst, public IObjArray<SChange, unsigned long>
{
public:
    // What an edit did to the list: the changes [first, first + removed) were
    // replaced by `inserted` new ones.
    struct SReplacement
    {
        uint32_t first = 0;
        uint32_t removed = 0;
        uint32_t inserted = 0;

        bool operator==(const SReplacement& other) const = default;
    };
    // An edit of one side's text: `removed` items taken out at `position`,
    // `inserted` items put in their place.
    struct STextSplice
    {
        unsigned long long position = 0;
        unsigned long long removed = 0;
        long long inserted = 0;
    };

    uint32_t nb_elem() const override = 0;
    bool is_empty() const override { return nb_elem() == 0; }

    // Replaces the whole list by the given changes (external positions), which
    // are moved out: `changes` is left empty. Pending shifts are reset.
    virtual void assign_changes(CombStorage<SChange>& changes) = 0;

    // Replaces the changes that lie within the points [range.start, range.end]
    // by new_changes (external positions), skipping leading and trailing
    // changes equal in both; `replacement` tells what changed. new_changes is
    // emptied when the whole list is replaced, else left as it was. Throws
    // ZubError 1003 when a limit cuts a change or the two sides' distances in
    // a gap differ (the list is then unchanged).
    virtual void splice(const SRange2<unsigned long long>& range, CombStorage<SChange>& new_changes,
                        SReplacement& replacement);

    // Before shift_for_text_splice with the same splice of side `side`: the
    // changes among [index_range.start, index_range.end) that the removed
    // stretch (clipped to the bounds' stretch on that side) touches are
    // replaced by one merged change over their widened range (needs_details,
    // detail level 1, other flags 0), or removed when that change would be
    // empty on both sides after the splice. direction (-1, 0, 1) tells on
    // which side of the splice boundary positions go. Outputs: what was
    // replaced, the two points to give shift_for_text_splice, and the merged
    // change with its side-`side` boundaries as they will be after the splice.
    virtual void merge_for_text_splice(unsigned side, const STextSplice& splice,
                                       const SRange1<unsigned long>& index_range, int direction,
                                       const SChange& bounds, SReplacement& replacement,
                                       unsigned long& first_point, unsigned long& second_point,
                                       SChange& merged);

    // Moves the positions of side `side` for the splice: points from
    // first_point on lose the removed length (points inside the removed
    // stretch collapse onto its position), then points from second_point on
    // gain the inserted length. The other side does not move.
    virtual void shift_for_text_splice(unsigned side, const STextSplice& splice,
                                       unsigned long first_point, unsigned long second_point) = 0;

    // Cuts the changes among [index_range.start, index_range.end) at x so that
    // x becomes a change boundary on both sides: the touched changes are
    // replaced by the part before x and the part after x (flags 0; a part
    // empty on both sides is left out). `bounds` is the list's range, used
    // where x lies before or after every change. index: the change that now
    // starts at x; replacement: what was replaced.
    virtual void cut_at(const SPoint2<unsigned long long>& x,
                        const SRange2<unsigned long long>& bounds, unsigned long& index,
                        const SRange1<unsigned long>& index_range, SReplacement& replacement);

    // Removes `count` changes at `first`, then inserts, when `changes` is
    // given (any array of changes by value, another change list included), its
    // elements sub_range (default: all) at `first`, in external positions.
    virtual void replace_range(unsigned long first, unsigned long count,
                               const IObjArrayConst<SChange, unsigned long>* changes,
                               const SRange1<unsigned long>* sub_range = nullptr) = 0;
};

} // namespace Zub::Differentiation::Seq
