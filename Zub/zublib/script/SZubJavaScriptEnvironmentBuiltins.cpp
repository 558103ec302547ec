// The built-in tables of the language (classes, global constructors, Math constants, global
// functions) and their installation into an environment.
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpretNativeFunction.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpreter.h"
#include "Zub/zublib/script/ZubInterpreterModule.h"
#include "Zub/zublib/script/ZubJavaScriptDataObjects.h"
#include "Zub/zublib/script/ZubJavaScriptError.h"
#include "Zub/zublib/script/ZubJavaScriptFunction.h"
#include "Zub/zublib/script/ZubJavaScriptGlobals.h"
#include "Zub/zublib/script/ZubJavaScriptNumberBuiltins.h"
#include "Zub/zublib/script/ZubJavaScriptObjectBuiltins.h"
#include "Zub/zublib/script/ZubJavaScriptStringBuiltins.h"
#include "Zub/zublib/script/ZubJavaScriptWrappers.h"
#include "Zub/zublib/script/ZubScriptErrors.h"

#include <array>
#include <limits>

using ZubInterpreter::SClassDesc;
using ZubInterpreter::SConstantDesc;
using ZubInterpreter::SObjectDesc;

namespace
{
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

constexpr SObjectDesc plain_function(const ZubStaticStrS& name, std::uint32_t selector,
                                     std::uint32_t arity, ZubNativeImplementation call)
{
    return {name,    selector, 15, call,    nullptr, arity,  zub_static_str(""),
            nullptr, nullptr,  0,  nullptr, 0,       nullptr};
}

const SObjectDesc date_members[] = {
    plain_function(zub_static_str("UTC"), 153, 7, ZubJavaScriptDateBuiltins::construct),
    plain_function(zub_static_str("parse"), 154, 1, ZubJavaScriptDateBuiltins::parse),
};

// The global constructors before the Error family and Object (the built-ins' own
// descriptions are copied when the tables are made, never during static initialisation).
std::array<SObjectDesc, 7> leading_constructors()
{
    return {ZubJavaScriptArray::constructor_description(),
            ZubJavaScriptNumberBuiltins::number_constructor(),
            ZubJavaScriptStringBuiltins::string_constructor(),
            ZubJavaScriptNumberBuiltins::boolean_constructor(),
            ZubJavaScriptRegExp::constructor_description(),
            {zub_static_str("Function"), 222, 15, ZubInterpreter::function_constructor,
             ZubInterpreter::function_constructor, 1, zub_static_str("Function"), nullptr, nullptr,
             0, nullptr, 0, nullptr},
            {zub_static_str("Date"), 223, 15, ZubJavaScriptDateBuiltins::construct,
             ZubJavaScriptDateBuiltins::construct, 0, zub_static_str("Date"), nullptr,
             date_members, 2, nullptr, 0, nullptr}};
}

// The classes before the Error family and Object.
std::array<SClassDesc, 6> leading_classes()
{
    return {ZubJavaScriptArray::class_description(),
            ZubJavaScriptMath::class_description(),
            ZubJavaScriptNumberBuiltins::number_class(),
            ZubJavaScriptStringBuiltins::string_class(),
            ZubJavaScriptNumberBuiltins::boolean_class(),
            ZubJavaScriptRegExp::class_description()};
}

const ZubStaticStrS global_owner = zub_static_str("global");

const SObjectDesc global_functions[] = {
    plain_function(zub_static_str("parseInt"), 121, 2, ZubJavaScriptGlobals::parse_number),
    plain_function(zub_static_str("parseFloat"), 122, 1, ZubJavaScriptGlobals::parse_number),
    plain_function(zub_static_str("isNaN"), 123, 1, ZubJavaScriptGlobals::number_test),
    plain_function(zub_static_str("isFinite"), 124, 1, ZubJavaScriptGlobals::number_test),
    plain_function(zub_static_str("decodeURI"), 127, 1, ZubJavaScriptGlobals::uri_coding),
    plain_function(zub_static_str("decodeURIComponent"), 128, 1, ZubJavaScriptGlobals::uri_coding),
    plain_function(zub_static_str("unescape"), 129, 1, ZubJavaScriptGlobals::percent_coding),
    plain_function(zub_static_str("encodeURI"), 130, 1, ZubJavaScriptGlobals::uri_coding),
    plain_function(zub_static_str("encodeURIComponent"), 131, 1, ZubJavaScriptGlobals::uri_coding),
    plain_function(zub_static_str("escape"), 132, 1, ZubJavaScriptGlobals::percent_coding),
    plain_function(zub_static_str("eval"), 120, 1, ZubInterpreter::eval_function),
};

constexpr std::size_t builtin_count = 16;

// The tables joined in installation order, made once (thread-safe) and read-only after.
const std::array<SClassDesc, builtin_count>& builtin_classes()
{
    static const std::array<SClassDesc, builtin_count> table = []
    {
        std::array<SClassDesc, builtin_count> classes{};
        std::size_t n = 0;
        for (const SClassDesc& entry : leading_classes())
            classes[n++] = entry;
        classes[n++] = ZubJavaScriptFunction::class_description();
        classes[n++] = ZubJavaScriptDateBuiltins::class_description();
        for (std::uint32_t i = 0; i < ZubJavaScriptError::description_count; ++i)
            classes[n++] = ZubJavaScriptError::class_descriptions()[i];
        classes[n++] = ZubJavaScriptObjectBuiltins::class_description();
        return classes;
    }();
    return table;
}

// 15 constructors and an empty entry.
const std::array<SObjectDesc, builtin_count>& global_constructors()
{
    static const std::array<SObjectDesc, builtin_count> table = []
    {
        std::array<SObjectDesc, builtin_count> objects{};
        std::size_t n = 0;
        for (const SObjectDesc& entry : leading_constructors())
            objects[n++] = entry;
        for (std::uint32_t i = 0; i < ZubJavaScriptError::description_count; ++i)
            objects[n++] = ZubJavaScriptError::constructor_descriptions()[i];
        objects[n++] = ZubJavaScriptObjectBuiltins::constructor_description();
        objects[n] = plain_function(zub_static_str(""), 0, 0, nullptr);
        return objects;
    }();
    return table;
}

RuntimeError first_error(RuntimeError result, RuntimeError status)
{
    return result != 0 ? result : status;
}
} // namespace

