// The script function object and Function.prototype.
#include "Zub/zublib/script/ZubJavaScriptFunction.h"

#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpretNativeFunction.h"
#include "Zub/zublib/script/ZubInterpreter.h"
#include "Zub/zublib/script/ZubInterpreterModule.h"
#include "Zub/zublib/script/ZubScriptCommonNames.h"
#include "Zub/zublib/script/ZubScriptErrors.h"

#include <new>

// Implements a callable script object from a script text, a function index into that text and a
// stored scope chain. set_code fills these in; execute hands the object to the interpreter, and
// run_body passes the stored parts to bind_activation. The length member is computed from the
// parameter count, so the member overrides answer for that one id themselves and leave other ids
// to ZubInterpretObject. The prototype methods go through function_method, where apply and call
// both end in execute on the target object.
wxIMPLEMENT_DYNAMIC_CLASS(ZubJavaScriptFunction, ZubInterpretObject);

namespace
{
const SZubSOI& length_id()
{
    return zub_script_common_names().ids[cmi_length];
}

// The callee's this value for call and apply: the global value for a missing, undefined or
// null argument, else the argument as an object.
RuntimeError callee_this(ZubInterpretStack& stack, std::uint32_t argc, ZubIGCVariant& self)
{
    self.value = stack.get_parameter(0, argc);
    const EZubVariantType kind = self.value.get_type();
    if (kind == zvt_none || kind == zvt_undefined || kind == zvt_null)
    {
        // Without an environment link there is no global value to use, so self becomes undefined
        // and the call still goes ahead.
        IZubScriptEnvironmentLink* link = stack.get_environment_link();
        if (link != nullptr)
            self.value = link->get_global_value();
        else
            self.value.set_undefined();
        return 0;
    }
    // Converts the value in place, so that the caller can take an object pointer from self. For
    // f.call(5) the number 5 passes through here, whereas f.call(null) has already returned above.
    return stack.get_heap()->to_object(stack, self.value);
}

// apply: the members 0 to length - 1 of the argument array become the arguments.
RuntimeError apply(ZubScriptableObject* function, ZubScriptableObject* self, std::uint32_t argc,
                   ZubInterpretStack& stack, ZubVariant& result)
{
    const ZubVariant& list = stack.get_parameter(1, argc);
    const EZubVariantType kind = list.get_type();
    ZubScriptableObject* array = nullptr;
    // A missing argument list means a call without arguments, so f.apply(o) acts like f.call(o).
    if (kind == zvt_none || kind == zvt_undefined || kind == zvt_null)
        return function->execute(self, 0, stack, result, false);
    // Any object passes this test, not just an array: what counts is its length property and its
    // indexed members. Other values, such as a number or a string primitive, raise a type error.
    if (kind != zvt_object || !list.as_object(array))
        return stack.throw_error(sec_type_error,
                                 ZubDescStr("apply() need an array-like object as second parameter",
                                            ZUB_STR_END, ZubEnc::us_ascii));
    std::uint32_t count = 0;
    RuntimeError status = ZubInterpretStack::get_length_property(stack, array, count);
    std::uint32_t pushed = 0;
    // Pushes the members in index order. pushed counts completed pushes, because a failure leaves
    // by break and skips the increment: with length 3 and a failure at index 2, it ends as 2.
    for (; status == 0 && pushed < count; ++pushed)
    {
        SZubSOI index;
        index.assign_index(pushed);
        ZubVariant value;
        status = ZubScriptableObject::get_member(array, index, stack, value);
        if (status == 0)
            status = stack.push(value);
        if (status != 0)
            break;
    }
    if (status == 0)
        status = function->execute(self, count, stack, result, false);
    // Runs after success and failure alike and removes exactly what the loop pushed, so the stack
    // returns to its earlier height. This relies on execute leaving the arguments for its caller
    // to pop.
    stack.pop(pushed);
    return status;
}

// Function.prototype's methods by selector: 99 toString and 100 toSource, 208 apply, 209 call.
RuntimeError function_method(ZubScriptableObject* this_object, std::uint32_t argc,
                             ZubInterpretStack& stack, ZubVariant& result, std::uint32_t selector,
                             bool)
{
    if (selector == 99 || selector == 100)
    {
        // The function's source is not reproduced: each kind of function has one fixed text. A
        // null this_object fails both casts and so ends in the type error below, as does an object
        // of another kind.
        const char* text =
            dynamic_cast<ZubInterpretNativeFunction*>(this_object) != nullptr ? "[native function]"
            : dynamic_cast<ZubJavaScriptFunction*>(this_object) != nullptr ? "function noname() { }"
                                                                           : nullptr;
        if (text == nullptr)
            return stack.throw_error(sec_type_error);
        result.set_string(ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii));
        return 0;
    }
    if (this_object == nullptr)
        return stack.throw_error(sec_type_error);
    ZubIGCVariant self(&stack);
    const RuntimeError status = callee_this(stack, argc, self);
    if (status != 0)
        return status;
    // Starts as null for the case where callee_this left undefined in self.
    ZubScriptableObject* self_object = nullptr;
    self.value.as_object(self_object);
    if (selector == 208)
        return apply(this_object, self_object, argc, stack, result);
    // The first argument was the this value, so the count drops by one: f.call(o, 1, 2) has argc 3
    // and runs f with 2 arguments. They already lie on the stack in order, so nothing is copied or
    // popped here. The test for argc below 2 keeps the unsigned subtraction from wrapping when
    // argc is 0.
    return this_object->execute(self_object, argc < 2 ? 0 : argc - 1, stack, result, false);
}

