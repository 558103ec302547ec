// Choice controls whose items carry an integer code as client data: selecting and reading
// them by code. A code with bit 28 set stands for the same code with its flag off (the
// signature-less form of an encoding, for instance). Main thread. The entry lists that fill
// such controls and their order are in SNQChoiceEntry.h.
#pragma once

#include "pallwick/common/src/services/SNQChoiceEntry.h"

#include <wx/ctrlsub.h>
#include <wx/defs.h>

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
