// The script classes of configuration objects, their methods and member types.
#include "pallwick/common/src/config/ZPConfigurationScript.h"

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpreter.h"
#include "Zub/zublib/script/ZubInterpreterModule.h"
#include "Zub/zublib/script/ZubJavaScriptArray.h"
#include "Zub/zublib/xml/XmlSerializer.h"
#include "pallwick/common/src/config/ZPConfig.h"

#include <iterator>

namespace ZPConfigurationScript
{
using ZubInterpreter::SClassDesc;
using ZubInterpreter::SModuleDesc;
using ZubInterpreter::SNativeTypeDesc;
using ZubInterpreter::SObjectDesc;

namespace
{
ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}

enum ESelector : std::uint32_t
{
    sel_to_string = 0,
    sel_as_xml,
    sel_set_xml,
    sel_clone,
    sel_transfer,
    sel_set,
    sel_equal,
    sel_find = 0,
    sel_find_index = 1
};

void throw_failure(int code)
{
    if (code >= 1000)
        throw ZubError(code);
}

// The argument as a configuration object, else script error 229 `message`.
RuntimeError configuration_argument(ZubInterpretStack& stack, std::uint32_t argc,
                                    IZPConfigurationObject*& other)
{
    return stack.check_parameter_object(0, argc, other, ascii("expected ConfigurationObject"));
}

RuntimeError object_method(ZubScriptableObject* this_object, std::uint32_t argc,
                           ZubInterpretStack& stack, ZubVariant& result, std::uint32_t selector,
                           bool)
{
    // The function checked the receiver's class.
    auto& self = static_cast<IZPConfigurationObject&>(*this_object);
    result.set_undefined();
    switch (selector)
    {
    case sel_to_string:
    case sel_as_xml:
    {
        XmlSerializer serializer;
        throw_failure(self.save_to_xml(serializer, ascii("object"), nullptr, 0));
        result.set_string(serializer.GetXML());
        return 0;
    }
    case sel_set_xml:
    {
        ZubDescStr text;
        if (const RuntimeError error =
                stack.get_heap()->to_string(stack, stack.get_parameter(0, argc), text))
            return error;
        ZubDescStr utf8(ZubEnc::utf8);
        utf8 += text;
        XmlSerializer serializer;
        throw_failure(serializer.Parse(utf8));
        throw_failure(self.load_from_xml(serializer, ascii("object"), nullptr));
        return 0;
    }
    case sel_clone:
    {
        ZubSmartPtr<IZPConfigurationObject> copy(ZPConfig::create_object(self.GetClassInfo()));
        if (!copy)
        {
            result.set_null();
            return 0;
        }
        *copy = self;
        copy->set_read_only(false, true);
        make_value(stack, copy.pointer(), result);
        return 0;
    }
    case sel_transfer:
    case sel_set:
    case sel_equal:
    {
        IZPConfigurationObject* other = nullptr;
        if (const RuntimeError error = configuration_argument(stack, argc, other))
            return error;
        if (selector == sel_equal)
            result.set_boolean(self == *other);
        else
            self = *other;
        return 0;
    }
    default:
        return 0;
    }
}

// "find" and "find_index" over the receiver's enumerable members.
RuntimeError find_method(ZubScriptableObject* this_object, std::uint32_t argc,
                         ZubInterpretStack& stack, ZubVariant& result, std::uint32_t selector, bool)
{
    ZubInterpretHeap& heap = *stack.get_heap();
    ZubDescStr property_text;
    if (const RuntimeError error =
            heap.to_string(stack, stack.get_parameter(0, argc), property_text))
        return error;
    SZubSOI property;
    property.assign(property_text);
    ZubVariant wanted = stack.get_parameter(1, argc);
    if (wanted.get_type() == zvt_none)
        wanted.set_undefined();
    if (selector == sel_find)
        result.set_null();
    else
        result.set_undefined();

    CombStorage<SZubSOI> members;
    if (const RuntimeError error = this_object->fill_members_map(stack, members, false, false))
        return error;
    for (std::uint32_t i = 0; i < members.nb_elem(); ++i)
    {
        const SZubSOI& id = members[i];
        ZubIGCVariant value(&stack);
        if (ZubScriptableObject::get_member(this_object, id, stack, value.value) != 0)
        {
            stack.clear_pending_exception();
            continue;
        }
        ZubScriptableObject* object = value.value.get_object();
        if (value.value.get_type() != zvt_object || !object)
            continue;
        ZubIGCVariant member(&stack);
        if (ZubScriptableObject::get_member(object, property, stack, member.value) != 0)
        {
            stack.clear_pending_exception();
            continue;
        }
        bool equal = false;
        if (const RuntimeError error =
                ZubInterpreter::compare_equal(stack, member.value, wanted, false, equal))
            return error;
        if (!equal)
            continue;
        if (selector == sel_find)
            result = value.value;
        else if (id.is_index())
            result.set_number(double(id.index));
        else
            result.set_string(id.get_name());
        return 0;
    }
    return 0;
}

constexpr SObjectDesc method(const ZubStaticStrS& name, std::uint32_t selector, std::uint32_t arity,
                             ZubNativeImplementation implementation, wxClassInfo* receiver)
{
    return {name,     selector, 0, implementation, nullptr, arity,  zub_static_str(""),
            receiver, nullptr,  0, nullptr,        0,       nullptr};
}

const SObjectDesc serializable_methods[] = {
    method(zub_static_str("toString"), sel_to_string, 0, object_method,
           wxCLASSINFO(IZPConfigurationObject)),
    method(zub_static_str("as_xml"), sel_as_xml, 0, object_method,
           wxCLASSINFO(IZPConfigurationObject)),
    method(zub_static_str("set_xml"), sel_set_xml, 1, object_method,
           wxCLASSINFO(IZPConfigurationObject)),
};

const SObjectDesc configuration_object_methods[] = {
    method(zub_static_str("clone"), sel_clone, 0, object_method,
           wxCLASSINFO(IZPConfigurationObject)),
    method(zub_static_str("transfer"), sel_transfer, 1, object_method,
           wxCLASSINFO(IZPConfigurationObject)),
    method(zub_static_str("set"), sel_set, 1, object_method, wxCLASSINFO(IZPConfigurationObject)),
    method(zub_static_str("equal"), sel_equal, 1, object_method,
           wxCLASSINFO(IZPConfigurationObject)),
};

// The array methods keep the Array prototype's selectors.
const SObjectDesc configuration_methods[] = {
    method(zub_static_str("concat"), 116, 1, ZubJavaScript::array_method, nullptr),
    method(zub_static_str("join"), 145, 1, ZubJavaScript::array_method, nullptr),
    method(zub_static_str("pop"), 146, 0, ZubJavaScript::array_method, nullptr),
    method(zub_static_str("push"), 147, 1, ZubJavaScript::array_method, nullptr),
    method(zub_static_str("reverse"), 148, 0, ZubJavaScript::array_method, nullptr),
    method(zub_static_str("shift"), 149, 0, ZubJavaScript::array_method, nullptr),
    method(zub_static_str("slice"), 107, 2, ZubJavaScript::array_method, nullptr),
    method(zub_static_str("sort"), 150, 1, ZubJavaScript::array_sort, nullptr),
    method(zub_static_str("splice"), 151, 2, ZubJavaScript::array_method, nullptr),
    method(zub_static_str("unshift"), 152, 1, ZubJavaScript::array_method, nullptr),
    method(zub_static_str("find"), sel_find, 2, find_method, wxCLASSINFO(ZPConfig)),
    method(zub_static_str("find_index"), sel_find_index, 2, find_method, wxCLASSINFO(ZPConfig)),
};

const SClassDesc classes[] = {
    {zub_static_str("SerializableObject"), zub_static_str("Object"),
     wxCLASSINFO(ZubInterpretObject), serializable_methods,
     std::uint32_t(std::size(serializable_methods))},
    {zub_static_str("ConfigurationObject"), zub_static_str("SerializableObject"),
     wxCLASSINFO(ZubInterpretObject), configuration_object_methods,
     std::uint32_t(std::size(configuration_object_methods))},
    {zub_static_str("Configuration"), zub_static_str("ConfigurationObject"),
     wxCLASSINFO(ZubInterpretObject), configuration_methods,
     std::uint32_t(std::size(configuration_methods))},
};

const SModuleDesc the_module = {nullptr, 0, classes, std::uint32_t(std::size(classes))};

// ---- Member types ---------------------------------------------------------------------

// Member stores run inside the evaluator, not a native function: a ZubError of the
// assignment (1029 for a record of another class) becomes the script error it stands for
// (TypeError for 1029) instead of leaving the run.
template <class Assign>
RuntimeError assign_reporting(ZubInterpretStack& stack, Assign assign)
{
    try
    {
        assign();
        return 0;
    }
    catch (const ZubError& error)
    {
        return stack.throw_error_from(ZubDescriptiveError(error));
    }
}

RuntimeError store_object(ZubInterpretStack& stack, void* field, const ZubVariant& value, void*,
                          const ZubDescStr&)
{
    IZPConfigurationObject* source = nullptr;
    if (!value.as_object(source))
        return stack.raise_error(sec_type_error);
    if (field)
        return assign_reporting(stack,
                                [&] { *static_cast<IZPConfigurationObject*>(field) = *source; });
    return 0;
}

RuntimeError store_configuration(ZubInterpretStack& stack, void* field, const ZubVariant& value,
                                 void*, const ZubDescStr&)
{
    ZPConfig* source = nullptr;
    if (!value.as_object(source))
        return stack.raise_error(sec_type_error);
    if (field)
        return assign_reporting(stack, [&]
                                { static_cast<ZPConfig*>(field)->ZPConfig::operator=(*source); });
    return 0;
}

RuntimeError read_object(ZubInterpretStack& stack, const void* field, ZubVariant& value,
                         EZubVariantType, void*, const ZubDescStr&)
{
    make_value(stack, static_cast<IZPConfigurationObject*>(const_cast<void*>(field)), value);
    return 0;
}

RuntimeError read_configuration(ZubInterpretStack& stack, const void* field, ZubVariant& value,
                                EZubVariantType, void*, const ZubDescStr&)
{
    make_value(stack, static_cast<ZPConfig*>(const_cast<void*>(field)), value);
    return 0;
}

// Continues inside the member object with its own description.
template <class T>
bool find_inside(void* field, const ZubDescStr& name, void*& member_field,
                 const SNativeTypeDesc*& type, bool& opaque, ZubDescStr& name_out, int mode,
                 bool& found)
{
    auto* object = static_cast<T*>(field);
    if (!object)
        return false;
    const SNativeTypeDesc* description = object->get_native_type_description();
    void* native = object->get_native_type_ptr();
    if (!description || !native)
        return false;
    return SNativeTypeDesc::find_member(*description, native, name, member_field, type, opaque,
                                        name_out, mode, found);
}
} // namespace

