// Per-role classification of an item's three-way difference.
#include "Zub/zublib/dynamic/E3WayDifferenceType.h"

namespace
{
// Classifies an item for one role by first asking whether the compared roles differ at all, then
// whether the item is missing on one end of the role's comparison, and last whether contents
// differ. Added and removed are judged against a reference role, which depends on the two-way or
// three-way mode.
bool is_compared_role(std::int32_t role)
{
    return role == E3WayLeft || role == E3WayRight || role == E3WayAncestor;
}

std::int32_t reference_role(std::int32_t role, bool three_way)
{
    // The ancestor is its own reference, so it can never come out as added or removed.
    if (three_way || role == E3WayAncestor)
        return E3WayAncestor;
    return role == E3WayLeft ? E3WayRight : E3WayLeft;
}

bool equal(const bool equality[16], std::int32_t a, std::int32_t b)
{
    return equality[a * 4 + b];
}
} // namespace

bool fnIsAddedInRole(std::int32_t role, const bool present[3], bool three_way)
{
    // The role test must come first: present has three entries, and a role such as 3 or 5 would
    // read past its end.
    return is_compared_role(role) && present[role] && !present[reference_role(role, three_way)];
}

bool fnIsRemovedInRole(std::int32_t role, const bool present[3], bool three_way)
{
    return is_compared_role(role) && !present[role] && present[reference_role(role, three_way)];
}

bool fnRolesDiffer(const bool equality[16], bool three_way)
{
    const bool sides_equal = equal(equality, E3WayLeft, E3WayRight);
    if (!three_way)
        return !sides_equal;
    // Two comparisons suffice, because right equals the ancestor once both equal left.
    return !(sides_equal && equal(equality, E3WayLeft, E3WayAncestor));
}

E3WayDifferenceType fnGet3WayDifferenceType(std::int32_t role, const bool present[3],
                                            const bool equality[16], bool three_way)
{
    if (!fnRolesDiffer(equality, three_way))
        return E3WayDifferenceNone;
    const bool on_both_sides = present[E3WayLeft] && present[E3WayRight];
    const bool sides_equal = equal(equality, E3WayLeft, E3WayRight);
    if (role == E3WayLeft || role == E3WayRight)
    {
        E3WayDifferenceType candidate = E3WayDifferenceNone;
        if (fnIsRemovedInRole(role, present, three_way))
            candidate = E3WayDifferenceRemoved;
        else if (fnIsAddedInRole(role, present, three_way))
            candidate = E3WayDifferenceAdded;
        if (!three_way && on_both_sides && !sides_equal)
            return E3WayDifferenceChanged;
        // Takes precedence over the content tests: an item on both sides but not in the ancestor
        // is added for each side, even when the sides are equal.
        if (candidate != E3WayDifferenceNone)
            return candidate;
    }
    if (three_way && is_compared_role(role) && present[role])
    {
        if (on_both_sides && sides_equal)
        {
            // Both sides hold the same new content, so neither shows a difference; it is reported
            // on the ancestor.
            if (role != E3WayAncestor)
                return E3WayDifferenceNone;
            return equal(equality, E3WayLeft, E3WayAncestor) ? E3WayDifferenceNone
                                                             : E3WayDifferenceChanged;
        }
        // For the ancestor this reads cell 2 * 4 + 2 = 10, which is false on the diagonal, so a
        // present ancestor is changed whenever this line is reached.
        return equal(equality, E3WayAncestor, role) ? E3WayDifferenceNone : E3WayDifferenceChanged;
    }
    return E3WayDifferenceNone;
}
