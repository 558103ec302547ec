// ZubLCSTextArrayChangeMover: slides each inserted or deleted run of text-array tokens up,
// as far as equal tokens allow, to start right after a token ending with a preferred
// terminator (line ends before spaces, for word and character differences).
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/FixedStorageS.h"
#include "Zub/zublib/diff/SLCSTextDiffOptions.h"
#include "Zub/zublib/diff/ZubLCSDiff.h"

#include <climits>
#include <cstdint>

// Works on ZubLCSTextArrayInput inputs in token mode. One thread at a time.
class ZubLCSTextArrayChangeMover : public ZubLCSDiff::ChangeMover
{
public:
    struct STerminator
    {
        uint32_t character = 0; // code point
        int32_t priority = 0;
    };

    // Terminators in list order (absent or empty: none, and the mover does nothing).
    // Without `keep_trailing_white_space` a token's trailing white space is removed before
    // its last characters are examined. Returns false when memory runs out.
    bool setup(const CZUBList<SLCSTextDiffOptions::STerminatorWithPriority>* terminators,
               bool keep_trailing_white_space);

    // Throws ZubError 1024 ("FixedStorageS") when its table cannot be allocated.
    void move_changes(ZubLCSDiff::Input* const inputs[2], bool* const changed[2],
                      const ZubLCSDiff::SSideInfo* const sides[2]) override;

private:
    int32_t m_highest_priority = INT32_MIN;
    bool m_keep_trailing_white_space = false;
    FixedStorageS<STerminator> m_terminators;
};
