// IZPSerializableObject: the abstract base of every object that scripts can see, that counts
// its references and that saves itself to and loads itself from an XML element; and
// ZPCounted, the atomic reference count every concrete class takes on.
#pragma once

#include "Zub/zublib/script/ZubStructuredObject.h"
#include "Zub/zublib/xml/XmlSerializer.h"

#include <atomic>
#include <cstdint>

class ZubInterpretHeap;
struct SZubJavaScriptEnvironment;

// Threads: the reference count changes atomically on any thread; everything else runs on
// the thread that owns the object (as a rule the main thread).
class IZPSerializableObject : public ZubInterpreter::StructuredObject
{
public:
    using Element = XmlSerializer::Element;

    IZPSerializableObject() = default;
    // A copy starts registered on no heap.
    IZPSerializableObject(const IZPSerializableObject& other) : StructuredObject(other) {}
    IZPSerializableObject& operator=(const IZPSerializableObject&) { return *this; }

    // "SerializableObject".
    ZubDescStr get_class() const override;

    // Added (0): once per heap, takes one reference, caches the member table and structure
    // for the structured-object access and, without a prototype, takes the prototype
    // registered under get_class in the scripting environment (none without the hook).
    // Released (1): forgets the heap and drops that reference, which may destroy the
    // object. This replaces the scripting base's delete: the reference count alone owns the
    // object, so an object that native code still holds survives the script heap.
    void heap_action(EHeapAction action, ZubInterpretHeap& heap) override;
    // An object without member table has no members of its own (2000), so its prototype's
    // methods stay reachable.
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override;

    // The application's scripting environment of the calling thread, through the hook the
    // application installs (null without one). The description walk of set_read_only and
    // the prototype lookup of heap_action use it.
    using ScriptingEnvironmentHook = SZubJavaScriptEnvironment* (*)();
    static void set_scripting_environment_hook(ScriptingEnvironmentHook hook);
    static SZubJavaScriptEnvironment* get_scripting_environment();

    // Reference counting; the int argument is ignored. `release` returns true exactly when
    // it destroyed the object.
    virtual void add_ref(int n = 0) = 0;
    virtual bool release(int n = 0) = 0;
    virtual std::int32_t get_ref_count(int n = 0) const = 0;

    // Writes the members into the element `name` under parent (an empty name: parent
    // itself). Mode 0 leaves out values equal to their defaults; mode is passed on to the
    // members. A ZubError code.
    virtual int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                            int mode) const = 0;
    // Reads the members from the element `name` under parent (an empty name: parent itself).
    // A ZubError code; 1116 when the element is absent.
    virtual int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name,
                              Element parent) = 0;

    // The member table scripts reach the members through, and the structure it describes;
    // none by default.
    virtual const ZubInterpreter::SNativeTypeDesc* get_native_type_description() const
    {
        return nullptr;
    }
    virtual void* get_native_type_ptr() const { return nullptr; }

    // The script heap the object is registered on (null when none); not owned.
    ZubInterpretHeap* heap() const { return m_heap; }

    // An object held by value inside another (an options set's export configuration, a
    // shared options' file types) names that owner: its references are then the owner's
    // (ZPCounted forwards add_ref, release and get_ref_count), so a script holding the
    // member keeps the whole owner alive and a release never deletes a sub-object. Set by
    // the owner's constructors; copies start without owner and assignment keeps it.
    void set_embedding_owner(IZPSerializableObject* owner) { m_embedding_owner = owner; }
    IZPSerializableObject* embedding_owner() const { return m_embedding_owner; }

protected:
    ZubInterpretHeap* m_heap = nullptr;

private:
    IZPSerializableObject* m_embedding_owner = nullptr;

    wxDECLARE_ABSTRACT_CLASS(IZPSerializableObject);
};

// The reference count of a concrete class: `class ZPX : public ZPCounted<IZPConfigurationObject>`.
// A new or copied object counts 0; assignment keeps the target's own count; the release
// that brings the count to 0 deletes the object. An embedded object counts on its owner.
template <class Base>
class ZPCounted : public Base
{
public:
    ZPCounted() = default;
    ZPCounted(const ZPCounted& other) : Base(other) {}
    ZPCounted& operator=(const ZPCounted& other)
    {
        Base::operator=(other);
        return *this;
    }
    using Base::operator=;

    void add_ref(int n = 0) override
    {
        (void)n;
        if (IZPSerializableObject* owner = this->embedding_owner())
            return owner->add_ref();
        m_ref_count.fetch_add(1, std::memory_order_relaxed);
    }
    bool release(int n = 0) override
    {
        (void)n;
        if (IZPSerializableObject* owner = this->embedding_owner())
            return owner->release();
        if (m_ref_count.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return false;
        delete this;
        return true;
    }
    std::int32_t get_ref_count(int n = 0) const override
    {
        (void)n;
        if (IZPSerializableObject* owner = this->embedding_owner())
            return owner->get_ref_count();
        return m_ref_count.load(std::memory_order_acquire);
    }

private:
    std::atomic<std::int32_t> m_ref_count{0};
};
