// ZubScriptableObject: the base of everything a script holds as an object, with the virtual
// member protocol; ZubPrototypedScriptableObject: the base with a prototype, whose member
// access is split into the object's own part and the prototype walk.
#pragma once

#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/script/SZubSOI.h"
#include "Zub/zublib/script/ZubInterpretGC.h"
#include "Zub/zublib/script/ZubScriptErrors.h"
#include "Zub/zublib/script/ZubVariant.h"

#include <cstdint>
#include <wx/object.h>

class ZubInterpretStack;
class ZubInterpretHeap;

// Results: 0, 2000 (no such member) or 2001 (no value; callers treat it as 2000), 2017 (a
// script exception is pending on the stack: pass it up unchanged), other `ZubError` codes.
// Objects belong to the heap of one thread, which alone releases them (`heap_action`).
// wxObject comes first (run-time class for `ZubVariant::as_object`), the collector
// interface second: convert between the two views with static_cast or dynamic_cast.
class ZubScriptableObject : public wxObject, public ZubInterpretGarbageCollectable
{
    wxDECLARE_ABSTRACT_CLASS(ZubScriptableObject);

public:
    enum EHeapAction
    {
        heap_added = 0,
        heap_released = 1
    };
    // Kind hints of `default_value`.
    enum EHint
    {
        hint_none = 0,
        hint_number = 3,
        hint_string = 9
    };
    // Heap flag bits.
    static constexpr std::uint32_t flag_registered = 1;
    static constexpr std::uint32_t flag_reached = 2;
    static constexpr std::uint32_t flag_mark_shift = 2; // bits 4 and 8: the collection mark
    static constexpr std::uint32_t flag_mark_mask = 12;

    ZubScriptableObject() = default;
    ZubScriptableObject(const ZubScriptableObject&) = delete;
    ZubScriptableObject& operator=(const ZubScriptableObject&) = delete;
    ~ZubScriptableObject() override = default;

    // The class name scripts see ("[object $0]").
    virtual ZubDescStr get_class() const = 0;
    // Whether the object (with `local_only` clear, its prototype chain too) has the member;
    // `enumerable`, when given, receives whether it is listed by enumerations.
    virtual bool has_property(const SZubSOI& id, ZubInterpretStack& stack, bool local_only,
                              bool* enumerable) = 0;
    // The next numeric member strictly after `from` (strictly before it when `backward`);
    // `from` 4294967295 starts from the first (or the last).
    virtual bool find_next_numeric_member(std::uint32_t from, std::uint32_t& found,
                                          bool backward) = 0;
    // Appends member ids to `list` (only enumerable ones unless `all`); 1024 when the list
    // cannot grow.
    virtual RuntimeError fill_members_map(ZubInterpretStack& stack, CombStorage<SZubSOI>& list,
                                          bool local_only, bool all) = 0;
    // Calls the object with the `argc` values on top of the stack (first argument deepest)
    // as arguments; the call's value goes to `result`.
    virtual RuntimeError execute(ZubScriptableObject* this_object, std::uint32_t argc,
                                 ZubInterpretStack& stack, ZubVariant& result,
                                 bool as_constructor) = 0;
    // Pushes each given value whose kind is not none (absent ones are skipped, not pushed
    // as undefined), calls the first `execute` with the number pushed and pops them again;
    // a failed push pops what was pushed and returns its error.
    virtual RuntimeError execute(ZubScriptableObject* this_object, ZubInterpretStack& stack,
                                 ZubVariant& result, bool as_constructor, const ZubVariant& v1,
                                 const ZubVariant& v2, const ZubVariant& v3);
    virtual RuntimeError execute(ZubScriptableObject* this_object, ZubInterpretStack& stack,
                                 ZubVariant& result, bool as_constructor, const ZubVariant& v1,
                                 const ZubVariant& v2, const ZubVariant& v3, const ZubVariant& v4,
                                 const ZubVariant& v5, const ZubVariant& v6);
    // Whether a write to the member is allowed.
    virtual bool can_put(const SZubSOI& id, ZubInterpretStack& stack) = 0;
    // Reads a member, the prototype chain included.
    virtual RuntimeError get_state(const SZubSOI& id, ZubInterpretStack& stack,
                                   ZubVariant& value) = 0;
    // The primitive value of the object for a kind hint (`EHint`).
    virtual RuntimeError default_value(ZubInterpretStack& stack, ZubVariant& value, int hint) = 0;
    // True when the member is gone (or was never there).
    virtual bool delete_member(const SZubSOI& id, ZubInterpretHeap& heap) = 0;
    // The object held by the member "__proto__", null when none.
    virtual ZubScriptableObject* get_prototype(ZubInterpretStack& stack);
    // `check_prototype`, then writes "__proto__" through `set_state`.
    virtual RuntimeError set_prototype(ZubInterpretStack& stack, const ZubVariant& value);
    // The instanceof test; by default raises TypeError.
    virtual RuntimeError has_instance(ZubInterpretStack& stack, const ZubVariant& value,
                                      ZubVariant& result);
    // Containment of collection items; the defaults throw ZubError 1003 (a class used
    // against its design).
    virtual void container_destroyed();
    virtual void set_container(ZubScriptableObject* container);
    virtual void dereference_contained(ZubScriptableObject* contained);
    // Whether the object holds state of its own that would be lost if it were rebuilt.
    virtual bool is_bearing_information() { return true; }
    // Called by the heap when the object is added (0) or released by a collection (1).
    virtual void heap_action(EHeapAction action, ZubInterpretHeap& heap);
    // Writes a member.
    virtual RuntimeError set_state(const SZubSOI& id, ZubInterpretStack& stack,
                                   const ZubVariant& value) = 0;

