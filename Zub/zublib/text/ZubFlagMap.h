// Flag-layout mapping: translation of a set of bit flags between two layouts through a
// table of corresponding masks.
#pragma once

#include <cstdint>

// One correspondence: `first_mask` in the first layout stands for `second_mask` in the
// second. An inverted row stands for the absence of its source mask instead.
struct SZubFlagMapRow
{
    std::uint64_t first_mask;
    std::uint64_t second_mask;
    bool inverted;
};

// The flags of the other layout: for each of the `row_count` rows whose source mask (the
// second when `to_first` is set, else the first) intersects `flags` (or, when the row is
// inverted and `honour_inversion` is set, does not) the other mask is added. Flags that
// no row names are dropped. Never fails.
std::uint64_t fnMapFlags(std::uint64_t flags, const SZubFlagMapRow* table, std::uint32_t row_count,
                         bool to_first, bool honour_inversion) noexcept;
