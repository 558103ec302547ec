// The script side of configuration objects: the module of the script classes
// "SerializableObject", "ConfigurationObject" and "Configuration" with their methods, the
// member types through which records hold configuration objects and configurations, and
// the description walk of IZPConfigurationObject::set_read_only.
#pragma once

#include "Zub/zublib/script/ZubNativeBinding.h"
#include "Zub/zublib/script/ZubScriptErrors.h"

#include <cstddef>
#include <cstdint>

class IZPConfigurationObject;
class ZubInterpretObject;
struct SZubJavaScriptEnvironment;
namespace ZubInterpreter
{
struct SModuleDesc;
}

namespace ZPConfigurationScript
{
// The three classes: "SerializableObject" (base "Object": "toString", "as_xml", "set_xml"),
// "ConfigurationObject" ("clone", "transfer", "set", "equal") and "Configuration" (the
// interpreter's array methods, "find", "find_index").
const ZubInterpreter::SModuleDesc& module();
// Registers the module, with the global object as parent when it is a ZubInterpretObject.
RuntimeError install(SZubJavaScriptEnvironment& environment);

// The object as a script value added to the stack's heap (null gives null).
void make_value(ZubInterpretStack& stack, IZPConfigurationObject* object, ZubVariant& value);

// A member holding a configuration object (the field is the object itself, so members held
// through ZubSmartPtr/ZubSmartValue are described `indirect`; a null field is a missing
// object). Store: the value must be a configuration object (else script error 229) and the
// member is assigned from it with its virtual operator= (a class mismatch throws 1029).
// Make value: the live member object. Lookup: continues with the member object's own
// description. The field must point at the IZPConfigurationObject base of the object (true
// of every single-inheritance record, whose base lies at offset 0).
extern const ZubInterpreter::SNativeTypeDesc native_type_configuration_object;
// The same for a member holding a ZPConfig: the value must be a ZPConfig (else 229), which
// is deep-assigned.
extern const ZubInterpreter::SNativeTypeDesc native_type_configuration;

// A record class's own description: the object itself as a value (a configuration object),
// its members in the table (sorted by name).
template <std::size_t n>
ZubInterpreter::SNativeTypeDesc class_description(const ZubInterpreter::SNativeMemberDesc (&members)[n])
{
    return {native_type_configuration_object.setter,
            native_type_configuration_object.getter,
            nullptr,
            members,
            std::uint32_t(n),
            false};
}

// The recursive step of set_read_only: walks the object's described members in order
// (through the scripting environment's stack; nothing without the environment hook) and
// calls set_read_only (read_only, true) on every member whose value is a configuration
// object.
void walk_read_only(IZPConfigurationObject& object, bool read_only);
} // namespace ZPConfigurationScript
