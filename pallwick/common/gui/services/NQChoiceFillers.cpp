// Role, encoding and line-end choices.
#include "pallwick/common/gui/services/NQChoiceFillers.h"

#include "pallwick/common/gui/services/NQChoiceItems.h"
#include "pallwick/common/gui/widgets/NQItemContainers.h"

#include <wx/window.h>

namespace
{
CZUBList<SControlWithItemLine> item_lines(const NQChoiceEntries& entries)
{
    // The code itself is stored in the pointer, so nothing is allocated and no one has to free the
    // client data.
    CZUBList<SControlWithItemLine> lines;
    for (const SNQChoiceEntry& entry : entries)
        lines.AddTail({entry.label, reinterpret_cast<void*>(entry.code)});
    return lines;
}

int compare_lines(const SControlWithItemLine& a, const SControlWithItemLine& b, void*)
{
    // Undoes the cast made in item_lines, so that labels and codes are compared as the entry lists
    // define it.
    return fnCompareChoiceItems(a.text, reinterpret_cast<wxUIntPtr>(a.client_data), b.text,
                                reinterpret_cast<wxUIntPtr>(b.client_data));
}
} // namespace

void fnFillRolesChoice(wxWindow* control, const std::uint8_t* mask)
{
    fnFillItemContainer(control, item_lines(fnGetRoleChoiceEntries(mask)), nullptr, nullptr, false);
}

void fnKeepRoleChoicesApart(wxWindow* first, wxWindow* second, const std::uint8_t* mask,
                            bool first_changed)
{
    wxItemContainer* changed = fnGetItemContainer(first_changed ? first : second);
    wxItemContainer* other = fnGetItemContainer(first_changed ? second : first);
    if (!changed || !other)
        return;
    // Codes are stored 32 bits wide.
    const auto role = std::int32_t(std::uint32_t(fnGetChoiceSelectionData(changed)));
    if (role != std::int32_t(std::uint32_t(fnGetChoiceSelectionData(other))))
        return;
    // With both choices on role 0 and a mask that allows all four, the other one moves to role 1.
    // SetSelection sends no selection event, so this does not trigger the handlers of the other
    // control.
    fnSelectChoiceItemByData(other, wxUIntPtr(fnGetRoleApartFrom(role, mask)));
}

void fnFillEncodingsChoice(wxWindow* control, bool offer_variants, EEncoding encoding,
                           bool select_with_signature, const wxString& default_label,
                           NQEncodingChoiceFilter filter, void* user_data)
{
    wxItemContainer* items = fnGetItemContainer(control);
    if (!items)
        return;
    const NQChoiceEntries entries =
        fnGetEncodingChoiceEntries(offer_variants, default_label, filter, user_data);
    fnFillItemContainer(control, item_lines(entries), compare_lines, nullptr, false);
    // Selecting must follow the fill, as it searches the items present. When no variants are
    // offered the flag is forced to true, so the plain code is looked for whatever
    // `select_with_signature` says; otherwise a false value would search for a code with bit 28
    // set.
    fnSelectChoiceItemByCode(items, encoding, !offer_variants || select_with_signature);
}

void fnFillLineEndChoice(wxWindow* control, bool offer_keep, wxUIntPtr value)
{
    wxItemContainer* items = fnGetItemContainer(control);
    if (!items)
        return;
    fnFillItemContainer(control, item_lines(fnGetLineEndChoiceEntries(offer_keep)), nullptr,
                        nullptr, false);
    // Searches by the whole client data, without the flag bit that encodings use.
    fnSelectChoiceItemByData(items, value);
}