void SZubJavaScriptEnvironment::install_builtins(ZubInterpretObject* given)
{
    if (install_builtin_classes() == 0)
        install_global_object(global_object, given);
}

RuntimeError SZubJavaScriptEnvironment::install_builtin_classes()
{
    return register_classes(builtin_classes().data(), builtin_count);
}

RuntimeError SZubJavaScriptEnvironment::install_global_object(ZubVariant& global_value,
                                                              ZubInterpretObject* given)
{
    RuntimeError result = 0;
    // Held until the scope chain holds it: every definition below may collect.
    ZubIGCVariant held(&stack);
    if (given != nullptr)
    {
        held.value.set_object(given);
        heap->add_object(given);
    }
    else
    {
        result = heap->create_object(held.value);
        if (result != 0)
            return result;
        ZubScriptableObject* created = nullptr;
        held.value.as_object(created);
        created->set_prototype(stack, get_global(ZubInterpreter::name_text(
                                          ZubJavaScriptObjectBuiltins::class_description().name)));
    }
    global_value = held.value;
    ZubInterpretObject* global = nullptr;
    global_value.as_object(global);

    const auto& constructors = global_constructors();
    result =
        first_error(result, define_objects(constructors.data(), builtin_count, global, nullptr));
    // The error objects that native code raises are made by these.
    for (const SObjectDesc& entry : constructors)
        if (entry.construct != nullptr)
            set_class_constructor(int(entry.call_selector), entry.construct);

    const ZubVariant math = get_global(ZubDescStr("Math", ZUB_STR_END, ZubEnc::us_ascii));
    result =
        first_error(result, ZubScriptableObject::put_member(global, SZubSOI::named("Math"), stack, math));
    ZubInterpretObject* math_object = nullptr;
    if (math.as_object(math_object))
        result = first_error(
            result, define_constants(ZubJavaScriptMath::constants(), ZubJavaScriptMath::constant_count,
                                     math_object, true));

    ZubVariant value;
    value.set_number(nan_value);
    result = first_error(
        result, ZubInterpretObject::define(global, SZubSOI::named("NaN"), value, true, true, false));
    value.set_number(infinity);
    result = first_error(
        result, ZubInterpretObject::define(global, SZubSOI::named("Infinity"), value, true, true, false));
    value.set_undefined();
    result = first_error(
        result, ZubInterpretObject::define(global, SZubSOI::named("undefined"), value, true, true, false));

    result = first_error(result, define_objects(global_functions, std::size(global_functions),
                                                global, &global_owner));
    result = first_error(result, scope_chain.push(global, true));
    return result;
}