const SNativeTypeDesc native_type_configuration_object = {
    store_object, read_object, find_inside<IZPConfigurationObject>, nullptr, 0, false};
const SNativeTypeDesc native_type_configuration = {
    store_configuration, read_configuration, find_inside<ZPConfig>, nullptr, 0, false};

const SModuleDesc& module()
{
    return the_module;
}

RuntimeError install(SZubJavaScriptEnvironment& environment)
{
    auto* global = dynamic_cast<ZubInterpretObject*>(environment.get_global_object());
    return environment.register_module(the_module, global);
}

void make_value(ZubInterpretStack& stack, IZPConfigurationObject* object, ZubVariant& value)
{
    if (!object)
    {
        value.set_null();
        return;
    }
    if (ZubInterpretHeap* heap = stack.get_heap())
        heap->create_object_value(object, value, zvt_object);
    else
        value.set_object(object);
}

void walk_read_only(IZPConfigurationObject& object, bool read_only)
{
    const SNativeTypeDesc* description = object.get_native_type_description();
    void* native = object.get_native_type_ptr();
    SZubJavaScriptEnvironment* environment = IZPSerializableObject::get_scripting_environment();
    if (!description || !native || !environment)
        return;
    ZubInterpretStack& stack = environment->stack;
    SNativeTypeDesc::SResolved found;
    bool more = SNativeTypeDesc::resolve_path(*description, native, ZubDescStr(), found, -2);
    while (more)
    {
        if (found.type && found.type->getter)
        {
            ZubIGCVariant value(&stack);
            if (found.type->getter(stack, found.field, value.value, zvt_none, found.owner,
                                   found.path) == 0)
            {
                IZPConfigurationObject* member = nullptr;
                if (value.value.as_object(member) && member != &object)
                    member->set_read_only(read_only, true);
            }
            else
                stack.clear_pending_exception();
        }
        const ZubDescStr last = found.path;
        more = SNativeTypeDesc::resolve_path(*description, native, last, found, 1);
    }
}
} // namespace ZPConfigurationScript
