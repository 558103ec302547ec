// The Object constructor and the methods of Object.prototype, with the descriptions that
// install them.
#pragma once

#include "Zub/zublib/script/ZubInterpretStack.h"

#include <cstdint>

namespace ZubInterpreter
{
struct SClassDesc;
struct SObjectDesc;
} // namespace ZubInterpreter

namespace ZubJavaScriptObjectBuiltins
{
// The Object constructor, called or constructed: a value other than undefined and null
// converted to an object (objects unchanged, primitives wrapped), else a new plain object
// with the registered Object prototype.
RuntimeError construct(ZubScriptableObject* this_object, std::uint32_t argc,
                       ZubInterpretStack& stack, ZubVariant& result, std::uint32_t selector,
                       bool as_constructor);
// Object.prototype's methods by selector: 99 toString and 101 toLocaleString
// ("[object <class>]"), 100 toSource (an object literal of the own enumerable members),
// 212 valueOf (this), 213 hasOwnProperty and 215 propertyIsEnumerable (the argument as a
// member id: «3» and 3 name the same member), 214 isPrototypeOf.
RuntimeError method(ZubScriptableObject* this_object, std::uint32_t argc, ZubInterpretStack& stack,
                    ZubVariant& result, std::uint32_t selector, bool as_constructor);

// The value written by a `toSource` or `toLocaleString`: undefined and null stay; any other
// value becomes an object (`to_object`) and, when that object's member `method` holds an
// object, is replaced by the result of calling it with no argument. `value` must be rooted.
RuntimeError call_text_method(ZubInterpretStack& stack, ZubVariant& value, const SZubSOI& method);

// The "Object" class description (no parent, a plain prototype, the seven methods) and the
// global "Object" constructor description (selector 231, construct selector 15, arity 1).
const ZubInterpreter::SClassDesc& class_description();
const ZubInterpreter::SObjectDesc& constructor_description();
} // namespace ZubJavaScriptObjectBuiltins
