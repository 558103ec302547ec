// ZubScriptableObject and ZubPrototypedScriptableObject: slot defaults and member access.
#include "Zub/zublib/script/ZubScriptableObject.h"

#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpretStack.h"
#include "Zub/zublib/script/ZubScriptCommonNames.h"

#include <cstring>
#include <utility>

wxIMPLEMENT_ABSTRACT_CLASS(ZubScriptableObject, wxObject);
wxIMPLEMENT_ABSTRACT_CLASS(ZubPrototypedScriptableObject, ZubScriptableObject);

namespace
{
const SZubSOI& proto_id()
{
    return zub_script_common_names().ids[cmi_proto];
}

ZubDescStr ascii(const char* text)
{
    ZubDescStr str;
    str.set_static(text, std::strlen(text), ZubEnc::us_ascii);
    return str;
}
} // namespace

ZubScriptableObject* ZubScriptableObject::get_prototype(ZubInterpretStack& stack)
{
    ZubIGCVariant value(&stack);
    if (get_state(proto_id(), stack, value.value) != 0 || value.value.get_type() != zvt_object)
        return nullptr;
    return value.value.get_object();
}

RuntimeError ZubScriptableObject::set_prototype(ZubInterpretStack& stack, const ZubVariant& value)
{
    const RuntimeError checked = check_prototype(this, stack, value);
    if (checked != 0)
        return checked;
    return set_state(proto_id(), stack, value);
}

RuntimeError ZubScriptableObject::has_instance(ZubInterpretStack& stack, const ZubVariant&,
                                               ZubVariant&)
{
    return stack.raise_error(sec_type_error);
}

void ZubScriptableObject::container_destroyed()
{
    throw ZubError(1003, ascii("ZubScriptableObject::container_destroyed called on an object "
                               "non crafted for that"));
}

void ZubScriptableObject::set_container(ZubScriptableObject*)
{
    throw ZubError(1003, ascii("ZubScriptableObject::set_container called on an object non "
                               "crafted for that"));
}

void ZubScriptableObject::dereference_contained(ZubScriptableObject*)
{
    throw ZubError(1003, ascii("ZubScriptableObject::dereference_contained called on an object "
                               "non crafted for that"));
}

RuntimeError ZubScriptableObject::execute(ZubScriptableObject* this_object, ZubInterpretStack& stack,
                                          ZubVariant& result, bool as_constructor,
                                          const ZubVariant& v1, const ZubVariant& v2,
                                          const ZubVariant& v3)
{
    const ZubVariant none;
    return execute(this_object, stack, result, as_constructor, v1, v2, v3, none, none, none);
}

RuntimeError ZubScriptableObject::execute(ZubScriptableObject* this_object, ZubInterpretStack& stack,
                                          ZubVariant& result, bool as_constructor,
                                          const ZubVariant& v1, const ZubVariant& v2,
                                          const ZubVariant& v3, const ZubVariant& v4,
                                          const ZubVariant& v5, const ZubVariant& v6)
{
    const ZubVariant* const values[] = {&v1, &v2, &v3, &v4, &v5, &v6};
    return stack.call_with_values(values, 6, [&](std::uint32_t argc) {
        return execute(this_object, argc, stack, result, as_constructor);
    });
}

namespace
{
// Reads a member into a value held on the stack and converts it with `convert` (heap,
// held value), unless it is undefined and that is allowed.
template <class Convert>
RuntimeError member_as(ZubScriptableObject* object, const SZubSOI& id, ZubInterpretStack& stack,
                       bool allow_undefined, Convert convert)
{
    ZubIGCVariant held(&stack);
    const RuntimeError result = ZubScriptableObject::get_member(object, id, stack, held.value);
    if (result != 0 || (allow_undefined && held.value.get_type() == zvt_undefined))
        return result;
    if (!stack.get_heap())
        return sst_heap_invalid;
    return convert(*stack.get_heap(), held.value);
}
} // namespace

