// Zub::Differentiation::Seq::IResultSpace: where the changes a match space records for
// one comparison go. Reference counted (counts start at 0, atomic); callable from the
// worker threads of detailing tasks.
#pragma once

#include "Zub/zublib/core/ZubArrayInterfaces.h"
#include "Zub/zublib/core/ZubRunnableBreaker.h"
#include "Zub/zublib/sequence/SChange.h"
#include "Zub/zublib/sequence/SComparisonRange.h"

#include <cstdint>

namespace Zub::Differentiation::Seq
{

class IResultSpace
{
public:
    // False once the comparison's results are no longer wanted.
    virtual bool will_result_be_used() const = 0;
    // The breaker the detailing tasks poll.
    virtual ZubRunnableBreaker* runnables_breaker() = 0;
    // Files `changes` (in order, base coordinates) as the details of the change
    // `range` names. `first_out` and `last_out`, when given, receive the index of the
    // first and of the last added change when it needs details (it is then kept for the
    // caller and never handed out as a request), else -1. Returns 0 when results are no
    // longer wanted, else the number of changes the space has held.
    virtual int add_changes(const SComparisonRange& range, const IArrayConst<SChange>& changes,
                            int32_t* first_out, int32_t* last_out) = 0;
    virtual void add_ref(int n) = 0;
    // True when this release destroyed the space.
    virtual bool release(int n) = 0;
    virtual int get_ref_count(int n) const = 0;

protected:
    virtual ~IResultSpace() = default;
};

} // namespace Zub::Differentiation::Seq
