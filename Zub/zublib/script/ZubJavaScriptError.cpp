// The Error family: construction, toString and toSource, and their descriptions.
#include "Zub/zublib/script/ZubJavaScriptError.h"

#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpreterModule.h"
#include "Zub/zublib/script/ZubScriptCommonNames.h"

#include <cstring>

// Creates script error objects and later renders them as text. Each class's error function passes
// its own class info and name to the shared construct, which converts the arguments, makes the
// object and writes three ordinary members. to_text reads those members back by the same common
// ids, so it relies on the member names and not on the C++ class. The tables near the end connect
// script names and selectors to these functions. Errors travel as status codes, and a failed step
// does not by itself stop the steps after it.
wxIMPLEMENT_DYNAMIC_CLASS(ZubJavaScriptError, ZubInterpretObject);
wxIMPLEMENT_DYNAMIC_CLASS(ZubJavaScriptEvalError, ZubJavaScriptError);
wxIMPLEMENT_DYNAMIC_CLASS(ZubJavaScriptRangeError, ZubJavaScriptError);
wxIMPLEMENT_DYNAMIC_CLASS(ZubJavaScriptReferenceError, ZubJavaScriptError);
wxIMPLEMENT_DYNAMIC_CLASS(ZubJavaScriptSyntaxError, ZubJavaScriptError);
wxIMPLEMENT_DYNAMIC_CLASS(ZubJavaScriptTypeError, ZubJavaScriptError);
wxIMPLEMENT_DYNAMIC_CLASS(ZubJavaScriptURIError, ZubJavaScriptError);

namespace
{
ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}

// Keeps the earliest failure: a nonzero result wins over the newer status. With result 0 and
// status 1024 it returns 1024, and a result that is already nonzero comes back unchanged. Since
// the status argument is evaluated before the call, a step wrapped in this helper runs even when
// an earlier one has failed.
RuntimeError first_error(RuntimeError result, RuntimeError status)
{
    return result != 0 ? result : status;
}

// The i-th argument as text; empty when undefined or missing.
RuntimeError argument_text(ZubInterpretStack& stack, std::uint32_t i, std::uint32_t argc,
                           ZubDescStr& text)
{
    const ZubVariant value = stack.get_parameter(i, argc);
    // Leaves text as the caller passed it, so callers hand in an empty string. Null is not caught
    // here and goes through to_string like other values.
    if (value.get_type() == zvt_undefined || value.get_type() == zvt_none)
        return 0;
    return stack.get_heap()->to_string(stack, value, text, false);
}
} // namespace

ZubDescStr ZubJavaScriptError::get_class() const
{
    return ascii("Error");
}

RuntimeError ZubJavaScriptError::construct(wxClassInfo* info, const char* name, std::uint32_t argc,
                                           ZubInterpretStack& stack, ZubVariant& result)
{
    ZubDescStr message;
    ZubDescStr dump;
    RuntimeError status = argument_text(stack, 0, argc, message);
    // The second argument is converted even if the first conversion failed. The failure is
    // remembered in status and the object is still built.
    status = first_error(status, argument_text(stack, 1, argc, dump));

    // The cast is valid just for class infos of types derived from ZubInterpretObject, which
    // CreateObject returns as a plain wxObject pointer. A null pointer ends the call before result
    // is written.
    auto* object = static_cast<ZubInterpretObject*>(info->CreateObject());
    if (object == nullptr)
        return 1024;
    object->create(stack.get_heap(), true);
    // The object goes into result before the prototype and the members are set, so it is already
    // held there while the calls below run.
    result.set_object(object);
    const ZubDescStr class_name = ascii(name);
    // With no environment link, or no prototype registered under the name, this step is skipped
    // without an error and the object keeps the prototype state that create gave it.
    if (IZubScriptEnvironmentLink* environment = stack.get_environment_link())
    {
        if (ZubScriptableObject* prototype = environment->get_class_prototype(class_name))
        {
            ZubVariant value;
            value.set_object(prototype);
            object->set_prototype(stack, value);
        }
    }
    const SZubScriptCommonNames& names = zub_script_common_names();
    // texts and ids are parallel arrays: position 0 is the name, 1 the message, 2 the stack dump.
    // Change both together, and keep the order in step with to_text.
    const ZubDescStr* texts[] = {&class_name, &message, &dump};
    const int ids[] = {cmi_name, cmi_message, cmi_stack_dump};
    for (int i = 0; i < 3; ++i)
    {
        ZubVariant value;
        value.set_string(*texts[i]);
        status = first_error(status, put_member(object, names.ids[ids[i]], stack, value));
    }
    return status;
}

