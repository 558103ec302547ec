// Dialog value helpers over the toolkit's XRC lookup.
#include "pallwick/common/gui/widgets/NQDialogValues.h"

#include "Zub/zublib/core/ZubDescStr.h"

#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

namespace
{
// The window named `name` under `window` when it is a `Control`; otherwise reports the fault
// and answers null. The class is checked here, not only by wxStaticCast, so that a build
// without assertions never uses a mistyped control.
template <class Control>
Control* find_control(const wchar_t* name, const wxWindow* window)
{
    // Wide units on Linux; the XRC table is asked with their UTF-8 form.
    const wxString text(name);
    wxWindow* found = window->FindWindow(wxXmlResource::GetXRCID(text, wxID_NONE));
    if (found == nullptr) {
        wxFAIL_MSG("no control named \"" + text + "\"");
        return nullptr;
    }
    if (!found->IsKindOf(wxCLASSINFO(Control))) {
        wxFAIL_MSG("control \"" + text + "\" is a " + found->GetClassInfo()->GetClassName() +
                   ", not a " + wxCLASSINFO(Control)->GetClassName());
        return nullptr;
    }
    return wxStaticCast(found, Control);
}
} // namespace

std::int32_t fnGetSpinCtrlValue(const wchar_t* name, const wxWindow* window)
{
    const wxSpinCtrl* control = find_control<wxSpinCtrl>(name, window);
    return control != nullptr ? control->GetValue() : 0;
}

void fnSetSpinCtrlValue(std::uint32_t value, const wchar_t* name, const wxWindow* window)
{
    if (wxSpinCtrl* control = find_control<wxSpinCtrl>(name, window))
        control->SetValue(static_cast<int>(static_cast<std::int32_t>(value)));
}

void fnEnableWidget(const wchar_t* name, const wxWindow* window, bool enable)
{
    if (wxWindow* control = find_control<wxWindow>(name, window))
        control->Enable(enable);
}

ZubDescStr fnGetTextCtrlValue(const wchar_t* name, const wxWindow* window)
{
    const wxTextCtrl* control = find_control<wxTextCtrl>(name, window);
    return ZubDescStr(control != nullptr ? control->GetValue() : wxString());
}

void fnSetTextCtrlValue(const ZubDescStr& text, const wchar_t* name, const wxWindow* window)
{
    if (wxTextCtrl* control = find_control<wxTextCtrl>(name, window))
        control->SetValue(text.to_wx());
}
