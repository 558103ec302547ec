// URLs seen from scripts: the "URL" object's members and methods, the script constructor,
// the conversion of script values to URLs, and the registration of the module holding
// "URL" and "VFS".
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/SZubSOITable.h"
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpreterModule.h"
#include "Zub/zublib/script/ZubNativeBinding.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/services/ZPApp.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"
#include "pallwick/common/src/vfs/ZPVFSScript.h"
#include "pallwick/common/src/vfs/ZPVFSScriptSupport.h"

#include <atomic>
#include <iterator>

using ZubInterpreter::SClassDesc;
using ZubInterpreter::SModuleDesc;
using ZubInterpreter::SObjectDesc;

namespace
{
// The uids stored in `url_entries` and switched on by `get_local_state`. 0 is a real member,
// "path", so it cannot be used to mean "not found".
enum EUrlMember : std::int32_t
{
    member_path = 0,
    member_editable_path = 1,
    member_browser_path = 2,
    member_title = 3,
    member_properties = 4
};

// The two false values on each row make the member non-enumerable and non-writable; `can_put`
// answers straight from the row. A new row also needs a uid above and a case in `get_local_state`.
const SZubSOITable::SEntry url_entries[] = {
    {zub_static_str("path"), member_path, false, false},
    {zub_static_str("editable_path"), member_editable_path, false, false},
    {zub_static_str("browser_path"), member_browser_path, false, false},
    {zub_static_str("title"), member_title, false, false},
    {zub_static_str("properties"), member_properties, false, false},
};

// One table serves all URLs. Each lookup passes the heap it works with to `get`, so the table is
// never used without one.
SZubSOIClassTable url_table(url_entries, std::uint32_t(std::size(url_entries)), "URL");

// Selectors that tell the four script methods apart, since they share the native function
// `url_method`. `url_methods` ties each one to its script name.
enum EUrlMethod : std::uint32_t
{
    method_to_string = 0,
    method_compose,
    method_contains,
    method_is_target_folder
};

// Builds the properties object: the URL class's own members, then the three flags.
RuntimeError make_properties(const IZPDCVFSUrl& url, ZubInterpretStack& stack,
                             ZubIGCVariant& holder)
{
    ZubInterpretHeap& heap = *stack.get_heap();
    // The object is created in the caller's `holder`. `get_local_state` stores the pointer only
    // after this function succeeds, so a failed build leaves nothing cached and the next read
    // tries again.
    if (const RuntimeError error = heap.create_object(holder.value))
        return error;
    ZubScriptableObject* object = holder.value.get_object();
    // Without an environment link or a registered "Object" class the object is still built, just
    // without this prototype.
    if (IZubScriptEnvironmentLink* link = stack.get_environment_link())
    {
        if (ZubScriptableObject* prototype = link->get_class_prototype(vfs_script::ascii("Object")))
        {
            ZubVariant value;
            value.set_object(prototype);
            (void)object->set_prototype(stack, value);
        }
    }
    url.get_properties(stack, *object);
    const struct
    {
        const char* name;
        std::uint32_t bit;
    } flags[] = {{"auto_delete", IZPDCVFSUrl::auto_delete},
                 {"no_mru", IZPDCVFSUrl::no_mru},
                 {"read_only", IZPDCVFSUrl::read_only}};
    // The flags become separate booleans: with bits 5, "auto_delete" and "read_only" are true and
    // "no_mru" is false. The first failing put ends the build.
    for (const auto& flag : flags)
    {
        ZubVariant value;
        value.set_boolean((url.get_flags() & flag.bit) != 0);
        if (const RuntimeError error =
                ZubScriptableObject::put_member(object, vfs_script::id(flag.name), stack, value))
            return error;
    }
    return 0;
}

// URL (text, options): see `IZPDCVFSUrl::from_variant`. Call and construct alike.
RuntimeError url_constructor(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                             ZubVariant& result, std::uint32_t, bool)
{
    ZubDescStr text;
    if (const RuntimeError error =
            stack.get_heap()->to_string(stack, stack.get_parameter(0, argc), text))
        return error;
    IZPDCVFSUrl::SFlags flags;
    ZubScriptableObject* options = nullptr;
    const ZubVariant& second = stack.get_parameter(1, argc);
    // Both "none" and undefined mean that no options were given. `from_variant` passes an empty
    // second argument when it converts a plain value, and that must not raise the type error
    // below.
    if (second.get_type() != zvt_none && second.get_type() != zvt_undefined)
    {
        if (!second.as_object(options))
            return stack.raise_error(
                sec_type_error, vfs_script::ascii("parameter 1 when present, should be an Object"));
        bool value = false;
        // A failure while reading "no_mru" ends the constructor with that error, unlike the
        // "read_only" read that follows.
        if (const RuntimeError error = ZubScriptableObject::get_member_as_boolean(
                options, vfs_script::id("no_mru"), stack, value, true))
            return error;
        if (value)
            flags.bits |= IZPDCVFSUrl::no_mru;
        // Reset so that the answer for "no_mru" cannot carry over into the "read_only" test.
        value = false;
        // A failed read has its exception cleared and leaves the flag unset, so construction goes
        // on. "auto_delete" is not read from the options here.
        if (ZubScriptableObject::get_member_as_boolean(options, vfs_script::id("read_only"), stack,
                                                       value, true) != 0)
            stack.clear_pending_exception();
        else if (value)
            flags.bits |= IZPDCVFSUrl::read_only;
    }
    // The options object goes along with the flags, so the plug-in side can read further members
    // from it. A null result is reported as an empty URL text.
    const ZPUrlPtr url = IZPDCFileSystemPlugin::make_url(text, flags, options);
    if (!url)
        return stack.raise_error(sec_error, vfs_script::ascii("empty url string"));
    fnMakeVfsScriptValue(stack, url.pointer(), result);
    return 0;
}

// `edit` of the constructor: nothing.
RuntimeError url_edit(ZubScriptableObject*, std::uint32_t, ZubInterpretStack&, ZubVariant& result,
                      std::uint32_t, bool)
{
    result.set_undefined();
    return 0;
}

// Runs every method of the "URL" class, chosen by `selector`. The cast of `this_object` relies on
// the class info that `method` puts in each description; a description without it would let a
// foreign receiver reach the cast.
RuntimeError url_method(ZubScriptableObject* this_object, std::uint32_t argc,
                        ZubInterpretStack& stack, ZubVariant& result, std::uint32_t selector, bool)
{
    // The function checked the receiver's class.
    auto& self = static_cast<IZPDCVFSUrl&>(*this_object);
    result.set_undefined();
    switch (selector)
    {
    case method_to_string:
        // The same text as the "editable_path" and "title" members.
        return ZubInterpreter::set_utf8_string(self.get_editable_path(), result);
    case method_compose:
    {
        // Null is the answer for steps that cannot be turned into text, for a URL without a file
        // system, and for a successful call that composes nothing. Only a failing code from
        // `append_path` becomes an error.
        result.set_null();
        ZubDescStr steps;
        if (stack.get_heap()->to_string(stack, stack.get_parameter(0, argc), steps) != 0)
        {
            stack.clear_pending_exception();
            return 0;
        }
        const ZubSmartPtr<IZPDCFileSystem> fs = self.get_file_system();
        if (!fs)
            return 0;
        ZPUrlPtr composed;
        const int code = fs->append_path(self, steps, composed);
        // Leaves as a C++ exception, whereas `is_target_folder` turns its code into a script error
        // through `vfs_script::fail`.
        if (code >= 1000)
            throw ZubError(code);
        if (composed)
            fnMakeVfsScriptValue(stack, composed.pointer(), result);
        return 0;
    }
    case method_contains:
    {
        // `from_variant` lets the argument be a URL object or a value such as a text, which is
        // first made into a URL.
        ZPUrlPtr other;
        if (const RuntimeError error =
                IZPDCVFSUrl::from_variant(stack, stack.get_parameter(0, argc), other))
            return error;
        // An undefined argument gives a null `other` and so false. `or_equal` is false, so a URL
        // does not contain itself.
        result.set_boolean(other && self.contains(*other, false));
        return 0;
    }
    case method_is_target_folder:
    {
        bool folder = false;
        // The user interface may be null, when the stack does not belong to a script environment
        // that has one.
        const int code = self.is_folder_safe(folder, fnGetScriptUserInterface(stack), true);
        if (code >= 1000)
            return vfs_script::fail(stack, code);
        result.set_boolean(folder);
        return 0;
    }
    default:
        return 0;
    }
}

// Fills a description by position, so the order must follow the fields of `SObjectDesc`. The slot
// after `url_method` is null, while the "URL" constructor fills both, being usable by call and by
// construction.
constexpr SObjectDesc method(const ZubStaticStrS& name, std::uint32_t selector, std::uint32_t arity)
{
    return {name,
            selector,
            0,
            url_method,
            nullptr,
            arity,
            zub_static_str(""),
            wxCLASSINFO(IZPDCVFSUrl),
            nullptr,
            0,
            nullptr,
            0,
            nullptr};
}

const SObjectDesc url_methods[] = {
    method(zub_static_str("toString"), method_to_string, 0),
    method(zub_static_str("compose"), method_compose, 1),
    method(zub_static_str("contains"), method_contains, 1),
    method(zub_static_str("is_target_folder"), method_is_target_folder, 0),
};

// The class info is null here, unlike in `method`: `url_edit` does not use its receiver, so it
// needs no class check.
const SObjectDesc constructor_members[] = {
    {zub_static_str("edit"), 0, 0, url_edit, nullptr, 2, zub_static_str(""), nullptr, nullptr, 0,
     nullptr, 0, nullptr},
};

// The name "URL" must match what `IZPDCVFSUrl::get_class` returns, because `fnMakeVfsScriptValue`
// looks up the prototype by that text. If they differed, URL objects would not get these methods.
const SClassDesc module_classes[] = {
    {zub_static_str("URL"), zub_static_str("Object"), wxCLASSINFO(ZubInterpretObject), url_methods,
     std::uint32_t(std::size(url_methods))},
};

const SObjectDesc* module_objects()
{
    // Local to the function so that it is built at the first call, after `vfs_object_description`
    // can be used, and not at an arbitrary point of program start. The language makes this first
    // build happen once even with several threads.
    static const SObjectDesc objects[] = {
        {zub_static_str("URL"), 0, 0, url_constructor, url_constructor, 1, zub_static_str("URL"),
         nullptr, constructor_members, std::uint32_t(std::size(constructor_members)), nullptr, 0,
         nullptr},
        vfs_script::vfs_object_description(),
    };
    return objects;
}

// Lets one call of `fnRegisterVfsScriptModule` through; nothing in this file clears it again.
std::atomic_flag registered = ATOMIC_FLAG_INIT;
} // namespace

