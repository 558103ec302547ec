#include "pallwick/common/src/services/SNQKeyboardShortcut.h"

// Compares two binding lists position by position, so the same bindings in another order count as
// different.
bool fnEqualShortcutLists(const CZUBList<SNQKeyboardShortcut>& a,
                          const CZUBList<SNQKeyboardShortcut>& b)
{
    if (a.Count() != b.Count())
        return false;
    // Only x is tested for its end; the equal counts keep y in range.
    for (auto x = a.Begin(), y = b.Begin(); x != a.End(); ++x, ++y)
    {
        if (!(*x == *y))
            return false;
    }
    return true;
}
