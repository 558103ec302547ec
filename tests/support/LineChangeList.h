// Line-engine scripts as change lists of line positions: the engine's {first line, count}
// changes become SChange ranges [first, first + count) on each side (converted, 32-bit
// counts widened, never reinterpreted). Header-only, for tests, benchmarks and drivers.
#pragma once

#include "Zub/zublib/diff/ZubLCSDiff.h"
#include "tests/support/LCSInputs.h"
#include "Zub/zublib/sequence/TChangeList.h"

namespace vindle_test
{

// Appends the changes of a forward script to `list`; false when the list cannot grow.
inline bool append_line_changes(const ChangeList& script,
                                Zub::Differentiation::Seq::TChangeList& list)
{
    for (const ZubLCSDiff::SChange& c : script)
    {
        const auto start0 = static_cast<unsigned long long>(c.line0);
        const auto start1 = static_cast<unsigned long long>(c.line1);
        const Zub::Differentiation::Seq::SChange change(
            start0, start1, start0 + static_cast<unsigned long long>(c.deleted),
            start1 + static_cast<unsigned long long>(c.inserted));
        if (list.append(change) < 0)
            return false;
    }
    return true;
}

} // namespace vindle_test
