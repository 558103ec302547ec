// Reading, writing and enabling one control of a window built from an XRC resource, found by
// its resource name. Main thread only; nothing is kept between calls.
//
// Each helper converts the name, asks the XRC identifier of it and searches `window` afresh
// (the window itself, then its descendants depth first in child order, top-level children
// neither matched nor searched), as XRCCTRL does. A name no control bears, or a control of
// another class, is reported to the toolkit's assertion handler; the helper then touches no
// window: the getters answer 0 and the empty text.
#pragma once

#include <cstdint>

class ZubDescStr;
class wxWindow;

// The value of the wxSpinCtrl named `name`.
std::int32_t fnGetSpinCtrlValue(const wchar_t* name, const wxWindow* window);
// Sets the wxSpinCtrl named `name` to the signed integer of `value`'s bits, without a change
// event; the control applies its own range.
void fnSetSpinCtrlValue(std::uint32_t value, const wchar_t* name, const wxWindow* window);
// Enables (true) or disables (false) the window named `name`, of any class.
void fnEnableWidget(const wchar_t* name, const wxWindow* window, bool enable);
// The whole text of the wxTextCtrl named `name`, in UTF-8.
ZubDescStr fnGetTextCtrlValue(const wchar_t* name, const wxWindow* window);
// Replaces the whole text of the wxTextCtrl named `name`; emits the text-changed event that
// the pages' change handlers rely on, also for an empty text.
void fnSetTextCtrlValue(const ZubDescStr& text, const wchar_t* name, const wxWindow* window);