// ---- The URL's script slots -----------------------------------------------------------------

RuntimeError IZPDCVFSUrl::get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                          ZubVariant& value)
{
    // Names that are not in the table fall to the default case and are answered by the base class.
    switch (url_table.get(stack.get_heap()).find_uid(id))
    {
    case member_path:
        return ZubInterpreter::set_utf8_string(get_path(), value);
    case member_editable_path:
    case member_title:
        return ZubInterpreter::set_utf8_string(get_editable_path(), value);
    case member_browser_path:
        return ZubInterpreter::set_utf8_string(get_browser_path(), value);
    case member_properties:
    {
        // Built at the first read and returned unchanged afterwards, so scripts see the same
        // object each time and anything they store on it stays.
        if (!properties_object)
        {
            ZubIGCVariant holder(&stack);
            if (const RuntimeError error = make_properties(*this, stack, holder))
                return error;
            // A plain pointer that does not own the object. `gc_mark_used` keeps the object alive
            // from here on, and `heap_action` clears the pointer when the heap lets go of the URL.
            properties_object = holder.value.get_object();
        }
        value.set_object(properties_object);
        return 0;
    }
    default:
        return IZPSerializableObject::get_local_state(id, stack, value);
    }
}

RuntimeError IZPDCVFSUrl::fill_local_members_map(ZubInterpretStack& stack,
                                                 CombStorage<SZubSOI>& list, bool all)
{
    if (const RuntimeError error = url_table.get(stack.get_heap()).fill_members_map(list, all))
        return error;
    return IZPSerializableObject::fill_local_members_map(stack, list, all);
}

