// SLCSTextDiffOptions: the line options of a text comparison that the diff/merge engine
// copies, and the mover's terminators. The saved text comparison options begin with the
// same fields in the same order.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/diff/ZubLCSTextInput.h"

#include <cstdint>

struct SLCSTextDiffOptions
{
    // A character at which the change mover prefers runs to start after; only the first
    // character of the text counts. Higher priorities are preferred.
    struct STerminatorWithPriority
    {
        ZubDescStr terminator;
        int32_t priority = 0;
    };

    ZubLCSTextInput::SOptions line_options;
    int32_t equivalent_texts_source_side2 = 1;
    int32_t equivalent_texts_source_side3 = 1;
    int32_t security_space = 0;
};
