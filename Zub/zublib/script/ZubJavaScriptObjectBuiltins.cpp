// The Object constructor and Object.prototype.
#include "Zub/zublib/script/ZubJavaScriptObjectBuiltins.h"

#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpreterModule.h"
#include "Zub/zublib/script/ZubScriptCommonNames.h"
#include "Zub/zublib/script/ZubScriptKeywords.h"
#include "Zub/zublib/script/ZubScriptTextSupport.h"
#include "Zub/zublib/script/ZubStringLiteral.h"

#include <cstring>

namespace
{
using ZubJavaScript::detail::append_ascii;

enum ESelector : std::uint32_t
{
    sel_to_string = 99,
    sel_to_source = 100,
    sel_to_locale_string = 101,
    sel_value_of = 212,
    sel_has_own_property = 213,
    sel_is_prototype_of = 214,
    sel_property_is_enumerable = 215,
    sel_object = 231
};

ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}

RuntimeError own_member_test(ZubScriptableObject* self, std::uint32_t argc,
                             ZubInterpretStack& stack, ZubVariant& result, bool enumerable_only)
{
    ZubDescStr name;
    // On failure the lookup is skipped, result becomes false and the status is returned, so the
    // caller gets both a defined result and the error.
    const RuntimeError status =
        stack.get_heap()->to_string(stack, stack.get_parameter(0, argc), name, false);
    SZubSOI id;
    bool found = false;
    bool enumerable = false;
    if (status == 0)
    {
        id.assign(name);
        found = self->has_property(id, stack, true, &enumerable);
    }
    result.set_boolean(found && (!enumerable_only || enumerable));
    return status;
}

RuntimeError is_prototype_of(ZubScriptableObject* self, std::uint32_t argc,
                             ZubInterpretStack& stack, ZubVariant& result)
{
    ZubIGCVariant value(&stack, stack.get_parameter(0, argc));
    // Set first, because it is the answer on the two early returns and when the chain ends without
    // a match; an argument that is not an object is no error.
    result.set_boolean(false);
    const RuntimeError status = stack.get_heap()->dereference(stack, value.value);
    if (status != 0)
        return status;
    ZubScriptableObject* object = nullptr;
    if (!value.value.as_object(object))
        return 0;
    // The walk starts at the argument's prototype, not at the argument, so an object is not
    // counted as its own prototype. It ends at the first match or at null.
    for (ZubScriptableObject* p = object->get_prototype(stack); p != nullptr;
         p = p->get_prototype(stack))
    {
        if (p == self)
        {
            result.set_boolean(true);
            break;
        }
    }
    return 0;
}

// A member name as written in an object literal.
bool append_member_name(const SZubSOI& id, ZubDescStr& text)
{
    if (id.is_index())
        return text.concat_unsigned(id.index, 10);
    const ZubDescStr name = id.get_name();
    ZubDescStr escaped;
    if (!ZubJavaScript::escape_string(name, escaped))
        return false;
    int keyword = 0;
    // A name is written without quotes only if escaping left it unchanged and it is no keyword:
    // width stays width, while the keyword if becomes 'if'.
    const bool bare = escaped == name && !ZubJavaScript::get_keyword_id(name, keyword);
    if (bare)
        return text += name;
    return append_ascii(text, "'", 1) && (text += escaped) && append_ascii(text, "'", 1);
}

RuntimeError member_source(ZubScriptableObject* self, const SZubSOI& id, ZubInterpretStack& stack,
                           ZubDescStr& text)
{
    ZubIGCVariant value(&stack);
    RuntimeError status = self->get_state(id, stack, value.value);
    // The ids were collected before the values are read, and the toSource calls of earlier members
    // can run functions in between. A member found missing or without a value is written as
    // undefined instead of ending the whole text with an error.
    if (status == sst_unknown_member || status == sst_no_value)
    {
        value.value.set_undefined();
        status = 0;
    }
    // The call replaces the value by its source text, or leaves it as it is for undefined, null
    // and objects without a toSource function; the string conversion below covers those cases too.
    if (status == 0)
        status = ZubJavaScriptObjectBuiltins::call_text_method(
            stack, value.value, zub_script_common_names().ids[cmi_to_source]);
    if (status != 0)
        return status;
    ZubDescStr part;
    status = stack.get_heap()->to_string(stack, value.value, part, false);
    if (status == 0 && !(text += part))
        status = 1024;
    return status;
}

RuntimeError to_source(ZubScriptableObject* self, ZubInterpretStack& stack, ZubVariant& result)
{
    CombStorage<SZubSOI> ids;
    RuntimeError status = self->fill_members_map(stack, ids, true, false);
    if (status != 0)
        return status;
    // Sorting makes the order of the members depend on their ids alone, and removing duplicates
    // keeps a member from being written twice.
    SZubSOI::sort_unique(ids);
    ZubDescStr text(ZubEnc::utf8);
    if (!append_ascii(text, "{", 1))
        return 1024;
    // An object with a = 1 and b = 2 gives {a:1,b:2}. The comma goes before each member but the
    // first. Objects held in members are written by their own toSource, so nested objects can come
    // back through this function.
    for (std::uint32_t i = 0; i < ids.nb_elem(); ++i)
    {
        if ((i != 0 && !append_ascii(text, ",", 1)) || !append_member_name(ids[i], text) ||
            !append_ascii(text, ":", 1))
            return 1024;
        status = member_source(self, ids[i], stack, text);
        if (status != 0)
            return status;
    }
    if (!append_ascii(text, "}", 1))
        return 1024;
    result.set_string(text);
    return 0;
}
} // namespace

