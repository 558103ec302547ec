// Document types seen from scripts: the conversion of a type value and the installation of the
// types' script modules.
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpreterModule.h"
#include "Zub/zublib/script/ZubNativeBinding.h"
#include "Zub/zublib/script/ZubScriptErrors.h"
#include "pallwick/common/src/services/ZPApp.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"

namespace
{

// Lets a script read and write a document type as its name, and installs the types' script
// modules. The setter and getter work on a field that holds a pointer to a type: null is read as
// the empty text, and a name is turned back into a pointer with find_by_name. type_description
// pairs the two functions for the native binding. register_scripting hangs the shared module and
// then those of the handled types on the environment's global object.
RuntimeError set_type(ZubInterpretStack& stack, void* field, const ZubVariant& value, void*,
                      const ZubDescStr&)
{
    ZubDescStr text;
    if (const RuntimeError error = ZubInterpreter::value_text(stack, value, text))
        return error;
    auto& type = *static_cast<const ZPVindleDocumentType**>(field);
    if (text.is_empty())
    {
        // The empty text clears the field, so what get_type gives for a null pointer can be
        // written back.
        type = nullptr;
        return 0;
    }
    const ZPVindleDocumentType* found = ZPVindleDocumentType::find_by_name(text);
    // On an unknown name the script gets an error and the field keeps its old value, as it is
    // assigned only below.
    if (!found)
        return stack.throw_parameterized_error(
            sec_error, ZubDescStr("unknown document type '$0'", ZUB_STR_END, ZubEnc::us_ascii),
            text);
    type = found;
    return 0;
}

RuntimeError get_type(ZubInterpretStack&, const void* field, ZubVariant& value, EZubVariantType,
                      void*, const ZubDescStr&)
{
    const auto* type = *static_cast<const ZPVindleDocumentType* const*>(field);
    return ZubInterpreter::set_utf8_string(type ? type->get_name() : ZubDescStr(ZubEnc::utf8),
                                           value);
}

const ZubInterpreter::SNativeTypeDesc type_description = {set_type, get_type, nullptr,
                                                          nullptr,  0,        false};
} // namespace

const ZubInterpreter::SNativeTypeDesc& ZPVindleDocumentType::native_type_description()
{
    return type_description;
}

ZubError ZPVindleDocumentType::register_scripting(ZPApp& application)
{
    SZubJavaScriptEnvironment* environment = application.get_scripting_environment();
    // An application without scripting is no failure: there is nothing to install into.
    if (!environment)
        return 0;
    get_document_recognizers();
    auto* global = dynamic_cast<ZubInterpretObject*>(environment->get_global_object());
    if (!global)
        return ZubError(1003, "register_scripting: the scripting environment has no global object");
    ZubError result = 0;
    // A failing module does not stop the ones after it; the first error is kept and returned once
    // all were tried. A type without a module gives null and is skipped.
    auto install = [&](const ZubInterpreter::SModuleDesc* module)
    {
        if (!module)
            return;
        const RuntimeError error = environment->register_module(*module, global);
        if (error != 0 && result == 0)
            result = ZubError(error);
    };
    install(get_document_script_module());
    const HandledTypes& types = get_handled_document_types();
    for (auto it = types.Begin(); it != types.End(); ++it)
        install((*it)->get_script_module());
    return result;
}
