// The native function object and its calling protocol.
#include "Zub/zublib/script/ZubInterpretNativeFunction.h"

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpreterModule.h"
#include "Zub/zublib/script/ZubScriptCommonNames.h"

// Puts a pair of native implementations behind the script object interface. `initialize` fills the
// fields that `execute` later reads; `execute` then brackets the run with `enter_native` and
// `leave_native` and turns a thrown ZubError into a returned script error. The member overrides
// compare the id with the `length` id first and pass other ids to ZubInterpretObject, so `length`
// is answered from the arity without a stored member.
wxIMPLEMENT_DYNAMIC_CLASS(ZubInterpretNativeFunction, ZubInterpretObject);

namespace
{
ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}

const SZubSOI& length_id()
{
    return zub_script_common_names().ids[cmi_length];
}

} // namespace

void ZubInterpretNativeFunction::initialize(ZubInterpretStack& stack, wxClassInfo* this_class,
                                            ZubNativeImplementation call, std::int32_t arity,
                                            ZubNativeImplementation construct,
                                            std::uint32_t call_selector,
                                            std::uint32_t construct_selector,
                                            const ZubStaticStrS* parent_name,
                                            const ZubInterpreter::SObjectDesc* own)
{
    create(stack.get_heap(), true);
    m_this_class = this_class;
    m_call = call;
    m_construct = construct;
    m_arity = arity;
    m_call_selector = call_selector;
    // Only the construct side is remapped: a construct selector of 0 becomes 15 and 7 stays 7,
    // while a call selector of 0 is kept as 0.
    m_construct_selector = construct_selector == 0 ? 15 : construct_selector;
    m_parent_name = parent_name;
    m_own = own;
    // The prototype is looked up once, here. A function initialized without an environment link,
    // or before the class is registered, gets none from this code later.
    if (IZubScriptEnvironmentLink* environment = stack.get_environment_link())
    {
        // The heap's interned class name: no text to make for each of the many functions.
        const ZubDescStr& function_class = stack.get_heap()->class_name(bcn_function);
        if (ZubScriptableObject* prototype = environment->get_class_prototype(function_class))
        {
            ZubVariant value;
            value.set_object(prototype);
            set_prototype(stack, value);
        }
    }
}

ZubDescStr ZubInterpretNativeFunction::get_class() const
{
    return ascii("Function");
}

ZubDescStr ZubInterpretNativeFunction::get_name() const
{
    return m_own ? ZubInterpreter::name_text(m_own->name) : ZubDescStr();
}

RuntimeError ZubInterpretNativeFunction::execute(ZubScriptableObject* this_object,
                                                 std::uint32_t argc, ZubInterpretStack& stack,
                                                 ZubVariant& result, bool as_constructor)
{
    // A failed entry returns before the guard below exists, so `leave_native` runs only for a
    // frame that was really entered.
    const RuntimeError entered = stack.enter_native(m_parent_name, get_name(), std::int32_t(argc));
    if (entered != 0)
        return entered;
    // The destructor runs after the return expression is evaluated and also during unwinding. The
    // errors raised below are therefore created while the native frame is still entered, and no
    // exit path can skip the leave.
    struct Leave
    {
        ZubInterpretStack& stack;
        ~Leave() { stack.leave_native(); }
    } leave{stack};

    const ZubNativeImplementation implementation = as_constructor ? m_construct : m_call;
    // The case with both pointers null is tested first, since either of the other messages would
    // mislead there. With only `m_call` set and `as_constructor` true, the result is
    // "non-constructor function called with new".
    if (implementation == nullptr)
    {
        const char* message = m_call == nullptr && m_construct == nullptr
                                  ? "this constructor is not intended to be called directly"
                              : as_constructor ? "non-constructor function called with new"
                                               : "constructor-only function called without new";
        return stack.throw_error(sec_type_error, ascii(message));
    }
    // A null `this` is refused only when a class is required. `IsKindOf` also accepts derived
    // classes, and the check applies to construct calls as well as plain ones.
    if (m_this_class != nullptr && (this_object == nullptr || !this_object->IsKindOf(m_this_class)))
    {
        const ZubDescStr parent = m_parent_name ? ZubInterpreter::name_text(*m_parent_name)
                                                : ascii("(probable inconsistency)");
        return stack.throw_error(
            sec_type_error, ascii("'this' object not of expected type $0").parameterize(parent));
    }
    // Taken after the frame is entered, so restoring it drops only what the implementation pushed.
    // Just the exception paths restore it; on a normal return, even of an error code, the count
    // stays as the implementation left it.
    const std::uint32_t depth = stack.get_count();
    try
    {
        return implementation(this_object, argc, stack, result,
                              as_constructor ? m_construct_selector : m_call_selector,
                              as_constructor);
    }
    catch (const ZubError& error)
    {
        // The leftovers of the interrupted implementation are cut off before the error is
        // converted, so the conversion starts from the recorded depth.
        stack.set_value_count(depth);
        return stack.throw_error_from(ZubDescriptiveError(error));
    }
    catch (...)
    {
        // Other exceptions, such as std::bad_alloc, are not turned into script errors: the stack
        // is trimmed and they travel on to the caller.
        stack.set_value_count(depth);
        throw;
    }
}

