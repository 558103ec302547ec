// ZubLCSTextArrayChangeJoiner: joins changes of text-array tokens that only a few
// significant characters separate, so that inline differences show no tiny unchanged
// fragments.
#pragma once

#include "Zub/zublib/diff/ZubLCSDiff.h"

#include <cstdint>

// Works on ZubLCSTextArrayInput inputs in token mode. One thread at a time.
class ZubLCSTextArrayChangeJoiner : public ZubLCSDiff::ChangeJoiner
{
public:
    explicit ZubLCSTextArrayChangeJoiner(int32_t threshold = 0) : threshold(threshold) {}

    // Marks changed, on both sides, every unchanged gap before a change whose text on side
    // 0 holds fewer than `threshold` characters other than space separators (category Zs).
    // Nothing when the threshold is not above 0. Reports nothing.
    void join_changes(ZubLCSDiff::Input* const inputs[2], bool* const changed[2]) override;

    int32_t threshold;
};
