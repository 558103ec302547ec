// Filling and keeping in step the shared role, encoding and line-end choices. Each function
// works on a wxChoice, wxComboBox or wxListBox (any other window is left alone); items carry
// their code as untyped client data (a pointer-sized integer). Main thread only.
#pragma once

#include "Zub/zublib/text/EEncoding.h"
#include "pallwick/common/src/services/NQChoiceLists.h"

#include <cstdint>

class wxString;
class wxWindow;

// Appends the role items (left, right, ancestor, result, each with its role number) that the
// 4-byte `mask` allows; all four with a null mask.
void fnFillRolesChoice(wxWindow* control, const std::uint8_t* mask = nullptr);

// After the user changed one choice of a pair of role choices: when both now carry the same
// role (5 standing for no selection), the other choice selects the first role of 0 to 3 that
// differs and that the 4-byte `mask` allows; when there is none, or the role is not among its
// items, it keeps its selection. Choices that differ are left alone.
void fnKeepRoleChoicesApart(wxWindow* first, wxWindow* second, const std::uint8_t* mask,
                            bool first_changed);

// Appends the encoding items (fnGetEncodingChoiceEntries) with the 0xFFFF item first and the
// others in natural label order, equal labels dropped (the first placed kept), then selects
// `encoding` (`select_with_signature` false and variants offered: its form without signature).
// A code page not listed leaves the selection as it was.
void fnFillEncodingsChoice(wxWindow* control, bool offer_variants, EEncoding encoding,
                           bool select_with_signature, const wxString& default_label,
                           NQEncodingChoiceFilter filter = nullptr, void* user_data = nullptr);

// Appends the line-end items (fnGetLineEndChoiceEntries) in their order, then selects the one
// whose code is `value`; an absent value leaves the selection as it was.
void fnFillLineEndChoice(wxWindow* control, bool offer_keep, wxUIntPtr value);