RuntimeError ZubJavaScriptError::to_text(ZubScriptableObject* this_object, std::uint32_t,
                                         ZubInterpretStack& stack, ZubVariant& result,
                                         std::uint32_t selector, bool)
{
    const bool source = selector == 100;
    const SZubScriptCommonNames& names = zub_script_common_names();
    // The order fixes the placeholders of the format below: $0 is the name, $1 the message, $2 the
    // stack dump.
    const int ids[] = {cmi_name, cmi_message, cmi_stack_dump};
    ZubDescStr texts[3];
    RuntimeError status = 0;
    for (int i = 0; i < 3; ++i)
    {
        ZubIGCVariant value(&stack);
        if (this_object != nullptr)
            status =
                first_error(status, get_member(this_object, names.ids[ids[i]], stack, value.value));
        // A value of type none is turned into undefined first, so that to_string gets an ordinary
        // script value.
        if (value.value.get_type() == zvt_none)
            value.value.set_undefined();
        // The last argument asks for a quoted literal. The name at i = 0 is exempt because it
        // follows "new" as an identifier: with name TypeError, message bad and dump x, selector
        // 100 gives new TypeError('bad','x'), while toString gives "TypeError: bad", a line break
        // and "x".
        status = first_error(
            status, stack.get_heap()->to_string(stack, value.value, texts[i], source && i > 0));
    }
    const ZubDescStr format = ascii(source ? "new $0($1,$2)" : "$0: $1\n$2");
    // The text is stored even when status reports a failure, so callers must look at the status
    // first. The leading 3 is the number of texts that follow.
    result.set_string(format.parameterize(3, texts[0], texts[1], texts[2]));
    return status;
}

RuntimeError ZubJavaScriptError::error(ZubScriptableObject*, std::uint32_t argc,
                                       ZubInterpretStack& stack, ZubVariant& result, std::uint32_t,
                                       bool)
{
    return construct(wxCLASSINFO(ZubJavaScriptError), "Error", argc, stack, result);
}

// Generates the error function of a derived class, which differs from Error's in class info and
// name alone. The name literal is both the prototype lookup key and the value of the name member,
// so its spelling has to agree with the tables below.
#define ZUB_IMPLEMENT_SCRIPT_ERROR(Class, Name)                                                    \
    RuntimeError Class::error(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,  \
                              ZubVariant& result, std::uint32_t, bool)                             \
    {                                                                                              \
        return construct(wxCLASSINFO(Class), Name, argc, stack, result);                           \
    }

ZUB_IMPLEMENT_SCRIPT_ERROR(ZubJavaScriptEvalError, "EvalError")
ZUB_IMPLEMENT_SCRIPT_ERROR(ZubJavaScriptRangeError, "RangeError")
ZUB_IMPLEMENT_SCRIPT_ERROR(ZubJavaScriptReferenceError, "ReferenceError")
ZUB_IMPLEMENT_SCRIPT_ERROR(ZubJavaScriptSyntaxError, "SyntaxError")
ZUB_IMPLEMENT_SCRIPT_ERROR(ZubJavaScriptTypeError, "TypeError")
ZUB_IMPLEMENT_SCRIPT_ERROR(ZubJavaScriptURIError, "URIError")