namespace ZubJavaScriptObjectBuiltins
{
RuntimeError call_text_method(ZubInterpretStack& stack, ZubVariant& value, const SZubSOI& method)
{
    const EZubVariantType type = value.get_type();
    // These have no methods to look up, so value is left as it is and the call counts as done.
    if (type == zvt_undefined || type == zvt_null || type == zvt_none)
        return 0;
    // The wrapper is kept apart from value, which must still hold the original if no function is
    // found. For the number 5 the wrapper supplies toSource, and the call overwrites value with
    // the text 5.
    ZubIGCVariant object_value(&stack, value);
    RuntimeError status = stack.get_heap()->to_object(stack, object_value.value);
    if (status != 0)
        return status;
    ZubScriptableObject* object = nullptr;
    object_value.value.as_object(object);
    ZubIGCVariant function_value(&stack);
    if (object)
    {
        status = ZubScriptableObject::get_member(object, method, stack, function_value.value);
        if (status != 0)
            return status;
    }
    ZubScriptableObject* function = nullptr;
    if (function_value.value.as_object(function))
        return function->execute(object, 0, stack, value, false);
    return 0;
}

RuntimeError construct(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                       ZubVariant& result, std::uint32_t, bool)
{
    const ZubVariant& argument = stack.get_parameter(0, argc);
    const EZubVariantType type = argument.get_type();
    // Called or constructed makes no difference here: an argument that has a value is converted to
    // an object, and null or undefined gives a new one.
    if (type != zvt_undefined && type != zvt_null && type != zvt_none)
    {
        result = argument;
        return stack.get_heap()->to_object(stack, result);
    }
    const RuntimeError status = stack.get_heap()->create_object(result);
    if (status != 0)
        return status;
    IZubScriptEnvironmentLink* environment = stack.get_environment_link();
    // The prototype is looked up by class name in the environment linked to the stack. Without an
    // environment or a registered prototype the object stays as create_object made it, and the
    // call still succeeds.
    ZubScriptableObject* prototype =
        environment ? environment->get_class_prototype(ascii("Object")) : nullptr;
    ZubScriptableObject* object = nullptr;
    if (prototype && result.as_object(object))
    {
        ZubVariant value;
        value.set_object(prototype);
        return object->set_prototype(stack, value);
    }
    return 0;
}

RuntimeError method(ZubScriptableObject* self, std::uint32_t argc, ZubInterpretStack& stack,
                    ZubVariant& result, std::uint32_t selector, bool)
{
    switch (selector)
    {
    case sel_to_string:
    case sel_to_locale_string:
        // $0 is replaced by the class name, so an object whose get_class gives Math is written as
        // [object Math].
        result.set_string(ascii("[object $0]").parameterize(self->get_class()));
        return 0;
    case sel_to_source:
        return to_source(self, stack, result);
    case sel_value_of:
        result.set_object(self);
        return 0;
    case sel_has_own_property:
        return own_member_test(self, argc, stack, result, false);
    case sel_property_is_enumerable:
        return own_member_test(self, argc, stack, result, true);
    case sel_is_prototype_of:
        return is_prototype_of(self, argc, stack, result);
    default:
        return sst_internal_state;
    }
}

namespace
{
using ZubInterpreter::SClassDesc;
using ZubInterpreter::SObjectDesc;

// `this` need only be a ZubScriptableObject, so method may use that interface alone and must not
// cast self to a narrower class.
constexpr SObjectDesc object_method(const ZubStaticStrS& name, std::uint32_t selector,
                                    std::uint32_t arity)
{
    return {name,
            selector,
            0,
            &method,
            nullptr,
            arity,
            zub_static_str(""),
            wxCLASSINFO(ZubScriptableObject),
            nullptr,
            0,
            nullptr,
            0,
            nullptr};
}

const SObjectDesc prototype_methods[] = {
    object_method(zub_static_str("toString"), sel_to_string, 0),
    object_method(zub_static_str("toSource"), sel_to_source, 0),
    object_method(zub_static_str("toLocaleString"), sel_to_locale_string, 0),
    object_method(zub_static_str("valueOf"), sel_value_of, 0),
    object_method(zub_static_str("hasOwnProperty"), sel_has_own_property, 1),
    object_method(zub_static_str("isPrototypeOf"), sel_is_prototype_of, 1),
    object_method(zub_static_str("propertyIsEnumerable"), sel_property_is_enumerable, 1),
};

// The 7 is written by hand and must follow the number of entries in prototype_methods.
const SClassDesc object_class = {zub_static_str("Object"), zub_static_str(""),
                                 wxCLASSINFO(ZubInterpretObject), prototype_methods, 7};

// Both implementation slots hold construct, with 231 for a call and 15 for construction; construct
// reads neither.
const SObjectDesc object_constructor = {zub_static_str("Object"),
                                        sel_object,
                                        15,
                                        &construct,
                                        &construct,
                                        1,
                                        zub_static_str("Object"),
                                        nullptr,
                                        nullptr,
                                        0,
                                        nullptr,
                                        0,
                                        nullptr};
} // namespace

const ZubInterpreter::SClassDesc& class_description()
{
    return object_class;
}

const ZubInterpreter::SObjectDesc& constructor_description()
{
    return object_constructor;
}
} // namespace ZubJavaScriptObjectBuiltins
