// Run-time classes and the class-independent operations of the two object bases.
#include "pallwick/common/src/config/IZPConfigurationObject.h"
#include "pallwick/common/src/config/IZPSerializableObject.h"

#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "pallwick/common/src/config/ZPConfigurationScript.h"

#include <atomic>

// Ties reference-counted native objects to the script heap and guards configuration objects
// against script writes. heap_action comes first: on registration it takes a reference, caches the
// member table and looks up a prototype through the environment hook; get_local_state and
// set_state later depend on that cache. Read-only changes start at set_read_only and spread
// through a replaceable walk. Both hooks are process-wide atomics, stored with release and loaded
// with acquire, so one thread can install them while another reads.
wxIMPLEMENT_ABSTRACT_CLASS(IZPSerializableObject, ZubInterpreter::StructuredObject);
wxIMPLEMENT_ABSTRACT_CLASS(IZPConfigurationObject, IZPSerializableObject);

namespace
{
std::atomic<IZPConfigurationObject::ReadOnlyWalk> read_only_walk{nullptr};
std::atomic<IZPSerializableObject::ScriptingEnvironmentHook> environment_hook{nullptr};

ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}
} // namespace

void IZPSerializableObject::set_scripting_environment_hook(ScriptingEnvironmentHook hook)
{
    environment_hook.store(hook, std::memory_order_release);
}

SZubJavaScriptEnvironment* IZPSerializableObject::get_scripting_environment()
{
    ScriptingEnvironmentHook hook = environment_hook.load(std::memory_order_acquire);
    return hook ? hook() : nullptr;
}

void IZPSerializableObject::heap_action(EHeapAction action, ZubInterpretHeap& heap)
{
    if (action == heap_added)
    {
        if (m_heap == &heap)
            return;
        m_heap = &heap;
        add_ref();
        set_native(get_native_type_ptr(), get_native_type_description());
        if (m_prototype)
            return;
        if (SZubJavaScriptEnvironment* environment = get_scripting_environment())
        {
            // An object that is itself the registered prototype of its class must not become its
            // own prototype, or the prototype chain would loop.
            ZubScriptableObject* prototype = nullptr;
            if (environment->get_global(get_class()).as_object(prototype) && prototype != this)
                m_prototype = prototype;
        }
        return;
    }
    if (action == heap_released && m_heap == &heap)
    {
        // Cleared before release, since release may delete this object and no member may be
        // touched afterwards.
        m_heap = nullptr;
        release();
    }
}

RuntimeError IZPSerializableObject::get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                                    ZubVariant& value)
{
    if (!cached_native_type_description() || !cached_native_type_ptr())
        return sst_unknown_member;
    return StructuredObject::get_local_state(id, stack, value);
}

RuntimeError IZPConfigurationObject::set_state(const SZubSOI& id, ZubInterpretStack& stack,
                                               const ZubVariant& value)
{
    // Read-only is tested first, so a locked object raises the script error even when it has no
    // member table.
    if (m_read_only)
        return stack.raise_error(sec_error, ascii("trying to modify read-only object"));
    if (!cached_native_type_description() || !cached_native_type_ptr())
        return sst_unknown_member;
    return StructuredObject::set_state(id, stack, value);
}

ZubDescStr IZPSerializableObject::get_class() const
{
    return ZubDescStr("SerializableObject", ZUB_STR_END, ZubEnc::utf8);
}

ZubDescStr IZPConfigurationObject::get_class() const
{
    return ZubDescStr("ConfigurationObject", ZUB_STR_END, ZubEnc::utf8);
}

void IZPConfigurationObject::set_read_only(bool read_only, bool recursive)
{
    if (m_read_only == read_only)
        return;
    // Set before the walk: if the members lead back to this object, the nested call finds the flag
    // already equal and returns, which ends the recursion.
    m_read_only = read_only;
    if (!recursive || !get_native_type_description() || !get_native_type_ptr())
        return;
    ReadOnlyWalk walk = read_only_walk.load(std::memory_order_acquire);
    (walk ? walk : &ZPConfigurationScript::walk_read_only)(*this, read_only);
}

IZPConfigurationObject& IZPConfigurationObject::operator=(const IZPConfigurationObject&)
{
    return *this;
}

void IZPConfigurationObject::set_read_only_walk(ReadOnlyWalk walk)
{
    read_only_walk.store(walk, std::memory_order_release);
}

void IZPConfigurationObject::throw_other_class()
{
    // Text left by an earlier error on this thread is dropped, so it cannot pass for a description
    // of this one.
    ZubError::clear_thread_description();
    throw ZubError(other_class_code);
}
