// Choice controls carrying codes as client data.
#include "pallwick/common/gui/services/NQChoiceItems.h"

namespace
{
wxUIntPtr data_at(wxItemContainer* control, unsigned int i)
{
    return reinterpret_cast<wxUIntPtr>(control->GetClientData(i));
}

void select_first(wxItemContainer* control, wxUIntPtr value)
{
    for (unsigned int i = 0; i < control->GetCount(); ++i) {
        if (data_at(control, i) == value) {
            control->SetSelection(int(i));
            return;
        }
    }
}
} // namespace

void fnSelectChoiceItemByCode(wxItemContainer* control, wxUIntPtr code, bool flag)
{
    // Code 65001 with the flag off is searched as 65001 + 268435456 = 268500457, which is bit 28
    // added to the code.
    select_first(control, flag ? code : (code | kChoiceFlagOffBit));
}

wxUIntPtr fnGetChoiceSelectionCode(wxItemContainer* control, bool& flag)
{
    const int selection = control->GetSelection();
    // The caller has to give `flag` a value beforehand, because this path does not set it.
    if (selection == wxNOT_FOUND)
        return 0xFFFF;
    const wxUIntPtr data = data_at(control, unsigned(selection));
    flag = (data & kChoiceFlagOffBit) == 0;
    return data & ~kChoiceFlagOffBit;
}

void fnSelectChoiceItemByData(wxItemContainer* control, wxUIntPtr value)
{
    select_first(control, value);
}

void fnSelectChoiceItemByValue(wxItemContainer* control, int value)
{
    // A negative value is sign-extended to pointer width, so it matches only items whose data was
    // widened the same way.
    select_first(control, wxUIntPtr(value));
}

wxUIntPtr fnGetChoiceSelectionData(wxItemContainer* control)
{
    const int selection = control->GetSelection();
    // An item that carries 5 itself cannot be told from no selection.
    return selection == wxNOT_FOUND ? 5 : data_at(control, unsigned(selection));
}

int fnGetChoiceSelectionValue(wxItemContainer* control)
{
    const int selection = control->GetSelection();
    // The cast back to int keeps the low 32 bits, so a value of -1 stored at pointer width reads
    // as -1 again.
    return selection == wxNOT_FOUND ? 100 : int(data_at(control, unsigned(selection)));
}
