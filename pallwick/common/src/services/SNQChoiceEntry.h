// One entry of the lists that fill choice controls (a label and the integer code the item
// carries as client data), and the order in which such lists are shown.
#pragma once

#include <wx/defs.h>
#include <wx/string.h>

#include <vector>

// A code with bit 28 set stands for the same code with its flag off (the signature-less
// form of an encoding, for instance).
constexpr wxUIntPtr kChoiceFlagOffBit = wxUIntPtr(1) << 28;

// One entry: the item's label and its code (at most 32 bits, stored in the item's untyped
// client data as a pointer-sized integer).
struct SNQChoiceEntry
{
    wxString label;
    wxUIntPtr code = 0;
};

// Entries in the order their builder made them.
using NQChoiceEntries = std::vector<SNQChoiceEntry>;

// -1 when `a` goes first (its code is 0xFFFF), 1 when `b` does, else the labels in natural
// order, case-sensitive (digit runs compared as numbers, "a2" before "a10"); 0 for equal
// labels, which a sorted fill drops. Any thread.
int fnCompareChoiceItems(const SNQChoiceEntry& a, const SNQChoiceEntry& b);
int fnCompareChoiceItems(const wxString& label_a, wxUIntPtr code_a, const wxString& label_b,
                         wxUIntPtr code_b);
