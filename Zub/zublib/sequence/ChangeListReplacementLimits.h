// Searches that find which changes of a list lie inside a range of points (a
// start point and an end point, one position per side), for the editing of
// change lists. A change is inside the range when both its points are.
//
// Failures carry ZubError 1003 with a message (thrown, or the code returned by
// the non-throwing forms, the message then left as the thread's pending
// description).
#pragma once

#include "Zub/zublib/sequence/IChangeListConst.h"
#include "Zub/zublib/sequence/SPoint2.h"
#include "Zub/zublib/sequence/SRange1.h"
#include "Zub/zublib/sequence/SRange2.h"

namespace Zub::Differentiation::Seq
{

// The point index j (in the list's 2n points) at which point X lies, is_start
// telling whether X starts (true) or ends the range. True on success; false
// with error = 1003 when X cuts a change or is incoherent with the list.
bool find_replacement_limit(const IChangeListConst& list, const SPoint2<unsigned long long>& x,
                            bool is_start, unsigned long hint, unsigned long& index, int& error);
// The same, throwing ZubError 1003 with the message.
unsigned long find_replacement_limit(const IChangeListConst& list,
                                     const SPoint2<unsigned long long>& x, bool is_start,
                                     unsigned long hint);

// [first, last) change indices of the changes inside range; throws 1003.
SRange1<unsigned long> find_replacement_range(const IChangeListConst& list,
                                              const SRange2<unsigned long long>& range);
// Non-throwing form; hint is a change index to start the search from.
bool find_replacement_limits(const IChangeListConst& list, const SRange2<unsigned long long>& range,
                             unsigned long& first, unsigned long& last, unsigned long hint);

} // namespace Zub::Differentiation::Seq
