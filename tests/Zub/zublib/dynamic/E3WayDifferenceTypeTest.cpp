// Per-role classification of an item's three-way difference.
#include "Zub/zublib/dynamic/E3WayDifferenceType.h"

#include <gtest/gtest.h>

namespace
{
// A symmetric role equality record with a false diagonal, from the equal pairs.
struct Equality
{
    // Cell a * 4 + b answers whether roles a and b are equal. No pair is equal until set says so.
    bool cells[16] = {};
    Equality& set(int a, int b)
    {
        // Both orders are written, so a lookup gives the same answer either way round: left (0)
        // with ancestor (2) fills cells 2 and 8.
        cells[a * 4 + b] = cells[b * 4 + a] = true;
        return *this;
    }
};

constexpr E3WayDifferenceType A = E3WayDifferenceAdded, R = E3WayDifferenceRemoved,
                              C = E3WayDifferenceChanged, N = E3WayDifferenceNone;
} // namespace

TEST(E3WayDifferenceType, PerRoleClassification)
{
    // Two-way rows classify a lone side as added and its opposite as removed. In three-way rows
    // the ancestor decides: if only left is present, right is not removed, since the ancestor
    // lacks the item too. When both sides agree against the ancestor, only the ancestor is marked
    // as changed.
    const struct
    {
        const char* what;
        bool three_way;
        bool present[3]; // left, right, ancestor
        Equality equality;
        bool differ;
        E3WayDifferenceType left, right, ancestor;
    } cases[] = {
        {"two-way, only left", false, {true, false, false}, Equality(), true, A, R, N},
        {"two-way, only right", false, {false, true, false}, Equality(), true, R, A, N},
        {"two-way, only left, marked equal", false, {true, false, false},
         Equality().set(E3WayLeft, E3WayRight), false, N, N, N},
        {"two-way, both, not equal", false, {true, true, false}, Equality(), true, C, C, N},
        {"two-way, both, equal", false, {true, true, false}, Equality().set(E3WayLeft, E3WayRight),
         false, N, N, N},
        {"three-way, all, sides equal, ancestor differs", true, {true, true, true},
         Equality().set(E3WayLeft, E3WayRight), true, N, N, C},
        {"three-way, only ancestor", true, {false, false, true}, Equality(), true, R, R, C},
        {"three-way, all equal", true, {true, true, true},
         Equality().set(E3WayLeft, E3WayRight).set(E3WayLeft, E3WayAncestor).set(E3WayRight, E3WayAncestor),
         false, N, N, N},
        {"three-way, left added", true, {true, false, false}, Equality(), true, A, N, N},
        {"three-way, left changed from the ancestor", true, {true, true, true},
         Equality().set(E3WayRight, E3WayAncestor), true, C, N, C},
    };
    for (const auto& c : cases)
    {
        const bool* eq = c.equality.cells;
        // The function sees equality and mode but not presence, so the row marked equal counts as
        // no difference although only left is present.
        EXPECT_EQ(fnRolesDiffer(eq, c.three_way), c.differ) << c.what;
        EXPECT_EQ(fnGet3WayDifferenceType(E3WayLeft, c.present, eq, c.three_way), c.left) << c.what;
        EXPECT_EQ(fnGet3WayDifferenceType(E3WayRight, c.present, eq, c.three_way), c.right) << c.what;
        EXPECT_EQ(fnGet3WayDifferenceType(E3WayAncestor, c.present, eq, c.three_way), c.ancestor)
            << c.what;
        // Roles without an entry in `present` are never classified.
        for (int role : {int(E3WayResult), int(E3WayUnused), int(E3WayUndefined), -1})
        {
            // The array present has three entries, so result (3) or -1 used as an index would read
            // outside it. Such roles have to be turned away before the lookup.
            EXPECT_EQ(fnGet3WayDifferenceType(role, c.present, eq, c.three_way), N) << c.what;
            EXPECT_FALSE(fnIsAddedInRole(role, c.present, c.three_way)) << c.what;
            EXPECT_FALSE(fnIsRemovedInRole(role, c.present, c.three_way)) << c.what;
        }
    }
}

TEST(E3WayDifferenceType, AddedAndRemovedAgainstTheReferenceRole)
{
    const bool only_left[3] = {true, false, false};
    const bool only_ancestor[3] = {false, false, true};
    // Two-way: the other side is the reference; the ancestor is its own.
    EXPECT_TRUE(fnIsAddedInRole(E3WayLeft, only_left, false));
    EXPECT_TRUE(fnIsRemovedInRole(E3WayRight, only_left, false));
    // A role that is its own reference has the same presence on both ends of the comparison, so it
    // is neither added nor removed.
    EXPECT_FALSE(fnIsAddedInRole(E3WayAncestor, only_ancestor, false));
    // Three-way: the ancestor is every role's reference.
    EXPECT_TRUE(fnIsAddedInRole(E3WayLeft, only_left, true));
    // Right lacks the item, but so does the ancestor, so nothing was removed. In two-way mode the
    // same presence counts as removed, because left is then the reference.
    EXPECT_FALSE(fnIsRemovedInRole(E3WayRight, only_left, true));
    EXPECT_TRUE(fnIsRemovedInRole(E3WayLeft, only_ancestor, true));
    EXPECT_FALSE(fnIsAddedInRole(E3WayAncestor, only_ancestor, true));
}
