// What the sources of the script windows module share: texts, value tests, the window of
// `this`, and the description of a native method.
#pragma once

#include "Zub/zublib/script/ZubInterpreterModule.h"
#include "pallwick/common/gui/scriptwindows/ZubJavaScriptWindows.h"

#include <wx/window.h>

namespace ZubScriptWindows
{
inline ZubDescStr text_of(const char* literal)
{
    return ZubDescStr(wxString::FromUTF8(literal));
}

inline bool is_absent(const ZubVariant& value)
{
    return value.get_type() == zvt_none || value.get_type() == zvt_undefined;
}

// A script function or a native function object.
bool is_callable(const ZubVariant& value);

// The window's object through the current registry, or null.
void set_window_value(wxWindow* window, ZubVariant& result);

// The live native window of `this` as a W; 2017 with the destroyed-window error pending
// otherwise.
template <class W = wxWindow>
RuntimeError live_window(ZubScriptableObject* self, ZubInterpretStack& stack, W*& window)
{
    auto* object = wxDynamicCast(self, ZubJavaScriptWindow);
    window = object != nullptr ? wxDynamicCast(object->get_window(), W) : nullptr;
    return window != nullptr ? 0 : ZubJavaScriptWindow::raise_destroyed(stack);
}

// A method of a class prototype or a function of an object, `this` checked against
// `this_class` (null: no check).
constexpr ZubInterpreter::SObjectDesc method(const ZubStaticStrS& name, std::uint32_t arity,
                                             ZubNativeImplementation call, std::uint32_t selector,
                                             wxClassInfo* this_class)
{
    return {name,       selector, 0, call,    nullptr, arity,  zub_static_str(""),
            this_class, nullptr,  0, nullptr, 0,       nullptr};
}
} // namespace ZubScriptWindows
