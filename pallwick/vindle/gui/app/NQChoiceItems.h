// Choice controls whose items carry an integer code as client data: selecting and reading
// them by code, and ordering entry lists for them. A code with bit 28 set stands for the
// same code with its flag off (the signature-less form of an encoding, for instance).
#pragma once

#include <wx/ctrlsub.h>
#include <wx/defs.h>
#include <wx/string.h>

constexpr wxUIntPtr kChoiceFlagOffBit = wxUIntPtr(1) << 28;

// Selects the first item whose client data is `code` (flag true) or `code` with bit 28 set
// (flag false); nothing changes when none is.
void fnSelectChoiceItemByCode(wxItemContainer* control, wxUIntPtr code, bool flag);
// The selected item's client data without bit 28, `flag` true exactly when bit 28 was clear;
// 0xFFFF with `flag` untouched when nothing is selected.
wxUIntPtr fnGetChoiceSelectionCode(wxItemContainer* control, bool& flag);
// Select the first item whose client data equals the value; nothing when none does.
void fnSelectChoiceItemByData(wxItemContainer* control, wxUIntPtr value);
void fnSelectChoiceItemByValue(wxItemContainer* control, int value);
// The selected item's client data: 5 (data) or 100 (value) when nothing is selected.
wxUIntPtr fnGetChoiceSelectionData(wxItemContainer* control);
int fnGetChoiceSelectionValue(wxItemContainer* control);

// One entry of the lists that fill choice controls.
struct SNQChoiceEntry
{
    wxString label;
    wxUIntPtr code = 0;
};
// -1 when `a` goes first (its code is 0xFFFF), 1 when `b` does, else the labels in natural
// order (digit runs compared as numbers, "a2" before "a10").
int fnCompareChoiceItems(const SNQChoiceEntry& a, const SNQChoiceEntry& b);