constexpr ZubInterpreter::SObjectDesc method(const ZubStaticStrS& name, std::uint32_t selector,
                                             std::uint32_t arity)
{
    return {name,    selector, 15, function_method, nullptr, arity,  zub_static_str(""),
            nullptr, nullptr,  0,  nullptr,         0,       nullptr};
}

// Selectors 99 and 100 also occur in the Error methods. They do not clash, because each row
// carries its own function. A selector added here needs a branch in function_method, where
// anything other than 99, 100 and 208 is treated as call.
const ZubInterpreter::SObjectDesc function_methods[] = {
    method(zub_static_str("toString"), 99, 0),
    method(zub_static_str("toSource"), 100, 0),
    method(zub_static_str("apply"), 208, 2),
    method(zub_static_str("call"), 209, 1),
};

// The closing 4 must match the number of rows in function_methods.
const ZubInterpreter::SClassDesc function_class = {
    zub_static_str("Function"), zub_static_str("Object"), wxCLASSINFO(ZubJavaScriptFunction),
    function_methods, 4};
} // namespace

// Gives the object a fresh text of its own, so m_text is not null in the time before set_code
// replaces it. The method returns no status, so a failed allocation is thrown as a ZubError, and
// this happens before the base class create is reached.
void ZubJavaScriptFunction::create(ZubInterpretHeap* heap, bool owned)
{
    auto* text = new (std::nothrow) ZubInterpretText(heap);
    if (text == nullptr)
        throw ZubError(1024);
    m_text = text;
    ZubInterpretObject::create(heap, owned);
}

ZubDescStr ZubJavaScriptFunction::get_class() const
{
    return ZubDescStr("Function", ZUB_STR_END, ZubEnc::us_ascii);
}

RuntimeError ZubJavaScriptFunction::execute(ZubScriptableObject* this_object, std::uint32_t argc,
                                            ZubInterpretStack& stack, ZubVariant& result,
                                            bool as_constructor)
{
    // The cast gives null both for a missing link and for an environment of another type;
    // invoke_function then receives null in place of the language features.
    auto* environment = dynamic_cast<SZubJavaScriptEnvironment*>(stack.get_environment_link());
    return ZubInterpreter::invoke_function(environment ? &environment->language_features : nullptr,
                                           this, this_object, argc, stack, result, as_constructor);
}

// The function keeps its captured scopes alive: without this loop the collector could free
// variables that a later call still needs. The base call then marks what the base object holds.
// The script text is not marked here because a smart pointer holds it.
void ZubJavaScriptFunction::gc_mark_used(ZubInterpretHeap& heap) const
{
    for (std::uint32_t i = 0; i < m_scope_chain.get_count(); ++i)
        heap.mark_used(m_scope_chain.get_scope(i));
    ZubInterpretObject::gc_mark_used(heap);
}