bool IZPDCVFSUrl::has_local_property(const SZubSOI& id, ZubInterpretStack& stack, bool& enumerable,
                                     bool& writable)
{
    // The base class is asked only when the table does not know the name, so a base member cannot
    // hide one of the URL's own.
    return url_table.get(stack.get_heap()).has_local_property(id, enumerable, writable) ||
           IZPSerializableObject::has_local_property(id, stack, enumerable, writable);
}

bool IZPDCVFSUrl::can_put(const SZubSOI& id, ZubInterpretStack& stack)
{
    // For a name in the table the row decides and the base is not asked. All rows say
    // non-writable, so a script cannot shadow "path" or "title" with its own value.
    if (const SZubSOITable::SEntry* entry = url_table.get(stack.get_heap()).find_entry(id))
        return entry->writable;
    return IZPSerializableObject::can_put(id, stack);
}

bool IZPDCVFSUrl::delete_member(const SZubSOI& id, ZubInterpretHeap& heap)
{
    // Refused before the base class sees the request, which keeps the five built-in members in
    // place whatever the base allows.
    if (url_table.get(&heap).find_entry(id))
        return false;
    return IZPSerializableObject::delete_member(id, heap);
}

void IZPDCVFSUrl::heap_action(EHeapAction action, ZubInterpretHeap& heap)
{
    // The properties object lives on the heap that releases the URL and goes in the same
    // collection: forget it before the release may destroy this URL.
    if (action == heap_released && m_heap == &heap)
        properties_object = nullptr;
    // Must stay last: the base may drop the final reference, after which no member of this URL may
    // be touched.
    IZPSerializableObject::heap_action(action, heap);
}

