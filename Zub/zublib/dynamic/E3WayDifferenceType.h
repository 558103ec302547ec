// The three-way difference of one item as seen from one role, from where the item exists
// and which roles hold equal contents (the folder comparison colours its items by it).
// Free functions without side effects, any thread.
//
// `present` has three entries indexed by role: left, right, ancestor. `equality` is the
// item's role equality record, 4 x 4 in row-major order: cell a * 4 + b is true when roles
// a and b were found equal (symmetric, diagonal false). A role outside left, right and
// ancestor counts as absent everywhere and gets none.
#pragma once

#include "Zub/zublib/dynamic/E3WayDifferentiationRole.h"

#include <cstdint>

enum E3WayDifferenceType : std::int32_t
{
    E3WayDifferenceAdded = 0,
    E3WayDifferenceRemoved = 1,
    E3WayDifferenceChanged = 2,
    E3WayDifferenceNone = 3
};

// Present in `role` and absent from its reference role (the ancestor in a three-way
// comparison; in a two-way one the other side, and the ancestor for itself).
bool fnIsAddedInRole(std::int32_t role, const bool present[3], bool three_way);
// Absent from `role` and present in its reference role.
bool fnIsRemovedInRole(std::int32_t role, const bool present[3], bool three_way);
// Two-way: left and right are not equal. Three-way: not (left equals right and left equals
// the ancestor).
bool fnRolesDiffer(const bool equality[16], bool three_way);
// The item's difference as seen from `role`.
E3WayDifferenceType fnGet3WayDifferenceType(std::int32_t role, const bool present[3],
                                            const bool equality[16], bool three_way);
