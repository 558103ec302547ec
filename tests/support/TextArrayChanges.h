// The line changes between two text arrays, computed as the text comparison computes them
// (the LCS engine over text-array inputs, one line comparator for both sides). Header-only,
// so that benchmarks need no test main.
#pragma once

#include "Zub/zublib/diff/ZubLCSTextArrayInput.h"

namespace vindle_test
{
// Fills `changes` (forward order) with the changes from `a` to `b` under `options`;
// returns the engine's code. Borrows the arrays for the call only.
inline int compute_line_changes(ZubTextArray& a, ZubTextArray& b,
                                const ZubLCSTextInput::SOptions& options,
                                CombStorage<ZubLCSDiff::SChange>& changes)
{
    ZubSmartPtr<ZubLCSTextArrayInput::Comparator> lines(new ZubLineComparator(options));
    ZubSmartPtr<ZubLCSTextArrayInput> left(new ZubLCSTextArrayInput), right(new ZubLCSTextArrayInput);
    left->set_array(&a, false, false);
    right->set_array(&b, false, false);
    left->comparator = lines;
    right->comparator = lines;
    left->side_options.prepare();
    right->side_options.prepare();
    ZubLCSDiff engine;
    return engine.compute_difference(*left, *right, changes);
}
} // namespace vindle_test
