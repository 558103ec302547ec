// The static descriptions from which script classes and script-visible objects are
// installed (`SZubJavaScriptEnvironment::register_module`): modules, classes, objects and
// constants. Read-only data shared by all threads; every name is a static literal
// (`zub_static_str`), UTF-8.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubStaticStrS.h"
#include "Zub/zublib/script/ZubInterpretStack.h"

#include <cstdint>
#include <wx/object.h>

namespace ZubInterpreter
{
struct SConstantDesc;

// A description's name as a text borrowing the literal.
inline ZubDescStr name_text(const ZubStaticStrS& literal)
{
    ZubDescStr text;
    text = literal;
    return text;
}

// One script-visible object, as a rule a function. An entry with an empty name is skipped
// (tables may end with one).
struct SObjectDesc
{
    ZubStaticStrS name;
    std::uint32_t call_selector;
    // 0 is stored as 15.
    std::uint32_t construct_selector;
    ZubNativeImplementation call;
    // Its presence also links the class prototype's "constructor" back to the object.
    ZubNativeImplementation construct;
    std::uint32_t arity;
    // Class whose registered prototype becomes the object's "prototype" member; empty for
    // none.
    ZubStaticStrS class_name;
    // Class `this` must belong to (null: no check).
    wxClassInfo* this_class;
    const SObjectDesc* members;
    std::uint32_t member_count;
    const SConstantDesc* constants;
    std::uint32_t constant_count;
    // Makes the object instead of a plain native function; must make a
    // `ZubInterpretNativeFunction` (or derived) object.
    wxClassInfo* factory_class;
};

// One script class: its prototype object is made by `prototype_class`'s factory (a
// `ZubInterpretObject` or derived), registered under `name`, linked to the prototype of
// `parent_name` (empty: none) and given the `members`.
struct SClassDesc
{
    ZubStaticStrS name;
    ZubStaticStrS parent_name;
    wxClassInfo* prototype_class;
    const SObjectDesc* members;
    std::uint32_t member_count;
};

struct SConstantDesc
{
    ZubStaticStrS name;
    double value;
};

struct SModuleDesc
{
    const SObjectDesc* objects;
    std::uint32_t object_count;
    const SClassDesc* classes;
    std::uint32_t class_count;
};
} // namespace ZubInterpreter