RuntimeError ZubScriptableObject::get_member_as_string(ZubScriptableObject* object,
                                                       const SZubSOI& id, ZubInterpretStack& stack,
                                                       ZubDescStr& out, bool allow_undefined)
{
    return member_as(object, id, stack, allow_undefined,
                     [&](ZubInterpretHeap& heap, const ZubVariant& value)
                     { return heap.to_string(stack, value, out, false); });
}

RuntimeError ZubScriptableObject::get_member_as_number(ZubScriptableObject* object,
                                                       const SZubSOI& id, ZubInterpretStack& stack,
                                                       double& out, bool allow_undefined)
{
    return member_as(object, id, stack, allow_undefined,
                     [&](ZubInterpretHeap& heap, const ZubVariant& value)
                     { return heap.to_number(stack, value, out); });
}

RuntimeError ZubScriptableObject::get_member_as_uint32(ZubScriptableObject* object,
                                                       const SZubSOI& id, ZubInterpretStack& stack,
                                                       std::uint32_t& out, bool allow_undefined)
{
    return member_as(object, id, stack, allow_undefined,
                     [&](ZubInterpretHeap& heap, const ZubVariant& value)
                     { return heap.to_uint32(stack, value, out); });
}

RuntimeError ZubScriptableObject::get_member_as_int32(ZubScriptableObject* object,
                                                      const SZubSOI& id, ZubInterpretStack& stack,
                                                      std::int32_t& out, bool allow_undefined)
{
    return member_as(object, id, stack, allow_undefined,
                     [&](ZubInterpretHeap& heap, const ZubVariant& value)
                     { return heap.to_int32(stack, value, out); });
}

RuntimeError ZubScriptableObject::get_member_as_boolean(ZubScriptableObject* object,
                                                        const SZubSOI& id, ZubInterpretStack& stack,
                                                        bool& out, bool allow_undefined)
{
    return member_as(object, id, stack, allow_undefined,
                     [&](ZubInterpretHeap& heap, const ZubVariant& value)
                     { return heap.to_boolean(stack, value, out); });
}

void ZubScriptableObject::heap_action(EHeapAction, ZubInterpretHeap&)
{
}

RuntimeError ZubScriptableObject::get_member(ZubScriptableObject* object, const SZubSOI& id,
                                             ZubInterpretStack& stack, ZubVariant& value)
{
    if (id == proto_id())
    {
        value.set_object(object->get_prototype(stack));
        return 0;
    }
    const RuntimeError result = object->get_state(id, stack, value);
    if (result == sst_unknown_member || result == sst_no_value)
    {
        value.set_undefined();
        return 0;
    }
    return result;
}

RuntimeError ZubScriptableObject::put_member(ZubScriptableObject* object, const SZubSOI& id,
                                             ZubInterpretStack& stack, const ZubVariant& value)
{
    if (!object->can_put(id, stack))
        return 0;
    if (id == proto_id())
        return object->set_prototype(stack, value);
    return object->set_state(id, stack, value);
}

RuntimeError ZubScriptableObject::check_prototype(ZubScriptableObject* object,
                                                  ZubInterpretStack& stack, const ZubVariant& value)
{
    if (value.get_type() == zvt_null)
        return 0;
    if (value.get_type() != zvt_object)
        return stack.raise_error(sec_type_error);
    for (ZubScriptableObject* walk = value.get_object(); walk; walk = walk->get_prototype(stack))
    {
        if (walk == object)
            return sst_prototype_loop;
    }
    return 0;
}

// ---- ZubPrototypedScriptableObject ----------------------------------------------------

bool ZubPrototypedScriptableObject::has_property(const SZubSOI& id, ZubInterpretStack& stack,
                                                 bool local_only, bool* enumerable)
{
    if (id == proto_id())
    {
        if (enumerable)
            *enumerable = false;
        return true;
    }
    bool is_enumerable = false;
    bool writable = false;
    if (has_local_property(id, stack, is_enumerable, writable))
    {
        if (enumerable)
            *enumerable = is_enumerable;
        return true;
    }
    if (local_only || !m_prototype)
        return false;
    return m_prototype->has_property(id, stack, false, enumerable);
}

