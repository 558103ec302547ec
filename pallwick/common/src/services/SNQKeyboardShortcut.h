// SNQKeyboardShortcut: one key binding of the user's (a key text bound to a command or
// macro by name), and the comparison of binding lists.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDescStr.h"

// Kept in the application options as an ordered list.
struct SNQKeyboardShortcut
{
    // The command or macro the key triggers; empty binds the key to nothing.
    ZubDescStr macro_name;
    // Exactly one accelerator text ("Ctrl+K"), never split.
    ZubDescStr keys;

    // Both members the same text exactly (no case folding).
    bool operator==(const SNQKeyboardShortcut& other) const
    {
        return macro_name.compare(other.macro_name) == 0 && keys.compare(other.keys) == 0;
    }
};

// The same number of records, equal pairwise in list order.
bool fnEqualShortcutLists(const CZUBList<SNQKeyboardShortcut>& a,
                          const CZUBList<SNQKeyboardShortcut>& b);
