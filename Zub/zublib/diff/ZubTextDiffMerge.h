// ZubTextDiffMerge: the text comparison engine's records. Here the conflict marker
// options: the texts a merge writes around the sides of an unresolved block and which of
// them appear.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"

#include <cstdint>

class ZubTextDiffMerge
{
public:
    // Marker flags (`conflict_markers3` and those given to the output builders): bit s asks
    // for the "before" marker of side s, bit s + 3 for its "after" marker, three-way sides
    // numbered 0 ancestor, 1 left, 2 right; `conflict_markers2` numbers the two-way sides
    // 0 left, 1 right (read in the three-way layout, a two-way mask is doubled). Line
    // outputs write the conflict_* texts, inline outputs the inline_conflict_* ones, each
    // as it stands.
    struct SInclusiveLookNFeelOutputOptions
    {
        // Every string tagged US-ASCII; the defaults are the sixteen-character markers.
        SInclusiveLookNFeelOutputOptions();

        ZubDescStr conflict_after_left;
        ZubDescStr conflict_after_ancestor;
        ZubDescStr conflict_after_right;
        ZubDescStr inline_conflict_after_left;
        ZubDescStr inline_conflict_after_ancestor;
        ZubDescStr inline_conflict_after_right;
        ZubDescStr conflict_before_left;
        ZubDescStr conflict_before_ancestor;
        ZubDescStr conflict_before_right;
        ZubDescStr inline_conflict_before_left;
        ZubDescStr inline_conflict_before_ancestor;
        ZubDescStr inline_conflict_before_right;
        int32_t conflict_markers2 = 27;
        int32_t conflict_markers3 = 43;
        int32_t text_escapement = 0; // 1: side texts pass through HTML escaping

        // The twelve strings equal exactly and the two marker masks equal;
        // `text_escapement` takes no part.
        bool operator==(const SInclusiveLookNFeelOutputOptions& other) const;
        bool operator!=(const SInclusiveLookNFeelOutputOptions& other) const
        {
            return !(*this == other);
        }
    };
};
