// Searches over any change list: the change at a point (the merge
// controller's question) and the stretch of changes that want details.
// Positions are item indices (unsigned 64-bit); change indices 32-bit.
#pragma once

#include "Zub/zublib/sequence/IChangeListConst.h"
#include "Zub/zublib/sequence/SPoint2.h"
#include "Zub/zublib/sequence/SRange1.h"
#include "Zub/zublib/sequence/SRange2.h"

namespace Zub::Differentiation::Seq
{

// The change that contains P or ends at P, else the first change after P
// (nb_elem when there is none), P compared on side `side` among the gaps of
// `list` within `range` (the list's start and end points). index_range, when
// given, limits the search to changes [start, end] (both included).
unsigned long find_change_at(const IChangeListConst& list, const SPoint2<unsigned long long>& p,
                             unsigned side, const SRange2<unsigned long long>& range,
                             const SRange1<unsigned long>* index_range = nullptr);

// [first, last): the first change of [range.start, range.end) with
// needs_details and one past the last one; (0, 0) when there is none.
SRange1<unsigned long> find_changes_needing_details(const IChangeListConst& list,
                                                    const SRange1<unsigned long>& range);

} // namespace Zub::Differentiation::Seq