void IZPDCVFSUrl::gc_mark_used(ZubInterpretHeap& heap) const
{
    IZPSerializableObject::gc_mark_used(heap);
    // The URL holds only a plain pointer, so without this mark a collection could free the
    // properties object while the URL still hands it out. The pointer is null until "properties"
    // is first read.
    heap.mark_used(properties_object);
}

RuntimeError IZPDCVFSUrl::from_variant(ZubInterpretStack& stack, const ZubVariant& value,
                                       ZPUrlPtr& out)
{
    IZPDCVFSUrl* url = nullptr;
    // An existing URL object is shared and not copied, so the result has the same identity and
    // flags as the script's object.
    if (value.as_object(url))
    {
        out = ZPUrlPtr(url);
        return 0;
    }
    // Script null is not covered here and goes on to the constructor. `set_url_member` therefore
    // deals with null before it calls this conversion.
    if (value.get_type() == zvt_undefined || value.get_type() == zvt_none)
    {
        out = ZPUrlPtr();
        return 0;
    }
    ZubIGCVariant made(&stack);
    try
    {
        // Calls the constructor directly with `value` as its text argument and the other arguments
        // empty, so the URL is made without flags. On failure `out` is left as it was.
        const RuntimeError error =
            ZubInterpretStack::call_native(url_constructor, 0, nullptr, stack, made.value, false,
                                           value, ZubVariant(), ZubVariant());
        if (error != 0)
            return error;
    }
    catch (const ZubError& error)
    {
        // `make_url` and the conversions under it may throw; a `ZubError` is turned into a script
        // exception here, so callers see only a `RuntimeError`.
        return stack.throw_error_from(ZubDescriptiveError(error));
    }
    made.value.as_object(url);
    // Takes its own reference while `made` still holds the object. Once `made` goes out of scope,
    // `out` is what keeps the URL in use.
    out = ZPUrlPtr(url);
    return 0;
}

