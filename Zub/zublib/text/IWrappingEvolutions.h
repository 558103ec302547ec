// Zub::Text::IWrappingEvolutions: the receiver told that a folded text changed.
// The fold store (Zub::Text::FoldedPositions) calls it after each change of the
// folded text; the text wrapper and the layout's receivers implement it.
#pragma once

#include "Zub/zublib/dynamic/PositionArrayReplacement.h"

namespace Zub::Text
{

// Threads: main thread only, nothing locked. Not owned by its callers: a
// receiver must outlive the fold store that names it, or be cleared there.
class IWrappingEvolutions
{
public:
    virtual ~IWrappingEvolutions() = default;

    // The text numbered `index` changed: [start, start + old_length) was
    // replaced by new_length units (code units of the receiver's text, for the
    // fold store folded positions).
    virtual void
    wrapping_evolved(unsigned index,
                     const PositionArray::SReplacement<unsigned long long>& replacement) = 0;
};

} // namespace Zub::Text