// The returned status is that of the scope chain copy alone. Text, index and name are already
// replaced when that copy fails.
RuntimeError ZubJavaScriptFunction::set_code(ZubInterpretText* script, std::int32_t function_index,
                                             const ZubInterpretScopeChain& scope_chain,
                                             const ZubDescStr& name)
{
    m_text = script;
    m_function_index = function_index;
    m_name = name;
    return m_scope_chain.copy_from(scope_chain);
}

ZubSmartPtr<ZubInterpretText, 0> ZubJavaScriptFunction::get_code(std::uint32_t& start,
                                                                 std::uint32_t& end) const
{
    // Both ends are cleared first, so a function without a text reports the empty range 0 to 0
    // along with a null pointer.
    start = end = 0;
    if (m_text.pointer() == nullptr)
        return ZubSmartPtr<ZubInterpretText, 0>();
    return m_text->get_function_range(std::uint32_t(m_function_index), start, end);
}

RuntimeError ZubJavaScriptFunction::run_body(ZubInterpretStack& stack, std::uint32_t argc,
                                             SZubInterpretES& state)
{
    if (m_text.pointer() == nullptr)
        return 1024;
    // Binds with the scope chain stored by set_code, so names resolve where the function was
    // defined and not where it is called from.
    return ZubInterpreter::bind_activation(m_text.pointer(), this, state, m_scope_chain,
                                           m_function_index, argc, stack);
}

std::uint32_t ZubJavaScriptFunction::get_parameter_count() const
{
    // The checks run in this order so that m_text is tested before it is dereferenced. The index
    // must be below the function count: with 3 functions, index 2 is read and index 3 yields 0, as
    // does a negative index.
    if (m_function_index < 0 || m_text.pointer() == nullptr ||
        std::uint32_t(m_function_index) >= m_text->get_function_count())
        return 0;
    return m_text->get_function(std::uint32_t(m_function_index)).parameter_count;
}

// Refuses writes to length without asking the base class, in line with the writable flag that
// has_local_property reports. delete_member refuses its removal in the same way.
bool ZubJavaScriptFunction::can_put(const SZubSOI& id, ZubInterpretStack& stack)
{
    return id != length_id() && ZubInterpretObject::can_put(id, stack);
}

bool ZubJavaScriptFunction::delete_member(const SZubSOI& id, ZubInterpretHeap& heap)
{
    return id != length_id() && ZubInterpretObject::delete_member(id, heap);
}

// Shares the instance test of native functions, so both kinds of function follow one rule.
RuntimeError ZubJavaScriptFunction::has_instance(ZubInterpretStack& stack, const ZubVariant& value,
                                                 ZubVariant& result)
{
    return ZubInterpretNativeFunction::has_instance_of(this, stack, value, result);
}

RuntimeError ZubJavaScriptFunction::fill_local_members_map(ZubInterpretStack& stack,
                                                           CombStorage<SZubSOI>& list, bool all)
{
    // length is listed when all members are wanted and left out otherwise, which matches its
    // non-enumerable flag. A negative result from push means the id could not be added.
    if (all && list.push(length_id()) < 0)
        return 1024;
    return ZubInterpretObject::fill_local_members_map(stack, list, all);
}

RuntimeError ZubJavaScriptFunction::get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                                    ZubVariant& value)
{
    if (id == length_id())
    {
        // Computed on each read, so it follows a later set_code: a function declared with
        // parameters a and b gives 2, and one without code gives 0.
        value.set_integer(std::int32_t(get_parameter_count()));
        return 0;
    }
    return ZubInterpretObject::get_local_state(id, stack, value);
}

bool ZubJavaScriptFunction::has_local_property(const SZubSOI& id, ZubInterpretStack& stack,
                                               bool& enumerable, bool& writable)
{
    // Reports length as present even though no stored member backs it. These flags must stay
    // consistent with can_put and fill_local_members_map.
    if (id == length_id())
    {
        enumerable = false;
        writable = false;
        return true;
    }
    return ZubInterpretObject::has_local_property(id, stack, enumerable, writable);
}

const ZubInterpreter::SClassDesc& ZubJavaScriptFunction::class_description()
{
    return function_class;
}
