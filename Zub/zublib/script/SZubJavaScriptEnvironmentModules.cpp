// Installing module descriptions into an environment: classes with their prototypes,
// objects (native functions) and constants.
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpretNativeFunction.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpreterModule.h"
#include "Zub/zublib/script/ZubScriptCommonNames.h"

#include <new>
#include <vector>

namespace
{

SZubSOI id_of(const ZubStaticStrS& literal)
{
    SZubSOI id;
    id.assign_name(ZubInterpreter::name_text(literal));
    return id;
}

RuntimeError first_error(RuntimeError result, RuntimeError status)
{
    return result != 0 ? result : status;
}
} // namespace

RuntimeError SZubJavaScriptEnvironment::register_module(const ZubInterpreter::SModuleDesc& module,
                                                        ZubInterpretObject* parent)
{
    const RuntimeError classes = register_classes(module.classes, module.class_count);
    const RuntimeError objects =
        define_objects(module.objects, module.object_count, parent, nullptr);
    return first_error(classes, objects);
}

RuntimeError SZubJavaScriptEnvironment::register_classes(const ZubInterpreter::SClassDesc* classes,
                                                         std::uint32_t count)
{
    std::vector<ZubInterpretObject*> prototypes;
    try
    {
        prototypes.reserve(count);
    }
    catch (const std::bad_alloc&)
    {
        throw ZubError(1024);
    }
    for (std::uint32_t i = 0; i < count; ++i)
    {
        wxClassInfo* info = classes[i].prototype_class;
        // The factory is called only for a class of the required kind.
        if (info == nullptr || !info->IsKindOf(wxCLASSINFO(ZubInterpretObject)))
            return 1024;
        auto* prototype = static_cast<ZubInterpretObject*>(info->CreateObject());
        if (prototype == nullptr)
            return 1024;
        prototype->create(heap, true);
        prototypes.push_back(prototype);
        const RuntimeError status =
            register_prototype(ZubInterpreter::name_text(classes[i].name), prototype);
        if (status != 0)
            return status;
    }
    for (std::uint32_t i = 0; i < count; ++i)
    {
        prototypes[i]->set_prototype(stack,
                                     get_global(ZubInterpreter::name_text(classes[i].parent_name)));
        const RuntimeError status = define_objects(classes[i].members, classes[i].member_count,
                                                   prototypes[i], &classes[i].name);
        if (status != 0)
            return status;
    }
    return 0;
}

RuntimeError SZubJavaScriptEnvironment::define_objects(const ZubInterpreter::SObjectDesc* objects,
                                                       std::uint32_t count,
                                                       ZubInterpretObject* parent,
                                                       const ZubStaticStrS* owner)
{
    RuntimeError result = 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const ZubInterpreter::SObjectDesc& entry = objects[i];
        if (entry.name.byte_length == 0)
            continue;
        ZubInterpretNativeFunction* created = nullptr;
        result = first_error(result, define_object(entry, parent, owner, created));
        if (result != 0)
            continue;
        const RuntimeError members =
            define_objects(entry.members, entry.member_count, created, &entry.name);
        const RuntimeError constants =
            define_constants(entry.constants, entry.constant_count, created, true);
        result = first_error(members, constants);
    }
    return result;
}

RuntimeError SZubJavaScriptEnvironment::define_object(const ZubInterpreter::SObjectDesc& entry,
                                                      ZubInterpretObject* parent,
                                                      const ZubStaticStrS* owner,
                                                      ZubInterpretNativeFunction*& created)
{
    created = nullptr;
    const ZubVariant prototype = get_global(ZubInterpreter::name_text(entry.class_name));
    ZubInterpretNativeFunction* function = nullptr;
    if (entry.factory_class != nullptr)
    {
        // The factory is called only for a class of the required kind.
        if (entry.factory_class->IsKindOf(wxCLASSINFO(ZubInterpretNativeFunction)))
            function =
                static_cast<ZubInterpretNativeFunction*>(entry.factory_class->CreateObject());
    }
    else
    {
        function = new (std::nothrow) ZubInterpretNativeFunction();
    }
    if (function == nullptr)
        return 1024;
    function->initialize(stack, entry.this_class, entry.call, std::int32_t(entry.arity),
                         entry.construct, entry.call_selector, entry.construct_selector, owner,
                         &entry);
    ZubVariant value;
    value.set_object(function);
    // Defined on the parent first, so that the new function is reachable from then on.
    const RuntimeError status =
        ZubInterpretObject::define(parent, id_of(entry.name), value, true, false, false);
    if (status != 0)
        return status;
    created = function;
    if (entry.class_name.byte_length != 0)
    {
        const SZubScriptCommonNames& names = zub_script_common_names();
        RuntimeError error = ZubInterpretObject::define(function, names.ids[cmi_prototype],
                                                        prototype, true, true, true);
        if (error != 0)
            return error;
        ZubInterpretObject* prototype_object = nullptr;
        if (entry.construct != nullptr && prototype.as_object(prototype_object))
        {
            error = ZubInterpretObject::define(prototype_object, names.ids[cmi_constructor], value,
                                               true, false, false);
            if (error != 0)
                return error;
        }
    }
    return 0;
}

RuntimeError
SZubJavaScriptEnvironment::define_constants(const ZubInterpreter::SConstantDesc* constants,
                                            std::uint32_t count, ZubInterpretObject* object,
                                            bool read_only)
{
    RuntimeError result = 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        ZubVariant value;
        value.set_number(constants[i].value);
        result =
            first_error(result, ZubInterpretObject::define(object, id_of(constants[i].name), value,
                                                           read_only, read_only, read_only));
    }
    return result;
}