    // ---- Member access (what code outside a class's own uses) -----------------------

    // "__proto__": the prototype as an object value, or null. Otherwise `get_state`, with
    // 2000 and 2001 giving undefined and success.
    static RuntimeError get_member(ZubScriptableObject* object, const SZubSOI& id,
                                   ZubInterpretStack& stack, ZubVariant& value);
    // Dropped silently (0) when `can_put` refuses; "__proto__" through `set_prototype`,
    // other members through `set_state`.
    static RuntimeError put_member(ZubScriptableObject* object, const SZubSOI& id,
                                   ZubInterpretStack& stack, const ZubVariant& value);
    // The member read through `get_member` (held on the stack) and converted: to text
    // without quotes, number, unsigned or signed 32-bit, boolean. With `allow_undefined` an
    // undefined member leaves `out` unchanged and gives 0.
    static RuntimeError get_member_as_string(ZubScriptableObject* object, const SZubSOI& id,
                                             ZubInterpretStack& stack, ZubDescStr& out,
                                             bool allow_undefined);
    static RuntimeError get_member_as_number(ZubScriptableObject* object, const SZubSOI& id,
                                             ZubInterpretStack& stack, double& out,
                                             bool allow_undefined);
    static RuntimeError get_member_as_uint32(ZubScriptableObject* object, const SZubSOI& id,
                                             ZubInterpretStack& stack, std::uint32_t& out,
                                             bool allow_undefined);
    static RuntimeError get_member_as_int32(ZubScriptableObject* object, const SZubSOI& id,
                                            ZubInterpretStack& stack, std::int32_t& out,
                                            bool allow_undefined);
    static RuntimeError get_member_as_boolean(ZubScriptableObject* object, const SZubSOI& id,
                                              ZubInterpretStack& stack, bool& out,
                                              bool allow_undefined);
    // Null is accepted; an object unless `object` lies on the chain starting at it (2005);
    // anything else raises TypeError (2017).
    static RuntimeError check_prototype(ZubScriptableObject* object, ZubInterpretStack& stack,
                                        const ZubVariant& value);

    std::uint32_t get_heap_flags() const { return m_heap_flags; }

private:
    friend class ZubInterpretHeap;
    // Written while marking through const collectables.
    mutable std::uint32_t m_heap_flags = 0;
};

// The base with a prototype pointer (not owning: marking keeps it alive). Member access
// asks the object's own part (`get_local_state`, `has_local_property`,
// `fill_local_members_map`) and then walks the prototype.
class ZubPrototypedScriptableObject : public ZubScriptableObject
{
    wxDECLARE_ABSTRACT_CLASS(ZubPrototypedScriptableObject);

public:
    bool has_property(const SZubSOI& id, ZubInterpretStack& stack, bool local_only,
                      bool* enumerable) override;
    bool find_next_numeric_member(std::uint32_t from, std::uint32_t& found, bool backward) override;
    RuntimeError fill_members_map(ZubInterpretStack& stack, CombStorage<SZubSOI>& list,
                                  bool local_only, bool all) override;
    // Raises TypeError "trying to call non-functional object".
    RuntimeError execute(ZubScriptableObject* this_object, std::uint32_t argc,
                         ZubInterpretStack& stack, ZubVariant& result, bool as_constructor) override;
    using ZubScriptableObject::execute;
    bool can_put(const SZubSOI& id, ZubInterpretStack& stack) override;
    RuntimeError get_state(const SZubSOI& id, ZubInterpretStack& stack, ZubVariant& value) override;
    // Hint none is string for a "Date" class, else number; number tries valueOf then
    // toString, string the reverse; the first that gives a primitive wins; else TypeError.
    RuntimeError default_value(ZubInterpretStack& stack, ZubVariant& value, int hint) override;
    bool delete_member(const SZubSOI& id, ZubInterpretHeap& heap) override;
    ZubScriptableObject* get_prototype(ZubInterpretStack& stack) override;
    RuntimeError set_prototype(ZubInterpretStack& stack, const ZubVariant& value) override;
    // On release the object deletes itself.
    void heap_action(EHeapAction action, ZubInterpretHeap& heap) override;
    // Accepts and ignores every write.
    RuntimeError set_state(const SZubSOI& id, ZubInterpretStack& stack,
                           const ZubVariant& value) override;

    // Appends the object's own member ids (only enumerable ones unless `all`).
    virtual RuntimeError fill_local_members_map(ZubInterpretStack& stack,
                                                CombStorage<SZubSOI>& list, bool all) = 0;
    // Reads an own member; 2000 when the object has none.
    virtual RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                         ZubVariant& value) = 0;
    // Whether the object has the member itself, with its two attributes.
    virtual bool has_local_property(const SZubSOI& id, ZubInterpretStack& stack,
                                    bool& enumerable, bool& writable) = 0;
    // Marks the prototype.
    void gc_mark_used(ZubInterpretHeap& heap) const override;

    // The prototype pointer without the virtual call.
    ZubScriptableObject* prototype() const { return m_prototype; }

protected:
    ZubScriptableObject* m_prototype = nullptr;
};

template <class T>
bool ZubVariant::as_object(T*& object) const
{
    object = nullptr;
    if (m_type != zvt_object || !m_object || !m_object->IsKindOf(wxCLASSINFO(T)))
        return false;
    object = static_cast<T*>(m_object);
    return true;
}