RuntimeError IZPDCVFSUrl::assign_from_variant(ZubInterpretStack& stack, ZPUrlPtr& target,
                                              const ZubVariant& value)
{
    ZPUrlPtr url;
    const RuntimeError error = from_variant(stack, value, url);
    if (error == 0)
        target = url;
    return error;
}

// ---- Reading properties objects ---------------------------------------------------------------

ZubInterpretStack* fnGetPropertiesScriptStack()
{
    // Tries three sources in order: the environment set for serializable objects, the
    // application's, then the current thread's. The stack belongs to the environment it comes
    // from, so callers must not delete it, and they must handle null when no source has one.
    if (SZubJavaScriptEnvironment* environment = IZPSerializableObject::get_scripting_environment())
        return &environment->stack;
    if (ZPApp* app = IZPDCFileSystemPlugin::get_application_services())
        if (SZubJavaScriptEnvironment* environment = app->get_scripting_environment())
            return &environment->stack;
    SZubThreadScripting* scripting = SZubJavaScriptEnvironment::get_thread_environment();
    return scripting ? &scripting->environment.stack : nullptr;
}

void fnReadScriptBool(ZubInterpretStack& stack, ZubScriptableObject& object, const char* name,
                      bool& field)
{
    // A failing read, for example a getter that throws, is not reported. Its exception must be
    // cleared, or it would stay pending on the stack and surface in a later, unrelated script
    // operation.
    if (ZubScriptableObject::get_member_as_boolean(&object, vfs_script::id(name), stack, field, true))
        stack.clear_pending_exception();
}

void fnReadScriptText(ZubInterpretStack& stack, ZubScriptableObject& object, const char* name,
                      ZubDescStr& field)
{
    // Failures are dropped as in `fnReadScriptBool`, so one bad member does not stop the reading
    // of the others.
    if (ZubScriptableObject::get_member_as_string(&object, vfs_script::id(name), stack, field, true))
        stack.clear_pending_exception();
}

void fnReadScriptInt32(ZubInterpretStack& stack, ZubScriptableObject& object, const char* name,
                       std::int32_t& field)
{
    // The same rule for numbers: the caller gets no sign that the read failed.
    if (ZubScriptableObject::get_member_as_int32(&object, vfs_script::id(name), stack, field, true))
        stack.clear_pending_exception();
}

RuntimeError fnPutScriptMember(ZubInterpretStack& stack, ZubScriptableObject& target,
                               const char* name, const ZubVariant& value)
{
    // Unlike the read helpers, this returns the failure and leaves the exception pending, so the
    // caller must check the result.
    return ZubScriptableObject::put_member(&target, vfs_script::id(name), stack, value);
}

// ---- URL members of native records ----------------------------------------------------------

