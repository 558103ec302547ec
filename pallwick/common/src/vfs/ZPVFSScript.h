// What scripts see of the virtual file system: the module holding the class "URL" and the
// object "VFS", its registration into the first scripting environment of the process, the
// making of script values of URLs and metadata, and the copying of URI components between
// a URI and a script object.
#pragma once

#include "Zub/zublib/script/ZubScriptErrors.h"
#include "Zub/zublib/script/ZubVariant.h"

#include <cstdint>

class IZPSerializableObject;
class ZubDescStr;
class NQUri;
class NQUserInterface;
class ZubInterpretStack;
class ZubScriptableObject;
struct SZubJavaScriptEnvironment;
namespace ZubInterpreter
{
struct SConstantDesc;
struct SModuleDesc;
struct SNativeTypeDesc;
} // namespace ZubInterpreter

// Registers the module (the class "URL" with its constructor, and "VFS") into the
// environment's global object. Only the first call in the process registers anything and
// returns the registration's code; every later call returns 0 at once, whatever thread
// and environment it comes from. Called by the application when it builds a scripting
// environment.
RuntimeError fnRegisterVfsScriptModule(SZubJavaScriptEnvironment& environment);
// The module description itself (for checks of its tables).
const ZubInterpreter::SModuleDesc& fnGetVfsScriptModule();
// The 27 constants of "VFS", in table order.
const ZubInterpreter::SConstantDesc* fnGetVfsScriptConstants(std::uint32_t& count);

// The object as a script value added to the stack's heap, given the prototype registered
// for its class when it has none yet (null gives null).
void fnMakeVfsScriptValue(ZubInterpretStack& stack, IZPSerializableObject* object,
                          ZubVariant& value);

// The user interface of file-system calls made by scripts on this stack: the scripting
// environment's, when it is the program's user interface; null otherwise.
NQUserInterface* fnGetScriptUserInterface(ZubInterpretStack& stack);

// Writes "scheme", "server", "port", "path", "query", "fragment", "password" and "user" of
// `object` as strings from `uri` ("password" is always the empty text: passwords are never
// shown to scripts). Every write is tried; the first failing write's code is returned.
RuntimeError fnPutUriComponents(ZubInterpretStack& stack, const NQUri& uri,
                                ZubScriptableObject& object);
// Reads the member `name` of `object` into `value`: false when it is absent, undefined or
// null, or when reading it fails (its exception cleared).
bool fnGetDefinedScriptMember(ZubInterpretStack& stack, ZubScriptableObject& object,
                              const char* name, ZubVariant& value);
// Reads the URI members of `object` into `uri`: each of "scheme", "server", "path",
// "query", "fragment" present and not undefined through its setter, "port" as an unsigned
// 32-bit number; "user" and "password" (empty when absent) always through the user-info
// setter. A component whose conversion fails is skipped (its exception cleared). 0.
RuntimeError fnGetUriComponents(ZubInterpretStack& stack, ZubScriptableObject& object, NQUri& uri);

// A ZPUrlPtr member of a native record: reads give the live URL object (null without one);
// writes take a URL object, undefined or null (no URL), or anything the "URL" constructor
// accepts (its refusal is returned, the member left).
extern const ZubInterpreter::SNativeTypeDesc native_type_vfs_url;

// The stack that reads the properties object a URL is made with: the scripting environment
// of the configuration objects, the application's, else the calling thread's; null when
// there is none.
ZubInterpretStack* fnGetPropertiesScriptStack();
// The member `name` of `object` into `field`; an absent or unreadable member leaves the
// field (its exception cleared).
void fnReadScriptBool(ZubInterpretStack& stack, ZubScriptableObject& object, const char* name,
                      bool& field);
void fnReadScriptText(ZubInterpretStack& stack, ZubScriptableObject& object, const char* name,
                      ZubDescStr& field);
void fnReadScriptInt32(ZubInterpretStack& stack, ZubScriptableObject& object, const char* name,
                       std::int32_t& field);
// Writes the member `name` of `target`.
RuntimeError fnPutScriptMember(ZubInterpretStack& stack, ZubScriptableObject& target,
                               const char* name, const ZubVariant& value);
