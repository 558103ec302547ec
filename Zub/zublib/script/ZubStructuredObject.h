// ZubInterpreter::StructuredObject: the script object whose members come from a native type
// description. Until the interpreter's native binding lands this is the least its heirs
// (the serializable configuration objects) need: a wxObject with the virtual slots they
// override, and the native description and pointer, both null.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"

#include <wx/object.h>

namespace ZubInterpreter
{
// The static member table of a native structure (built with the interpreter's binding).
struct SNativeTypeDesc;

class StructuredObject : public wxObject
{
public:
    StructuredObject() = default;
    // A copy is a new script object: it shares no heap registration or cached description.
    StructuredObject(const StructuredObject&) : wxObject() {}
    StructuredObject& operator=(const StructuredObject&) { return *this; }
    ~StructuredObject() override = default;

    // The class name scripts see.
    virtual ZubDescStr get_class() const = 0;
    // Called when the object is added to (action 0) or removed from (action 1) a script heap.
    virtual void heap_action(int action, void* heap)
    {
        (void)action;
        (void)heap;
    }
    // A script writes the member `name`; 0 on success, a script error code otherwise. Without
    // a description nothing is written (the binding answers 227 there).
    virtual int set_state(const ZubDescStr& name)
    {
        (void)name;
        return 227;
    }

    // The description and structure the members are read through; null until set.
    const SNativeTypeDesc* cached_native_type_description() const { return m_native_description; }
    void* cached_native_type_ptr() const { return m_native_ptr; }

protected:
    const SNativeTypeDesc* m_native_description = nullptr;
    void* m_native_ptr = nullptr;

    wxDECLARE_ABSTRACT_CLASS(StructuredObject);
};
} // namespace ZubInterpreter