bool ZubPrototypedScriptableObject::find_next_numeric_member(std::uint32_t, std::uint32_t&, bool)
{
    return false;
}

RuntimeError ZubPrototypedScriptableObject::fill_members_map(ZubInterpretStack& stack,
                                                             CombStorage<SZubSOI>& list,
                                                             bool local_only, bool all)
{
    const RuntimeError result = fill_local_members_map(stack, list, all);
    if (result != 0)
        return result;
    if (!local_only && m_prototype)
        return m_prototype->fill_members_map(stack, list, false, all);
    if (all && list.push(proto_id()) < 0)
        return 1024;
    return 0;
}

RuntimeError ZubPrototypedScriptableObject::execute(ZubScriptableObject*, std::uint32_t,
                                                    ZubInterpretStack& stack, ZubVariant&, bool)
{
    return stack.raise_error(sec_type_error, ascii("trying to call non-functional object"));
}

bool ZubPrototypedScriptableObject::can_put(const SZubSOI& id, ZubInterpretStack& stack)
{
    if (id == proto_id())
        return true;
    bool enumerable = false;
    bool writable = false;
    if (has_local_property(id, stack, enumerable, writable))
        return writable;
    return m_prototype ? m_prototype->can_put(id, stack) : true;
}

RuntimeError ZubPrototypedScriptableObject::get_state(const SZubSOI& id, ZubInterpretStack& stack,
                                                      ZubVariant& value)
{
    const RuntimeError result = get_local_state(id, stack, value);
    if ((result == sst_unknown_member || result == sst_no_value) && m_prototype)
        return m_prototype->get_state(id, stack, value);
    return result;
}

RuntimeError ZubPrototypedScriptableObject::default_value(ZubInterpretStack& stack,
                                                          ZubVariant& value, int hint)
{
    if (hint == hint_none)
        hint = get_class().compare(ascii("Date")) == 0 ? hint_string : hint_number;
    const SZubScriptCommonNames& names = zub_script_common_names();
    const SZubSOI* order[2] = {&names.ids[cmi_value_of], &names.ids[cmi_to_string]};
    if (hint != hint_number)
        std::swap(order[0], order[1]);
    for (const SZubSOI* method : order)
    {
        // Held on the stack: the call may run script code and collect.
        ZubIGCVariant function(&stack);
        if (get_state(*method, stack, function.value) != 0 ||
            function.value.get_type() != zvt_object)
            continue;
        ZubIGCVariant result(&stack);
        const RuntimeError called =
            function.value.get_object()->execute(this, 0, stack, result.value, false);
        if (called != 0)
            return called;
        if (result.value.get_type() != zvt_object)
        {
            value = result.value;
            return 0;
        }
    }
    return stack.raise_error(sec_type_error);
}

bool ZubPrototypedScriptableObject::delete_member(const SZubSOI&, ZubInterpretHeap&)
{
    return false;
}

ZubScriptableObject* ZubPrototypedScriptableObject::get_prototype(ZubInterpretStack&)
{
    return m_prototype;
}

RuntimeError ZubPrototypedScriptableObject::set_prototype(ZubInterpretStack& stack,
                                                          const ZubVariant& value)
{
    const RuntimeError checked = check_prototype(this, stack, value);
    if (checked != 0)
        return checked;
    m_prototype = value.get_type() == zvt_object ? value.get_object() : nullptr;
    return 0;
}

void ZubPrototypedScriptableObject::heap_action(EHeapAction action, ZubInterpretHeap&)
{
    if (action == heap_released)
        delete this;
}

RuntimeError ZubPrototypedScriptableObject::set_state(const SZubSOI&, ZubInterpretStack&,
                                                      const ZubVariant&)
{
    return 0;
}

void ZubPrototypedScriptableObject::gc_mark_used(ZubInterpretHeap& heap) const
{
    heap.mark_used(m_prototype);
}
