// SZPCommand: one entry of a popup menu and the order of entries among their siblings.
// Menus are built as ZubSortedTree<SZPCommand, SZPCommand::Comparator>: a command with
// children is a submenu, one with an empty label a separator.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"

// A plain value. Adding a command to a sorted command tree (ZubTree::AddNode) inserts a
// copy at its sorted place, or nothing when an equal command is already among the siblings;
// copying a command subtree into itself (ZubTree::CopyNodes with the check) throws.
struct SZPCommand
{
    // Ascending: order (numerically), then label without regard to case (ZubDescStr
    // comparison mode 1), then id. Commands equal on all three are the same entry. Throws
    // what the label comparison throws (labels in encodings that cannot be converted).
    struct Comparator
    {
        int operator()(const SZPCommand& a, const SZPCommand& b) const;
    };

    SZPCommand() = default;
    // Those two set, the rest as by default.
    SZPCommand(int id, double order) : id(id), order(order) {}

    // A named menu command of the interface resources or a standard identifier (5038
    // delete); -1 for a submenu head or a plain separator.
    int id = -1;
    // The entry's text; empty makes the entry a separator.
    ZubDescStr label;
    // Shown instead of the label when the menu gathers the commands of several items.
    ZubDescStr selection_label;
    // Name of a bitmap of the interface resources shown beside a normal entry; empty none.
    ZubDescStr bitmap;
    bool enabled = true;
    // Whether a check entry shows its mark.
    bool check_mark = false;
    bool check_entry = false;
    // Ignored when `check_entry` is set.
    bool radio_entry = false;
    // Sort key among siblings.
    double order = 0.0;
};