namespace
{
// Undefined and null clear the member (null is what reading a member without URL gives, so
// copying it back must work); anything else goes through `assign_from_variant`.
RuntimeError set_url_member(ZubInterpretStack& stack, void* field, const ZubVariant& value, void*,
                            const ZubDescStr&)
{
    // `field` arrives without its type. The cast holds only because `native_type_vfs_url` is meant
    // for record fields that are `ZPUrlPtr`; using that description for another field type would
    // corrupt memory.
    auto& url = *static_cast<ZPUrlPtr*>(field);
    if (value.get_type() == zvt_null)
    {
        url = ZPUrlPtr();
        return 0;
    }
    return IZPDCVFSUrl::assign_from_variant(stack, url, value);
}

RuntimeError get_url_member(ZubInterpretStack& stack, const void* field, ZubVariant& value,
                            EZubVariantType, void*, const ZubDescStr&)
{
    // A field without a URL reads as script null, the value that `set_url_member` accepts as
    // "clear".
    fnMakeVfsScriptValue(stack, static_cast<const ZPUrlPtr*>(field)->pointer(), value);
    return 0;
}
} // namespace

// Pairs the setter and getter, in that order, for record tables that expose a URL field to
// scripts.
const ZubInterpreter::SNativeTypeDesc native_type_vfs_url = {set_url_member, get_url_member,
                                                             nullptr, nullptr, 0, false};

// ---- The module -----------------------------------------------------------------------------

const SModuleDesc& fnGetVfsScriptModule()
{
    // The 2 is the number of entries in `module_objects`, "URL" and "VFS". That function returns a
    // bare pointer, so the count cannot be derived and must be changed by hand with the array.
    static const SModuleDesc module = {module_objects(), 2, module_classes,
                                       std::uint32_t(std::size(module_classes))};
    return module;
}

RuntimeError fnRegisterVfsScriptModule(SZubJavaScriptEnvironment& environment)
{
    // `test_and_set` returns the earlier state in one atomic step, so when two threads arrive
    // together only one goes on to register.
    if (registered.test_and_set())
        return 0;
    url_table.get(environment.heap);
    vfs_script::fill_tables(environment.heap);
    // The cast also gives null when there is no global object, so a missing one and one of another
    // kind take the same path below.
    auto* global = dynamic_cast<ZubInterpretObject*>(environment.get_global_object());
    if (!global)
    {
        // Nothing to define the objects on: the class alone.
        const SModuleDesc& module = fnGetVfsScriptModule();
        return environment.register_classes(module.classes, module.class_count);
    }
    // Defines the constructor and "VFS" on the global object along with the class, so scripts can
    // reach them by name.
    return environment.register_module(fnGetVfsScriptModule(), global);
}

void fnMakeVfsScriptValue(ZubInterpretStack& stack, IZPSerializableObject* object,
                          ZubVariant& value)
{
    // Lets callers pass the pointer of an empty `ZPUrlPtr` without testing it first.
    if (!object)
    {
        value.set_null();
        return;
    }
    ZubInterpretHeap* heap = stack.get_heap();
    // Without a heap the value just refers to the object; it is not entered on a heap and gets no
    // prototype.
    if (!heap)
    {
        value.set_object(object);
        return;
    }
    heap->create_object_value(object, value, zvt_object);
    // An object that already has a prototype keeps it, so handing the same URL to scripts
    // repeatedly does not undo a change made to its prototype.
    if (object->prototype())
        return;
    if (IZubScriptEnvironmentLink* link = stack.get_environment_link())
    {
        // The prototype is found by class name, so a URL answering "URL" gets `toString`,
        // `compose` and the other methods. If no such class is registered, the object is still
        // returned, but without them.
        if (ZubScriptableObject* prototype = link->get_class_prototype(object->get_class()))
        {
            ZubVariant prototype_value;
            prototype_value.set_object(prototype);
            (void)object->set_prototype(stack, prototype_value);
        }
    }
}

NQUserInterface* fnGetScriptUserInterface(ZubInterpretStack& stack)
{
    // Null is a normal result, both here and from the second cast, and callers must pass it on or
    // handle it.
    auto* environment = dynamic_cast<SZubJavaScriptEnvironment*>(stack.get_environment_link());
    if (!environment)
        return nullptr;
    return dynamic_cast<NQUserInterface*>(environment->get_user_interface());
}