bool ZubInterpretNativeFunction::can_put(const SZubSOI& id, ZubInterpretStack& stack)
{
    return id != length_id() && ZubInterpretObject::can_put(id, stack);
}

bool ZubInterpretNativeFunction::delete_member(const SZubSOI& id, ZubInterpretHeap& heap)
{
    return id != length_id() && ZubInterpretObject::delete_member(id, heap);
}

RuntimeError ZubInterpretNativeFunction::has_instance(ZubInterpretStack& stack,
                                                      const ZubVariant& value, ZubVariant& result)
{
    return has_instance_of(this, stack, value, result);
}

RuntimeError ZubInterpretNativeFunction::has_instance_of(ZubScriptableObject* function,
                                                         ZubInterpretStack& stack,
                                                         const ZubVariant& value,
                                                         ZubVariant& result)
{
    ZubScriptableObject* object = nullptr;
    // Decided before the "prototype" member is read, so a number tested against a function with a
    // bad prototype gives false and no TypeError.
    if (!value.as_object(object))
    {
        result.set_boolean(false);
        return 0;
    }
    // `target` below points at the object held by this variant, so it must stay in scope until the
    // walk ends.
    ZubIGCVariant prototype(&stack);
    const RuntimeError error = ZubScriptableObject::get_member(
        function, zub_script_common_names().ids[cmi_prototype], stack, prototype.value);
    if (error != 0)
        return error;
    ZubScriptableObject* target = nullptr;
    if (!prototype.value.as_object(target))
        return stack.throw_error(sec_type_error, ascii("prototype not an object"));
    // The walk starts at the prototype of the object, not at the object itself, and compares
    // identity. For a chain object, A, B with target B it succeeds on the second step; the target
    // object tested against its own function is not matched by itself.
    for (ZubScriptableObject* p = object->get_prototype(stack); p != nullptr;
         p = p->get_prototype(stack))
    {
        if (p == target)
        {
            result.set_boolean(true);
            return 0;
        }
    }
    result.set_boolean(false);
    return 0;
}

RuntimeError ZubInterpretNativeFunction::fill_local_members_map(ZubInterpretStack& stack,
                                                                CombStorage<SZubSOI>& list,
                                                                bool all)
{
    // `length` is not enumerable, so it is listed only when `all` asks for hidden members too.
    if (all && list.push(length_id()) < 0)
        return 1024;
    return ZubInterpretObject::fill_local_members_map(stack, list, all);
}

RuntimeError ZubInterpretNativeFunction::get_local_state(const SZubSOI& id,
                                                         ZubInterpretStack& stack,
                                                         ZubVariant& value)
{
    if (id == length_id())
    {
        value.set_integer(m_arity);
        return 0;
    }
    return ZubInterpretObject::get_local_state(id, stack, value);
}

bool ZubInterpretNativeFunction::has_local_property(const SZubSOI& id, ZubInterpretStack& stack,
                                                    bool& enumerable, bool& writable)
{
    if (id == length_id())
    {
        enumerable = false;
        writable = false;
        return true;
    }
    return ZubInterpretObject::has_local_property(id, stack, enumerable, writable);
}