#undef ZUB_IMPLEMENT_SCRIPT_ERROR

// ---- Descriptions ----------------------------------------------------------------------

namespace
{
using ZubInterpreter::SClassDesc;
using ZubInterpreter::SObjectDesc;

// Both methods run to_text, and the selector alone tells them apart there.
constexpr SObjectDesc method(const ZubStaticStrS& name, std::uint32_t selector)
{
    return {name,
            selector,
            0,
            &ZubJavaScriptError::to_text,
            nullptr,
            0,
            zub_static_str(""),
            nullptr,
            nullptr,
            0,
            nullptr,
            0,
            nullptr};
}

const SObjectDesc error_methods[] = {
    method(zub_static_str("toString"), 99),
    method(zub_static_str("toSource"), 100),
};

// Parents are given by name, and the last number of a row must equal the length of its method
// table: 2 for Error, 0 for the rest. The derived classes list no methods of their own. A new
// class needs a row here, a row in error_constructors and a higher description_count.
const SClassDesc error_classes[ZubJavaScriptError::description_count] = {
    {zub_static_str("Error"), zub_static_str("Object"), wxCLASSINFO(ZubJavaScriptError),
     error_methods, 2},
    {zub_static_str("EvalError"), zub_static_str("Error"), wxCLASSINFO(ZubJavaScriptEvalError),
     nullptr, 0},
    {zub_static_str("RangeError"), zub_static_str("Error"), wxCLASSINFO(ZubJavaScriptRangeError),
     nullptr, 0},
    {zub_static_str("ReferenceError"), zub_static_str("Error"),
     wxCLASSINFO(ZubJavaScriptReferenceError), nullptr, 0},
    {zub_static_str("SyntaxError"), zub_static_str("Error"), wxCLASSINFO(ZubJavaScriptSyntaxError),
     nullptr, 0},
    {zub_static_str("TypeError"), zub_static_str("Error"), wxCLASSINFO(ZubJavaScriptTypeError),
     nullptr, 0},
    {zub_static_str("URIError"), zub_static_str("Error"), wxCLASSINFO(ZubJavaScriptURIError),
     nullptr, 0},
};

// The same function fills two neighbouring slots because it serves both a plain call and new. The
// arity is 1, although construct also reads an optional second argument.
constexpr SObjectDesc constructor(const ZubStaticStrS& name, std::uint32_t selector,
                                  ZubNativeImplementation function)
{
    return {name,    selector, selector, function, function, 1,      name,
            nullptr, nullptr,  0,        nullptr,  0,        nullptr};
}

// Rows keep the order of error_classes, with selector 224 plus the row index: TypeError is row 5,
// hence 229.
const SObjectDesc error_constructors[ZubJavaScriptError::description_count] = {
    constructor(zub_static_str("Error"), 224, &ZubJavaScriptError::error),
    constructor(zub_static_str("EvalError"), 225, &ZubJavaScriptEvalError::error),
    constructor(zub_static_str("RangeError"), 226, &ZubJavaScriptRangeError::error),
    constructor(zub_static_str("ReferenceError"), 227, &ZubJavaScriptReferenceError::error),
    constructor(zub_static_str("SyntaxError"), 228, &ZubJavaScriptSyntaxError::error),
    constructor(zub_static_str("TypeError"), 229, &ZubJavaScriptTypeError::error),
    constructor(zub_static_str("URIError"), 230, &ZubJavaScriptURIError::error),
};
} // namespace

// The pointer carries no length, so callers must stop after description_count entries. The same
// holds for constructor_descriptions.
const ZubInterpreter::SClassDesc* ZubJavaScriptError::class_descriptions()
{
    return error_classes;
}

const ZubInterpreter::SObjectDesc* ZubJavaScriptError::constructor_descriptions()
{
    return error_constructors;
}
