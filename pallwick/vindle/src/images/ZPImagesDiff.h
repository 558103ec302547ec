// ZPImagesDiff: the image comparison engine. Until its comparison lands this holds the
// per-pixel difference settings that the options persist.
#pragma once

#include "Zub/zublib/text/ZubColour.h"

#include <cstdint>

class ZPImagesDiff
{
public:
    // Difference settings of one comparison; the defaults are the image options'.
    struct SDiffOptions
    {
        // A pixel difference up to this counts as exact.
        std::int32_t exactness_threshold = 0;
        // A pixel difference above this counts as different; in between, intermediate.
        std::int32_t difference_threshold = 20;
        // The thresholds apply per colour channel (else to the sum of the three, against
        // three times each threshold).
        bool chanel_per_chanel = false;
        // Colours of the difference image (alpha 0: unset).
        ZubColour exact_colour{255, 255, 255, 255};
        ZubColour diff_colour{0, 0, 0, 255};
        ZubColour intermediate_colour{0, 0, 0, 0};
        // Background of transparent and uncovered areas.
        ZubColour blanking_colour{255, 255, 255, 255};
        bool compute_psnr = false;
        bool simple_diff_counters = true;

        bool operator==(const SDiffOptions& other) const = default;
    };
};
